#pragma once

#include "platform/Dispatch.h"
#include "platform/Layer.h"

#include <QRectF>

#include <functional>
#include <vector>

namespace platform {

/// Repaints the running animations of layer trees about 60 times a second, in every run-loop mode: each frame the
/// areas of the animated layers now and in the frame before. It ticks only while an animation runs; the owner tells
/// it of every change of its trees, through which it learns of new animations. The trees share one space (y up).
class AnimationTicker
{
public:
    using Roots = std::function<std::vector<const Layer *>()>;
    using Repaint = std::function<void(const QRectF &area)>;

    AnimationTicker(Roots roots, Repaint repaint);
    ~AnimationTicker();
    AnimationTicker(const AnimationTicker &) = delete;
    AnimationTicker &operator=(const AnimationTicker &) = delete;

    /// Starts ticking when an animation runs in one of the trees.
    void treesChanged();
    /// The trees are being drawn: the animations are shown where they stand now, which the next frame repaints
    /// with its own area, so that no picture of them stays where they move on from.
    void drawn();
    [[nodiscard]] bool isTicking() const { return m_ticker != 0; }
    /// What the running animations cover now; a frame repaints it with the last frame's.
    [[nodiscard]] QRectF animatedArea() const;

private:
    void tick();

    Roots m_roots;
    Repaint m_repaint;
    RunLoop::TimerId m_ticker = 0;
    QRectF m_lastAnimatedArea; // repainted once more after the animations move on
};

} // namespace platform
