/*
 * Checks the countdown and count-up timer layer: strict parsing of timer texts, ticking against
 * the fixture's clock, the end sound and pulse, stopping when the layer leaves its tree, and the
 * formatting of times. makeTimer turns a text layer into its timer layer, sets the interval parsed
 * from the same text and, unless told otherwise, adds it under a root layer, since a timer outside
 * a tree never runs. The shown text is read back from the timer's text pill, and sounds from the
 * fake sound output.
 */
#include "objects/MRKOTimerLayer.h"

#include "foundation/LiveSettings.h"
#include "objects/CALayer+OpaqueContent.h"
#include "objects/MRKOTextPill.h"
#include "platform/Animation.h"
#include "platform/Sound.h"
#include "platform/fake/FakeServices.h"
#include "tests/objects/ObjectsFixture.h"

namespace {

class MRKOTimerLayerTest : public ObjectsFixture
{
protected:
    void SetUp() override
    {
        ObjectsFixture::SetUp();
        m_root = platform::Layer::create();
    }

    /// A timer of the text, in a layer tree, not started.
    std::shared_ptr<MRKOTimerLayer> makeTimer(const QString &text, bool inTree = true)
    {
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPointSizeF(48);
        auto text_layer = platform::Layer::create();
        text_layer->setFrame(QRectF(0, 0, 100, 60));
        OpaqueContent::setTextPill(*text_layer, std::make_shared<MRKOTextPill>(inkora::AttributedString(text, font, 0),
                                                                               inkora::SrgbColor(1, 0, 0, 1),
                                                                               inkora::SrgbColor(1, 0, 0, 1), 1, 12,
                                                                               inkora::SrgbColor()));
        // The timer comes from the text layer through OpaqueContent; its interval is parsed from
        // the same text so the two agree.
        auto timer = std::static_pointer_cast<MRKOTimerLayer>(OpaqueContent::timerLayer(*text_layer));
        timer->setTimeInterval(MRKOTimerLayer::intervalOfTimerString(text));
        if (inTree)
            m_root->addSublayer(timer);
        return timer;
    }

    static QString shown(const MRKOTimerLayer &timer)
    {
        return OpaqueContent::textPill(timer)->attributedString().string();
    }

    [[nodiscard]] const QStringList &played() { return fakes().soundOutput->played(); }

    platform::LayerPtr m_root;
};

} // namespace

