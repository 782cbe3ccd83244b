/*
 * Drives the UDP remote controller against a phone socket on loopback, with fakes for the service
 * browser, screen saver inhibitor and script runner. Datagrams are written in hex, and the fifth
 * byte selects the command. A test advertises the phone, starts the handshake with
 * connectToDeviceWithName or connectPhone, and feeds datagrams with phone->reply or deliver. It
 * then reads what the controller sent through phoneReceives, poll and receivedSince, and steps
 * time with advance. The handshake it traces is request (ED) echoed, connection (A0) echoed, then
 * acknowledgement (A2) and a state record (F0). Shell calls, settings, notifications and log lines
 * show each effect.
 */
#include "remote/MRKOUDPController.h"

#include "app/AppDelegate.h"
#include "canvas/Overlay.h"
#include "foundation/MRKOUtils.h"
#include "platform/Defaults.h"
#include "platform/fake/FakeScreenSaverInhibitor.h"
#include "platform/fake/FakeScriptRunner.h"
#include "platform/fake/FakeServiceBrowser.h"
#include "remote/GCDAsyncUdpSocket.h"
#include "remote/MRKOPositionController.h"
#include "remote/RemoteDatagram.h"
#include "tests/remote/UDPControllerFixture.h"

#include <QFontMetrics>
#include <QMenu>

#include <limits>

