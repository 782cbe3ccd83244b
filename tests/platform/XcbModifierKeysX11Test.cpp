#include "platform/linux/XcbModifierKeys.h"
#include "tests/support/InkoraFixture.h"
#include "tests/support/Processes.h"
#include "tests/support/WaitFor.h"
#include "tests/support/XcbDisplay.h"

#include <QScopeGuard>

#include <xcb/xcb.h>

#include <cstdlib>

namespace {

using XcbModifierKeysX11Test = InkoraFixture;

constexpr std::uint32_t kControlL = 0xffe3;

/// Until the connection hears of a change of the keymap, which every client does uninvited; the events read on the way
/// are dropped.
bool keymapChangeReaches(xcb_connection_t *c)
{
    bool changed = false;
    return waitFor([&] {
        while (xcb_generic_event_t *event = xcb_poll_for_event(c)) {
            changed = changed || platform::XcbModifierKeys::isKeymapChange(event);
            std::free(event);
        }
        return changed;
    });
}

// Menu and the modifiers are found by what the keys type, and again as the keymap changes: Menu moved to another
// key, Control's key taken out of its modifier, and no key left that types Menu.
TEST_F(XcbModifierKeysX11Test, FollowsMenuAndTheModifiersAsTheKeymapChanges)
{
    const std::uint8_t menu = menuKeycode();
    const std::uint8_t moved = freeKeycode();
    const std::uint8_t control = keycodeOf(kControlL);
    ASSERT_NE(menu, 0);
    ASSERT_NE(moved, 0);
    ASSERT_NE(control, 0);
    // The display serves the next tests with the keymap it started with.
    const auto restore = qScopeGuard([] { EXPECT_TRUE(run(QStringLiteral("setxkbmap"), {QStringLiteral("us")})); });
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    const auto disconnect = qScopeGuard([&] { xcb_disconnect(c); });
    platform::XcbModifierKeys keys(c);
    EXPECT_TRUE(keys.read()) << "Menu is found";
    EXPECT_EQ(keys.menuKeycode(), menu);
    EXPECT_EQ(keys.modifierOf(control), XCB_MOD_MASK_CONTROL);

    struct Change
    {
        const char *what;
        QStringList xmodmap;
        bool menuChanges;
        std::uint8_t menu;
        quint16 control;
    };
    const Change changes[] = {
        {"Menu moves to another key",
         {QStringLiteral("keycode %1 =").arg(menu), QStringLiteral("keycode %1 = Menu").arg(moved)},
         true,
         moved,
         XCB_MOD_MASK_CONTROL},
        {"Control's key leaves its modifier", {QStringLiteral("clear control")}, false, moved, 0},
        {"no key types Menu", {QStringLiteral("keycode %1 =").arg(moved)}, true, 0, 0},
    };
    for (const Change &change : changes) {
        SCOPED_TRACE(change.what);
        QStringList arguments;
        for (const QString &expression : change.xmodmap)
            arguments << QStringLiteral("-e") << expression;
        ASSERT_TRUE(run(QStringLiteral("xmodmap"), arguments));
        ASSERT_TRUE(keymapChangeReaches(c));
        EXPECT_EQ(keys.read(), change.menuChanges);
        EXPECT_EQ(keys.menuKeycode(), change.menu);
        EXPECT_EQ(keys.modifierOf(control), change.control);
    }
}

} // namespace
