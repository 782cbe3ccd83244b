/*
 * Checks platform::XcbScreenGrabber on a display with a compositing manager. grabArea takes what
 * the screen shows. grabBelowWindow takes what lies under a given window, with that window or
 * without it. grabBelowWindowLeavingOut also drops other windows of ours, and grabberForWorker
 * gives a grabber that is used on another thread. Each test shows windows of known colours: a blue
 * window beneath, a StrokeWindow with a red diagonal, or a ShadeWindow with white glass. Because
 * the compositing manager paints later, each test polls with qWaitFor for up to 10 s and then
 * checks pixels by colour thresholds. Areas are global; a pixel in an image is relative to the
 * area's top-left.
 */
#include "platform/linux/XcbScreenGrabber.h"

#include "tests/support/InkoraFixture.h"

#include <QGuiApplication>
#include <QPainter>
#include <QTest>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <thread>

namespace {

// A translucent window showing only a thick red stroke across its diagonal, like a drawing on the overlay.
class StrokeWindow final : public QWidget
{
public:
    // Frameless, on top and with a translucent background, so that off the stroke the compositing
    // manager shows whatever is beneath.
    StrokeWindow()
    {
        setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        setAttribute(Qt::WA_TranslucentBackground);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // Source mode writes the transparent fill as it is instead of blending it, which leaves
        // every pixel off the stroke at alpha 0. The 16-pixel red pen then runs from (0, 0) to
        // (width, height).
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(rect(), Qt::transparent);
        painter.setPen(QPen(Qt::red, 16));
        painter.drawLine(0, 0, width(), height());
    }
};

// Like the flashlight with its glass: a half-clear shade with an opaque picture in it.
class ShadeWindow final : public QWidget
{
public:
    // The glass is in the window's own coordinates; the test translates its global rectangle by
    // the window's position.
    explicit ShadeWindow(const QRect &glass) : m_glass(glass)
    {
        setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        setAttribute(Qt::WA_TranslucentBackground);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        // Alpha 128 makes the shade half-clear; the glass inside it is opaque white.
        painter.fillRect(rect(), QColor(0, 0, 0, 128));
        painter.fillRect(m_glass, Qt::white);
    }

private:
    QRect m_glass;
};

// True only when the root has _XROOTPMAP_ID with a PIXMAP value. With only_if_exists set to 1, a
// name the server does not know gives XCB_ATOM_NONE, and the atom is not created.
bool publishesDesktopPicture(xcb_connection_t *c, xcb_window_t root)
{
    const QByteArray name("_XROOTPMAP_ID");
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, uint16_t(name.size()), name.constData()), nullptr), &std::free);
    if (!atom || atom->atom == XCB_ATOM_NONE)
        return false;
    // Offset 0 and length 1, counted in 32-bit units, are enough to tell whether a value is there.
    const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> property(
        xcb_get_property_reply(c, xcb_get_property(c, 0, root, atom->atom, XCB_ATOM_PIXMAP, 0, 1), nullptr),
        &std::free);
    return property && xcb_get_property_value_length(property.get()) > 0;
}

bool isRed(QColor c)
{
    // One channel above 200 and the other two below 80: (255, 0, 0) and (220, 60, 40) count as
    // red, (128, 0, 0) does not.
    return c.red() > 200 && c.green() < 80 && c.blue() < 80;
}

bool isBlue(QColor c)
{
    return c.blue() > 200 && c.red() < 80 && c.green() < 80;
}

bool hasRed(const QImage &image)
{
    // Returns at the first red pixel; an empty image gives false.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (isRed(image.pixelColor(x, y)))
                return true;
    return false;
}

// A plain blue window of another program's kind at (100, 100), 200 x 200, for the overlays to lie over.
void showBlueWindowBeneath(QWidget &beneath)
{
    // The palette's Window colour, with auto-fill, makes Qt paint the whole window blue.
    beneath.setWindowFlags(Qt::FramelessWindowHint);
    QPalette palette;
    palette.setColor(QPalette::Window, Qt::blue);
    beneath.setPalette(palette);
    beneath.setAutoFillBackground(true);
    beneath.setGeometry(100, 100, 200, 200);
    beneath.show();
}

} // namespace

