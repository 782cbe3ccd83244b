#pragma once

#include "tests/remote/TestPhone.h"
#include "tests/support/InkoraFixture.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QProcess>
#include <QString>

/// The bytes of a datagram written in hex ("FEEDFACEA0").
[[nodiscard]] QByteArray hex(const char *text);
/// The phone's motion datagram at these angles (radians).
[[nodiscard]] QByteArray motion(double pitch, double yaw);

/// A process that is killed when the test ends.
struct Process
{
    QProcess process;
    ~Process();
};

/// The real program and a phone on loopback that the program finds through the test's Avahi daemon.
class PhoneProgramFixture : public InkoraFixture
{
protected:
    /// Advertises the phone and starts the program, which connects to it by itself, in freeze mode with the brush 3
    /// wide and the presenter's Super+Alt+D; false, with a failure, when that fails.
    bool startProgram(bool advertised = true);
    static bool advertise(Process &advertisement, const QString &name, const TestPhone &phone);
    /// What the program sent from its last connection (A0) on, leaving out requests and what it sent twice in a row: a
    /// busy machine sends an unanswered request again after 1.5 s, and leaves (A1) and starts over a connection
    /// unanswered for 2 s.
    [[nodiscard]] QList<QByteArray> session() const;
    /// Until the program acknowledges the connection (A2) the phone answers its requests and its connection as a
    /// phone does, again when they come again (each request comes from a socket of its own); true once the session
    /// holds `count` messages.
    bool sessionReaches(int count);
    /// Starts the program and runs the handshake up to the state record; false, with a failure, when that fails.
    bool startConnected();
    /// The pointer follows the phone through a filter that steps on a timer, which falls behind on a busy machine: the
    /// phone is held at the angles until the screen changes at the point. A lost datagram is made good by sending the
    /// motion again.
    bool holdUntilChangedAt(double pitch, double yaw, QPoint at);

    TestPhone phone;
    Process advertisement;
    QImage before;     // the screen before the program started
    QByteArray output; // before the program, whose end delivers its last output into it
    Process program;

private:
    qsizetype m_answered = 0;
    bool m_acknowledged = false;
};
