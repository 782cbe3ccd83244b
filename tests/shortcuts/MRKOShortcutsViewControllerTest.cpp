/*
 * Tests the shortcuts pane that ShortcutsPaneFixture builds: its table of shortcut fields, the
 * preset dictionary it exports, live hot-key rebinding, enabling and disabling, restoring defaults
 * and adjustments, the delayed rebuild of slot menus, and saving the list as a PDF. Each test
 * reaches the pane, its delegate, the fake hot keys and the fake save panel through fixture
 * accessors. Stored settings are read back through MRKOUtils::userDefaults(). Work the pane defers
 * is checked only after drainMainQueue() or advance() has run the queue or moved the clock.
 */
#include "foundation/KQShortCut.h"
#include "foundation/MRKOUtils.h"
#include "platform/Defaults.h"
#include "platform/NotificationCenter.h"
#include "platform/fake/FakeHotKeys.h"
#include "platform/fake/FakeSavePanel.h"
#include "shortcuts/KQTextField.h"
#include "shortcuts/MRKOActionPopupButton.h"
#include "shortcuts/MRKOTextBadgeShortcutSegControl.h"
#include "tests/shortcuts/ShortcutsPaneFixture.h"
#include "tests/support/PanePdf.h"
#include "tools/MRKOColorSegmentedControl.h"

#include <QCheckBox>
#include <QDir>
#include <QSignalSpy>

#include <algorithm>
#include <regex>

namespace {

// Key codes and shortcut flags used by the tests. A shortcut built with kCommandShift is expected
// to show up in the fake hot keys as a grab under kCommandMask | kShiftMask.
constexpr quint16 kU = 32;
constexpr quint16 kZ = 6;
constexpr quint64 kCommandShift = 0x120000;
constexpr std::uint32_t kCommandMask = 0x100;
constexpr std::uint32_t kShiftMask = 0x200;

} // namespace

using MRKOShortcutsViewControllerTest = ShortcutsPaneFixture;

// The field list keeps table order, so the first and last identifiers and index 15 are fixed.
// Action-slot tags do not follow slot positions: slot 25 carries tag 10 and slot 24 carries tag
// 25.
TEST_F(MRKOShortcutsViewControllerTest, FieldsFollowTheTableAndHoldTheDelegatesVeryShortcuts)
{
    const QList<KQTextField *> &fields = pane().shortcutsTextFields();
    ASSERT_EQ(fields.size(), 63);
    EXPECT_EQ(fields.first()->identifier(), QStringLiteral("ShortcutActivate"));
    EXPECT_EQ(fields.last()->identifier(), QStringLiteral("ShortcutClearCanvasEx"));
    EXPECT_EQ(fields[15]->identifier(), QStringLiteral("ShortcutUndo"));
    EXPECT_EQ(fields[15]->objectName(), QStringLiteral("undo"));
    EXPECT_EQ(pane().shortcutKeys().size(), 63);
    EXPECT_EQ(field("ShortcutUndo").shortCut(), delegate().shortCutForProperty(QStringLiteral("undoShortCut")));
    EXPECT_EQ(field("ShortcutActivate").shortCut(), delegate().activateShortCut());

    ASSERT_EQ(pane().actionSlots().size(), 30);
    EXPECT_EQ(pane().actionSlots()[25]->tag(), 10);
    EXPECT_EQ(pane().actionSlots()[24]->tag(), 25);
    EXPECT_EQ(pane().actionSlots()[25]->objectName(), QStringLiteral("actionSlotBlackNWhite"));
    EXPECT_EQ(pane().badgeSegControls().size(), 10);
    EXPECT_EQ(pane().colorSegControls().size(), 10);
    EXPECT_EQ(pane().colorSegControls()[3]->tag(), 3u);
}

