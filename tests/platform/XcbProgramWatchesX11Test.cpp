/*
 * Checks platform::XcbProgramWatches on a live X display, with windows made through ForeignWindows
 * standing in for another program's. A watch is begun on one window, and each FrontmostWindow its
 * callback gets is collected and compared as properties are set on the window and as the window is
 * destroyed. The fixture makes one watches object per test with create() and releases it ahead of
 * the base fixture's teardown. The last test gives create() a connection of its own and shuts that
 * connection's socket down underneath it.
 */
#include "platform/linux/XcbProgramWatches.h"
#include "tests/support/ForeignWindows.h"
#include "tests/support/InkoraFixture.h"
#include "tests/support/WaitFor.h"

#include <xcb/xcb.h>

#include <sys/socket.h>
#include <vector>

// Another program's window that names its program after it shows, as the X server tells it.
namespace {

using platform::FrontmostWindow;

class XcbProgramWatchesTest : public InkoraFixture
{
protected:
    // Stops the test before any watch is made if ForeignWindows has no connection or create()
    // gives null.
    void SetUp() override
    {
        InkoraFixture::SetUp();
        ASSERT_TRUE(m_windows.isConnected());
        m_watches = platform::XcbProgramWatches::create();
        ASSERT_TRUE(m_watches);
    }

    void TearDown() override
    {
        m_watches.reset();
        InkoraFixture::TearDown();
    }

    ForeignWindows m_windows;
    std::shared_ptr<platform::XcbProgramWatches> m_watches;
};

// The first report comes later, in the event loop: the vector is still empty right after watch()
// returns. Since no _NET_WM_PID is set yet, that report carries processId 0.
TEST_F(XcbProgramWatchesTest, TellsWhatAWindowNamesAfterItShowsAndThatItWasDestroyed)
{
    const std::uint32_t shown = m_windows.create(false);
    const std::uint32_t leader = m_windows.create(false);
    std::vector<FrontmostWindow> told;
    auto watch = m_watches->watch(shown, [&](const FrontmostWindow &program) { told.push_back(program); });
    ASSERT_TRUE(watch);
    EXPECT_TRUE(told.empty()) << "never from within the call";
    ASSERT_TRUE(waitFor([&] { return !told.empty(); })) << "what it names as the watch begins";
    EXPECT_EQ(told.back().window, shown);
    EXPECT_EQ(told.back().processId, 0);

    m_windows.setProperty(shown, "_NET_WM_PID", XCB_ATOM_CARDINAL, 4242);
    m_windows.setClass(shown, "latenamed", "LateNamed");
    m_windows.setProperty(shown, "WM_CLIENT_LEADER", XCB_ATOM_WINDOW, leader);
    m_windows.setProperty(shown, "WM_TRANSIENT_FOR", XCB_ATOM_WINDOW, leader);
    // WM_TRANSIENT_FOR is the last of the four properties set, so the test waits for it and then
    // expects the three set before it in the same report.
    ASSERT_TRUE(waitFor([&] { return told.back().transientFor == leader; }));
    EXPECT_EQ(told.back().window, shown);
    EXPECT_EQ(told.back().processId, 4242);
    EXPECT_EQ(told.back().applicationId, QStringLiteral("LateNamed"));
    EXPECT_EQ(told.back().clientLeader, leader);

    const std::size_t before = told.size();
    // catchUp() handles what is pending before it returns, so an unchanged count shows this
    // property told nothing new.
    m_windows.setProperty(shown, "_NET_WM_USER_TIME", XCB_ATOM_CARDINAL, 1234); // names no program
    watch->catchUp();
    EXPECT_EQ(told.size(), before);

    // A destroyed window is told as a FrontmostWindow whose window is 0, and catchUp() delivers it
    // within the call.
    m_windows.destroy(shown);
    watch->catchUp();
    ASSERT_EQ(told.size(), before + 1) << "heard within the call";
    EXPECT_EQ(told.back().window, 0u);
}

// Two watches of one window, and a window gone before its watch began.
TEST_F(XcbProgramWatchesTest, AWatchEndedLeavesTheOthersOfItsWindowAndAWindowGoneIsToldSo)
{
    const std::uint32_t shown = m_windows.create(false);
    qint64 first = -1;
    qint64 second = -1;
    // Both callbacks start at -1, so a -1 left in first shows that the first watch, once reset,
    // heard nothing more.
    auto firstWatch = m_watches->watch(shown, [&](const FrontmostWindow &program) { first = program.processId; });
    auto secondWatch = m_watches->watch(shown, [&](const FrontmostWindow &program) { second = program.processId; });
    ASSERT_TRUE(firstWatch && secondWatch);
    firstWatch.reset();
    m_windows.setProperty(shown, "_NET_WM_PID", XCB_ATOM_CARDINAL, 4242);
    secondWatch->catchUp();
    EXPECT_EQ(second, 4242);
    EXPECT_EQ(first, -1);

    m_windows.destroy(shown);
    std::vector<FrontmostWindow> told;
    // A watch on a window that is already gone is still made, and it reports exactly once, with
    // window 0.
    auto late = m_watches->watch(shown, [&](const FrontmostWindow &program) { told.push_back(program); });
    ASSERT_TRUE(late);
    ASSERT_TRUE(waitFor([&] { return !told.empty(); }));
    EXPECT_EQ(told.size(), 1u);
    EXPECT_EQ(told.front().window, 0u);
}

// The connection of the watches breaks, as when the X server ends it: each watch says it watches no more, tells
// nothing of what comes after, and no watch begins on it.
TEST_F(XcbProgramWatchesTest, AWatchWhoseConnectionBrokeSaysItWatchesNoMore)
{
    // The socket's descriptor is kept so that shutdown() can cut the connection under xcb, as the
    // server would when it closes it.
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    const int socket = xcb_get_file_descriptor(connection);
    const std::shared_ptr<platform::XcbProgramWatches> watches = platform::XcbProgramWatches::create(connection);
    ASSERT_TRUE(watches);
    const std::uint32_t shown = m_windows.create(false);
    std::vector<FrontmostWindow> told;
    auto watch = watches->watch(shown, [&](const FrontmostWindow &program) { told.push_back(program); });
    ASSERT_TRUE(watch);
    ASSERT_TRUE(waitFor([&] { return !told.empty(); }));
    EXPECT_TRUE(watch->isWatching());

    ASSERT_EQ(::shutdown(socket, SHUT_RDWR), 0);
    // isWatching() turns false without catchUp() being called.
    EXPECT_TRUE(waitFor([&] { return !watch->isWatching(); })) << "heard without asking";
    m_windows.destroy(shown);
    watch->catchUp();
    EXPECT_EQ(told.size(), 1u) << "nothing more told";
    // Once the connection is broken, watch() gives null.
    EXPECT_FALSE(watches->watch(m_windows.create(false), [](const FrontmostWindow &) {}));
}

} // namespace
