/*
 * Checks the logo view's hover and click behaviour against a clock that moves only through
 * advance(). Hovering for the show delay brings its elements out, and leaving starts a hide that
 * runs after a pause. A click inside the hover rectangle switches the picture and shakes once, and
 * a pointer over the rectangle shakes and opens a popover. The click helper queues the release
 * before it hands the press to mouseDown.
 */
#include "tools/MRKOImageView.h"

#include "platform/Event.h"
#include "platform/EventQueue.h"
#include "platform/Popover.h"
#include "tests/support/InkoraFixture.h"

#include <QTest>

namespace {

/// A click released at a point of the logo (y up); the logo is its own window here.
void click(MRKOImageView &logo, QPointF at)
{
    platform::Event up;
    up.type = platform::EventType::LeftMouseUp;
    up.locationInWindow = at;
    // Posted before mouseDown runs, so the release is already in the shared queue when the view
    // handles the press.
    platform::EventQueue::shared().postEvent(up);
    // The press copies the release's location, so both happen at the same point.
    platform::Event down = up;
    down.type = platform::EventType::LeftMouseDown;
    logo.mouseDown(down);
}

} // namespace

class MRKOImageViewTest : public InkoraFixture
{
protected:
    void SetUp() override
    {
        InkoraFixture::SetUp();
        m_logo.show();
        // Waits until the window is exposed, so hover and pointer calls act on a shown view.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_logo));
    }
    void bringElementsOut()
    {
        m_logo.mouseEntered();
        // The 0.8 s past the delay lets the appear animation finish; ElementsComeOut… shows them
        // out 0.8 s after it starts.
        advance(MRKOImageView::kShowDelay + 0.8);
        ASSERT_TRUE(m_logo.elementsIsShown());
    }

    MRKOImageView m_logo;
    // Given in y-up coordinates; with a 500-point-high view the same point is (200, 200) in Qt's
    // coordinates, as used by pointerMovedTo below.
    const QPointF m_inRect{200, 300};
};

TEST_F(MRKOImageViewTest, HoverShorterThanTheDelayShowsNothing)
{
    m_logo.mouseEntered();
    advance(0.5);
    m_logo.mouseExited();
    advance(0.5); // past the show delay, before the hide's
    EXPECT_EQ(m_logo.element(0)->animationForKey(QStringLiteral("element1Appear")), nullptr);
    advance(2.0); // the hide runs over elements that never came out
    EXPECT_FALSE(m_logo.elementsIsShown());
    EXPECT_EQ(m_logo.element(0)->opacity(), 0);
}

TEST_F(MRKOImageViewTest, ElementsComeOutAfterSixTenthsOfHoverAndGoBackAfterLeaving)
{
    m_logo.mouseEntered();
    // 0.59 s and then 0.01 s bracket the 0.6 s show delay: no animation just before it, one
    // exactly at it.
    advance(0.59);
    EXPECT_EQ(m_logo.element(0)->animationForKey(QStringLiteral("element1Appear")), nullptr);
    advance(0.01);
    EXPECT_NE(m_logo.element(0)->animationForKey(QStringLiteral("element1Appear")), nullptr);
    advance(0.8);
    EXPECT_TRUE(m_logo.elementsIsShown());
    EXPECT_EQ(m_logo.element(0)->position(), QPointF(220, 300)) << "the model stays; the animation holds the end";

    // Leaving and coming back within 1.0 s keeps them out.
    m_logo.mouseExited();
    // 0.9 s is shorter than the 1.0 s pause before the hide, so coming back cancels it.
    advance(0.9);
    m_logo.mouseEntered();
    advance(2.0);
    EXPECT_TRUE(m_logo.elementsIsShown());
    m_logo.mouseExited();
    // After leaving, the hide starts once the 1.0 s pause is over and is finished 0.8 s later.
    advance(1.0);
    EXPECT_TRUE(m_logo.animating());
    advance(0.8);
    EXPECT_FALSE(m_logo.animating());
    EXPECT_FALSE(m_logo.elementsIsShown());
}

TEST_F(MRKOImageViewTest, ClickOnTheHoverRectangleSwitchesThePictureAndShakesOnce)
{
    click(m_logo, m_inRect);
    EXPECT_TRUE(m_logo.isLogo()) << "resting elements: nothing changes";

    bringElementsOut();
    const platform::ImagePtr before = m_logo.logoLayer()->contents();
    click(m_logo, m_inRect);
    EXPECT_FALSE(m_logo.isLogo());
    EXPECT_NE(m_logo.logoLayer()->contents(), before);
    EXPECT_TRUE(m_logo.isShaking());
    EXPECT_NE(m_logo.element(4)->animationForKey(QStringLiteral("shake")), nullptr);

    click(m_logo, m_inRect); // during the shake
    EXPECT_FALSE(m_logo.isLogo());
    advance(MRKOImageView::kShakeDuration);
    EXPECT_FALSE(m_logo.isShaking());

    click(m_logo, QPointF(20, 20)); // outside the rectangle
    EXPECT_FALSE(m_logo.isLogo());
}

TEST_F(MRKOImageViewTest, PointerOverTheRectangleShakesWithoutASwitchAndOpensThePopover)
{
    bringElementsOut();
    m_logo.pointerMovedTo(QPoint(200, 500 - 300)); // in Qt's coordinates
    EXPECT_TRUE(m_logo.isShaking());
    EXPECT_TRUE(m_logo.isLogo());
    // The popover appears after a short pause, here within 0.25 s.
    advance(0.25);
    ASSERT_NE(m_logo.pointerRectView()->popoverInfo(), nullptr);
    EXPECT_TRUE(m_logo.pointerRectView()->popoverInfo()->isShown());
    m_logo.pointerMovedTo(QPoint(20, 20));
    // Moving off the rectangle closes the popover within 0.05 s.
    advance(0.05);
    EXPECT_FALSE(m_logo.pointerRectView()->popoverInfo()->isShown());
}
