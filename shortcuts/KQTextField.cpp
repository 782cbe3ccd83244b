/*
 * Implements a shortcut field: a label that shows one shortcut, which the user can click to edit,
 * hover to reveal restore, enable and menu buttons, drag onto another field to swap, or change
 * through menus. Each command reads the field's live KQShortCut, changes it through the default
 * KQShortCutMonitor (unbind, bind, enable, disable), refreshes text and colour, then stores or
 * removes the user's setting under the field's identifier. A setting is kept only while the
 * shortcut differs from its default or is disabled, and removals run on the next main-loop turn so
 * they land after any save made in the same pass. Restoring a default that another field holds
 * clears that field, and may show a popover that scrolls to it.
 */
#include "shortcuts/KQTextField.h"

#include "foundation/InkoraLog.h"
#include "foundation/MRKOUtils.h"
#include "foundation/NSColor+OnOffColor.h"
#include "foundation/NSUserDefaults+ShortcutEncode.h"
#include "foundation/SrgbColor.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "platform/Dispatch.h"
#include "platform/KeyboardLayout.h"
#include "platform/Keys.h"
#include "platform/NotificationCenter.h"
#include "platform/Popover.h"
#include "platform/Services.h"
#include "shortcuts/KQShortCut.h"
#include "shortcuts/KQShortCutMonitor.h"
#include "shortcuts/KQShortCutPopover.h"
#include "shortcuts/KQShortCutTextField.h"
#include "shortcuts/KeyNames.h"
#include "shortcuts/MRKOShortcutTextFieldCell.h"
#include "shortcuts/ShortcutFieldColours.h"
#include "shortcuts/ShortcutFieldImages.h"
#include "shortcuts/ShortcutOutline.h"
#include "shortcuts/ShortcutsTextFields.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDrag>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLineF>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace {

/// Calls back for a notification for as long as its parent lives.
class NotificationFollower final : public QObject
{
public:
    // The handler is moved into the observer's closure, and the notification's contents are
    // ignored.
    NotificationFollower(QObject *parent, const QString &name, std::function<void()> handler) : QObject(parent)
    {
        m_token = platform::NotificationCenter::defaultCenter().addObserver(
            name, nullptr, [handler = std::move(handler)](const platform::Notification &) { handler(); });
    }

private:
    platform::ObserverToken m_token;
};

} // namespace

namespace {

// Used both for the buttons' fixed size and in layOutButtons.
constexpr double kButtonSide = 11;       // points
constexpr double kScrollDuration = 0.3;  // seconds of the scroll to a removed field
// At 1/60 s per step, a scroll of kScrollDuration takes about 18 steps.
constexpr double kScrollStep = 1.0 / 60; // seconds between scroll steps
// Settings key for the flag set by Don't notify again; while it is true, restoreShortcut does not
// remember the removed field, so no popover appears.
const QString kRemovedPopoverKey = QStringLiteral("ShortcutRemovedPopover");

// Highlight colour for a missing or unassigned shortcut.
QColor lightOrange()
{
    return inkora::SrgbColor(1.0, 0.72, 0.25, 1).toQColor();
}

// Normal text colour for a disabled shortcut.
QColor gray()
{
    return inkora::SrgbColor(0.5, 0.5, 0.5, 1).toQColor();
}

// Highlight colour for a disabled shortcut.
QColor lightGray()
{
    return inkora::SrgbColor(2.0 / 3, 2.0 / 3, 2.0 / 3, 1).toQColor();
}

platform::Defaults &defaults()
{
    return MRKOUtils::userDefaults();
}

/// Whether the widget lies wholly in the part of its parent that is shown.
bool isWhollyVisible(const QWidget &widget)
{
    // A hidden widget never counts as visible.
    if (!widget.isVisible())
        return false;
    const QWidget *parent = widget.parentWidget();
    if (!parent)
        return true;
    // Geometry and the parent's visibleRegion are both in parent coordinates, so any part clipped
    // by the parent leaves a non-empty remainder and gives false.
    return QRegion(widget.geometry()).subtracted(parent->visibleRegion()).isEmpty();
}

QToolButton *makeButton(QWidget *parent, const QString &image)
{
    // Buttons start hidden and are shown by mouseEntered; NoFocus keeps a click on one from taking
    // focus from the rest of the window.
    auto *button = new QToolButton(parent); // child
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setFixedSize(int(kButtonSide), int(kButtonSide));
    button->setIconSize(QSize(int(kButtonSide), int(kButtonSide)));
    button->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 0; }"));
    button->setIcon(QIcon(QPixmap::fromImage(inkora::shortcutFieldImage(image))));
    button->hide();
    return button;
}

} // namespace

