/*
 * Runs the shortcut recorder against a real X server: XcbHotKeys makes the grabs, and xdotool
 * types keys and moves the pointer. Helpers point the pointer at a widget, open a field's recorder
 * popover by clicking, and confirm it with OK. OtherClient opens a second X connection that holds
 * a grab the way another program would. One test records a new combination and fires it. The other
 * shows that a combination taken by another client marks the field as failed and explains why.
 */
#include "foundation/KQShortCut.h"
#include "platform/Keys.h"
#include "platform/Popover.h"
#include "platform/Services.h"
#include "platform/linux/XcbHotKeys.h"
#include "platform/linux/XcbWindowSystem.h"
#include "shortcuts/KQShortCutMonitor.h"
#include "shortcuts/KQShortCutPopover.h"
#include "shortcuts/KQShortCutTextField.h"
#include "shortcuts/KQTextField.h"
#include "tests/shortcuts/ShortcutsFixture.h"
#include "tests/support/Processes.h"
#include "tests/support/WaitFor.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include <xcb/xcb.h>

#include <functional>

using namespace platform;

namespace {

// The tests type ctrl for shortcuts built with kCmd.
constexpr quint64 kCmd = kCommandFlag;
// The modifiers another client grabs so that Ctrl+Shift+U is already taken.
constexpr std::uint16_t kCtrlShiftMask = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT;

/// Moves the X pointer to the middle of the widget and, when asked, clicks there.
void pointAt(const QWidget &widget, bool click)
{
    // Without --sync, which waits for a motion that never comes when the pointer is already there.
    const QPoint centre = widget.mapToGlobal(widget.rect().center());
    EXPECT_TRUE(xdotool({QStringLiteral("mousemove"), QString::number(centre.x()), QString::number(centre.y())}));
    // This waits until Qt reports the pointer at the centre before clicking, so the click lands on
    // the widget.
    ASSERT_TRUE(waitFor([&] { return QCursor::pos() == centre; }));
    if (click)
        EXPECT_TRUE(xdotool({QStringLiteral("click"), QStringLiteral("1")}));
}

/// A second client of the X server, as another program is.
class OtherClient
{
public:
    // xcb_connect with null arguments uses the display from the environment. The grab window is
    // the root of the first screen.
    OtherClient() : m_connection(xcb_connect(nullptr, nullptr))
    {
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    }
    // Disconnecting lets the server drop this client's grabs, so the grab lasts only as long as
    // the object.
    ~OtherClient() { xcb_disconnect(m_connection); }
    [[nodiscard]] bool grab(quint16 keyCode, std::uint16_t modifiers)
    {
        const auto keycode = xcb_keycode_t(x11KeyCodeFromKeyCode(keyCode));
        // A checked request returns the server's error, such as BadAccess when a different client
        // already holds the same key and modifiers. Only a null error counts as success.
        xcb_generic_error_t *error =
            xcb_request_check(m_connection, xcb_grab_key_checked(m_connection, 1, m_root, modifiers, keycode,
                                                                 XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        free(error);
        return error == nullptr;
    }

private:
    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_root = 0;
};

} // namespace

class RecorderX11Test : public ShortcutsFixture
{
protected:
    void SetUp() override
    {
        ShortcutsFixture::SetUp();
        // The real grabs and window activation, before the registry first asks for them.
        services().hotKeys = std::make_unique<XcbHotKeys>();
        services().windowSystem = XcbWindowSystem::create();
        ASSERT_TRUE(services().windowSystem);
        // The pane must be on screen before pointer clicks can reach its fields.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane()));
    }
    void TearDown() override
    {
        // Closing the popover and unbinding everything keeps grabs from carrying over into the
        // next test.
        KQShortCutPopover::sharedPopover().close();
        KQShortCutMonitor::defaultMonitor().unbindAll();
        ShortcutsFixture::TearDown();
    }
    static platform::Services &services() { return platform::services(); }
    static KQShortCutPopover &popover() { return KQShortCutPopover::sharedPopover(); }