TEST_F(MRKOTimerLayerTest, TimerTextIsReadStrictly)
{
    struct Row
    {
        const char *text;
        double seconds;
    };
    // Only m:ss and h:mm:ss with two-digit minute and second fields are read, minutes and seconds
    // up to 59 and hours up to 23; 1:30:00 is 3600 + 1800 = 5400 seconds. Any other text, and 0:00
    // itself, reads as 0.
    const std::vector<Row> rows = {
        {"1:00", 60},  {"5:00", 300}, {"59:59", 3599}, {"1:30:00", 5400}, {"23:59:59", 86399},
        {"0:00", 0},   {"99:99", 0},  {"24:00:00", 0}, {"1:5", 0},        {"60:00", 0},
        {"1:00:0", 0}, {"a:00", 0},   {"", 0},         {"1:000", 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(MRKOTimerLayer::intervalOfTimerString(QString::fromLatin1(row.text)), row.seconds);
    }
}

TEST_F(MRKOTimerLayerTest, CountsDownThenPulsesAndSoundsOnce)
{
    const auto timer = makeTimer(QStringLiteral("1:00"));
    timer->start();
    EXPECT_FALSE(OpaqueContent::isTimerInactive(*timer));
    // advance moves the fixture's clock; each tick rewrites the pill text.
    advance(1.0);
    EXPECT_EQ(shown(*timer), QStringLiteral("0:59"));
    advance(29.0);
    EXPECT_EQ(shown(*timer), QStringLiteral("0:30"));
    EXPECT_TRUE(played().isEmpty());
    // The sound comes only at zero, never at the halfway mark checked above.
    advance(30.0);
    EXPECT_EQ(shown(*timer), QStringLiteral("0:00"));
    EXPECT_EQ(played(), QStringList{QStringLiteral("TimerEnd")});
    const platform::Animation *pulse = timer->animationForKey(QStringLiteral("pulsating"));
    ASSERT_TRUE(pulse);
    EXPECT_EQ(pulse->duration(), 0.6);
    EXPECT_TRUE(pulse->autoreverses());
    // Ended but pulsing: still not inactive; no more ticks or sounds.
    EXPECT_FALSE(OpaqueContent::isTimerInactive(*timer));
    advance(10.0);
    EXPECT_EQ(played().size(), 1);

    // Leaving the tree also stops any sound still playing.
    timer->removeFromSuperlayer();
    EXPECT_TRUE(fakes().soundOutput->playing().isEmpty());
}

TEST_F(MRKOTimerLayerTest, LongCountdownsShowHoursToTheEnd)
{
    const auto timer = makeTimer(QStringLiteral("1:30:00"));
    EXPECT_EQ(timer->timeInterval(), 5400.0);
    timer->start();
    advance(1.0);
    EXPECT_EQ(shown(*timer), QStringLiteral("1:29:59"));
    timer->removeFromSuperlayer();
    // A one-hour countdown is in its last hour from the first tick.
    const auto hour = makeTimer(QStringLiteral("1:00:00"));
    hour->start();
    advance(1.0);
    EXPECT_EQ(shown(*hour), QStringLiteral("0:59:59"));
}

TEST_F(MRKOTimerLayerTest, AscendingTimersShowHoursByTheirFormat)
{
    for (qint64 format : {0, 1}) {
        SCOPED_TRACE(format);
        const auto timer = makeTimer(QStringLiteral("0:00"));
        // A count-up to 86400 seconds: after 61 seconds format 1 shows hours even at zero, while
        // format 0 shows minutes and seconds only.
        timer->setTimeInterval(86400);
        timer->setAscending(true);
        timer->setAscendingFormat(format);
        timer->start();
        advance(61.0);
        EXPECT_EQ(shown(*timer), format == 1 ? QStringLiteral("0:01:01") : QStringLiteral("1:01"));
        timer->removeFromSuperlayer();
    }
}

TEST_F(MRKOTimerLayerTest, RemovalStopsTheTicksAndNothingStartsOutsideATree)
{
    const auto loose = makeTimer(QStringLiteral("1:00"), false);
    loose->start();
    EXPECT_FALSE(loose->isRunning());

    const auto timer = makeTimer(QStringLiteral("1:00"));
    timer->start();
    advance(2.0);
    // Removal after two ticks leaves 0:58 and makes the timer inactive; the next 120 seconds bring
    // no tick and no end sound.
    timer->removeFromSuperlayer();
    EXPECT_TRUE(OpaqueContent::isTimerInactive(*timer));
    advance(120.0);
    EXPECT_EQ(shown(*timer), QStringLiteral("0:58")); // the last tick's text stays
    EXPECT_TRUE(played().isEmpty());
}

TEST_F(MRKOTimerLayerTest, TimesAreWrittenInWholeSeconds)
{
    // 3661.9 is cut to 3661 seconds, which is 61 minutes and 1 second, or 1 hour, 1 minute and 1
    // second when hours are shown; negative times show as zero.
    EXPECT_EQ(MRKOTimerLayer::formattedTime(3661.9, false), QStringLiteral("61:01"));
    EXPECT_EQ(MRKOTimerLayer::formattedTime(3661.9, true), QStringLiteral("1:01:01"));
    EXPECT_EQ(MRKOTimerLayer::formattedTime(-3, false), QStringLiteral("0:00"));
}

TEST_F(MRKOTimerLayerTest, ZeroTextHasTheFormOfTheTimer)
{
    // The zero text copies the timer's form: m:ss gives 0:00, h:mm:ss gives 0:00:00, and an empty
    // text falls back to 0:00.
    EXPECT_EQ(makeTimer(QStringLiteral("5:00"))->referenceZeroTimerString(), QStringLiteral("0:00"));
    EXPECT_EQ(makeTimer(QStringLiteral("1:30:00"))->referenceZeroTimerString(), QStringLiteral("0:00:00"));
    EXPECT_EQ(makeTimer(QString())->referenceZeroTimerString(), QStringLiteral("0:00"));
}

TEST_F(MRKOTimerLayerTest, TimerCopiesTakeTheTimerBackgroundOnlyWhenAsked)
{
    // With the timer background setting off, the new timer's pill has no background colour.
    inkora::liveSettings().useTimerBackground = false;
    const auto timer = makeTimer(QStringLiteral("1:00"));
    EXPECT_FALSE(OpaqueContent::textPill(*timer)->backgroundColor().isValid());
    EXPECT_TRUE(OpaqueContent::isTimerLayer(*timer));
    EXPECT_FALSE(OpaqueContent::isTimerLayer(*OpaqueContent::layerCopyWithPill(*timer)));
}
