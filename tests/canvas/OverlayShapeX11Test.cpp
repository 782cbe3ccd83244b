#include "canvas/OverlayShape.h"
#include "platform/fake/FakeServices.h"
#include "platform/fake/FakeWindowSystem.h"
#include "tests/support/InkoraFixture.h"

#include <QCoreApplication>
#include <QPainter>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

bool sameArea(const QRegion &a, const QRegion &b)
{
    return a.xored(b).isEmpty();
}

class InkWidget final : public QWidget
{
public:
    using QWidget::QWidget;
    QList<QRect> ink;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        for (const QRect &rect : ink)
            painter.fillRect(rect, Qt::red);
    }
};

// A real X11 backing store with alpha, so that the shape is taken from the pixels Qt is about to put on the screen;
// the window system is the fake one, to read the shape at any moment.
using OverlayShapeX11Test = InkoraFixture;

TEST_F(OverlayShapeX11Test, TheShapeFollowsARepaintBeforeItsPixelsReachTheScreen)
{
    // Without a compositing manager the overlay's clear pixels show black: ink that goes away must leave the shape
    // in the repaint that takes it away, not a turn of the event loop later.
    platform::FakeWindowSystem &windows = *fakes().windowSystem;
    windows.setCompositing(false);
    InkWidget window;
    window.setWindowFlags(Qt::FramelessWindowHint);
    window.setAttribute(Qt::WA_TranslucentBackground);
    window.ink = {QRect(10, 10, 20, 5), QRect(50, 40, 8, 8)};
    window.setGeometry(0, 0, 100, 80);
    auto *shape = new inkora::OverlayShape(window);
    ASSERT_TRUE(shape->isShaped());
    auto *child = new InkWidget(&window); // comes after the shape's own child and still paints before it is read
    child->setGeometry(60, 0, 40, 30);
    child->ink = {QRect(5, 5, 10, 10)};
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QCoreApplication::processEvents();
    ASSERT_TRUE(windows.windowShape(&window));
    const QRegion childInk(65, 5, 10, 10);
    EXPECT_TRUE(sameArea(*windows.windowShape(&window), QRegion(10, 10, 20, 5) + QRegion(50, 40, 8, 8) + childInk));

    window.ink = {QRect(10, 10, 20, 5), QRect(20, 60, 6, 6)}; // one stroke goes, another comes
    window.repaint(QRect(0, 30, 100, 50));
    EXPECT_TRUE(sameArea(*windows.windowShape(&window), QRegion(10, 10, 20, 5) + QRegion(20, 60, 6, 6) + childInk));
    child->ink.clear();
    child->repaint();
    EXPECT_TRUE(sameArea(*windows.windowShape(&window), QRegion(10, 10, 20, 5) + QRegion(20, 60, 6, 6)));

    // The frame after finds nothing left to do.
    const qsizetype updates = windows.shapeUpdates().size();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(windows.shapeUpdates().size(), updates);
}

} // namespace
