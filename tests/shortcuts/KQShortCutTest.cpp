/*
 * Tests KQShortCut, which holds a key code, modifier flags, a target and an action, and
 * KQShortCutMonitor, which binds such shortcuts as global hot keys through the fake hot-key layer.
 * The value tests cover the base64 string form and its lenient number parsing, equality on key and
 * flags only, matching against key events, and invoking on a target. The monitor tests use the
 * shared defaultMonitor. They cover binding and unbinding, counted hot-key ids, registrations the
 * fake refuses and the monitor keeps as discarded shortcuts, modal alerts, deferred rebinding, and
 * keys a focused text input takes first. Presses go through the fake's press, and targets record
 * what ran.
 */
#include "foundation/KQShortCut.h"

#include "app/AppDelegate.h"
#include "foundation/ActionTarget.h"
#include "foundation/NSString+Bezier.h"
#include "platform/AlertTurns.h"
#include "platform/Event.h"
#include "platform/fake/FakeAlerts.h"
#include "platform/fake/FakeHotKeys.h"
#include "shortcuts/KQShortCutMonitor.h"
#include "tests/support/InkoraFixture.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>

#include <vector>

namespace {

// Builds a shortcut from plain comma-separated text by encoding it to base64 first, since
// shortcutObjectWithString reads only the encoded form.
std::shared_ptr<KQShortCut> parse(const char *text)
{
    return KQShortCut::shortcutObjectWithString(Bezier::base64EncodedString(QString::fromLatin1(text)));
}

} // namespace

TEST(KQShortCutTest, StringFormIsBase64OfActionFlagsKeyAndDisabled)
{
    auto undo = KQShortCut::shortCutWithKeyCode(6, 0x100000, nullptr, QStringLiteral("undoWithEvent:"));
    // The string form is base64 of the action, flags, key code and disabled flag joined by commas;
    // the decoded form below shows this after disabling.
    EXPECT_EQ(undo->shortcutObjectStringValue(), QStringLiteral("dW5kb1dpdGhFdmVudDosMTA0ODU3Niw2LDA="));
    undo->setDisabled(true);
    EXPECT_EQ(Bezier::decodedFromBase64String(undo->shortcutObjectStringValue()),
              QStringLiteral("undoWithEvent:,1048576,6,1"));

    // Reading it back restores the action, flags, key and disabled flag, but not the target or the
    // default mark.
    const auto read = KQShortCut::shortcutObjectWithString(undo->shortcutObjectStringValue());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->action(), QStringLiteral("undoWithEvent:"));
    EXPECT_EQ(read->modifierFlags(), 0x100000u);
    EXPECT_EQ(read->keyCode(), 6);
    EXPECT_TRUE(read->disabled());
    EXPECT_EQ(read->target(), nullptr);
    EXPECT_FALSE(read->isDefault());
}

TEST(KQShortCutTest, MalformedStringsReadAsNothing)
{
    // Three fields, a trailing comma after the fourth, and empty text all read as null.
    for (const char *text : {"undoWithEvent:,1048576,6", "undoWithEvent:,1048576,6,0,", ""}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(parse(text));
    }
    EXPECT_FALSE(KQShortCut::shortcutObjectWithString(QStringLiteral("not base64!")));
    EXPECT_FALSE(KQShortCut::shortcutObjectWithString(QStringLiteral("/w==")));
}