class XcbScreenGrabberTest : public InkoraFixture
{
};

TEST_F(XcbScreenGrabberTest, BelowAnOverlayShowsTheWindowBeneathAndNoneOfTheStroke)
{
    const std::unique_ptr<platform::XcbScreenGrabber> grabber = platform::XcbScreenGrabber::create();
    ASSERT_TRUE(grabber);
    // Every check below rests on a compositing manager; without one the test stops here.
    ASSERT_TRUE(grabber->hasCompositingManager());

    QWidget beneath;
    showBlueWindowBeneath(beneath);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&beneath));
    // Global (150, 150) lies on the stroke and on the window beneath; in the grabbed area it is (100, 100).
    const QRect area(50, 50, 300, 300);
    QImage before;
    // Polled until the blue window shows. The image is kept as the reference for the
    // pixel-by-pixel comparison further on.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            before = grabber->grabArea(area);
            return !before.isNull() && isBlue(before.pixelColor(100, 100));
        },
        10000));
    StrokeWindow overlay;
    overlay.setGeometry(50, 50, 300, 300);
    overlay.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&overlay));

    const quint64 window = overlay.winId();
    QImage including, below;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            // With true the overlay itself is included, so (100, 100) is the red stroke; with
            // false it is the blue window under the stroke.
            including = grabber->grabBelowWindow(window, true, area);
            below = grabber->grabBelowWindow(window, false, area);
            return !including.isNull() && !below.isNull() && isRed(including.pixelColor(100, 100)) &&
                   isBlue(below.pixelColor(100, 100));
        },
        10000));
    ASSERT_EQ(below.size(), area.size());
    EXPECT_FALSE(hasRed(below));
    // Not even the stroke's soft edge: over the window beneath every pixel is the window's own.
    int changed = 0;
    // Image rows and columns 50 to 249 are global 100 to 299, exactly the blue window's 200 x 200.
    // The mask keeps the 24 bits of colour and ignores the byte above.
    for (int y = 50; y < 250; ++y)
        for (int x = 50; x < 250; ++x)
            changed += (below.pixel(x, y) & 0xffffff) != (before.pixel(x, y) & 0xffffff) ? 1 : 0;
    EXPECT_EQ(changed, 0);
    // Global (250, 110) lies inside the blue window, far from the diagonal, where x equals y.
    EXPECT_TRUE(isBlue(below.pixelColor(200, 60)));  // beneath, off the stroke
    // Global (60, 330) lies outside the blue window.
    EXPECT_FALSE(isBlue(below.pixelColor(10, 280))); // beside the window beneath
    // An area the window beneath fills: its picture alone, across the stroke.
    const QImage inside = grabber->grabBelowWindow(window, false, QRect(120, 120, 60, 60));
    ASSERT_EQ(inside.size(), QSize(60, 60));
    for (const QPoint p : {QPoint(0, 0), QPoint(30, 30), QPoint(59, 59), QPoint(59, 0)})
        EXPECT_EQ(inside.pixel(p) & 0xffffff, before.pixel(p + QPoint(70, 70)) & 0xffffff) << p.x() << ", " << p.y();

    // The whole screen, our windows included, as the compositing manager shows it.
    QImage screen;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            // grabArea includes our overlay: red on the stroke at (100, 100), blue off it at (200,
            // 60).
            screen = grabber->grabArea(area);
            return !screen.isNull() && isRed(screen.pixelColor(100, 100)) && isBlue(screen.pixelColor(200, 60));
        },
        10000));
}

