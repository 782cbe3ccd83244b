/*
 * A single controller that keeps the folder of shortcut presets on disk and the pull-down menu of
 * the Shortcuts pane that exposes it. updatePresetsMenu rescans the folder and builds a new menu
 * with one submenu per preset file; each submenu's menu action holds the file name, and item
 * handlers find it through their parent submenu. Nearly every change to the folder ends by
 * rebuilding the menu, which also refills the name list that presetNameExists and exportAllPresets
 * read. Loading and saving go through the view controller given by setShortcutsViewController, and
 * without it both return at once. Saving asks for a name in a transient popover, imported data is
 * checked before it is stored, and removal moves the file to the trash off the main thread.
 */
#include "shortcuts/MRKOShortcutPresetController.h"

#include "foundation/FoundationShell.h"
#include "foundation/InkoraLog.h"
#include "foundation/MRKOUtils.h"
#include "foundation/PresetFolder.h"
#include "platform/AlertTurns.h"
#include "platform/BackgroundTrashMoves.h"
#include "platform/Defaults.h"
#include "platform/Dispatch.h"
#include "platform/Popover.h"
#include "platform/SavePanel.h"
#include "platform/Services.h"
#include "shortcuts/MRKOShortcutsViewController.h"
#include "shortcuts/ShortcutPreset.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QPointer>
#include <QPushButton>

using inkora::kShortcutPresetExtension;

namespace {

// The name with a dot and the preset extension appended, so "Work" becomes "Work." followed by
// that extension.
QString presetFileName(const QString &name)
{
    return name + QLatin1Char('.') + kShortcutPresetExtension;
}

// The tag goes into the dynamic property "tag"; loadPreset reads it back as the load type.
QAction *addItem(QMenu &menu, const QString &title, int tag)
{
    QAction *item = menu.addAction(title);
    item->setProperty("tag", tag);
    return item;
}

// noquote prints the message without added quotes or escaping.
void logError(const QString &error)
{
    qCWarning(lcShortcuts).noquote() << error;
}

// Built anew at each call from the current presets directory.
inkora::PresetFolder presetFolder()
{
    return inkora::PresetFolder(MRKOUtils::shortcutPresetsDir(), kShortcutPresetExtension);
}

} // namespace

// Created once, on first call, under C++ static initialisation; the application object must
// already exist, because it becomes the controller's parent.
MRKOShortcutPresetController &MRKOShortcutPresetController::sharedPresets()
{
    static MRKOShortcutPresetController *const shared = [] {
        const platform::AlertTurns::Making making;
        auto *controller = new MRKOShortcutPresetController; // owned by the application object
        // Its menu and popover must go while the widget machinery still stands.
        qAddPostRoutine([] {
            sharedPresets().m_savePresetPopover.reset();
            sharedPresets().m_menu.reset();
        });
        return controller;
    }();
    return *shared;
}

// With the application as parent, Qt deletes the controller together with the application.
MRKOShortcutPresetController::MRKOShortcutPresetController() : QObject(QCoreApplication::instance()) {}

MRKOShortcutPresetController::~MRKOShortcutPresetController() = default;

MRKOShortcutsViewController *MRKOShortcutPresetController::shortcutsViewController() const
{
    return m_shortcutsViewController;
}

void MRKOShortcutPresetController::setShortcutsViewController(MRKOShortcutsViewController *pane)
{
    m_shortcutsViewController = pane;
}

QPushButton *MRKOShortcutPresetController::shortcutPresetsButton() const
{
    return m_shortcutPresetsButton;
}

// The menu is rebuilt at once so the new button gets it.
void MRKOShortcutPresetController::setShortcutPresetsButton(QPushButton *button)
{
    m_shortcutPresetsButton = button;
    updatePresetsMenu();
}