TEST(KQShortCutTest, NumbersAreReadLeniently)
{
    struct Row
    {
        const char *text;
        quint64 flags;
        quint16 keyCode;
        bool disabled;
    };
    // In the first row the space and trailing x are ignored, giving 1048576 = 0x100000, and 65791
    // = 0x100FF keeps 0xFF = 255. In the second, abc gives flags 0 and 7junk gives key 7. In the
    // third, 131072 = 0x20000, and 99999999999 becomes 0xFFFFFFFF, which keeps 0xFFFF.
    const std::vector<Row> rows = {
        {"a:, 1048576x,65791,2", 0x100000, 255, false}, // low 16 bits of the key; 2 is not "disabled"
        {"a:,abc,7junk,1", 0, 7, true},
        {"a:,131072,99999999999,0", 0x20000, 0xFFFF, false}, // the key saturates at 32 bits first
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.text);
        const auto shortCut = parse(row.text);
        ASSERT_TRUE(shortCut);
        EXPECT_EQ(shortCut->modifierFlags(), row.flags);
        EXPECT_EQ(shortCut->keyCode(), row.keyCode);
        EXPECT_EQ(shortCut->disabled(), row.disabled);
    }
    // The same key 255, here with flags 0, counts as not assigned.
    EXPECT_TRUE(parse("a:,0,65791,0")->isNotAssigned());
}

TEST(KQShortCutTest, EqualityIsKeyAndFlagsOnly)
{
    const auto a = KQShortCut::shortCutWithKeyCode(6, 0x100000, nullptr, QStringLiteral("undoWithEvent:"));
    const auto b = KQShortCut::shortCutWithKeyCode(6, 0x100000, nullptr, QStringLiteral("quitWithEvent:"));
    const auto c = KQShortCut::shortCutWithKeyCode(6, 0x120000, nullptr, QStringLiteral("undoWithEvent:"));
    // Shortcuts with different actions but the same key and flags are equal and hash alike;
    // different flags make them unequal.
    EXPECT_TRUE(a->isEqual(*b));
    EXPECT_EQ(a->hash(), b->hash());
    EXPECT_FALSE(a->isEqual(*c));
}

class KQShortCutMonitorTest : public InkoraFixture
{
};

/// Records the actions it runs.
class RecordingTarget final : public inkora::ActionTarget
{
public:
    // Responds to every action except "unknown:", and keeps the names it ran plus the event's key
    // code, or 0 when there is no event.
    bool respondsToAction(const QString &action) const override { return action != QStringLiteral("unknown:"); }
    void performAction(const QString &action, const platform::Event *event) override
    {
        ran.append(action);
        lastKeyCode = event ? event->keyCode : 0;
    }
    QStringList ran;
    quint16 lastKeyCode = 0;
};

TEST_F(KQShortCutMonitorTest, EachKeyCombinationIsBoundOnceAndFunctionShortcutsAreKeptApart)
{
    log().expectWarning(QStringLiteral("Can't register the shortcut"));
    auto &monitor = KQShortCutMonitor::defaultMonitor();
    const auto undo = KQShortCut::shortCutWithKeyCode(6, 0x100000, nullptr, QStringLiteral("undoWithEvent:"));
    const auto same = KQShortCut::shortCutWithKeyCode(6, 0x100000, nullptr, QStringLiteral("quitWithEvent:"));
    const auto fn = KQShortCut::shortCutWithKeyCode(18, 0x800000, nullptr, QStringLiteral("color1WithEvent:"));

    // bindShortCut returns the shortcut it was given even when that key and flags are already
    // bound; same is then left out of allShortCuts.
    EXPECT_EQ(monitor.bindShortCut(undo), undo);
    EXPECT_EQ(monitor.bindShortCut(same), same); // returned, but not bound
    monitor.bindShortCut(fn);

    EXPECT_EQ(monitor.allShortCuts(), (QList<std::shared_ptr<KQShortCut>>{undo, fn}));
    // The 0x800000 shortcut appears both in allShortCuts and in the fn-containing list.
    EXPECT_EQ(monitor.fnContainingShortCuts(), QList<std::shared_ptr<KQShortCut>>{fn});

    monitor.unbindShortCut(undo);
    // Unbinding null changes nothing; only fn remains.
    monitor.unbindShortCut(nullptr);
    EXPECT_EQ(monitor.allShortCuts(), QList<std::shared_ptr<KQShortCut>>{fn});
}

