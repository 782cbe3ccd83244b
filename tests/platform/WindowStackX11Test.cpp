#include "platform/Services.h"
#include "platform/WindowStack.h"
#include "platform/linux/XcbWindowSystem.h"
#include "tests/support/InkoraFixture.h"
#include "tests/support/WaitFor.h"
#include "tests/support/XcbWindowProbe.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstring>
#include <memory>
#include <optional>
#include <vector>

// The stack of our override-redirect windows on an X server, as the X server tells it: no window manager stacks such
// windows, so what the stack does not order stays wherever the last raise left it.
namespace {

using platform::WindowStack;

/// An override-redirect window of ours, as the overlay and the tool bar are.
std::unique_ptr<QWidget> floatingWindow(const QRect &frame)
{
    auto window = std::make_unique<QWidget>(nullptr, Qt::Window | Qt::FramelessWindowHint |
                                                         Qt::X11BypassWindowManagerHint | Qt::WindowStaysOnTopHint);
    window->setGeometry(frame);
    return window;
}

/// A window of another program, made on a connection of its own; its class says whose it is.
class ForeignWindow final
{
public:
    explicit ForeignWindow(const QByteArray &windowClass, bool mapped = true)
    {
        m_connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(m_connection))
            return;
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        m_id = xcb_generate_id(m_connection);
        const std::uint32_t values[] = {1};
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_id, screen->root, 0, 0, 200, 200, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT, values);
        const QByteArray instanceAndClass = windowClass.toLower() + '\0' + windowClass + '\0';
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_id, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                            std::uint32_t(instanceAndClass.size()), instanceAndClass.constData());
        if (mapped)
            map();
        xcb_flush(m_connection);
    }
    ~ForeignWindow() { xcb_disconnect(m_connection); }
    ForeignWindow(const ForeignWindow &) = delete;
    ForeignWindow &operator=(const ForeignWindow &) = delete;

    [[nodiscard]] std::uint32_t id() const { return m_id; }
    void map()
    {
        xcb_map_window(m_connection, m_id);
        xcb_flush(m_connection);
    }
    void raise()
    {
        const std::uint32_t above[] = {XCB_STACK_MODE_ABOVE};
        xcb_configure_window(m_connection, m_id, XCB_CONFIG_WINDOW_STACK_MODE, above);
        xcb_flush(m_connection);
    }

private:
    xcb_connection_t *m_connection = nullptr;
    std::uint32_t m_id = 0;
};

class WindowStackX11Test : public InkoraFixture
{
protected:
    void SetUp() override
    {
        InkoraFixture::SetUp();
        platform::services().windowSystem = platform::XcbWindowSystem::create();
        ASSERT_TRUE(platform::services().windowSystem);
        ASSERT_TRUE(m_probe.isConnected());
    }

    /// The windows' places among the root's children, bottom first, once the X server has them in this order.
    bool stackedBottomFirst(const std::vector<std::uint32_t> &windows)
    {
        return waitFor(
            [&] {
                int last = -1;
                for (const std::uint32_t id : windows) {
                    const std::optional<XcbWindowProbe::Window> w = m_probe.window(id);
                    if (!w || !w->mapped || w->stackIndex <= last)
                        return false;
                    last = w->stackIndex;
                }
                return true;
            },
            5000);
    }
    static std::uint32_t idOf(const QWidget &window) { return std::uint32_t(window.winId()); }

    XcbWindowProbe m_probe;
    const QRect m_screen = QGuiApplication::primaryScreen()->geometry();
};

} // namespace

// The overlay raised by QWidget::raise(), as it was when a text edit started, goes over every window; the stack
// puts it back under those of higher levels, and in front of its own level only.
TEST_F(WindowStackX11Test, AWindowRaisedByItselfGoesBackUnderThoseOfHigherLevels)
{
    WindowStack &stack = WindowStack::shared();
    const auto overlay = floatingWindow(m_screen);
    const auto otherOverlay = floatingWindow(m_screen.adjusted(100, 100, 0, 0));
    const auto bar = floatingWindow(QRect(0, 100, 60, 446));
    for (QWidget *window : {overlay.get(), otherOverlay.get(), bar.get()})
        window->show();
    stack.setLevel(*overlay, 29);
    stack.setLevel(*otherOverlay, 29);
    stack.setLevelAbove(*bar, *overlay, 1);
    stack.orderFront(*otherOverlay);
    ASSERT_TRUE(stackedBottomFirst({idOf(*overlay), idOf(*otherOverlay), idOf(*bar)}));

    overlay->raise();
    EXPECT_TRUE(stackedBottomFirst({idOf(*otherOverlay), idOf(*overlay), idOf(*bar)}))
        << "the bar " << m_probe.window(idOf(*bar))->stackIndex << ", the raised overlay "
        << m_probe.window(idOf(*overlay))->stackIndex;
    EXPECT_EQ(stack.stackingOrder(), (QList<QWidget *>{otherOverlay.get(), overlay.get(), bar.get()}));
}

