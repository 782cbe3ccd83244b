/*
 * Keeps the presets folder and its pull-down menu in step. updatePresetsMenu lists the folder's
 * preset files and gives each one a submenu. Each submenu action carries a numeric tag and finds
 * its file through the file name stored on the submenu. The new menu is then installed on the
 * Preferences button. Loading reads a file through presetBytes and settingsPresetFromData, then
 * hands the map and the item's tag to the preferences controller. Saving collects the current
 * preferences and writes them privately. Saving and binning rebuild the menu, as do an import that
 * returned true and an add that stored new bytes; each rebuild also refreshes m_presetNames.
 */
#include "settings/MRKOPresetController.h"

#include "foundation/FoundationShell.h"
#include "foundation/InkoraLog.h"
#include "foundation/MRKOUtils.h"
#include "foundation/PresetFolder.h"
#include "platform/AlertTurns.h"
#include "platform/BackgroundTrashMoves.h"
#include "platform/Defaults.h"
#include "platform/Popover.h"
#include "platform/PropertyList.h"
#include "platform/PropertyListCheck.h"
#include "platform/RegularFile.h"
#include "platform/SavePanel.h"
#include "platform/Services.h"
#include "settings/MRKOPreferencesViewController.h"
#include "settings/MRKOSavePresetPopover.h"
#include "settings/SettingsPresetCheck.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QPointer>
#include <QPushButton>

