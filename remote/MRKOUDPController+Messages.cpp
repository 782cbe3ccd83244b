/*
 * Carries the datagram side of MRKOUDPController: outgoing messages are built by RemoteDatagram
 * and written to m_socket, and incoming ones are parsed and dispatched. Before the socket is
 * connected only handshake commands from the resolved service count; afterwards performDatagram
 * routes commands, hue, motion and typing by their parsed kind. processMessage turns a command
 * code into an action on the pointer controller, the neighbouring app parts or the slide clicker.
 * Several handlers act on the running app when it is shown and otherwise only change the stored
 * user defaults.
 */
#include "foundation/InkoraLog.h"
#include "foundation/MRKOUtils.h"
#include "platform/Defaults.h"
#include "platform/EventQueue.h"
#include "platform/UndoManager.h"
#include "remote/GCDAsyncUdpSocket.h"
#include "remote/MRKOClicker.h"
#include "remote/MRKOPositionController.h"
#include "remote/MRKORemoteCommand.h"
#include "remote/MRKOUDPController.h"
#include "remote/RemoteDatagram.h"
#include "remote/RemoteNeighbours.h"

#include <QTextBoundaryFinder>

#include <utility>

namespace Datagram = inkora::RemoteDatagram;

namespace {

const QString kDissolveModeKey = QStringLiteral("DissolveModeKey");
const QString kToolTypeKey = QStringLiteral("ToolTypeKey");
const QString kColorTypeKey = QStringLiteral("ColorTypeKey");

inkora::RemoteNeighbours &neighbours()
{
    return inkora::remoteNeighbours();
}

} // namespace

// --- sending ------------------------------------------------------------------------------------------------------

QByteArray MRKOUDPController::hookData()
{
    return Datagram::hookData();
}

void MRKOUDPController::sendMessage(quint64 command)
{
    sendDataImmediately(Datagram::message(command));
}

void MRKOUDPController::sendMessageToAddress(quint64 command, const QByteArray &address)
{
    // Sends to an explicit address; the connect request uses this before the socket is connected
    // to any peer.
    if (m_socket)
        m_socket->sendDataToAddressWithTimeoutTag(Datagram::message(command), address, -1, 0);
}

void MRKOUDPController::sendMessageToHostAndPort(quint64 command, const QString &host, quint16 port)
{
    if (m_socket)
        m_socket->sendDataToHostPortWithTimeoutTag(Datagram::message(command), host, port, -1, 0);
}

void MRKOUDPController::sendDataImmediately(const QByteArray &data)
{
    // With no socket every send here is dropped without a trace.
    if (m_socket)
        m_socket->sendDataWithTimeoutTag(data, -1, 0);
}

void MRKOUDPController::sendToolType(quint64 toolType)
{
    sendMessage(Datagram::toolCodeForToolType(toolType));
}

void MRKOUDPController::sendTextEditingDidStart()
{
    if (isConnected())
        sendMessage(MRKORemoteCommandTextEditingDidStart);
}

void MRKOUDPController::sendTextEditingDidEnd()
{
    if (isConnected())
        sendMessage(MRKORemoteCommandTextEditingDidEnd);
}

void MRKOUDPController::sendUndoMask()
{
    // The state messages below go out only while connected; a call at any other time sends
    // nothing.
    if (isConnected())
        sendDataImmediately(Datagram::messageWithValue(MRKORemoteCommandUndoMask, neighbours().undoMask()));
}

void MRKOUDPController::sendDissolve(qint64 mode)
{
    // The mode is cut to one byte: 256 would be sent as 0.
    if (isConnected())
        sendDataImmediately(Datagram::messageWithValue(MRKORemoteCommandDissolve, quint8(mode)));
}

void MRKOUDPController::sendToolBarHidden(bool hidden)
{
    if (isConnected())
        sendDataImmediately(Datagram::messageWithValue(MRKORemoteCommandToolBarHidden, hidden ? 1 : 0));
}

void MRKOUDPController::sendScreensCount()
{
    if (isConnected())
        sendDataImmediately(
            Datagram::messageWithValue(MRKORemoteCommandScreensCount, quint8(neighbours().screensCount())));
}

void MRKOUDPController::sendIsAppShown()
{
    if (isConnected())
        sendDataImmediately(Datagram::messageWithValue(MRKORemoteCommandAppShown, neighbours().isActiveAndShown()));
}

