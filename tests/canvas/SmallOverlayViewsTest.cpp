/*
 * Checks small overlay widgets. A dark overlay window covers a given window's frame, one level
 * above the app level, and never takes focus; its modal view sends its action to a target once per
 * click. A black control acts only when both a target and an action are set, and a round-corner
 * window cuts away only its corners. CountingTarget answers to one action name and counts how
 * often it is called.
 */
#include "app/MRKOAppLevel.h"
#include "canvas/MRKODarkOverlayWindow.h"
#include "canvas/MRKOModalOverlayView.h"
#include "canvas/MRKOOverlay.h"
#include "canvas/MRKORoundCornerWindow.h"
#include "foundation/ActionTarget.h"
#include "platform/WindowStack.h"
#include "tests/support/InkoraFixture.h"

#include <QTest>

namespace {

class CountingTarget final : public inkora::ActionTarget
{
public:
    explicit CountingTarget(QString action) : m_action(std::move(action)) {}
    // Answers only to the one name it was built with, so setting any other action leaves calls
    // unchanged.
    [[nodiscard]] bool respondsToAction(const QString &action) const override { return action == m_action; }
    void performAction(const QString &, const platform::Event *) override { ++calls; }
    int calls = 0;

private:
    QString m_action;
};

} // namespace

class SmallOverlayViewsTest : public InkoraFixture
{
};

TEST_F(SmallOverlayViewsTest, ADarkOverlayTakesEveryClickOnceAndSendsOnlyPresses)
{
    QWidget below;
    below.setGeometry(50, 60, 300, 200);
    const auto dark = MRKODarkOverlayWindow::darkOverlayWindowWithWindow(below);
    // The dark overlay copies the frame geometry of the window below it, so its title bar area is
    // covered too.
    EXPECT_EQ(dark->geometry(), below.frameGeometry());
    EXPECT_TRUE(dark->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_FALSE(MRKODarkOverlayWindow::canBecomeKeyWindow());
    EXPECT_EQ(platform::WindowStack::shared().level(*dark), MRKOAppLevel::appLevel().level() + 1)
        << "one above the overlay level";
    CountingTarget target(QStringLiteral("dismiss:"));
    MRKOModalOverlayView *view = dark->modalOverlayView();
    view->setTarget(&target);
    view->setAction(QStringLiteral("dismiss:"));
    // A child added to the modal view is made transparent to the mouse, so clicks on it still
    // reach the view.
    auto *inside = new QWidget(view); // child; never takes the pointer
    EXPECT_TRUE(inside->testAttribute(Qt::WA_TransparentForMouseEvents));

    QTest::mousePress(view, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseMove(view, QPoint(40, 40));
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(40, 40));
    // A press, a move and a release elsewhere count as one call, not as one per event.
    EXPECT_EQ(target.calls, 1);

    view->setAction(QStringLiteral("other:")); // the target lacks it: ignored silently
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(target.calls, 1);
}

TEST_F(SmallOverlayViewsTest, TheBlackControlNeedsBothTargetAndAction)
{
    MRKOOverlay control;
    control.resize(50, 50);
    CountingTarget target(QStringLiteral("close:"));
    control.setTarget(&target);
    QTest::mouseClick(&control, Qt::LeftButton, {}, QPoint(5, 5));
    // With a target but no action, a click does nothing.
    EXPECT_EQ(target.calls, 0);
    control.setAction(QStringLiteral("close:"));
    QTest::mouseClick(&control, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(target.calls, 1);
}

TEST_F(SmallOverlayViewsTest, RoundCornersCutTheCornersOnly)
{
    MRKORoundCornerWindow window;
    window.resize(100, 80);
    const QImage mask = window.cornerMask();
    // The outermost corner pixels are cut to alpha 0, while the edge middle and the centre stay
    // opaque.
    EXPECT_EQ(qAlpha(mask.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(mask.pixel(99, 79)), 0);
    EXPECT_EQ(qAlpha(mask.pixel(50, 0)), 255);
    EXPECT_EQ(qAlpha(mask.pixel(50, 40)), 255);
    EXPECT_TRUE(MRKORoundCornerWindow::canBecomeKeyWindow());
}