namespace {

// The suffix that marks a preset: a folder entry counts only when its suffix after the last dot
// equals this exactly.
const QString kExtension = QStringLiteral("iksettings");
// The top-level key whose presence makes a preset's two shortcut load items active in the menu.
const QString kShortcutsPresetDict = QStringLiteral("ShortcutsPresetDict");
// A limit on the UTF-8 bytes of the whole file name, dot and extension included, checked by
// presetNameProblem.
constexpr int kMaxFileNameBytes = 255;

// A preset is a flat dictionary with a shortcuts dictionary inside; anything nested deeper is not ours.
const platform::PropertyListLimits kPresetLimits{MRKOPresetController::kMaxPresetBytes, 16, 100'000};

// Reads the tag that addItem stored on the action; a null action, or one without the property,
// gives 0.
int tagOf(const QAction *item)
{
    return item ? item->property("tag").toInt() : 0;
}

inkora::PresetFolder presetFolder()
{
    // A folder handle for export and import, made anew on each call from the current presets
    // directory.
    return inkora::PresetFolder(MRKOUtils::presetsDir(), kExtension);
}

/// A preset file's bytes, up to one more than a preset may hold; none, with one line, when it cannot be read.
std::optional<QByteArray> presetBytes(const QString &path)
{
    const platform::RegularFile file = platform::RegularFile::read(path, MRKOPresetController::kMaxPresetBytes);
    // A missing file returns nothing without a log line; any other failed read logs the path and
    // the refusal.
    if (file.outcome == platform::RegularFile::Outcome::Missing)
        return std::nullopt;
    if (!file.isRead()) {
        qCWarning(lcSettings).noquote() << QStringLiteral("presetWithPath: %1 %2; not read").arg(path, file.refusal());
        return std::nullopt;
    }
    return file.data;
}

/// Whether the data parsed into a dictionary, with the lines a preset that did not gets.
bool isPresetDictionary(const QString &path, const QString &error, platform::PropertyListFormat format, bool dictionary)
{
    if (!error.isEmpty()) {
        qCWarning(lcSettings).noquote() << QStringLiteral("presetWithPath: %1: %2").arg(path, error);
        return false;
    }
    // A text plist is still accepted; the mismatch is only noted at info level.
    if (format != platform::PropertyListFormat::Binary)
        qCInfo(lcSettings).noquote() << QStringLiteral("%1 Plist format does not match").arg(kExtension);
    if (!dictionary) {
        qCWarning(lcSettings).noquote()
            << QStringLiteral("presetWithPath: %1 holds no dictionary; not a preset").arg(path);
        return false;
    }
    return true;
}

/// Whether a preset file holds shortcuts; a menu of many presets asks it of each, so their values are not built.
bool presetHasShortcuts(const QString &path)
{
    const std::optional<QByteArray> bytes = presetBytes(path);
    if (!bytes)
        return false;
    const platform::PropertyListTopLevelKeys top = platform::propertyListTopLevelKeys(*bytes, kPresetLimits);
    // contains runs only after isPresetDictionary returned true, which needs keys to hold a value,
    // so the dereference never meets an empty optional.
    return isPresetDictionary(path, top.error, top.format, top.keys.has_value()) &&
           top.keys->contains(kShortcutsPresetDict);
}

} // namespace

MRKOPresetController &MRKOPresetController::sharedPresets()
{
    // A function-local static, so it is made once on the first call and never deleted.
    static MRKOPresetController *shared = // lives for the process
        platform::AlertTurns::whileMaking([] { return new MRKOPresetController; });
    return *shared;
}

MRKOPresetController::MRKOPresetController() = default;

MRKOPresetController::~MRKOPresetController() = default;

MRKOPreferencesViewController *MRKOPresetController::preferencesController() const
{
    return m_preferencesController;
}

void MRKOPresetController::setPreferencesController(MRKOPreferencesViewController *controller)
{
    m_preferencesController = controller;
}

void MRKOPresetController::setPrefPreset(QPushButton *button)
{
    m_prefPreset = button;
    // The menu is rebuilt for each new button, so the button shows the current list at once.
    updatePresetsMenu();
}

QString MRKOPresetController::presetPath(const QString &name)
{
    // Name, dot and extension inside the presets directory; the name is not checked here, and the
    // only caller, savePresetWithName, checks it first.
    return QDir(MRKOUtils::presetsDir()).filePath(name + QLatin1Char('.') + kExtension);
}

QString MRKOPresetController::fileOfParentItem(const QAction *item)
{
    // Items from addItem are parented to the menu they were added to, so a submenu item's parent
    // is its submenu; a top-level item leads to the main menu, whose action has no file name, and
    // gives an empty path.
    const auto *submenu = item ? qobject_cast<const QMenu *>(item->parent()) : nullptr;
    const QString file = submenu ? submenu->menuAction()->property("representedObject").toString() : QString();
    // For example, the submenu for "Work.iksettings" gives the presets directory joined with
    // "Work.iksettings".
    return file.isEmpty() ? QString() : QDir(MRKOUtils::presetsDir()).filePath(file);
}

QAction *MRKOPresetController::addItem(QMenu &menu, const QString &title, int tag,
                                       void (MRKOPresetController::*action)(QAction *))
{
    QAction *item = menu.addAction(title);
    item->setProperty("tag", tag);
    // The lambda runs the member function on the item it was made for, with this controller as the
    // connection's context; a null action leaves the item with no handler, so triggering it does
    // nothing.
    if (action)
        connect(item, &QAction::triggered, this, [this, item, action] { (this->*action)(item); });
    return item;
}

QMenu *MRKOPresetController::updatePresetsMenu()
{
    const QString folder = MRKOUtils::presetsDir();
    // Directory order, as the file system lists it.
    const QFileInfoList entries =
        folder.isEmpty()
            ? QFileInfoList()
            : QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Unsorted);
    bool anyPreset = false;
    for (const QFileInfo &entry : entries)
        anyPreset = anyPreset || entry.suffix() == kExtension;

    auto menu = std::make_unique<QMenu>(QStringLiteral("Manage Presets"));
    QAction *title =
        addItem(*menu, QStringLiteral("Save or Load Settings Preset"), -2, &MRKOPresetController::saveOrLoad);
    title->setVisible(false); // the pull-down button shows it as its title
    addItem(*menu, QStringLiteral("Export All Presets"), 3, &MRKOPresetController::exportAllPresets)
        ->setEnabled(anyPreset);
    menu->addSeparator();
    addItem(*menu, QStringLiteral("Import Presets"), 4, &MRKOPresetController::importPresets);
    menu->addSeparator();

