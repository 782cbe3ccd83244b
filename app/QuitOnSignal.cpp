#include "app/QuitOnSignal.h"

#include "app/StallRule.h"
#include "foundation/InkoraLog.h"
#include "platform/WorkUnderWay.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QSocketNotifier>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <future>
#include <memory>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace inkora {

namespace {

int s_signalFds[2] = {-1, -1};
int s_wake = -1; // wakes the watch: a signal came, or a quit began
std::chrono::milliseconds s_bound = kNothingMovesFor;
std::atomic<int> s_signal = 0;        // the last that came: the process ends as it would have ended it
std::atomic<unsigned> s_received = 0; // signals that came
std::atomic<unsigned> s_taken = 0;    // of them, those whose quit the main thread ran
std::atomic<bool> s_quitUnderWay = false;
std::atomic<bool> s_quitBegun = false;
std::atomic<bool> s_quitWorkDone = false;
std::atomic<int> s_quitStatus = 0;
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<unsigned>::is_always_lock_free &&
                  std::atomic<int>::is_always_lock_free,
              "read from a signal handler");

// Async-signal-safe.
void wakeTheWatch()
{
    if (s_wake < 0)
        return;
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(s_wake, &one, sizeof one);
}

// Only async-signal-safe work in the handler: one byte to the main thread, and a word to the watch.
void onSignal(int signal)
{
    s_signal = signal;
    ++s_received; // before the byte, so that the main thread never takes more than came
    const char byte = char(signal);
    [[maybe_unused]] const ssize_t written = ::write(s_signalFds[0], &byte, 1);
    wakeTheWatch();
}

std::chrono::nanoseconds cpuTime(clockid_t clock)
{
    timespec time = {};
    ::clock_gettime(clock, &time);
    return std::chrono::seconds(time.tv_sec) + std::chrono::nanoseconds(time.tv_nsec);
}

// On the watch's thread: what its own looks cost is no work of the program's.
StallRule::Look lookNow()
{
    return {std::chrono::steady_clock::now(), platform::WorkUnderWay::moves(),
            cpuTime(CLOCK_PROCESS_CPUTIME_ID) - cpuTime(CLOCK_THREAD_CPUTIME_ID)};
}

bool signalWaiting()
{
    return s_taken != s_received;
}

// Until woken, or `timeout` is over (-1: no end).
void waitForWord(int timeoutMs)
{
    pollfd wake{s_wake, POLLIN, 0};
    if (::poll(&wake, 1, timeoutMs) > 0) {
        std::uint64_t words = 0;
        [[maybe_unused]] const ssize_t n = ::read(s_wake, &words, sizeof words);
    }
}

// Through the program's log, which may itself wait on a stalled disk (a log file on it): not for long. A lost display
// switches the log off for the quit that follows; this line is told all the same.
void say(const QString &line)
{
    auto said = std::make_shared<std::promise<void>>();
    std::future<void> done = said->get_future();
    std::thread([line, said] {
        if (lcApp().isWarningEnabled())
            qCWarning(lcApp).noquote() << line;
        else
            std::fprintf(stderr, "%s: %s\n", lcApp().categoryName(), qPrintable(line));
        std::fflush(stderr);
        said->set_value();
    }).detach();
    (void)done.wait_for(std::chrono::seconds(1));
}

QString unfinishedWork()
{
    const QStringList work = platform::WorkUnderWay::underWay();
    if (!work.isEmpty())
        return work.join(QStringLiteral("; "));
    return s_quitWorkDone ? QStringLiteral("its own end (the libraries' teardown)")
                          : QStringLiteral("nothing named (it waits outside any work it names)");
}