void MRKOUDPController::sendColorType(qint64 colorType)
{
    if (isConnected())
        sendDataImmediately(Datagram::messageWithValue(MRKORemoteCommandColorType, quint8(colorType)));
}

void MRKOUDPController::sendHue()
{
    if (!isConnected())
        return;
    inkora::RemoteNeighbours &n = neighbours();
    // A nonzero colour type means the colour popover's hue is the one sent; otherwise it is the
    // canvas hue.
    const double hue = n.colorType() != 0 ? n.colorPopoverHue() : n.canvasHue();
    sendDataImmediately(Datagram::hueMessage(float(hue)));
}

void MRKOUDPController::sendAppState()
{
    // Unlike the other state messages this one does not check isConnected; connectedWithDevice
    // sends it right after the handshake.
    sendDataImmediately(Datagram::appStateMessage(neighbours().inkoraState().value_or(QByteArray(20, '\0'))));
}

// --- receiving ----------------------------------------------------------------------------------------------------

void MRKOUDPController::udpSocketDidReceiveDataFromAddressWithFilterContext(GCDAsyncUdpSocket *sock,
                                                                            const QByteArray &data,
                                                                            const QByteArray &address, const QVariant &)
{
    // Datagrams from a socket that has since been replaced are dropped.
    if (!m_socket || sock != m_socket.get())
        return;
    const Datagram::Received received = Datagram::parse(data);
    if (!m_socket->isConnected()) {
        // Until the handshake has chosen the phone, only its answer or its leaving count, and only from an
        // address it resolved to: nothing else may take the session over.
        const bool handshake =
            received.kind == Datagram::Received::Command &&
            (received.command == MRKORemoteCommandRequest || received.command == MRKORemoteCommandDisconnect);
        if (!handshake)
            return;
        const Origin origin = originOf(address);
        // std::exchange sets the flag and returns its old value, so the wrong-port warning is
        // logged only once per controller.
        if (origin == Origin::OtherPort && !std::exchange(m_otherPortLogged, true))
            qCWarning(lcRemote).noquote()
                << QStringLiteral("udpSocketDidReceiveData: a handshake datagram from %1 port %2, not the port the "
                                  "service resolved to; ignored")
                       .arg(GCDAsyncUdpSocket::hostFromAddress(address))
                       .arg(GCDAsyncUdpSocket::portFromAddress(address));
        if (origin != Origin::Service)
            return;
        // A Request answer connects the socket to the answering address before the command itself
        // is processed.
        if (received.command == MRKORemoteCommandRequest)
            handleResponseFromAddress(address);
        processMessage(received.command);
        return;
    }
    // After the handshake every datagram goes to performDatagram, which parses it again.
    performDatagram(data);
}

void MRKOUDPController::performDatagram(const QByteArray &data)
{
    const Datagram::Received received = Datagram::parse(data);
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
        processTypingData(data);
        break;
    case Datagram::Received::Ignored:
        break;
    }
}

void MRKOUDPController::processMessage(quint64 command)
{
    inkora::RemoteNeighbours &n = neighbours();
    MRKOPositionController &pointer = *m_positionController;
    // Only the low byte selects the action: a command 0x101 is handled as 0x01.
    const quint8 code = quint8(command);
    switch (code) {
    case MRKORemoteCommandConnected:
        if (state() == State::Associated) // a late or repeated acknowledgement changes nothing
            connectedWithDevice();
        break;
    case MRKORemoteCommandDisconnect:
        if (m_socket)
            m_socket->close();
        break;
    case MRKORemoteCommandDrawStart:
        // A draw start while the app is not active and shown toggles it first, then opens the
        // stroke.
        if (!n.isActiveAndShown())
            pointer.toggleInkora();
        pointer.drawStart();
        break;
    case MRKORemoteCommandDrawEnd:
        pointer.drawEndIfNeeded();
        // After each stroke the current hue goes back to the phone.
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
        // Checking first keeps a repeated On from toggling the overlay off again.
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
        // Codes without a case of their own may be tool codes; those switch the tool, live or
        // stored.
        if (const auto toolType = Datagram::toolTypeForToolCode(code))
            changeToolTypeForced(*toolType);
        break; // every other code, 237 among them, does nothing here
    }
}

