/*
 * Checks DirectFrames, which during a stroke paints frames straight onto a window surface rather
 * than through Qt's repaint. It falls back to Qt's way where another visible widget paints over
 * the area or no surface takes the frame. The fixture builds a translucent 400 by 300 window with
 * a 300 by 200 canvas at (10, 20). Its DirectFrames fills each region red, and its surface factory
 * makes a FakeSurface that records every put. A stroke lasts as long as a DirectFrames::Engaged,
 * and putNotHandedBack holds what went straight out until Qt repaints it.
 */
#include "canvas/DirectFrames.h"

#include "platform/WindowSurface.h"
#include "tests/support/InkoraFixture.h"

#include <QPaintEvent>
#include <QPainter>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <memory>
#include <optional>
#include <vector>

using inkora::DirectFrames;

namespace {

/// Keeps the frames put on it; refuses a frame while `busy`.
class FakeSurface final : public platform::WindowSurface
{
public:
    // Returns null while busy, refusing the frame. Otherwise it makes a picture the size of the
    // bounds at the given pixel ratio and a painter on it; begun counts both kinds of call.
    QPainter *beginFrame(const QRect &bounds, qreal ratio) override
    {
        ++begun;
        if (busy)
            return nullptr;
        bounds_ = bounds;
        picture = QImage(bounds.size(), QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::green); // what lay in the segment before
        picture.setDevicePixelRatio(ratio);
        painter = std::make_unique<QPainter>(&picture);
        return painter.get();
    }
    void endFrame(const QRegion &areas) override
    {
        // The painter is ended before the picture is kept, so the kept picture holds everything
        // painted in the frame.
        painter.reset();
        puts.push_back({bounds_, areas, picture});
    }

    struct Put
    {
        QRect bounds;
        QRegion areas;
        QImage picture;
    };
    std::vector<Put> puts;
    QImage picture;
    std::unique_ptr<QPainter> painter; // on the picture, from the frame's beginning to its end
    QRect bounds_;
    int begun = 0;
    bool busy = false;
};

/// Keeps the regions Qt repaints.
class Canvas final : public QWidget
{
public:
    using QWidget::QWidget;
    QRegion repainted;

protected:
    // Accumulates every region Qt repaints, so tests can tell whether a frame went through Qt.
    void paintEvent(QPaintEvent *event) override { repainted += event->region(); }
};

class DirectFramesTest : public InkoraFixture
{
protected:
    void SetUp() override
    {
        InkoraFixture::SetUp();
        window.setAttribute(Qt::WA_TranslucentBackground);
        window.resize(400, 300);
        canvas = new Canvas(&window); // child of the window
        canvas->setGeometry(10, 20, 300, 200);
        frames = std::make_unique<DirectFrames>(
            *canvas,
            [this](QPainter &painter, const QRegion &region, const QTransform &toPicture) {
                painted.push_back(region);
                // Red over the region, in canvas pixels: the transform must land it on the picture's pixels.
                painter.save();
                painter.setTransform(toPicture);
                for (const QRect &area : region)
                    painter.fillRect(area, Qt::red);
                painter.restore();
            },
            [this](QWidget &w) -> std::unique_ptr<platform::WindowSurface> {
                ++surfacesMade;
                // The surface is asked for on the top-level window, not the canvas.
                EXPECT_EQ(&w, &window);
                auto made = std::make_unique<FakeSurface>();
                // A raw pointer for inspection; the surface itself belongs to frames.
                surface = made.get();
                return made;
            });
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // Waits for the first real paint, then clears the record so later checks see only repaints
        // the tests cause.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !canvas->repainted.isEmpty(); }));
        canvas->repainted = QRegion();
    }

    void TearDown() override
    {
        // frames goes first because it owns the surface the fixture still points at.
        frames.reset();
        InkoraFixture::TearDown();
    }

    /// Waits until Qt repainted the region of the canvas.
    bool repaintedThrough(const QRegion &region)
    {
        // Subtracting what was repainted leaves nothing once every part of the region has been
        // repainted.
        return QTest::qWaitFor([&] { return (region - canvas->repainted).isEmpty(); });
    }

