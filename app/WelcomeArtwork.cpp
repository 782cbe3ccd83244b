/*
 * Paints the welcome window's pictures in code instead of loading them from files. Each picture is
 * a function that paints onto a y-down canvas of 460 × 260 points, and a static map finds it by
 * name. welcomeArtwork makes a transparent image at two pixels per point and sets its device pixel
 * ratio, so every drawing function can work in points. The helper shapes leave their pen, brush
 * and font on the painter, so the order of the calls inside each picture decides how later shapes
 * are filled and outlined. An unknown name is logged and gives a null image.
 */
#include "app/WelcomeArtwork.h"

#include "foundation/InkoraLog.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <functional>
#include <map>

namespace {

constexpr QSizeF kSize(460, 260); // points
// The image is 920 × 520 pixels: 460 × 2 by 260 × 2.
constexpr double kScale = 2;      // pixels per point

const QColor kInk(30, 110, 240);
const QColor kInkWarm(240, 90, 60);
const QColor kScreen(236, 240, 246);
const QColor kFrame(70, 78, 92);

/// A display with a panel along its top, in a y-down picture of `kSize`.
void screen(QPainter &p)
{
    p.setPen(QPen(kFrame, 4));
    p.setBrush(kScreen);
    // The frame spans x from 40 to 420 and y from 20 to 240, leaving a margin of 40 points at each
    // side and 20 at the top and bottom.
    p.drawRoundedRect(QRectF(40, 20, 380, 220), 10, 10);
    p.setPen(Qt::NoPen);
    p.setBrush(kFrame);
    // The panel begins at (42, 22), the inner edge of the frame's 4-point pen, which straddles the
    // frame's outline, and is 16 points tall.
    p.drawRect(QRectF(42, 22, 376, 16));
}

void statusIcon(QPainter &p, QPointF at, bool highlighted)
{
    if (highlighted) {
        p.setBrush(QColor(255, 255, 255, 90));
        // The disc is drawn with whatever pen is current; after screen() that pen is NoPen, so the
        // disc has no outline.
        p.drawEllipse(at, 11, 11);
    }
    QPainterPath pen;
    pen.moveTo(at + QPointF(-6, 6));
    pen.lineTo(at + QPointF(5, -5));
    p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(pen);
}

void scribble(QPainter &p, const QColor &color)
{
    // The path's two cubic segments run from (120, 170) to (340, 140).
    QPainterPath stroke(QPointF(120, 170));
    stroke.cubicTo(QPointF(150, 90), QPointF(210, 210), QPointF(250, 120));
    stroke.cubicTo(QPointF(270, 80), QPointF(320, 90), QPointF(340, 140));
    p.setPen(QPen(color, 7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // The brush is cleared because earlier helpers leave theirs on the painter and an open path
    // would otherwise be filled; first() relies on this to leave its ring unfilled.
    p.setBrush(Qt::NoBrush);
    p.drawPath(stroke);
}

void pointer(QPainter &p, QPointF tip)
{
    // The path starts at the tip, and the arrow extends right and down from it, within 17 × 26
    // points.
    QPainterPath arrow(tip);
    arrow.lineTo(tip + QPointF(0, 22));
    arrow.lineTo(tip + QPointF(6, 16));
    arrow.lineTo(tip + QPointF(11, 26));
    arrow.lineTo(tip + QPointF(15, 24));
    arrow.lineTo(tip + QPointF(10, 15));
    arrow.lineTo(tip + QPointF(17, 15));
    arrow.closeSubpath();
    p.setPen(QPen(Qt::white, 1.5));
    p.setBrush(Qt::black);
    p.drawPath(arrow);
}

void keyCap(QPainter &p, const QRectF &rect, const QString &text)
{
    p.setPen(QPen(kFrame, 2));
    p.setBrush(Qt::white);
    p.drawRoundedRect(rect, 6, 6);
    // Only size and weight change, so the family is kept; the font stays set on the painter after
    // the key is drawn.
    QFont font = p.font();
    font.setPixelSize(14);
    font.setBold(true);
    p.setFont(font);
    p.drawText(rect, Qt::AlignCenter, text);
}

void first(QPainter &p)
{
    screen(p);
    scribble(p, kInk);
    QPainterPath ring;
    ring.addEllipse(QRectF(280, 150, 90, 60));
    p.setPen(QPen(kInkWarm, 5));
    p.drawPath(ring);
}

void second(QPainter &p)
{
    screen(p);
    statusIcon(p, QPointF(396, 30), true);
    pointer(p, QPointF(398, 34));
    keyCap(p, QRectF(110, 120, 70, 40), QStringLiteral("Super"));
    keyCap(p, QRectF(195, 120, 60, 40), QStringLiteral("Alt"));
    keyCap(p, QRectF(270, 120, 50, 40), QStringLiteral("D"));
}

void third(QPainter &p)
{
    screen(p);
    // Alpha 90 of 255 fades the stroke so the mouse stands out.
    scribble(p, QColor(kInk.red(), kInk.green(), kInk.blue(), 90));
    // A mouse with its right button pressed.
    p.setPen(QPen(kFrame, 3));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(200, 110, 60, 90), 28, 28);
    p.setBrush(kInkWarm);
    QPainterPath right;
    right.moveTo(230, 113);
    // The arc runs on a 56 × 56 circle centred at (230, 140), from its top at 90° clockwise to its
    // right side at 0°; the line back to the centre closes the wedge that marks the right button.
    right.arcTo(QRectF(202, 112, 56, 56), 90, -90);
    right.lineTo(230, 140);
    right.closeSubpath();
    p.drawPath(right);
    p.drawLine(QPointF(230, 112), QPointF(230, 150));
}

void fourth(QPainter &p)
{
    screen(p);
    // A window of another program under the drawings.
    p.setPen(QPen(kFrame, 2));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(90, 60, 200, 140));
    p.setBrush(kFrame);
    p.drawRect(QRectF(90, 60, 200, 14));
    scribble(p, kInk);
    pointer(p, QPointF(180, 120));
    keyCap(p, QRectF(310, 150, 70, 40), QStringLiteral("Menu"));
}

void slides(QPainter &p)
{
    screen(p);
    // A slide with a chart, and a phone beside the display.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255));
    p.drawRect(QRectF(80, 60, 220, 150));
    // With bottoms at y = 190, bar i starts at x = 110 + 45·i; for example, the fourth bar is at x
    // = 245 with a height of 120, so its top is at y = 70.
    const double bars[] = {50, 90, 70, 120};
    for (int i = 0; i < 4; ++i) {
        p.setBrush(i == 3 ? kInkWarm : kInk);
        p.drawRect(QRectF(110 + i * 45, 190 - bars[i], 28, bars[i]));
    }
    p.setPen(QPen(kFrame, 3));
    p.setBrush(QColor(40, 44, 52));
    // A phone body of 70 × 130 points, with a screen inset 8 points from its sides.
    p.drawRoundedRect(QRectF(330, 90, 70, 130), 12, 12);
    p.setBrush(kScreen);
    p.drawRect(QRectF(338, 105, 54, 95));
    p.setPen(QPen(kInk, 4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(350, 160), QPointF(380, 140));
}

const std::map<QString, std::function<void(QPainter &)>> &drawings()
{
    // The map is built on the first call and reused afterwards.
    static const std::map<QString, std::function<void(QPainter &)>> all = {
        {QStringLiteral("MRKOFirst"), first},      {QStringLiteral("MRKOSecond"), second},
        {QStringLiteral("MRKOThird"), third},      {QStringLiteral("MRKOFourth"), fourth},
        {QStringLiteral("MRKOOneSlides"), slides},
    };
    return all;
}

} // namespace

namespace inkora {

QImage welcomeArtwork(const QString &name)
{
    const auto found = drawings().find(name);
    if (found == drawings().end()) {
        qCWarning(lcApp).noquote() << QStringLiteral("welcomeArtwork: no picture named %1; no picture").arg(name);
        return QImage();
    }
    // ARGB32_Premultiplied is used, and the image is filled with transparent so that areas outside
    // the frame, such as its rounded corners, stay see-through.
    QImage image((kSize * kScale).toSize(), QImage::Format_ARGB32_Premultiplied);
    // The ratio makes the painter's coordinates points: (460, 260) lands at the pixel (920, 520).
    image.setDevicePixelRatio(kScale);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    found->second(painter);
    return image;
}

} // namespace inkora
