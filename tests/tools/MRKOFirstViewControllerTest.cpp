/*
 * Exercises the first page of the options window: attaching the tool bar more than once keeps one
 * demo canvas, the pointer ball hides over the logo and the bottom link, the link starts the quick
 * tour only once, the options window swaps between the first, feedback and about panes, and the
 * message panel swallows clicks. The fixture turns the first-time status bar flag on before
 * launching, so each test starts with a shown tool bar. Each test calls setToolsViewController or
 * openFirstView before it touches the page's demo canvas.
 */
#include "tools/MRKOFirstViewController.h"

#include "app/MRKOQuickTour.h"
#include "canvas/PointerBall.h"
#include "foundation/MRKOBlueLinkButton.h"
#include "platform/Defaults.h"
#include "settings/MRKOOptionsController.h"
#include "tests/tools/ToolBarFixture.h"
#include "tools/MRKODrawMan.h"
#include "tools/MRKOMessageView.h"
#include "tools/MRKOTools.h"

#include <QTest>

class MRKOFirstViewControllerTest : public ToolBarFixture
{
protected:
    void SetUp() override
    {
        ToolBarFixture::SetUp();
        // Written before launchAndShow, so whatever the launch reads already finds the flag on.
        defaults().setBool(true, QStringLiteral("StatusBarIndicationFirstTime"));
        launchAndShow();
    }
    // Built with the fixture object, before SetUp runs, and destroyed after TearDown, so each test
    // gets a fresh page.
    MRKOFirstViewController m_page;
};

TEST_F(MRKOFirstViewControllerTest, ChoosingThePageTwiceMakesOneDemoCanvas)
{
    m_page.setToolsViewController(toolBar());
    MRKODrawMan *demo = m_page.drawView();
    ASSERT_NE(demo, nullptr);
    // A second attach must reuse the canvas made by the first rather than add another child.
    m_page.setToolsViewController(toolBar());
    EXPECT_EQ(m_page.findChildren<MRKODrawMan *>().size(), 1);
    EXPECT_EQ(m_page.drawView(), demo);
    EXPECT_EQ(demo->imageView(), m_page.imageView());
    EXPECT_EQ(demo->size(), MRKOFirstViewController::kPageSize);
    // The link at the bottom, centred.
    const QRect link = m_page.bottomButton()->geometry();
    // QRect::bottom() is top + height - 1, so adding 1 gives the lower edge; for a page height H
    // that edge must sit at H - 8.
    EXPECT_EQ(link.bottom() + 1, MRKOFirstViewController::kPageSize.height() - 8);
    // A tolerance of 1 allows for integer rounding of the centre when the width is odd.
    EXPECT_NEAR(link.center().x(), MRKOFirstViewController::kPageSize.width() / 2, 1);
}

TEST_F(MRKOFirstViewControllerTest, TheBallHidesOverTheLogoRectangle)
{
    m_page.setToolsViewController(toolBar());
    MRKODrawMan *demo = m_page.drawView();
    (void)demo->showBall();
    m_page.viewContainer()->pointerMoved(QPoint(200, 446 - 300)); // inside (167, 245, 96, 108), y up
    EXPECT_TRUE(demo->pointerBall().ballIsHidden());
    // The link's area hides the ball as well as the logo rectangle.
    m_page.viewContainer()->pointerMoved(m_page.bottomButton()->geometry().center());
    EXPECT_TRUE(demo->pointerBall().ballIsHidden());
}

TEST_F(MRKOFirstViewControllerTest, TheLinkStartsTheTourOnce)
{
    m_page.setToolsViewController(toolBar());
    m_page.bottomButton()->click();
    // The tour is checked only after the main queue is drained, since the click's effect is
    // expected to arrive through it.
    drainMainQueue();
    ASSERT_TRUE(MRKOQuickTour::sharedQuickTour().isTourShown());
    MRKOQuickTour::sharedQuickTour().next();
    // After next(), a second click must leave the tour where it is rather than start it again.
    m_page.bottomButton()->click();
    EXPECT_EQ(MRKOQuickTour::sharedQuickTour().index(), 2);
    // The tour is a shared singleton, so it is ended here to leave no shown tour for later tests.
    MRKOQuickTour::sharedQuickTour().skip();
}

TEST_F(MRKOFirstViewControllerTest, TheOptionsWindowShowsTheFirstPageAboutAndFeedbackPanes)
{
    toolBar()->openFirstView();
    MRKOOptionsController *options = toolBar()->optionsController();
    auto *page = qobject_cast<MRKOFirstViewController *>(options->shownPane());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(toolBar()->firstController(), page);
    ASSERT_NE(page->drawView(), nullptr);
    EXPECT_EQ(page->drawView()->toolsViewController(), toolBar());

    // Each row pairs an options row with the class name of the pane it must show.
    const struct
    {
        int row;
        const char *className;
    } panes[] = {
        {MRKOOptionsController::kFeedbackRow, "MRKOFeedbackViewController"},
        {MRKOOptionsController::kAboutRow, "MRKOAboutViewController"},
    };
    for (const auto &pane : panes) {
        options->selectRow(pane.row);
        ASSERT_NE(options->shownPane(), nullptr) << pane.className;
        EXPECT_STREQ(options->shownPane()->metaObject()->className(), pane.className);
        // Every pane must be hosted in the options window's content view.
        EXPECT_EQ(options->shownPane()->parentWidget(), options->contentView()) << pane.className;
    }

    // Back on the first row: the same page and its one demo canvas.
    MRKODrawMan *demo = page->drawView();
    // Returning to the first row must bring back the same page object, not a rebuilt one.
    options->selectRow(MRKOOptionsController::kFirstRow);
    EXPECT_EQ(options->shownPane(), page);
    EXPECT_EQ(page->drawView(), demo);
    EXPECT_EQ(page->findChildren<MRKODrawMan *>().size(), 1);
}

namespace {
// Counts the mouse presses that reach it, so a press passed on from a child becomes visible.
class PressRecorder final : public QWidget
{
public:
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent *) override { ++presses; }
};
} // namespace

TEST_F(MRKOFirstViewControllerTest, AClickOnTheMessagePanelIsSwallowed)
{
    PressRecorder below;
    below.resize(400, 200);
    // The panel is a child of the recorder; in Qt an ignored press propagates to the parent, so a
    // count of 0 shows the panel accepted it.
    MRKOMessageView panel(&below);
    QTest::mouseClick(&panel, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(below.presses, 0);
}
