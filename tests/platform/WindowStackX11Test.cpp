#include "platform/Services.h"
#include "platform/WindowStack.h"
#include "platform/linux/XcbWindowSystem.h"
#include "tests/support/InkoraFixture.h"
#include "tests/support/WaitFor.h"
#include "tests/support/XcbWindowProbe.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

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
