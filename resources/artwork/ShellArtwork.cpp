#include "resources/artwork/Artwork.h"

#include <QLinearGradient>

namespace artwork {

namespace {

// The status item's pictures are 26 x 22 points, as the whiteboard's menu button that shows the same mark.
const QSizeF kStatusItem(26, 22);
constexpr double kMarkLeft = 2; // the 22-point mark sits in the middle

enum Decoration : int { None = 0, Filled = 1, Pin = 2, Air = 4 };

// A pen nib leaning to the right: the program's mark. Shown states fill it.
Artwork statusIcon(int decoration)
{
    return inPoints(kStatusItem, [decoration](QPainter &p) {
        p.translate(kMarkLeft, 0);
        QPainterPath nib;
        nib.moveTo(6, 18);
        nib.lineTo(7.5, 12.5);
        nib.lineTo(15, 5);
        nib.lineTo(19, 9);
        nib.lineTo(11.5, 16.5);
        nib.closeSubpath();
        p.setPen(QPen(Qt::black, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(decoration & Filled ? QBrush(Qt::black) : Qt::NoBrush);
        p.drawPath(nib);
        p.setBrush(Qt::NoBrush);
        if (decoration & Pin) // a small ring at the upper left: clicks pass through
            p.drawEllipse(QPointF(5.5, 5.5), 3, 3);
        if (decoration & Air) { // two arcs at the lower right: the phone remote
            p.drawArc(QRectF(13, 13, 6, 6), -30 * 16, 150 * 16);
            p.drawArc(QRectF(11, 11, 10, 10), -30 * 16, 150 * 16);
        }
    });
}

// A coloured dot drawn over the mark's lower right, in colour.
Artwork statusDot(const QColor &colour)
{
    return inPoints(kStatusItem, [colour](QPainter &p) {
        p.translate(kMarkLeft, 0);
        p.setPen(QPen(Qt::white, 1));
        p.setBrush(colour);
        p.drawEllipse(QPointF(18, 18), 3.2, 3.2);
    });
}

// The whiteboard's 17-point round buttons: a disc with its glyph cut out.
Artwork whiteboardOval(const Drawing &glyph)
{
    return inPoints(QSizeF(17, 17), [glyph](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawEllipse(QRectF(0.5, 0.5, 16, 16));
        p.setCompositionMode(QPainter::CompositionMode_DestinationOut);
        glyph(p);
    });
}

// The shortcut fields' 11-point round buttons: a grey disc with a white glyph, in colour.
Artwork shortcutButton(const Drawing &glyph)
{
    constexpr double kSide = 11;
    return inPoints(QSizeF(kSide, kSide), [glyph](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(128, 128, 128));
        p.drawEllipse(QRectF(0, 0, kSide, kSide));
        p.setPen(QPen(Qt::white, 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        glyph(p);
    });
}

void addStatusItemArtworks(Artworks &all)
{
    all["MRKOStatusBar"] = statusIcon(None);
    all["MRKOStatusBarActive"] = statusIcon(Filled);
    all["MRKOStatusBarInactivePin"] = statusIcon(Pin);
    all["MRKOStatusBarActivePin"] = statusIcon(Filled | Pin);
    all["MRKOStatusBarAir"] = statusIcon(Air);
    all["MRKOStatusBarAirActive"] = statusIcon(Filled | Air);
    all["MRKOStatusBarActiveGreen"] = statusDot(QColor(52, 199, 89));
    all["MRKOStatusBarAirActiveGreen"] = statusDot(QColor(10, 132, 255));
}

void addWhiteboardArtworks(Artworks &all)
{
    all["MRKOCloseOval"] = whiteboardOval([](QPainter &p) {
        p.setPen(QPen(Qt::black, 2.2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(5.5, 5.5), QPointF(11.5, 11.5));
        p.drawLine(QPointF(11.5, 5.5), QPointF(5.5, 11.5));
    });
    all["MRKOOtherOval"] = whiteboardOval([](QPainter &p) {
        p.setBrush(Qt::black);
        for (const double x : {4.7, 8.5, 12.3})
            p.drawEllipse(QPointF(x, 8.5), 1.4, 1.4);
    });
}

void addShortcutFieldArtworks(Artworks &all)
{
    all["MRKODropdownMenuOval"] = shortcutButton([](QPainter &p) {
        p.drawPolyline(QPolygonF({QPointF(3.5, 4.5), QPointF(5.5, 6.5), QPointF(7.5, 4.5)}));
    });
    all["RestoreOval"] = shortcutButton([](QPainter &p) {
        p.drawArc(QRectF(3, 3, 5, 5), 90 * 16, 270 * 16);
        p.drawPolyline(QPolygonF({QPointF(4.5, 2), QPointF(5.5, 3), QPointF(4.5, 4)}));
    });
    all["ShortcutDisableOval"] = shortcutButton([](QPainter &p) { p.drawLine(QPointF(3.5, 5.5), QPointF(7.5, 5.5)); });
    all["ShortcutEnableOval"] = shortcutButton([](QPainter &p) {
        p.drawPolyline(QPolygonF({QPointF(3.2, 5.6), QPointF(4.8, 7.2), QPointF(7.8, 3.8)}));
    });
    // The drag handle, 12 x 17 points.
    all["MRKOSixGrayDots"] = inPoints(QSizeF(12, 17), [](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(150, 150, 150));
        for (int row = 0; row < 3; ++row) {
            for (int column = 0; column < 2; ++column)
                p.drawEllipse(QPointF(4 + 4 * column, 4.5 + 4 * row), 1.2, 1.2);
        }
    });
}

// The helper's indicator shows the tool bar's icons at 100 points inside a rounded square.
void addIndicatorArtworks(Artworks &all)
{
    for (const char *name : {"DissolveMedium", "DissolveOffMedium"})
        all[std::string(name) + "100"] = {QSizeF(100, 100), all.at(name).draw};
    all["MRKOLogoMask"] = {QSizeF(100, 100), [](QPainter &p) {
                               QPainterPath square;
                               square.addRoundedRect(QRectF(0, 0, 100, 100), 10, 10);
                               fill(p, square);
                           }};
}

} // namespace

void addShellArtworks(Artworks &all)
{
    addStatusItemArtworks(all);
    addWhiteboardArtworks(all);
    addShortcutFieldArtworks(all);
    addIndicatorArtworks(all);
    // The program's own icon, for the desktop's menus: a white pen nib over a stroke on the logo's blue gradient.
    all["com.Inkora.Inkora"] = {QSizeF(100, 100), [](QPainter &p) {
                                    QLinearGradient blue(QPointF(10, 10), QPointF(90, 90));
                                    blue.setColorAt(0, QColor::fromRgbF(0.089, 0.377, 0.936));
                                    blue.setColorAt(1, QColor::fromRgbF(0.079, 0.785, 0.990));
                                    p.setPen(Qt::NoPen);
                                    p.setBrush(blue);
                                    p.drawRoundedRect(QRectF(4, 4, 92, 92), 20, 20);
                                    QPainterPath nib;
                                    nib.moveTo(26, 70);
                                    nib.lineTo(31, 52);
                                    nib.lineTo(62, 21);
                                    nib.lineTo(77, 36);
                                    nib.lineTo(46, 67);
                                    nib.closeSubpath();
                                    p.setBrush(Qt::white);
                                    p.drawPath(nib);
                                    QPainterPath line(QPointF(22, 82));
                                    line.cubicTo(40, 74, 56, 90, 78, 78);
                                    QPen white(Qt::white, 7);
                                    white.setCapStyle(Qt::RoundCap);
                                    p.setPen(white);
                                    p.setBrush(Qt::NoBrush);
                                    p.drawPath(line);
                                }};
}

} // namespace artwork
