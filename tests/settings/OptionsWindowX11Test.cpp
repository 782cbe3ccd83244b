#include "settings/MRKOOptionsController.h"
#include "tests/support/InkoraFixture.h"
#include "tests/support/OptionsProgram.h"
#include "tests/support/OverlayProbe.h"

#include <QTest>

// The options side panel's close row in the real program under Xvfb with xcompmgr.
class OptionsWindowX11Test : public InkoraFixture
{
};

TEST_F(OptionsWindowX11Test, TheCloseRowHidesTheOverlayAndKeepsThePaneAndTheProgram)
{
    ASSERT_TRUE(writeProgramSettings(QStringLiteral("'ToolTypeKey': 0")));
    QPoint preferences;
    QPoint close;
    {
        const OptionsReplica replica(MRKOOptionsController::kPreferencesRow);
        preferences = replica.rowPoint(MRKOOptionsController::kPreferencesRow);
        close = replica.rowPoint(MRKOOptionsController::kCloseOverlayRow);
    }

    OptionsProgram program(QStringLiteral(INKORA_PROGRAM));
    ASSERT_TRUE(program.startAndShowOverlay()) << program.output().constData();
    ASSERT_TRUE(program.openRow(preferences)) << program.output().constData();
    ASSERT_TRUE(QTest::qWaitFor([] { return storedValue(QStringLiteral("OutlineViewSelectionKey")) == "5"; }, 20000))
        << program.output().constData();

    ASSERT_TRUE(program.clickInPanel(close));
    ASSERT_TRUE(QTest::qWaitFor([&] { return program.panelFrame().isEmpty(); }, 20000)) << "the overlay stays";
    EXPECT_EQ(storedValue(QStringLiteral("OutlineViewSelectionKey")), QStringLiteral("5")) << "the pane is kept";

    // Shown again after the close, the program runs on.
    ASSERT_TRUE(showOverlayByShortcut());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !program.panelFrame().isEmpty(); }, 20000))
        << program.output().constData();
    EXPECT_TRUE(program.terminate()) << program.output().constData();
}