    /// Clicks the field and waits until its popover records.
    void openByClick(KQTextField &field)
    {
        pointAt(field, true);
        // Both conditions are needed, because the popover can be shown before its field has taken
        // the keyboard.
        ASSERT_TRUE(waitFor([] { return popover().isShown() && popover().shortCutField()->isBeingEdited(); }))
            << "the click opened the recorder with the keyboard";
        ASSERT_EQ(popover().label(), &field);
    }
    void clickOk()
    {
        // Confirms with a real pointer click, then drains the queue so the deferred rebinding has
        // finished.
        pointAt(*popover().okButton(), true);
        ASSERT_TRUE(waitFor([] { return !popover().isShown(); }));
        drainMainQueue();
    }
};

TEST_F(RecorderX11Test, ClickRecordAndOkGiveTheCommandItsNewKeys)
{
    const auto undo = bind(kKeyZ, kCmd, QStringLiteral("undoWithEvent:"));
    KQTextField &field = addField(QStringLiteral("ShortcutUndo"), undo);
    // The Cmd+Z grab has to succeed first, so that the typed ctrl+z really reaches our own hot
    // key.
    ASSERT_FALSE(undo->isFailedToRegister());
    openByClick(field);

    // Our own hot key reaches the recorder while it records, not its command.
    EXPECT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+z")}));
    ASSERT_TRUE(waitFor([] { return popover().shortCutField()->stringValue() == QLatin1String("Ctrl+Z"); }))
        << popover().shortCutField()->stringValue().toStdString();
    // While the recorder is open, the command behind the pressed combination must not run.
    EXPECT_TRUE(commands.performed.isEmpty());

    EXPECT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+shift+u")}));
    ASSERT_TRUE(waitFor([] { return popover().shortCutField()->stringValue() == QLatin1String("Ctrl+Shift+U"); }))
        << popover().shortCutField()->stringValue().toStdString();
    clickOk();
    EXPECT_EQ(field.stringValue(), QStringLiteral("Ctrl+Shift+U"));
    EXPECT_FALSE(undo->isFailedToRegister());

    // Once OK is clicked, the new combination is grabbed and runs the command.
    EXPECT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+shift+u")}));
    EXPECT_TRUE(waitFor([&] { return commands.performed.contains(QStringLiteral("undoWithEvent:")); }));
}

TEST_F(RecorderX11Test, CombinationAnotherProgramHoldsTurnsTheFieldOrangeWithItsReason)
{
    const auto undo = bind(kKeyZ, kCmd, QStringLiteral("undoWithEvent:"));
    KQTextField &field = addField(QStringLiteral("ShortcutUndo"), undo);
    openByClick(field);
    EXPECT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+shift+u")}));
    ASSERT_TRUE(waitFor([] { return popover().shortCutField()->stringValue() == QLatin1String("Ctrl+Shift+U"); }));

    // The other client takes Ctrl+Shift+U after it has been recorded but before OK. Registering it
    // on OK therefore fails and logs the warning expected below.
    OtherClient other;
    ASSERT_TRUE(other.grab(kKeyU, kCtrlShiftMask));
    log().expectWarning(QStringLiteral("Can't register the shortcut"));
    clickOk();

    EXPECT_TRUE(undo->isFailedToRegister());
    EXPECT_EQ(field.textColor().name(), QColor::fromRgbF(0.95f, 0.68f, 0.2f).name());
    // Hovering without clicking highlights the field. After 0.31 seconds of the clock the
    // description popover is shown with the failure reason.
    pointAt(field, false);
    ASSERT_TRUE(waitFor([&] { return field.isHighlighted(); }));
    advance(0.31);
    ASSERT_TRUE(field.descPopover().isShown());
    EXPECT_TRUE(
        field.textFieldDescription().contains(QStringLiteral("The desktop or another program holds this shortcut")));
}
