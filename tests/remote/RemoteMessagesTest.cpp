/*
 * Tests inkora::RemoteMessages against the fixture's controller, fake shell and phone. Each case
 * feeds a command code or a raw datagram, then compares the calls the shell recorded, and the
 * stored integer settings, with what the case expects. The cases cover commands routed by whether
 * the overlay shows, sending with no socket, datagram parsing with short and malformed input,
 * typing into a text view with undo, and refusal while an alert is up.
 */
#include "remote/RemoteMessages.h"

#include "canvas/Overlay.h"
#include "foundation/MRKOUtils.h"
#include "platform/AlertTurns.h"
#include "platform/Defaults.h"
#include "remote/MRKORemoteCommand.h"
#include "remote/MRKOUDPController.h"
#include "tests/remote/UDPControllerFixture.h"

namespace {

class RemoteMessagesTest : public UDPControllerFixture
{
protected:
    // These are the user defaults that the messages write to, so the checks read the same store.
    static platform::Defaults &settings() { return MRKOUtils::userDefaults(); }
};

} // namespace

// A command that changes the tool bar changes the shown overlay, or only the settings while the overlay is hidden.
TEST_F(RemoteMessagesTest, CommandsActOnTheShownOverlayOrOnlyOnTheSettingsWhileItIsHidden)
{
    // shown sets the overlay, while toolBar and flashlight set the fake shell. A null key means
    // the row expects every checked setting to stay 0.
    const struct
    {
        const char *name;
        quint64 command;
        bool shown;
        bool toolBar;
        bool flashlight;
        QStringList calls;
        const char *key; // the setting it stores, and the value
        qint64 stored;
    } rows[] = {
        {"tool while shown", MRKORemoteCommandToolText, true, true, false, {"changeToolForced 3 1"}, nullptr, 0},
        {"tool while hidden", MRKORemoteCommandToolRectangle, false, false, false, {}, "ToolTypeKey", 2},
        {"colour type while shown", MRKORemoteCommandNextColorType, true, true, false, {"nextColorType"}, nullptr, 0},
        {"colour type while hidden",
         MRKORemoteCommandNextColorType,
         false,
         false,
         false,
         {"setColorType 1"},
         "ColorTypeKey",
         1},
        {"freeze with a tool bar",
         MRKORemoteCommandToggleFreeze,
         true,
         true,
         false,
         {"dissolveModeWithEvent"},
         nullptr,
         0},
        {"freeze without one", MRKORemoteCommandToggleFreeze, false, false, false, {}, "DissolveModeKey", 1},
        {"clear while shown", MRKORemoteCommandClearScreen, true, true, false, {"clearCanvasWithEvent"}, nullptr, 0},
        {"clear while hidden", MRKORemoteCommandClearScreen, false, false, false, {}, nullptr, 0},
        {"draw while hidden", MRKORemoteCommandDrawStart, false, false, false, {"toggleInkora"}, nullptr, 0},
        {"draw while shown", MRKORemoteCommandDrawStart, true, true, false, {}, nullptr, 0},
        {"flashlight on", MRKORemoteCommandFlashlightOn, true, true, false, {"toggleDarkOverlay"}, nullptr, 0},
        {"flashlight on once more", MRKORemoteCommandFlashlightOn, true, true, true, {}, nullptr, 0},
        {"an acknowledgement unasked for", MRKORemoteCommandConnected, true, true, false, {}, nullptr, 0},
        {"an unknown code", 0x77, true, true, false, {}, nullptr, 0},
    };
    inkora::RemoteMessages messages(controller());
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // All three keys are reset to 0 before each row, so a value stored by an earlier row
        // cannot pass for this one. For example, "tool while hidden" expects ToolTypeKey 2 and the
        // other two keys 0.
        for (const char *key : {"ToolTypeKey", "ColorTypeKey", "DissolveModeKey"})
            settings().setInteger(0, QLatin1String(key));
        // Clearing the calls makes each row compare only the calls it caused.
        shell->calls.clear();
        inkora::overlay().setActiveAndShown(row.shown);
        shell->toolBar = row.toolBar;
        shell->flashlight = row.flashlight;

        messages.processMessage(row.command);

        EXPECT_EQ(shell->calls, row.calls);
        for (const char *key : {"ToolTypeKey", "ColorTypeKey", "DissolveModeKey"})
            EXPECT_EQ(settings().integerForKey(QLatin1String(key)),
                      row.key && qstrcmp(key, row.key) == 0 ? row.stored : 0)
                << key;
    }
    // After every row, including the unasked acknowledgement and the unknown code, the controller
    // must still be Idle.
    EXPECT_EQ(controller().state(), MRKOUDPController::State::Idle);
}