[[noreturn]] void endProcess(SignalWatch step, std::chrono::milliseconds stillFor)
{
    const long long seconds = std::chrono::duration_cast<std::chrono::seconds>(stillFor).count();
    const int signal = s_signal;
    if (step == SignalWatch::EndBySignal) {
        say(QStringLiteral("QuitWatch: signal %1 was never taken and nothing moved for %2 s; the program ends by the "
                           "signal without finishing: %3")
                .arg(signal)
                .arg(seconds)
                .arg(unfinishedWork()));
        // What the signal does to a program that does not handle it.
        ::signal(signal, SIG_DFL);
        ::raise(signal);
        ::_exit(128 + signal);
    }
    const int status = s_quitStatus;
    say(QStringLiteral(
            "QuitWatch: nothing moved for %1 s as the program quits, its quit's work %2; it ends with status "
            "%3 without finishing: %4")
            .arg(seconds)
            .arg(s_quitWorkDone ? QStringLiteral("done") : QStringLiteral("not done"))
            .arg(status)
            .arg(unfinishedWork()));
    ::_exit(status);
}

// The watch's thread: asleep until a signal comes or a quit begins, then a look every fifth of the bound.
void watch()
{
    const int lookMs = int(std::max<std::chrono::milliseconds::rep>(s_bound.count() / 5, 50));
    for (;;) {
        while (!signalWaiting() && !s_quitBegun)
            waitForWord(-1);
        StallRule rule(s_bound);
        rule.start(lookNow());
        for (;;) {
            waitForWord(lookMs);
            const SignalWatch step = nextWatchStep(signalWaiting(), s_quitBegun, rule.isStalled(lookNow()));
            if (step == SignalWatch::StandDown)
                break;
            if (step != SignalWatch::LookAgain)
                endProcess(step, rule.stillFor());
        }
    }
}

} // namespace

SignalWatch nextWatchStep(bool signalWaiting, bool quitBegun, bool stalled)
{
    if (!signalWaiting && !quitBegun)
        return SignalWatch::StandDown;
    if (!stalled)
        return SignalWatch::LookAgain;
    // A signal the main thread never took ends the process as it would end one without handlers.
    return signalWaiting ? SignalWatch::EndBySignal : SignalWatch::EndWithQuitStatus;
}

void setQuitUnderWay(bool underWay)
{
    s_quitUnderWay = underWay;
    if (!underWay) {
        s_quitBegun = false;
        s_quitWorkDone = false;
        s_quitStatus = 0;
    }
}

bool isQuitUnderWay()
{
    return s_quitUnderWay;
}

void setQuitBegun(int status)
{
    if (s_quitBegun)
        return;
    s_quitStatus = status;
    s_quitUnderWay = true;
    s_quitBegun = true;
    wakeTheWatch();
}

void setQuitWorkDone()
{
    s_quitWorkDone = true;
}

void quitOnTerminationSignals(std::function<void()> quit, std::chrono::milliseconds bound)
{
    if (s_signalFds[0] != -1)
        return;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, s_signalFds) != 0) {
        qCWarning(lcApp) << "quitOnTerminationSignals: no socket pair; a termination signal ends the program at once";
        return;
    }
    s_wake = ::eventfd(0, EFD_CLOEXEC);
    if (s_wake < 0)
        qCWarning(lcApp) << "quitOnTerminationSignals: no event descriptor; a stuck quit is not ended";
    s_bound = std::max(bound, std::chrono::milliseconds(100));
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
    // Each turn of the main thread's event loop is the program moving: it answers.
    if (QAbstractEventDispatcher *loop = QAbstractEventDispatcher::instance(app->thread())) {
        QObject::connect(loop, &QAbstractEventDispatcher::awake, app, [] { platform::WorkUnderWay::moved(); });
        QObject::connect(loop, &QAbstractEventDispatcher::aboutToBlock, app, [] { platform::WorkUnderWay::moved(); });
    }
    if (s_wake >= 0)
        std::thread(watch).detach();
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    // Closing the terminal (SIGHUP) and SIGQUIT end the program as SIGTERM does, through the quit sequence.
    for (const int signal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT})
        ::sigaction(signal, &action, nullptr);
}

} // namespace inkora
