/*
 * Tests MRKOPlaySound against fake sound outputs, with random draws fixed by a seed so each run
 * repeats. The tests check that samples play in shuffled rounds, that empty, single and partly
 * missing sets still behave, and that volumes read from the user defaults are clamped, stored and
 * reset.
 */
#include "app/MRKOPlaySound.h"

#include "foundation/MRKOUtils.h"
#include "platform/Defaults.h"
#include "platform/Sound.h"
#include "tests/support/InkoraFixture.h"

#include <cmath>
#include <limits>
#include <random>
#include <set>

namespace {

// The samples of the program, of which only the first `available` of each set exist.
class PartialOutput final : public platform::SoundOutput
{
public:
    explicit PartialOutput(int available) : m_available(available) {}
    [[nodiscard]] std::unique_ptr<Sound> soundNamed(const QString &name) override
    {
        // The last two characters are read as the sample's number: with 6 available,
        // "CrispyMouse05" (5) is served and "CrispyMouse07" (7) gets null.
        if (name.right(2).toInt() > m_available)
            return nullptr;
        return m_silent.soundNamed(name);
    }
    [[nodiscard]] const QStringList &played() const { return m_silent.played(); }

private:
    platform::SilentSoundOutput m_silent;
    int m_available;
};

MRKOPlaySound::RandomDraw seeded(unsigned seed)
{
    // The engine is captured by value in a mutable lambda, so each call advances one generator and
    // the same seed always yields the same draws.
    return [engine = std::mt19937(seed)]() mutable { return quint32(engine()); };
}

} // namespace

class MRKOPlaySoundTest : public InkoraFixture
{
protected:
    static platform::Defaults &defaults() { return MRKOUtils::userDefaults(); }
};

TEST_F(MRKOPlaySoundTest, EveryRoundPlaysEachSampleOnceAndNeverStartsWithTheLastOne)
{
    // Several seeds, so the round rules are not met by one lucky shuffle.
    for (const unsigned seed : {1u, 7u, 42u, 2026u}) {
        PartialOutput output(6);
        MRKOPlaySound sounds(output, seeded(seed));
        for (int i = 0; i < 24; ++i)
            sounds.playMouse();

        ASSERT_EQ(output.played().size(), 24) << "seed " << seed;
        // Six available samples make the 24 plays four rounds of six; six distinct names in a
        // round means none repeats before all have played.
        for (int round = 0; round < 4; ++round) {
            const QStringList names = output.played().mid(round * 6, 6);
            EXPECT_EQ(std::set<QString>(names.begin(), names.end()).size(), 6u) << "seed " << seed;
            for (const QString &name : names)
                EXPECT_TRUE(name.startsWith(QLatin1String("CrispyMouse0")));
            if (round > 0) {
                // The first of round 1 (play 6) must differ from the last of round 0 (play 5), so
                // no sample plays twice in a row across a round boundary.
                EXPECT_NE(names.first(), output.played().at(round * 6 - 1)) << "seed " << seed;
            }
        }
    }
}

TEST_F(MRKOPlaySoundTest, AnEmptySetPlaysNothingAndASetOfOneRepeatsItsSample)
{
    // Stored before construction, so the check at the end shows the volume is read from the
    // setting even when no sample exists.
    defaults().setFloat(0.4f, QStringLiteral("KeyboardSoundVolume"));
    PartialOutput none(0);
    MRKOPlaySound empty(none, seeded(1));
    empty.playKeyboard();
    empty.playMouse();
    EXPECT_TRUE(none.played().isEmpty());
    EXPECT_EQ(empty.playedKeyboardIndex(), MRKOPlaySound::kNone) << "the state is kept";
    EXPECT_FLOAT_EQ(empty.keyboardVolume(), 0.4f) << "the volume reads its setting";

    PartialOutput one(1);
    MRKOPlaySound single(one, seeded(1));
    for (int i = 0; i < 3; ++i)
        single.playKeyboard();
    EXPECT_EQ(one.played(), QStringList(3, QStringLiteral("CrispyKeyboard01")));
}