TEST_F(MRKOShortcutsViewControllerTest, CommandWithoutAShortcutKeepsItsFieldAndStaysOutOfThePreset)
{
    // The pane is dropped first so that the load below builds the fields after the delegate has
    // lost its group shortcut.
    delete &pane();
    delegate().setShortCutForProperty(QStringLiteral("groupShortCut"), nullptr);
    pane().loadShortcutsViewIfNeeded();

    ASSERT_EQ(pane().shortcutsTextFields().size(), 63);
    EXPECT_EQ(field("ShortcutGroup").shortCut(), nullptr);
    const QVariantMap shortcuts = pane().shortcutsPresetDict().value(QStringLiteral("PresetShortcuts")).toMap();
    // 63 fields minus the one command with no shortcut gives 62 preset entries. The field itself
    // stays in the table with a null shortcut.
    EXPECT_EQ(shortcuts.size(), 62);
    EXPECT_FALSE(shortcuts.contains(QStringLiteral("ShortcutGroup")));
}

TEST_F(MRKOShortcutsViewControllerTest, EditingAFieldMovesTheLiveHotKey)
{
    // Undo moves from Cmd+Z to Cmd+Shift+U. The old grab must be released, the new one held, and
    // the new binding written under the field's identifier.
    field("ShortcutUndo").assignShortcut(KQShortCut::shortCutWithKeyCode(kU, kCommandShift, nullptr, QString()));

    EXPECT_TRUE(hotKeys().isGrabbed(kU, kCommandMask | kShiftMask));
    EXPECT_FALSE(hotKeys().isGrabbed(kZ, kCommandMask));
    EXPECT_EQ(MRKOUtils::userDefaults().stringForKey(QStringLiteral("ShortcutUndo")),
              QStringLiteral("dW5kb1dpdGhFdmVudDosMTE3OTY0OCwzMiww"));
}

TEST_F(MRKOShortcutsViewControllerTest, DisableAllThenEnableAllLeavesEveryShortcutEnabled)
{
    field("ShortcutRedo").enableToggleShortcut(); // disabled before
    ASSERT_TRUE(field("ShortcutRedo").shortCut()->disabled());

    // This starts from a mix, with Redo already off by hand, so disableAll has to reach every
    // field. enableAll then has to turn back on even the hand-toggled one and grab Cmd+Z again.
    pane().disableAll();
    for (const KQTextField *each : pane().shortcutsTextFields())
        EXPECT_TRUE(each->shortCut()->disabled()) << each->identifier().toStdString();
    pane().enableAll();

    for (const KQTextField *each : pane().shortcutsTextFields())
        EXPECT_FALSE(each->shortCut()->disabled()) << each->identifier().toStdString();
    EXPECT_TRUE(hotKeys().isGrabbed(kZ, kCommandMask));
}

TEST_F(MRKOShortcutsViewControllerTest, RestoreDefaultsUnbindsEverythingBeforeBindingAnything)
{
    field("ShortcutUndo").assignShortcut(KQShortCut::shortCutWithKeyCode(kU, kCommandShift, nullptr, QString()));
    hotKeys().clearCalls();

    pane().restoreDefaults();
    drainMainQueue(); // the stored shortcut goes on the next turn

    const std::string calls = hotKeys().calls();
    // The pattern only matches when every 'u' call comes before the first 'r'. The count check
    // ties each 'r' to a grab that is still held.
    EXPECT_TRUE(std::regex_match(calls, std::regex("u+r+"))) << calls;
    EXPECT_EQ(std::count(calls.begin(), calls.end(), 'r'), qsizetype(hotKeys().grabs().size()));
    EXPECT_TRUE(hotKeys().isGrabbed(kZ, kCommandMask));
    EXPECT_FALSE(hotKeys().isGrabbed(kU, kCommandMask | kShiftMask));
    // Restoring removes the stored key rather than writing the default value into it.
    EXPECT_FALSE(MRKOUtils::userDefaults().objectForKey(QStringLiteral("ShortcutUndo")).isValid());
}

