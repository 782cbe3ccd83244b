// The canvas between presses: pointer motion carries the hover and a multiple move, and the cursor shows what a
// click on the drawing under the pointer would do.
#include "canvas/ActionCursor.h"

#include "canvas/CanvasLayers.h"
#include "canvas/CanvasMove.h"
#include "canvas/CanvasSelection.h"
#include "canvas/CanvasText.h"
#include "canvas/Flashlight.h"
#include "canvas/MRKOAuxAction.h"
#include "canvas/MRKODraw.h"
#include "canvas/StrokeState.h"
#include "foundation/FoundationShell.h"
#include "foundation/LiveSettings.h"
#include "foundation/NSCursor+Resize.h"
#include "platform/CursorStack.h"
#include "platform/Services.h"
#include "remote/MRKOPositionController.h"
#include "tools/KVPopover.h"

#include <QGuiApplication>

namespace inkora {

namespace {

bool s_penEraser = false; // the eraser end of a pen is near the tablet
// The action cursor is on the cursor stack; one flag for every canvas keeps pushes and pops paired.
bool s_openHand = false;

platform::CursorStack &cursors()
{
    return *platform::services().cursorStack;
}

} // namespace

ActionCursor::ActionCursor(MRKODraw &canvas, StrokeState &stroke, CanvasLayers &layers)
    : m_canvas(canvas), m_stroke(stroke), m_layers(layers)
{}

bool ActionCursor::penEraserFlag()
{
    return s_penEraser;
}

void ActionCursor::resetProcessState()
{
    s_penEraser = false;
    s_openHand = false;
}

void ActionCursor::mouseMoved(const platform::Event &event)
{
    if (event.subtype != platform::EventSubtype::TabletPoint) {
        s_penEraser = event.subtype == platform::EventSubtype::TabletProximity &&
                      event.pointingDeviceType == platform::PointingDeviceType::Eraser && event.enteringProximity;
    }
    // Only motion in this canvas's own window; 0 is no window at all.
    const bool ownWindow = event.windowNumber != 0 && event.windowNumber == qint64(m_canvas.window()->effectiveWinId());
    if (inkora::liveSettings().brushCursor && ownWindow)
        updateWorkingCursorIfNeeded();
    if (CanvasSelection::hasMultipleMove())
        m_canvas.mover().moveMultipleLayersWithEvent(event);
    // While the phone steers the ball, the mouse moves neither the ball nor the hover.
    if (m_canvas.isMainClass() && MRKOPositionController::sharedController().trackingIsOn())
        return;
    if (KVPopover *popover = KVPopover::existingPopover(); popover && popover->isPicker())
        popover->movePicker();
    m_canvas.updateColorBall();
    m_canvas.selection().selectWithEvent(event);
    if (m_canvas.flashlight().hasDarkOverlay())
        m_canvas.flashlight().updateFlashlight();
}

void ActionCursor::updateWorkingCursorIfNeeded()
{
    if (s_openHand)
        return;
    const QCursor &brush = Resize::brushCursor();
    const QCursor *override = QGuiApplication::overrideCursor();
    const QCursor current = override ? *override : m_canvas.cursor();
    if (brush.hotSpot() == current.hotSpot() || !inkora::foundationShell().isSelfAppEffective())
        return;
    if (CanvasText::isTextEditing() && m_canvas.text().textViewFrameContainsPointer())
        return;
    m_canvas.setCursor(brush);
}

void ActionCursor::updateCursorRectsAndTracking()
{
    // The cursor shown over the canvas is worked out again, as after a change of the window's cursor areas.
    m_canvas.setCursor(m_canvas.cursor());
}

void ActionCursor::setQuickAuxAction(quint64 action)
{
    const quint64 old = m_stroke.quickAuxAction;
    m_stroke.quickAuxAction = action;
    if (action == MRKOAuxActionEraser || old == MRKOAuxActionEraser)
        m_canvas.updateColorBall(); // the eraser ring comes or goes
}

void ActionCursor::updateCursorForAction(quint64 action)
{
    const std::optional<QCursor> old = m_auxCursor;
    switch (action) {
    case MRKOAuxActionNone:
    case 5:
        m_auxCursor.reset();
        break;
    case MRKOAuxActionMove:
        m_auxCursor = QCursor(Qt::OpenHandCursor);
        break;
    case MRKOAuxActionScissors:
        m_auxCursor = Resize::scissors();
        break;
    case MRKOAuxActionCopy:
        m_auxCursor = QCursor(Qt::DragCopyCursor);
        break;
    case MRKOAuxActionEraser:
        m_auxCursor = Resize::eraserCursor();
        break;
    default:
        break;
    }
    // The eraser shows everywhere; the other actions only over a drawing they would act on.
    if (action != MRKOAuxActionEraser && !m_layers.selectedLayer) {
        supressOpenHandIfNeeded();
        return;
    }
    pushOpenHandIfNeeded();
    if (old && m_auxCursor && *old != *m_auxCursor && s_openHand) {
        cursors().pop();
        cursors().push(*m_auxCursor);
    }
}

void ActionCursor::pushOpenHandIfNeeded()
{
    if (s_openHand || !m_auxCursor)
        return;
    cursors().push(*m_auxCursor);
    m_canvas.hideBall();
    s_openHand = true;
}

void ActionCursor::supressOpenHandIfNeeded()
{
    if (!s_openHand)
        return;
    s_openHand = false;
    cursors().pop();
    updateWorkingCursorIfNeeded();
    m_canvas.showBallIfNeeded();
}

} // namespace inkora