    QWidget window;
    Canvas *canvas = nullptr; // child of the window
    std::unique_ptr<DirectFrames> frames;
    FakeSurface *surface = nullptr; // owned by frames
    int surfacesMade = 0;
    std::vector<QRegion> painted;
};

TEST_F(DirectFramesTest, AStrokesFramesArePutOnceEachAndHandedBackToQtWhenItEnds)
{
    // The first region's bounding rect runs from (5, 5) to (35, 30), so it is 30 by 25. With the
    // canvas offset (10, 20), the surface bounds below become (15, 25, 30, 25).
    const QRegion first = QRegion(QRect(5, 5, 20, 10)) + QRect(15, 10, 20, 20);
    const QRect second(100, 50, 30, 30);
    {
        const DirectFrames::Engaged stroke(*frames);
        ASSERT_TRUE(frames->paintFrame(first));
        ASSERT_TRUE(frames->paintFrame(second));
        ASSERT_EQ(surfacesMade, 1) << "one surface for the window, kept between frames";
        ASSERT_EQ(surface->puts.size(), 2u);
        // In the window's pixels: the canvas lies at (10, 20).
        EXPECT_EQ(surface->puts[0].bounds, QRect(15, 25, 30, 25));
        EXPECT_EQ(surface->puts[0].areas, first.translated(10, 20)) << "only the region, not its bounds";
        EXPECT_EQ(surface->puts[1].areas, QRegion(second.translated(10, 20)));
        const QImage &picture = surface->puts[0].picture;
        // Picture pixel (0, 0) is canvas pixel (5, 5) in the first rect. Pixel (29, 24) is canvas
        // pixel (34, 29), inside the second rect, which covers x 15 to 34 and y 10 to 29.
        EXPECT_EQ(picture.pixelColor(0, 0), QColor(Qt::red)) << "the region's corner is the picture's";
        EXPECT_EQ(picture.pixelColor(29, 24), QColor(Qt::red));
        EXPECT_EQ(painted.front(), first);
        EXPECT_EQ(frames->putNotHandedBack(), first + second);
        // Gives Qt a chance to repaint, so an empty record shows that none was queued for the
        // direct frames.
        QCoreApplication::processEvents();
        EXPECT_TRUE(canvas->repainted.isEmpty()) << "Qt does not repaint a frame that went straight to the window";
    }
    // Leaving the scope ends the stroke, which hands the put region back and has Qt repaint it.
    EXPECT_TRUE(frames->putNotHandedBack().isEmpty());
    EXPECT_TRUE(repaintedThrough(first + second))
        << "Qt's backing store is brought up to date where frames went around it";
}

TEST_F(DirectFramesTest, AFrameGoesQtsWayWhereAnotherWidgetPaintsOrNoSurfaceTakesIt)
{
    const QRect area(50, 50, 40, 40); // canvas pixels; (60, 70) in the window
    const struct
    {
        const char *what;
        std::function<void()> arrange;
        bool direct;
    } cases[] = {
        {"nothing else there", [] {}, true},
        {"a child of the canvas over the area",
         [&] {
             auto *child = new QWidget(canvas); // child of the canvas
             child->setGeometry(70, 70, 10, 10);
             child->show();
         },
         false},
        {"a child of the canvas elsewhere",
         [&] {
             auto *child = new QWidget(canvas); // child of the canvas
             child->setGeometry(150, 150, 10, 10);
             child->show();
         },
         true},
        {"a sibling over the area",
         [&] {
             auto *sibling = new QWidget(&window); // child of the window
             sibling->setGeometry(80, 80, 50, 50);
             sibling->show();
         },
         false},
        {"a sibling over the area that paints nothing",
         [&] {
             auto *probe = new QWidget(&window); // child of the window
             probe->setProperty(DirectFrames::kPaintsNothing, true);
             probe->setGeometry(window.rect());
             probe->show();
         },
         true},
        {"a hidden sibling over the area",
         [&] {
             auto *sibling = new QWidget(&window); // child of the window
             sibling->setGeometry(80, 80, 50, 50);
         },
         true},
        {"the canvas hidden", [&] { canvas->hide(); }, false},
        {"every segment still read", [&] { surface->busy = true; }, false},
    };
    for (const auto &c : cases) {
        // A fresh window each time: what one case adds stays out of the next.
        for (QObject *child : canvas->children())
            delete child;
        for (QObject *child : window.children()) {
            if (child != canvas && child->isWidgetType())
                delete child;
        }
        canvas->show();
        // After the first case the surface exists and may still be marked busy by the last case
        // that used it.
        if (surface)
            surface->busy = false;
        const DirectFrames::Engaged stroke(*frames);
        // This 1 by 1 frame makes the surface before the case arranges anything, so the busy case
        // has a surface to mark.
        ASSERT_TRUE(frames->paintFrame(QRect(0, 0, 1, 1))) << c.what << ": the surface is made";
        // Each arrangement happens after the stroke began, so paintFrame has to notice it at the
        // next frame.
        c.arrange();
        EXPECT_EQ(frames->paintFrame(area), c.direct) << c.what;
    }
}

// What lies around the canvas is learnt once, not at every frame: a widget that shows, moves or hides in the
// middle of a stroke still decides the very next frame.
TEST_F(DirectFramesTest, AWidgetThatComesOrGoesDuringAStrokeDecidesTheNextFrame)
{
    const QRect area(50, 50, 40, 40);     // canvas pixels; (60, 70) in the window
    auto *sibling = new QWidget(&window); // child of the window
    sibling->setGeometry(80, 80, 50, 50);
    sibling->show();
    sibling->hide();
    auto *child = new QWidget(canvas); // child of the canvas
    child->setGeometry(200, 150, 10, 10);
    child->show();
    // The stroke starts with the sibling hidden and the child far from the area; each later frame
    // has to see the moves that follow.
    const DirectFrames::Engaged stroke(*frames);
    ASSERT_TRUE(frames->paintFrame(area));
    sibling->show();
    EXPECT_FALSE(frames->paintFrame(area)) << "a sibling shown over the area";
    sibling->hide();
    EXPECT_TRUE(frames->paintFrame(area)) << "the sibling hidden again";
    child->move(60, 60);
    EXPECT_FALSE(frames->paintFrame(area)) << "a child of the canvas moved over the area";
    child->move(200, 150);
    EXPECT_TRUE(frames->paintFrame(area)) << "the child moved away";
}

TEST_F(DirectFramesTest, NoFrameGoesAroundQtBetweenStrokesOrWithoutASurface)
{
    // Outside any Engaged, the frame is refused before any surface is asked for.
    EXPECT_FALSE(frames->paintFrame(QRect(0, 0, 10, 10)));
    EXPECT_EQ(surfacesMade, 0) << "no surface is asked for outside a stroke";

    // A factory that returns no surface; the paint callback fails the test if DirectFrames paints
    // anyway.
    DirectFrames without(
        *canvas, [](QPainter &, const QRegion &, const QTransform &) { ADD_FAILURE() << "nothing to paint into"; },
        [](QWidget &) { return nullptr; });
    const DirectFrames::Engaged stroke(without);
    EXPECT_FALSE(without.paintFrame(QRect(0, 0, 10, 10)));
    // With no surface nothing was put, so nothing waits to be handed back.
    EXPECT_TRUE(without.putNotHandedBack().isEmpty());
}

TEST_F(DirectFramesTest, WhatWasPutIsHandedBackWhenTheWindowMayShowItsBackingStoreAndFramesGoOn)
{
    const struct
    {
        const char *what;
        std::function<void()> act;
    } cases[] = {
        {"an expose",
         [&] {
             // An expose sent to the window handle, as the platform would send one when the window
             // must be shown again.
             QExposeEvent expose(QRegion(window.rect()));
             QCoreApplication::sendEvent(window.windowHandle(), &expose);
         }},
        {"a resize", [&] { canvas->resize(310, 200); }},
        {"a hide", [&] { canvas->hide(); }},
    };
    for (const auto &c : cases) {
        canvas->show();
        canvas->repainted = QRegion();
        const DirectFrames::Engaged stroke(*frames);
        const QRect area(30, 30, 20, 20);
        ASSERT_TRUE(frames->paintFrame(area)) << c.what;
        c.act();
        EXPECT_TRUE(frames->putNotHandedBack().isEmpty()) << c.what;
        // A hidden canvas is not repainted, so the repaint and later-frame checks apply only to
        // the expose and resize cases.
        if (canvas->isVisible()) {
            EXPECT_TRUE(repaintedThrough(area)) << c.what;
            EXPECT_TRUE(frames->paintFrame(area)) << c.what << ": later frames still go straight to the window";
        }
    }
}

} // namespace
