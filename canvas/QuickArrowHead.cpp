/*
 * Keeps one process-wide arrow head, reset by assigning a fresh default instance. followSegment
 * blends each new segment into the stored one, averages the result with the previous direction and
 * returns its angle; translate shifts the stored segment with a moved stroke. chooseShapeIfNeeded
 * picks tilts and side angles once, until clearHeadExists is called. path builds the two sides
 * from those angles.
 */
#include "canvas/QuickArrowHead.h"

#include <QRandomGenerator>

#include <cmath>
#include <numbers>

namespace inkora {

namespace {

QPointF rotated(QPointF p, float angle)
{
    const float c = std::cos(angle), s = std::sin(angle);
    return QPointF(float(p.x()) * c - float(p.y()) * s, float(p.x()) * s + float(p.y()) * c);
}

} // namespace

QuickArrowHead &QuickArrowHead::shared()
{
    static QuickArrowHead head;
    return head;
}

void QuickArrowHead::resetShared()
{
    // The private default constructor is reachable here because this is a member.
    shared() = QuickArrowHead();
}

double QuickArrowHead::baseSize(quint64 thickness)
{
    constexpr double kSizes[] = {115, 130, 150, 180, 220, 280};
    // Thickness is unsigned, so only 0 to 5 index the table; for example, 2 gives 150 and 9 falls
    // back to 150.
    return thickness < 6 ? kSizes[thickness] : 150;
}

double QuickArrowHead::followSegment(QPointF start, QPointF end)
{
    const float px = float(start.x()), py = float(start.y());
    const float qx = float(end.x()), qy = float(end.y());
    // A stored start x of exactly 0 counts as none, so the next segment replaces the stored one
    // whole.
    if (m_startX == 0) {
        m_startX = px, m_startY = py;
        m_endX = qx, m_endY = qy;
    } else {
        // Short segments move the head slowly, long ones almost at once.
        const float length = std::hypot(qx - px, qy - py);
        float keep = 0.1f;
        // Example: a segment of length 4 gives keep 0.75, so the new points weigh 25%. Lengths
        // from 8 to 20 weigh 50%, and longer ones weigh 90%.
        if (length < 8)
            keep = 1 - length / 16;
        else if (length <= 20)
            keep = 0.5f;
        m_startX = px * (1 - keep) + m_startX * keep;
        m_startY = py * (1 - keep) + m_startY * keep;
        m_endX = qx * (1 - keep) + m_endX * keep;
        m_endY = qy * (1 - keep) + m_endY * keep;
    }
    float dx = m_endX - m_startX, dy = m_endY - m_startY;
    if (m_directionX != 0) {
        // Each call halves the weight of all earlier directions.
        dx = (dx + m_directionX) / 2;
        dy = (dy + m_directionY) / 2;
    }
    m_directionX = dx, m_directionY = dy;
    return std::atan2(dy, dx);
}

void QuickArrowHead::translate(QPointF delta)
{
    m_startX += float(delta.x()), m_startY += float(delta.y());
    m_endX += float(delta.x()), m_endY += float(delta.y());
}

void QuickArrowHead::resetDirection()
{
    m_startX = m_startY = m_endX = m_endY = 0;
    m_directionX = m_directionY = 0;
}

void QuickArrowHead::chooseShapeIfNeeded()
{
    if (m_headExists)
        return;
    QRandomGenerator *random = QRandomGenerator::global();
    m_tilt1 = float(random->bounded(0.6) - 0.3);
    m_tilt2 = float(random->bounded(0.6) - 0.3);
    // With j from 0 to 7, the sides lie at 210° down to 203° and at 150° up to 157°. They are
    // mirrored about 180°, so the head opens back along -x.
    const int j = random->bounded(8);
    constexpr float kDegree = std::numbers::pi_v<float> / 180;
    m_side1 = float(210 - j) * kDegree;
    m_side2 = float(150 + j) * kDegree;
    m_headExists = true;
}

platform::Path QuickArrowHead::path(double size) const
{
    const float s = float(size);
    const QPointF p1(s * std::cos(m_side1), s * std::sin(m_side1));
    const QPointF p2(s * std::cos(m_side2), s * std::sin(m_side2));
    platform::Path path;
    path.moveTo(p1);
    // Each side's control point lies halfway along it, turned by up to ±0.3 radians so the side
    // bows.
    path.quadTo(rotated(p1 / 2, m_tilt1), QPointF(0, 0));
    path.quadTo(rotated(p2 / 2, m_tilt2), p2);
    return path;
}

} // namespace inkora
