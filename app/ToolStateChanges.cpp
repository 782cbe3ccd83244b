/*
 * Hands tool bar choices from the delegate to the overlay, then brings the visible controls in
 * line: the active tool bar's buttons and popover, the colour balls of the canvases and of the
 * quick tour, and the text or drawing that a new colour applies to. Whether the tool bar shows is
 * kept as two flags on the delegate, which isToolbarHidden combines. invokeExtraAction turns a
 * stored action number into code of its own or, through a 50-entry table, into a named delegate
 * action, performed with the event being dispatched or with none. Nothing is stored here; the
 * changes land on the delegate, the overlay or the tool bar.
 */
#include "app/ToolStateChanges.h"

#include "app/AppDelegate.h"
#include "app/MRKOQuickTour.h"
#include "app/MRKORecentTools.h"
#include "app/MRKOXPCController.h"
#include "canvas/CanvasMove.h"
#include "canvas/CanvasText.h"
#include "canvas/CanvasTracking.h"
#include "canvas/MRKOAuxAction.h"
#include "canvas/MRKODraw.h"
#include "canvas/MRKOWindowController.h"
#include "canvas/Overlay.h"
#include "canvas/PointerBall.h"
#include "canvas/RemotePointer.h"
#include "canvas/StaticSelection.h"
#include "foundation/InkoraLog.h"
#include "foundation/LiveSettings.h"
#include "foundation/MRKOUtils.h"
#include "platform/Defaults.h"
#include "platform/EventQueue.h"
#include "platform/UndoManager.h"
#include "tools/MRKODrawMan.h"
#include "tools/MRKOSmallToggleButton.h"
#include "tools/MRKOToolColor.h"
#include "tools/MRKOTools.h"

#include <QPointF>

#include <array>

