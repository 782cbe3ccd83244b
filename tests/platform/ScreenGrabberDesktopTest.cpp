#include "platform/Dispatch.h"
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

// The capture waits a moment for the uncovered windows to repaint, and what the main queue holds runs in that wait: a
// window of ours hidden there (a shortcut that ends the picking, a phone's command) is not shown again by the capture.
TEST_F(ScreenGrabberDesktopTest, AWindowOfOursHiddenWhileTheCaptureWaitsStaysHidden)
{
    const std::unique_ptr<platform::XcbScreenGrabber> grabber = platform::XcbScreenGrabber::create();
    ASSERT_TRUE(grabber);
    ASSERT_FALSE(grabber->hasCompositingManager()) << "this display has a window manager and no compositing";
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *c = x11->connection();
    const auto flags = Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint;
    QWidget overlay;
    overlay.setWindowFlags(flags);
    overlay.setGeometry(0, 0, 800, 600);
    overlay.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&overlay));
    QWidget loupe; // above the overlay, so hidden for the capture
    loupe.setWindowFlags(flags);
    loupe.setGeometry(260, 260, 60, 60);
    loupe.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&loupe));
    loupe.raise();

    platform::DispatchQueue::main().async([&] { loupe.hide(); });
    const QImage image = grabber->grabBelowWindow(xcb_window_t(overlay.winId()), false, QRect(250, 250, 100, 100));

    ASSERT_FALSE(image.isNull());
    ASSERT_FALSE(loupe.isVisible()) << "the block ran in the capture's wait";
    const auto mapState = [&](const QWidget &widget) {
        const std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, xcb_window_t(widget.winId())), nullptr),
            &std::free);
        return attributes ? int(attributes->map_state) : -1;
    };
    EXPECT_EQ(mapState(loupe), XCB_MAP_STATE_UNMAPPED) << "the capture mapped the hidden window again";
    EXPECT_EQ(mapState(overlay), XCB_MAP_STATE_VIEWABLE) << "the window it hid for the moment is back";
}

// A tray holds our status icon inside a window of its own: that window is another program's, and a capture that hid
// it for the moment would hide the panel, which its window manager may then place anew where the pointer stands.
TEST_F(ScreenGrabberDesktopTest, ACaptureLeavesTheTrayThatHoldsOurIconAlone)
{
    const std::unique_ptr<platform::XcbScreenGrabber> grabber = platform::XcbScreenGrabber::create();
    ASSERT_TRUE(grabber);
    ASSERT_FALSE(grabber->hasCompositingManager()) << "this display has a window manager and no compositing";
    QWidget overlay;
    overlay.setWindowFlags(Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
    overlay.setGeometry(0, 0, 800, 600);
    overlay.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&overlay));

    // The tray, of another connection, above the overlay, and our icon embedded in it.
    const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> other(xcb_connect(nullptr, nullptr),
                                                                             &xcb_disconnect);
    ASSERT_FALSE(xcb_connection_has_error(other.get()));
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(other.get())).data;
    const xcb_window_t tray = xcb_generate_id(other.get());
    const std::uint32_t values[] = {screen->white_pixel, 1, XCB_EVENT_MASK_STRUCTURE_NOTIFY};
    xcb_create_window(other.get(), XCB_COPY_FROM_PARENT, tray, screen->root, 500, 0, 100, 30, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
    xcb_map_window(other.get(), tray);
    xcb_flush(other.get());
    QWidget icon;
    icon.setWindowFlags(Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
    icon.setGeometry(0, 0, 22, 22);
    icon.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&icon));
    xcb_reparent_window(other.get(), xcb_window_t(icon.winId()), tray, 4, 4);
    xcb_flush(other.get());
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
                xcb_query_tree_reply(x11->connection(), xcb_query_tree(x11->connection(), xcb_window_t(icon.winId())),
                                     nullptr),
                &std::free);
            return tree && tree->parent == tray;
        },
        5000));
    const auto drain = [&] {
        bool unmapped = false;
        while (xcb_generic_event_t *event = xcb_poll_for_event(other.get())) {
            unmapped = unmapped || (event->response_type & 0x7f) == XCB_UNMAP_NOTIFY;
            std::free(event);
        }
        return unmapped;
    };
    (void)drain();

    // As a snapshot asks, with every other window of ours left out.
    const QImage image = grabber->grabBelowWindowLeavingOut(xcb_window_t(overlay.winId()), false,
                                                            QRect(250, 250, 100, 100), {quint64(icon.winId())});
    ASSERT_FALSE(image.isNull());
    std::free(
        xcb_get_input_focus_reply(other.get(), xcb_get_input_focus(other.get()), nullptr)); // all it was sent has come
    EXPECT_FALSE(drain()) << "the capture hid the tray";
}
