
/*
 * Tests how default shortcuts are looked up, bound and compared. `defaultShortCutForAction`
 * answers from a table whose flags depend on the fake system profile's function-key and version
 * settings. `shortCutForKeyAction` reads a stored shortcut from the user defaults, falls back to
 * that table, and registers the result with the default monitor. `effectiveShortCutForKeyAction`
 * reads the same sources but binds and writes nothing. Each test builds its `CommandDelegate`
 * before looking anything up, and `bound()` reads what the monitor holds afterwards.
 */
#include "app/AppDelegate.h"
#include "foundation/KQShortCut.h"
#include "foundation/MRKOUtils.h"
#include "foundation/NSUserDefaults+ShortcutEncode.h"
#include "platform/Defaults.h"
#include "platform/KeyedArchiver.h"
#include "platform/Keys.h"
#include "platform/fake/FakeSystemProfile.h"
#include "shortcuts/KQShortCutMonitor.h"
#include "tests/support/InkoraFixture.h"

#include <vector>

namespace {

/// A delegate that answers the commands of the table it is given.
class CommandDelegate final : public AppDelegate
{
public:
    // Registers a do-nothing handler for each listed action, so the delegate answers exactly those
    // commands. An empty list gives a delegate that answers none, yet the first test still expects
    // table defaults to name it as their target.
    explicit CommandDelegate(const QStringList &actions)
    {
        for (const QString &action : actions)
            setActionHandler(action, [](const platform::Event *) {});
    }
};

} // namespace

class DefaultShortcutsTest : public InkoraFixture
{
protected:
    platform::Defaults &defaults() { return MRKOUtils::userDefaults(); }
    // Stores a shortcut with no target under the given key, in the stored form that both key
    // lookups read before the default table.
    void store(const QString &key, const QString &action, quint64 flags, quint16 keyCode)
    {
        ShortcutEncode::setShortcutForKey(defaults(), KQShortCut::shortCutWithKeyCode(keyCode, flags, nullptr, action),
                                          key);
    }
    // The monitor's registrations. Tests compare them by pointer to show that the very object
    // returned was bound.
    const QList<std::shared_ptr<KQShortCut>> &bound() { return KQShortCutMonitor::defaultMonitor().allShortCuts(); }
};

// No function key is set on the fake profile here. So the colour and flashlight rows take the
// alternatives that the function-key test replaces. For example, color1 gets 0x80000 here but
// kFunctionFlag there, and selectLayer gets 0x100000 here but kCommandFlag there.
TEST_F(DefaultShortcutsTest, DefaultTableOnX11TakesTheOlderAlternativeToTheFunctionKey)
{
    struct Row
    {
        const char *action;
        quint16 keyCode;
        quint64 flags;
    };
    const std::vector<Row> rows = {
        {"runInkora:", 2, platform::kControlFlag | platform::kOptionFlag},
        {"runInkoraWithoutToolbar:", 2, platform::kControlFlag | platform::kOptionFlag | platform::kShiftFlag},
        {"undoWithEvent:", 6, 0x100000},
        {"redoWithEvent:", 6, 0x120000},
        {"color1WithEvent:", 18, 0x80000},
        {"color10WithEvent:", 29, 0x80000},
        {"flashlightWithEvent:", 50, 0},
        {"selectLayerWithEvent:", 50, 0x100000},
        {"takeADazadUdizWithEvent:", 1, 0x80000},
        {"pinOnTopWithEvent:", 122, 0},
        {"badge6WithEvent:", 22, platform::kControlFlag},
        {"plusBadgeWithEvent:", 24, platform::kControlFlag},
        {"selectAllWithEvent:", 0, platform::kCommandFlag},
    };
    // The delegate answers none of these commands, and every table default still targets it. A
    // default taken straight from the table is not marked: only `shortCutForKeyAction`'s fallback
    // sets `isDefault`.
    CommandDelegate delegate({});
    for (const Row &row : rows) {
        SCOPED_TRACE(row.action);
        const auto shortCut = MRKOUtils::defaultShortCutForAction(QLatin1String(row.action));
        ASSERT_TRUE(shortCut);
        EXPECT_EQ(shortCut->keyCode(), row.keyCode);
        EXPECT_EQ(shortCut->modifierFlags(), row.flags);
        EXPECT_EQ(shortCut->action(), QLatin1String(row.action));
        EXPECT_EQ(shortCut->target(), &delegate);
        EXPECT_FALSE(shortCut->isDefault());
    }
    // An action that is absent from the table yields a null pointer rather than an empty shortcut.
    EXPECT_FALSE(MRKOUtils::defaultShortCutForAction(QStringLiteral("noSuchCommand:")));
    // Comparing shared pointers compares addresses, so two lookups of one action must build two
    // separate objects.
    EXPECT_NE(MRKOUtils::defaultShortCutForAction(QStringLiteral("undoWithEvent:")),
              MRKOUtils::defaultShortCutForAction(QStringLiteral("undoWithEvent:"))); // a new one every time
}

