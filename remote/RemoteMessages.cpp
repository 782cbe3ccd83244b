/*
 * Carries out the message side of the phone remote for the controller that owns it. Sending turns
 * the program's state into datagrams and hands them to the controller's current socket; most
 * senders drop the message unless the controller reports a connection, and every send is dropped
 * when there is no socket. Receiving starts at performDatagram, which parses once, refuses most
 * messages while an alert is up, and dispatches by kind. Commands then go through processMessage's
 * switch to the pointer, the remote shell, the clicker or stored defaults. Friendship gives it the
 * controller's position controller and its handshake step.
 */
#include "remote/RemoteMessages.h"

#include "canvas/Overlay.h"
#include "foundation/InkoraLog.h"
#include "foundation/MRKOUtils.h"
#include "platform/AlertTurns.h"
#include "platform/Defaults.h"
#include "platform/EventQueue.h"
#include "platform/UndoManager.h"
#include "remote/GCDAsyncUdpSocket.h"
#include "remote/MRKOClicker.h"
#include "remote/MRKOPositionController.h"
#include "remote/MRKORemoteCommand.h"
#include "remote/MRKOUDPController.h"
#include "remote/RemoteDatagram.h"
#include "remote/RemoteShell.h"

#include <QTextBoundaryFinder>

namespace Datagram = inkora::RemoteDatagram;

namespace {

// Defaults keys the phone's commands write when the change cannot be applied to a shown overlay.
const QString kDissolveModeKey = QStringLiteral("DissolveModeKey");
const QString kToolTypeKey = QStringLiteral("ToolTypeKey");
const QString kColorTypeKey = QStringLiteral("ColorTypeKey");

} // namespace

