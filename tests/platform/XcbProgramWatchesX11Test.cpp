#include "platform/linux/XcbProgramWatches.h"
#include "tests/support/InkoraFixture.h"
#include "tests/support/WaitFor.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <vector>

// Another program's window that names its program after it shows, as the X server tells it.
namespace {

using platform::FrontmostWindow;

class XcbProgramWatchesTest : public InkoraFixture
{
protected:
    void SetUp() override
    {
        InkoraFixture::SetUp();
        m_connection = xcb_connect(nullptr, nullptr);
        ASSERT_FALSE(xcb_connection_has_error(m_connection));
        m_watches = platform::XcbProgramWatches::create();
        ASSERT_TRUE(m_watches);
    }

    void TearDown() override
    {
        m_watches.reset();
        xcb_disconnect(m_connection);
        InkoraFixture::TearDown();
    }

    /// A top-level window of "another program", a connection of the test's own, that names nothing yet.
    xcb_window_t window()
    {
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        const xcb_window_t window = xcb_generate_id(m_connection);
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, window, screen->root, 10, 10, 50, 50, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
        roundTrip();
        return window;
    }

    void setWindowProperty(xcb_window_t window, const char *name, xcb_atom_t type, quint32 value)
    {
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, atom(name), type, 32, 1, &value);
        roundTrip();
    }

    void setClass(xcb_window_t window, const char *both, std::size_t size)
    {
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                            quint32(size), both);
        roundTrip();
    }

    void destroy(xcb_window_t window)
    {
        xcb_destroy_window(m_connection, window);
        roundTrip();
    }

    xcb_atom_t atom(const char *name)
    {
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, quint16(std::strlen(name)), name), nullptr);
        const xcb_atom_t a = reply ? reply->atom : XCB_ATOM_NONE;
        std::free(reply);
        return a;
    }

    void roundTrip() { std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr)); }

    xcb_connection_t *m_connection = nullptr;
    std::shared_ptr<platform::XcbProgramWatches> m_watches;
};

TEST_F(XcbProgramWatchesTest, TellsWhatAWindowNamesAfterItShowsAndThatItWasDestroyed)
{
    const xcb_window_t shown = window();
    const xcb_window_t leader = window();
    std::vector<FrontmostWindow> told;
    auto watch = m_watches->watch(shown, [&](const FrontmostWindow &program) { told.push_back(program); });
    ASSERT_TRUE(watch);
    EXPECT_TRUE(told.empty()) << "never from within the call";
    ASSERT_TRUE(waitFor([&] { return !told.empty(); })) << "what it names as the watch begins";
    EXPECT_EQ(told.back().window, shown);
    EXPECT_EQ(told.back().processId, 0);

    setWindowProperty(shown, "_NET_WM_PID", XCB_ATOM_CARDINAL, 4242);
    setClass(shown, "latenamed\0LateNamed", sizeof "latenamed\0LateNamed");
    setWindowProperty(shown, "WM_CLIENT_LEADER", XCB_ATOM_WINDOW, leader);
    setWindowProperty(shown, "WM_TRANSIENT_FOR", XCB_ATOM_WINDOW, leader);
    ASSERT_TRUE(waitFor([&] { return told.back().transientFor == leader; }));
    EXPECT_EQ(told.back().window, shown);
    EXPECT_EQ(told.back().processId, 4242);
    EXPECT_EQ(told.back().applicationId, QStringLiteral("LateNamed"));
    EXPECT_EQ(told.back().clientLeader, leader);

    const std::size_t before = told.size();
    setWindowProperty(shown, "_NET_WM_USER_TIME", XCB_ATOM_CARDINAL, 1234); // names no program
    watch->catchUp();
    EXPECT_EQ(told.size(), before);

    destroy(shown);
    watch->catchUp();
    ASSERT_EQ(told.size(), before + 1) << "heard within the call";
    EXPECT_EQ(told.back().window, 0u);
}

// Two watches of one window, and a window gone before its watch began.
TEST_F(XcbProgramWatchesTest, AWatchEndedLeavesTheOthersOfItsWindowAndAWindowGoneIsToldSo)
{
    const xcb_window_t shown = window();
    qint64 first = -1;
    qint64 second = -1;
    auto firstWatch = m_watches->watch(shown, [&](const FrontmostWindow &program) { first = program.processId; });
    auto secondWatch = m_watches->watch(shown, [&](const FrontmostWindow &program) { second = program.processId; });
    ASSERT_TRUE(firstWatch && secondWatch);
    firstWatch.reset();
    setWindowProperty(shown, "_NET_WM_PID", XCB_ATOM_CARDINAL, 4242);
    secondWatch->catchUp();
    EXPECT_EQ(second, 4242);
    EXPECT_EQ(first, -1);

    destroy(shown);
    std::vector<FrontmostWindow> told;
    auto late = m_watches->watch(shown, [&](const FrontmostWindow &program) { told.push_back(program); });
    ASSERT_TRUE(late);
    ASSERT_TRUE(waitFor([&] { return !told.empty(); }));
    EXPECT_EQ(told.size(), 1u);
    EXPECT_EQ(told.front().window, 0u);
}

} // namespace
