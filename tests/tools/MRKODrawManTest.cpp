/*
 * Exercises the demo drawing helper: it announces a randomly chosen next tool, draws a stroke with
 * it when pressed, can be forced to a tool group, and places its tool icon and name label in the
 * top-right corner. The fixture swaps the random source for a seeded mt19937 engine so the draws
 * repeat from run to run. stroke posts the drag and the release to the shared event queue before
 * calling mouseDown, so both are already waiting when the press is handled and drainMainQueue
 * runs. toolType then answers the tool used for the stroke.
 */
#include "tools/MRKODrawMan.h"

#include "foundation/MRKOUtils.h"
#include "platform/Event.h"
#include "platform/EventQueue.h"
#include "platform/TextLayer.h"
#include "tests/tools/ToolBarFixture.h"
#include "tools/LogoPointerTarget.h"
#include "tools/MRKOThicknessButton.h"
#include "tools/MRKOTools.h"

#include <QSet>

#include <cmath>
#include <random>

namespace {

platform::Event pointer(platform::EventType type, QPointF at)
{
    platform::Event event;
    event.type = type;
    event.locationInWindow = at;
    // A single click at full pressure, the same for every event of a stroke.
    event.clickCount = 1;
    event.pressure = 1;
    return event;
}

/// Records the clicks that reach the logo.
class RecordingLogo final : public QWidget, public inkora::LogoPointerTarget
{
public:
    void logoMouseDown(const platform::Event &) override { ++clicks; }
    int clicks = 0;
};

} // namespace

class MRKODrawManTest : public ToolBarFixture
{
protected:
    void SetUp() override
    {
        ToolBarFixture::SetUp();
        launchAndShow();
        m_host.resize(430, 500);
        // Qt's parent-child ownership deletes the demo together with m_host, so the raw pointer is
        // never deleted here.
        m_demo = new MRKODrawMan(QRectF(0, 0, 430, 500), 1.0, &m_host); // child of the host
        m_demo->setRandomSource([this] { return quint32(m_engine()); });
        m_demo->setToolsViewController(toolBar());
        m_demo->setToolType(1);
    }

    /// A stroke from `from` 40 points to the right; answers the tool it drew with.
    quint64 stroke(QPointF from = QPointF(60, 60))
    {
        platform::EventQueue &queue = platform::EventQueue::shared();
        queue.postEvent(pointer(platform::EventType::LeftMouseDragged, from + QPointF(20, 5)));
        queue.postEvent(pointer(platform::EventType::LeftMouseUp, from + QPointF(40, 10)));
        m_demo->mouseDown(pointer(platform::EventType::LeftMouseDown, from));
        drainMainQueue();
        return m_demo->toolType();
    }

    // A fixed seed makes every run draw the same sequence of tools.
    std::mt19937 m_engine{20261211};
    QWidget m_host;
    MRKODrawMan *m_demo = nullptr;
};

TEST_F(MRKODrawManTest, SixStrokesUseSixDifferentToolsAndNeverPlainText)
{
    for (std::uint32_t seed : {1u, 7u, 42u, 99u}) {
        SCOPED_TRACE(seed);
        m_engine.seed(seed);
        MRKODrawMan demo(QRectF(0, 0, 430, 500), 1.0, &m_host);
        demo.setRandomSource([this] { return quint32(m_engine()); });
        // This first call seeds the history with the seed's own choice, so the next five
        // announcements must all differ from each other.
        demo.updateNextTool(); // the history then starts with this seed's choice
        QSet<quint64> used;
        for (int i = 0; i < 5; ++i) {
            const quint64 announced = demo.nextTool();
            // Announced tools stay in 0 to 6, and the five of each seed are all different.
            EXPECT_LE(announced, 6u);
            used.insert(announced);
            demo.updateNextTool();
        }
        EXPECT_EQ(used.size(), 5);
    }
    QSet<quint64> drawn;
    for (int i = 0; i < 6; ++i) {
        const quint64 announced = m_demo->nextTool();
        // Each stroke uses the tool announced before it, never Plain Text (7), and six strokes
        // give six different tools.
        EXPECT_EQ(stroke(), announced);
        EXPECT_NE(announced, 7u);
        drawn.insert(announced);
    }
    EXPECT_EQ(drawn.size(), 6);
    // The label shows the name of the tool that comes next, not of the one just drawn.
    EXPECT_EQ(m_demo->toolText()->string(), MRKOUtils::stringForToolType(m_demo->nextTool()));
}

// Measured with the font the desktop has (DejaVu here), the announced tool's name fits its box on the display.
TEST_F(MRKODrawManTest, ToolNamesFitTheirBoxUnderTheIcon)
{
    QSet<QString> names;
    // A forced group alternates between its two tools.
    for (const quint64 tool : {0, 0, 1, 1, 2, 2, 3}) {
        m_demo->setForceTool(tool);
        m_demo->updateToolIcon();
        const platform::TextLayer &text = *m_demo->toolText();
        names.insert(text.string());
        const QRectF box = text.frame();
        EXPECT_LE(text.preferredSizeInWidth(1e6).width(), box.width()) << qPrintable(text.string());
        // The whole line, descenders ("Rectangle", "Ellipse") included, and its top still just under the icon.
        EXPECT_LE(text.preferredSizeInWidth(1e6).height(), box.height()) << qPrintable(text.string());
        // ceil(0.4 * 36) = ceil(14.4) = 15, and ceil(0.2 * 15) = 3, so the box ends 3 points from
        // the icon frame's top.
        EXPECT_EQ(box.bottom(), m_demo->toolIcon()->frame().top() - std::ceil(0.2 * std::ceil(0.4 * 36)));
        EXPECT_TRUE(m_demo->bounds().contains(box)) << qPrintable(text.string());
        EXPECT_NEAR(box.center().x(), m_demo->toolIcon()->frame().center().x(), 40);
    }
    // The forced sequence above covers seven different tools, so seven different names were
    // measured.
    EXPECT_EQ(names.size(), 7) << qPrintable(QStringList(names.values()).join(QLatin1Char(',')));
}

