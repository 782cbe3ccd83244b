#include "tools/MRKOFirstViewController.h"

#include "app/MRKOBlueLinkButton.h"
#include "app/MRKOQuickTour.h"
#include "tests/tools/ToolBarFixture.h"
#include "tools/MRKODrawMan.h"
#include "tools/MRKOMessageView.h"

#include <QTest>

class MRKOFirstViewControllerTest : public ToolBarFixture
{
protected:
    void SetUp() override
    {
        ToolBarFixture::SetUp();
        defaults().setBool(true, QStringLiteral("StatusBarIndicationFirstTime"));
        launchAndShow();
    }
    MRKOFirstViewController m_page;
};

TEST_F(MRKOFirstViewControllerTest, ChoosingThePageTwiceMakesOneDemoCanvas)
{
    m_page.setToolsViewController(toolBar());
    MRKODrawMan *demo = m_page.drawView();
    ASSERT_NE(demo, nullptr);
    m_page.setToolsViewController(toolBar());
    EXPECT_EQ(m_page.findChildren<MRKODrawMan *>().size(), 1);
    EXPECT_EQ(m_page.drawView(), demo);
    EXPECT_EQ(demo->imageView(), m_page.imageView());
    EXPECT_EQ(demo->size(), MRKOFirstViewController::kPageSize);
    // The link at the bottom, centred.
    const QRect link = m_page.bottomButton()->geometry();
    EXPECT_EQ(link.bottom() + 1, MRKOFirstViewController::kPageSize.height() - 8);
    EXPECT_NEAR(link.center().x(), MRKOFirstViewController::kPageSize.width() / 2, 1);
}

TEST_F(MRKOFirstViewControllerTest, TheBallHidesOverTheLogoRectangle)
{
    m_page.setToolsViewController(toolBar());
    MRKODrawMan *demo = m_page.drawView();
    (void)demo->showBall();
    m_page.viewContainer()->pointerMoved(QPoint(200, 446 - 300)); // inside (167, 245, 96, 108), y up
    EXPECT_TRUE(demo->ballIsHidden());
    m_page.viewContainer()->pointerMoved(m_page.bottomButton()->geometry().center());
    EXPECT_TRUE(demo->ballIsHidden());
}

TEST_F(MRKOFirstViewControllerTest, TheLinkStartsTheTourOnce)
{
    m_page.setToolsViewController(toolBar());
    m_page.bottomButton()->click();
    drainMainQueue();
    ASSERT_TRUE(MRKOQuickTour::sharedQuickTour().isTourShown());
    MRKOQuickTour::sharedQuickTour().next();
    m_page.bottomButton()->click();
    EXPECT_EQ(MRKOQuickTour::sharedQuickTour().index(), 2);
    MRKOQuickTour::sharedQuickTour().skip();
}

namespace {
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
    MRKOMessageView panel(&below);
    QTest::mouseClick(&panel, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(below.presses, 0);
}