TEST_F(MRKOPlaySoundTest, AMissingSampleLogsOneLineAndTheSetPlaysTheOthers)
{
    // The program's own samples, one of which is asked for under a name that has none.
    class OneMissing final : public platform::SoundOutput
    {
    public:
        [[nodiscard]] std::unique_ptr<Sound> soundNamed(const QString &name) override
        {
            // Only "CrispyMouse03" is looked up under a name the silent output lacks, which makes
            // that one sample missing.
            return silent.soundNamed(name == QLatin1String("CrispyMouse03") ? QStringLiteral("CrispyMouseGone") : name);
        }
        platform::SilentSoundOutput silent;
    } output;
    log().expectWarning(QStringLiteral("soundNamed: no sound \"CrispyMouseGone\""));
    MRKOPlaySound sounds(output, seeded(3));
    // One warning right after construction, before any play, shows the samples are looked up once
    // when the object is built.
    EXPECT_EQ(log().count(QStringLiteral("soundNamed: no sound")), 1);

    for (int i = 0; i < 10; ++i)
        sounds.playMouse();
    const QStringList &played = output.silent.played();
    ASSERT_EQ(played.size(), 10);
    // Ten plays over the five found samples give two full rounds.
    EXPECT_EQ(std::set<QString>(played.begin(), played.end()).size(), 5u);
    EXPECT_EQ(std::set<QString>(played.begin(), played.begin() + 5).size(), 5u) << "each of the five once a round";
    EXPECT_EQ(log().count(QStringLiteral("soundNamed: no sound")), 1) << "nothing more while playing";
}

TEST_F(MRKOPlaySoundTest, VolumesAreValidatedStoredAndReset)
{
    PartialOutput output(6);
    MRKOPlaySound sounds(output, seeded(1));
    EXPECT_FLOAT_EQ(sounds.keyboardVolume(), 1.0f) << "the registered default";

    const struct
    {
        double stored;
        float expected;
    } rows[] = {{1.7, 1.0f},
                {-0.2, 0.0f},
                {std::nan(""), 1.0f},
                {std::numeric_limits<double>::infinity(), 1.0f},
                {0.25, 0.25f}};
    for (const auto &row : rows) {
        defaults().setDouble(row.stored, QStringLiteral("MouseSoundVolume"));
        sounds.updateMouseVolume();
        EXPECT_FLOAT_EQ(sounds.mouseVolume(), row.expected) << row.stored;
    }
    log().expectWarning(QStringLiteral("\"KeyboardSoundVolume\" is not a number"));
    // A string in place of a number logs the expected warning and leaves the default volume.
    defaults().setObject(QStringLiteral("loud"), QStringLiteral("KeyboardSoundVolume"));
    sounds.updateKeyboardVolume();
    EXPECT_FLOAT_EQ(sounds.keyboardVolume(), 1.0f);

    sounds.setVolumeWithPrefVolume(0.3f, 0);
    EXPECT_FLOAT_EQ(defaults().floatForKey(QStringLiteral("KeyboardSoundVolume")), 0.3f);
    EXPECT_FLOAT_EQ(sounds.volumeWithPrefVolume(0), 0.3f);
    // Index 0 maps to the keyboard volume; an index it does not know, such as 9, reads as 1.0.
    EXPECT_FLOAT_EQ(sounds.volumeWithPrefVolume(9), 1.0f);

    // Both keys leave the persistent domain, so the registered defaults of 1.0 apply again.
    sounds.resetAllVolume();
    EXPECT_FALSE(defaults().persistentDomain().contains(QStringLiteral("KeyboardSoundVolume")));
    EXPECT_FALSE(defaults().persistentDomain().contains(QStringLiteral("MouseSoundVolume")));
    EXPECT_FLOAT_EQ(sounds.keyboardVolume(), 1.0f);
    EXPECT_FLOAT_EQ(sounds.mouseVolume(), 1.0f);
}
