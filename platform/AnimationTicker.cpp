/*
 * Ticks a repeating timer on the main run loop only while some root's tree has a running
 * animation. Each tick gathers the rectangles of animated layers, mapped into the roots' shared
 * space, and repaints their union with the area remembered from the frame before. When nothing is
 * animated any more, the ticker stops. `drawn` widens the remembered area, so a picture drawn
 * between ticks is repainted on the next tick.
 */
#include "platform/AnimationTicker.h"

#include <QTransform>

namespace platform {

namespace {

constexpr double kFrameInterval = 1.0 / 60; // seconds

void collectAnimatedAreas(const Layer &layer, const QTransform &toRoot, QRectF &area)
{
    // Both rectangles the layer reports are joined, so the area covers the layer under either of
    // them.
    if (layer.hasRunningAnimations())
        area |= toRoot.mapRect(layer.visualRectInSuperlayer(true) | layer.visualRectInSuperlayer(false));
    // A layer's mask and sublayers are placed by its own transform, applied before the transform
    // that leads up to the root.
    const QTransform inner = layer.transformToSuperlayer(true) * toRoot;
    if (const LayerPtr &mask = layer.mask())
        collectAnimatedAreas(*mask, inner, area);
    for (const auto &sublayer : layer.sublayers())
        collectAnimatedAreas(*sublayer, inner, area);
}

} // namespace

AnimationTicker::AnimationTicker(Roots roots, Repaint repaint)
    : m_roots(std::move(roots)), m_repaint(std::move(repaint))
{}

AnimationTicker::~AnimationTicker()
{
    if (m_ticker)
        RunLoop::main().cancel(m_ticker);
}

void AnimationTicker::treesChanged()
{
    if (m_ticker)
        return;
    for (const Layer *root : m_roots()) {
        if (root && root->hasRunningAnimationsInTree()) {
            m_ticker = RunLoop::main().schedule(
                kFrameInterval, [this] { tick(); }, RunLoop::CommonModes, kFrameInterval);
            return;
        }
    }
}

void AnimationTicker::drawn()
{
    if (m_ticker)
        m_lastAnimatedArea |= animatedArea();
}

QRectF AnimationTicker::animatedArea() const
{
    QRectF area;
    for (const Layer *root : m_roots()) {
        if (root)
            collectAnimatedAreas(*root, QTransform(), area);
    }
    return area;
}

void AnimationTicker::tick()
{
    const QRectF area = animatedArea();
    const QRectF repaint = area | m_lastAnimatedArea;
    if (!repaint.isEmpty())
        m_repaint(repaint);
    m_lastAnimatedArea = area;
    // The ticker stops only when nothing animates now; the last area was already repainted above,
    // so nothing stale is left behind.
    if (area.isEmpty() && m_ticker) {
        RunLoop::main().cancel(m_ticker);
        m_ticker = 0;
    }
}

} // namespace platform
