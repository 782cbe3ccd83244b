/*
 * Shows and updates a shade over the canvas with a hole cut around the pointer, or around the
 * rectangle of a selective drag. makeDarkOverlayWithEvent builds the shade layer and a shape layer
 * that masks it; showCircleAtPoint then sets that mask's path to the canvas bounds plus the hole
 * under the even-odd rule, so only the hole is uncovered, and records the hole's rectangle in
 * CanvasLayers. With a positive edge smoothness, a feather layer framed on that rectangle shows an
 * image from the shared smooth cache. removeDarkOverlay takes all of this down again, and radius
 * changes pass through saveAndUpdateFlashlight, which redraws and stores the settings.
 */
#include "canvas/Flashlight.h"

#include "canvas/CanvasLayers.h"
#include "canvas/CanvasShell.h"
#include "canvas/FlashlightSettings.h"
#include "canvas/MRKODraw.h"
#include "canvas/MRKOFlashlightSmoothCache.h"
#include "canvas/MRKOMagnifyG.h"
#include "canvas/Magnifier.h"
#include "canvas/PointerBall.h"
#include "canvas/StrokeState.h"
#include "foundation/LiveSettings.h"
#include "foundation/MRKOUtils.h"
#include "platform/Animation.h"
#include "platform/Clock.h"
#include "platform/CoverageMask.h"
#include "platform/Defaults.h"
#include "platform/Geometry.h"
#include "platform/NotificationCenter.h"
#include "platform/ScratchBuffer.h"
#include "platform/Services.h"
#include "platform/ShapeLayer.h"
#include "platform/SystemCursor.h"
#include "platform/Transaction.h"
#include "remote/MRKOPositionController.h"
#include "tools/MRKOToolColor.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace inkora {

namespace {

// The step used by increaseFlashlightThickness and decreaseFlashlightThickness; a radius within
// one step of a limit snaps to that limit instead.
constexpr double kRadiusStep = 50; // points
constexpr double kFadeIn = 0.1;    // seconds
constexpr double kMoveDuration = 0.25;

// The shape and smoothness the last hole was drawn with, shared by every canvas.
bool s_featherShapeIsRect = false;
// Compared with the current smoothness in showCircleAtPoint; a change forces the feather image to
// be fetched again.
double s_lastSmoothness = 0;

// Passed as the second point when there is none; showCircleAtPoint then keeps the pointer-centred
// hole even during a selective drag.
const QPointF kNoPoint(std::numeric_limits<double>::max(), std::numeric_limits<double>::max());

QPainterPath rectPath(const QRectF &rect)
{
    QPainterPath path;
    path.addRect(rect);
    return path;
}

} // namespace

Flashlight::Flashlight(MRKODraw &canvas, StrokeState &stroke, CanvasLayers &layers)
    : m_canvas(canvas), m_stroke(stroke), m_layers(layers)
{}

bool Flashlight::makeDarkOverlayWithEvent(const platform::Event *)
{
    // Already on: nothing is rebuilt and the caller learns that nothing changed.
    if (m_darkBack)
        return false;
    {
        platform::TransactionScope transaction(true);
        m_darkBack = platform::Layer::create();
        m_darkBack->setFrame(m_canvas.bounds());
        m_darkBack->setBackgroundColor(MRKOToolColor::flashlightColor().toQColor());
        m_layers.overlayRoot->addSublayer(m_darkBack);
        m_circleLayer = platform::ShapeLayer::create();
        m_circleLayer->setFrame(m_canvas.bounds());
        m_circleLayer->setFillRule(platform::ShapeLayer::FillRule::EvenOdd);
        m_circleLayer->setFillColor(QColor(0, 0, 0));
        // The shape layer's path decides where the shade shows; until showCircleAtPoint sets a
        // path, it has no hole.
        m_darkBack->setMask(m_circleLayer);
    }
    if (!m_canvas.shouldDraw())
        m_canvas.hideBall();
    // Whether magnifying is used is decided once, when the flashlight comes on.
    m_layers.magnifyToggleFlag = m_canvas.magnifier().shouldUseMagnify();
    platform::BasicAnimation fade(QStringLiteral("opacity"));
    fade.setFromValue(0.0);
    fade.setToValue(1.0);
    fade.setDuration(kFadeIn);
    fade.setRemovedOnCompletion(true);
    // The key is looked up in showCircleAtPoint, so that a feather layer made while this fade runs
    // fades in with it; it is removed on completion, so the lookup only succeeds during the fade.
    m_darkBack->addAnimation(fade, QStringLiteral("flashlightFade"));
    // Must follow the creation of m_circleLayer, since showCircleAtPoint returns at once without
    // it.
    updateFlashlight();
    inkora::canvasShell().setQuickTourFlashlight(true);
    // The flag records that this flashlight hid the cursor, so that removeDarkOverlay shows it
    // again only in that case.
    if (inkora::liveSettings().flashlightHideCursor) {
        m_layers.cursorHidden = true;
        m_canvas.pointerBall().hideBigBall();
        platform::services().systemCursor->hide();
    }
    return true;
}