namespace {

class CountingTarget final : public inkora::ActionTarget
{
public:
    // Responds only to "shot:", counts its runs and keeps the event's key code.
    bool respondsToAction(const QString &action) const override { return action == QStringLiteral("shot:"); }
    void performAction(const QString &, const platform::Event *event) override
    {
        ++performed;
        lastKeyCode = event ? event->keyCode : 0;
    }
    int performed = 0;
    quint16 lastKeyCode = 0;
};

// Builds a key event of the given type, key and flags, leaving its other fields at their defaults.
platform::Event keyEvent(platform::EventType type, quint16 keyCode, quint64 flags)
{
    platform::Event e;
    e.type = type;
    e.keyCode = keyCode;
    e.modifierFlags = flags;
    return e;
}

} // namespace

class KQShortCutEventTest : public InkoraFixture
{
};

TEST_F(KQShortCutEventTest, MatchesKeyEventsOfItsKeySharingAModifier)
{
    const auto shortCut = KQShortCut::shortCutWithKeyCode(
        platform::kKeyD, platform::kCommandFlag | platform::kShiftFlag, nullptr, QStringLiteral("shot:"));
    // A key-down or key-up of D matches when it shares at least one modifier with command plus
    // shift, so command alone or shift alone is enough. Another key, no shared flag, or a disabled
    // shortcut does not match.
    const struct
    {
        const char *name;
        platform::Event event;
        bool disabled;
        bool matches;
    } rows[] = {
        {"keyDown", keyEvent(platform::EventType::KeyDown, platform::kKeyD, platform::kCommandFlag), false, true},
        {"keyUp", keyEvent(platform::EventType::KeyUp, platform::kKeyD, platform::kShiftFlag), false, true},
        {"otherKey", keyEvent(platform::EventType::KeyDown, platform::kKeyS, platform::kCommandFlag), false, false},
        {"noSharedFlag", keyEvent(platform::EventType::KeyDown, platform::kKeyD, platform::kOptionFlag), false, false},
        {"disabled", keyEvent(platform::EventType::KeyDown, platform::kKeyD, platform::kCommandFlag), true, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        shortCut->setDisabled(row.disabled);
        EXPECT_EQ(shortCut->enabledAndMatchWithEvent(row.event), row.matches);
    }

    // A non-key event is rejected with this warning.
    log().expectWarning(QStringLiteral("shortcutMatchWithEvent: event type mismatch"));
    platform::Event click;
    click.type = platform::EventType::LeftMouseDown;
    EXPECT_FALSE(shortCut->enabledAndMatchWithEvent(click));
}

TEST_F(KQShortCutEventTest, InvokesItsActionOnlyOnATargetThatResponds)
{
    CountingTarget target;
    const auto shortCut =
        KQShortCut::shortCutWithKeyCode(platform::kKeyD, platform::kCommandFlag, &target, QStringLiteral("shot:"));
    const platform::Event event = keyEvent(platform::EventType::KeyDown, platform::kKeyD, platform::kCommandFlag);

    // Only the first call runs. After it the action is one the target does not respond to, and
    // then the target is null. The event reaches the target, which gives key D.
    shortCut->invokeWithEvent(event);
    shortCut->setAction(QStringLiteral("other:"));
    shortCut->invokeWithEvent(event);
    shortCut->setTarget(nullptr);
    shortCut->invokeWithEvent(event);

    EXPECT_EQ(target.performed, 1);
    EXPECT_EQ(target.lastKeyCode, platform::kKeyD);
}

TEST_F(KQShortCutMonitorTest, HotKeyIdsCountUpAndARefusedRegistrationUsesNone)
{
    log().expectWarning(QStringLiteral("Can't register the shortcut"));
    // The fake refuses only key 48, with error 10, and accepts every other key.
    fakes().hotKeys->setRefusalRule([](std::uint16_t keyCode, std::uint32_t) { return keyCode == 48 ? 10 : 0; });
    auto &monitor = KQShortCutMonitor::defaultMonitor();
    RecordingTarget target;
    const auto undo = monitor.bindShortCutWithKeyCode(6, 0x100000, &target, QStringLiteral("undoWithEvent:"));
    const auto refused = monitor.bindShortCutWithKeyCode(48, 0x80000, &target, QStringLiteral("toggleWithEvent:"));
    const auto redo = monitor.bindShortCutWithKeyCode(6, 0x120000, &target, QStringLiteral("redoWithEvent:"));
    ASSERT_TRUE(undo && refused && redo);
    // Ids count from 1 over successful registrations only, so redo gets 2 after the refused
    // shortcut took none.
    EXPECT_EQ(undo->hotKeyID(), 1u);
    EXPECT_EQ(redo->hotKeyID(), 2u);
    EXPECT_EQ(refused->hotKeyID(), 0u);
    EXPECT_TRUE(refused->isFailedToRegister());
    EXPECT_EQ(refused->hotKeyRef(), 0u);
    EXPECT_TRUE(log().contains(QStringLiteral("Can't register the shortcut")));
    // The warning carries the flags in hex and the error number.
    EXPECT_TRUE(log().contains(QStringLiteral("(80000) - Err 10")));
    // The refused shortcut stays in allShortCuts, which counts 3, and is also listed as discarded.
    EXPECT_EQ(monitor.discardedShortCuts(), QList<std::shared_ptr<KQShortCut>>{refused});
    EXPECT_EQ(monitor.allShortCuts().size(), 3);
    // Unlike bindShortCut, bindShortCutWithKeyCode returns null for a key and flags that are
    // already bound.
    EXPECT_FALSE(monitor.bindShortCutWithKeyCode(6, 0x100000, &target, QStringLiteral("quitWithEvent:")));

    // The grab carries the signature and the id; a press runs the command with a key-up of its key.
    EXPECT_TRUE(fakes().hotKeys->isGrabbed(6, 0x100 | 0x200));
    // A press of undo's hot key runs its action, with the event's key code set to 6.
    EXPECT_TRUE(fakes().hotKeys->press(6, 0x100));
    EXPECT_EQ(target.ran, QStringList{QStringLiteral("undoWithEvent:")});
    EXPECT_EQ(target.lastKeyCode, 6);

    // Unbinding releases the grab; a later press reaches nothing.
    monitor.unbindShortCut(undo);
    // hotKeyRef goes back to 0, and the fake reports that a press reached no grab.
    EXPECT_EQ(undo->hotKeyRef(), 0u);
    EXPECT_FALSE(fakes().hotKeys->press(6, 0x100));
    // A disabled shortcut is bound without a hot key; enabling registers it with the next id.
    const auto disabled = KQShortCut::shortCutWithKeyCode(7, 0x100000, &target, QStringLiteral("clearWithEvent:"));
    disabled->setDisabled(true);
    monitor.bindShortCut(disabled);
    // Enabling registers the shortcut, and the id continues at 3, after 1 and 2.
    EXPECT_EQ(disabled->hotKeyRef(), 0u);
    EXPECT_TRUE(monitor.enableShortCut(disabled));
    EXPECT_EQ(disabled->hotKeyID(), 3u);
    const auto unassigned = KQShortCut::shortCutWithKeyCode(255, 0x100000, &target, QStringLiteral("x:"));
    const int attempts = fakes().hotKeys->registrationAttempts();
    monitor.bindShortCut(unassigned);
    // Binding a shortcut whose key is 255 makes no registration attempt on the fake.
    EXPECT_EQ(fakes().hotKeys->registrationAttempts(), attempts);
}

// While a modal alert is up its loop runs the hot keys too: each is refused with a beep, save showing and hiding the
// overlay; once the alert is down they run again.
TEST_F(KQShortCutMonitorTest, WhileAnAlertIsUpHotKeysAreRefusedSaveTheActivation)
{
    auto &monitor = KQShortCutMonitor::defaultMonitor();
    RecordingTarget target;
    ASSERT_TRUE(monitor.bindShortCutWithKeyCode(1, 0x100000, &target, QStringLiteral("takeASnapshotWithEvent:")));
    // 0xC0000 combines 0x80000 and 0x40000, the option and control bits named in the side-settings
    // test; this is the activation shortcut that stays allowed.
    ASSERT_TRUE(monitor.bindShortCutWithKeyCode(2, 0xC0000, &target, QStringLiteral("runInkora:")));
    {
        // The Showing object keeps the alert up until the end of this block.
        const platform::AlertTurns::Showing alert;
        EXPECT_TRUE(fakes().hotKeys->press(1, 0x100));
        EXPECT_TRUE(fakes().hotKeys->press(2, 0x1000 | 0x800));
        EXPECT_EQ(target.ran, QStringList{QStringLiteral("runInkora:")});
        // Only the snapshot press was refused, so there is exactly one beep.
        EXPECT_EQ(fakes().alerts->beeps, 1);
    }
    // Once the block ends, the snapshot runs again and is appended after runInkora.
    EXPECT_TRUE(fakes().hotKeys->press(1, 0x100));
    EXPECT_EQ(target.ran, (QStringList{QStringLiteral("runInkora:"), QStringLiteral("takeASnapshotWithEvent:")}));
    drainMainQueue();
}

TEST_F(KQShortCutMonitorTest, RefusedShortcutRunsFromTheToolPanelKeysUntilDisabled)
{
    log().expectWarning(QStringLiteral("Can't register the shortcut"));
    // Every registration is refused, so the toggle shortcut is kept as discarded.
    fakes().hotKeys->setRefusalRule([](std::uint16_t, std::uint32_t) { return -9878; });
    auto &monitor = KQShortCutMonitor::defaultMonitor();
    RecordingTarget target;
    const auto toggle = monitor.bindShortCutWithKeyCode(48, 0x80000, &target, QStringLiteral("toggleWithEvent:"));
    monitor.unbindShortCut(toggle); // still discarded

    platform::Event event;
    event.type = platform::EventType::KeyDown;
    event.keyCode = 48;
    struct Row
    {
        quint64 flags;
        bool runs;
    };
    // Only the first row runs the discarded toggle from the tool panel keys. The second adds
    // 0x10000 instead of 0x100, and the third lacks 0x80000.
    for (const Row &row : {Row{0x80000 | 0x100, true}, Row{0x80000 | 0x10000, false}, Row{0x100000, false}}) {
        SCOPED_TRACE(row.flags);
        target.ran.clear();
        event.modifierFlags = row.flags;
        EXPECT_EQ(KQShortCutMonitor::didProcessedDiscardedShortcutWithEvent(event), row.runs);
        EXPECT_EQ(target.ran.size(), row.runs ? 1 : 0);
    }
    // Changing the key of the live shortcut leaves no stale member behind.
    toggle->setKeyCode(49);
    // After the key change, the discarded lookup finds the toggle under 49 and nothing under 48.
    EXPECT_FALSE(monitor.discardedHasShortCutWithKeyCode(48, 0x80000));
    EXPECT_EQ(monitor.discardedShortCutWithKeyCode(49, 0x80000), toggle);

    // Once disabled, the discarded toggle no longer runs from an event with its key and flags.
    monitor.disableShortCut(toggle);
    event.keyCode = 49;
    event.modifierFlags = 0x80000;
    EXPECT_FALSE(KQShortCutMonitor::didProcessedDiscardedShortcutWithEvent(event));
}

TEST(KQShortCutValueTest, MatchingAndModifierPredicates)
{
    const auto shortCut = KQShortCut::shortCutWithKeyCode(6, 0x100000, nullptr, QStringLiteral("undoWithEvent:"));
    platform::Event event;
    event.type = platform::EventType::KeyDown;
    event.keyCode = 6;
    event.modifierFlags = 0x100000 | 0x20000;
    // An extra shift bit on the event still matches because command is shared. Shift alone does
    // not match, and a shortcut with flags 0 matches nothing.
    EXPECT_TRUE(shortCut->enabledAndMatchWithEvent(event));
    event.modifierFlags = 0x20000;
    EXPECT_FALSE(shortCut->enabledAndMatchWithEvent(event));
    shortCut->setModifierFlags(0);
    EXPECT_FALSE(shortCut->enabledAndMatchWithEvent(event));

    // 0x90000 has option and a bit other than shift and passes; 0xA0000, option plus shift, fails.
    EXPECT_TRUE(KQShortCut::shortCutWithKeyCode(48, 0x90000, nullptr, {})->hasOptionModifierKeyOnly());
    EXPECT_FALSE(KQShortCut::shortCutWithKeyCode(48, 0xA0000, nullptr, {})->hasOptionModifierKeyOnly());
    // Four input flags give three output bits, so one of them has no counterpart in the result.
    EXPECT_EQ(KQShortCutMonitor::carbonModifiersFromCocoaFlags(0x100000 | 0x80000 | 0x800000 | 0x400000),
              0x100u | 0x800u | 0x20000u);
}

TEST_F(KQShortCutMonitorTest, UpdatingAShortcutRebindsTheSameObjectAfterTheCurrentEvent)
{
    auto &monitor = KQShortCutMonitor::defaultMonitor();
    RecordingTarget target;
    const auto undo = monitor.bindShortCutWithKeyCode(6, 0x100000, &target, QStringLiteral("undoWithEvent:"));
    ASSERT_TRUE(undo);
    undo->setIsDefault(true);
    // This runs first, so any pending typing update is already done before the update below sets
    // the flag.
    monitor.updateTypingShortcutsIfNeeded();

    const auto edited = KQShortCut::shortCutWithKeyCode(7, 0x120000, nullptr, QStringLiteral("other:"));
    // Only the key and flags are taken from edited. The same undo object keeps its action and
    // target, loses its default mark, is unbound at once and marks the typing shortcuts as needing
    // an update.
    monitor.updateShortCutWithShortCut(undo, *edited);
    EXPECT_TRUE(monitor.typingShortcutsNeedsUpdate());
    EXPECT_TRUE(monitor.allShortCuts().isEmpty());
    EXPECT_FALSE(fakes().hotKeys->isGrabbed(6, 0x100));
    EXPECT_EQ(undo->keyCode(), 7);
    EXPECT_EQ(undo->modifierFlags(), 0x120000u);
    EXPECT_EQ(undo->action(), QStringLiteral("undoWithEvent:"));
    EXPECT_EQ(undo->target(), &target);
    EXPECT_FALSE(undo->isDefault());

    // The rebinding is queued. After the queue drains, undo is bound again under key 7 with
    // command and shift, and a press runs its action.
    drainMainQueue();
    EXPECT_EQ(monitor.allShortCuts(), QList<std::shared_ptr<KQShortCut>>{undo});
    EXPECT_TRUE(fakes().hotKeys->press(7, 0x100 | 0x200));
    EXPECT_EQ(target.ran, QStringList{QStringLiteral("undoWithEvent:")});
}

TEST_F(KQShortCutMonitorTest, TypingKeyGoesToTheFocusedTextInputInsteadOfTheCommand)
{
    AppDelegate delegate;
    RecordingTarget target;
    auto &monitor = KQShortCutMonitor::defaultMonitor();
    ASSERT_TRUE(
        monitor.bindShortCutWithKeyCode(platform::kKeyEqual, 0, &target, QStringLiteral("plusBadgeWithEvent:")));

    QLineEdit field;
    field.show();
    field.activateWindow();
    field.setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&field));
    // The delegate sees the focused line edit as a text input.
    ASSERT_TRUE(delegate.isFirstResponderTextInput());

    ASSERT_TRUE(fakes().hotKeys->press(platform::kKeyEqual, 0));
    // The key reaches the field as an event, so events are processed before its text is read.
    QCoreApplication::processEvents();
    EXPECT_TRUE(target.ran.isEmpty());
    EXPECT_EQ(field.text(), QStringLiteral("="));

    // With the field hidden, the same press runs the command again.
    field.hide();
    ASSERT_TRUE(fakes().hotKeys->press(platform::kKeyEqual, 0));
    EXPECT_EQ(target.ran, QStringList{QStringLiteral("plusBadgeWithEvent:")});
}
