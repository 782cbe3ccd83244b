#include "foundation/MRKOUtils.h"
#include "settings/MRKOOptionsController.h"
#include "tests/support/InkoraFixture.h"
#include "tests/support/OptionsProgram.h"
#include "tests/support/Screenshot.h"
#include "tools/MRKOTools.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

// The options side panel in the real program on a plain desktop: a window manager (openbox) and no compositing
// manager, so whatever is left unpainted shows black and managed windows stack by the window manager's rules.
class OptionsDesktopTest : public InkoraFixture
{
};

TEST_F(OptionsDesktopTest, ThePanelIsPaintedAndThePresetNamePopoverShowsAboveItAndTakesTheName)
{
    ASSERT_TRUE(writeProgramSettings(QStringLiteral("'ToolTypeKey': 0")));
    QPoint preferences;
    OptionsReplica::Target saveAs;
    {
        OptionsReplica replica(MRKOOptionsController::kPreferencesRow);
        preferences = replica.rowPoint(MRKOOptionsController::kPreferencesRow);
        saveAs = replica.target(replica.control(QStringLiteral("savePresetAsButton")));
    }
    ASSERT_GE(saveAs.down, 0);
    const QString preset = QDir(MRKOUtils::presetsURL()).filePath(QStringLiteral("Work.iksettings"));

    OptionsProgram program(QStringLiteral(INKORA_PROGRAM));
    ASSERT_TRUE(program.startAndShowOverlay()) << program.output().constData();
    ASSERT_TRUE(program.openRow(preferences)) << program.output().constData();

    // The drag strip over the sidebar goes with the sidebar's colour, not the black of an empty see-through window.
    const QRect panel = program.panelFrame();
    const QPoint strip = panel.topLeft() + QPoint(int(MRKOTools::kToolViewWidth) + 85, 5);
    EXPECT_GT(screenshotPixel(screenshot(), strip.x(), strip.y()).lightness(), 200);

    const int windows = program.visibleWindowCount();
    ASSERT_TRUE(program.click(saveAs));
    ASSERT_TRUE(program.waitForMoreWindowsThan(windows));
    const QRect popover = program.waitForWindowOfSize(QSize(324, 70));
    ASSERT_FALSE(popover.isEmpty());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return screenshotPixel(screenshot(), popover.left() + 3, popover.top() + 3) == QColor(38, 38, 40); },
        20000))
        << "the popover stays under the tool panel";
    ASSERT_TRUE(program.waitForKeyboardIn(popover.size()));

    ASSERT_TRUE(
        xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("80"), QStringLiteral("Work")}));
    ASSERT_TRUE(typeKeys(QStringLiteral("Return")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(preset); }, 20000));
    EXPECT_TRUE(program.terminate()) << program.output().constData();
}

TEST_F(OptionsDesktopTest, AWindowLevelChosenInThePaneKeepsThePanelAboveItsOverlayAndCanBeChosenBack)
{
    ASSERT_TRUE(writeProgramSettings(QStringLiteral("'ToolTypeKey': 0")));
    const auto [preferences, level] =
        OptionsReplica::rowControl(MRKOOptionsController::kPreferencesRow, QStringLiteral("appLevelButton"));
    ASSERT_GE(level.down, 0);

    OptionsProgram program(QStringLiteral(INKORA_PROGRAM));
    ASSERT_TRUE(program.startAndShowOverlay()) << program.output().constData();
    ASSERT_TRUE(program.openRow(preferences)) << program.output().constData();

    // "Screen Saver (1000)" is three below "Normal (29)" in the pop-up; then back to the first. A panel left under
    // its overlay would hand the second click to the canvas.
    const struct
    {
        const char *keys;
        const char *stored;
    } choices[] = {{"Down Down Down Return", "1000"}, {"Home Return", "29"}};
    for (const auto &choice : choices) {
        SCOPED_TRACE(choice.stored);
        const int windows = program.visibleWindowCount();
        ASSERT_TRUE(program.click(level)) << program.output().constData();
        ASSERT_TRUE(program.waitForMoreWindowsThan(windows)) << "the pop-up opens\n" << program.output().constData();
        ASSERT_TRUE(typeKeys(QString::fromLatin1(choice.keys)));
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return storedValue(QStringLiteral("InkoraWindowLevel")) == QLatin1String(choice.stored); }, 20000))
            << storedValue(QStringLiteral("InkoraWindowLevel")).toStdString() << "\n"
            << program.output().constData();
        ASSERT_TRUE(program.scrollBack(level));
    }
    EXPECT_TRUE(program.terminate()) << program.output().constData();
}
