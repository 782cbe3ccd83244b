/*
 * Keeps the canvas's pointer tracking areas matched to its bounds and to the whiteboard's
 * controls, and handles the pointer entering and leaving the canvas. updateTrackingAreas replaces
 * the canvas-wide area on each call and then rebuilds the whiteboard areas. Entry and exit come
 * back to MRKODraw through a small owner that forwards both. On entry the canvas refreshes the
 * balls, brush cursor and flashlight, and on exit it hides the balls, except where the main class
 * leaves them to the remote position controller.
 */
#include "canvas/CanvasShell.h"
#include "canvas/MRKODraw.h"
#include "canvas/MRKOLayerTracking.h"
#include "canvas/MRKOWhiteBackController.h"
#include "foundation/LiveSettings.h"
#include "platform/Keys.h"
#include "platform/Screens.h"
#include "remote/MRKOPositionController.h"
#include "tools/MRKOToolPanel.h"

namespace {

// Entry, exit and moves, reported whether or not the application is active.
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

void MRKODraw::updateTrackingAreas()
{
    // The owner is made once and shared by every area made later.
    if (!m_trackingOwner)
        m_trackingOwner = std::make_shared<CanvasTrackingOwner>(this);
    // The old area is removed before the new one is added, so after a resize only the current
    // bounds report.
    if (m_trackingArea)
        m_trackingAreas.remove(m_trackingArea.get());
    m_trackingArea = std::make_shared<platform::TrackingArea>(bounds(), kCanvasAreaOptions, m_trackingOwner);
    m_trackingAreas.add(m_trackingArea);
    // The area wants every move over the canvas, buttons up or not.
    setMouseTracking(true);
    updateWhiteBackTrackingAreas();
}

void MRKODraw::updateWhiteBackTrackingAreas()
{
    MRKOWhiteBackController *c = wbController();
    if (!c)
        return;
    // All three whiteboard areas are unregistered and reset first, so none remains once the
    // whiteboard is gone.
    for (platform::TrackingAreaPtr *area :
         {&c->closeWhiteBackTrackingArea, &c->menuWhiteBackTrackingArea, &c->optionsTrackingArea}) {
        if (*area)
            m_trackingAreas.remove(area->get());
        area->reset();
    }
    if (!whiteBack())
        return;
    const auto install = [this](const std::shared_ptr<MRKOLayerTracking> &tracker) {
        platform::TrackingAreaPtr area = tracker ? tracker->trackingArea() : nullptr;
        m_trackingAreas.add(area);
        return area;
    };
    c->closeWhiteBackTrackingArea = install(c->closeWhiteBackTracking);
    c->menuWhiteBackTrackingArea = install(c->menuWhiteBackTracking);
    c->optionsTrackingArea = install(c->optionsTracking);
}

void MRKODraw::mouseEntered(const platform::Event &event)
{
    m_mouseIn = true;
    if (isMainClass()) {
        const quint64 flags = event.modifierFlags;
        const quint64 shiftCommand = platform::kShiftFlag | platform::kCommandFlag;
        // Shift with Command together, or the function key, leaves the balls and cursor as they
        // are; m_mouseIn is still set.
        if ((flags & shiftCommand) == shiftCommand || (flags & platform::kFunctionFlag))
            return;
        // A panel dragged over the canvas keeps the pointer: no ball or cursor under it.
        if (const MRKOToolPanel *panel = inkora::canvasShell().activeToolPanel(); panel && panel->isMouseDragging())
            return;
        MRKOPositionController &remote = MRKOPositionController::sharedController();
        // While remote tracking is on, only the canvas the remote drives shows its ball, and none
        // of the updates below run.
        if (remote.trackingIsOn()) {
            if (remote.view() == this)
                showBallIfNeeded();
            return;
        }
    }
    updateColorBall();
    showBigBallIfNeeded();
    showBallIfNeeded();
    if (inkora::liveSettings().brushCursor)
        updateWorkingCursorIfNeeded();
    if (hasDarkOverlay())
        updateFlashlight();
}

void MRKODraw::mouseExited(const platform::Event &)
{
    m_mouseIn = false;
    // Under remote tracking the main class returns without hiding anything, as on entry it leaves
    // the ball to the remote.
    if (isMainClass() && MRKOPositionController::sharedController().trackingIsOn())
        return;
    hideBall();
    hideBigBall();
    if (inkora::liveSettings().brushCursor)
        setCursor(Qt::ArrowCursor);
}

void MRKODraw::showMenuWithCustomFrame(const QRectF &frame)
{
    hideBall();
    hideBigBall();
    inkora::canvasShell().showAdditionalMenuForView(this, frame);
}

bool MRKODraw::pressIsOnStatusBarButton(const platform::Event &press) const
{
    const std::optional<QRectF> item = statusBarButton();
    if (!item)
        return false;
    // The window's frame and the item's both in global points, y up.
    const QRectF windowFrame = platform::frameFromQt(window()->geometry());
    // The window frame's origin plus the press's place in the window gives the press in the same
    // global points as the item.
    return item->contains(windowFrame.topLeft() + press.locationInWindow);
}

void MRKODraw::showWhiteboardMenuWithCustomFrame(const QRectF &frame)
{
    // Unlike showMenuWithCustomFrame, this leaves the big ball as it is.
    hideBall();
    inkora::canvasShell().showWhiteboardLayoutMenuForView(this, frame);
}