// Returns the new menu. An empty folder path gives no files; otherwise only regular files matching
// the extension are listed, sorted by name. The new menu is built fully before it replaces the old
// one.
QMenu *MRKOShortcutPresetController::updatePresetsMenu()
{
    const QString folder = MRKOUtils::shortcutPresetsDir();
    const QStringList files =
        folder.isEmpty()
            ? QStringList()
            : QDir(folder).entryList({QStringLiteral("*.") + kShortcutPresetExtension}, QDir::Files, QDir::Name);
    const bool hasPresets = !files.isEmpty();

    auto menu = std::make_unique<QMenu>(QStringLiteral("Manage Shortcuts Presets"));
    // A pull-down shows its first item as its title, not in the list.
    QAction *title = addItem(*menu, QStringLiteral("Save or Load Shortcuts Preset"), kTagTitle);
    // Hidden but kept first, so it serves as the pull-down's title.
    title->setVisible(false);
    connect(title, &QAction::triggered, this, &MRKOShortcutPresetController::saveOrLoad);
    QAction *exportAll = addItem(*menu, QStringLiteral("Export All Presets"), kTagExportAll);
    exportAll->setEnabled(hasPresets);
    connect(exportAll, &QAction::triggered, this, &MRKOShortcutPresetController::exportAllPresets);
    menu->addSeparator();
    QAction *import = addItem(*menu, QStringLiteral("Import Presets"), kTagImport);
    connect(import, &QAction::triggered, this, &MRKOShortcutPresetController::importPresets);
    menu->addSeparator();

    // Cleared and refilled below, one name per listed file.
    m_presetNames.clear();
    if (hasPresets) {
        QAction *header = addItem(*menu, QStringLiteral("Presets"), kTagTitle);
        QFont bold = header->font();
        bold.setBold(true);
        bold.setPointSize(11);
        header->setFont(bold);
        header->setEnabled(false);
        for (const QString &file : files) {
            // completeBaseName drops only the last suffix: "Work.v2" followed by the extension
            // gives "Work.v2".
            const QString name = QFileInfo(file).completeBaseName();
            QMenu *submenu = menu->addMenu(name); // owned by the menu
            submenu->menuAction()->setData(file); // the preset the items act on
            // Each item calls its handler with itself, so the handler can reach the submenu that
            // holds the file name.
            const auto add = [this, submenu](const QString &itemTitle, int tag,
                                             void (MRKOShortcutPresetController::*act)(QAction *)) {
                QAction *item = addItem(*submenu, itemTitle, tag);
                connect(item, &QAction::triggered, this, [this, item, act] { (this->*act)(item); });
            };
            add(QStringLiteral("Load Full Preset"), MRKOShortcutPresetLoadTypeFull,
                &MRKOShortcutPresetController::loadPreset);
            add(QStringLiteral("Load Shortcuts"), MRKOShortcutPresetLoadTypeShortcuts,
                &MRKOShortcutPresetController::loadPreset);
            add(QStringLiteral("Load Other Options"), MRKOShortcutPresetLoadTypeOtherOptions,
                &MRKOShortcutPresetController::loadPreset);
            submenu->addSeparator();
            add(QStringLiteral("Export Preset"), kTagExport, &MRKOShortcutPresetController::exportPreset);
            add(QStringLiteral("Save to this Preset"), kTagSaveTo, &MRKOShortcutPresetController::saveToPreset);
            submenu->addSeparator();
            add(MRKOUtils::moveToBinName(), kTagRemove, &MRKOShortcutPresetController::removePreset);
            m_presetNames.append(name);
        }
    } else {
        QAction *none = menu->addAction(QStringLiteral("There are no saved presets yet"));
        none->setEnabled(false);
    }

    // setMenu gives the button no ownership; m_menu keeps the menu alive.
    if (m_shortcutPresetsButton)
        m_shortcutPresetsButton->setMenu(menu.get());
    // The old menu may be delivering the action that rebuilt it: it goes once control is back in the event loop.
    if (m_menu)
        m_menu.release()->deleteLater();
    m_menu = std::move(menu);
    return m_menu.get();
}

// Empty when the item is null, its parent is no QMenu, or that menu's action holds no file name.
QString MRKOShortcutPresetController::presetFileOfItem(const QAction *item)
{
    const auto *submenu = item ? qobject_cast<const QMenu *>(item->parent()) : nullptr;
    return submenu ? submenu->menuAction()->data().toString() : QString();
}