void MRKOUDPController::changeHue(float hue)
{
    neighbours().changeHue(hue);
}

void MRKOUDPController::updateBallPositionForPitchAndYaw(double pitch, double yaw)
{
    m_positionController->setPitchAndYaw(pitch, yaw);
}

void MRKOUDPController::toggleFreeze()
{
    inkora::RemoteNeighbours &n = neighbours();
    if (n.hasActiveToolBar()) {
        // With a toolbar up, a mouse up without context is posted first so no press stays open
        // when the dissolve mode changes.
        platform::EventQueue::shared().postEvent(MRKOUtils::mouseUpWithNoContext(), true);
        n.dissolveModeWithEvent();
        return;
    }
    platform::Defaults &defaults = MRKOUtils::userDefaults();
    // Without a toolbar the stored mode flips between 0 and 1; any stored value other than 1, such
    // as 2, becomes 1.
    defaults.setInteger(defaults.integerForKey(kDissolveModeKey) == 1 ? 0 : 1, kDissolveModeKey);
    defaults.synchronize();
}

void MRKOUDPController::changeToolTypeForced(quint64 toolType)
{
    inkora::RemoteNeighbours &n = neighbours();
    if (n.isActiveAndShown()) {
        n.changeToolForced(toolType, true);
        return;
    }
    platform::Defaults &defaults = MRKOUtils::userDefaults();
    // With the app not shown nothing changes live; only the stored tool type is updated.
    defaults.setInteger(qint64(toolType), kToolTypeKey);
    defaults.synchronize();
}

void MRKOUDPController::changeColorType()
{
    inkora::RemoteNeighbours &n = neighbours();
    if (n.isActiveAndShown()) {
        n.nextColorType();
        return;
    }
    platform::Defaults &defaults = MRKOUtils::userDefaults();
    // The stored colour type flips between 0 and 1 as in toggleFreeze; the neighbours take the new
    // type and the phone gets the matching hue.
    const qint64 colorType = defaults.integerForKey(kColorTypeKey) == 1 ? 0 : 1;
    defaults.setInteger(colorType, kColorTypeKey);
    defaults.synchronize();
    n.setColorType(quint64(colorType));
    sendHue();
}

void MRKOUDPController::clearScreen()
{
    inkora::RemoteNeighbours &n = neighbours();
    if (!n.isActiveAndShown())
        return;
    // As in toggleFreeze, a mouse up is posted before the canvas is cleared.
    platform::EventQueue::shared().postEvent(MRKOUtils::mouseUpWithNoContext(), true);
    n.clearCanvasWithEvent();
}

void MRKOUDPController::processTypingData(const QByteArray &data)
{
    // The datagram is parsed again here because only the raw bytes are passed in; anything but
    // typing is ignored.
    const Datagram::Received received = Datagram::parse(data);
    if (received.kind != Datagram::Received::Typing)
        return;
    inkora::RemoteNeighbours &n = neighbours();
    if (!n.isTextEditing())
        return;
    inkora::RemoteTextView *view = n.commonTextView();
    if (!view)
        return;
    const QString string = view->string();
    const qsizetype location = view->selectedLocation();
    // A selection location outside the text would give an invalid edit range, so the datagram is
    // dropped.
    if (location < 0 || location > string.size())
        return;
    // Empty text means backspace, and at location 0 there is nothing before the cursor to delete.
    if (received.text.isEmpty() && location == 0)
        return;
    platform::UndoManager &undo = view->undoManager();
    // Event grouping is turned off so the begin and end calls below make this one edit a single
    // undo step; it is turned back on after.
    undo.setGroupsByEvent(false);
    undo.beginUndoGrouping();
    if (!received.text.isEmpty()) {
        view->replaceCharactersInRangeWithString(location, 0, received.text);
    } else {
        // A backspace takes what the user sees as one character: a whole grapheme cluster.
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, string);
        finder.setPosition(location);
        // toPreviousBoundary gives -1 when there is none, so the start is clamped to 0. For "e"
        // plus a combining acute accent with the cursor at 2, the boundary is 0 and both code
        // units go.
        const qsizetype start = qMax<qsizetype>(0, finder.toPreviousBoundary());
        view->replaceCharactersInRangeWithString(start, location - start, QString());
    }
    undo.endUndoGrouping();
    undo.setGroupsByEvent(true);
}