// A stored shortcut for a command the delegate answers replaces the default (key 16 rather than
// the table's 6). It is not marked default, and it is the monitor's only entry.
TEST_F(DefaultShortcutsTest, StoredShortcutIsBoundWhenTheDelegateAnswersItsCommand)
{
    CommandDelegate delegate({QStringLiteral("undoWithEvent:")});
    store(QStringLiteral("ShortcutUndo"), QStringLiteral("undoWithEvent:"), platform::kControlFlag, 16);

    const auto shortCut =
        MRKOUtils::shortCutForKeyAction(QStringLiteral("ShortcutUndo"), QStringLiteral("undoWithEvent:"));

    ASSERT_TRUE(shortCut);
    EXPECT_EQ(shortCut->keyCode(), 16);
    EXPECT_EQ(shortCut->target(), &delegate);
    EXPECT_FALSE(shortCut->isDefault());
    EXPECT_EQ(bound(), QList<std::shared_ptr<KQShortCut>>{shortCut});
}

// The stored action replaces the key's own action even though the delegate cannot answer it. It
// comes back unbound, and the table default is not tried in its place, although the delegate
// answers `undoWithEvent:`.
TEST_F(DefaultShortcutsTest, StoredShortcutOfAnUnknownCommandStaysUnboundAndTheDefaultIsNotBound)
{
    CommandDelegate delegate({QStringLiteral("undoWithEvent:")});
    store(QStringLiteral("ShortcutUndo"), QStringLiteral("retiredCommand:"), platform::kControlFlag, 16);
    // The warning is declared before the call that emits it; it names the stored action, not the
    // requested one.
    log().expectWarning("Unable to bind ShortCut. target is not responds to selector retiredCommand:");

    const auto shortCut =
        MRKOUtils::shortCutForKeyAction(QStringLiteral("ShortcutUndo"), QStringLiteral("undoWithEvent:"));

    ASSERT_TRUE(shortCut);
    EXPECT_EQ(shortCut->action(), QStringLiteral("retiredCommand:"));
    EXPECT_EQ(shortCut->target(), nullptr);
    EXPECT_TRUE(bound().isEmpty());
}

// Three paths reach the default: nothing stored, an unreadable stored value, and an empty key. All
// three are marked and bound although this delegate answers no command, unlike the stored case
// above.
TEST_F(DefaultShortcutsTest, WithoutAStoredShortcutTheDefaultIsBoundAndMarked)
{
    CommandDelegate delegate({});
    // Nothing stored, and a malformed stored value, both fall back to the default.
    defaults().setObject(QStringLiteral("not*base64"), QStringLiteral("ShortcutRedo"));

    const auto undo = MRKOUtils::shortCutForKeyAction(QStringLiteral("ShortcutUndo"), QStringLiteral("undoWithEvent:"));
    const auto redo = MRKOUtils::shortCutForKeyAction(QStringLiteral("ShortcutRedo"), QStringLiteral("redoWithEvent:"));
    const auto quit = MRKOUtils::shortCutForKeyAction(QString(), QStringLiteral("quitWithEvent:"));

    for (const auto &shortCut : {undo, redo, quit}) {
        ASSERT_TRUE(shortCut);
        EXPECT_TRUE(shortCut->isDefault());
        EXPECT_TRUE(bound().contains(shortCut));
    }
    // The redo default keeps the table's flags from the first test, so the malformed string left
    // no trace in it.
    EXPECT_EQ(redo->modifierFlags(), 0x120000u);
}

// With neither a stored value nor a table entry, the result is null and the warning names the key.
// The count shows the warning is logged exactly once.
TEST_F(DefaultShortcutsTest, CommandWithoutStoredOrDefaultShortcutIsLogged)
{
    log().expectWarning("Unable to bind ShortCut for key: ShortcutNothing");

    EXPECT_FALSE(MRKOUtils::shortCutForKeyAction(QStringLiteral("ShortcutNothing"), QStringLiteral("nothing:")));
    EXPECT_EQ(log().count(QStringLiteral("Unable to bind ShortCut for key: ShortcutNothing")), 1);
}