QVariant MRKOShortcutPresetController::presetWithPath(const QString &path)
{
    return inkora::shortcutPresetWithPath(path);
}

// The item's tag is the load type: full preset, shortcuts only or other options.
void MRKOShortcutPresetController::loadPreset(QAction *item)
{
    const QString file = presetFileOfItem(item);
    if (!m_shortcutsViewController || file.isEmpty())
        return;
    const QVariant preset = presetWithPath(QDir(MRKOUtils::shortcutPresetsDir()).filePath(file));
    m_shortcutsViewController->applyShortcutsFromPreset(preset, item->property("tag").toInt());
}

void MRKOShortcutPresetController::savePresetAs()
{
    // A second request while the popover is showing is ignored.
    if (m_savePresetPopover && m_savePresetPopover->popover().isShown())
        return;
    if (!m_savePresetPopover) {
        m_savePresetPopover = std::make_unique<MRKOSavePresetPopover>();
        m_savePresetPopover->popover().setBehavior(platform::Popover::Transient);
        m_savePresetPopover->setTarget(this);
        m_savePresetPopover->setAction([this](const QString &name) { savePresetWithName(name); });
        // Dropped once the closing is over, never inside the popover's own signal.
        connect(&m_savePresetPopover->popover(), &platform::Popover::didClose, this,
                [this] { platform::DispatchQueue::main().async([this] { popoverDidClose(); }); });
    }
    // Shown against the button's whole rect; with no button, against an empty screen rect.
    QPushButton *button = m_shortcutPresetsButton;
    if (button)
        m_savePresetPopover->popover().showRelativeToRect(QRectF(0, 0, button->width(), button->height()), button,
                                                          platform::RectEdge::MinY);
    else
        m_savePresetPopover->popover().showRelativeToScreenRect(QRectF(), platform::RectEdge::MinY);
}

// Checked again because the queued call may run after the popover was reopened.
void MRKOShortcutPresetController::popoverDidClose()
{
    // Each opening starts anew with "Preset Name".
    if (m_savePresetPopover && !m_savePresetPopover->popover().isShown())
        m_savePresetPopover.reset();
}

// Reads the names from the last menu rebuild, so a file added since then is not found until the
// next one.
bool MRKOShortcutPresetController::presetNameExists(const QString &name) const
{
    return m_presetNames.contains(name);
}

QString MRKOShortcutPresetController::presetExtension() const
{
    return kShortcutPresetExtension;
}

void MRKOShortcutPresetController::savePresetWithName(const QString &name)
{
    if (!m_shortcutsViewController)
        return;
    // A missing value means the preset could not be made, and nothing is written.
    const std::optional<QByteArray> data = m_shortcutsViewController->collectShortcutPresetData();
    // The preset and the settings file agree from now on, though the settings may still wait for their write.
    (void)MRKOUtils::userDefaults().flush();
    const QString folder = MRKOUtils::shortcutPresetsDir();
    if (!data || folder.isEmpty()) {
        qCWarning(lcShortcuts).noquote()
            << QStringLiteral("savePresetWithName: the preset \"%1\" cannot be made; nothing is saved").arg(name);
        return;
    }
    // An empty error string means the write succeeded; the menu is rebuilt either way.
    if (const QString error = inkora::PresetFolder::writePrivately(QDir(folder).filePath(presetFileName(name)), *data);
        !error.isEmpty())
        logError(error);
    updatePresetsMenu();
}

// Saves under the item's base name, so the file it came from is written again.
void MRKOShortcutPresetController::saveToPreset(QAction *item)
{
    const QString file = presetFileOfItem(item);
    if (!file.isEmpty())
        savePresetWithName(QFileInfo(file).completeBaseName());
}

