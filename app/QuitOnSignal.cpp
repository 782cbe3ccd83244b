#include "app/QuitOnSignal.h"

#include "foundation/InkoraLog.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace inkora {

namespace {

int s_signalFds[2] = {-1, -1};
unsigned s_secondsToTakeIt = 5;
volatile std::sig_atomic_t s_firstSignal = 0; // the signal that asked first; 0 before any
volatile std::sig_atomic_t s_taken = 0;       // the main thread runs the quit

// Only async-signal-safe work here: one byte to the main thread, and the watch over it.
void onSignal(int signal)
{
    const char byte = char(signal);
    [[maybe_unused]] const ssize_t written = ::write(s_signalFds[0], &byte, 1);
    if (s_firstSignal == 0) {
        s_firstSignal = signal;
        ::alarm(s_secondsToTakeIt);
    }
}

void onAlarm(int)
{
    if (s_taken)
        return;
    // The main thread never came to the byte: the signal does what it does to a program that does not handle it.
    const int signal = int(s_firstSignal);
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

} // namespace

void quitOnTerminationSignals(std::function<void()> quit, unsigned secondsToTakeIt)
{
    if (s_signalFds[0] != -1)
        return;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, s_signalFds) != 0) {
        qCWarning(lcApp) << "quitOnTerminationSignals: no socket pair; a termination signal ends the program at once";
        return;
    }
    s_secondsToTakeIt = secondsToTakeIt > 0 ? secondsToTakeIt : 1;
    auto *notifier = new QSocketNotifier(s_signalFds[1], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [quit = std::move(quit)] {
        char byte = 0;
        if (::read(s_signalFds[1], &byte, 1) != 1)
            return;
        s_taken = 1;
        ::alarm(0);
        qCInfo(lcApp).noquote() << QStringLiteral("Signal %1: quitting").arg(int(byte));
        quit();
    });
    struct sigaction watch = {};
    watch.sa_handler = onAlarm;
    sigemptyset(&watch.sa_mask);
    watch.sa_flags = SA_RESTART;
    ::sigaction(SIGALRM, &watch, nullptr);
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    // Closing the terminal (SIGHUP) and SIGQUIT end the program as SIGTERM does, through the quit sequence.
    for (const int signal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT})
        ::sigaction(signal, &action, nullptr);
}

} // namespace inkora