KQTextField::KQTextField(QWidget *parent)
    : MRKODescTextField(parent), m_drag(std::make_unique<inkora::ShortcutFieldDrag>(*this)),
      m_menus(std::make_unique<inkora::ShortcutFieldMenus>(*this))
{
    setUpButtons();
    // The key texts follow the keyboard layout.
    new NotificationFollower(this, QString::fromLatin1(platform::kKeyboardLayoutDidChangeNotification),
                             [this] { updateShortcutString(); }); // child
}

KQTextField::~KQTextField()
{
    // The shared editor popover refers to one field, so it is closed when that field is destroyed
    // to keep it from pointing at a dead label.
    KQShortCutPopover &popover = KQShortCutPopover::sharedPopover();
    if (popover.label() == this)
        popover.close();
}

qint64 KQTextField::tagForAction(const QString &action)
{
    // Derives a tag from the default's symbol count minus one, clamped to 0..kDefaultSymbolsCount;
    // an action with no default gets kDefaultSymbolsCount. Example: 3 symbols give 2, and 0
    // symbols give -1, clamped to 0.
    const std::shared_ptr<KQShortCut> standard = MRKOUtils::defaultShortCutForAction(action);
    if (!standard)
        return KQShortCutTextField::kDefaultSymbolsCount;
    const qint64 below = shortcutSymbolCount(standard->keyCode(), standard->modifierFlags()) - 1;
    return std::clamp<qint64>(below, 0, KQShortCutTextField::kDefaultSymbolsCount);
}

void KQTextField::setUpButtons()
{
    setNormalColor();
    cell().setLeftPadding(kLeftTextInset);
    // Needed so mouseMoveEvent can update the cursor while no button is held.
    setMouseTracking(true);
    // Without this, dragEnterEvent and dropEvent are never delivered.
    setAcceptDrops(true);
    setFocusPolicy(Qt::NoFocus); // never the first responder

    m_restoreButton = makeButton(this, QStringLiteral("RestoreOval"));
    m_enableButton = makeButton(this, QStringLiteral("ShortcutDisableOval"));
    m_dropdownButton = makeButton(this, QStringLiteral("MRKODropdownMenuOval"));
    connect(m_restoreButton, &QToolButton::clicked, this, &KQTextField::restoreShortcut);
    connect(m_enableButton, &QToolButton::clicked, this, &KQTextField::enableToggleShortcut);
    connect(m_dropdownButton, &QToolButton::clicked, this, &KQTextField::dropdownMenuAction);

    m_sixDots = new QLabel(this); // child
    m_sixDots->setPixmap(QPixmap::fromImage(inkora::shortcutFieldImage(QStringLiteral("MRKOSixGrayDots"))));
    // Presses over the dots pass through to the field, so the handle area under them still starts
    // a drag.
    m_sixDots->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The dots start invisible through an opacity of 0; mouseEntered and mouseExited switch it
    // between 0 and 1, and sixDotsAlpha reads it back.
    auto *dotsAlpha = new QGraphicsOpacityEffect(m_sixDots); // owned by the label
    dotsAlpha->setOpacity(0);
    m_sixDots->setGraphicsEffect(dotsAlpha);
    layOutButtons();
}

void KQTextField::layOutButtons()
{
    // Vertically centred: the buttons' lower edge at floor(mid-height - 5) points above the field's lower edge.
    const int bottom = int(std::floor(height() / 2.0 - 5));
    // Example: a field 22 high gives bottom = floor(11 - 5) = 6 and y = 22 - 6 - 11 = 5.
    const int y = height() - bottom - int(kButtonSide);
    // From right to left the buttons start 11, 26 and 41 points from the right edge: each is 11
    // wide, with 4 points between them.
    m_restoreButton->move(width() - 41, y);
    m_enableButton->move(width() - 26, y);
    m_dropdownButton->move(width() - 11, y);
    m_sixDots->setGeometry(2, height() - 2 - 17, 12, 17);
}

