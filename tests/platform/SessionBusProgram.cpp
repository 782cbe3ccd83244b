// The session bus as a program sees it from its start: it asks the bus before its application object exists, as the
// main program does, and prints one line a state, flushed:
//   start env=<DBUS_SESSION_BUS_ADDRESS> silent=<0|1> ours=<0|1> qt=<0|1>
//   up env=<DBUS_SESSION_BUS_ADDRESS> silent=<0|1> ours=<0|1> named=<0|1>
// the second once a bus that was silent at the start answers, when our connection has asked for the name
// com.Inkora.SessionBusTest. "ours" is our connection, "qt" Qt's own. It ends at "quit" on its standard input. The
// first argument is how long the start waits for the bus, in milliseconds.
#include "platform/linux/SessionBus.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

void print(const char *state, const QByteArray &rest)
{
    std::printf("%s env=%s silent=%d %s\n", state, qgetenv("DBUS_SESSION_BUS_ADDRESS").constData(),
                int(platform::SessionBus::shared().isSilent()), rest.constData());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    platform::SessionBus::prepare("Inkora starts without it and takes it up once it answers",
                                  std::chrono::milliseconds(argc > 1 ? std::atoi(argv[1]) : 2000));
    QCoreApplication app(argc, argv);
    platform::SessionBus &bus = platform::SessionBus::shared();
    print("start", QByteArrayLiteral("ours=") + (bus.connection().isConnected() ? "1" : "0") +
                       " qt=" + (QDBusConnection::sessionBus().isConnected() ? "1" : "0"));
    QObject::connect(&bus, &platform::SessionBus::cameUp, &app, [&bus] {
        QDBusConnection ours = bus.connection();
        const bool named = ours.registerService(QStringLiteral("com.Inkora.SessionBusTest"));
        print("up", QByteArrayLiteral("ours=") + (ours.isConnected() ? "1" : "0") + " named=" + (named ? "1" : "0"));
    });
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&input] {
        char line[64] = {};
        const ssize_t n = ::read(STDIN_FILENO, line, sizeof line - 1);
        if (n <= 0 || QByteArray(line).startsWith("quit")) {
            input.setEnabled(false);
            QCoreApplication::quit();
        }
    });
    return QCoreApplication::exec();
}