void Flashlight::removeDarkOverlay()
{
    inkora::canvasShell().setQuickTourFlashlight(false);
    // The shade may already be gone when the overlay is removed twice; the resets below are
    // harmless then.
    if (m_darkBack)
        m_darkBack->removeFromSuperlayer();
    m_circleLayer.reset();
    m_darkBack.reset();
    if (m_canvas.showBallIfNeeded())
        m_canvas.updateColorBall();
    inkora::canvasShell().setMagFlashlightEnabledByShortcut(false);
    if (m_canvas.magnifier().magLayer())
        m_canvas.magnifier().removeMagnifyLayer();
    if (m_featherLayer) {
        platform::TransactionScope transaction(true);
        m_featherLayer->removeFromSuperlayer();
        m_featherLayer.reset();
    }
    // Cleared so that no other code sees the last hole once the flashlight is off.
    m_layers.circleRect = QRectF();
    // The pictures its repaints were composed in and the masks of its hole were as big as the hole; nothing needs
    // them now.
    platform::ScratchBuffer::releaseSpares();
    platform::CoverageMask::releaseKept();
    // Shown again exactly when this flashlight hid it, whatever the setting says by now: hides and shows stay
    // paired.
    if (m_layers.cursorHidden) {
        m_layers.cursorHidden = false;
        m_canvas.pointerBall().showBigBall();
        platform::services().systemCursor->show();
    }
}

void Flashlight::updateFlashlight()
{
    // With remote tracking on, the hole follows the remotely tracked position rather than the
    // local mouse.
    const QPointF pointer = MRKOPositionController::sharedController().trackingIsOn()
                                ? m_canvas.remoteTrackingMouseLocation()
                                : m_canvas.mouseLocation();
    // In a selective drag, the hole spans from the mouse-down point to the pointer.
    if (!m_stroke.selectiveFlashlightFlag)
        showCircleAtPoint(pointer, kNoPoint, false);
    else
        showCircleAtPoint(m_stroke.mouseDownPoint, pointer, false);
}

void Flashlight::updateFlashlightIfNeeded()
{
    if (hasDarkOverlay())
        updateFlashlight();
}

void Flashlight::simulateUpdateFlashlightWithPoint(QPointF point)
{
    // Centres the hole on the given point with no drag rectangle, whatever the stroke state is.
    showCircleAtPoint(point, kNoPoint, false);
}

void Flashlight::saveAndUpdateFlashlight()
{
    updateFlashlight();
    platform::Defaults &defaults = MRKOUtils::userDefaults();
    // Stores the raw live values, not the clamped ones that flashlightRadius() and magnifyScale()
    // return.
    defaults.setDouble(inkora::liveSettings().flashlightRadius, QStringLiteral("FlashLightRadius"));
    defaults.setDouble(inkora::liveSettings().magnifyScale, QStringLiteral("MagnifyScale"));
    platform::NotificationCenter::defaultCenter().post(QStringLiteral("MRKOUpdateFlashlightSliderNotification"));
}

bool Flashlight::increaseFlashlightThickness()
{
    if (!hasDarkOverlay())
        return false;
    const double r = inkora::flashlightRadius();
    // With a maximum of 500, for instance, 470 is above 450 and becomes 500, while 400 becomes
    // 450.
    inkora::liveSettings().flashlightRadius =
        r > inkora::kMaxFlashlightRadius - kRadiusStep ? inkora::kMaxFlashlightRadius : r + kRadiusStep;
    saveAndUpdateFlashlight();
    return true;
}

bool Flashlight::decreaseFlashlightThickness()
{
    if (!hasDarkOverlay())
        return false;
    const double r = inkora::flashlightRadius();
    // The mirror of the increase: with a minimum of 50, a radius of 80 is below 100 and becomes
    // 50.
    inkora::liveSettings().flashlightRadius =
        r < inkora::kMinFlashlightRadius + kRadiusStep ? inkora::kMinFlashlightRadius : r - kRadiusStep;
    saveAndUpdateFlashlight();
    return true;
}

QPainterPath Flashlight::flashlightBezierPath(bool oval) const
{
    QPainterPath path;
    if (oval)
        path.addEllipse(m_layers.circleRect);
    else
        path.addRect(m_layers.circleRect);
    return path;
}

void Flashlight::updateFlashlightColorIfNeeded()
{
    // The cache is marked stale even while the flashlight is off, so the next feathered draw
    // fetches a fresh image.
    MRKOFlashlightSmoothCache::sharedCache().setNeedsUpdate(true);
    if (!m_darkBack)
        return;
    platform::TransactionScope transaction(true);
    m_darkBack->setBackgroundColor(MRKOToolColor::flashlightColor().toQColor());
}

