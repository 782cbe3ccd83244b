/*
 * Keeps the canvas's pointer tracking in step with its bounds and shows or hides the pointer ball,
 * big ball and brush cursor as the pointer enters and leaves. updateTrackingAreas swaps in one
 * area covering the whole canvas, whose owner forwards enter and exit to the canvas, which then
 * calls back into mouseEntered and mouseExited here. It also rebuilds the whiteboard controller's
 * three tracking areas. When remote position tracking is on, the main canvas leaves ball handling
 * to the view the remote controller names. The menu helpers hide the ball first so it does not sit
 * over the menu.
 */
#include "canvas/CanvasTracking.h"

#include "canvas/ActionCursor.h"
#include "canvas/CanvasShell.h"
#include "canvas/CircleMenus.h"
#include "canvas/Flashlight.h"
#include "canvas/MRKODraw.h"
#include "canvas/MRKOLayerTracking.h"
#include "canvas/MRKOWhiteBackController.h"
#include "canvas/Overlay.h"
#include "canvas/PointerBall.h"
#include "canvas/Whiteboard.h"
#include "foundation/LiveSettings.h"
#include "platform/Keys.h"
#include "platform/Screens.h"
#include "remote/MRKOPositionController.h"
#include "tools/MRKOToolPanel.h"

