#include "settings/MRKOOptionsController.h"
#include "tests/support/InkoraFixture.h"
#include "tests/support/OptionsProgram.h"
#include "tests/support/OverlayProbe.h"
#include "tools/MRKOTools.h"

#include <QTest>

// The options side panel's close and quit rows in the real program under Xvfb with xcompmgr.
class OptionsWindowX11Test : public InkoraFixture
{
};

TEST_F(OptionsWindowX11Test, TheCloseRowKeepsThePaneAndAfterShowingAgainTheQuitRowEndsTheProgram)
{
    ASSERT_TRUE(writeProgramSettings(QStringLiteral("'ToolTypeKey': 0")));
    QPoint preferences;
    QPoint close;
    QPoint quit;
    {
        const OptionsReplica replica(MRKOOptionsController::kPreferencesRow);
        preferences = replica.rowPoint(MRKOOptionsController::kPreferencesRow);
        close = replica.rowPoint(MRKOOptionsController::kCloseOverlayRow);
        quit = replica.rowPoint(MRKOOptionsController::kQuitRow);
    }

    OptionsProgram program(QStringLiteral(INKORA_PROGRAM));
    ASSERT_TRUE(program.startAndShowOverlay()) << program.output().constData();
    ASSERT_TRUE(program.openRow(preferences)) << program.output().constData();
    ASSERT_TRUE(QTest::qWaitFor([] { return storedValue(QStringLiteral("OutlineViewSelectionKey")) == "5"; }, 20000))
        << program.output().constData();

    ASSERT_TRUE(program.clickInPanel(close));
    ASSERT_TRUE(QTest::qWaitFor([&] { return program.panelFrame().isEmpty(); }, 20000)) << "the overlay stays";
    EXPECT_EQ(storedValue(QStringLiteral("OutlineViewSelectionKey")), QStringLiteral("5")) << "the pane is kept";

    // Shown again, the tool bar comes back without its options and no wider than itself, though the frame was
    // saved with them open; opened again, its quit row ends the program.
    ASSERT_TRUE(QTest::qWaitFor([] { return !overlayVisible(); }, 20000)) << "the overlay stays mapped";
    ASSERT_TRUE(showOverlayOnceLaunched([&] { return program.output(); })) << program.output().constData();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !program.panelFrame().isEmpty(); }, 20000))
        << program.output().constData();
    EXPECT_EQ(program.panelFrame().width(), int(MRKOTools::kToolViewWidth));
    ASSERT_TRUE(program.openOptions()) << program.output().constData();
    ASSERT_TRUE(program.clickInPanel(quit));
    EXPECT_TRUE(program.waitForQuit()) << program.output().constData();
}