void KQTextField::resizeEvent(QResizeEvent *event)
{
    MRKODescTextField::resizeEvent(event);
    // The positions depend on width and height, so they are redone after every resize.
    layOutButtons();
}

// ---- Shortcut, text and colour ----

void KQTextField::setShortCut(const std::shared_ptr<KQShortCut> &shortCut)
{
    // Only the display is refreshed here; nothing is bound or saved.
    m_shortCut = shortCut;
    updateShortcutString();
    setColorDependingOnMousePosition();
    updateEnableButtonImage();
}

void KQTextField::updateShortcutString()
{
    const std::shared_ptr<KQShortCut> live = shortCut();
    if (!live) {
        setStringValue(QStringLiteral("Missing Shortcut"));
        return;
    }
    if (live->isNotAssigned()) {
        setStringValue(QStringLiteral("Not Assigned"));
        return;
    }
    const QString hint = live->basicHint();
    const QString words = live->extraHintWithBrackets();
    // A hint without words, or words without a hint, shows *** instead.
    if (hint.isEmpty() || words.isEmpty()) {
        setStringValue(QStringLiteral("***"));
        return;
    }
    // Where the words say no more than the symbols, they are left out.
    if (QString(QLatin1Char('(') + hint + QLatin1Char(')')).compare(words, Qt::CaseInsensitive) == 0)
        setStringValue(hint);
    else
        setStringValue(QStringLiteral("%1  %2").arg(hint, words));
}

void KQTextField::setNormalColor()
{
    // m_isHighlighted lets updateHighlightIfNeeded tell whether a hover state change is needed.
    m_isHighlighted = false;
    const std::shared_ptr<KQShortCut> live = shortCut();
    // Disabled is checked first, so a disabled shortcut that is also unassigned shows gray rather
    // than orange.
    if (live && live->disabled())
        setTextColor(gray());
    else if (!live || live->isNotAssigned() || live->isFailedToRegister())
        setTextColor(inkora::shortcutfield::warningOrange());
    else
        setTextColor(OnOffColor::iconOnColor());
}

void KQTextField::setHighlightedColor()
{
    m_isHighlighted = true;
    const std::shared_ptr<KQShortCut> live = shortCut();
    // Unlike the normal colours, an unassigned shortcut gets the lighter orange here, while a
    // failed registration keeps the warning orange.
    if (live && live->disabled())
        setTextColor(lightGray());
    else if (!live || live->isNotAssigned())
        setTextColor(lightOrange());
    else if (live->isFailedToRegister())
        setTextColor(inkora::shortcutfield::warningOrange());
    else
        setTextColor(OnOffColor::iconPressedColor());
}

void KQTextField::setColorDependingOnMousePosition()
{
    if (mouseStillHere())
        setHighlightedColor();
    else
        setNormalColor();
}

void KQTextField::updateEnableButtonImage()
{
    const std::shared_ptr<KQShortCut> live = shortCut();
    // No shortcut counts as enabled, so the button then shows the disable image.
    const bool disabled = live && live->disabled();
    m_enableButton->setIcon(QIcon(QPixmap::fromImage(inkora::shortcutFieldImage(
        disabled ? QStringLiteral("ShortcutEnableOval") : QStringLiteral("ShortcutDisableOval")))));
}

double KQTextField::sixDotsAlpha() const
{
    const auto *effect = qobject_cast<QGraphicsOpacityEffect *>(m_sixDots->graphicsEffect());
    return effect ? effect->opacity() : 1;
}

// ---- Settings ----

void KQTextField::saveShortCutToUserDefaults()
{
    // identifier() is the settings key; with none there is nowhere to write.
    if (identifier().isEmpty()) {
        qCWarning(lcShortcuts) << "saveShortCutToUserDefaults: the field has no settings key; nothing stored";
        return;
    }
    ShortcutEncode::setShortcutForKey(defaults(), shortCut(), identifier());
    // Flushed at once, so the change is on disk before any later read.
    defaults().synchronize();
}

void KQTextField::saveShortCutToUserDefaultsIfNeeded()
{
    const std::shared_ptr<KQShortCut> live = shortCut();
    if (!live)
        return;
    // An enabled default needs no stored setting, so any stored one is removed. A disabled default
    // is still saved, so the disabled flag persists.
    if (MRKOUtils::shortCutIsDefault(*live) && !live->disabled()) {
        removeFromUserDefaults();
        return;
    }
    live->setIsDefault(false);
    saveShortCutToUserDefaults();
}

