/*
 * Keeps the keyboard shortcuts, one slot per row of a fixed table that pairs a property name, a
 * stored settings key and an action-table name. The two activation rows are bound by
 * registerCommonShortCuts. The remaining rows are bound only while the delegate is active and
 * shown, and are unbound by unregisterApplicationShortCuts, which keeps the ghost-mode row while
 * pinned on top. The clear-canvas and flashlight rows also have their own flags, so they can be
 * bound and unbound alone without binding twice. Shortcuts that fail to register are gathered into
 * one status-item notice per run for each group.
 */
#include "app/CommandShortcuts.h"

#include "app/AppDelegate.h"
#include "foundation/KQShortCut.h"
#include "foundation/MRKOUtils.h"
#include "platform/Services.h"
#include "platform/SingleInstance.h"
#include "platform/StatusItem.h"
#include "shortcuts/KQShortCutMonitor.h"

#include <QApplication>
#include <QWidget>

#include <array>

namespace {

// One table row: property is the name callers pass to shortCutForProperty, key is the settings
// name the stored shortcut is read under, and action is the action-table row it triggers.
struct Binding
{
    const char *property;
    const char *key; // the settings key of the stored shortcut
    const char *action;
};

// Rows 0 and 1 are the activation commands, the rest the in-overlay commands in binding order.
constexpr int kCommonCount = 2;
// m_shortCuts is indexed by these same row numbers, so reordering rows moves slots; rows 0 and 1
// are also read by position in activateShortCut and activateWithoutShortCut. The key spellings are
// what gets looked up, so they stay as written.
constexpr std::array<Binding, AppDelegate::kShortCutCount> kBindings = {{
    {"activateShortCut", "ShortcutActivate", "runInkora:"},
    {"activateWithoutShortCut", "ShortcutActivateWithout", "runInkoraWithoutToolbar:"},
    {"undoShortCut", "ShortcutUndo", "undoWithEvent:"},
    {"redoShortCut", "ShortcutRedo", "redoWithEvent:"},
    {"repeatShortCut", "ShortcutRepeat", "repeatLastAction:"},
    {"changeToolShortCut", "ShortcutChangeTool", "nextTool:"},
    {"thicknessShortCut", "ShortcutThickness", "nextThickness:"},
    {"showHideToolbarShortCut", "ShortcutShowHideToolbar", "showHideToolbar:"},
    {"clearCanvasShortCut", "ShortcutClearCanvas", "clearCanvasWithEvent:"},
    {"quitShortCut", "ShortcutQuit", "quitWithEvent:"},
    {"brushShortCut", "ShortcutBrush", "brushToolWithEvent:"},
    {"arrowShortCut", "ShortcutArrow", "arrowToolWithEvent:"},
    {"rectangleShortCut", "ShortcutRectangle", "rectangleToolWithEvent:"},
    {"lineShortCut", "ShortcutLine", "textToolWithEvent:"},
    {"dissolveShortCut", "ShortcutDissolve", "dissolveModeWithEvent:"},
    {"scissorsShortCut", "ShortcutScissorsCut", "scissorsCutWithEvent:"},
    {"handShortCut", "ShortcutHand", "handWithEvent:"},
    {"flashlightShortCut", "ShortcutFlashlight", "flashlightWithEvent:"},
    {"snapshotShortCut", "ShortcutSnapshot", "takeASnapshotWithEvent:"},
    {"showSnapshotsShortCut", "ShortcutShowSnapshots", "showSnapshotsWithEvent:"},
    {"pinOnTopShortCut", "ShortcutGhostMode", "pinOnTopWithEvent:"},
    {"canvasCopyShortCut", "ShortcutCopy", "copyWithEvent:"},
    {"color1ShortCut", "ShortcutColor1", "color1WithEvent:"},
    {"color2ShortCut", "ShortcutColor2", "color2WithEvent:"},
    {"color3ShortCut", "ShortcutColor3", "color3WithEvent:"},
    {"color4ShortCut", "ShortcutColor4", "color4WithEvent:"},
    {"color5ShortCut", "ShortcutColor5", "color5WithEvent:"},
    {"color6ShortCut", "ShortcutColor6", "color6WithEvent:"},
    {"color7ShortCut", "ShortcutColor7", "color7WithEvent:"},
    {"color8ShortCut", "ShortcutColor8", "color8WithEvent:"},
    {"color9ShortCut", "ShortcutColor9", "color9WithEvent:"},
    {"color10ShortCut", "ShortcutColor10", "color10WithEvent:"},
    {"whiteboardShortCut", "ShortcutWhiteboard", "whiteboardWithEvent:"},
    {"magnifyShortCut", "ShortcutMagnify", "magnifyGWithEvent:"},
    {"semiTansparentShortCut", "ShortcutSemiTansparent", "semiTansparentWithEvent:"},
    {"blackAndWhiteShortCut", "ShortcutBlackAndWhite", "blackAndWhiteWithEvent:"},
    {"prevThicknessShortCut", "ShortcutPrevThickness", "prevThickness:"},
    {"colorModeShortCut", "ShortcutColorMode", "nextColorType:"},
    {"emojiAndSymbolsShortCut", "ShortcutEmojiAndSymbols", "openEmojiAndSymbols:"},
    {"startTextTypingShortCut", "ShortcutStartTextTyping", "startTextTyping:"},
    {"colorPickerShortCut", "ShortcutColorPicker", "colorPickerWithEvent:"},
    {"colorWheelShortCut", "ShortcutColorWheel", "colorWheelWithEvent:"},
    {"dazadUdizShortCut", "ShortcutDazadUdiz", "takeADazadUdizWithEvent:"},
    {"levelUpShortCut", "ShortcutLevelUp", "levelUpWithEvent:"},
    {"levelDownShortCut", "ShortcutLevelDown", "levelDownWithEvent:"},
    {"groupShortCut", "ShortcutGroup", "groupWithEvent:"},
    {"lowerThirdShortCut", "ShortcutLowerThird", "lowerThirdWithEvent:"},
    {"badge1ShortCut", "ShortcutBadge1", "badge1WithEvent:"},
    {"badge2ShortCut", "ShortcutBadge2", "badge2WithEvent:"},
    {"badge3ShortCut", "ShortcutBadge3", "badge3WithEvent:"},
    {"badge4ShortCut", "ShortcutBadge4", "badge4WithEvent:"},
    {"badge5ShortCut", "ShortcutBadge5", "badge5WithEvent:"},
    {"badge6ShortCut", "ShortcutBadge6", "badge6WithEvent:"},
    {"badge7ShortCut", "ShortcutBadge7", "badge7WithEvent:"},
    {"badge8ShortCut", "ShortcutBadge8", "badge8WithEvent:"},
    {"badge9ShortCut", "ShortcutBadge9", "badge9WithEvent:"},
    {"badge10ShortCut", "ShortcutBadge10", "badge10WithEvent:"},
    {"resetBadgeShortCut", "ShortcutResetBadge", "resetBadgeWithEvent:"},
    {"minusBadgeShortCut", "ShortcutMinusBadge", "minusBadgeWithEvent:"},
    {"plusBadgeShortCut", "ShortcutPlusBadge", "plusBadgeWithEvent:"},
    {"selectAllShortCut", "ShortcutSelectAll", "selectAllWithEvent:"},
    {"selectLayerShortCut", "ShortcutSelectLayer", "selectLayerWithEvent:"},
    {"clearCanvasExShortCut", "ShortcutClearCanvasEx", "clearCanvasExlusionWithEvent:"},
}};

// A linear search that compares strings; a name in no row gives -1. For example, "undoShortCut"
// gives 2 and "clearCanvasShortCut" gives 8.
int rowOfProperty(const char *property)
{
    for (int row = 0; row < int(kBindings.size()); ++row) {
        if (qstrcmp(kBindings[row].property, property) == 0)
            return row;
    }
    return -1;
}

int rowOfProperty(const QString &property)
{
    // The temporary Latin-1 byte array lives until the end of the full expression, so its data
    // pointer stays valid for the whole search.
    return rowOfProperty(property.toLatin1().constData());
}

// These are computed once, during dynamic initialization. kBindings is constexpr, so it is ready
// before they run. With the table as written they are 20, 9, 8, 17 and 42. Each name must match a
// row, since the accessors below index m_shortCuts with the result directly.
const int kPinOnTopRow = rowOfProperty("pinOnTopShortCut");
const int kQuitRow = rowOfProperty("quitShortCut");
const int kClearCanvasRow = rowOfProperty("clearCanvasShortCut");
const int kFlashlightRow = rowOfProperty("flashlightShortCut");
const int kDazadUdizRow = rowOfProperty("dazadUdizShortCut");

} // namespace