    // Rebuilt with the menu, in the same directory order, so presetNameExists and Export All see
    // the names of this build.
    m_presetNames.clear();
    if (!entries.isEmpty()) {
        QAction *header = addItem(*menu, QStringLiteral("Presets"), -2, nullptr);
        header->setEnabled(false);
        QFont bold = header->font();
        bold.setBold(true);
        bold.setPointSize(11);
        header->setFont(bold);
        for (const QFileInfo &entry : entries) {
            if (entry.suffix() != kExtension)
                continue;
            const QString name = entry.completeBaseName();
            QMenu *submenu = menu->addMenu(name);
            submenu->menuAction()->setProperty("representedObject", entry.fileName());
            const bool hasShortcuts = presetHasShortcuts(entry.filePath());
            // Load Settings stays active even without shortcuts; tags 0, 1 and 2 reach the
            // preferences controller as the load type.
            addItem(*submenu, QStringLiteral("Load Settings"), 0, &MRKOPresetController::loadPreset);
            // Without shortcuts in the file the two shortcut items are inert.
            const auto shortcutAction = hasShortcuts ? &MRKOPresetController::loadPreset : nullptr;
            addItem(*submenu, QStringLiteral("Load Settings and Shortcuts"), 1, shortcutAction);
            addItem(*submenu, QStringLiteral("Load Shortcuts"), 2, shortcutAction);
            submenu->addSeparator();
            addItem(*submenu, QStringLiteral("Export Preset"), 3, &MRKOPresetController::exportPreset);
            addItem(*submenu, QStringLiteral("Save to this Preset"), 4, &MRKOPresetController::saveToPreset);
            submenu->addSeparator();
            // Tags above 2 only label their items; the actions they trigger do not read the tag.
            addItem(*submenu, MRKOUtils::moveToBinName(), 5, &MRKOPresetController::removePreset);
            m_presetNames.append(name);
        }
    }
    // A folder with no preset files gets a disabled placeholder line.
    if (m_presetNames.isEmpty())
        addItem(*menu, QStringLiteral("There are no saved presets yet"), 0, nullptr)->setEnabled(false);

    if (m_prefPreset) {
        m_prefPreset->setText(title->text());
        // The new menu is installed before the old one is scheduled for deletion, so the button
        // never points at a menu already gone.
        m_prefPreset->setMenu(menu.get());
    }
    // The old menu may be the one delivering the action that rebuilt it.
    if (m_menu)
        m_menu.release()->deleteLater();
    // The controller keeps ownership; QPushButton::setMenu does not take it.
    m_menu = std::move(menu);
    return m_menu.get();
}

std::optional<QVariantMap> MRKOPresetController::presetWithPath(const QString &path)
{
    const std::optional<QByteArray> bytes = presetBytes(path);
    if (!bytes)
        return std::nullopt;
    // Parsing and checking the map are left to settingsPresetFromData, which is given the path.
    return inkora::settingsPresetFromData(*bytes, path);
}

void MRKOPresetController::loadPreset(QAction *item)
{
    // The parent submenu names the file and the item's tag picks the load type; with no file, an
    // unreadable one or no preferences controller, nothing is applied.
    const std::optional<QVariantMap> preset = presetWithPath(fileOfParentItem(item));
    if (!preset || !m_preferencesController)
        return;
    m_preferencesController->applySettingsWithPresetLoadType(*preset, tagOf(item));
}

void MRKOPresetController::saveOrLoad(QAction *) {}

void MRKOPresetController::saveToPreset(QAction *item)
{
    const QString path = fileOfParentItem(item);
    // Reusing the existing base name overwrites that file rather than adding a new one;
    // "A.b.iksettings" saves again under "A.b".
    if (!path.isEmpty())
        savePresetWithName(QFileInfo(path).completeBaseName());
}

void MRKOPresetController::savePresetAs()
{
    MRKOSavePresetPopover &popover = savePresetPopover();
    // A second request while the popover is up, or with no button to anchor to, does nothing.
    if (popover.popover().isShown() || !m_prefPreset)
        return;
    // Without a parent widget the button itself is the superview, and its own rect, at the origin,
    // is the frame.
    QWidget *superview = m_prefPreset->parentWidget() ? m_prefPreset->parentWidget() : m_prefPreset.data();
    const QRect frame = m_prefPreset->parentWidget() ? m_prefPreset->geometry() : m_prefPreset->rect();
    // The popover takes the frame in the superview's points, y up.
    const QRectF upright(frame.x(), superview->height() - frame.y() - frame.height(), frame.width(), frame.height());
    popover.popover().showRelativeToRect(upright, superview, platform::RectEdge::MinY);
}

