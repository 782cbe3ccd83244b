/*
 * Tests the shared shortcut-recording popover that opens from a shortcut field in the preferences
 * pane. The fixture binds an undo shortcut to command-Z and adds its field. Each test opens the
 * popover as a click would and types into its recording field with QTest. It then presses Ok or
 * Cancel and checks the shortcut object, the hot key grabs, the stored value and the field text.
 * The popover is a single shared instance, so TearDown closes it to keep tests apart, and Ok's
 * effects are checked only after drainMainQueue.
 */
#include "shortcuts/KQShortCutPopover.h"

#include "foundation/KQShortCut.h"
#include "platform/Keys.h"
#include "platform/fake/FakeHotKeys.h"
#include "shortcuts/KQShortCutMonitor.h"
#include "shortcuts/KQShortCutTextField.h"
#include "shortcuts/KQShortCutTextFieldEditor.h"
#include "shortcuts/KQTextField.h"
#include "tests/shortcuts/ShortcutsFixture.h"

#include <QPushButton>
#include <QTest>

using namespace platform;

namespace {

constexpr quint64 kCmd = kCommandFlag;
// These are the masks the fake hot-key layer grabs with. A shortcut with kCmd and kShiftFlag is
// grabbed as kCommandMask plus kShiftMask, as the Ok test shows.
constexpr std::uint32_t kCommandMask = 0x100;
constexpr std::uint32_t kShiftMask = 0x200;
// This is Qt's control plus shift; the recorder turns the control modifier into kCmd, as the Ok
// test expects.
const Qt::KeyboardModifiers kCtrlShift = Qt::ControlModifier | Qt::ShiftModifier;

class KQShortCutPopoverTest : public ShortcutsFixture
{
protected:
    void SetUp() override
    {
        ShortcutsFixture::SetUp();
        undo = bind(kKeyZ, kCmd, QStringLiteral("undoWithEvent:"));
        // The binding is marked as a default one, and its field is stored under ShortcutUndo.
        undo->setIsDefault(true);
        undoField = &addField(QStringLiteral("ShortcutUndo"), undo);
    }
    void TearDown() override
    {
        // The shared popover is closed so that a test which left it open does not affect the next
        // one.
        popover().close();
        ShortcutsFixture::TearDown();
    }

    static KQShortCutPopover &popover() { return KQShortCutPopover::sharedPopover(); }
    static KQShortCutTextField &recorder() { return *popover().shortCutField(); }

    /// Opens the popover for the field as a click does, and gives its recording field the keyboard.
    void openFor(KQTextField &field)
    {
        // The click comes from the pane's window, which is active before the popover is.
        pane().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&pane()));
        // invokeTargetAction stands in for the click on the field.
        field.invokeTargetAction();
        ASSERT_TRUE(popover().isShown());
        QWidget *window = popover().popover().window();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        // The popover gave the field the keyboard; it arrives with the window's activation.
        ASSERT_TRUE(QTest::qWaitFor([] { return recorder().isBeingEdited(); }));
    }

    std::shared_ptr<KQShortCut> undo;
    KQTextField *undoField = nullptr;
};

TEST_F(KQShortCutPopoverTest, OkBindsTheRecordingThroughTheRegistryAndStoresIt)
{
    openFor(*undoField);
    // Ctrl+Shift+U shows as text and counts as enough for a shortcut.
    QTest::keyClick(&recorder(), Qt::Key_U, kCtrlShift);
    EXPECT_EQ(recorder().stringValue(), QStringLiteral("Ctrl+Shift+U"));
    EXPECT_TRUE(recorder().shortCutIsEnough());

    popover().okButton()->click();
    drainMainQueue();

    EXPECT_FALSE(popover().isShown());
    EXPECT_FALSE(recorder().isBeingEdited());
    // Ok rebinds the same undo object: its key becomes U with kCmd and kShiftFlag. The old
    // command-Z grab is released and the new one is held.
    EXPECT_EQ(undo->keyCode(), kKeyU);
    EXPECT_EQ(undo->modifierFlags(), kCmd | kShiftFlag);
    EXPECT_TRUE(hotKeys().isGrabbed(kKeyU, kCommandMask | kShiftMask));
    EXPECT_FALSE(hotKeys().isGrabbed(kKeyZ, kCommandMask));
    // The store gets an encoded string, not the text the field shows.
    EXPECT_EQ(stored(QStringLiteral("ShortcutUndo")), QStringLiteral("dW5kb1dpdGhFdmVudDosMTE3OTY0OCwzMiww"));
    EXPECT_EQ(undoField->stringValue(), QStringLiteral("Ctrl+Shift+U"));
}

