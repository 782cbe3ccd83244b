#include "canvas/OverlayShape.h"

#include "platform/fake/FakeServices.h"
#include "platform/fake/FakeWindowSystem.h"
#include "tests/support/InkoraFixture.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Regions built row by row keep their rows apart; what counts is the area they cover.
bool sameArea(const QRegion &a, const QRegion &b)
{
    return a.xored(b).isEmpty();
}

class InkWindow final : public QWidget
{
public:
    QList<QRect> ink;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        for (const QRect &rect : ink)
            painter.fillRect(rect, Qt::red);
    }
};

// Runs the event loop until the window system has had `count` shape updates, or a second has passed.
bool shapeUpdatesReach(const platform::FakeWindowSystem &windows, qsizetype count)
{
    const QDeadlineTimer deadline(1000);
    while (windows.shapeUpdates().size() < count && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return windows.shapeUpdates().size() >= count;
}

using OverlayShapeTest = InkoraFixture;

TEST_F(OverlayShapeTest, PaintedRegionHoldsExactlyThePixelsWithAlphaInsideTheRectangle)
{
    QImage image(40, 30, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.fillRect(QRect(5, 5, 10, 4), Qt::red);
    painter.fillRect(QRect(20, 6, 3, 2), QColor(0, 0, 0, 1)); // faint ink still counts
    painter.end();

    EXPECT_TRUE(sameArea(inkora::paintedRegion(image, image.rect()),
                         QRegion(QRect(5, 5, 10, 4)) + QRegion(QRect(20, 6, 3, 2))));
    // Only the asked rectangle is read, and a rectangle past the image is cut to it.
    EXPECT_TRUE(sameArea(inkora::paintedRegion(image, QRect(10, 0, 11, 7)),
                         QRegion(QRect(10, 5, 5, 2)) + QRegion(20, 6, 1, 1)));
    EXPECT_TRUE(inkora::paintedRegion(image, QRect(30, 20, 50, 50)).isEmpty());
    EXPECT_TRUE(inkora::paintedRegion(image, QRect(0, 20, 40, 10)).isEmpty());
}

TEST_F(OverlayShapeTest, ACompositingManagerThatStopsOrStartsWhileShownShapesOrUnshapesTheOverlay)
{
    platform::FakeWindowSystem &windows = *fakes().windowSystem;
    InkWindow window;
    window.ink = {QRect(10, 10, 20, 5)};
    window.setGeometry(0, 0, 100, 80);
    auto *shape = new inkora::OverlayShape(window); // child of the window
    window.show();
    QCoreApplication::processEvents();
    EXPECT_FALSE(shape->isShaped());
    EXPECT_FALSE(windows.windowShape(&window));
    EXPECT_FALSE(windows.isCatchingPointer(&window));

    // Stopped: only the ink stays visible, and the pointer is still taken all over the window.
    windows.setCompositing(false);
    EXPECT_TRUE(shape->isShaped());
    ASSERT_TRUE(windows.windowShape(&window));
    EXPECT_TRUE(sameArea(*windows.windowShape(&window), QRegion(10, 10, 20, 5)));
    EXPECT_TRUE(windows.isCatchingPointer(&window));

    // New ink joins the shape with the next frame, from the painted rectangle alone.
    const qsizetype before = windows.shapeUpdates().size();
    window.ink << QRect(50, 40, 8, 8);
    window.update(QRect(50, 40, 8, 8));
    ASSERT_TRUE(shapeUpdatesReach(windows, before + 1));
    EXPECT_TRUE(sameArea(windows.shapeUpdates().last().dirty, QRegion(50, 40, 8, 8)));
    EXPECT_TRUE(sameArea(*windows.windowShape(&window), QRegion(10, 10, 20, 5) + QRegion(50, 40, 8, 8)));

    // Started again: plainly transparent, no catcher, and painting no longer touches the shape.
    windows.setCompositing(true);
    EXPECT_FALSE(shape->isShaped());
    EXPECT_FALSE(windows.windowShape(&window));
    EXPECT_FALSE(windows.isCatchingPointer(&window));
    const qsizetype unshaped = windows.shapeUpdates().size();
    window.ink << QRect(70, 10, 4, 4);
    window.update();
    EXPECT_FALSE(shapeUpdatesReach(windows, unshaped + 1));

    // Stopped while hidden: shown again, it shows all its ink and takes the pointer.
    window.hide();
    windows.setCompositing(false);
    EXPECT_TRUE(shape->isShaped());
    EXPECT_FALSE(windows.isCatchingPointer(&window));
    window.show();
    EXPECT_TRUE(sameArea(*windows.windowShape(&window),
                         QRegion(10, 10, 20, 5) + QRegion(50, 40, 8, 8) + QRegion(70, 10, 4, 4)));
    EXPECT_TRUE(windows.isCatchingPointer(&window));
}

} // namespace