void KQTextField::removeFromUserDefaults()
{
    // isDefault changes at once, so the buttons and menu read the new state, while the key removal
    // waits a turn.
    if (const std::shared_ptr<KQShortCut> live = shortCut())
        live->setIsDefault(true);
    m_restoreButton->hide();
    // On the next turn, so that a save made in the same pass is undone rather than left behind.
    platform::DispatchQueue::main().async([key = identifier()] {
        if (key.isEmpty())
            return;
        defaults().removeObjectForKey(key);
        defaults().synchronize();
    });
}

void KQTextField::forceLoadShortcutNoBindWithString(const QString &string)
{
    const std::shared_ptr<KQShortCut> live = shortCut();
    const std::shared_ptr<KQShortCut> loaded = KQShortCut::shortcutObjectWithString(string);
    if (!live || !loaded) {
        qCWarning(lcShortcuts) << "forceLoadShortcutNoBindWithString: no shortcut to load for" << identifier();
        return;
    }
    // The values are copied straight into the live shortcut with no monitor calls, so nothing is
    // unbound or bound again.
    live->setModifierFlags(loaded->modifierFlags());
    live->setKeyCode(loaded->keyCode());
    live->setDisabled(loaded->disabled());
    updateShortcutString();
    saveShortCutToUserDefaultsIfNeeded();
    setColorDependingOnMousePosition();
    updateEnableButtonImage();
}

void KQTextField::forceRestoreShortcutNoBind()
{
    const std::shared_ptr<KQShortCut> live = shortCut();
    const std::shared_ptr<KQShortCut> standard = live ? MRKOUtils::defaultShortCutForAction(live->action()) : nullptr;
    if (!standard) {
        qCWarning(lcShortcuts) << "forceRestoreShortcutNoBind: no default shortcut for" << identifier();
        return;
    }
    // As restoreShortcut but with no monitor calls and no conflict handling: the default keys are
    // copied in, the shortcut is enabled and the stored setting removed.
    live->setModifierFlags(standard->modifierFlags());
    live->setKeyCode(standard->keyCode());
    live->setDisabled(false);
    updateShortcutString();
    removeFromUserDefaults();
    setColorDependingOnMousePosition();
    updateEnableButtonImage();
}

// ---- Commands ----

void KQTextField::enableToggleShortcut()
{
    const std::shared_ptr<KQShortCut> live = shortCut();
    if (!live)
        return;
    auto &monitor = KQShortCutMonitor::defaultMonitor();
    bool removeStored = false;
    // Enabling a shortcut whose keys match the default lets the setting go; disabling marks it
    // non-default so the disabled state is kept.
    if (live->disabled()) {
        monitor.enableShortCut(live);
        removeStored = MRKOUtils::shortCutIsDefault(*live);
    } else {
        monitor.disableShortCut(live);
        live->setIsDefault(false);
    }
    saveShortCutToUserDefaults();
    // The removal is deferred past this save, so the key ends up absent and the default applies.
    if (removeStored)
        removeFromUserDefaults();
    setColorDependingOnMousePosition();
    updateEnableButtonImage();
}

void KQTextField::restoreShortcut()
{
    // Cleared first, so a popover can only follow a removal made by this call.
    m_removedShortcutField = nullptr;
    const std::shared_ptr<KQShortCut> live = shortCut();
    const std::shared_ptr<KQShortCut> standard = live ? MRKOUtils::defaultShortCutForAction(live->action()) : nullptr;
    if (!standard) {
        qCWarning(lcShortcuts) << "restoreShortcut: no default shortcut for" << identifier();
        return;
    }
    auto &monitor = KQShortCutMonitor::defaultMonitor();
    // If another field holds the default combination, both shortcuts are unbound and that field's
    // shortcut is removed, which frees the combination.
    if (const std::shared_ptr<KQShortCut> holder = monitor.equivalentShortCut(*standard)) {
        KQTextField *other = nullptr;
        for (KQTextField *field : inkora::shortcutsTextFields()) {
            // This field is skipped, so a holder that is this field's own shortcut leaves nothing
            // to clear.
            if (field != this && field->shortCut() == holder) {
                other = field;
                break;
            }
        }
        if (other) {
            monitor.unbindShortCut(live);
            monitor.unbindShortCut(holder);
            other->removeShortCut();
            // A wholly visible field flashes in warning orange; one out of view is remembered for
            // the popover unless the user turned the notice off.
            if (isWhollyVisible(*other))
                other->animateShortcutAction(true);
            else if (!defaults().boolForKey(kRemovedPopoverKey))
                m_removedShortcutField = other;
        }
    }
    // The combination is replaced between disable and enable, so a shortcut that was disabled also
    // ends enabled.
    monitor.disableShortCut(live);
    monitor.updateShortCutWithShortCut(live, *standard);
    monitor.enableShortCut(live);
    setShortCut(live);
    removeFromUserDefaults();
    animateShortcutAction(false);
    setColorDependingOnMousePosition();
    updateEnableButtonImage();
    if (m_removedShortcutField)
        showAttentionPopover();
}

