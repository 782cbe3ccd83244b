#include "platform/linux/XcbWindowSystem.h"
#include "tests/support/ForeignWindows.h"
#include "tests/support/InkoraFixture.h"
#include "tests/support/WaitFor.h"

#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

// What the X server tells of other programs' windows. The display runs no window manager: a test names one on the
// root window itself, as a window manager does as it starts.
namespace {

constexpr char kCheckName[] = "_NET_SUPPORTING_WM_CHECK";

class XcbWindowSystemX11Test : public InkoraFixture
{
protected:
    void SetUp() override
    {
        InkoraFixture::SetUp();
        auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        ASSERT_TRUE(x11);
        m_connection = x11->connection();
        const xcb_setup_t *setup = xcb_get_setup(m_connection);
        m_root = xcb_setup_roots_iterator(setup).data->root;
        m_clientPart = ~setup->resource_id_mask;
        m_check = atomOf(kCheckName);
        ASSERT_NE(m_check, std::uint32_t(XCB_ATOM_NONE));
        m_system = platform::XcbWindowSystem::create();
        ASSERT_TRUE(m_system);
    }

    void TearDown() override
    {
        // The next tests on the display find no window manager named.
        if (m_connection) {
            xcb_delete_property(m_connection, m_root, m_check);
            xcb_flush(m_connection);
        }
        m_system.reset();
        InkoraFixture::TearDown();
    }

    /// Names `window` on the root window as the window manager's own, as a window manager does.
    void nameWindowManager(std::uint32_t window)
    {
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_root, m_check, XCB_ATOM_WINDOW, 32, 1, &window);
        std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }

    /// A window of `manager`'s that names itself, named on the root window: a running window manager's own.
    std::uint32_t runWindowManager(ForeignWindows &manager, bool mapped)
    {
        const std::uint32_t check = manager.create(mapped);
        manager.setProperty(check, kCheckName, XCB_ATOM_WINDOW, check);
        nameWindowManager(check);
        return check;
    }

    /// Once the client that made `gone` ended: the first window of the new client that the X server gives its part of
    /// the window ids, 0 when none gets it. Each new client takes the lowest part that is free: a few more than that
    /// one's come first where clients that ended meanwhile left lower parts free.
    std::uint32_t heirOf(std::uint32_t gone, std::vector<std::unique_ptr<ForeignWindows>> &clients)
    {
        while (clients.size() < 32) {
            clients.push_back(std::make_unique<ForeignWindows>());
            if (!clients.back()->isConnected())
                return 0;
            const std::uint32_t first = clients.back()->create(true);
            if ((first & m_clientPart) == (gone & m_clientPart))
                return first;
        }
        return 0;
    }

    [[nodiscard]] std::uint32_t atomOf(const char *name)
    {
        xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, std::uint16_t(std::strlen(name)), name), nullptr);
        const std::uint32_t found = atom ? atom->atom : XCB_ATOM_NONE;
        std::free(atom);
        return found;
    }

    /// Gives `window` the keyboard directly, as no window manager runs; whether the X server has it there.
    [[nodiscard]] bool focus(std::uint32_t window)
    {
        xcb_set_input_focus(m_connection, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
        xcb_get_input_focus_reply_t *reply =
            xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr);
        const bool there = reply && reply->focus == window;
        std::free(reply);
        return there;
    }

    [[nodiscard]] bool exists(std::uint32_t window)
    {
        xcb_generic_error_t *error = nullptr;
        std::free(
            xcb_get_window_attributes_reply(m_connection, xcb_get_window_attributes(m_connection, window), &error));
        const bool gone = error != nullptr;
        std::free(error);
        return !gone;
    }

    xcb_connection_t *m_connection = nullptr; // Qt's
    std::uint32_t m_root = 0;
    std::uint32_t m_clientPart = 0; // of a window id: the client that made it
    std::uint32_t m_check = 0;
    std::unique_ptr<platform::XcbWindowSystem> m_system;
};

// A window manager that ends with no successor leaves its window named on the root window, and the X server gives its
// part of the window ids to the next client that connects: that program's windows, one of them with the very id of
// the window manager's window, are not the desktop's.
TEST_F(XcbWindowSystemX11Test, OnlyTheWindowsOfARunningWindowManagerAreTheDesktopsOwn)
{
    auto manager = std::make_unique<ForeignWindows>();
    ASSERT_TRUE(manager->isConnected());
    const std::uint32_t check = runWindowManager(*manager, false);
    const std::uint32_t menu = manager->create(true);
    EXPECT_TRUE(m_system->isPanelOrDesktop(menu)) << "a menu of the running window manager";
    ForeignWindows other;
    EXPECT_FALSE(m_system->isPanelOrDesktop(other.create(true))) << "another program's window";

    manager.reset();
    ASSERT_TRUE(waitFor([&] { return !exists(check); })) << "the server ends the window manager's connection";
    std::vector<std::unique_ptr<ForeignWindows>> clients;
    const std::uint32_t heir = heirOf(check, clients);
    ASSERT_NE(heir, 0u) << "no client got the window manager's part of the ids";
    EXPECT_FALSE(m_system->isPanelOrDesktop(heir)) << "id " << heir << ", the window manager's was " << check;
    EXPECT_FALSE(m_system->isPanelOrDesktop(clients.back()->create(true))) << "its next window";
}

// The keyboard in the window manager's own window, where some keep it for no window, is nobody's, and no window is
// active then. Once the window manager ended, a window that another program made with the same id since is that
// program's like any other.
TEST_F(XcbWindowSystemX11Test, TheKeyboardInTheWindowManagersOwnWindowIsNobodysOnlyWhileItRuns)
{
    // No window manager runs on the display: none names an active window, and the focus tells.
    const std::uint32_t active = atomOf("_NET_ACTIVE_WINDOW");
    xcb_delete_property(m_connection, m_root, active);
    auto manager = std::make_unique<ForeignWindows>();
    ASSERT_TRUE(manager->isConnected());
    const std::uint32_t check = runWindowManager(*manager, true);
    ASSERT_TRUE(focus(check));
    EXPECT_EQ(m_system->keyboardHolder(), platform::KeyboardHolder::Nobody);
    EXPECT_EQ(m_system->frontmostWindow().window, 0u);

    manager.reset();
    ASSERT_TRUE(waitFor([&] { return !exists(check); })) << "the server ends the window manager's connection";
    std::vector<std::unique_ptr<ForeignWindows>> clients;
    const std::uint32_t heir = heirOf(check, clients);
    ASSERT_EQ(heir, check) << "the next client of its part of the ids makes its first window as it did";
    ASSERT_TRUE(focus(heir));
    EXPECT_EQ(m_system->keyboardHolder(), platform::KeyboardHolder::AnotherProgram);
    EXPECT_EQ(m_system->frontmostWindow().window, heir);
}

} // namespace
