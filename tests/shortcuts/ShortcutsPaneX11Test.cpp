/*
 * End-to-end tests that run the real program and drive it with simulated mouse and keys. Control
 * positions are worked out beforehand from an in-process replica of the options pane, then clicked
 * in the program's window. The first test records a new undo shortcut, saves it as a preset,
 * restores the defaults, loads the preset, checks that the new keys undo a stroke while the old
 * ones no longer do, and checks that the setting survives a relaunch. The second checks that the
 * wheel over a closed pop-up scrolls the pane and leaves the stored action unchanged.
 */
#include "foundation/MRKOUtils.h"
#include "settings/MRKOOptionsController.h"
#include "shortcuts/KQShortCutPopover.h"
#include "shortcuts/KQTextField.h"
#include "shortcuts/MRKOShortcutsViewController.h"
#include "tests/support/InkoraFixture.h"
#include "tests/support/OptionsProgram.h"
#include "tests/support/Screenshot.h"

#include <QDir>
#include <QTest>

namespace {

// The stored value expected for the undo shortcut once ctrl+shift+u is recorded; it is compared
// with the settings, not decoded.
const QString kCtrlShiftU = QStringLiteral("dW5kb1dpdGhFdmVudDosMTE3OTY0OCwzMiww");

// Screen targets on the shortcuts pane taken from the replica; a target whose down is negative was
// never scrolled into view.
struct ShortcutsPoints
{
    QPoint row;
    OptionsReplica::Target savePresetAs;
    OptionsReplica::Target restoreDefaults;
    OptionsReplica::Target presets;
    OptionsReplica::Target undoField;
};

ShortcutsPoints shortcutsPoints()
{
    // The replica opens the shortcuts row so that its controls and pane can be found and turned
    // into targets.
    OptionsReplica replica(MRKOOptionsController::kShortcutsRow);
    ShortcutsPoints points;
    points.row = replica.rowPoint(MRKOOptionsController::kShortcutsRow);
    points.savePresetAs = replica.target(replica.control(QStringLiteral("saveShortcutPresetAsButton")));
    points.restoreDefaults = replica.target(replica.control(QStringLiteral("restoreDefaultsButton")));
    points.presets = replica.target(replica.control(QStringLiteral("shortcutPresetsButton")));
    auto *pane = qobject_cast<MRKOShortcutsViewController *>(replica.pane());
    // The left part of the field: its right end holds the restore and switch buttons.
    if (const KQTextField *undo = pane ? pane->fieldWithIdentifier(QStringLiteral("ShortcutUndo")) : nullptr)
        points.undoField = replica.target(undo, QPoint(30, undo->height() / 2));
    return points;
}

} // namespace

// The real program under Xvfb with xcompmgr, its Shortcuts pane opened from the tool panel's options as a user does.
class ShortcutsPaneX11Test : public InkoraFixture
{
};