void KQTextField::removeShortCut()
{
    const std::shared_ptr<KQShortCut> live = shortCut();
    if (!live)
        return;
    auto &monitor = KQShortCutMonitor::defaultMonitor();
    monitor.unbindShortCut(live);
    // The not-assigned key code with zero modifiers marks the shortcut unassigned. It is bound
    // again to stay in the registry, and saved directly because it is no longer the default.
    live->setKeyCode(KQShortCut::kNotAssignedKeyCode);
    live->setModifierFlags(0);
    live->setIsDefault(false);
    monitor.bindShortCut(live); // kept in the registry, without a hot key
    monitor.setTypingShortcutsNeedsUpdate(true);
    updateShortcutString();
    setColorDependingOnMousePosition();
    saveShortCutToUserDefaults();
}

void KQTextField::copyShortCut()
{
    const std::shared_ptr<KQShortCut> live = shortCut();
    if (!live)
        return;
    QClipboard *clipboard = QGuiApplication::clipboard();
    // Only the custom string format is written, and pastedShortCut reads that format back.
    clipboard->clear();
    auto data = std::make_unique<QMimeData>();
    data->setData(QLatin1String(kStringPasteboardType), live->shortcutObjectStringValue().toUtf8());
    clipboard->setMimeData(data.release()); // the clipboard takes it
}

void KQTextField::assignShortcut(const std::shared_ptr<KQShortCut> &represented)
{
    if (!represented) {
        qCWarning(lcShortcuts) << "assignShortcut: representedObject is nil";
        return;
    }
    // The menu offered this earlier, but another shortcut may have taken the combination since.
    if (KQShortCutMonitor::defaultMonitor().alreadyHasSimilarShortCut(*represented)) {
        qCWarning(lcShortcuts) << "assignShortcut: alreadyHasSimilarShortCut";
        return;
    }
    assignKey(represented->keyCode(), represented->modifierFlags());
}

void KQTextField::assignFunction(quint16 keyCode)
{
    // Only modifier-free conflicts are checked, matching the zero modifiers passed on.
    if (KQShortCutMonitor::defaultMonitor().alreadyHasShortCutWithKeyCode(keyCode, 0)) {
        qCWarning(lcShortcuts) << "assignFunction: alreadyHasShortCutWithKeyCode";
        return;
    }
    assignKey(keyCode, 0);
}

void KQTextField::assignKey(quint16 keyCode, quint64 modifierFlags)
{
    const std::shared_ptr<KQShortCut> live = shortCut();
    if (!live)
        return;
    auto &monitor = KQShortCutMonitor::defaultMonitor();
    // The monitor sees the shortcut disabled and unbound while its keys change, then bound and
    // enabled with the new ones; a shortcut that was disabled ends enabled.
    monitor.disableShortCut(live);
    monitor.unbindShortCut(live);
    live->setKeyCode(keyCode);
    live->setModifierFlags(modifierFlags);
    live->setIsDefault(false);
    monitor.bindShortCut(live);
    monitor.enableShortCut(live);
    monitor.setTypingShortcutsNeedsUpdate(true);
    updateShortcutString();
    setNormalColor();
    // If the new keys equal the default, the stored setting is removed instead of written.
    saveShortCutToUserDefaultsIfNeeded();
}

void KQTextField::swapShortCut(qint64 tag)
{
    const QList<KQTextField *> fields = inkora::shortcutsTextFields();
    // The tag was stored when the menu was built, and the field list may have changed since.
    if (tag < 0 || tag >= fields.size())
        return;
    KQTextField *other = fields.at(tag);
    exchangeShortcutWithTextField(*other);
    animateShortcutAction(false);
    other->animateShortcutAction(false);
}

