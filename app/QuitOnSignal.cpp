#include "app/QuitOnSignal.h"

#include "foundation/InkoraLog.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <atomic>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace inkora {

namespace {

int s_signalFds[2] = {-1, -1};
unsigned s_secondsToTakeIt = 5;
volatile std::sig_atomic_t s_firstSignal = 0; // the signal that asked first; 0 before any
volatile std::sig_atomic_t s_taken = 0;       // the main thread runs the signal's quit
std::atomic<bool> s_quitUnderWay = false;
std::atomic<unsigned> s_beats = 0;     // beaten by the main thread's event loop
std::atomic<unsigned> s_beatsSeen = 0; // at the watch's last look
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<unsigned>::is_always_lock_free,
              "read from a signal handler");

// Only async-signal-safe work here: one byte to the main thread, and the watch over it.
void onSignal(int signal)
{
    const char byte = char(signal);
    [[maybe_unused]] const ssize_t written = ::write(s_signalFds[0], &byte, 1);
    if (s_firstSignal == 0) {
        s_firstSignal = signal;
        s_beatsSeen = s_beats.load();
        ::alarm(s_secondsToTakeIt);
    }
}

void onAlarm(int)
{
    const unsigned beats = s_beats.load();
    const bool beat = beats != s_beatsSeen.exchange(beats);
    switch (watchAfterSignal(s_taken != 0, s_quitUnderWay, beat)) {
    case SignalWatch::StandDown:
        return;
    case SignalWatch::LookAgain:
        ::alarm(s_secondsToTakeIt);
        return;
    case SignalWatch::EndProcess: {
        // The main thread has stopped: the signal does what it does to a program that does not handle it.
        const int signal = int(s_firstSignal);
        ::signal(signal, SIG_DFL);
        ::raise(signal);
        return;
    }
    }
}

} // namespace

SignalWatch watchAfterSignal(bool quitTaken, bool quitUnderWay, bool mainThreadBeat)
{
    if (quitTaken)
        return SignalWatch::StandDown;
    // A quit that writes what the user made may take long on a slow or full disk; the signal would only cut it short.
    // Looked at again rather than left: a question the user cancels ends the quit.
    if (quitUnderWay || mainThreadBeat)
        return SignalWatch::LookAgain;
    return SignalWatch::EndProcess;
}

void setQuitUnderWay(bool underWay)
{
    s_quitUnderWay = underWay;
}

bool isQuitUnderWay()
{
    return s_quitUnderWay;
}

void quitOnTerminationSignals(std::function<void()> quit, unsigned secondsToTakeIt)
{
    if (s_signalFds[0] != -1)
        return;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, s_signalFds) != 0) {
        qCWarning(lcApp) << "quitOnTerminationSignals: no socket pair; a termination signal ends the program at once";
        return;
    }
    s_secondsToTakeIt = secondsToTakeIt > 0 ? secondsToTakeIt : 1;
    QCoreApplication *app = QCoreApplication::instance();
    auto *notifier = new QSocketNotifier(s_signalFds[1], QSocketNotifier::Read, app);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [quit = std::move(quit)] {
        char byte = 0;
        if (::read(s_signalFds[1], &byte, 1) != 1)
            return;
        s_taken = 1;
        ::alarm(0);
        qCInfo(lcApp).noquote() << QStringLiteral("Signal %1: quitting").arg(int(byte));
        quit();
    });
    // Several beats between two looks of the watch, so that a loop that turns is never taken for a stopped one.
    auto *heartbeat = new QTimer(app);
    QObject::connect(heartbeat, &QTimer::timeout, heartbeat, [] { ++s_beats; });
    heartbeat->start(int(s_secondsToTakeIt * 1000 / 4));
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