TEST_F(XcbScreenGrabberTest, WindowsOfOursLeftOutAreNotInTheImageThoughStackedBelow)
{
    const std::unique_ptr<platform::XcbScreenGrabber> grabber = platform::XcbScreenGrabber::create();
    ASSERT_TRUE(grabber);
    ASSERT_TRUE(grabber->hasCompositingManager());
    QWidget beneath;
    showBlueWindowBeneath(beneath);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&beneath));
    // A tool bar of ours that ended up below the overlay, over the window beneath.
    QWidget panel(nullptr, Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
    QPalette palette;
    palette.setColor(QPalette::Window, Qt::red);
    panel.setPalette(palette);
    panel.setAutoFillBackground(true);
    panel.setGeometry(120, 120, 60, 60);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    StrokeWindow overlay;
    overlay.setGeometry(50, 50, 300, 300);
    overlay.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&overlay));
    overlay.raise();

    const QRect area(50, 50, 300, 300);
    const QPoint onPanel(100, 100); // global (150, 150): the panel, under the overlay's stroke
    const quint64 window = overlay.winId();
    QImage with, without;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            with = grabber->grabBelowWindow(window, false, area);
            // Leaving out the panel's window id turns its red at onPanel into the blue beneath.
            without = grabber->grabBelowWindowLeavingOut(window, false, area, {quint64(panel.winId())});
            return !with.isNull() && !without.isNull() && isRed(with.pixelColor(onPanel)) &&
                   isBlue(without.pixelColor(onPanel));
        },
        10000))
        << "below the overlay the panel shows unless it is left out";
    // No red anywhere, so neither the stroke nor the panel is in the image.
    EXPECT_FALSE(hasRed(without));
    EXPECT_TRUE(isBlue(without.pixelColor(200, 60))) << "the rest as before";
}

TEST_F(XcbScreenGrabberTest, AWorkersGrabberSeesOnItsOwnThreadWhatThisOneSees)
{
    const std::unique_ptr<platform::XcbScreenGrabber> grabber = platform::XcbScreenGrabber::create();
    ASSERT_TRUE(grabber);
    ASSERT_TRUE(grabber->hasCompositingManager());
    QWidget beneath;
    showBlueWindowBeneath(beneath);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&beneath));
    StrokeWindow overlay;
    overlay.setGeometry(50, 50, 300, 300);
    overlay.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&overlay));
    const quint64 window = overlay.winId();
    const QRect area(50, 50, 300, 300);
    QImage below, including;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            below = grabber->grabBelowWindow(window, false, area);
            including = grabber->grabBelowWindow(window, true, area);
            return !below.isNull() && !including.isNull() && isBlue(below.pixelColor(100, 100)) &&
                   isRed(including.pixelColor(100, 100));
        },
        10000));

    // The worker grabber is used only on the std::thread, and its images are read only after
    // join().
    std::unique_ptr<platform::ScreenGrabber> worker = grabber->grabberForWorker();
    ASSERT_TRUE(worker);
    QImage workerBelow, workerIncluding;
    std::thread([&] {
        workerBelow = worker->grabBelowWindow(window, false, area);
        workerIncluding = worker->grabBelowWindow(window, true, area);
    }).join();
    worker.reset(); // closes its connection
    ASSERT_FALSE(workerBelow.isNull());
    ASSERT_FALSE(workerIncluding.isNull());
    // Converted to RGB32 so that only colour is compared, whatever formats the two grabbers give.
    EXPECT_EQ(workerBelow.convertToFormat(QImage::Format_RGB32), below.convertToFormat(QImage::Format_RGB32));
    EXPECT_EQ(workerIncluding.convertToFormat(QImage::Format_RGB32), including.convertToFormat(QImage::Format_RGB32));
    EXPECT_FALSE(grabber->grabBelowWindow(window, false, area).isNull()) << "this one's connection stays open";
}

