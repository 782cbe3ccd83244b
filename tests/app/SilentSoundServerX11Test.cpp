#include "tests/support/ProgramFixture.h"
#include "tests/support/SoundServer.h"

#include <QTest>

namespace {

// The real program whose sound server takes the connection and never answers, as one stopped or too busy does.
class SilentSoundServerX11Test : public ProgramFixture
{
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        ASSERT_FALSE(m_sounds.address().isEmpty());
        qputenv("PULSE_SERVER", m_sounds.address());
        writeSettings(QString());
    }
    void TearDown() override
    {
        ProgramFixture::TearDown();
        qunsetenv("PULSE_SERVER");
    }

    SoundServer m_sounds;
};

// The start does not wait for the server: the overlay shows while the program still waits for its answer, and the
// quit does not wait for it either.
TEST_F(SilentSoundServerX11Test, TheOverlayShowsWhileTheSoundServerHoldsTheProgramsConnectionUnanswered)
{
    ASSERT_TRUE(startAndShowOverlay());
    EXPECT_GT(m_sounds.clientsConnected(), 0) << output().constData();
    EXPECT_EQ(m_sounds.clientsLetIn(), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return output().contains("the sound server does not answer"); }, 60000))
        << output().constData();

    quitBySigterm();
    EXPECT_EQ(output().count("the sound server does not answer"), 1) << output().constData();
}

} // namespace
