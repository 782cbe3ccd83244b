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
std::atomic<int> s_signal = 0;        // the last that came: the process ends as it would have ended it
std::atomic<unsigned> s_received = 0; // signals that came
std::atomic<unsigned> s_taken = 0;    // of them, those whose quit the main thread ran
std::atomic<bool> s_watching = false; // the watch's alarm is set
std::atomic<bool> s_quitUnderWay = false;
std::atomic<bool> s_quitWorkDone = false;
std::atomic<int> s_looksSinceQuitWork = 0;
std::atomic<unsigned> s_beats = 0;     // beaten by the main thread's event loop
std::atomic<unsigned> s_beatsSeen = 0; // at the watch's last look
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<unsigned>::is_always_lock_free &&
                  std::atomic<int>::is_always_lock_free,
              "read from a signal handler");

// Only async-signal-safe work in the handlers: one byte to the main thread, and the watch over it. Either may run on
// any thread, at the same time as the other.
void watch()
{
    if (!s_watching.exchange(true)) {
        s_beatsSeen = s_beats.load();
        ::alarm(s_secondsToTakeIt);
    }
}

void onSignal(int signal)
{
    s_signal = signal;
    ++s_received; // before the byte, so that the main thread never takes more than came
    const char byte = char(signal);
    [[maybe_unused]] const ssize_t written = ::write(s_signalFds[0], &byte, 1);
    watch();
}

void onAlarm(int)
{
    s_watching = false;
    const unsigned beats = s_beats.load();
    const bool beat = beats != s_beatsSeen.exchange(beats);
    const QuitStage stage = s_quitWorkDone   ? QuitStage::WorkDone
                            : s_quitUnderWay ? QuitStage::UnderWay
                                             : QuitStage::None;
    const int looks = stage == QuitStage::WorkDone ? ++s_looksSinceQuitWork : 0;
    switch (watchAfterSignal(s_taken == s_received, stage, looks, beat)) {
    case SignalWatch::StandDown:
        // A signal that came since the look began is watched again.
        if (s_taken != s_received)
            watch();
        return;
    case SignalWatch::LookAgain:
        watch();
        return;
    case SignalWatch::EndProcess: {
        // The main thread has stopped: the signal does what it does to a program that does not handle it.
        const int signal = s_signal.load();
        ::signal(signal, SIG_DFL);
        ::raise(signal);
        return;
    }
    }
}

} // namespace

SignalWatch watchAfterSignal(bool allTaken, QuitStage stage, int looksSinceQuitWork, bool mainThreadBeat)
{
    if (allTaken)
        return SignalWatch::StandDown;
    // Everything is saved, and yet the process has not ended: something in its end waits for ever.
    if (stage == QuitStage::WorkDone)
        return looksSinceQuitWork >= kLooksAfterQuitWork ? SignalWatch::EndProcess : SignalWatch::LookAgain;
    // A quit that writes what the user made may take long on a slow or full disk; the signal would only cut it short.
    // Looked at again rather than left: a question the user cancels ends the quit.
    if (stage == QuitStage::UnderWay || mainThreadBeat)
        return SignalWatch::LookAgain;
    return SignalWatch::EndProcess;
}

void setQuitUnderWay(bool underWay)
{
    s_quitUnderWay = underWay;
    if (!underWay) {
        s_quitWorkDone = false;
        s_looksSinceQuitWork = 0;
    }
}

bool isQuitUnderWay()
{
    return s_quitUnderWay;
}

void setQuitWorkDone()
{
    s_quitWorkDone = true;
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
        ++s_taken;
        qCInfo(lcApp).noquote() << QStringLiteral("Signal %1: quitting").arg(int(byte));
        quit();
    });
    // Several beats between two looks of the watch, so that a loop that turns is never taken for a stopped one.
    auto *heartbeat = new QTimer(app);
    QObject::connect(heartbeat, &QTimer::timeout, heartbeat, [] { ++s_beats; });
    heartbeat->start(int(s_secondsToTakeIt * 1000 / 4));
    struct sigaction look = {};
    look.sa_handler = onAlarm;
    sigemptyset(&look.sa_mask);
    look.sa_flags = SA_RESTART;
    ::sigaction(SIGALRM, &look, nullptr);
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    // Closing the terminal (SIGHUP) and SIGQUIT end the program as SIGTERM does, through the quit sequence.
    for (const int signal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT})
        ::sigaction(signal, &action, nullptr);
}

} // namespace inkora
