// The colour ball under the pointer, its halo and the eraser ring: when they show, how large, in what colour.
#include "canvas/PointerBall.h"

#include "canvas/CanvasLayers.h"
#include "canvas/CanvasShell.h"
#include "canvas/Flashlight.h"
#include "canvas/MRKODraw.h"
#include "canvas/MRKOEraserRingLayer.h"
#include "canvas/Overlay.h"
#include "canvas/StrokeState.h"
#include "foundation/LiveSettings.h"
#include "objects/MRKOBallLayer.h"
#include "platform/Transaction.h"
#include "remote/MRKOPositionController.h"
#include "tools/KVPopover.h"

#include <cmath>

namespace inkora {

namespace {

// While this is on, the ball is moved by points passed to setBallPosition, which also drive the
// flashlight.
bool remoteTrackingIsOn()
{
    return MRKOPositionController::sharedController().trackingIsOn();
}

bool colourPopoverPicks()
{
    // Only an existing popover is asked; none is created here.
    const KVPopover *popover = KVPopover::existingPopover();
    return popover && popover->isPicker();
}

} // namespace

PointerBall::PointerBall(MRKODraw &canvas, StrokeState &stroke, CanvasLayers &layers)
    : m_canvas(canvas), m_stroke(stroke), m_layers(layers)
{}

void PointerBall::makeBallLayer()
{
    m_ballLayer = MRKOBallLayer::create();
    m_ballLayer->loadLayer();
    m_ballLayer->setBallSize(m_canvas.brushSize());
    // The canvas as delegate is what moveBallToPointer checks before taking its direct path, so
    // the delegate must be set before the first position update.
    m_ballLayer->setDelegate(&m_canvas);
    m_ballLayer->updatePosition();
    m_layers.viewLayer->addSublayer(m_ballLayer);
    m_ballLayer->setColor(m_canvas.colorForCurrentType());
}

void PointerBall::updateColorBall()
{
    if (!m_ballLayer)
        return;
    m_ballLayer->setBallSize(m_canvas.brushSizeUsingPressure());
    moveBallToPointer();
    m_ballLayer->setColor(m_canvas.colorForCurrentType());
    // With eraser rings, the ball is made fully transparent rather than removed, and the ring is
    // sized to the eraser. Otherwise the ring is detached and freed, and makeEraserRingIfNeeded
    // builds a new one the next time it is needed.
    if (m_canvas.needsEraserRings()) {
        makeEraserRingIfNeeded();
        platform::TransactionScope transaction(true);
        m_ballLayer->setOpacity(0);
        m_eraserRingLayer->setRingSize(MRKODraw::eraserSize());
    } else {
        platform::TransactionScope transaction(true);
        m_ballLayer->setOpacity(1);
        if (m_eraserRingLayer) {
            m_eraserRingLayer->removeFromSuperlayer();
            m_eraserRingLayer.reset();
        }
    }
}

void PointerBall::colorBallNeedUpdate()
{
    // Under remote tracking only the size and colour are refreshed and the position is left to the
    // remote points; otherwise the refresh goes through the canvas.
    if (remoteTrackingIsOn())
        simulateUpdateColorBall();
    else
        m_canvas.updateColorBall();
}

void PointerBall::updateColorBallPosition()
{
    if (m_ballLayer)
        moveBallToPointer();
}

void PointerBall::moveBallToPointer()
{
    // The ball made here has this canvas for its delegate: its pointer is read without the layer looking up whose
    // ball it is, at every sample.
    if (m_ballLayer->delegate() == static_cast<const platform::LayerDelegate *>(&m_canvas))
        m_ballLayer->setBallPosition(m_canvas.mouseLocation());
    else
        m_ballLayer->updatePosition();
}

void PointerBall::updateColorBallThickness()
{
    if (m_ballLayer)
        m_ballLayer->setBallSize(m_canvas.brushSizeUsingPressure());
}

void PointerBall::updateColorBallColor()
{
    if (m_ballLayer)
        m_ballLayer->setColor(m_canvas.colorForCurrentType());
}

void PointerBall::setBallPosition(QPointF point)
{
    // The phone's pointer comes from the network: a point that is not finite moves nothing.
    if (!std::isfinite(point.x()) || !std::isfinite(point.y()))
        return;
    if (m_ballLayer)
        m_ballLayer->setBallPosition(point);
    if (m_eraserRingLayer)
        m_eraserRingLayer->setEraserRingPosition(point);
    // The flashlight follows these points only under tracking; otherwise it follows the local
    // pointer.
    if (remoteTrackingIsOn())
        m_canvas.flashlight().simulateUpdateFlashlightWithPoint(point);
}

bool PointerBall::ballIsHidden() const
{
    return !m_ballLayer || m_ballLayer->colorBallLayerHidden();
}

// Three gates in turn: the user's hide setting, the shell, and a screen disabled by the stroke
// state.
bool PointerBall::shouldShowColorBall() const
{
    if (inkora::liveSettings().hidePointingDot)
        return false;
    if (!inkora::canvasShell().shouldShowColorBall())
        return false;
    return !m_stroke.screenDisabled;
}

bool PointerBall::showBall()
{
    if (!shouldShowColorBall() || !m_ballLayer)
        return false;
    m_ballLayer->showColorBall();
    return true;
}

bool PointerBall::showBallIfNeeded()
{
    // Goes through the canvas's showBall rather than this class's, and shows nothing while the
    // colour popover picks or the canvas is not drawing.
    if (colourPopoverPicks() || !m_canvas.shouldDraw())
        return false;
    return m_canvas.showBall();
}

void PointerBall::hideBall()
{
    if (m_ballLayer)
        m_ballLayer->hideColorBall();
}

bool PointerBall::showBigBallIfNeeded()
{
    const inkora::CanvasShell &shell = inkora::canvasShell();
    // In ghost mode the halo shows only if the shell asks for it. A true result means only that
    // ghost mode allowed it, since showBigBall may still draw nothing.
    if (inkora::overlay().isPinnedOnTop() && !shell.wantsCursorHaloToShowInGhostMode())
        return false;
    showBigBall();
    return true;
}

void PointerBall::showBigBall()
{
    if (!m_layers.cursorHidden && m_ballLayer)
        m_ballLayer->showBigBall();
}

void PointerBall::hideBigBall()
{
    if (m_ballLayer)
        m_ballLayer->hideBigBall();
}

bool PointerBall::bigBallIsOpaque() const
{
    // The layer reports both states as numbers, so nonzero means yes.
    return m_ballLayer && m_ballLayer->isBigBallShown() != 0 && m_ballLayer->isBigBallOpaque() != 0;
}

void PointerBall::updateBigBallIfNeeded()
{
    // Refreshes only a big ball already shown; going through showBigBall keeps the hidden-cursor
    // rule.
    if (m_ballLayer && m_ballLayer->isBigBallShown() != 0)
        showBigBall();
}

void PointerBall::makeEraserRingIfNeeded()
{
    if (m_eraserRingLayer)
        return;
    m_eraserRingLayer = MRKOEraserRingLayer::create();
    m_eraserRingLayer->setDelegate(&m_canvas);
    m_eraserRingLayer->setUpLayer();
    platform::TransactionScope transaction(true);
    m_layers.viewLayer->addSublayer(m_eraserRingLayer);
}

void PointerBall::simulateUpdateColorBall()
{
    if (!m_ballLayer)
        return;
    // Uses the brush size without pressure and leaves the position to setBallPosition.
    m_ballLayer->setBallSize(m_canvas.brushSize());
    m_ballLayer->setColor(m_canvas.colorForCurrentType());
}

} // namespace inkora