void KQTextField::editShortCut()
{
    invokeTargetAction();
}

void KQTextField::exchangeShortcutWithTextField(KQTextField &other)
{
    const std::shared_ptr<KQShortCut> mine = shortCut();
    const std::shared_ptr<KQShortCut> theirs = other.shortCut();
    // Nothing to do if either field lacks a shortcut or both share one object.
    if (!mine || !theirs || mine == theirs)
        return;
    auto &monitor = KQShortCutMonitor::defaultMonitor();
    // States are read before anything changes. Example: mine enabled on A and theirs disabled on B
    // ends with theirs enabled on A and mine disabled on B.
    const bool mineEnabled = !mine->disabled();
    const bool theirsEnabled = !theirs->disabled();
    const quint16 mineKey = mine->keyCode();
    const quint16 theirsKey = theirs->keyCode();
    const quint64 mineFlags = mine->modifierFlags();
    const quint64 theirsFlags = theirs->modifierFlags();
    // Both are disabled so neither is active while the keys move between them.
    if (mineEnabled)
        monitor.disableShortCut(mine);
    if (theirsEnabled)
        monitor.disableShortCut(theirs);
    mine->setKeyCode(theirsKey);
    mine->setModifierFlags(theirsFlags);
    theirs->setKeyCode(mineKey);
    theirs->setModifierFlags(mineFlags);
    // The enabled state travels with the combination.
    if (mineEnabled)
        monitor.enableShortCut(theirs);
    if (theirsEnabled)
        monitor.enableShortCut(mine);
    // Each field decides for itself whether to store or remove its setting.
    saveShortCutToUserDefaultsIfNeeded();
    other.saveShortCutToUserDefaultsIfNeeded();
    updateShortcutString();
    other.updateShortcutString();
    setColorDependingOnMousePosition();
    updateEnableButtonImage();
}

QString KQTextField::textFieldDescription() const
{
    const std::shared_ptr<KQShortCut> live = shortCut();
    // Empty unless registration failed, so working shortcuts get no description.
    if (!live || !live->isFailedToRegister())
        return QString();
    // A hot key is refused when the desktop or another program holds it, or when it needs the Menu key, which
    // cannot be grabbed.
    if (live->hasFunctionModifierKey())
        return QStringLiteral("\u26A0\uFE0F Shortcuts with the Menu key cannot be registered on this desktop.\n \n"
                              "Shortcut will work when Inkora is a foreground app.");
    return QStringLiteral("\u26A0\uFE0F The desktop or another program holds this shortcut.\n \nShortcut will work "
                          "when Inkora is a foreground app.");
}

// ---- Menus ----

std::unique_ptr<QMenu> KQTextField::menuForEvent()
{
    // Menu building is handed to the m_menus helper made in the constructor.
    return m_menus->menuForEvent();
}

std::unique_ptr<QMenu> KQTextField::assignFunctionKeyMenu()
{
    return m_menus->assignFunctionKeyMenu();
}

std::unique_ptr<QMenu> KQTextField::assignSingleKeyMenu()
{
    return m_menus->assignSingleKeyMenu();
}

// ---- Outlines and the attention popover ----

QPointer<inkora::ShortcutOutline> KQTextField::makeOutline(const QRect &frame, const QColor &color, bool dashed)
{
    // Outlines go on the parent, and the frame is computed in parent coordinates from geometry();
    // with no parent it is shifted into the field's own coordinates.
    QWidget *host = parentWidget() ? parentWidget() : this;
    const QRect placed = parentWidget() ? frame : frame.translated(-geometry().topLeft());
    return new inkora::ShortcutOutline(host, placed, color, dashed); // child of the host
}

void KQTextField::animateShortcutAction(bool warning)
{
    // Each call builds a new outline, fully opaque at first, that fades out over kFlashFadeTime;
    // it is not stored on the field.
    QPointer<inkora::ShortcutOutline> flash =
        makeOutline(inkora::ShortcutOutline::sourceFrame(geometry()),
                    warning ? inkora::shortcutfield::warningOrange() : OnOffColor::iconOnColor(), true);
    flash->setOpacity(1);
    flash->fadeOut(kFlashFadeTime);
}

