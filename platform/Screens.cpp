/*
 * Converts rectangles and points between Qt's global coordinates (y down) and points whose origin
 * is the main display's bottom-left corner (y up). Every conversion measures against the primary
 * screen's geometry, read afresh on each call, so a later change of main display shifts later
 * results. pixelsFromQt instead scales a rectangle about one screen's own top-left corner.
 */
#include "platform/Screens.h"

#include <QGuiApplication>
#include <QScreen>

namespace platform {

namespace {

// Without an application or a primary screen this is an empty rectangle, whose top and height are
// both 0, so y is flipped about zero.
QRect mainGeometry()
{
    const QScreen *main = qGuiApp ? QGuiApplication::primaryScreen() : nullptr;
    return main ? main->geometry() : QRect();
}

} // namespace

QRectF frameFromQt(const QRect &geometry, const QRect &mainGeometry)
{
    // Example: main (0,0,1920,1080) and geometry (100,200,300,400) give x 100 and y 1080 − 600 =
    // 480.
    const double mainBottom = double(mainGeometry.y()) + mainGeometry.height();
    return {double(geometry.x() - mainGeometry.x()), mainBottom - (double(geometry.y()) + geometry.height()),
            double(geometry.width()), double(geometry.height())};
}

QRectF frameFromQt(const QRect &geometry)
{
    return frameFromQt(geometry, mainGeometry());
}

QRect qtFromFrame(const QRectF &frame)
{
    return qtFromFrame(frame, mainGeometry());
}

QRect qtFromFrame(const QRectF &frame, const QRect &main)
{
    const double mainBottom = double(main.y()) + main.height();
    return QRectF(frame.x() + main.x(), mainBottom - (frame.y() + frame.height()), frame.width(), frame.height())
        .toRect();
}

QPointF pointFromQt(const QPointF &point)
{
    const QRect main = mainGeometry();
    return {point.x() - main.x(), double(main.y()) + main.height() - point.y()};
}

QPointF qtFromPoint(const QPointF &point)
{
    const QRect main = mainGeometry();
    return {point.x() + main.x(), double(main.y()) + main.height() - point.y()};
}

QRect pixelsFromQt(const QRectF &logical, const QScreen &screen)
{
    const QPointF origin = screen.geometry().topLeft();
    const double scale = screen.devicePixelRatio();
    // Example: a screen at (1920,0) with scale 2 maps logical (2020,10,50,20) to (2120,20,100,40);
    // toAlignedRect widens any fractional edge outward.
    return QRectF(origin + (logical.topLeft() - origin) * scale, logical.size() * scale).toAlignedRect();
}

} // namespace platform