TEST_F(MRKOShortcutsViewControllerTest, RestoreAllPutsEveryGroupBackAndLeavesTheFnChoiceAbsent)
{
    // A fresh settings file: the box shows the registered default, which ghost mode follows.
    ASSERT_FALSE(MRKOUtils::userDefaults().persistentDomain().contains(QStringLiteral("AllowFnShortcutsInGhostMode")));
    // On a fresh settings file the checkbox and the ghost-mode value follow the registered
    // default.
    EXPECT_TRUE(pane().allowFnInGhostModeButton()->isChecked());
    EXPECT_TRUE(MRKOUtils::updatedFnShortcutsInGhostMode());
    // Unchecking writes 0 and updates the cached value, so the restore has a stored choice to
    // remove.
    pane().allowFnInGhostModeButton()->click();
    ASSERT_EQ(MRKOUtils::userDefaults().integerForKey(QStringLiteral("AllowFnShortcutsInGhostMode")), 0);
    ASSERT_FALSE(MRKOUtils::cachedFnShortcutsInGhostMode());
    // The slots, a badge and a swatch are changed as well, so the restore has every group to put
    // back.
    pane().disableAllActions();
    pane().badgeSegControls()[2]->applyAdjustmentWithString(QStringLiteral("Hi"));
    pane().colorSegControls()[4]->applyAdjustmentWithString(QStringLiteral("0.100000+0.200000+0.300000+1.000000"));

    pane().restoreAllAdjustment();
    drainMainQueue();

    platform::Defaults &defaults = MRKOUtils::userDefaults();
    // The key is removed rather than set back to true. The checkbox and the cache then fall back
    // to the registered default.
    EXPECT_FALSE(defaults.persistentDomain().contains(QStringLiteral("AllowFnShortcutsInGhostMode")));
    EXPECT_TRUE(pane().allowFnInGhostModeButton()->isChecked()) << "the registered default shows again";
    EXPECT_TRUE(MRKOUtils::cachedFnShortcutsInGhostMode());
    // Slot 0 returns to extra action 27, and its stored key is removed instead of being rewritten.
    EXPECT_EQ(pane().actionSlots()[0]->extraAction(), 27u);
    EXPECT_FALSE(defaults.objectForKey(QStringLiteral("SingleKeyActionSlot0")).isValid());
    EXPECT_TRUE(pane().badgeSegControls()[2]->string().isNull());
    EXPECT_FALSE(pane().colorSegControls()[4]->color().isValid());
}

TEST_F(MRKOShortcutsViewControllerTest, ABurstOfSwatchChangesRebuildsTheSlotMenusOnce)
{
    // Each rebuild of slot 0's menu empties its model, so counting rowsRemoved counts rebuilds.
    QSignalSpy rebuilt(pane().actionSlots()[0]->model(), &QAbstractItemModel::rowsRemoved);
    const QString name = QString::fromLatin1(MRKOColorSegmentedControl::kUpdateSwatchImagesNotification);

    // Three posts are sent 0.04 apart, at 0, 0.04 and 0.08. By 0.12 nothing has been rebuilt.
    // After another 0.1, at 0.22, exactly one rebuild has run for the whole burst.
    for (int i = 0; i < 3; ++i) {
        platform::NotificationCenter::defaultCenter().post(name);
        advance(0.04);
    }
    EXPECT_EQ(rebuilt.count(), 0);
    advance(0.1);

    EXPECT_EQ(rebuilt.count(), 1);
    // The rebuilt menu keeps the slot's chosen action selected.
    EXPECT_EQ(pane().actionSlots()[0]->currentData().toULongLong(), 27u);
}

TEST_F(MRKOShortcutsViewControllerTest, ShortcutListSavesAsOnePageOfTheWholeContainer)
{
    log().expectWarning(QStringLiteral("propagateSizeHints"));
    pane().resize(620, 500); // the container is far taller than what shows
    pane().show();
    drainMainQueue();
    const QSize size = pane().containerView()->size();
    // The pane is 500 high but the container is taller than 1000, so a correct page has to cover
    // the whole container and not only the part on screen.
    ASSERT_GT(size.height(), 1000);
    // The helper saves once per appearance. It checks each file for a single page of the
    // container's size with the given title in the home folder.
    expectOnePagePdfOverBothAppearances(
        pane(), [&] { pane().saveAsPDF(); }, *fakes().savePanel, home(), QStringLiteral("Inkora Shortcut List"), size);

    // Cancelled: nothing written, and the command shortcuts the panel took away are bound again.
    fakes().savePanel->answer.clear();
    // An empty answer makes the panel cancel.
    pane().saveAsPDF();
    // Only the two files from the appearance runs exist, so the cancel wrote nothing.
    EXPECT_EQ(QDir(home()).entryList({QStringLiteral("*.pdf")}).size(), 2);
    EXPECT_TRUE(hotKeys().isGrabbed(kZ, kCommandMask));
}