void Flashlight::showCircleAtPoint(QPointF p, QPointF q, bool animated)
{
    if (!m_circleLayer)
        return;
    const inkora::LiveSettings &live = inkora::liveSettings();
    m_layers.circlePoint = p;
    const double r = inkora::flashlightRadius();
    const double k = inkora::flashlightRatio();
    const double s = live.flashlightEdgeSmoothness;
    // The ratio stretches the hole: with r 100 and k 2, the rectangle is 100 wide and 400 high,
    // centred on p.
    QRectF rect(p.x() - r / k, p.y() - r * k, 2 * r / k, 2 * r * k);
    // Only when feathered: the feather layer is framed on this rectangle, so it is aligned to
    // whole edges.
    if (s > 0)
        rect = platform::alignedRect(rect, platform::EdgeAlignment::Nearest);
    m_layers.circleRect = rect;

    // True when the shape setting differs from the one the last hole on any canvas was drawn with.
    bool changed = s_featherShapeIsRect != live.flashlightRectShape;
    s_featherShapeIsRect = live.flashlightRectShape;
    const double previousSmoothness = s_lastSmoothness;
    s_lastSmoothness = s;

    // With a feathered edge the hole is the rectangle; the feather image rounds or softens it.
    QPainterPath hole = flashlightBezierPath(!live.flashlightRectShape && s <= 0);
    // With a real second point, the drag rectangle replaces the circle: p (10,40) and q (30,20)
    // give x 10, y 20, width 20, height 20. It is oval only with circle selection and no feather,
    // and changed is forced so that every drag update refetches the feather image.
    if (m_stroke.selectiveFlashlightFlag && q != kNoPoint) {
        // Single precision, as the drag's points are kept.
        const float x = float(std::min(p.x(), q.x())), y = float(std::min(p.y(), q.y()));
        const float w = float(std::abs(p.x() - q.x())), h = float(std::abs(p.y() - q.y()));
        m_layers.circleRect = platform::alignedRect(QRectF(x, y, w, h), platform::EdgeAlignment::Nearest);
        hole = flashlightBezierPath(live.flashLightCircleSelection && s <= 0);
        s_featherShapeIsRect = !live.flashLightCircleSelection;
        changed = true;
    }

    // Inside the hole, a point lies in both the bounds and the hole, so the odd-even rule leaves
    // it unfilled and the shade is cut there.
    QPainterPath mask = rectPath(m_canvas.bounds());
    mask.addPath(hole);
    mask.setFillRule(Qt::OddEvenFill);
    // The path is animated from the previous hole only when one exists; otherwise the new path is
    // simply set.
    if (animated && !m_currentPath.isEmpty()) {
        QPainterPath old = rectPath(m_canvas.bounds());
        old.addPath(m_currentPath);
        platform::KeyframeAnimation move(QStringLiteral("path"));
        move.setValues({QVariant::fromValue(old), QVariant::fromValue(mask)});
        move.setKeyTimes({0, 1});
        move.setDuration(kMoveDuration);
        move.setTimingFunction(platform::TimingFunction::named(platform::TimingFunction::EaseOut));
        move.setRemovedOnCompletion(true);
        m_circleLayer->addAnimation(move, QStringLiteral("move"));
    }
    {
        platform::TransactionScope transaction(true);
        m_circleLayer->setPath(mask);
    }
    // Kept as the starting shape of the next animated move.
    m_currentPath = hole;

    // The magnifier follows each hole move, and its last update time is stamped.
    m_canvas.magnifier().updateMagnifyIfNeeded();
    if (MRKOMagnifyG *magnifier = m_canvas.magnifier().magnifyG())
        magnifier->setLastUpdate(platform::services().clock->now());

    if (s > 0) {
        auto &cache = MRKOFlashlightSmoothCache::sharedCache();
        cache.setShapeIsRect(s_featherShapeIsRect);
        // The image is refetched only when the cache is stale, the shape changed, no feather layer
        // exists yet or the smoothness changed.
        const bool fetch = cache.needsUpdate() || changed || !m_featherLayer || previousSmoothness != s;
        // A new feather layer always comes with fetch set, so it never starts without an image.
        platform::ImagePtr image = fetch ? cache.image() : nullptr;
        platform::TransactionScope transaction(true);
        if (!m_featherLayer) {
            m_featherLayer = platform::Layer::create();
            m_featherLayer->setContents(image);
            // The feather is placed directly above the shade.
            m_layers.overlayRoot->insertSublayerAbove(m_featherLayer, m_darkBack.get());
            // While the shade is still fading in, the new feather fades with it rather than
            // appearing at once.
            if (m_darkBack && m_darkBack->animationForKey(QStringLiteral("flashlightFade"))) {
                platform::BasicAnimation fade(QStringLiteral("opacity"));
                fade.setFromValue(0.0);
                fade.setToValue(1.0);
                fade.setDuration(kFadeIn);
                fade.setRemovedOnCompletion(true);
                m_featherLayer->addAnimation(fade, QStringLiteral("featherLayerFade"));
            }
        } else if (fetch) {
            m_featherLayer->setContents(image);
        }
        // The feather's frame is reset on every draw, so it follows the hole.
        m_featherLayer->setFrame(m_layers.circleRect);
    } else if (m_featherLayer) {
        // At zero smoothness the hole path alone gives the edge, so any feather layer is dropped.
        platform::TransactionScope transaction(true);
        m_featherLayer->removeFromSuperlayer();
        m_featherLayer.reset();
    }
}

} // namespace inkora
