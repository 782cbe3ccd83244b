#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

class MRKOUDPController;

namespace inkora {

/// The remote's messages once a phone is chosen: the program's state sent through the controller's current socket
/// (time-out none, tag 0), and the phone's datagrams performed: commands, a hue, a motion sample or typed text. A
/// command that changes a tool bar acts on the shown overlay, or only on the settings while it is hidden.
class RemoteMessages final
{
public:
    explicit RemoteMessages(MRKOUDPController &controller);

    // Sending; nothing goes out without a socket.
    void sendMessage(quint64 command);
    void sendMessageToAddress(quint64 command, const QByteArray &address);
    void sendMessageToHostAndPort(quint64 command, const QString &host, quint16 port);
    void sendDataImmediately(const QByteArray &data);
    void sendToolType(quint64 toolType);
    // These wait for the connection.
    void sendTextEditingDidStart();
    void sendTextEditingDidEnd();
    void sendUndoMask();
    void sendDissolve(qint64 mode);
    void sendToolBarHidden(bool hidden);
    void sendScreensCount();
    void sendIsAppShown();
    void sendColorType(qint64 colorType);
    void sendHue();
    void sendAppState();

    // Performing
    /// A datagram from the connected phone.
    void performDatagram(const QByteArray &data);
    void processMessage(quint64 command);
    void changeHue(float hue);
    void processTypingData(const QByteArray &data);
    void updateBallPositionForPitchAndYaw(double pitch, double yaw);
    void toggleFreeze();
    void changeToolTypeForced(quint64 toolType);
    void changeColorType();
    void clearScreen();

private:
    MRKOUDPController &m_controller; // not owned; owns this
};

} // namespace inkora