namespace {

// Two hex characters make one byte, so "FEEDFACEB2" is a five-byte datagram.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// A D4 typing datagram is the header and command, eight zero bytes, the text's byte count as a
// 32-bit little-endian number, then the UTF-8 text. For "x" that is 5 + 8 + 4 + 1 = 18 bytes.
// Empty text is used below as a backspace.
QByteArray typing(const QByteArray &utf8)
{
    QByteArray data = hex("FEEDFACED4") + QByteArray(8, '\0');
    const quint32 n = quint32(utf8.size());
    // Least significant byte first, so for "é" (n = 2) the count is 02 00 00 00.
    data.append(char(n & 0xFF)).append(char((n >> 8) & 0xFF)).append(char((n >> 16) & 0xFF)).append(char(n >> 24));
    return data + utf8;
}

using MRKOUDPControllerTest = UDPControllerFixture;

TEST_F(MRKOUDPControllerTest, HandshakeConnectsToThePhoneAndSendsTheState)
{
    advertise();
    ASSERT_TRUE(controller().connectToDeviceWithName(QStringLiteral("Test Phone")));
    // Runs the work queued by the connect call, so that the first request has been sent before the
    // phone is polled.
    drainMainQueue();
    ASSERT_TRUE(phoneReceives(1));
    EXPECT_EQ(phone->received.at(0), hex("FEEDFACEED")); // the first request is 237
    EXPECT_EQ(controller().state(), MRKOUDPController::State::Requested);

    // Echoing the request is the phone's answer. The controller connects its socket to the port
    // that answered and sends 160 from it.
    phone->reply(hex("FEEDFACEED"));
    ASSERT_TRUE(phoneReceives(2));
    EXPECT_EQ(phone->received.at(1), hex("FEEDFACEA0")); // 160 once connected to the phone's port
    EXPECT_EQ(controller().state(), MRKOUDPController::State::Associated);

    phone->reply(hex("FEEDFACEA0"));
    // Echoing 160 makes the controller send two datagrams, A2 and the state record, which gives
    // four in all.
    ASSERT_TRUE(phoneReceives(4));
    EXPECT_EQ(phone->received.at(2), hex("FEEDFACEA2"));
    EXPECT_EQ(phone->received.at(3), hex("FEEDFACEF0") + QByteArray(20, '\0')); // no delegate: a zero record
    EXPECT_TRUE(controller().isConnected());
    EXPECT_EQ(controller().statusText(), QStringLiteral("Connected with 127.0.0.1"));
    EXPECT_EQ(controller().statusColor(), QColor(Qt::green));
    // The fake inhibitor records each call as text. Its reason string names the connection.
    EXPECT_EQ(fakes().screenSaverInhibitor->calls(), QStringList{"Inhibit Inkora: Inkora Remote is connected"});
    EXPECT_TRUE(controller().preventSleep());
}

// Another program on another address answers first.
TEST_F(MRKOUDPControllerTest, NothingFromAnotherAddressTakesTheHandshakeOver)
{
    // Another host sends every handshake datagram and a typing message to the controller's socket
    // before the phone answers. None of them may connect the socket, run a command or get a reply.
    advertise();
    ASSERT_TRUE(controller().connectToDeviceWithName(QStringLiteral("Test Phone")));
    drainMainQueue();
    ASSERT_TRUE(phoneReceives(1));
    // lastSender is the address of the controller's socket as the phone saw it. Both phones send
    // to it.
    const QByteArray ours = phone->lastSender;

    TestPhone intruder("127.0.0.2");
    for (const char *datagram : {"FEEDFACEED", "FEEDFACEA0", "FEEDFACEA1", "FEEDFACEB2"})
        intruder.sendTo(hex(datagram), ours);
    intruder.sendTo(typing("x"), ours);
    // The phone's own answer comes after them on the same socket, so they have all been read when it acts.
    phone->reply(hex("FEEDFACEED"));
    ASSERT_TRUE(phoneReceives(2));
    // Still the phone's own address and port, and the intruder heard nothing back.
    EXPECT_EQ(controller().socket()->connectedHost(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(controller().socket()->connectedPort(), phone->port());
    EXPECT_TRUE(shell->calls.isEmpty());
    EXPECT_EQ(intruder.poll(), 0);

    phone->reply(hex("FEEDFACEA0"));
    EXPECT_TRUE(waitFor([&] { return controller().isConnected(); }));
    EXPECT_EQ(controller().statusText(), QStringLiteral("Connected with 127.0.0.1"));
}

// The phone advertises one socket and may answer from another: any port of an address its service resolved to pairs,
// and the session goes on with the socket that answered; another host answering as the phone would does not pair.
struct Answerer
{
    const char *name;
    // A null host means the advertised phone answers itself. Otherwise a new socket on that host
    // answers.
    const char *host; // null: the advertised socket itself
    // Whether that answer pairs the controller with the answering socket.
    bool pairs;
};

class HandshakeAnswerTest : public UDPControllerFixture, public testing::WithParamInterface<Answerer>
{
};

TEST_P(HandshakeAnswerTest, PairsWithAnyPortOfThePhonesAddressOnly)
{
    advertise();
    ASSERT_TRUE(controller().connectToDeviceWithName(QStringLiteral("Test Phone")));
    drainMainQueue();
    ASSERT_TRUE(phoneReceives(1));
    const QByteArray ours = phone->lastSender;
    std::unique_ptr<TestPhone> other = GetParam().host ? std::make_unique<TestPhone>(GetParam().host) : nullptr;
    TestPhone &answering = other ? *other : *phone;
    // The number of datagrams the answering socket already heard, so that later indexes count from
    // it. It is 1 for the advertised phone, which got the first request, and 0 for a new socket.
    const int heard = answering.poll();

    answering.sendTo(hex("FEEDFACEED"), ours);
    // A stranger's echo is ignored: the controller stays with the phone, and the stranger hears
    // nothing more.
    if (!GetParam().pairs) {
        // The stranger's answer was read before the phone's own, which comes after it on the same socket and pairs.
        phone->reply(hex("FEEDFACEED"));
        ASSERT_TRUE(phoneReceives(2));
        EXPECT_EQ(phone->received.at(1), hex("FEEDFACEA0"));
        EXPECT_EQ(controller().socket()->connectedPort(), phone->port());
        EXPECT_EQ(answering.poll(), heard);
        return;
    }
    // A pairing answer gets 160, then A2 and the state record after it echoes 160: three datagrams
    // from heard on.
    ASSERT_TRUE(waitFor([&] { return answering.poll() >= heard + 1; }));
    EXPECT_EQ(answering.received.at(heard), hex("FEEDFACEA0")) << "160 to the socket that answered";
    EXPECT_EQ(controller().socket()->connectedPort(), answering.port());
    answering.reply(hex("FEEDFACEA0"));
    EXPECT_TRUE(waitFor([&] { return controller().isConnected(); }));
    ASSERT_TRUE(waitFor([&] { return answering.poll() >= heard + 3; }));
    EXPECT_EQ(answering.received.at(heard + 1), hex("FEEDFACEA2"));
    EXPECT_EQ(controller().statusText(), QStringLiteral("Connected with 127.0.0.1"));
}

// The third lambda turns each row's name into the test's name.
INSTANTIATE_TEST_SUITE_P(All, HandshakeAnswerTest,
                         testing::Values(Answerer{"FromTheAdvertisedPort", nullptr, true},
                                         Answerer{"FromAnotherPortOfThePhonesAddress", "127.0.0.1", true},
                                         Answerer{"FromAnotherHost", "127.0.0.2", false}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(MRKOUDPControllerTest, LateOrRepeatedAcknowledgementsChangeNothing)
{
    ASSERT_TRUE(connectPhone());
    const int before = phone->poll();
    // A 160 after the session is up sends nothing. Any reply would reach the phone before the
    // marker.
    deliver(hex("FEEDFACEA0"));
    controller().sendMessage(0xAA); // a marker: the next thing the phone hears
    ASSERT_TRUE(phoneReceives(before + 1));
    EXPECT_EQ(receivedSince(before), QList<QByteArray>{hex("FEEDFACEAA")});
}

// The first request goes out when connecting, and each retry follows 1.5 s after the one before.
// Each pass checks that nothing came at 1.0 s and that the next request came by 1.5 s. Sixteen
// requests are sent in all, although the warning counts 15 attempts.
TEST_F(MRKOUDPControllerTest, ASilentPhoneIsAskedSixteenTimesThenGivenUp)
{
    log().expectWarning(QStringLiteral("15 attempts with no success. Throw Connection."));
    advertise();
    ASSERT_TRUE(controller().connectToDeviceWithName(QStringLiteral("Test Phone")));
    drainMainQueue();
    ASSERT_TRUE(phoneReceives(1));
    for (int request = 2; request <= 16; ++request) {
        advance(1.0);
        EXPECT_EQ(phone->poll(), request - 1) << "a request came early";
        advance(0.5);
        ASSERT_TRUE(phoneReceives(request));
    }
    for (int request = 1; request <= 16; ++request) {
        SCOPED_TRACE(request);
        // Requests 2, 7 and 12 are EF, and every other request is ED.
        const bool alternate = request == 2 || request == 7 || request == 12;
        EXPECT_EQ(phone->received.at(request - 1), hex(alternate ? "FEEDFACEEF" : "FEEDFACEED"));
    }
    // One more period with no answer gives up: the warning is logged, the state returns to Idle,
    // and nothing is sent in the following 5 s.
    advance(1.5);
    EXPECT_TRUE(log().contains(QStringLiteral("15 attempts with no success. Throw Connection.")));
    EXPECT_TRUE(waitFor([&] { return controller().state() == MRKOUDPController::State::Idle; }));
    advance(5);
    EXPECT_EQ(phone->poll(), 16);
}

TEST_F(MRKOUDPControllerTest, ThePhoneLeavingEndsTheSessionOnce)
{
    int disconnects = 0;
    const platform::ObserverToken token = platform::NotificationCenter::defaultCenter().addObserver(
        kMRKODidDisconnectWithDevice, nullptr, [&](const platform::Notification &) { ++disconnects; });
    ASSERT_TRUE(connectPhone());
    MRKOPositionController::sharedController().startUpdates();
    disconnects = 0;

    // An A1 from the phone ends the session. The status goes red, position tracking stops, the
    // inhibitor is released and preventSleep clears.
    phone->reply(hex("FEEDFACEA1"));
    ASSERT_TRUE(waitFor([&] { return !controller().isConnected(); }));
    EXPECT_EQ(controller().statusText(), QStringLiteral("No Device is Connected"));
    EXPECT_EQ(controller().statusColor(), QColor(Qt::red));
    EXPECT_FALSE(MRKOPositionController::sharedController().trackingIsOn());
    EXPECT_TRUE(fakes().screenSaverInhibitor->calls().contains(QStringLiteral("UnInhibit 7")));
    EXPECT_FALSE(controller().preventSleep());

    // Removing the service after the session ended must not post a second notification, and the
    // list drops back to its single search row.
    fakes().serviceBrowser->removeService(QStringLiteral("Test Phone"));
    drainMainQueue();
    EXPECT_EQ(disconnects, 1);
    EXPECT_EQ(controller().numberOfRows(), 1);
}

TEST_F(MRKOUDPControllerTest, KillingThePhoneWithItsAdvertisementEndsTheSession)
{
    // Here the advertisement disappears while connected, and that alone disconnects and releases
    // the inhibitor.
    ASSERT_TRUE(connectPhone());
    fakes().serviceBrowser->removeService(QStringLiteral("Test Phone"));
    drainMainQueue();
    EXPECT_FALSE(controller().isConnected());
    EXPECT_EQ(controller().statusText(), QStringLiteral("No Device is Connected"));
    EXPECT_FALSE(fakes().screenSaverInhibitor->isInhibited());
}

TEST_F(MRKOUDPControllerTest, DisconnectSends161AndLetsGo)
{
    ASSERT_TRUE(connectPhone());
    const int before = phone->poll();
    // A1 is sent first. The socket is let go later, so the check waits for both the disconnection
    // and the null socket.
    controller().disconnect();
    ASSERT_TRUE(phoneReceives(before + 1));
    EXPECT_EQ(phone->received.last(), hex("FEEDFACEA1"));
    EXPECT_TRUE(waitFor([&] { return !controller().isConnected() && !controller().socket(); }));
}

struct CommandRow
{
    const char *name;
    const char *datagram;
    // An empty string means the datagram must reach no handler.
    const char *call; // empty: no effect
};

TEST_F(MRKOUDPControllerTest, CommandsFromThePhoneReachTheirHandlers)
{
    ASSERT_TRUE(connectPhone());
    // The first row shows that the first four bytes are not checked. F2 carries a little-endian
    // float hue, and NaN, infinity or another command byte with a float does nothing. Handshake
    // and typing commands arriving here call nothing. A datagram of 3, 7 or 16 bytes calls
    // nothing, even when its fifth byte is a command.
    const std::vector<CommandRow> rows = {
        {"UndoWithAnyHeader", "00000000B2", "undoWithEvent"},
        {"Redo", "FEEDFACEB3", "redoWithEvent"},
        {"ShowHide", "FEEDFACEB4", "toggleInkora"},
        {"Repeat", "FEEDFACEB5", "repeatLayer"},
        {"Thickness", "FEEDFACEB6", "nextThickness"},
        {"NextScreen", "FEEDFACEB8", "makeNextScreenActive"},
        {"Toolbar", "FEEDFACEB9", "showHideToolbar"},
        {"Text tool", "FEEDFACEC5", "changeToolForced 3 1"},
        {"ColorType", "FEEDFACED0", "nextColorType"},
        {"Clear", "FEEDFACED1", "clearCanvasWithEvent"},
        {"EndText", "FEEDFACED3", "removeTextViewAndUndoActionsIfNeeded"},
        {"FlashlightOn", "FEEDFACED5", "toggleDarkOverlay"},
        {"FlashlightOff", "FEEDFACED6", "removeAllDarkOverlaysIfNeeded"},
        {"Hue", "FEEDFACEF20000003F", "changeHue 0.5"},
        {"Ack", "FEEDFACEA2", ""},
        {"TextStart", "FEEDFACED2", ""},
        {"TypingAsCommand", "FEEDFACED4", ""},
        {"Request", "FEEDFACEED", ""},
        {"HueNaN", "FEEDFACEF20000C07F", ""},
        {"HueInfinity", "FEEDFACEF20000807F", ""},
        {"HueOtherCommand", "FEEDFACEF10000003F", ""},
        {"ThreeBytes", "FEEDFA", ""},
        {"SevenBytes", "FEEDFACEB2B2B2", ""},
        {"SixteenBytes", "FEEDFACEB2B2B2B2B2B2B2B2B2B2B2B2", ""},
    };
    for (const CommandRow &row : rows) {
        SCOPED_TRACE(row.name);
        // Each row is checked against only the calls its own datagram made.
        shell->calls.clear();
        deliver(hex(row.datagram));
        // *row.call is false only for the empty string.
        const QStringList expected = *row.call ? QStringList{QString::fromLatin1(row.call)} : QStringList{};
        EXPECT_EQ(shell->calls, expected);
    }
}

// With the overlay hidden, B7 flips DissolveModeKey between 0 and 1 on each call. The marker then
// shows that the phone got no reply, and no shell handler ran.
TEST_F(MRKOUDPControllerTest, FreezeWhileHiddenFlipsTheSettingAndAnswersNothing)
{
    ASSERT_TRUE(connectPhone());
    inkora::overlay().setActiveAndShown(false);
    const int before = phone->poll();
    deliver(hex("FEEDFACEB7"));
    EXPECT_EQ(MRKOUtils::userDefaults().integerForKey(QStringLiteral("DissolveModeKey")), 1);
    deliver(hex("FEEDFACEB7"));
    EXPECT_EQ(MRKOUtils::userDefaults().integerForKey(QStringLiteral("DissolveModeKey")), 0);
    controller().sendMessage(0xAA);
    ASSERT_TRUE(phoneReceives(before + 1));
    EXPECT_EQ(receivedSince(before), QList<QByteArray>{hex("FEEDFACEAA")});
    EXPECT_TRUE(shell->calls.isEmpty());
}

TEST_F(MRKOUDPControllerTest, TrackingTheMouseIsStoredAndTheBallUnderThePointerShowsIt)
{
    // The choice is stored as 1 or 0, and each change refreshes the colour ball under the pointer,
    // which gives two calls.
    controller().wantsMouseTrackingAction(true);
    EXPECT_EQ(MRKOUtils::userDefaults().integerForKey(QStringLiteral("WantsMouseTracking")), 1);
    controller().wantsMouseTrackingAction(false);
    EXPECT_EQ(MRKOUtils::userDefaults().integerForKey(QStringLiteral("WantsMouseTracking")), 0);
    EXPECT_EQ(shell->calls, QStringList({QStringLiteral("updateColorBallUnderPointer"),
                                         QStringLiteral("updateColorBallUnderPointer")}));
}

TEST_F(MRKOUDPControllerTest, ReleaseAnswersWithTheHue)
{
    ASSERT_TRUE(connectPhone());
    const int before = phone->poll();
    // B1 is answered with F2 and the hue.
    deliver(hex("FEEDFACEB1"));
    ASSERT_TRUE(phoneReceives(before + 1));
    EXPECT_EQ(phone->received.last(), hex("FEEDFACEF20000803E")); // the canvas hue 0.25 as a float
    // With colour type 1 the hue is taken from the popover instead of the canvas, so the float
    // differs.
    shell->colorTypeValue = 1;                                    // custom colour: the popover's hue
    controller().sendHue();
    ASSERT_TRUE(phoneReceives(before + 2));
    EXPECT_EQ(phone->received.last(), hex("FEEDFACEF20000403F"));
}

// The phone answers only the request, so the controller has sent 160 but has no acknowledgement
// yet. The undo mask and the screens count are held back, while sendToolType sends C1 regardless,
// so exactly one more datagram arrives.
TEST_F(MRKOUDPControllerTest, SendersWaitForTheHandshake)
{
    advertise();
    ASSERT_TRUE(controller().connectToDeviceWithName(QStringLiteral("Test Phone")));
    drainMainQueue();
    ASSERT_TRUE(phoneReceives(1));
    phone->reply(hex("FEEDFACEED"));
    ASSERT_TRUE(phoneReceives(2));
    controller().sendUndoMask();
    controller().sendScreensCount();
    controller().sendToolType(1); // unchecked: its callers check
    ASSERT_TRUE(phoneReceives(3));
    EXPECT_EQ(phone->received.last(), hex("FEEDFACEC1"));
}

TEST_F(MRKOUDPControllerTest, ShowingTheOverlayTellsThePhoneInOrder)
{
    AppDelegate delegate;
    inkora::overlay().setActiveAndShown(true); // the delegate's overlay, shown
    delegate.loadUDPController();
    ASSERT_TRUE(connectPhone());
    const int before = phone->poll();
    // Showing the overlay sends five datagrams in this order: the first is F6 01, and the last is
    // the hue.
    delegate.sendOverlayStateToRemoteIfConnected(true);
    ASSERT_TRUE(phoneReceives(before + 5));
    EXPECT_EQ(receivedSince(before), (QList<QByteArray>{hex("FEEDFACEF601"), hex("FEEDFACEC0"), hex("FEEDFACEF700"),
                                                        hex("FEEDFACEF300"), hex("FEEDFACEF20000803E")}));
}

// The text view is edited at its caret. An empty typing datagram deletes the character cluster
// before the caret, and text is inserted at the caret, each as one undo step.
TEST_F(MRKOUDPControllerTest, TypingGoesIntoTheTextBeingEditedAsOneUndoStep)
{
    ASSERT_TRUE(connectPhone());
    FakeTextView view;
    view.text = QStringLiteral("abcd");
    view.caret = 3;
    shell->textView = &view;

    // With caret 3 in "abcd", the 'c' is removed and the caret moves to 2. One undo restores the
    // text and leaves nothing more to undo.
    deliver(typing("")); // a backspace
    EXPECT_EQ(view.text, QStringLiteral("abd"));
    EXPECT_EQ(view.caret, 2);
    ASSERT_TRUE(view.undo.canUndo());
    view.undo.undo();
    EXPECT_EQ(view.text, QStringLiteral("abcd"));
    EXPECT_FALSE(view.undo.canUndo());

    view.caret = 1;
    deliver(typing("\xC3\xA9")); // é
    EXPECT_EQ(view.text, QStringLiteral("a\u00E9bcd"));

    // A backspace after a thumbs-up with a skin tone removes both code points (four UTF-16 units)
    // at once.
    view.text = QString::fromUtf8("a\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD"); // a, thumbs up, skin tone
    view.caret = view.text.size();
    deliver(typing(""));
    EXPECT_EQ(view.text, QStringLiteral("a"));

    // At caret 0 a backspace does nothing, and bytes that are not UTF-8 insert nothing.
    view.caret = 0;
    deliver(typing(""));
    EXPECT_EQ(view.text, QStringLiteral("a"));
    deliver(typing("\xFF")); // not UTF-8
    EXPECT_EQ(view.text, QStringLiteral("a"));

    // With no text being edited, typing must neither crash nor fail. The test ends with no check.
    shell->textView = nullptr; // no text being edited
    deliver(typing("b"));
}

// With nothing found there is one header row. One phone and two installed presentation apps give
// five rows: a header, the phone, a header and the two apps. Header rows cannot be selected, and
// app rows can.
TEST_F(MRKOUDPControllerTest, ListShowsDevicesThenPresentationApplications)
{
    EXPECT_EQ(controller().numberOfRows(), 1);
    EXPECT_EQ(controller().headerTextForRow(0), QStringLiteral("Search Devices..."));
    EXPECT_FALSE(controller().shouldSelectRow(1));

    fakes().scriptRunner->install(QStringLiteral("com.apple.iWork.Keynote"));
    fakes().scriptRunner->install(QStringLiteral("com.microsoft.Powerpoint"));
    advertise();
    EXPECT_EQ(controller().numberOfRows(), 5);
    EXPECT_EQ(controller().headerTextForRow(0), QStringLiteral("Available Devices"));
    EXPECT_TRUE(controller().isDeviceRow(1));
    EXPECT_EQ(controller().headerTextForRow(2), QStringLiteral("Presentation Apps"));
    EXPECT_FALSE(controller().shouldSelectRow(0));
    EXPECT_TRUE(controller().shouldSelectRow(3));
}

// The saved name with ConnectAutomatically set is connected 0.5 s after it is found. It is not
// connected at 0.4 s. Its notification asks for no popover.
TEST_F(MRKOUDPControllerTest, SavedDeviceConnectsByItselfHalfASecondAfterItIsFound)
{
    platform::Defaults &defaults = MRKOUtils::userDefaults();
    defaults.setObject(QStringLiteral("Test Phone"), QStringLiteral("CurrentServiceName"));
    defaults.setInteger(1, QStringLiteral("ConnectAutomatically"));
    QList<QVariantMap> found;
    const platform::ObserverToken token = platform::NotificationCenter::defaultCenter().addObserver(
        kMRKODidFindDevice, nullptr, [&](const platform::Notification &n) { found << n.userInfo; });

    advertise();
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found.at(0).value("device").toString(), QStringLiteral("Test Phone"));
    EXPECT_FALSE(found.at(0).value("needPopover").toBool());
    advance(0.4);
    EXPECT_FALSE(controller().isConnectingProcess());
    advance(0.1);
    EXPECT_TRUE(controller().isConnectingProcess());
    EXPECT_TRUE(phoneReceives(1));

    // A different name found during that attempt is announced with needPopover set.
    advertise(QStringLiteral("Other Phone")); // another name while connecting: offered
    ASSERT_EQ(found.size(), 2);
    EXPECT_TRUE(found.at(1).value("needPopover").toBool());
}

// Phones listed before the saved one may leave while it waits to be connected, as a colleague's does: it is
// connected all the same, and no other phone in its stead.
TEST_F(MRKOUDPControllerTest, SavedDeviceConnectsByItselfThoughAPhoneListedBeforeItLeaves)
{
    struct Case
    {
        const char *name;
        QStringList foundAfter; // phones found after the saved one, before the other leaves
    };
    const QList<Case> cases = {
        {"no phone after it", {}},
        {"a phone after it", {QStringLiteral("Third Phone")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        platform::Defaults &defaults = MRKOUtils::userDefaults();
        defaults.setObject(QStringLiteral("Test Phone"), QStringLiteral("CurrentServiceName"));
        defaults.setInteger(1, QStringLiteral("ConnectAutomatically"));
        const int before = phone->poll();
        advertise(QStringLiteral("Colleague's Phone"));
        advertise();
        for (const QString &name : c.foundAfter)
            advertise(name);
        // The colleague's phone, listed first, leaves 0.2 s into the 0.5 s wait. After the
        // remaining 0.3 s the saved phone must be the one being connected.
        advance(0.2);
        fakes().serviceBrowser->removeService(QStringLiteral("Colleague's Phone"));
        drainMainQueue();
        advance(0.3);

        EXPECT_TRUE(controller().isConnectingProcess());
        EXPECT_EQ(controller().currentService().toStdString(), "Test Phone");
        EXPECT_TRUE(phoneReceives(before + 1)) << "the saved phone is asked";

        // Disconnecting, removing every listed device and resetting the shared controller give the
        // next case a fresh start.
        controller().disconnect();
        for (const QString &name : controller().devices())
            fakes().serviceBrowser->removeService(name);
        drainMainQueue();
        MRKOUDPController::resetShared();
    }
}

// A phone that goes and comes back while it is being asked, as a phone app started again does, is asked again:
// finding it again must not leave the attempt without its watchdog. Each case leaves the phone gone this long, in
// watchdog periods of 1.5 s.
TEST_F(MRKOUDPControllerTest, APhoneThatLeavesAndComesBackWhileAskedIsAskedAgain)
{
    // Gone 0.1 s, well under one watchdog period, or 2.0 s, past one.
    for (const double gone : {0.1, 2.0}) {
        SCOPED_TRACE(gone);
        platform::Defaults &defaults = MRKOUtils::userDefaults();
        defaults.setObject(QStringLiteral("Test Phone"), QStringLiteral("CurrentServiceName"));
        defaults.setInteger(1, QStringLiteral("ConnectAutomatically"));
        advertise();
        advance(0.5);
        ASSERT_TRUE(controller().isConnectingProcess());
        ASSERT_TRUE(phoneReceives(1));

        fakes().serviceBrowser->removeService(QStringLiteral("Test Phone"));
        drainMainQueue();
        advance(gone);
        const int before = phone->poll();
        // Found again, the phone waits through the 0.5 s delay and then a 1.5 s period, by which
        // time it must have heard at least one more request.
        advertise();
        advance(0.5);
        advance(1.5);
        EXPECT_TRUE(phoneReceives(before + 1)) << "the phone found again is asked again";

        controller().disconnect();
        fakes().serviceBrowser->removeService(QStringLiteral("Test Phone"));
        drainMainQueue();
    }
}

TEST_F(MRKOUDPControllerTest, MenusOfferTheLastFoundPhoneThenItsDisconnection)
{
    AppDelegate delegate;
    delegate.loadUDPController();
    // Each call builds a fresh menu from the delegate, so the titles show the controller's current
    // state.
    const auto titles = [&] {
        QMenu menu;
        delegate.addConnectionPartForMenu(menu);
        QStringList texts;
        for (const QAction *action : menu.actions())
            texts << action->text();
        return texts;
    };
    EXPECT_TRUE(titles().isEmpty());
    advertise();
    // A separator (empty text) comes before the item, which offers the last phone found and
    // becomes Disconnect once connected.
    EXPECT_EQ(titles(), (QStringList{QString(), QStringLiteral("Connect to Test Phone")}));
    ASSERT_TRUE(connectPhone());
    EXPECT_EQ(titles(), (QStringList{QString(), QStringLiteral("Disconnect Test Phone")}));
    EXPECT_TRUE(delegate.isRemoteConnected());
}

TEST_F(MRKOUDPControllerTest, MenusShowAPhonesOwnNameLiterallyAndElideALongOne)
{
    AppDelegate delegate;
    delegate.loadUDPController();
    QMenu menu;
    // Rebuilds the menu on each call and returns its second action, or null when there is none.
    const auto item = [&] {
        menu.clear();
        delegate.addConnectionPartForMenu(menu);
        return menu.actions().value(1);
    };
    const QString ampersand = QStringLiteral("Tom & Jerry's Phone");
    advertise(ampersand);
    ASSERT_TRUE(item());
    // '&' is doubled so that Qt shows it literally instead of underlining the next letter.
    EXPECT_EQ(item()->text(), QStringLiteral("Connect to Tom && Jerry's Phone")); // no mnemonic on "J"
    EXPECT_EQ(item()->data().toString(), ampersand);

    const QString longName = QStringLiteral("Phone & ") + QString(300, QLatin1Char('x')) + QStringLiteral(" end");
    advertise(longName);
    const QFontMetrics metrics(menu.font());
    const QString title = item()->text();
    // The long title keeps its start and an ellipsis (U+2026), and it is under a quarter of the
    // full name's width.
    EXPECT_TRUE(title.startsWith(QStringLiteral("Connect to Phone && x"))) << title.toStdString();
    EXPECT_TRUE(title.contains(QChar(0x2026)));
    EXPECT_LT(metrics.horizontalAdvance(title), metrics.horizontalAdvance(longName) / 4);
    EXPECT_EQ(item()->data().toString(), longName); // connects by the whole name

    // Triggering connects by the action's data, the whole name. The attempt is checked at once,
    // because it may fail as soon as events run, and then the item offers Disconnect.
    item()->trigger(); // read before the event loop runs again: the attempt may fail at once
    EXPECT_TRUE(controller().isConnectingProcess());
    EXPECT_EQ(controller().deviceName(), longName);
    const QString disconnect = item()->text();
    EXPECT_TRUE(disconnect.startsWith(QStringLiteral("Disconnect Phone && x"))) << disconnect.toStdString();
    EXPECT_TRUE(disconnect.contains(QChar(0x2026)));
}

TEST_F(MRKOUDPControllerTest, NoDaemonLeavesAnEmptyListAndOneLine)
{
    log().expectWarning(QStringLiteral("netServiceBrowser:didNotSearch:"));
    advertise();
    EXPECT_EQ(controller().numberOfRows(), 2);
    // A browser failure clears the device list back to the search row and logs one warning.
    fakes().serviceBrowser->fail(QStringLiteral("the Avahi daemon went away"));
    EXPECT_EQ(controller().numberOfRows(), 1);
    EXPECT_EQ(controller().headerTextForRow(0), QStringLiteral("Search Devices..."));
    EXPECT_EQ(log().count(QStringLiteral("netServiceBrowser:didNotSearch:")), 1);
}

TEST_F(MRKOUDPControllerTest, NoScreenSaverServiceLeavesTheDisplayFreeToSleep)
{
    log().expectWarning(QStringLiteral("preventDisplaySleep"));
    // With no inhibitor service, connecting still succeeds, but preventSleep stays false and one
    // warning is logged.
    fakes().screenSaverInhibitor->setAvailable(false);
    ASSERT_TRUE(connectPhone());
    EXPECT_FALSE(controller().preventSleep());
    EXPECT_EQ(log().count(QStringLiteral("preventDisplaySleep")), 1);
}

} // namespace