namespace inkora {

ToolStateChanges::ToolStateChanges(AppDelegate &app) : m_app(app) {}

ToolStateChanges::~ToolStateChanges() = default;

Overlay &ToolStateChanges::overlay() const
{
    return m_app.m_overlay->overlay();
}

MRKOTools *ToolStateChanges::activeToolBar() const
{
    return overlay().activeToolBar();
}

MRKOToolPanel *ToolStateChanges::activeToolPanel() const
{
    return overlay().activeToolPanel();
}

void ToolStateChanges::showAuxActionOnToolbar(quint64 oldAction, quint64 newAction)
{
    (void)oldAction; // a switch turns the other action off, so the new one alone decides both buttons
    MRKOTools *toolBar = activeToolBar();
    // With no tool bar on the active display there are no buttons to update, so the call ends
    // here.
    if (!toolBar)
        return;
    // Each button is on only for its own action, so any other action, including none, turns both
    // off.
    if (MRKOSmallToggleButton *scissors = toolBar->scissorsButton())
        scissors->setState(newAction == MRKOAuxActionScissors ? 1 : 0);
    if (MRKOSmallToggleButton *hand = toolBar->handButton())
        hand->setState(newAction == MRKOAuxActionMove ? 1 : 0);
    toolBar->validateAuxAction();
}

void ToolStateChanges::setColorType(quint64 colorType)
{
    overlay().setColorType(colorType);
}

void ToolStateChanges::changeActivateTools(bool activate)
{
    m_app.m_currentActivateTools = activate;
}

void ToolStateChanges::showHideToolbar(const platform::Event *)
{
    MRKOWindowController *active = m_app.activeWindowController();
    if (!active)
        return;
    // The window's own flag is flipped and then copied into the delegate, where isToolbarHidden
    // reads it; without an active window neither changes.
    const bool hidden = !active->toolsHidden();
    active->setToolsHidden(hidden);
    m_app.m_currentNoToolbar = hidden;
}

bool ToolStateChanges::isToolbarHidden() const
{
    // Either flag hides it: a tool bar that is not activated counts as hidden even when it is not
    // minimised.
    return m_app.m_currentNoToolbar || !m_app.m_currentActivateTools;
}

double ToolStateChanges::savedHue()
{
    const double hue = MRKOUtils::userDefaults().doubleForKey(QStringLiteral("HueSavedKey"));
    // Out-of-range values fall back to 0; for example, 1.5 or -0.2 give 0, while 0.4 stays 0.4.
    return hue >= 0 && hue <= 1 ? hue : 0; // NaN fails both tests
}

void ToolStateChanges::changeToolType(quint64 toolType)
{
    // An auxiliary action such as move or scissors is cleared before the overlay takes the new
    // tool.
    if (m_app.hasAuxActions())
        m_app.removeAuxActionIfNeeded();
    overlay().changeToolType(toolType);
    // A tool of its own colour: the tool bar shows the new tool's colour.
    const MRKODraw *active = m_app.activeDrawView();
    MRKOToolColor &toolColor = MRKOToolColor::toolColor();
    // This check runs after the overlay has the new tool type; pickColor also hands the colour to
    // the colour wheel, which changeColor alone does not.
    if (active && active->colorType() == 1 && toolColor.isFormatNotShared() && activeToolBar())
        pickColor(toolColor.color());
    if (m_app.needToShowNotification())
        MRKOXPCController::sharedXPCController()->showToolForToolType(toolType);
}

void ToolStateChanges::changeToolThickness(quint64 thickness)
{
    overlay().changeThickness(thickness);
}

void ToolStateChanges::changeColorType(quint64 colorType)
{
    if (colorType == 0) {
        // Colour type 0 closes the tool bar's popover before the overlay switches, so no popover
        // stays open for it.
        if (MRKOTools *toolBar = activeToolBar())
            toolBar->closePopoverIfShown();
    }
    overlay().changeColorType(colorType);
}

void ToolStateChanges::changeColor(const inkora::SrgbColor &color)
{
    // An invalid colour is logged and dropped, and nothing else is touched: not the overlay, the
    // colour balls, the text or the selection.
    if (!color.isValid()) {
        qCWarning(lcApp) << "changeColor: color is nil";
        return;
    }
    overlay().changeColor(color);
    updateColorBallColorInTour();
    // While text is being edited, the colour goes only to the canvas under the pointer; the
    // selected drawing is recoloured only when no text is being edited.
    if (inkora::CanvasText::isTextEditing()) {
        if (MRKODraw *canvas = m_app.drawViewForMouseLocation())
            canvas->applyTextColor(color);
    } else if (MRKODraw *selected = m_app.drawViewWithStaticSelection()) {
        selected->applySelectedLayerColor(color);
    }
}

void ToolStateChanges::pickColor(const inkora::SrgbColor &color)
{
    changeColor(color);
    Overlay::keepForColorWheel(color);
}

void ToolStateChanges::toolColorFormatChanged()
{
    updateColorBallColorInAllDrawViews();
}

void ToolStateChanges::updateColorBallColorInAllDrawViews()
{
    // The canvases are refreshed through the overlay; the quick tour's canvas is refreshed
    // separately, and only while the tour is shown.
    overlay().colorNeedsUpdate();
    updateColorBallColorInTour();
}

void ToolStateChanges::updateColorBallColorInTour()
{
    if (AppDelegate::quickTourIsShown()) {
        if (MRKODraw *demo = MRKOQuickTour::sharedQuickTour().drawMan())
            demo->pointerBall().updateColorBallColor();
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Numbered actions

namespace {

// One row of kExtraActions, looked up by the action number as its index.
struct ExtraAction
{
    const char *selector; // null: handled in code
    // When set, the handler receives EventQueue's current event, which the colour, snapshot, copy
    // and picker handlers need.
    bool currentEvent;    // the handler gets the event being dispatched, else none
};

// By number; the right-click settings and the single-key slots store these numbers.
constexpr std::array<ExtraAction, 50> kExtraActions = {{
    {nullptr, false},                         // 0 nothing
    {nullptr, false},                         // 1 hide
    {"nextTool:", false},                     // 2
    {nullptr, false},                         // 3 the recent tool
    {"nextThickness:", false},                // 4
    {"clearCanvasWithEvent:", false},         // 5
    {"dissolveModeWithEvent:", false},        // 6
    {"nextColorType:", false},                // 7
    {"takeASnapshotWithEvent:", true},        // 8
    {"showSnapshotsWithEvent:", false},       // 9
    {"copyWithEvent:", true},                 // 10
    {"flashlightWithEvent:", false},          // 11
    {"magnifyGWithEvent:", false},            // 12
    {"pinOnTopWithEvent:", false},            // 13
    {"whiteboardWithEvent:", false},          // 14
    {"repeatLastAction:", false},             // 15
    {"undoWithEvent:", false},                // 16
    {"redoWithEvent:", false},                // 17
    {"semiTansparentWithEvent:", false},      // 18
    {nullptr, false},                         // 19 the canvas's menu
    {nullptr, false},                         // 20 the radial tool menu, opened by the canvas itself
    {nullptr, false},                         // 21 the radial colour menu, opened by the canvas itself
    {nullptr, false},                         // 22 a dot
    {"startTextTyping:", false},              // 23
    {"openEmojiAndSymbols:", false},          // 24
    {nullptr, false},                         // 25 select the drawing under the pointer
    {"clearCanvasExlusionWithEvent:", false}, // 26
    {"color1WithEvent:", true},               // 27
    {"color2WithEvent:", true},               // 28
    {"color3WithEvent:", true},               // 29
    {"color4WithEvent:", true},               // 30
    {"color5WithEvent:", true},               // 31
    {"color6WithEvent:", true},               // 32
    {"color7WithEvent:", true},               // 33
    {"color8WithEvent:", true},               // 34
    {"color9WithEvent:", true},               // 35
    {"color10WithEvent:", true},              // 36
    {nullptr, false},                         // 37-43 tools, forced
    {nullptr, false},                         // 38
    {nullptr, false},                         // 39
    {nullptr, false},                         // 40
    {nullptr, false},                         // 41
    {nullptr, false},                         // 42
    {nullptr, false},                         // 43
    {"colorPickerWithEvent:", true},          // 44
    {"prevThickness:", true},                 // 45
    {"colorWheelWithEvent:", true},           // 46
    {"blackAndWhiteWithEvent:", true},        // 47
    {nullptr, false},                         // 48 glue
    {"lowerThirdWithEvent:", false},          // 49
}};

// The tools of the actions 37 to 43.
constexpr std::array<quint64, 7> kForcedTools = {0, 4, 1, 5, 2, 6, 3};

} // namespace

bool ToolStateChanges::invokeExtraAction(quint64 action)
{
    // Numbers above 49 count as handled but do nothing; this check also keeps the lookup in
    // kExtraActions within its 50 rows.
    if (action > 49)
        return true;
    // Looked up once, before the switch, for the cases that act on a canvas; it may be null, in
    // which case cases 19, 22 and 25 do nothing but still report the action as handled.
    MRKODraw *canvas = m_app.drawViewForMouseLocation();
    switch (action) {
    case 0:
        // Only action 0 reports that it was not handled.
        return false;
    case 1:
        m_app.closeAllDrawableScreens();
        return true;
    case 3:
        if (MRKOTools *toolBar = activeToolBar())
            toolBar->changeToolForced(MRKORecentTools::recentTools().recentTool(), false);
        return true;
    case 19:
        if (canvas) {
            // A point-sized frame just left of and above the pointer, in the canvas's points.
            const QPointF pointer = canvas->mouseLocation();
            // For example, a pointer at (300, 200) gives a 1 × 1 frame at (290, 210).
            canvas->tracking().showMenuWithCustomFrame(QRectF(pointer.x() - 10, pointer.y() + 10, 1, 1));
        }
        return true;
    case 20:
    case 21:
        // These cases only report the action as handled and open nothing here.
        return true;
    case 22:
        if (canvas)
            canvas->remotePointer().drawADot();
        return true;
    case 25:
        if (canvas)
            (void)canvas->staticSelection().tryToMakeStaticSelection();
        return true;
    case 48:
        // Returns false when layers cannot be glued or the glue layer is not created;
        // createGlueLayer runs only when canGlueLayers returned true.
        return inkora::CanvasMove::canGlueLayers() && inkora::CanvasMove::createGlueLayer();
    default:
        break;
    }
    if (action >= 37 && action <= 43) {
        if (MRKOTools *toolBar = activeToolBar())
            toolBar->changeToolForced(kForcedTools[action - 37], true);
        return true;
    }
    // Every row whose selector is null has been handled above, so any row reached here names a
    // selector.
    const ExtraAction &entry = kExtraActions[action];
    const QString selector = QLatin1String(entry.selector);
    // An action the delegate has no handler for is logged at info level and is still reported as
    // handled.
    if (m_app.respondsToAction(selector))
        m_app.performAction(selector, entry.currentEvent ? platform::EventQueue::shared().currentEvent() : nullptr);
    else
        qCInfo(lcApp).noquote() << QStringLiteral("invokeExtraAction: %1 has no handler").arg(selector);
    return true;
}

} // namespace inkora
