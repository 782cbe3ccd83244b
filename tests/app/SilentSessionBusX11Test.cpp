#include "platform/HelperLink.h"
#include "tests/support/OverlayProbe.h"
#include "tests/support/ProgramFixture.h"

#include <QTest>

#include <csignal>

namespace {

using namespace platform::helperlink;

// The real program whose session bus daemon is stopped as it starts: the start, the overlay and a quit by SIGTERM go
// on without the bus, and once the daemon goes on the program takes the bus up.
class SilentSessionBusX11Test : public ProgramFixture
{
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        ASSERT_TRUE(m_bus.isRunning());
        writeSettings(QString());
        m_bus.pause(true);
    }
    void TearDown() override
    {
        m_bus.pause(false);
        ProgramFixture::TearDown();
        // A helper the program started would outlive the test.
        if (const qint64 pid = helperPid(); pid > 0)
            ::kill(pid_t(pid), SIGKILL);
    }
    [[nodiscard]] bool waitForOutput(const char *line)
    {
        return QTest::qWaitFor([&] { return output().contains(line); }, 60000);
    }

    static constexpr char kSilentLine[] = "the session bus does not answer; Inkora starts without it";
};

TEST_F(SilentSessionBusX11Test, TheOverlayShowsAndSigtermQuitsWhileTheSessionBusIsSilent)
{
    ASSERT_TRUE(startAndShowOverlay());
    EXPECT_EQ(output().count(kSilentLine), 1) << output().constData();

    quitBySigterm();
    EXPECT_FALSE(output().contains("the session bus answers now")) << output().constData();
}

// Once the daemon goes on, the program owns its name on the bus, so that a second start is handed to it and brings it
// forward, and starts its helper, which reaches the same bus.
TEST_F(SilentSessionBusX11Test, ABusThatAnswersLaterIsTakenUp)
{
    ASSERT_TRUE(start());
    ASSERT_TRUE(waitForOutput("finishAppLaunching")) << output().constData();
    EXPECT_FALSE(overlayVisible());

    m_bus.pause(false);
    ASSERT_TRUE(waitForOutput("the session bus answers now; Inkora takes it up")) << output().constData();
    ASSERT_TRUE(m_bus.waitForService(QString::fromLatin1(kMainId))) << output().constData();
    EXPECT_TRUE(m_bus.waitForService(QString::fromLatin1(kHelperId)))
        << "the helper started on the bus: " << output().constData();
    EXPECT_EQ(output().count(kSilentLine), 1) << output().constData();

    QProcess second;
    second.setProcessEnvironment(m_inkora.processEnvironment());
    second.setProcessChannelMode(QProcess::MergedChannels);
    second.start(QStringLiteral(INKORA_PROGRAM), {});
    ASSERT_TRUE(second.waitForFinished(60000));
    EXPECT_EQ(second.exitCode(), 0) << second.readAll().constData();
    EXPECT_TRUE(QTest::qWaitFor(overlayVisible, 60000)) << "the running copy came forward";

    quitBySigterm();
    EXPECT_TRUE(m_bus.waitForService(QString::fromLatin1(kMainId), false));
}

} // namespace
