#include "platform/RepaintPacer.h"

#include "tests/support/InkoraFixture.h"

#include <QElapsedTimer>
#include <QPaintEvent>
#include <QTest>
#include <QWidget>

namespace {

/// Keeps what it was asked to paint.
class PaintRecorder final : public QWidget
{
public:
    PaintRecorder() { resize(200, 200); }

    platform::RepaintPacer pacer{*this};
    QRegion painted;
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        painted += event->region();
        ++paints;
        pacer.painted();
    }
};

class RepaintPacerTest : public InkoraFixture
{
protected:
    void SetUp() override
    {
        InkoraFixture::SetUp();
        widget.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
        ASSERT_TRUE(QTest::qWaitFor([&] { return widget.paints > 0; }));
        widget.painted = QRegion();
    }

    /// Twenty samples along the diagonal, faster than the frame rate; the areas they asked for.
    QRegion sendSamples()
    {
        QRegion asked;
        for (int i = 0; i < 20; ++i) {
            const QRect area(i * 8, i * 8, 12, 12);
            asked += area;
            const platform::RepaintPacer::Sample sample(widget.pacer);
            widget.pacer.update(area);
            QCoreApplication::processEvents();
        }
        return asked;
    }

    PaintRecorder widget;
};

// Samples faster than the frame rate all reach the screen, those held back for the next frame too.
TEST_F(RepaintPacerTest, EverySampleReachesTheScreen)
{
    const QRegion asked = sendSamples();
    EXPECT_TRUE(QTest::qWaitFor([&] { return (asked - widget.painted).isEmpty(); }, 5000));
}

/// Paints frames instead of the widget while engaged, unless it refuses them.
class FakeFramePainter final : public platform::RepaintPacer::FramePainter
{
public:
    bool engaged() const override { return isEngaged; }
    bool paintFrame(const QRegion &region) override
    {
        if (refuses)
            return false;
        painted += region;
        ++frames;
        return true;
    }

    bool isEngaged = true;
    int frames = 0;
    bool refuses = false;
    QRegion painted;
};

// While a stroke's frames go around the widget, its samples reach the screen through them and the widget does not
// repaint them too; a frame they refuse, and any frame once they are disengaged, is the widget's repaint.
TEST_F(RepaintPacerTest, SamplesGoToTheFramePainterWhileItIsEngagedAndToTheWidgetOtherwise)
{
    FakeFramePainter frames;
    widget.pacer.setFramePainter(&frames);
    const struct
    {
        const char *what;
        bool engaged;
        bool refuses;
        bool viaFrames;
    } cases[] = {
        {"engaged", true, false, true},
        {"engaged but refusing", true, true, false},
        {"not engaged", false, false, false},
    };
    for (const auto &c : cases) {
        frames.isEngaged = c.engaged;
        frames.refuses = c.refuses;
        frames.painted = QRegion();
        widget.painted = QRegion();
        const QRegion asked = sendSamples();
        QRegion &reached = c.viaFrames ? frames.painted : widget.painted;
        EXPECT_TRUE(QTest::qWaitFor([&] { return (asked - reached).isEmpty(); }, 5000)) << c.what;
        const QRegion &other = c.viaFrames ? widget.painted : frames.painted;
        EXPECT_TRUE((other & asked).isEmpty()) << c.what;
    }
    widget.pacer.setFramePainter(nullptr);
}

// A change that is no pointer sample (a key hiding the colour ball before a capture) must reach the screen at the
// next turn of the event loop, even right after a paint. What samples left waiting goes at the same turn: with it,
// or around the widget while a stroke's frames go so, not through the widget's repaint.
TEST_F(RepaintPacerTest, AnAreaOutsideASampleIsPaintedAtTheNextTurnWithWhatWaits)
{
    FakeFramePainter frames;
    for (const bool engaged : {false, true}) {
        SCOPED_TRACE(engaged ? "frames go around the widget" : "no frame painter");
        widget.pacer.setFramePainter(engaged ? &frames : nullptr);
        widget.painted = QRegion();
        const QRect sampled(10, 10, 20, 20);
        const QRect key(100, 100, 30, 30);
        widget.pacer.painted();
        {
            const platform::RepaintPacer::Sample sample(widget.pacer);
            widget.pacer.update(sampled);
        }
        widget.pacer.update(key);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        EXPECT_TRUE(widget.painted.contains(key));
        EXPECT_EQ(widget.painted.intersects(sampled), !engaged);
        EXPECT_EQ(frames.painted, engaged ? QRegion(sampled) : QRegion());
    }
    widget.pacer.setFramePainter(nullptr);
}

// A sample after a quiet frame is painted around the widget as soon as it is drawn, not a turn of the event loop
// later; when input already waits behind it, the frame waits for that input and takes its areas too.
TEST_F(RepaintPacerTest, AFrameDueIsPaintedWhenItsSampleIsDrawnOrWithTheInputWaitingBehindIt)
{
    FakeFramePainter frames; // calls no painted(): every sample after this comes after a quiet frame
    widget.pacer.setFramePainter(&frames);
    bool inputWaits = false;
    widget.pacer.setInputWaiting([&] { return inputWaits; });
    QElapsedTimer sinceLastPaint;
    widget.pacer.painted();
    sinceLastPaint.start();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return sinceLastPaint.nsecsElapsed() >= platform::RepaintPacer::kFrameNanoseconds; }));
    const QRect first(10, 10, 12, 12);
    const QRect second(150, 150, 12, 12);

    {
        const platform::RepaintPacer::Sample outer(widget.pacer);
        {
            const platform::RepaintPacer::Sample nested(widget.pacer);
            widget.pacer.update(first);
        }
        EXPECT_EQ(frames.frames, 0) << "not while the sample is still drawn";
        widget.pacer.update(second);
    }
    EXPECT_EQ(frames.frames, 1) << "once the sample is drawn";
    EXPECT_EQ(frames.painted, QRegion(first) + second);

    frames.frames = 0;
    frames.painted = QRegion();
    inputWaits = true;
    {
        const platform::RepaintPacer::Sample sample(widget.pacer);
        widget.pacer.update(first);
    }
    EXPECT_EQ(frames.frames, 0) << "input waits behind the sample";
    inputWaits = false;
    {
        const platform::RepaintPacer::Sample sample(widget.pacer);
        widget.pacer.update(second);
    }
    EXPECT_EQ(frames.frames, 0) << "the frame waits for the next turn of the event loop";
    EXPECT_TRUE(QTest::qWaitFor([&] { return frames.frames > 0; }));
    EXPECT_EQ(frames.frames, 1);
    EXPECT_EQ(frames.painted, QRegion(first) + second) << "one frame with the waiting sample's areas";
    EXPECT_TRUE(widget.painted.isEmpty());
    widget.pacer.setFramePainter(nullptr);
}

} // namespace
