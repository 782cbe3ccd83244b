#include "settings/MRKOOptionsController.h"
#include "tests/support/InkoraFixture.h"
#include "tests/support/OptionsProgram.h"
#include "tests/support/OverlayProbe.h"
#include "tests/support/XcbWindowProbe.h"
#include "tools/MRKOTools.h"

#include <QTest>

#include <optional>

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

// Shown once without the tool bar, the panel lets the pointer through while it is hidden; shown with the tool bar
// again and opened to its options, the whole panel takes the clicks and the wheel, not only the tool bar's strip.
TEST_F(OptionsWindowX11Test, AfterAShowWithoutTheToolBarTheWholeOptionsPanelTakesThePointer)
{
    // Freeze mode: hiding keeps the overlay's windows for the next show.
    ASSERT_TRUE(writeProgramSettings(QStringLiteral("'ToolTypeKey': 0, 'DissolveModeKey': 1")));
    QPoint preferences;
    {
        const OptionsReplica replica(MRKOOptionsController::kPreferencesRow);
        preferences = replica.rowPoint(MRKOOptionsController::kPreferencesRow);
    }
    OptionsProgram program(QStringLiteral(INKORA_PROGRAM));
    ASSERT_TRUE(program.startAndShowOverlay()) << program.output().constData();
    // Hidden, shown without the tool bar, hidden, and shown with it again.
    const std::pair<const char *, bool> steps[] = {
        {"super+alt+d", false}, {"super+alt+shift+d", true}, {"super+alt+shift+d", false}};
    for (const auto &[keys, shown] : steps) {
        ASSERT_TRUE(xdotool({QStringLiteral("key"), QString::fromLatin1(keys)}));
        ASSERT_TRUE(QTest::qWaitFor([shown = shown] { return overlayVisible() == shown; }, 30000)) << keys;
    }
    ASSERT_TRUE(
        showOverlayOnceLaunched([&] { return program.output(); }, [&] { return !program.panelFrame().isEmpty(); }))
        << program.output().constData();
    ASSERT_TRUE(program.openOptions()) << program.output().constData();
    const QRect panel = program.panelFrame();
    ASSERT_EQ(panel.width(), int(MRKOTools::kToolViewWidth + MRKOOptionsController::kSidebarWidth +
                                 MRKOOptionsController::kContentWidth));

    // The window under the pointer, where clicks and the wheel go: the panel's, over the sidebar, the pane and the
    // far corner alike.
    const auto underPointer = [](QPoint at) {
        QByteArray shell;
        if (!xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(at.x()),
                      QString::number(at.y()), QStringLiteral("getmouselocation"), QStringLiteral("--shell")},
                     &shell))
            return quint64(0);
        for (const QByteArray &line : shell.split('\n')) {
            if (line.startsWith("WINDOW="))
                return line.mid(7).trimmed().toULongLong();
        }
        return quint64(0);
    };
    XcbWindowProbe probe;
    ASSERT_TRUE(probe.isConnected());
    const QPoint points[] = {preferences, QPoint(panel.width() / 2, panel.height() / 2),
                             QPoint(panel.width() - 2, panel.height() - 2)};
    for (const QPoint &inPanel : points) {
        const std::optional<XcbWindowProbe::Window> window = probe.window(underPointer(panel.topLeft() + inPanel));
        EXPECT_TRUE(window && window->geometry == panel) << inPanel.x() << ", " << inPanel.y();
    }

    // And a click on a row of the sidebar chooses it.
    ASSERT_TRUE(program.clickInPanel(preferences));
    EXPECT_TRUE(QTest::qWaitFor([] { return storedValue(QStringLiteral("OutlineViewSelectionKey")) == "5"; }, 20000))
        << program.output().constData();
    EXPECT_TRUE(program.terminate()) << program.output().constData();
}