namespace inkora {

CommandShortcuts::CommandShortcuts(AppDelegate &app) : m_app(app) {}

CommandShortcuts::~CommandShortcuts() = default;

std::shared_ptr<KQShortCut> CommandShortcuts::shortCutForProperty(const QString &property) const
{
    const int row = rowOfProperty(property);
    // An unknown property gives null instead of an index of -1.
    return row < 0 ? nullptr : m_shortCuts[row];
}

void CommandShortcuts::setShortCutForProperty(const QString &property, std::shared_ptr<KQShortCut> shortCut)
{
    // An unknown property is ignored. The old object isn't unbound here; the new one is bound by
    // createOrBind on the next registration.
    if (const int row = rowOfProperty(property); row >= 0)
        m_shortCuts[row] = std::move(shortCut);
}

std::shared_ptr<KQShortCut> CommandShortcuts::activateShortCut() const
{
    // Row 0 is read by position rather than by lookup; row 1 below is read the same way.
    return m_shortCuts[0];
}

std::shared_ptr<KQShortCut> CommandShortcuts::activateWithoutShortCut() const
{
    return m_shortCuts[1];
}

std::shared_ptr<KQShortCut> CommandShortcuts::quitShortCut() const
{
    return m_shortCuts[kQuitRow];
}

std::shared_ptr<KQShortCut> CommandShortcuts::clearCanvasShortCut() const
{
    return m_shortCuts[kClearCanvasRow];
}

std::shared_ptr<KQShortCut> CommandShortcuts::flashlightShortCut() const
{
    return m_shortCuts[kFlashlightRow];
}

std::shared_ptr<KQShortCut> CommandShortcuts::pinOnTopShortCut() const
{
    return m_shortCuts[kPinOnTopRow];
}

std::shared_ptr<KQShortCut> CommandShortcuts::dazadUdizShortCut() const
{
    return m_shortCuts[kDazadUdizRow];
}

void CommandShortcuts::setDazadUdizShortCut(std::shared_ptr<KQShortCut> shortCut)
{
    // Only the slot changes; binding waits for the next registration of the application rows.
    m_shortCuts[kDazadUdizRow] = std::move(shortCut);
}

namespace {

/// Makes the command's shortcut the first time (stored, else default; a miss is tried again next time), and
/// binds the object already held afterwards: the Shortcuts pane edits that same object.
void createOrBind(std::shared_ptr<KQShortCut> &slot, const Binding &binding)
{
    // The monitor is called directly only in the else branch. A slot that is still null after the
    // attempt stays null.
    if (!slot)
        slot = MRKOUtils::shortCutForKeyAction(QLatin1String(binding.key), QLatin1String(binding.action));
    else
        KQShortCutMonitor::defaultMonitor().bindShortCut(slot);
}

/// What the user reads when activation shortcuts are taken; another copy of Inkora is named as the holder.
QString activationRefusalMessage(const QStringList &taken)
{
    // several picks the plural words: two keys give "A and B are taken … with them", one key gives
    // "is" and "it".
    const bool several = taken.size() > 1;
    const QString keys = taken.join(QStringLiteral(" and "));
    const platform::SingleInstance *instance = platform::services().singleInstance.get();
    // When another copy is on this display, the notice names that copy as the holder and suggests
    // quitting one.
    if (instance && instance->anotherCopyOnDisplay())
        return QStringLiteral("%1 %2 taken by another copy of Inkora on this display, so this copy cannot be shown "
                              "with %3. Quit one of them, or choose another shortcut in Inkora's Preferences, "
                              "Shortcuts.")
            .arg(keys, several ? QStringLiteral("are") : QStringLiteral("is"),
                 several ? QStringLiteral("them") : QStringLiteral("it"));
    return QStringLiteral("%1 %2 taken by the desktop or another program, so Inkora cannot be shown with %3. Choose "
                          "another shortcut in Inkora's Preferences, Shortcuts.")
        .arg(keys, several ? QStringLiteral("are") : QStringLiteral("is"),
             several ? QStringLiteral("them") : QStringLiteral("it"));
}

/// What the user reads when shortcuts used while Inkora is shown are taken.
QString overlayRefusalMessage(const QStringList &taken)
{
    const bool several = taken.size() > 1;
    // constLast needs a non-empty list; both callers return earlier when nothing is taken. For
    // example, {A, B, C} gives "A, B and C" and {A} gives just "A".
    QString keys = taken.constLast();
    if (several)
        keys = QStringList(taken.mid(0, taken.size() - 1)).join(QStringLiteral(", ")) + QStringLiteral(" and ") + keys;
    return QStringLiteral("%1 %2 taken by the desktop or another program, so %3 nothing while Inkora is shown. Choose "
                          "another shortcut in Inkora's Preferences, Shortcuts, where %4 in orange.")
        .arg(keys, several ? QStringLiteral("are") : QStringLiteral("is"),
             several ? QStringLiteral("they do") : QStringLiteral("it does"),
             several ? QStringLiteral("they show") : QStringLiteral("it shows"));
}

} // namespace

void CommandShortcuts::registerCommonShortCuts()
{
    QStringList taken;
    for (int row = 0; row < kCommonCount; ++row) {
        // Both activation rows are tried even when the first is refused. Unlike the application
        // rows, repeated hints aren't filtered here.
        createOrBind(m_shortCuts[row], kBindings[row]);
        if (m_shortCuts[row] && m_shortCuts[row]->isFailedToRegister())
            taken.append(m_shortCuts[row]->basicHint());
    }
    // The log has its line per refusal; the user, who reads no log, is told once per run.
    platform::StatusItem *item = platform::services().statusItem.get();
    // The told flag is set only when the notice is actually shown, so a refusal seen without a
    // status item can still be reported on a later call.
    if (taken.isEmpty() || m_activationRefusalTold || !item)
        return;
    m_activationRefusalTold = true;
    item->showMessage(QStringLiteral("Inkora"), activationRefusalMessage(taken));
}

void CommandShortcuts::unregisterCommonShortCuts()
{
    // The slots are kept, so a later registerCommonShortCuts binds the same objects again.
    for (int row = 0; row < kCommonCount; ++row)
        KQShortCutMonitor::defaultMonitor().unbindShortCut(m_shortCuts[row]);
}

void CommandShortcuts::registerApplicationShortCuts()
{
    // Called while hidden, this does nothing, so no application row gets created or bound.
    if (!m_app.isActiveAndShown())
        return;
    QStringList taken;
    for (int row = kCommonCount; row < kShortCutCount; ++row) {
        createOrBind(m_shortCuts[row], kBindings[row]);
        // Each key hint is listed once, even when several rows fail on the same keys.
        if (m_shortCuts[row] && m_shortCuts[row]->isFailedToRegister() &&
            !taken.contains(m_shortCuts[row]->basicHint()))
            taken.append(m_shortCuts[row]->basicHint());
    }
    // The loop above also covered the clear-canvas and flashlight rows, so both flags are set to
    // stop the IfNeeded calls from binding them again.
    m_deleteBinded = true;
    m_flashlightBinded = true;
    // As for the activation shortcuts: the user is told once per run, all of them in one notice.
    platform::StatusItem *item = platform::services().statusItem.get();
    if (taken.isEmpty() || m_overlayRefusalTold || !item)
        return;
    m_overlayRefusalTold = true;
    item->showMessage(QStringLiteral("Inkora"), overlayRefusalMessage(taken));
}

void CommandShortcuts::unregisterApplicationShortCuts()
{
    auto &monitor = KQShortCutMonitor::defaultMonitor();
    for (int row = kCommonCount; row < kShortCutCount; ++row) {
        // Every application row is unbound except ghost mode's, which is decided below.
        if (row != kPinOnTopRow)
            monitor.unbindShortCut(m_shortCuts[row]);
    }
    // In ghost mode its own shortcut stays, so that the user can leave ghost mode by it.
    if (!m_app.isPinOnTop())
        monitor.unbindShortCut(m_shortCuts[kPinOnTopRow]);
}

void CommandShortcuts::registerQuitShortCut()
{
    // The quit row is bound on its own, independent of the application rows, using whatever the
    // slot holds.
    KQShortCutMonitor::defaultMonitor().bindShortCut(m_shortCuts[kQuitRow]);
}

void CommandShortcuts::unregisterQuitShortCut()
{
    KQShortCutMonitor::defaultMonitor().unbindShortCut(m_shortCuts[kQuitRow]);
}

void CommandShortcuts::registerDeleteIfNeeded()
{
    // Binds only while active and shown, and only once until unregisterDeleteIfNeeded clears the
    // flag.
    if (!m_app.isActiveAndShown() || m_deleteBinded)
        return;
    KQShortCutMonitor::defaultMonitor().bindShortCut(m_shortCuts[kClearCanvasRow]);
    m_deleteBinded = true;
}

void CommandShortcuts::unregisterDeleteIfNeeded()
{
    // Unbinds only when this function or registerApplicationShortCuts marked the row bound.
    if (!m_deleteBinded)
        return;
    KQShortCutMonitor::defaultMonitor().unbindShortCut(m_shortCuts[kClearCanvasRow]);
    m_deleteBinded = false;
}

void CommandShortcuts::registerFlashlightIfNeeded()
{
    // The same guard as for clear canvas: only while shown, and once per bound period.
    if (!m_app.isActiveAndShown() || m_flashlightBinded)
        return;
    KQShortCutMonitor::defaultMonitor().bindShortCut(m_shortCuts[kFlashlightRow]);
    m_flashlightBinded = true;
}

void CommandShortcuts::unregisterFlashlightIfNeeded()
{
    // Unbinds only when the flag says the row is bound.
    if (!m_flashlightBinded)
        return;
    KQShortCutMonitor::defaultMonitor().unbindShortCut(m_shortCuts[kFlashlightRow]);
    m_flashlightBinded = false;
}

void CommandShortcuts::registerFnContainigShortCuts()
{
    auto &monitor = KQShortCutMonitor::defaultMonitor();
    // The loop walks a copy of the monitor's list, so the iteration is unaffected if binding
    // changes that list.
    for (const auto &shortCut : QList<std::shared_ptr<KQShortCut>>(monitor.fnContainingShortCuts()))
        monitor.bindShortCut(shortCut);
}

void CommandShortcuts::unregisterFnContainigShortCuts()
{
    auto &monitor = KQShortCutMonitor::defaultMonitor();
    // The loop walks a copy here too, for the same reason as when binding.
    for (const auto &shortCut : QList<std::shared_ptr<KQShortCut>>(monitor.fnContainingShortCuts()))
        monitor.unbindShortCut(shortCut);
}

QWidget *CommandShortcuts::inkoraFirstResponder() const
{
    // Only the focus widget of an active window counts; with no active window the result is null,
    // even if some widget has focus.
    return QApplication::activeWindow() ? QApplication::focusWidget() : nullptr;
}

} // namespace inkora
