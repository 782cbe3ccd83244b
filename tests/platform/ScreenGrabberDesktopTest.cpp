#include "platform/linux/XcbScreenGrabber.h"
#include "tests/support/InkoraFixture.h"

#include <QGuiApplication>
#include <QTest>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace {

xcb_window_t inputFocus(xcb_connection_t *c)
{
    const std::unique_ptr<xcb_get_input_focus_reply_t, decltype(&std::free)> reply(
        xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr), &std::free);
    return reply ? reply->focus : xcb_window_t(XCB_NONE);
}

class ScreenGrabberDesktopTest : public InkoraFixture
{
};

} // namespace

// Without a compositing manager a capture below our window hides it for the moment; the window manager then gives
// the keyboard to the window beneath, and the overlay's keys (Escape) would go there.
TEST_F(ScreenGrabberDesktopTest, ACaptureThatHidesOurWindowGivesItTheKeyboardBack)
{
    const std::unique_ptr<platform::XcbScreenGrabber> grabber = platform::XcbScreenGrabber::create();
    ASSERT_TRUE(grabber);
    ASSERT_FALSE(grabber->hasCompositingManager()) << "this display has a window manager and no compositing";
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *c = x11->connection();

    QWidget beneath; // framed by the window manager, which focuses it when ours goes
    beneath.setGeometry(200, 200, 300, 200);
    beneath.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&beneath));
    QWidget overlay;
    overlay.setWindowFlags(Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
    overlay.setGeometry(0, 0, 800, 600);
    overlay.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&overlay));
    const auto window = xcb_window_t(overlay.winId());
    xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, window, XCB_CURRENT_TIME);
    xcb_flush(c);
    ASSERT_TRUE(QTest::qWaitFor([&] { return inputFocus(c) == window; }, 5000));

    const QImage image = grabber->grabBelowWindow(window, false, QRect(250, 250, 100, 100));
    ASSERT_FALSE(image.isNull());

    QTest::qWait(500); // the window manager's own focus change would have come by now: none must
    EXPECT_EQ(inputFocus(c), window);
}