// The effective lookup takes the stored string form first. It falls back to the table for an
// unparseable string and for bytes that are no archive, and uses the table for a key with nothing
// stored.
TEST_F(DefaultShortcutsTest, EffectiveShortcutReadsTheStoredFormsBeforeTheDefault)
{
    store(QStringLiteral("ShortcutUndo"), QStringLiteral("undoWithEvent:"), platform::kControlFlag, 16);
    defaults().setObject(QStringLiteral("%%%"), QStringLiteral("ShortcutRedo"));
    defaults().setObject(QByteArray("not an archive"), QStringLiteral("ShortcutQuit"));
    // A real keyed archive is stored only to show it is left byte-for-byte as it was.
    const auto archived = KQShortCut::shortCutWithKeyCode(9, platform::kOptionFlag, nullptr, "whiteboardWithEvent:");
    const QByteArray archive = platform::KeyedArchiver::archivedData(*archived).value_or(QByteArray());
    defaults().setObject(archive, QStringLiteral("ShortcutWhiteboard"));
    log().expectWarning(""); // the unreadable archive is named in one line

    const auto undo =
        MRKOUtils::effectiveShortCutForKeyAction(QStringLiteral("ShortcutUndo"), QStringLiteral("undoWithEvent:"));
    const auto redo =
        MRKOUtils::effectiveShortCutForKeyAction(QStringLiteral("ShortcutRedo"), QStringLiteral("redoWithEvent:"));
    const auto quit =
        MRKOUtils::effectiveShortCutForKeyAction(QStringLiteral("ShortcutQuit"), QStringLiteral("quitWithEvent:"));
    const auto copy =
        MRKOUtils::effectiveShortCutForKeyAction(QStringLiteral("ShortcutCopy"), QStringLiteral("copyWithEvent:"));

    ASSERT_TRUE(undo && redo && quit && copy);
    EXPECT_EQ(undo->keyCode(), 16); // the stored string form
    EXPECT_EQ(redo->modifierFlags(), 0x120000u);
    // Quit and copy come from the table (keys 12 and 8), since their stored values are unreadable
    // or absent.
    EXPECT_EQ(quit->keyCode(), 12);
    EXPECT_EQ(copy->keyCode(), 8);
    // Unlike `shortCutForKeyAction`, the effective lookup does not mark a table default as
    // default.
    EXPECT_FALSE(copy->isDefault());
    // Nothing bound, written or migrated.
    EXPECT_TRUE(bound().isEmpty());
    EXPECT_EQ(defaults().objectForKey(QStringLiteral("ShortcutQuit")).toByteArray(), QByteArray("not an archive"));
    EXPECT_EQ(defaults().objectForKey(QStringLiteral("ShortcutRedo")).toString(), QStringLiteral("%%%"));
    EXPECT_EQ(defaults().objectForKey(QStringLiteral("ShortcutWhiteboard")).toByteArray(), archive);
}

// With a function key, color1 and flashlight take kFunctionFlag, while selectLayer takes
// kCommandFlag instead of its no-function-key 0x100000.
TEST_F(DefaultShortcutsTest, FunctionKeyDefaultsTakeTheFunctionKeyWhereThereIsOne)
{
    fakes().systemProfile->setHasFunctionKey(true);

    EXPECT_EQ(MRKOUtils::defaultShortCutForAction(QStringLiteral("color1WithEvent:"))->modifierFlags(),
              platform::kFunctionFlag);
    EXPECT_EQ(MRKOUtils::defaultShortCutForAction(QStringLiteral("flashlightWithEvent:"))->modifierFlags(),
              platform::kFunctionFlag);
    EXPECT_EQ(MRKOUtils::defaultShortCutForAction(QStringLiteral("selectLayerWithEvent:"))->modifierFlags(),
              platform::kCommandFlag);
    // The tool description reads the flashlight's hint from these defaults, writing the function
    // flag as Menu.
    EXPECT_EQ(MRKOUtils::toolDescriptionWithIdentifier(QStringLiteral("Flashlight")),
              QStringLiteral("Flashlight (Shift or Menu+`)"));
}

// Version 11 overrides the function key: color1 falls back to the option flag and flashlight to no
// modifier at all.
TEST_F(DefaultShortcutsTest, OlderSystemTakesOptionForFunctionKeyDefaults)
{
    fakes().systemProfile->setVersion(11);
    fakes().systemProfile->setHasFunctionKey(true);

    EXPECT_EQ(MRKOUtils::defaultShortCutForAction(QStringLiteral("color1WithEvent:"))->modifierFlags(),
              platform::kOptionFlag);
    EXPECT_EQ(MRKOUtils::defaultShortCutForAction(QStringLiteral("flashlightWithEvent:"))->modifierFlags(), 0u);
}

// Flags must match exactly: 0x120000 against the table's 0x100000 fails even though it contains
// every bit of it, and key 7 fails on the key alone.
TEST_F(DefaultShortcutsTest, ShortcutIsDefaultComparesKeyAndExactFlags)
{
    EXPECT_TRUE(MRKOUtils::shortCutIsDefault(*KQShortCut::shortCutWithKeyCode(6, 0x100000, nullptr, "undoWithEvent:")));
    EXPECT_FALSE(
        MRKOUtils::shortCutIsDefault(*KQShortCut::shortCutWithKeyCode(6, 0x120000, nullptr, "undoWithEvent:")));
    EXPECT_FALSE(
        MRKOUtils::shortCutIsDefault(*KQShortCut::shortCutWithKeyCode(7, 0x100000, nullptr, "undoWithEvent:")));
    // An action without a default compares against nothing: only key 0 without flags matches.
    EXPECT_TRUE(MRKOUtils::shortCutIsDefault(*KQShortCut::shortCutWithKeyCode(0, 0, nullptr, "nothing:")));
    EXPECT_FALSE(MRKOUtils::shortCutIsDefault(*KQShortCut::shortCutWithKeyCode(0, 0x100000, nullptr, "nothing:")));
}