MRKOSavePresetPopover &MRKOPresetController::savePresetPopover()
{
    if (!m_savePresetPopover) {
        // Made lazily and wired once: the target is this controller, whose presetNameExists and
        // presetExtension overrides serve that interface; the action lambda routes an accepted
        // name to popoverAction, and didClose drops the popover so the next call makes a fresh
        // one.
        m_savePresetPopover = std::make_unique<MRKOSavePresetPopover>();
        m_savePresetPopover->setTarget(this);
        m_savePresetPopover->setAction([this](const QString &name) { popoverAction(name); });
        connect(&m_savePresetPopover->popover(), &platform::Popover::didClose, this,
                &MRKOPresetController::popoverDidClose);
    }
    return *m_savePresetPopover;
}

void MRKOPresetController::popoverAction(const QVariant &object)
{
    if (object.typeId() == QMetaType::QString)
        savePresetWithName(object.toString());
}

void MRKOPresetController::popoverDidClose()
{
    // Closing may come from inside the popover's own button: it goes once control is back in the event loop.
    if (m_savePresetPopover)
        m_savePresetPopover.release()->deleteLater();
}

QString MRKOPresetController::presetNameProblem(const QString &name, const QString &extension)
{
    // Checks run in order and only the first problem is reported.
    if (name.isEmpty())
        return QStringLiteral("the name is empty");
    if (name.contains(QLatin1Char('/')) || name.contains(QChar(0)))
        return QStringLiteral("the name holds \"/\" or a NUL character");
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return QStringLiteral("the name is \".\" or \"..\"");
    // Counts UTF-8 bytes, not characters: with "iksettings" the dot and extension take 11 bytes,
    // so a 244-byte name passes at 255 and a 245-byte one fails at 256; non-ASCII names reach the
    // limit with fewer characters.
    if ((name + QLatin1Char('.') + extension).toUtf8().size() > kMaxFileNameBytes)
        return QStringLiteral("the name is longer than a file name may be");
    return {};
}

bool MRKOPresetController::savePresetWithName(const QString &name)
{
    if (const QString problem = presetNameProblem(name, kExtension); !problem.isEmpty()) {
        qCWarning(lcSettings).noquote() << QStringLiteral("savePresetWithName: not saved, %1").arg(problem);
        return false;
    }
    // With no preferences controller the data stays empty and the save fails below, after the
    // flush.
    const std::optional<QByteArray> data =
        m_preferencesController ? m_preferencesController->collectAllPreferences() : std::nullopt;
    // The preset and the settings file agree from now on, though the settings may still wait for their write.
    (void)MRKOUtils::userDefaults().flush();
    bool written = false;
    if (!data) {
        qCWarning(lcSettings) << "savePresetWithName: the settings could not be collected; not saved";
    } else if (const QString error = inkora::PresetFolder::writePrivately(presetPath(name), *data); !error.isEmpty()) {
        qCWarning(lcSettings).noquote() << QStringLiteral("savePresetWithName: %1").arg(error);
    } else {
        written = true;
    }
    // The menu is rebuilt whether or not the write succeeded.
    updatePresetsMenu();
    return written;
}

void MRKOPresetController::exportPreset(QAction *item)
{
    const QString path = fileOfParentItem(item);
    // Begin and end bracket the modal panel, and end runs on every path, a cancelled panel
    // included.
    inkora::foundationShell().beginSaveOperation();
    platform::SavePanel *panel = platform::services().savePanel.get();
    // The panel suggests the preset's base name and extension; with no panel service the choice
    // stays empty, as on a cancel.
    const QString chosen = panel ? panel->runModal(QFileInfo(path).completeBaseName(), {kExtension}) : QString();
    // The source is checked again because the file may have gone since the menu was built.
    if (!chosen.isEmpty() && QFileInfo::exists(path)) {
        if (const QString error = presetFolder().copyFile(path, chosen); !error.isEmpty())
            qCWarning(lcSettings).noquote() << error;
    }
    inkora::foundationShell().endSaveOperation();
}