TEST_F(MRKODrawManTest, ChoiceThatFindsOnlyShownToolsKeepsTheAnnouncedOne)
{
    m_demo->setRandomSource([] { return 7u; }); // Plain Text, which counts as Text, every time
    m_demo->updateNextTool();
    // A raw draw of 7 is announced as Text (3).
    EXPECT_EQ(m_demo->nextTool(), 3u);
    // Text is in the history now: a hundred draws find nothing new and the announced tool stays.
    m_demo->updateNextTool();
    EXPECT_EQ(m_demo->nextTool(), 3u);
}

TEST_F(MRKODrawManTest, ForcedGroupsAlternateWithinTheGroup)
{
    m_demo->setForceTool(1);
    // Forcing group 1 sets the current tool to 1 at once.
    EXPECT_EQ(m_demo->toolType(), 1u);
    QList<quint64> tools;
    for (int i = 0; i < 3; ++i)
        tools << stroke();
    // Group 1 alternates between 1 and 5, group 2 between 2 and 6, and group 3 stays on 3.
    EXPECT_EQ(tools, (QList<quint64>{1, 5, 1}));

    m_demo->setForceTool(2);
    EXPECT_EQ(QList<quint64>({stroke(), stroke()}), (QList<quint64>{2, 6}));

    m_demo->setForceTool(3);
    EXPECT_EQ(QList<quint64>({stroke(), stroke()}), (QList<quint64>{3, 3}));
}

TEST_F(MRKODrawManTest, ResetForceToolKeepsTheAnnouncedToolForOneStroke)
{
    m_demo->setForceTool(1);
    EXPECT_EQ(stroke(), 1u); // Line is announced now
    m_demo->resetForceTool();
    EXPECT_EQ(m_demo->forceTool(), MRKODrawMan::kNoForcedTool);
    // After the reset the tool announced under the forced group, 5, is still drawn on the next
    // stroke.
    EXPECT_EQ(m_demo->nextTool(), 5u);
    EXPECT_EQ(stroke(), 5u);
}

TEST_F(MRKODrawManTest, StartToolOutsideTheRangeCountsAsZero)
{
    for (qint64 start : {-3LL, 8LL, 1000LL}) {
        m_demo->setStartTool(start);
        // -3, 8 and 1000 all fall outside 0 to 7 and read back as 0.
        EXPECT_EQ(m_demo->startTool(), 0) << start;
    }
    m_demo->setStartTool(4);
    m_demo->setRandomSource([] { return 3u; });
    m_demo->updateNextTool();
    EXPECT_EQ(m_demo->nextTool(), 3u); // (3 mod 4) + 4 = 7, Plain Text, becomes Text
}

TEST_F(MRKODrawManTest, ThicknessFollowsOnlyItsOwnToolBar)
{
    // Only the thickness button of the demo's own tool bar reaches it; a separate button set to 1
    // leaves 5 in place.
    toolBar()->thicknessButton()->changeThickness(5);
    EXPECT_EQ(m_demo->thickness(), 5u);
    MRKOThicknessButton otherDisplays;
    otherDisplays.changeThickness(1);
    EXPECT_EQ(m_demo->thickness(), 5u);
}

TEST_F(MRKODrawManTest, ClickOnTheLogoRectangleGoesToTheLogoOutsideTheTour)
{
    RecordingLogo logo;
    m_demo->setImageView(&logo);
    const quint64 announced = m_demo->nextTool();
    // Outside a tour the press goes to the logo and draws nothing, so the announcement does not
    // move on.
    stroke(QPointF(200, 300)); // inside (167, 245, 96, 108)
    EXPECT_EQ(logo.clicks, 1);
    EXPECT_EQ(m_demo->nextTool(), announced);

    m_demo->setTour(true);
    // In a tour the same press is drawn as a stroke: the logo is not told and a new tool is
    // announced.
    stroke(QPointF(200, 300));
    EXPECT_EQ(logo.clicks, 1);
    EXPECT_NE(m_demo->nextTool(), announced);
}

TEST_F(MRKODrawManTest, IconSitsInTheTopRightCorner)
{
    // c = ceil(0.08 * min(430, 500)) = 35, raised to the even 36.
    EXPECT_EQ(m_demo->toolIconWidth(), 36.0);
    // The icon sits 17.2 from the right edge and 15 from the top edge: x = 430 - 36 - 17.2, y =
    // 500 - 36 - 15.
    EXPECT_EQ(m_demo->toolIcon()->frame(), QRectF(430 - 36 - 17.2, 500 - 36 - 15, 36, 36));
    EXPECT_NE(m_demo->toolIcon()->contents(), nullptr);
}