// Another program's window drawn by the server itself: its pixels carry 0 in the byte above the 24 bits of colour.
TEST_F(XcbScreenGrabberTest, AWindowDrawnWithoutAlphaKeepsItsColourBelowAnOverlay)
{
    const std::unique_ptr<platform::XcbScreenGrabber> grabber = platform::XcbScreenGrabber::create();
    ASSERT_TRUE(grabber);
    ASSERT_TRUE(grabber->hasCompositingManager());
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *c = x11->connection();
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t green = xcb_generate_id(c);
    // Values follow the order of the mask bits: XCB_CW_BACK_PIXEL comes before
    // XCB_CW_OVERRIDE_REDIRECT.
    const uint32_t values[] = {0x00ff00, 1}; // background pixel, override redirect
    xcb_create_window(c, XCB_COPY_FROM_PARENT, green, screen->root, 100, 100, 200, 200, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT,
                      values);
    xcb_map_window(c, green);
    // Nothing here waits for a reply, so the flush is what sends the requests.
    xcb_flush(c);
    StrokeWindow overlay;
    overlay.setGeometry(50, 50, 300, 300);
    overlay.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&overlay));

    const QRect area(50, 50, 300, 300);
    QImage below;
    // The result is kept rather than asserted at once, so the green window is destroyed even when
    // the wait fails. The assertion then names the colour that was seen.
    const bool shown = QTest::qWaitFor(
        [&] {
            below = grabber->grabBelowWindow(overlay.winId(), false, area);
            // (150, 60) is global (200, 110): inside the green window and off the stroke.
            return !below.isNull() && below.pixelColor(150, 60).green() > 200;
        },
        10000);
    xcb_destroy_window(c, green);
    xcb_flush(c);
    ASSERT_TRUE(shown) << (below.isNull() ? "no image" : below.pixelColor(150, 60).name().toStdString());
    EXPECT_EQ(below.pixelColor(150, 60), QColor(0, 255, 0));
    // (20, 150) is global (70, 200), left of the green window.
    EXPECT_NE(below.pixelColor(20, 150), QColor(0, 255, 0)) << "beside the window";
}

TEST_F(XcbScreenGrabberTest, WithTheWindowTheDesktopIsAsShownAndWindowsAboveAreLeftOut)
{
    const std::unique_ptr<platform::XcbScreenGrabber> grabber = platform::XcbScreenGrabber::create();
    ASSERT_TRUE(grabber);
    ASSERT_TRUE(grabber->hasCompositingManager());

    StrokeWindow overlay;
    overlay.setGeometry(50, 50, 300, 300);
    overlay.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&overlay));
    // Mapped later, so stacked above the overlay.
    QWidget above;
    above.setWindowFlags(Qt::FramelessWindowHint);
    QPalette palette;
    palette.setColor(QPalette::Window, Qt::blue);
    above.setPalette(palette);
    above.setAutoFillBackground(true);
    above.setGeometry(250, 250, 100, 100);
    above.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&above));

    // In the area: (100, 100) on the stroke, (10, 280) the bare desktop, (250, 250) on the stroke under the window
    // above and (290, 210) off it. The compositing manager paints a desktop that publishes no background in a colour
    // of its own.
    const QRect area(50, 50, 300, 300);
    QImage screen, including;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            screen = grabber->grabArea(area);
            including = grabber->grabBelowWindow(overlay.winId(), true, area);
            return !screen.isNull() && !including.isNull() && isRed(screen.pixelColor(100, 100)) &&
                   isBlue(screen.pixelColor(250, 250)) && isRed(including.pixelColor(100, 100));
        },
        10000));
    ASSERT_EQ(including.size(), area.size());
    EXPECT_EQ(including.pixel(10, 280), screen.pixel(10, 280)) << "the desktop as the screen shows it";
    // (250, 250) is global (300, 300), which is blue in screen. Red here means the window above is
    // left out and the stroke under it shows.
    EXPECT_TRUE(isRed(including.pixelColor(250, 250))) << "the window above is left out";
    // (290, 210) is global (340, 260): under the window above and off the stroke. It is expected
    // to be the same desktop colour as the bare point (10, 280).
    EXPECT_EQ(including.pixel(290, 210), screen.pixel(10, 280)) << "the desktop under the window above";
}