void MRKOPresetController::exportAllPresets(QAction *)
{
    // Exports the names from the last menu build, not a fresh listing; each error string gets its
    // own log line.
    for (const QString &error :
         presetFolder().exportAll(m_presetNames, QStringLiteral("Choose a location for settings presets")))
        qCWarning(lcSettings).noquote() << error;
}

void MRKOPresetController::importPresets(QAction *)
{
    // No renaming: a preset of the same name stays as it is.
    QStringList errors;
    const bool tried =
        presetFolder().importChosen(QStringLiteral("Choose one or few settings presets to import"), &errors);
    for (const QString &error : std::as_const(errors))
        qCWarning(lcSettings).noquote() << error;
    // The menu is rebuilt only when importChosen returned true.
    if (tried)
        updatePresetsMenu();
}

void MRKOPresetController::removePreset(QAction *item)
{
    const QString path = fileOfParentItem(item);
    // Off the main thread: a trash that stops answering must not freeze the program.
    platform::BackgroundTrashMoves::move(
        path, [self = QPointer(this), path](const std::optional<platform::TrashMove> &moved) {
            if (const QString why = platform::BackgroundTrashMoves::failure(moved); !why.isEmpty())
                qCWarning(lcSettings).noquote()
                    << QStringLiteral("removePreset: \"%1\" couldn't be moved to the %2: %3")
                           .arg(QFileInfo(path).fileName(), MRKOUtils::moveToBinName().mid(8), why);
            if (self)
                self->updatePresetsMenu();
        });
}

QString MRKOPresetController::addPresetWithData(const QByteArray &data, const QString &name, bool *refused)
{
    // Cleared first, so after any empty return it reads true only when the data was judged
    // damaged.
    if (refused)
        *refused = false;
    const QString folder = MRKOUtils::presetsDir();
    // Rejects a missing presets folder, an empty name and any name with a directory part, since
    // fileName() drops everything up to the last separator.
    if (folder.isEmpty() || QFileInfo(name).fileName() != name || name.isEmpty()) {
        qCWarning(lcSettings).noquote() << QStringLiteral("addPresetWithData: \"%1\" not added").arg(name);
        return {};
    }
    // Checked as a load would check it: the folder holds only presets that can be loaded.
    const std::optional<QVariantMap> preset =
        data.size() > kMaxPresetBytes ? std::nullopt : inkora::settingsPresetFromData(data, name);
    // Data over kMaxPresetBytes is refused without parsing, matching the limit a load reads up to;
    // a parsed map is checked against the widest load type, settings and shortcuts, so every part
    // any load could apply is checked.
    QString refusal = preset ? inkora::settingsPresetRefusal(*preset, MRKOPresetLoadTypeSettingsAndShortcuts)
                             : QStringLiteral("it is no settings preset");
    // A map that parsed but is empty is refused even when settingsPresetRefusal accepted it.
    if (preset && preset->isEmpty())
        refusal = QStringLiteral("it holds no settings");
    if (!refusal.isEmpty()) {
        qCWarning(lcSettings).noquote()
            << QStringLiteral("addPresetWithData: \"%1\" is damaged (%2); not added").arg(name, refusal);
        if (refused)
            *refused = true;
        return {};
    }
    const inkora::PresetFolder::Stored stored = inkora::PresetFolder(folder, kExtension).store(name, data);
    // Bytes already stored return the existing path and leave the menu as it is.
    if (stored.already) {
        qCInfo(lcSettings).noquote()
            << QStringLiteral("addPresetWithData: \"%1\" is stored already as %2").arg(name, stored.path);
        return stored.path;
    }
    if (!stored.error.isEmpty()) {
        qCWarning(lcSettings).noquote() << QStringLiteral("addPresetWithData: %1").arg(stored.error);
        return {};
    }
    // Only a newly stored file rebuilds the menu.
    updatePresetsMenu();
    return stored.path;
}

QString MRKOPresetController::presetExtension() const
{
    return kExtension;
}

bool MRKOPresetController::presetNameExists(const QString &name) const
{
    // Case-sensitive and against the last build's names, so a file added outside the program stays
    // unknown until the next rebuild.
    return m_presetNames.contains(name, Qt::CaseSensitive);
}
