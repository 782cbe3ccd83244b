/*
 * Drives the font family and face menus of one shared controller: it starts with placeholder
 * menus, lists the families on a worker and builds the real menus on the main thread. Hovering an
 * item previews its font by setting m_font and notifying the target after a short coalescing
 * delay; leaving the items, or closing the menu without a choice, restores m_currentFont, the
 * committed font. Choosing an item commits it and registers an undo step that brings back the
 * previous committed font. The default-font handlers write or remove the stored default font
 * instead. Face items carry a "weight/traits" identifier and a PostScript name, and the font is
 * rebuilt from these two.
 */
#include "objects/MRKOFontController.h"

#include "foundation/InkoraLog.h"
#include "foundation/SharedUndo.h"
#include "objects/MRKOFontUtils.h"
#include "platform/Dispatch.h"
#include "platform/UndoManager.h"

#include <QAction>
#include <QEvent>
#include <QFontDatabase>
#include <QFontInfo>
#include <QHash>
#include <QMenu>

#include <mutex>

namespace {

constexpr double kMenuFontSize = 14.0;
constexpr double kCoalesceDelay = 0.025; // seconds
constexpr double kRestoreDelay = 0.05;
// Marks the "System" family item and the system face; tagOf gives 0 for an item without the
// property, so untagged items never match it.
constexpr int kSystemTag = -1;

const char kTagProperty[] = "inkoraTag";
const char kIdentifierProperty[] = "inkoraIdentifier";

QString identifierOf(const QAction *item)
{
    return item ? item->property(kIdentifierProperty).toString() : QString();
}

int tagOf(const QAction *item)
{
    return item ? item->property(kTagProperty).toInt() : 0;
}

bool sameFont(const QFont &a, const QFont &b)
{
    // Fonts count as the same only when they compare equal and also have the same fractional point
    // size.
    return a == b && a.pointSizeF() == b.pointSizeF();
}

// Ends the preview when the pointer leaves the items of a menu.
class MenuLeaveFilter final : public QObject
{
public:
    explicit MenuLeaveFilter(MRKOFontController &controller, QObject *parent)
        : QObject(parent), m_controller(controller)
    {}
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A Leave event reports no item, which menuWillHighlightItem takes as the end of the
        // preview; returning false lets the menu still handle the event itself.
        if (event->type() == QEvent::Leave)
            m_controller.menuWillHighlightItem(qobject_cast<QMenu *>(watched), nullptr);
        return false;
    }

private:
    MRKOFontController &m_controller;
};

} // namespace

MRKOFontController &MRKOFontController::sharedFontController()
{
    // Made on first use and never deleted; loadController runs inside the initializer, so every
    // caller gets a controller that is already loaded.
    static MRKOFontController *shared = [] {
        auto *controller = new MRKOFontController; // lives for the process, as the menus it hands out do
        controller->loadController();
        return controller;
    }();
    return *shared;
}

MRKOFontController::MRKOFontController() = default;
MRKOFontController::~MRKOFontController() = default;

void MRKOFontController::loadController()
{
    updateDefaultFont();
    // Starts from the stored default font, or from the system family when no default is stored.
    m_font = m_customDefaultFont.value_or(fontWithFamilyName(MRKOFontUtils::systemFontName()));
    m_currentFont = m_font;
    // The placeholder menus show only the current family and face until the worker's family list
    // arrives.
    makeTemporaryFontMenu();
    const QPointer<MRKOFontController> self(this);
    const QStringList shownFamilies = {QFontInfo(m_font).family(), MRKOFontUtils::systemFontName()};
    // The QPointer lets the main-thread step do nothing when the controller has been deleted in
    // the meantime.
    platform::DispatchQueue::global().async([self, shownFamilies] {
        // Listing every family, and the faces of those the menus show first, is slow: it never runs on the main
        // thread, which then only makes the menus.
        const std::vector<std::pair<QString, QString>> families = MRKOFontUtils::fontFamilies();
        // Only fills the face cache for the families shown first; the lists themselves are
        // discarded here.
        for (const QString &family : shownFamilies)
            (void)facesOfFamily(family);
        platform::DispatchQueue::main().async([self, families] {
            if (!self)
                return;
            self->makeFontMenu(families);
            self->syncPopUpButtons();
            self->m_isPopulated = true;
            // The preferences target is told only once the menus are filled, so it can read them.
            if (self->m_targetPrefs && self->m_actionPrefs)
                self->m_actionPrefs(*self);
        });
    });
}

void MRKOFontController::setFont(const std::optional<QFont> &font)
{
    // Without a font the system font at 14 points is used; setting the committed font as well
    // leaves no preview pending.
    m_font = font.value_or(MRKOFontUtils::systemFontOfSize(kMenuFontSize));
    m_currentFont = m_font;
    syncPopUpButtons();
}