void MRKOShortcutPresetController::exportPreset(QAction *item)
{
    const QString file = presetFileOfItem(item);
    if (file.isEmpty())
        return;
    // Every path through the method reaches endSaveOperation, since nothing returns between the
    // two calls.
    inkora::foundationShell().beginSaveOperation();
    platform::SavePanel *panel = platform::services().savePanel.get();
    // With no save panel service, or when the panel gives no path, target stays empty and nothing
    // is copied.
    const QString target =
        panel ? panel->runModal(QFileInfo(file).completeBaseName(), {kShortcutPresetExtension}) : QString();
    const QString source = QDir(MRKOUtils::shortcutPresetsDir()).filePath(file);
    if (!target.isEmpty() && QFileInfo::exists(source)) {
        // The panel asked before replacing a file there; it stays whole when the copy fails.
        if (const QString error = inkora::PresetFolder::exportFile(source, target); !error.isEmpty())
            logError(error);
    }
    inkora::foundationShell().endSaveOperation();
}

void MRKOShortcutPresetController::exportAllPresets()
{
    // exportAll returns a list of error strings, each logged on its own.
    for (const QString &error :
         presetFolder().exportAll(m_presetNames, QStringLiteral("Choose a location for shortcut presets")))
        logError(error);
}

void MRKOShortcutPresetController::importPresets()
{
    // An existing preset of the same name is kept.
    QStringList errors;
    // The menu is rebuilt only when importChosen returns true; errors are logged either way.
    const bool tried =
        presetFolder().importChosen(QStringLiteral("Choose one or few shortcut presets to import"), &errors);
    for (const QString &error : std::as_const(errors))
        logError(error);
    if (tried)
        updatePresetsMenu();
}

// Returns the stored path, or empty on failure; *refused becomes true only when the data fails the
// preset check.
QString MRKOShortcutPresetController::addPresetWithDataName(const QByteArray &data, const QString &fileName,
                                                            bool *refused)
{
    if (refused)
        *refused = false;
    const QString folder = MRKOUtils::shortcutPresetsDir();
    // fileName() strips any directories: "../x/Work" plus the extension keeps only the last part.
    const QString name = QFileInfo(fileName).fileName(); // never a path out of the folder
    if (folder.isEmpty() || name.isEmpty()) {
        qCWarning(lcShortcuts).noquote()
            << QStringLiteral("addPresetWithData: \"%1\" is not added as a shortcut preset").arg(fileName);
        return {};
    }
    // Checked as a load would check it: the folder holds only presets that can be loaded.
    QString refusal;
    // Data above kShortcutPresetMaxBytes is never parsed; the empty QVariant then fails the check.
    const QVariant preset =
        data.size() > inkora::kShortcutPresetMaxBytes ? QVariant() : inkora::shortcutPresetFromData(data);
    if (!inkora::checkedShortcutPreset(preset, &refusal)) {
        qCWarning(lcShortcuts).noquote() << QStringLiteral("addPresetWithData: \"%1\" is damaged (%2); not added")
                                                .arg(fileName, refusal.isEmpty()
                                                                   ? QStringLiteral("it is no shortcut preset")
                                                                   : refusal);
        if (refused)
            *refused = true;
        return {};
    }
    const inkora::PresetFolder::Stored stored =
        inkora::PresetFolder(folder, kShortcutPresetExtension).store(name, data);
    // An already stored copy returns its path without a menu rebuild.
    if (stored.already) {
        qCInfo(lcShortcuts).noquote()
            << QStringLiteral("addPresetWithData: \"%1\" is stored already as %2").arg(fileName, stored.path);
        return stored.path;
    }
    if (!stored.error.isEmpty()) {
        logError(stored.error);
        return {};
    }
    updatePresetsMenu();
    return stored.path;
}

// With no file behind the item, the menu is only rebuilt.
void MRKOShortcutPresetController::removePreset(QAction *item)
{
    const QString file = presetFileOfItem(item);
    if (file.isEmpty()) {
        updatePresetsMenu();
        return;
    }
    // Off the main thread: a trash that stops answering must not freeze the program.
    platform::BackgroundTrashMoves::move(
        QDir(MRKOUtils::shortcutPresetsDir()).filePath(file),
        [self = QPointer(this), file](const std::optional<platform::TrashMove> &moved) {
            if (const QString why = platform::BackgroundTrashMoves::failure(moved); !why.isEmpty())
                logError(QStringLiteral("removePreset: \"%1\" couldn't be moved to the trash: %2").arg(file, why));
            if (self)
                self->updatePresetsMenu();
        });
}