TEST_F(RemoteMessagesTest, WithoutASocketOrAConnectionNothingIsSentAndNothingBreaks)
{
    inkora::RemoteMessages messages(controller());
    // With no socket every send below must do nothing, and the disconnect must neither call the
    // shell nor send anything.
    ASSERT_EQ(controller().socket(), nullptr);
    messages.sendMessage(MRKORemoteCommandConnected);
    messages.sendMessageToAddress(MRKORemoteCommandRequest, QByteArray());
    messages.sendMessageToHostAndPort(MRKORemoteCommandRequest, QStringLiteral("127.0.0.1"), 9);
    messages.sendAppState();
    messages.sendHue();
    messages.sendUndoMask();
    messages.processMessage(MRKORemoteCommandDisconnect);
    // A poll of 0 means the phone received no datagram.
    EXPECT_EQ(phone->poll(), 0);
    EXPECT_TRUE(shell->calls.isEmpty());
}

TEST_F(RemoteMessagesTest, DatagramsGoToTheirHandlersAndMalformedOnesAreDropped)
{
    inkora::RemoteMessages messages(controller());
    const struct
    {
        const char *name;
        const char *datagram;
        QStringList calls;
    } rows[] = {
        {"command", "FEEDFACEB6", {"nextThickness"}},
        {"hue", "FEEDFACEF20000003F", {"changeHue 0.5"}},
        {"hue not a number", "FEEDFACEF20000C07F", {}},
        {"too short", "FEEDFA", {}},
        {"typing with nothing edited",
         "FEEDFACED4000000000000000001000000"
         "61",
         {}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        shell->calls.clear();
        // fromHex turns the row's text into bytes. "too short" ends inside the prefix that the
        // other datagrams start with.
        messages.performDatagram(QByteArray::fromHex(row.datagram));
        EXPECT_EQ(shell->calls, row.calls);
    }

    // Typing goes into the text being edited at its caret, one undo step a datagram.
    FakeTextView view;
    view.text = QStringLiteral("ac");
    view.caret = 1;
    shell->textView = &view;
    // The one typed character goes in at caret 1, between a and c, as the expected "abc" shows.
    messages.performDatagram(QByteArray::fromHex("FEEDFACED4000000000000000001000000"
                                                 "62"));
    EXPECT_EQ(view.text, QStringLiteral("abc"));
    view.undo.undo();
    EXPECT_EQ(view.text, QStringLiteral("ac"));
    // With the caret past the end of the two-character text, the datagram changes nothing.
    view.caret = 7; // past the end: nothing
    messages.performDatagram(QByteArray::fromHex("FEEDFACED4000000000000000001000000"
                                                 "62"));
    EXPECT_EQ(view.text, QStringLiteral("ac"));
    // Resetting the pointer stops the shell from keeping a pointer to the view, which dies at the
    // end of this scope.
    shell->textView = nullptr;
}

// While a modal alert is up the phone's commands and hues are refused: they would reach what waits on the answer.
TEST_F(RemoteMessagesTest, WhileAnAlertIsUpThePhonesCommandsAreRefused)
{
    inkora::RemoteMessages messages(controller());
    {
        // The alert counts as up only while this object lives. After the block the same command
        // goes through, which shows that the earlier refusal came from the alert.
        const platform::AlertTurns::Showing alert;
        messages.performDatagram(QByteArray::fromHex("FEEDFACEB6"));
        messages.performDatagram(QByteArray::fromHex("FEEDFACEF20000003F"));
        EXPECT_TRUE(shell->calls.isEmpty());
    }
    messages.performDatagram(QByteArray::fromHex("FEEDFACEB6"));
    EXPECT_EQ(shell->calls, QStringList{QStringLiteral("nextThickness")});
}