void KQTextField::showAttentionPopover()
{
    // Assigning a new popover destroys any earlier one.
    m_attentionPopover = std::make_unique<platform::Popover>();
    m_attentionPopover->setBehavior(platform::Popover::Transient);
    auto content = std::make_unique<QWidget>();
    auto *label = new QLabel(QStringLiteral("\u26A0\uFE0F Another shortcut has been removed to restore this shortcut."),
                             content.get()); // child
    label->setAlignment(Qt::AlignCenter);
    label->adjustSize();
    const QSize text = label->size();
    // Example: a label 300 by 16 gives content 348 by 72, the label at y 72 - 42 - 16 = 14 and the
    // buttons at y 72 - 29 = 43.
    content->resize(text.width() + 48, text.height() + 56);
    label->move(24, content->height() - 42 - text.height());
    const int middle = content->width() / 2;
    const int buttonTop = content->height() - 12 - 17;
    auto *showIt = new QPushButton(QStringLiteral("Show it"), content.get()); // child
    showIt->setGeometry(middle - 32, buttonTop, 64, 17);
    showIt->setFocusPolicy(Qt::NoFocus);
    auto *dontNotify = new QPushButton(QStringLiteral("Don't notify again"), content.get()); // child
    dontNotify->setGeometry(middle + 52, buttonTop, 130, 17);
    dontNotify->setFocusPolicy(Qt::NoFocus);
    connect(showIt, &QPushButton::clicked, this, &KQTextField::showRemovedShortcut);
    connect(dontNotify, &QPushButton::clicked, this, &KQTextField::dontNotifyAgain);
    m_attentionPopover->setContentWidget(content.release());

    QWidget *view = parentWidget() ? parentWidget() : this;
    const QRect frame = parentWidget() ? geometry() : rect();
    // The y passed is the gap from the view's bottom to the field's bottom. Example: a view 400
    // high with the field at y 100, 20 high, gives 280.
    m_attentionPopover->showRelativeToRect(
        QRectF(frame.x(), view->height() - frame.y() - frame.height(), frame.width(), frame.height()), view,
        platform::RectEdge::MaxY);
}

void KQTextField::showRemovedShortcut()
{
    if (m_attentionPopover)
        m_attentionPopover->close();
    // Taken and cleared, so a second click finds nothing; the QPointer is null if the field has
    // been destroyed.
    QPointer<KQTextField> removed = m_removedShortcutField;
    m_removedShortcutField = nullptr;
    if (!removed)
        return;
    QScrollArea *scroll = nullptr;
    // The nearest enclosing QScrollArea is used; without one the field only flashes.
    for (QWidget *w = removed->parentWidget(); w && !scroll; w = w->parentWidget())
        scroll = qobject_cast<QScrollArea *>(w);
    if (scroll && scroll->widget()) {
        // The removed field's lower edge in the middle of the visible area.
        const QPoint origin = removed->mapTo(scroll->widget(), QPoint(0, 0));
        // Example: a field at content y 900 and 20 high in a 300-high viewport gives target 770,
        // which puts its lower edge 150 below the top.
        const int target = origin.y() + removed->height() - scroll->viewport()->height() / 2;
        QScrollBar *bar = scroll->verticalScrollBar();
        const int from = bar->value();
        const double start = platform::services().clock->now();
        // Shared into the callback because the id is known only after schedule returns.
        auto timer = std::make_shared<platform::RunLoop::TimerId>(0);
        *timer = platform::RunLoop::main().schedule(
            kScrollStep,
            [bar = QPointer<QScrollBar>(bar), from, target, start, timer] {
                // Progress follows elapsed clock time, clamped to 1, so the bar lands exactly on
                // the target. Example: from 100 to 770 at 0.15 s gives 100 + round(670 × 0.5) =
                // 435.
                const double progress = std::min(1.0, (platform::services().clock->now() - start) / kScrollDuration);
                if (bar)
                    bar->setValue(from + int(std::lround((target - from) * progress)));
                if (progress >= 1 || !bar)
                    platform::RunLoop::main().cancel(*timer);
            },
            platform::RunLoop::CommonModes, kScrollStep);
    }
    removed->animateShortcutAction(true);
}

void KQTextField::dontNotifyAgain()
{
    if (m_attentionPopover)
        m_attentionPopover->close();
    // restoreShortcut reads this flag and stops remembering removed fields.
    defaults().setBool(true, kRemovedPopoverKey);
    defaults().synchronize();
}