// Our helper program's indicator stands above our windows: our restacks stay under it, and go over another program's
// window that was raised. Raised over the indicator, the overlay would hide it until the helper raised it again.
TEST_F(WindowStackX11Test, OurWindowsStayUnderTheHelpersIndicatorAndGoOverOtherPrograms)
{
    WindowStack &stack = WindowStack::shared();
    ForeignWindow other("Browser");
    ForeignWindow indicator(QCoreApplication::applicationName().toUtf8() + "Helper");
    const auto overlay = floatingWindow(m_screen);
    const auto bar = floatingWindow(QRect(0, 100, 60, 446));
    overlay->show();
    bar->show();
    stack.setLevel(*overlay, 29);
    stack.setLevelAbove(*bar, *overlay, 1);
    // The indicator, made before them, lies above the other program's window: our first restack goes under it.
    ASSERT_TRUE(stackedBottomFirst({other.id(), idOf(*overlay), idOf(*bar), indicator.id()}));
    indicator.raise(); // as the helper does whenever another program's window went over it
    ASSERT_TRUE(stackedBottomFirst({idOf(*overlay), idOf(*bar), indicator.id()}));

    stack.orderFront(*overlay);
    EXPECT_TRUE(stackedBottomFirst({other.id(), idOf(*overlay), idOf(*bar), indicator.id()}))
        << "the indicator " << m_probe.window(indicator.id())->stackIndex << ", the bar "
        << m_probe.window(idOf(*bar))->stackIndex;

    other.raise();
    EXPECT_TRUE(stackedBottomFirst({other.id(), idOf(*overlay), idOf(*bar)})) << "ours go back over the other window";
}

// The helper stacks its indicator on top before it maps it, so that it shows above the overlay from its first frame.
// A restack of ours in between stays under it: mapped, it stands above our windows without being raised again.
TEST_F(WindowStackX11Test, OurWindowsStayUnderTheHelpersIndicatorStackedOnTopBeforeItMaps)
{
    WindowStack &stack = WindowStack::shared();
    ForeignWindow other("Browser");
    ForeignWindow indicator(QCoreApplication::applicationName().toUtf8() + "Helper", false);
    const auto overlay = floatingWindow(m_screen);
    overlay->show();
    stack.setLevel(*overlay, 29);
    ASSERT_TRUE(stackedBottomFirst({other.id(), idOf(*overlay)}));
    indicator.raise();
    ASSERT_TRUE(waitFor(
        [&] {
            const std::optional<XcbWindowProbe::Window> hidden = m_probe.window(indicator.id());
            const std::optional<XcbWindowProbe::Window> shown = m_probe.window(idOf(*overlay));
            return hidden && shown && hidden->stackIndex > shown->stackIndex;
        },
        5000));

    stack.orderFront(*overlay);
    indicator.map();
    EXPECT_TRUE(stackedBottomFirst({other.id(), idOf(*overlay), indicator.id()}))
        << "the indicator " << m_probe.window(indicator.id())->stackIndex << ", the overlay "
        << m_probe.window(idOf(*overlay))->stackIndex;
}

// Without a window manager a framed window of ours, raised first in a restack, goes over everything, the helper's
// indicator included: the overlay placed after it still goes under the indicator.
TEST_F(WindowStackX11Test, OurWindowsStayUnderTheHelpersIndicatorBehindAWindowOfOursRaisedOverIt)
{
    WindowStack &stack = WindowStack::shared();
    ForeignWindow indicator(QCoreApplication::applicationName().toUtf8() + "Helper");
    QWidget framed;
    framed.setGeometry(200, 200, 300, 200);
    framed.show();
    const auto overlay = floatingWindow(m_screen);
    overlay->show();
    stack.setLevel(framed, 0);
    stack.setLevel(*overlay, 29);
    indicator.raise();
    ASSERT_TRUE(stackedBottomFirst({idOf(*overlay), indicator.id()}));

    stack.orderFront(*overlay);
    ASSERT_TRUE(stackedBottomFirst({indicator.id(), idOf(framed)})) << "the framed window goes over everything";
    EXPECT_TRUE(stackedBottomFirst({idOf(*overlay), indicator.id()}))
        << "the indicator " << m_probe.window(indicator.id())->stackIndex << ", the overlay "
        << m_probe.window(idOf(*overlay))->stackIndex;
}