namespace inkora {

// The controller owns this object through its m_messages member, so the reference stays valid for
// this object's whole life.
RemoteMessages::RemoteMessages(MRKOUDPController &controller) : m_controller(controller) {}

// --- sending ------------------------------------------------------------------------------------------------------

void RemoteMessages::sendMessage(quint64 command)
{
    // Unlike most senders below, this does not check the connection, so handshake messages can go
    // out before the phone has acknowledged.
    sendDataImmediately(Datagram::message(command));
}

// Sends to a given address instead of the socket's connected peer; like every send it uses no
// time-out and tag 0.
void RemoteMessages::sendMessageToAddress(quint64 command, const QByteArray &address)
{
    if (GCDAsyncUdpSocket *socket = m_controller.socket())
        socket->sendDataToAddressWithTimeoutTag(Datagram::message(command), address, -1, 0);
}

void RemoteMessages::sendMessageToHostAndPort(quint64 command, const QString &host, quint16 port)
{
    if (GCDAsyncUdpSocket *socket = m_controller.socket())
        socket->sendDataToHostPortWithTimeoutTag(Datagram::message(command), host, port, -1, 0);
}

// With no socket the data is dropped silently and nothing reports it.
void RemoteMessages::sendDataImmediately(const QByteArray &data)
{
    if (GCDAsyncUdpSocket *socket = m_controller.socket())
        socket->sendDataWithTimeoutTag(data, -1, 0);
}

// Maps the tool type to its wire code; sent whether or not a phone is connected.
void RemoteMessages::sendToolType(quint64 toolType)
{
    sendMessage(Datagram::toolCodeForToolType(toolType));
}

void RemoteMessages::sendTextEditingDidStart()
{
    if (m_controller.isConnected())
        sendMessage(MRKORemoteCommandTextEditingDidStart);
}

void RemoteMessages::sendTextEditingDidEnd()
{
    if (m_controller.isConnected())
        sendMessage(MRKORemoteCommandTextEditingDidEnd);
}

void RemoteMessages::sendUndoMask()
{
    if (m_controller.isConnected())
        sendDataImmediately(Datagram::messageWithValue(MRKORemoteCommandUndoMask, remoteShell().undoMask()));
}

void RemoteMessages::sendDissolve(qint64 mode)
{
    // The mode is cut to one byte, so 257 would go out as 1.
    if (m_controller.isConnected())
        sendDataImmediately(Datagram::messageWithValue(MRKORemoteCommandDissolve, quint8(mode)));
}

void RemoteMessages::sendToolBarHidden(bool hidden)
{
    if (m_controller.isConnected())
        sendDataImmediately(Datagram::messageWithValue(MRKORemoteCommandToolBarHidden, hidden ? 1 : 0));
}

// The screen count is cut to one byte as well, so a count over 255 wraps.
void RemoteMessages::sendScreensCount()
{
    if (m_controller.isConnected())
        sendDataImmediately(
            Datagram::messageWithValue(MRKORemoteCommandScreensCount, quint8(remoteShell().screensCount())));
}

void RemoteMessages::sendIsAppShown()
{
    if (m_controller.isConnected())
        sendDataImmediately(
            Datagram::messageWithValue(MRKORemoteCommandAppShown, inkora::overlay().isActiveAndShown()));
}

void RemoteMessages::sendColorType(qint64 colorType)
{
    if (m_controller.isConnected())
        sendDataImmediately(Datagram::messageWithValue(MRKORemoteCommandColorType, quint8(colorType)));
}

void RemoteMessages::sendHue()
{
    if (!m_controller.isConnected())
        return;
    RemoteShell &n = remoteShell();
    // A non-zero colour type sends the colour popover's hue; zero sends the canvas hue.
    const double hue = n.colorType() != 0 ? n.colorPopoverHue() : n.canvasHue();
    sendDataImmediately(Datagram::hueMessage(float(hue)));
}

void RemoteMessages::sendAppState()
{
    // No connection check here; when the shell has no state, twenty zero bytes are sent in its
    // place.
    sendDataImmediately(Datagram::appStateMessage(remoteShell().inkoraState().value_or(QByteArray(20, '\0'))));
}

// --- receiving ----------------------------------------------------------------------------------------------------

void RemoteMessages::performDatagram(const QByteArray &data)
{
    // Every datagram counts as hearing from the phone, before parsing, even one that is ignored or
    // refused below.
    m_controller.m_positionController->heardFromPhone();
    const Datagram::Received received = Datagram::parse(data);
    // While a modal alert is up only the connection itself goes on: a command would reach what waits on the answer.
    const bool connection =
        received.kind == Datagram::Received::Command && (quint8(received.command) == MRKORemoteCommandConnected ||
                                                         quint8(received.command) == MRKORemoteCommandDisconnect);
    // Ignored datagrams pass this check and then do nothing in the switch; a refused one is only
    // logged.
    if (platform::AlertTurns::isAlertUp() && !connection && received.kind != Datagram::Received::Ignored) {
        qCDebug(lcRemote) << "performDatagram: the phone's message is refused while an alert is up";
        return;
    }
    switch (received.kind) {
    case Datagram::Received::Command:
        processMessage(received.command);
        break;
    case Datagram::Received::Hue:
        changeHue(received.hue);
        break;
    case Datagram::Received::Motion:
        updateBallPositionForPitchAndYaw(received.pitch, received.yaw);
        break;
    case Datagram::Received::Typing:
        // The raw bytes are passed on, and processTypingData parses them again.
        processTypingData(data);
        break;
    case Datagram::Received::Ignored:
        break;
    }
}

void RemoteMessages::processMessage(quint64 command)
{
    RemoteShell &n = remoteShell();
    MRKOPositionController &pointer = *m_controller.m_positionController;
    const quint8 code = quint8(command);
    switch (code) {
    case MRKORemoteCommandConnected:
        // Only the Associated state completes the handshake; in any other state the
        // acknowledgement is dropped.
        if (m_controller.state() ==
            MRKOUDPController::State::Associated) // a late or repeated acknowledgement changes nothing
            m_controller.connectedWithDevice();
        break;
    case MRKORemoteCommandDisconnect:
        // Closing the socket is the whole response here; nothing is sent back to the phone.
        if (GCDAsyncUdpSocket *socket = m_controller.socket())
            socket->close();
        break;
    case MRKORemoteCommandDrawStart:
        // Opens the overlay first when it is not shown, so drawing starts on a shown overlay.
        if (!inkora::overlay().isActiveAndShown())
            pointer.toggleInkora();
        pointer.drawStart();
        break;
    case MRKORemoteCommandDrawEnd:
        pointer.drawEndIfNeeded();
        // After a stroke ends the current hue is sent back, which happens only while connected.
        sendHue();
        break;
    case MRKORemoteCommandUndo:
        pointer.undo();
        break;
    case MRKORemoteCommandRedo:
        pointer.redo();
        break;
    case MRKORemoteCommandToggleInkora:
        pointer.toggleInkora();
        break;
    case MRKORemoteCommandRepeat:
        pointer.repeat();
        break;
    case MRKORemoteCommandNextThickness:
        n.nextThickness();
        break;
    case MRKORemoteCommandToggleFreeze:
        toggleFreeze();
        break;
    case MRKORemoteCommandNextScreen:
        n.makeNextScreenActive();
        break;
    case MRKORemoteCommandShowHideToolbar:
        n.showHideToolbar();
        break;
    case MRKORemoteCommandNextColorType:
        changeColorType();
        break;
    case MRKORemoteCommandClearScreen:
        clearScreen();
        break;
    case MRKORemoteCommandTextEditingDidEnd:
        n.removeTextViewAndUndoActionsIfNeeded();
        break;
    case MRKORemoteCommandFlashlightOn:
        // Toggles only when the dark overlay is off, so a repeated On never turns it off.
        if (!n.darkOverlayIsActive())
            n.toggleDarkOverlay();
        break;
    case MRKORemoteCommandFlashlightOff:
        n.removeAllDarkOverlaysIfNeeded();
        break;
    case MRKORemoteCommandPreviousSlide:
        MRKOClicker::sharedClicker().previousSlide();
        break;
    case MRKORemoteCommandNextSlide:
        MRKOClicker::sharedClicker().nextSlide();
        break;
    default:
        // Any code not listed is tried as a tool code, and the tool changes only when the code
        // maps to a tool type.
        if (const auto toolType = Datagram::toolTypeForToolCode(code))
            changeToolTypeForced(*toolType);
        break; // every other code, 237 among them, does nothing here
    }
}

void RemoteMessages::changeHue(float hue)
{
    remoteShell().changeHue(hue);
}

void RemoteMessages::updateBallPositionForPitchAndYaw(double pitch, double yaw)
{
    m_controller.m_positionController->setPitchAndYaw(pitch, yaw);
}

void RemoteMessages::toggleFreeze()
{
    RemoteShell &n = remoteShell();
    // With a toolbar shown, a mouse-up is posted first and then the dissolve mode is switched on
    // the toolbar itself.
    if (n.hasActiveToolBar()) {
        platform::EventQueue::shared().postEvent(MRKOUtils::mouseUpWithNoContext(), true);
        n.dissolveModeWithEvent();
        return;
    }
    platform::Defaults &defaults = MRKOUtils::userDefaults();
    // Without a toolbar only the stored mode flips between 0 and 1; any stored value other than 1
    // becomes 1, so 2 becomes 1.
    defaults.setInteger(defaults.integerForKey(kDissolveModeKey) == 1 ? 0 : 1, kDissolveModeKey);
    defaults.synchronize();
}

void RemoteMessages::changeToolTypeForced(quint64 toolType)
{
    RemoteShell &n = remoteShell();
    // A shown overlay takes the tool at once; otherwise the tool type is only stored.
    if (inkora::overlay().isActiveAndShown()) {
        n.changeToolForced(toolType, true);
        return;
    }
    platform::Defaults &defaults = MRKOUtils::userDefaults();
    defaults.setInteger(qint64(toolType), kToolTypeKey);
    defaults.synchronize();
}

void RemoteMessages::changeColorType()
{
    RemoteShell &n = remoteShell();
    if (inkora::overlay().isActiveAndShown()) {
        n.nextColorType();
        return;
    }
    platform::Defaults &defaults = MRKOUtils::userDefaults();
    // Same flip as dissolve mode; the shell then gets the new type and the phone gets the hue that
    // goes with it.
    const qint64 colorType = defaults.integerForKey(kColorTypeKey) == 1 ? 0 : 1;
    defaults.setInteger(colorType, kColorTypeKey);
    defaults.synchronize();
    n.setColorType(quint64(colorType));
    sendHue();
}

void RemoteMessages::clearScreen()
{
    RemoteShell &n = remoteShell();
    // Clearing only happens on a shown overlay; otherwise the command does nothing.
    if (!inkora::overlay().isActiveAndShown())
        return;
    platform::EventQueue::shared().postEvent(MRKOUtils::mouseUpWithNoContext(), true);
    n.clearCanvasWithEvent();
}

void RemoteMessages::processTypingData(const QByteArray &data)
{
    const Datagram::Received received = Datagram::parse(data);
    if (received.kind != Datagram::Received::Typing)
        return;
    RemoteShell &n = remoteShell();
    if (!n.isTextEditing())
        return;
    RemoteTextView *view = n.commonTextView();
    if (!view)
        return;
    const QString string = view->string();
    const qsizetype location = view->selectedLocation();
    // A selection location outside the string ends without any change.
    if (location < 0 || location > string.size())
        return;
    // Empty text means a backspace, and at location 0 there is nothing before the caret to delete.
    if (received.text.isEmpty() && location == 0)
        return;
    platform::UndoManager &undo = view->undoManager();
    // Grouping by event is turned off so each insert or delete becomes exactly one explicit undo
    // group; it is turned back on after the group ends.
    undo.setGroupsByEvent(false);
    undo.beginUndoGrouping();
    if (!received.text.isEmpty()) {
        view->replaceCharactersInRangeWithString(location, 0, received.text);
    } else {
        // A backspace takes what the user sees as one character: a whole grapheme cluster.
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, string);
        finder.setPosition(location);
        // For "e" plus a combining accent followed by "x", with the caret at 2, the previous
        // boundary is 0 and both code units go. qMax keeps start at 0 when no boundary is found
        // and -1 comes back.
        const qsizetype start = qMax<qsizetype>(0, finder.toPreviousBoundary());
        view->replaceCharactersInRangeWithString(start, location - start, QString());
    }
    undo.endUndoGrouping();
    undo.setGroupsByEvent(true);
}

} // namespace inkora
