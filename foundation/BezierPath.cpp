/*
 * Stores a path's dash pattern and converts its elements to a Qt painter path under its fill rule.
 */
#include "foundation/BezierPath.h"

namespace inkora {

void BezierPath::setLineDash(const std::vector<double> &pattern, double phase)
{
    m_dashes = pattern;
    m_dashPhase = phase;
}

QPainterPath BezierPath::toPainterPath() const
{
    // EvenOdd gives Qt::OddEvenFill; NonZero or any other value gives Qt::WindingFill.
    return m_path.toPainterPath(m_windingRule == EvenOdd ? Qt::OddEvenFill : Qt::WindingFill);
}

} // namespace inkora
