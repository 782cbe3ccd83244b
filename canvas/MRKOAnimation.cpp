/*
 * Steps an arrow from its start point to its end point over 0.4 seconds with ease-in-out timing,
 * redraws it on the canvas at each step, and finalizes the drawing when the animation ends.
 */
#include "canvas/MRKOAnimation.h"

#include "canvas/CanvasShapes.h"
#include "canvas/MRKODraw.h"

namespace {

constexpr double kDuration = 0.4; // seconds

} // namespace

MRKOAnimation::MRKOAnimation(MRKODraw *draw, QPointF fromPoint, QPointF toPoint)
    : StepAnimation(kDuration, Curve::EaseInOut), m_fromPoint(fromPoint), m_toPoint(toPoint), m_drawView(draw)
{}

void MRKOAnimation::setCurrentProgress(double progress)
{
    StepAnimation::setCurrentProgress(progress);
    if (!m_drawView)
        return;
    const double v = currentValue();
    // y follows the square of the eased value, so the tip bends: at v = 0.5, x is halfway while y
    // has gone a quarter. Both reach the end at v = 1.
    const QPointF to(m_fromPoint.x() + (m_toPoint.x() - m_fromPoint.x()) * v,
                     m_fromPoint.y() + (m_toPoint.y() - m_fromPoint.y()) * v * v);
    m_drawView->shapes().showArrowFromPoint(m_fromPoint, to);
}

void MRKOAnimation::animationDidEnd()
{
    if (!m_drawView)
        return;
    m_drawView->finalizeDrawWithLayerOrNil(nullptr);
    m_drawView->shapes().afterShow();
}