TEST_F(KQShortCutPopoverTest, OkWithoutEnoughSymbolsOrOnABoundCombinationChangesNothing)
{
    // Command-shift-Z is taken by redo, so the second case records a combination bound to another
    // command.
    bind(kKeyZ, kCmd | kShiftFlag, QStringLiteral("redoWithEvent:"));
    struct Case
    {
        const char *name;
        qint64 tag;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    const Case cases[] = {
        {"TooFewSymbols", 2, Qt::Key_A, Qt::ControlModifier},
        {"BoundToAnotherCommand", 2, Qt::Key_Z, kCtrlShift},
        {"BoundToThisCommand", 1, Qt::Key_Z, Qt::ControlModifier},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The tag is set before the popover opens for each case. The three cases are too few
        // symbols, a combination bound to redo, and the combination undo already has.
        undoField->setTag(c.tag);
        openFor(*undoField);
        QTest::keyClick(&recorder(), c.key, c.modifiers);
        popover().okButton()->click();
        drainMainQueue();

        // In every case Ok closes the popover, but the undo shortcut, its grab and the store stay
        // as the fixture set them, with nothing stored under ShortcutUndo.
        EXPECT_FALSE(popover().isShown());
        EXPECT_EQ(undo->keyCode(), kKeyZ);
        EXPECT_EQ(undo->modifierFlags(), kCmd);
        EXPECT_TRUE(hotKeys().isGrabbed(kKeyZ, kCommandMask));
        EXPECT_TRUE(stored(QStringLiteral("ShortcutUndo")).isNull());
    }
}

TEST_F(KQShortCutPopoverTest, EscapeBringsBackWhatTheFieldShowedWhenEditingBegan)
{
    openFor(*undoField);
    QTest::keyClick(&recorder(), Qt::Key_K, kCtrlShift);
    recorder().clearFocus(); // editing ends; the recording stays
    // Setting the focus again starts a new editing session whose starting value is Ctrl+Shift+K.
    recorder().setFocus();
    ASSERT_TRUE(recorder().isBeingEdited());

    QTest::keyClick(&recorder(), Qt::Key_J, kCtrlShift);
    EXPECT_EQ(recorder().stringValue(), QStringLiteral("Ctrl+Shift+J"));
    QTest::keyClick(&recorder(), Qt::Key_B); // a plain letter is not recorded
    EXPECT_EQ(recorder().stringValue(), QStringLiteral("Ctrl+Shift+J"));
    EXPECT_TRUE(recorder().isBeingEdited());

    // Escape restores the value from the start of this session, not the original undo text, and
    // ends editing.
    QTest::keyClick(&recorder(), Qt::Key_Escape);
    EXPECT_EQ(recorder().stringValue(), QStringLiteral("Ctrl+Shift+K"));
    EXPECT_FALSE(recorder().isBeingEdited());
    EXPECT_TRUE(popover().isShown()); // only "Ok" and "Cancel" close it
}

TEST_F(KQShortCutPopoverTest, RecordingTakesTheKeysFromEverythingElse)
{
    // A hot key we hold reaches the recorder, not its command, and a key shortcut of our own windows stays quiet.
    const auto redo = bind(kKeyZ, kCmd | kShiftFlag, QStringLiteral("redoWithEvent:"));
    // This is a window shortcut for Ctrl+Shift+Y on the popover's own window, counted in
    // inWindowRuns.
    QAction inWindowShortcut(popover().popover().window());
    inWindowShortcut.setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+Y")));
    popover().popover().window()->addAction(&inWindowShortcut);
    int inWindowRuns = 0;
    QObject::connect(&inWindowShortcut, &QAction::triggered, [&] { ++inWindowRuns; });
    openFor(*undoField);

    // Pressing redo's hot key while recording performs no command and fills the recorder with
    // command-shift-Z.
    ASSERT_TRUE(hotKeys().press(kKeyZ, kCommandMask | kShiftMask, kCmd | kShiftFlag));
    EXPECT_TRUE(commands.performed.isEmpty());
    ASSERT_TRUE(recorder().shortCut());
    EXPECT_EQ(recorder().shortCut()->keyCode(), kKeyZ);
    EXPECT_EQ(recorder().shortCut()->modifierFlags(), kCmd | kShiftFlag);

    // The same Ctrl+Shift+Y typed into the popover window is recorded as Y, and the window action
    // does not fire.
    QTest::keyClick(popover().popover().window(), Qt::Key_Y, kCtrlShift);
    EXPECT_EQ(inWindowRuns, 0);
    EXPECT_EQ(recorder().shortCut()->keyCode(), kKeyY);

    // Cancel keeps redo as it was, and once recording stops, its hot key runs the command again.
    popover().cancelButton()->click();
    EXPECT_EQ(redo->keyCode(), kKeyZ);
    ASSERT_TRUE(hotKeys().press(kKeyZ, kCommandMask | kShiftMask, kCmd | kShiftFlag));
    EXPECT_EQ(commands.performed, QStringList{QStringLiteral("redoWithEvent:")});
}

TEST_F(KQShortCutPopoverTest, OkAloneNeverAppliesWhatWasRecordedForAnotherField)
{
    // A second field, bound to command-option-1, records Ctrl+Shift+K and is then cancelled.
    const auto color = bind(kKey1, kCmd | kOptionFlag, QStringLiteral("color1WithEvent:"));
    KQTextField &colorField = addField(QStringLiteral("ShortcutColor1"), color);
    openFor(colorField);
    QTest::keyClick(&recorder(), Qt::Key_K, kCtrlShift);
    popover().cancelButton()->click();

    openFor(*undoField);
    // The recorder starts empty for the undo field, so Ok has nothing to apply and undo keeps
    // command-Z.
    EXPECT_TRUE(recorder().stringValue().isEmpty());
    popover().okButton()->click();
    drainMainQueue();

    EXPECT_EQ(undo->keyCode(), kKeyZ);
    EXPECT_EQ(undo->modifierFlags(), kCmd);
}

} // namespace
