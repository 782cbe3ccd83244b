#include "platform/HelperLink.h"
#include "tests/support/ProgramFixture.h"
#include "tests/support/SilentBus.h"

#include <QTest>

namespace {

// The real program with a system bus that never answers: the start, the overlay and a quit by SIGTERM go on all the
// same, since nothing on the main thread waits on the bus.
class SilentSystemBusX11Test : public ProgramFixture
{
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        ASSERT_FALSE(m_silent.address().isEmpty());
        ASSERT_TRUE(m_bus.isRunning());
        // The helper seems to run: the program starts none that would outlive the test.
        ASSERT_TRUE(m_bus.connect(QStringLiteral("helper"))
                        .registerService(QString::fromLatin1(platform::helperlink::kHelperId)));
        m_systemBus = qgetenv("DBUS_SYSTEM_BUS_ADDRESS");
        // The program takes the test's environment.
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", m_silent.address());
        writeSettings(QString());
    }
    void TearDown() override
    {
        ProgramFixture::TearDown();
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", m_systemBus);
    }
    SilentBus m_silent;
    QByteArray m_systemBus;
};

TEST_F(SilentSystemBusX11Test, TheOverlayShowsAndSigtermQuitsWhileTheSystemBusIsSilent)
{
    ASSERT_TRUE(startAndShowOverlay());
    // The phone browser still waits for the bus to answer: it has not given up on it.
    EXPECT_FALSE(output().contains("no Avahi daemon")) << output().constData();

    quitBySigterm();
}

TEST_F(SilentSystemBusX11Test, SigtermAsTheLaunchRunsQuitsCleanly)
{
    ASSERT_TRUE(start());
    // The launch makes the phone browser now, whose client then waits on the bus.
    ASSERT_TRUE(QTest::qWaitFor([&] { return output().contains("applicationDidFinishLaunching:"); }, 60000))
        << output().constData();

    quitBySigterm();
}

} // namespace