void MRKOFontController::updateDefaultFont()
{
    m_customDefaultFont = MRKOFontUtils::defaultFont();
}

void MRKOFontController::setTarget(QObject *target, Action action)
{
    m_target = target;
    m_action = std::move(action);
}

void MRKOFontController::clearTarget()
{
    m_target = nullptr;
    m_action = nullptr;
}

void MRKOFontController::setTargetPrefs(QObject *target, Action action)
{
    m_targetPrefs = target;
    m_actionPrefs = std::move(action);
}

void MRKOFontController::watchMenu(QMenu *menu)
{
    connect(menu, &QMenu::aboutToShow, this, &MRKOFontController::menuWillOpen);
    connect(menu, &QMenu::aboutToHide, this, &MRKOFontController::menuDidClose);
    connect(menu, &QMenu::hovered, this, [this, menu](QAction *item) { menuWillHighlightItem(menu, item); });
    // The filter is a child of the menu, so it is deleted together with it.
    menu->installEventFilter(new MenuLeaveFilter(*this, menu));
}

void MRKOFontController::makeTemporaryFontMenu()
{
    m_familiesMenu = std::make_unique<QMenu>(tr("FontFamily"));
    const QString family = QFontInfo(m_font).family();
    // An empty family shows "Font Family", the system family shows "System", and any other family
    // shows its own name.
    const QString familyTitle = family.isEmpty()                            ? tr("Font Family")
                                : family == MRKOFontUtils::systemFontName() ? tr("System")
                                                                            : family;
    m_familiesMenu->addAction(familyTitle);
    m_facesMenu = std::make_unique<QMenu>(tr("FontFace"));
    const QString face = MRKOFontUtils::faceName(m_font);
    m_facesMenu->addAction(face.isEmpty() ? tr("Font Face") : face);
}

void MRKOFontController::makeFontMenu(const std::vector<std::pair<QString, QString>> &families)
{
    auto menu = std::make_unique<QMenu>(tr("FontFamily"));
    QAction *system = menu->addAction(tr("System"));
    // The "System" item's identifier is the system family name, so syncPopUpButtons ticks it when
    // m_font uses that family.
    system->setProperty(kTagProperty, kSystemTag);
    system->setProperty(kIdentifierProperty, MRKOFontUtils::systemFontName());
    menu->addSeparator();
    for (const auto &[name, localized] : families) {
        QAction *item = menu->addAction(localized);
        item->setProperty(kIdentifierProperty, name);
    }
    // Each non-separator item is connected to fontFamilySelected and made checkable, so
    // syncPopUpButtons can tick it.
    for (QAction *item : menu->actions()) {
        if (!item->isSeparator())
            connect(item, &QAction::triggered, this, [this, item] { fontFamilySelected(item); });
        item->setCheckable(!item->isSeparator());
    }
    watchMenu(menu.get());
    // Replacing the pointer deletes the placeholder menu along with its items.
    m_familiesMenu = std::move(menu);
}

std::vector<MRKOFontController::Face> MRKOFontController::facesOfFamily(const QString &family)
{
    // Each face is a font file to open: read once per family, on a worker where it can be.
    static std::mutex mutex;
    // Allocated on the heap and never destroyed, so a worker that is still running can read it
    // while the process ends.
    static auto &known = *new QHash<QString, std::vector<Face>>; // never destroyed: workers may still read it
    {
        // The lock is held only for the lookup; two threads may both read the same family, and the
        // later insert replaces the earlier entry with an equal list.
        const std::lock_guard lock(mutex);
        if (const auto found = known.constFind(family); found != known.cend())
            return *found;
    }
    std::vector<Face> faces;
    for (const QString &style : QFontDatabase::styles(family)) {
        // The size only serves to query the face's PostScript name, weight and traits; the
        // identifier is written as "weight/traits", which fontWithFontFaceMenuItem parses back.
        const QFont member = QFontDatabase::font(family, style, 12);
        faces.push_back({style, MRKOFontUtils::postScriptName(member),
                         QStringLiteral("%1/%2")
                             .arg(MRKOFontUtils::weightOfFont(member))
                             .arg(MRKOFontUtils::traitsOfFont(member))});
    }
    const std::lock_guard lock(mutex);
    known.insert(family, faces);
    return faces;
}

