/*
 * Checks that an AnimationTicker repaints frame by frame while some layer in the trees it is given
 * has a running animation, and stops once none does. The fixture puts one square under a root and
 * animates its position across 190 points in 20 ms. The ticker is built from two callbacks: one
 * returns the root as its only tree, the other records each area the ticker asks to repaint. Tests
 * advance the fixture's clock by frames, then read the recorded areas and isTicking.
 */
#include "platform/AnimationTicker.h"

#include "platform/Animation.h"
#include "tests/platform/LayerTestSupport.h"
#include "tests/support/InkoraFixture.h"

#include <vector>

namespace {

class AnimationTickerTest : public InkoraFixture
{
protected:
    // A 10-point square whose position runs from (15, 15) to (205, 15) in 20 ms, about one frame.
    void SetUp() override
    {
        InkoraFixture::SetUp();
        m_square = makeLayer({10, 10, 10, 10}, QColor(255, 0, 0));
        m_root->addSublayer(m_square);
        platform::BasicAnimation move(QStringLiteral("position"));
        move.setFromValue(QPointF(15, 15));
        move.setToValue(QPointF(205, 15));
        move.setDuration(0.02);
        // The model value is the end point, so once the animation is over the square stays at
        // (205, 15), whose 10-point frame is (200, 10, 10, 10).
        m_square->setPosition(QPointF(205, 15));
        m_square->addAnimation(move, QStringLiteral("position"));
        // The ticker is told the trees changed after the animation is attached, so it is already
        // ticking when a test starts.
        m_ticker.treesChanged();
    }

    platform::LayerPtr m_root = platform::Layer::create();
    platform::LayerPtr m_square;
    std::vector<QRectF> m_repaints;
    // Declared after m_root and m_repaints, so both are built before the ticker and its callbacks
    // can reach them.
    platform::AnimationTicker m_ticker{[this] { return std::vector<const platform::Layer *>{m_root.get()}; },
                                       [this](const QRectF &area) { m_repaints.push_back(area); }};
};

TEST_F(AnimationTickerTest, AFrameRepaintsWhereAPaintBeforeItShowedTheAnimation)
{
    ASSERT_TRUE(m_ticker.isTicking());
    // Painted at once, the square shows at its start; by the first frame it is near its end.
    m_ticker.drawn();
    advance(1.0 / 60);
    ASSERT_FALSE(m_repaints.empty());
    EXPECT_TRUE(m_repaints.front().contains(QRectF(10, 10, 10, 10))) << "the picture at the start goes";
}

TEST_F(AnimationTickerTest, TicksWhileAnAnimationRunsAndRepaintsTheLastPlaceOnceMore)
{
    // Two frames of about 16.7 ms make 33 ms, past the 20 ms duration, so the second frame finds
    // the animation over and repaints its last place.
    advance(1.0 / 60);
    advance(1.0 / 60);
    ASSERT_GE(m_repaints.size(), 2u);
    EXPECT_TRUE(m_repaints.back().contains(QRectF(200, 10, 10, 10))) << "where it ended";
    EXPECT_FALSE(m_ticker.isTicking());
    const size_t frames = m_repaints.size();
    advance(1.0);
    EXPECT_EQ(m_repaints.size(), frames) << "no frames without animations";
}

TEST_F(AnimationTickerTest, StartsForAnAnimationInItsTreesWhateverBecameOfAnimationsBeforeAndElsewhere)
{
    advance(1.0 / 60);
    advance(1.0 / 60);
    ASSERT_FALSE(m_ticker.isTicking()) << "the square's animation ended";
    platform::BasicAnimation fade(QStringLiteral("opacity"));
    fade.setFromValue(0.0);
    fade.setToValue(1.0);
    // Ten seconds long, so the animation is still running when isTicking is read just after.
    fade.setDuration(10);
    {
        // Outside the tree: a layer that goes while animating, an animation taken off, all of a layer's stopped.
        auto gone = platform::Layer::create();
        gone->addAnimation(fade, QStringLiteral("fade"));
        auto removed = platform::Layer::create();
        removed->addAnimation(fade, QStringLiteral("fade"));
        removed->removeAnimation(QStringLiteral("fade"));
        auto cleared = platform::Layer::create();
        cleared->addAnimation(fade, QStringLiteral("fade"));
        cleared->addAnimation(fade, QStringLiteral("again"));
        cleared->removeAllAnimations();
    }
    const auto outside = platform::Layer::create();
    outside->addAnimation(fade, QStringLiteral("fade"));
    // Only the root's tree counts, so none of the layers above gives the ticker a reason to tick.
    m_ticker.treesChanged();
    EXPECT_FALSE(m_ticker.isTicking()) << "an animation outside its trees";

    m_square->addAnimation(fade, QStringLiteral("fade"));
    m_ticker.treesChanged();
    EXPECT_TRUE(m_ticker.isTicking());
}

} // namespace
