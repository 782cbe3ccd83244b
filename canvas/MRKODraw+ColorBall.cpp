// The colour ball under the pointer, its halo and the eraser ring: when they show, how large, in what colour.
#include "canvas/CanvasShell.h"
#include "canvas/MRKODraw.h"
#include "canvas/MRKOEraserRingLayer.h"
#include "foundation/LiveSettings.h"
#include "objects/MRKOBallLayer.h"
#include "platform/Transaction.h"
#include "remote/MRKOPositionController.h"
#include "tools/KVPopover.h"

#include <cmath>

namespace {

// True while the shared position controller reports that tracking is on.
bool remoteTrackingIsOn()
{
    return MRKOPositionController::sharedController().trackingIsOn();
}

// True only while a popover exists and is in picker mode; showBallIfNeeded then leaves the ball
// hidden.
bool colourPopoverPicks()
{
    const KVPopover *popover = KVPopover::existingPopover();
    return popover && popover->isPicker();
}

} // namespace

// Creates the ball at the plain brush size and sets this canvas as its delegate. It places the
// ball, then adds it to the view layer before colouring it.
void MRKODraw::makeBallLayer()
{
    m_ballLayer = MRKOBallLayer::create();
    m_ballLayer->loadLayer();
    m_ballLayer->setBallSize(m_brushSize);
    m_ballLayer->setDelegate(this);
    m_ballLayer->updatePosition();
    m_viewLayer->addSublayer(m_ballLayer);
    m_ballLayer->setColor(colorForCurrentType());
}

void MRKODraw::updateColorBall()
{
    if (!m_ballLayer)
        return;
    // Here the size follows pressure; the remote path in simulateUpdateColorBall uses the plain
    // brush size instead.
    m_ballLayer->setBallSize(brushSizeUsingPressure());
    m_ballLayer->updatePosition();
    m_ballLayer->setColor(colorForCurrentType());
    // With the eraser, the ball becomes fully transparent and the ring, created on first need,
    // shows the eraser size. Otherwise the ball is opaque again and the ring is removed and
    // released, so the next eraser use builds a new one.
    if (needsEraserRings()) {
        makeEraserRingIfNeeded();
        platform::TransactionScope transaction(true);
        m_ballLayer->setOpacity(0);
        m_eraserRingLayer->setRingSize(eraserSize());
    } else {
        platform::TransactionScope transaction(true);
        m_ballLayer->setOpacity(1);
        if (m_eraserRingLayer) {
            m_eraserRingLayer->removeFromSuperlayer();
            m_eraserRingLayer.reset();
        }
    }
}

// Remote tracking takes the reduced update, which sets size and colour but does not move the ball;
// its position comes from setBallPosition.
void MRKODraw::colorBallNeedUpdate()
{
    if (remoteTrackingIsOn())
        simulateUpdateColorBall();
    else
        updateColorBall();
}

void MRKODraw::updateColorBallPosition()
{
    if (m_ballLayer)
        m_ballLayer->updatePosition();
}

void MRKODraw::updateColorBallThickness()
{
    if (m_ballLayer)
        m_ballLayer->setBallSize(brushSizeUsingPressure());
}

void MRKODraw::updateColorBallColor()
{
    if (m_ballLayer)
        m_ballLayer->setColor(colorForCurrentType());
}

void MRKODraw::setBallPosition(QPointF point)
{
    // The phone's pointer comes from the network: a point that is not finite moves nothing.
    if (!std::isfinite(point.x()) || !std::isfinite(point.y()))
        return;
    if (m_ballLayer)
        m_ballLayer->setBallPosition(point);
    if (m_eraserRingLayer)
        m_eraserRingLayer->setEraserRingPosition(point);
    // During remote tracking the flashlight follows the same point.
    if (remoteTrackingIsOn())
        simulateUpdateFlashlightWithPoint(point);
}

bool MRKODraw::ballIsHidden() const
{
    return !m_ballLayer || m_ballLayer->colorBallLayerHidden();
}

bool MRKODraw::shouldShowColorBall() const
{
    if (inkora::liveSettings().hidePointingDot)
        return false;
    if (!inkora::canvasShell().shouldShowColorBall())
        return false;
    return !m_screenDisabled;
}

// Returns whether the ball was asked to show. It is false when the settings, the shell or a
// disabled screen forbid it, or before makeBallLayer has run.
bool MRKODraw::showBall()
{
    if (!shouldShowColorBall() || !m_ballLayer)
        return false;
    m_ballLayer->showColorBall();
    return true;
}

bool MRKODraw::showBallIfNeeded()
{
    if (colourPopoverPicks() || !shouldDraw())
        return false;
    return showBall();
}

void MRKODraw::hideBall()
{
    if (m_ballLayer)
        m_ballLayer->hideColorBall();
}

// When pinned on top, the halo shows only if the shell wants it in ghost mode. showBigBall still
// does nothing while the cursor is hidden, yet this returns true.
bool MRKODraw::showBigBallIfNeeded()
{
    const inkora::CanvasShell &shell = inkora::canvasShell();
    if (shell.isPinnedOnTop() && !shell.wantsCursorHaloToShowInGhostMode())
        return false;
    showBigBall();
    return true;
}

void MRKODraw::showBigBall()
{
    if (!m_cursorHidden && m_ballLayer)
        m_ballLayer->showBigBall();
}

void MRKODraw::hideBigBall()
{
    if (m_ballLayer)
        m_ballLayer->hideBigBall();
}

bool MRKODraw::bigBallIsOpaque() const
{
    // Both flags are compared with 0, so any non-zero value counts as set.
    return m_ballLayer && m_ballLayer->isBigBallShown() != 0 && m_ballLayer->isBigBallOpaque() != 0;
}

// Refreshes the halo only when it is already shown, so this never makes it appear.
void MRKODraw::updateBigBallIfNeeded()
{
    if (m_ballLayer && m_ballLayer->isBigBallShown() != 0)
        showBigBall();
}

void MRKODraw::makeEraserRingIfNeeded()
{
    if (m_eraserRingLayer)
        return;
    m_eraserRingLayer = MRKOEraserRingLayer::create();
    m_eraserRingLayer->setDelegate(this);
    m_eraserRingLayer->setUpLayer();
    platform::TransactionScope transaction(true);
    m_viewLayer->addSublayer(m_eraserRingLayer);
}

// Leaves the position untouched and ignores pressure.
void MRKODraw::simulateUpdateColorBall()
{
    if (!m_ballLayer)
        return;
    m_ballLayer->setBallSize(m_brushSize);
    m_ballLayer->setColor(colorForCurrentType());
}