// ---- Hover and cursors ----

void KQTextField::updateHighlightIfNeeded()
{
    // Acts only on a change of state, so repeated calls, such as after a menu closes, do nothing
    // extra.
    const bool inside = mouseStillHere();
    if (inside && !m_isHighlighted)
        mouseEntered();
    else if (!inside && m_isHighlighted)
        mouseExited();
}

void KQTextField::mouseEntered()
{
    setHighlightedColor();
    const std::shared_ptr<KQShortCut> live = shortCut();
    // Restore shows only for a non-default shortcut, and the enable image is refreshed before that
    // button appears.
    m_restoreButton->setVisible(live && !live->isDefault());
    updateEnableButtonImage();
    m_enableButton->show();
    m_dropdownButton->show();
    if (auto *effect = qobject_cast<QGraphicsOpacityEffect *>(m_sixDots->graphicsEffect()))
        effect->setOpacity(1);
    MRKODescTextField::mouseEntered();
}

void KQTextField::mouseExited()
{
    setNormalColor();
    m_restoreButton->hide();
    m_enableButton->hide();
    m_dropdownButton->hide();
    if (auto *effect = qobject_cast<QGraphicsOpacityEffect *>(m_sixDots->graphicsEffect()))
        effect->setOpacity(0);
    MRKODescTextField::mouseExited();
}

QRect KQTextField::handleArea() const
{
    // The drag handle is the left strip 2 × height + 12 wide, which covers the six dots. Example:
    // height 22 gives 56.
    return QRect(0, 0, 2 * height() + 12, height());
}

void KQTextField::updateCursor(const QPoint &position)
{
    // The open hand shows only when there is a shortcut to drag.
    const bool overHandle = shortCut() && handleArea().contains(position);
    setCursor(overHandle ? Qt::OpenHandCursor : Qt::PointingHandCursor);
}

// ---- Mouse ----

void KQTextField::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        MRKODescTextField::mousePressEvent(event);
        return;
    }
    const std::shared_ptr<KQShortCut> live = shortCut();
    // Press feedback: an unassigned shortcut shows warning orange instead of the pressed blue.
    setTextColor(live && live->isNotAssigned() ? inkora::shortcutfield::warningOrange()
                                               : inkora::shortcutfield::pressedBlue());
    // A press on the handle starts the drag at once, with the press point as hot spot; m_tracking
    // is not set, so a later release goes to the base class.
    if (live && handleArea().contains(event->position().toPoint())) {
        startDrag(event->position().toPoint());
        return;
    }
    m_pressPosition = event->position().toPoint();
    m_tracking = true;
}

void KQTextField::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint position = event->position().toPoint();
    if (!m_tracking || !(event->buttons() & Qt::LeftButton)) {
        updateCursor(position);
        return;
    }
    // Elsewhere, a press becomes a drag once the pointer moves more than kDragThreshold from it;
    // tracking is cleared first so the release is not taken as a click.
    if (shortCut() && QLineF(position, m_pressPosition).length() > kDragThreshold) {
        m_tracking = false;
        startDrag(m_pressPosition);
    }
}

void KQTextField::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_tracking) {
        MRKODescTextField::mouseReleaseEvent(event);
        return;
    }
    m_tracking = false;
    mouseUpINKRA(event->position(), platform::modifierFlagsFromQt(event->modifiers()));
    updateCursor(event->position().toPoint());
}

void KQTextField::mouseUpINKRA(const QPointF &position, quint64 modifierFlags)
{
    // A Control-click toggles enabled instead of opening the editor; a release outside the field
    // only restores the colour.
    if (modifierFlags & platform::kControlFlag)
        enableToggleShortcut();
    else if (rect().contains(position.toPoint()))
        invokeTargetAction();
    setNormalColor();
}

void KQTextField::invokeTargetAction()
{
    KQShortCutPopover &popover = KQShortCutPopover::sharedPopover();
    // The popover is shared among fields, so it is closed first if it is showing, then relabelled
    // and anchored on the MaxY edge of a 40-point strip at the field's left.
    if (popover.isShown())
        popover.close();
    popover.setLabel(this);
    popover.showRelativeToRect(QRectF(0, 0, 40, height()), this, platform::RectEdge::MaxY);
}