TEST_F(ShortcutsPaneX11Test, RecordedUndoGoesThroughAPresetWorksAndSurvivesARelaunch)
{
    // Freeze mode: strokes stay until undone.
    ASSERT_TRUE(writeProgramSettings(QStringLiteral("'DissolveModeKey': 1, 'ToolTypeKey': 0, "
                                                    "'AllToolsThicknessKey': 8")));
    const ShortcutsPoints points = shortcutsPoints();
    for (const OptionsReplica::Target *target :
         {&points.savePresetAs, &points.restoreDefaults, &points.presets, &points.undoField})
        ASSERT_GE(target->down, 0) << "a control never scrolls into view";
    const QString preset = QDir(MRKOUtils::shortcutPresetsURL()).filePath(QStringLiteral("Mine.ikshortcuts"));

    {
        // Scoped so that the first program has been terminated before the second launch reads the
        // stored settings.
        OptionsProgram program(QStringLiteral(INKORA_PROGRAM));
        ASSERT_TRUE(program.startAndShowOverlay()) << program.output().constData();
        ASSERT_TRUE(program.openRow(points.row)) << program.output().constData();

        // Record ctrl+shift+u for undo: a click on the field opens the recorder; "Ok" takes the keys.
        ASSERT_TRUE(program.click(points.undoField));
        const QRect recorder =
            program.waitForWindowOfSize(QSize(int(KQShortCutPopover::kWidth), int(KQShortCutPopover::kHeight)));
        ASSERT_FALSE(recorder.isEmpty()) << "no recorder\n" << program.output().constData();
        ASSERT_TRUE(typeKeys(QStringLiteral("ctrl+shift+u")));
        // "Ok": 40 x 22 at (85, 8), y up in the 140 x 90 content.
        ASSERT_TRUE(
            xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(recorder.x() + 105),
                     QString::number(recorder.y() + 90 - 8 - 11), QStringLiteral("click"), QStringLiteral("1")}));
        // The recording is confirmed through the stored settings, polled for up to 20 s.
        ASSERT_TRUE(QTest::qWaitFor([] { return storedValue(QStringLiteral("ShortcutUndo")) == kCtrlShiftU; }, 20000))
            << storedValue(QStringLiteral("ShortcutUndo")).toStdString() << "\n"
            << program.output().constData();
        ASSERT_TRUE(program.scrollBack(points.undoField));

        // Saved as "Mine", the defaults restored, then the preset's "Load Shortcuts" (its second item).
        const QString failed = program.saveRestoreAndLoadPreset(
            {points.savePresetAs, points.restoreDefaults, points.presets}, QStringLiteral("Mine"), preset,
            QStringLiteral("ShortcutUndo"), kCtrlShiftU, QStringLiteral("Down Return"));
        ASSERT_TRUE(failed.isEmpty()) << failed.toStdString() << "\n" << program.output().constData();

        // Two strokes right of the panel. Keys act in order: once ctrl+shift+u took the second stroke away, ctrl+z,
        // typed before it, would have taken the first.
        const QImage blank = screenshot();
        ASSERT_TRUE(dragStroke(QPoint(850, 250), QPoint(1000, 400)));
        ASSERT_TRUE(dragStroke(QPoint(1100, 500), QPoint(1250, 650)));
        const auto shows = [&blank](QPoint at) {
            const QImage now = screenshot();
            return screenshotPixel(now, at.x(), at.y()) != screenshotPixel(blank, at.x(), at.y());
        };
        // The midpoints of the two drags: (850 + 1000) / 2 = 925 and (250 + 400) / 2 = 325, and
        // likewise 1175 and 575.
        const QPoint first(925, 325);
        const QPoint second(1175, 575);
        ASSERT_TRUE(QTest::qWaitFor([&] { return shows(first) && shows(second); }, 20000)) << "the drags drew";
        ASSERT_TRUE(typeKeys(QStringLiteral("ctrl+z")));
        ASSERT_TRUE(typeKeys(QStringLiteral("ctrl+shift+u")));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !shows(second); }, 20000)) << "ctrl+shift+u undoes";
        EXPECT_TRUE(shows(first)) << "ctrl+z no longer undoes";

        ASSERT_TRUE(program.terminate()) << program.output().constData();
    }

    // A second launch and quit; the recorded undo value must still be stored afterwards.
    OptionsProgram again(QStringLiteral(INKORA_PROGRAM));
    ASSERT_TRUE(again.startAndShowOverlay()) << again.output().constData();
    ASSERT_TRUE(again.terminate()) << again.output().constData();
    EXPECT_EQ(storedValue(QStringLiteral("ShortcutUndo")), kCtrlShiftU);
}

TEST_F(ShortcutsPaneX11Test, TheWheelOverAClosedSingleKeyActionScrollsThePaneAndLeavesTheAction)
{
    ASSERT_TRUE(writeProgramSettings(QStringLiteral("'ToolTypeKey': 0")));
    // rowControl gives the row's point and the arrow's target together.
    const auto [row, quickArrow] =
        OptionsReplica::rowControl(MRKOOptionsController::kShortcutsRow, QStringLiteral("actionSlotQuickArrow"));
    ASSERT_GE(quickArrow.down, 0);

    OptionsProgram program(QStringLiteral(INKORA_PROGRAM));
    ASSERT_TRUE(program.startAndShowOverlay()) << program.output().constData();
    ASSERT_TRUE(program.openRow(row)) << program.output().constData();
    ASSERT_TRUE(program.scrollTo(quickArrow));
    const QRect panel = program.panelFrame();
    // Only the panel's area is compared, so any change there after the wheel counts as a scroll.
    const QImage before = screenshot().copy(panel);

    ASSERT_TRUE(program.wheel(quickArrow.point, 3)) << "three notches down over the closed pop-up";
    EXPECT_NE(screenshot().copy(panel), before) << "the pane scrolled";
    EXPECT_TRUE(program.terminate()) << program.output().constData();
    // The wheel must leave slot 12's setting as it was, reading "absent".
    EXPECT_EQ(storedValue(QStringLiteral("SingleKeyActionSlot12")), QStringLiteral("absent"));
}