std::unique_ptr<QMenu> MRKOFontController::fontFaceMenuWithFont(const QFont &font, bool forController)
{
    auto menu = std::make_unique<QMenu>(tr("FontFace"));
    const QString family = QFontInfo(font).family();
    const QString face = MRKOFontUtils::faceName(font).toLower();
    const QString systemFace = MRKOFontUtils::faceName(MRKOFontUtils::systemFontOfSize(kMenuFontSize)).toLower();
    for (const Face &member : facesOfFamily(family)) {
        QAction *item = menu->addAction(member.style);
        item->setCheckable(true);
        item->setData(member.postScriptName);
        item->setProperty(kIdentifierProperty, member.identifier);
        // An item is ticked when its style matches the font's face name, ignoring case.
        item->setChecked(member.style.toLower() == face);
        // Only the system family's face that matches the system font's face gets the system tag.
        if (family == MRKOFontUtils::systemFontName() && member.style.toLower() == systemFace)
            item->setProperty(kTagProperty, kSystemTag);
        // With forController false the menu gets no connections and no watcher, so its owner wires
        // it up.
        if (forController)
            connect(item, &QAction::triggered, this, [this, item] { fontFaceSelected(item); });
    }
    if (forController)
        watchMenu(menu.get());
    return menu;
}

QString MRKOFontController::identifierOfItem(const QAction *item)
{
    return identifierOf(item);
}

bool MRKOFontController::isSystemItem(const QAction *item)
{
    return tagOf(item) == kSystemTag;
}

QAction *MRKOFontController::checkedFaceItem() const
{
    if (!m_facesMenu)
        return nullptr;
    for (QAction *item : m_facesMenu->actions()) {
        if (item->isChecked())
            return item;
    }
    return nullptr;
}

void MRKOFontController::syncFacesWithFont(const QFont &font)
{
    // A menu still on screen is replaced only once it has closed.
    if (m_facesMenu && m_facesMenu->isVisible())
        return;
    // Replacing the face menu deletes the old one, which is why a visible menu is left in place.
    m_facesMenu = fontFaceMenuWithFont(font, true);
}

void MRKOFontController::syncPopUpButtons()
{
    syncFacesWithFont(m_font);
    // The previous family item is unticked before the search, so this method leaves at most one
    // family item ticked.
    if (m_selectedFamilyItem)
        m_selectedFamilyItem->setChecked(false);
    m_selectedFamilyItem = nullptr;
    if (!m_familiesMenu)
        return;
    const QString family = QFontInfo(m_font).family();
    for (QAction *item : m_familiesMenu->actions()) {
        if (identifierOf(item) == family) {
            item->setChecked(true);
            m_selectedFamilyItem = item;
            break;
        }
    }
}

void MRKOFontController::menuWillOpen()
{
    // Both flags belong to this opening of the menu.
    m_fontMenuWasHighlighted = false;
    m_fontMenuWasSelected = false;
    m_currentFont = m_font;
}

void MRKOFontController::menuDidClose()
{
    // Nothing was previewed, so there is nothing to restore.
    if (!m_fontMenuWasHighlighted) {
        qCDebug(lcObjects) << "font Menu has not been Highlighted";
        return;
    }
    const QPointer<MRKOFontController> self(this);
    // The delay gives a selection made in this menu time to set m_fontMenuWasSelected before the
    // preview is undone.
    platform::RunLoop::main().schedule(kRestoreDelay, [self] {
        if (self && !self->m_fontMenuWasSelected)
            self->restoreCurrentFont();
    });
}

void MRKOFontController::menuWillHighlightItem(const QMenu *menu, QAction *item)
{
    if (!item) {
        // A null item means the pointer left the items, and the preview is reverted only when one
        // actually happened.
        if (m_fontMenuWasHighlighted)
            restoreCurrentFont();
        return;
    }
    if (item->isSeparator())
        return;
    m_fontMenuWasHighlighted = true;
    // A face item rebuilds the font from its identifier and PostScript name, while a family item
    // uses its family name at the current size.
    const bool faceMenu = menu && menu == m_facesMenu.get();
    m_font = faceMenu ? fontWithFontFaceMenuItem(item) : fontWithFamilyName(identifierOf(item));
    performUpdateFontChange();
}

void MRKOFontController::restoreCurrentFont()
{
    m_font = m_currentFont;
    performUpdateFontChange();
}

void MRKOFontController::makeUndoFont()
{
    platform::UndoManager &manager = inkora::sharedUndoManager();
    const QFont font = m_font;
    // The captured font is restored when this undo step runs.
    manager.registerUndo(static_cast<QObject *>(this), [this, font] { undoFont(font); });
    manager.setActionName(QStringLiteral("Change Font"));
}

void MRKOFontController::makeUndoCurrentFont()
{
    platform::UndoManager &manager = inkora::sharedUndoManager();
    const QFont font = m_currentFont;
    manager.registerUndo(static_cast<QObject *>(this), [this, font] { undoFont(font); });
    manager.setActionName(QStringLiteral("Change Font"));
}

