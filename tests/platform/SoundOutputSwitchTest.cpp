#include "platform/SoundOutputSwitch.h"

#include "tests/support/InkoraFixture.h"

namespace {

using platform::SilentSoundOutput;
using platform::SoundOutput;
using platform::SoundOutputSwitch;

// Two silent outputs stand for the one of the start and the one that comes later: each records what plays on it. The
// test keeps them, so that what played on the first can be read after the switch let go of it.
class SoundOutputSwitchTest : public InkoraFixture
{
protected:
    /// Hands out the sounds of an output the test keeps.
    class Borrowed final : public SoundOutput
    {
    public:
        explicit Borrowed(SoundOutput &output) : m_output(output) {}
        [[nodiscard]] std::unique_ptr<Sound> soundNamed(const QString &name) override
        {
            return m_output.soundNamed(name);
        }

    private:
        SoundOutput &m_output;
    };

    [[nodiscard]] std::unique_ptr<SoundOutput::Sound> sound(const char *name)
    {
        std::unique_ptr<SoundOutput::Sound> sound = m_switch->soundNamed(QString::fromLatin1(name));
        EXPECT_TRUE(sound) << name;
        return sound;
    }
    void switchToTheSecond() { m_switch->switchTo(std::make_unique<Borrowed>(m_second)); }

    SilentSoundOutput m_first;
    SilentSoundOutput m_second;
    std::unique_ptr<SoundOutputSwitch> m_switch =
        std::make_unique<SoundOutputSwitch>(std::make_unique<Borrowed>(m_first));
};

// The sounds held since the start move over with what was set on them; only a looping one goes on playing.
TEST_F(SoundOutputSwitchTest, SoundsHandedOutMoveToTheOutputThatComesWithTheirVolumeAndLoops)
{
    const auto looping = sound("TimerEnd"); // looping, playing
    looping->setLoops(true);
    looping->setVolume(0.25f);
    looping->play();
    const auto playedOnce = sound("CrispyMouse01"); // over by now, though the silent output counts it playing
    playedOnce->play();
    const auto stopped = sound("CrispyMouse02"); // looping, stopped
    stopped->setLoops(true);
    stopped->play();
    stopped->stop();
    const auto unused = sound("CrispyMouse03");
    unused->setVolume(0.5f);
    ASSERT_EQ(m_first.playing(), (QStringList{QStringLiteral("TimerEnd"), QStringLiteral("CrispyMouse01")}));

    switchToTheSecond();

    EXPECT_EQ(m_first.playing(), QStringList()) << "nothing plays on where they were";
    EXPECT_EQ(m_second.playing(), QStringList{QStringLiteral("TimerEnd")});
    EXPECT_FLOAT_EQ(looping->volume(), 0.25f);
    EXPECT_FLOAT_EQ(unused->volume(), 0.5f);
    unused->play();
    stopped->play();
    EXPECT_EQ(m_second.played(), (QStringList{QStringLiteral("TimerEnd"), QStringLiteral("CrispyMouse03"),
                                              QStringLiteral("CrispyMouse02")}));
    EXPECT_EQ(m_first.played().size(), 3) << "unchanged";
}

TEST_F(SoundOutputSwitchTest, SoundsAskedForAfterTheSwitchPlayOnTheNewOutput)
{
    switchToTheSecond();

    sound("TimerEnd")->play();

    EXPECT_EQ(m_second.played(), QStringList{QStringLiteral("TimerEnd")});
    log().expectWarning(QStringLiteral("no sound \"NoSuchSound\""));
    EXPECT_EQ(m_switch->soundNamed(QStringLiteral("NoSuchSound")), nullptr);
}

// Sounds go and come independently of the switch: one gone before it is not moved, and one that outlives it still
// plays where it was moved.
TEST_F(SoundOutputSwitchTest, SoundsGoneBeforeTheSwitchOrOutlivingItAreSafe)
{
    sound("CrispyMouse01").reset();
    auto kept = sound("TimerEnd");

    switchToTheSecond();
    m_switch.reset();
    kept->play();

    EXPECT_EQ(m_second.played(), QStringList{QStringLiteral("TimerEnd")});
}

} // namespace