namespace inkora {

namespace {

// Mouse-moved is asked for along with enter and exit, and the area stays active even when the
// window is not key.
constexpr unsigned kCanvasAreaOptions = platform::TrackingArea::MouseEnteredAndExited |
                                        platform::TrackingArea::MouseMoved | platform::TrackingArea::ActiveAlways;

// Entering and leaving the canvas; its moves reach the canvas directly.
class CanvasTrackingOwner final : public platform::TrackingAreaOwner
{
public:
    explicit CanvasTrackingOwner(MRKODraw *canvas) : m_canvas(canvas) {}
    void mouseEntered(const platform::Event &event) override { m_canvas->mouseEntered(event); }
    void mouseExited(const platform::Event &event) override { m_canvas->mouseExited(event); }

private:
    MRKODraw *m_canvas = nullptr; // not owned; owns this
};

} // namespace

CanvasTracking::CanvasTracking(MRKODraw &canvas) : m_canvas(canvas) {}

void CanvasTracking::updateTrackingAreas()
{
    // The owner is made once and reused by every later area, so only the area itself changes with
    // the bounds.
    if (!m_trackingOwner)
        m_trackingOwner = std::make_shared<CanvasTrackingOwner>(&m_canvas);
    // The old area must go before the new one is added; otherwise each resize would stack another
    // area and repeat every enter and exit.
    if (m_trackingArea)
        m_canvas.trackingAreas().remove(m_trackingArea.get());
    m_trackingArea = std::make_shared<platform::TrackingArea>(m_canvas.bounds(), kCanvasAreaOptions, m_trackingOwner);
    m_canvas.trackingAreas().add(m_trackingArea);
    // The area wants every move over the canvas, buttons up or not.
    m_canvas.setMouseTracking(true);
    updateWhiteBackTrackingAreas();
}

void CanvasTracking::updateWhiteBackTrackingAreas()
{
    MRKOWhiteBackController *c = m_canvas.whiteboard().wbController();
    if (!c)
        return;
    // All three slots are emptied first, so with no white back they stay null instead of keeping
    // areas from old geometry.
    for (platform::TrackingAreaPtr *area :
         {&c->closeWhiteBackTrackingArea, &c->menuWhiteBackTrackingArea, &c->optionsTrackingArea}) {
        if (*area)
            m_canvas.trackingAreas().remove(area->get());
        area->reset();
    }
    if (!m_canvas.whiteboard().whiteBack())
        return;
    const auto install = [this](const std::shared_ptr<MRKOLayerTracking> &tracker) {
        // A missing tracker leaves its controller slot null.
        platform::TrackingAreaPtr area = tracker ? tracker->trackingArea() : nullptr;
        m_canvas.trackingAreas().add(area);
        return area;
    };
    c->closeWhiteBackTrackingArea = install(c->closeWhiteBackTracking);
    c->menuWhiteBackTrackingArea = install(c->menuWhiteBackTracking);
    c->optionsTrackingArea = install(c->optionsTracking);
}

void CanvasTracking::mouseEntered(const platform::Event &event)
{
    m_mouseIn = true;
    // Remote tracking owns ball placement itself, so the main canvas only clears balls from other
    // displays when it is off.
    if (m_canvas.isMainClass() && !MRKOPositionController::sharedController().trackingIsOn()) {
        // The pointer is on one display only: a ball whose leaving went unnoticed (a click's pointer loop takes the
        // events it comes in) stays behind on another unless it goes here.
        for (MRKODraw *other : inkora::overlay().drawViews()) {
            if (other && other != &m_canvas) {
                other->hideBall();
                other->pointerBall().hideBigBall();
            }
        }
    }
    if (m_canvas.isMainClass()) {
        const quint64 flags = event.modifierFlags;
        const quint64 shiftCommand = platform::kShiftFlag | platform::kCommandFlag;
        // With Shift and Command both held, or Function held, entering shows nothing. For example,
        // Shift alone passes the test, but Shift plus Command returns here.
        if ((flags & shiftCommand) == shiftCommand || (flags & platform::kFunctionFlag))
            return;
        // A panel dragged over the canvas keeps the pointer: no ball or cursor under it.
        if (const MRKOToolPanel *panel = inkora::overlay().activeToolPanel(); panel && panel->isMouseDragging())
            return;
        MRKOPositionController &remote = MRKOPositionController::sharedController();
        // Under remote tracking only the canvas the controller points at may show its ball; every
        // other main canvas returns without showing anything.
        if (remote.trackingIsOn()) {
            if (remote.view() == &m_canvas)
                m_canvas.showBallIfNeeded();
            return;
        }
    }
    m_canvas.updateColorBall();
    m_canvas.pointerBall().showBigBallIfNeeded();
    m_canvas.showBallIfNeeded();
    if (inkora::liveSettings().brushCursor)
        m_canvas.actionCursor().updateWorkingCursorIfNeeded();
    // The dark overlay is redrawn so its light follows the pointer that just came in.
    if (m_canvas.flashlight().hasDarkOverlay())
        m_canvas.flashlight().updateFlashlight();
}

void CanvasTracking::mouseExited(const platform::Event &)
{
    m_mouseIn = false;
    // While remote tracking drives a main canvas, leaving with the mouse must not take the ball
    // away.
    if (m_canvas.isMainClass() && MRKOPositionController::sharedController().trackingIsOn())
        return;
    m_canvas.hideBall();
    m_canvas.pointerBall().hideBigBall();
    if (inkora::liveSettings().brushCursor)
        m_canvas.setCursor(Qt::ArrowCursor);
}

void CanvasTracking::showMenuWithCustomFrame(const QRectF &frame)
{
    m_canvas.hideBall();
    m_canvas.pointerBall().hideBigBall();
    inkora::canvasShell().showAdditionalMenuForView(&m_canvas, frame);
}

bool CanvasTracking::pressIsOnStatusBarButton(const platform::Event &press) const
{
    const std::optional<QRectF> item = m_canvas.circleMenus().statusBarButton();
    if (!item)
        return false;
    // The window's frame and the item's both in global points, y up.
    const QRectF windowFrame = platform::frameFromQt(m_canvas.window()->geometry());
    // The window's origin plus the press's window location gives a global point. For example, a
    // window at (100, 200) and a press at (5, 7) test the point (105, 207).
    return item->contains(windowFrame.topLeft() + press.locationInWindow);
}

void CanvasTracking::showWhiteboardMenuWithCustomFrame(const QRectF &frame)
{
    m_canvas.hideBall();
    inkora::canvasShell().showWhiteboardLayoutMenuForView(&m_canvas, frame);
}

} // namespace inkora