void MRKOFontController::undoFont(const std::optional<QFont> &font)
{
    // Registering before the font changes makes the inverse step restore the font shown before
    // this undo, which is how redo works; the step is registered even when the font is null.
    makeUndoFont();
    if (!font) {
        qCWarning(lcObjects) << "Error: NSFont is nil";
        return;
    }
    m_font = *font;
    m_currentFont = m_font;
    syncPopUpButtons();
    performUpdateFontChange();
}

void MRKOFontController::fontFamilySelected(QAction *item)
{
    m_fontMenuWasSelected = true;
    const QFont font = fontWithFamilyName(identifierOf(item));
    // Choosing the committed font again only ends the preview and records no undo step.
    if (sameFont(font, m_currentFont)) {
        restoreCurrentFont();
        return;
    }
    // The undo step records the committed font before it is replaced.
    makeUndoCurrentFont();
    m_font = font;
    m_currentFont = font;
    // A new family needs a new face menu, whereas a face choice keeps the menu it came from.
    syncFacesWithFont(font);
    performUpdateFontChange();
}

void MRKOFontController::fontFaceSelected(QAction *item)
{
    m_fontMenuWasSelected = true;
    const QFont font = fontWithFontFaceMenuItem(item);
    if (sameFont(font, m_currentFont)) {
        restoreCurrentFont();
        return;
    }
    makeUndoCurrentFont();
    m_font = font;
    m_currentFont = font;
    performUpdateFontChange();
}

QFont MRKOFontController::fontWithFontFaceMenuItem(const QAction *item) const
{
    // A well-formed identifier such as "700/2" gives weight 700 and traits 2; any other identifier
    // keeps the regular weight and no traits.
    const QStringList parts = identifierOf(item).split(QLatin1Char('/'));
    qint64 weight = MRKOFontUtils::kRegularWeight;
    quint64 traits = 0;
    if (parts.size() == 2) {
        weight = parts[0].toLongLong();
        traits = parts[1].toULongLong();
    }
    return MRKOFontUtils::fontWithName(item ? item->data().toString() : QString(), fontSize(), traits, weight);
}

QFont MRKOFontController::fontWithFamilyName(const QString &family) const
{
    // Keeps m_font's size, falling back to 14 when the size is not positive, as QFont reports -1
    // for a font that is sized in pixels.
    return MRKOFontUtils::fontWithFamilyName(family, m_font.pointSizeF() > 0 ? m_font.pointSizeF() : kMenuFontSize);
}

void MRKOFontController::defaultFontFamilySelected(QAction *item)
{
    m_fontMenuWasSelected = true;
    // The system item removes the stored default font instead of storing the system font.
    if (tagOf(item) == kSystemTag) {
        resetDefaultFont();
        return;
    }
    const QFont font = fontWithFamilyName(identifierOf(item));
    // A font equal to the stored default is not written again.
    if (m_customDefaultFont && sameFont(font, *m_customDefaultFont))
        return;
    m_font = font;
    MRKOFontUtils::writeToDefaultFont(font);
    // Reloading the stored default means the next comparison sees the font that was just written.
    updateDefaultFont();
    syncPopUpButtons();
}

void MRKOFontController::defaultFontFaceSelected(QAction *item)
{
    m_fontMenuWasSelected = true;
    if (tagOf(item) == kSystemTag) {
        resetDefaultFont();
        return;
    }
    const QFont font = fontWithFontFaceMenuItem(item);
    if (m_customDefaultFont && sameFont(font, *m_customDefaultFont))
        return;
    m_font = font;
    MRKOFontUtils::writeToDefaultFont(font);
    updateDefaultFont();
    syncPopUpButtons();
}

void MRKOFontController::resetDefaultFont()
{
    m_font = fontWithFamilyName(MRKOFontUtils::systemFontName());
    MRKOFontUtils::removeDefaultFontFromDefaults();
    updateDefaultFont();
    syncPopUpButtons();
}

void MRKOFontController::performUpdateFontChange()
{
    // Each change raises the counter, and the scheduled call acts only when no later change came
    // within 25 ms: after three hovers that leave the count at 5, 6 and 7, only the call that
    // captured 7 reaches the target.
    const quint64 captured = ++m_changeCount;
    const QPointer<MRKOFontController> self(this);
    platform::RunLoop::main().schedule(kCoalesceDelay, [self, captured] {
        if (self && self->m_changeCount == captured)
            self->invokeTargetAction();
    });
}

void MRKOFontController::invokeTargetAction()
{
    // The action runs only while both a target and an action are set, so after clearTarget the
    // changes reach no one.
    if (m_target && m_action)
        m_action(*this);
}
