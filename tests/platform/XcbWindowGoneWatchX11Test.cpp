#include "platform/linux/XInputRawInput.h"
#include "platform/linux/XcbWindowGoneWatch.h"
#include "tests/support/ForeignWindows.h"
#include "tests/support/InkoraFixture.h"
#include "tests/support/Processes.h"
#include "tests/support/WaitFor.h"

#include <QCoreApplication>

#include <xcb/xcb.h>

#include <optional>
#include <sys/socket.h>
#include <vector>

// Another program's window going, ordered among the key presses of the real X server by its time.
namespace {

class XcbWindowGoneWatchTest : public InkoraFixture
{
protected:
    void SetUp() override
    {
        InkoraFixture::SetUp();
        ASSERT_TRUE(m_windows.isConnected());
        m_input = platform::XInputRawInput::create();
        ASSERT_TRUE(m_input);
        m_monitor =
            m_input->addMonitor(platform::eventMask(platform::EventType::KeyDown),
                                [this](const platform::Event &e) { m_pressTimes.push_back(e.windowServerTime); });
    }

    void TearDown() override
    {
        m_monitor.reset();
        m_input.reset();
        InkoraFixture::TearDown();
    }

    /// Presses a key through xdotool and waits until its raw event is read; its time, or 0.
    quint32 pressKey(const char *key)
    {
        const std::size_t before = m_pressTimes.size();
        if (!xdotool({QStringLiteral("key"), QString::fromLatin1(key)}) ||
            !waitFor([&] { return m_pressTimes.size() > before; }))
            return 0;
        return m_pressTimes.back();
    }

    static bool isLater(quint32 a, quint32 b) { return qint32(a - b) > 0; }

    ForeignWindows m_windows;
    std::unique_ptr<platform::XInputRawInput> m_input;
    std::unique_ptr<platform::RawInput::Monitor> m_monitor;
    std::vector<quint32> m_pressTimes;
};

TEST_F(XcbWindowGoneWatchTest, TellsThePressesMadeBeforeTheWindowWentFromThoseMadeAfter)
{
    const std::uint32_t window = m_windows.create(true);
    const quint32 beforeWatch = pressKey("a");
    std::optional<quint32> pressesBefore;
    auto watch = platform::XcbWindowGoneWatch::create(window, [&](quint32 time) { pressesBefore = time; });
    ASSERT_TRUE(watch);
    const quint32 whileWatched = pressKey("b");
    m_windows.destroy(window);
    const quint32 after = pressKey("c");
    ASSERT_TRUE(beforeWatch && whileWatched && after) << "the keys arrive as raw input";

    ASSERT_TRUE(waitFor([&] { return pressesBefore.has_value(); })) << "the going is told";
    EXPECT_FALSE(isLater(beforeWatch, *pressesBefore));
    EXPECT_FALSE(isLater(whileWatched, *pressesBefore));
    EXPECT_TRUE(isLater(after, *pressesBefore));
}

// Heard of on request before its connection is read, and told even when the window went before the watch began.
TEST_F(XcbWindowGoneWatchTest, ACatchUpHearsTheGoingAtOnceAndAWindowGoneAlreadyIsToldToo)
{
    const std::uint32_t window = m_windows.create(true);
    int told = 0;
    auto watch = platform::XcbWindowGoneWatch::create(window, [&](quint32) { ++told; });
    ASSERT_TRUE(watch);
    m_windows.destroy(window);
    watch->catchUp();
    EXPECT_EQ(told, 1) << "heard within the call";
    QCoreApplication::processEvents();
    watch->catchUp();
    EXPECT_EQ(told, 1) << "once";

    const quint32 earlier = pressKey("d");
    ASSERT_NE(earlier, 0u);
    std::optional<quint32> pressesBefore;
    auto late = platform::XcbWindowGoneWatch::create(window, [&](quint32 time) { pressesBefore = time; });
    ASSERT_TRUE(late);
    EXPECT_FALSE(pressesBefore) << "never from within create()";
    ASSERT_TRUE(waitFor([&] { return pressesBefore.has_value(); }));
    EXPECT_FALSE(isLater(earlier, *pressesBefore)) << "a press from before the watch came before the going";
}

// A window manager that starts or ends moves every window into a frame of its own or out of it again, which unmaps the
// window and maps it again in one request: the window has not gone. Unmapped and left so, it has.
TEST_F(XcbWindowGoneWatchTest, AWindowMovedIntoAnotherFrameHasNotGoneButOneUnmappedHas)
{
    const std::uint32_t window = m_windows.create(true);
    const std::uint32_t frame = m_windows.create(true);
    std::optional<quint32> pressesBefore;
    auto watch = platform::XcbWindowGoneWatch::create(window, [&](quint32 time) { pressesBefore = time; });
    ASSERT_TRUE(watch);
    m_windows.reparent(window, frame);
    watch->catchUp();
    m_windows.reparent(window, 0);
    watch->catchUp();
    QCoreApplication::processEvents();
    EXPECT_FALSE(pressesBefore) << "framed and let go of";

    const quint32 before = pressKey("e");
    m_windows.unmap(window);
    const quint32 after = pressKey("f");
    ASSERT_TRUE(before && after) << "the keys arrive as raw input";
    watch->catchUp();
    ASSERT_TRUE(pressesBefore) << "unmapped";
    EXPECT_FALSE(isLater(before, *pressesBefore));
    EXPECT_TRUE(isLater(after, *pressesBefore));
    m_windows.destroy(frame);
    m_windows.destroy(window);
}

// The connection of the watch breaks, as when the X server ends it: the watch says it watches no more, and tells of no
// going after it.
TEST_F(XcbWindowGoneWatchTest, AWatchWhoseConnectionBrokeSaysItWatchesNoMore)
{
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    const int socket = xcb_get_file_descriptor(connection);
    const std::uint32_t window = m_windows.create(true);
    int told = 0;
    auto watch = platform::XcbWindowGoneWatch::create(
        window, [&](quint32) { ++told; }, connection);
    ASSERT_TRUE(watch);
    EXPECT_TRUE(watch->isWatching());

    ASSERT_EQ(::shutdown(socket, SHUT_RDWR), 0);
    EXPECT_TRUE(waitFor([&] { return !watch->isWatching(); })) << "heard without asking";
    m_windows.destroy(window);
    watch->catchUp();
    QCoreApplication::processEvents();
    EXPECT_EQ(told, 0);
}

} // namespace