// A desktop that publishes no picture (one coloured with xsetroot, or none at all) shows in the compositing
// manager's colour; below a glass that covers all of it in the area, the capture is that colour, not black.
TEST_F(XcbScreenGrabberTest, ADesktopWithoutAPictureShowsInItsColourBelowAnOpaqueGlass)
{
    const std::unique_ptr<platform::XcbScreenGrabber> grabber = platform::XcbScreenGrabber::create();
    ASSERT_TRUE(grabber);
    ASSERT_TRUE(grabber->hasCompositingManager());
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *c = x11->connection();
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    // The test needs a root that publishes no picture, and stops otherwise.
    ASSERT_FALSE(publishesDesktopPicture(c, screen->root)) << "this display's desktop publishes a picture";

    // The glass covers the area; the shade around it covers the first point the desktop's colour is looked for at,
    // an eighth of a cell into the screen.
    const QRect glass(140, 120, 100, 100);
    QImage desktop;
    // The desktop's colour is taken before the overlay exists, to compare the capture under the
    // glass against.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            desktop = grabber->grabArea(glass);
            return !desktop.isNull();
        },
        10000));
    // At window position (40, 20), the glass translated by (-40, -20) lies at (100, 100) in the
    // window and covers the whole area.
    ShadeWindow overlay(glass.translated(-40, -20));
    overlay.setGeometry(40, 20, 300, 300);
    overlay.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&overlay));
    // Allows up to 3 per channel between the two colours.
    const auto near = [](QColor a, QColor b) {
        return std::abs(a.red() - b.red()) <= 3 && std::abs(a.green() - b.green()) <= 3 &&
               std::abs(a.blue() - b.blue()) <= 3;
    };
    QImage shown, below;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            shown = grabber->grabArea(glass);
            below = grabber->grabBelowWindow(overlay.winId(), false, glass);
            // White at (50, 50) on screen shows the glass is drawn; below must show the desktop's
            // colour there.
            return !shown.isNull() && !below.isNull() && shown.pixelColor(50, 50) == QColor(Qt::white) &&
                   near(below.pixelColor(50, 50), desktop.pixelColor(50, 50));
        },
        10000))
        << (below.isNull() ? "no image" : below.pixelColor(50, 50).name().toStdString()) << " for "
        << desktop.pixelColor(50, 50).name().toStdString();
    ASSERT_EQ(below.size(), glass.size());
    // The four corners of the area must all be the desktop's colour.
    for (const QPoint p : {QPoint(0, 0), QPoint(99, 0), QPoint(0, 99), QPoint(99, 99)})
        EXPECT_TRUE(near(below.pixelColor(p), desktop.pixelColor(p))) << p.x() << ", " << p.y();
}

TEST_F(XcbScreenGrabberTest, AreaOffTheScreenGivesNothing)
{
    const std::unique_ptr<platform::XcbScreenGrabber> grabber = platform::XcbScreenGrabber::create();
    ASSERT_TRUE(grabber);
    // Grabbing off the screen is expected to log a warning beginning with "ScreenGrabber:".
    log().expectWarning(QStringLiteral("ScreenGrabber:"));
    EXPECT_TRUE(grabber->grabArea(QRect(-500, -500, 100, 100)).isNull());
    EXPECT_TRUE(grabber->grabBelowWindow(1, false, QRect(-500, -500, 100, 100)).isNull());
    // The area runs from global (-10, -10) to (10, 10). It still gives a 20 x 20 image, and (2,
    // 2), which is global (-8, -8) off the screen, is black.
    const QImage partly = grabber->grabArea(QRect(-10, -10, 20, 20));
    ASSERT_EQ(partly.size(), QSize(20, 20));
    EXPECT_EQ(partly.pixelColor(2, 2), QColor(Qt::black)); // beyond the screen
}
