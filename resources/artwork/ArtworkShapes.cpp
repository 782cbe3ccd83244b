/*
 * Drawing helpers shared by every artwork: a black round-capped pen, stroke and fill that set the
 * painter's pen and brush themselves, arrowhead and ring paths, white-edged cursor variants, and
 * inPoints, which turns the design space into points.
 */
#include "resources/artwork/Artwork.h"

#include <cmath>

namespace artwork {

QPen pen(double width)
{
    QPen p(Qt::black, width);
    p.setCapStyle(Qt::RoundCap);
    p.setJoinStyle(Qt::RoundJoin);
    return p;
}

void stroke(QPainter &p, const QPainterPath &path, double width)
{
    p.setPen(pen(width));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
}

void fill(QPainter &p, const QPainterPath &path)
{
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawPath(path);
}

QPainterPath arrowHead(QPointF tip, double angle, double length, double spread)
{
    QPainterPath head;
    head.moveTo(tip);
    // Each base corner lies length back from the tip, turned spread radians off the pointing
    // angle; angle 0, length 26 and spread 0.5 give corners at tip minus (22.8, -12.5) and tip
    // minus (22.8, 12.5).
    head.lineTo(tip - QPointF(std::cos(angle - spread), std::sin(angle - spread)) * length);
    head.lineTo(tip - QPointF(std::cos(angle + spread), std::sin(angle + spread)) * length);
    head.closeSubpath();
    return head;
}

QPainterPath ring(QPointF centre, double outer, double inner)
{
    QPainterPath path;
    // Odd-even makes the inner circle a hole, so an inner radius of 0 leaves a solid disc.
    path.setFillRule(Qt::OddEvenFill);
    path.addEllipse(centre, outer, outer);
    path.addEllipse(centre, inner, inner);
    return path;
}

void outlined(QPainter &p, const QPainterPath &path, double width)
{
    p.setBrush(Qt::NoBrush);
    // Eight units wider, so 4 units of white show on each side of the black stroke drawn next.
    QPen edge(Qt::white, width + 8);
    edge.setCapStyle(Qt::RoundCap);
    edge.setJoinStyle(Qt::RoundJoin);
    p.setPen(edge);
    p.drawPath(path);
    stroke(p, path, width);
}

void outlinedFill(QPainter &p, const QPainterPath &path)
{
    QPen edge(Qt::white, 8);
    edge.setJoinStyle(Qt::RoundJoin);
    p.setPen(edge);
    p.setBrush(Qt::white);
    p.drawPath(path);
    fill(p, path);
}

Artwork inPoints(QSizeF size, Drawing drawing)
{
    return {size, [size, drawing](QPainter &p) {
                p.scale(100.0 / size.width(), 100.0 / size.height());
                drawing(p);
            }};
}

} // namespace artwork
