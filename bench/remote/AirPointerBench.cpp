// Figures for the air pointer: one tick with its ball move and stroke segment on a 3840 x 2160 display at scale 2,
// and the pointer ticking while motion samples flood in over loopback.
#include "canvas/MRKODraw.h"
#include "platform/Dispatch.h"
#include "remote/GCDAsyncUdpSocket.h"
#include "remote/GCDAsyncUdpSocketDelegate.h"
#include "remote/MRKOPositionController.h"
#include "remote/RemoteDatagram.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cmath>
#include <ctime>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// 1920 x 1080 points, drawn at kScale 2 into 3840 x 2160 pixels.
constexpr QSizeF kDisplay(1920, 1080); // points: 3840 x 2160 pixels at scale 2
constexpr double kScale = 2.0;

// Steady-clock seconds from an arbitrary epoch: only differences between two of them mean
// anything.
double seconds(Clock::time_point t)
{
    return std::chrono::duration<double>(t.time_since_epoch()).count();
}

// CPU time of the calling thread alone, not of the process.
double threadCpu()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Takes the vector by value so sorting leaves the caller's untouched; empty gives 0. The index is
// truncated: with 101 values, p = 0.99 gives index 99, and p = 1 gives the largest.
double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[size_t(p * double(values.size() - 1))];
}

// Notes when each ball move lands: the ticks' own rhythm.
class TimedCanvas final : public MRKODraw
{
public:
    using MRKODraw::MRKODraw;
    // The time is taken after the base move returns, so each entry marks when a move finished.
    void setBallPosition(QPointF point) override
    {
        MRKODraw::setBallPosition(point);
        moves.push_back(seconds(Clock::now()));
    }
    std::vector<double> moves;
};

// A tick at a new angle, then its ball move and the stroke segment to it, as the main queue runs them.
void BM_TickWithBallMoveAndStrokeSegment(benchmark::State &state)
{
    // The canvas is a child of a parent widget sized to the display.
    QWidget parent;
    parent.resize(kDisplay.toSize());
    TimedCanvas canvas(QRectF(QPointF(0, 0), kDisplay), kScale, &parent);
    MRKOPositionController &pointer = MRKOPositionController::sharedController();
    // The controller is shared, so its view is set here and cleared at the end, before the canvas
    // is destroyed.
    pointer.setView(&canvas);
    pointer.startUpdates(); // its timer never fires here: the loop below is the clock
    pointer.drawStart();
    int tick = 0;
    for (auto _ : state) {
        // A sweep over most of the display, about 4 points per tick.
        pointer.setPitchAndYaw(0.15 * std::sin(tick * 0.01), 0.3 * std::cos(tick * 0.013));
        // Draining the main queue right after the tick runs the queued ball move and segment
        // inside the timed region.
        pointer.timerTick();
        platform::drainMainQueue();
        // Every 500 ticks the stroke is ended and a new one started with timing paused, so no
        // stroke spans more than 500 ticks.
        if (++tick % 500 == 0) {
            state.PauseTiming();
            pointer.drawEndIfNeeded();
            pointer.drawStart();
            state.ResumeTiming();
        }
    }
    pointer.stopUpdates();
    pointer.setView(nullptr);
}
BENCHMARK(BM_TickWithBallMoveAndStrokeSegment)->Unit(benchmark::kMicrosecond);

// The remote's motion path: a 4-byte sample becomes the pointer's newest angles.
class MotionReceiver final : public GCDAsyncUdpSocketDelegate
{
public:
    // The socket below delivers on the main queue, so this runs on the same thread as the ticks.
    void udpSocketDidReceiveDataFromAddressWithFilterContext(GCDAsyncUdpSocket *, const QByteArray &data,
                                                             const QByteArray &, const QVariant &) override
    {
        const auto received = inkora::RemoteDatagram::parse(data);
        if (received.kind == inkora::RemoteDatagram::Received::Motion)
            MRKOPositionController::sharedController().setPitchAndYaw(received.pitch, received.yaw);
        // Every datagram is counted, whether or not it parsed as motion.
        ++count;
        // Pending moves are sampled after each datagram, keeping the highest seen.
        maxPending = std::max(maxPending, MRKOPositionController::sharedController().pendingBallMoves());
    }
    int count = 0;
    int maxPending = 0;
};

// The address is packed as raw sockaddr_in bytes; port 0 lets the kernel choose one, read back
// through localPort.
QByteArray loopback(quint16 port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return {reinterpret_cast<const char *>(&a), sizeof(a)};
}

// Two seconds of motion samples at the rate while the pointer ticks every 10 ms and drags a stroke.
void BM_TicksDuringMotionFlood(benchmark::State &state)
{
    // Motion samples per second, from Arg.
    const int rate = int(state.range(0));
    constexpr double kRun = 2.0; // seconds
    // Declared outside the loop so the counters report the single iteration that Iterations(1)
    // allows.
    double lateness99 = 0, latenessMax = 0, cpu = 0, pending = 0, received = 0, ticks = 0;
    for (auto _ : state) {
        QWidget parent;
        parent.resize(kDisplay.toSize());
        TimedCanvas canvas(QRectF(QPointF(0, 0), kDisplay), kScale, &parent);
        MRKOPositionController &pointer = MRKOPositionController::sharedController();
        pointer.setView(&canvas);
        MotionReceiver receiver;
        GCDAsyncUdpSocket sock(&receiver, &platform::DispatchQueue::main());
        if (!sock.bindToAddressError(loopback(0)) || !sock.beginReceiving()) {
            state.SkipWithError("cannot bind on loopback");
            return;
        }
        const QByteArray to = loopback(sock.localPort());
        std::atomic<bool> stop{false};
        // The sender is paced against absolute times start + i / rate, so a late wake-up does not
        // push later samples back: at 1000 a second, sample i is due at i ms.
        std::thread sender([&] {
            const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
            const auto start = Clock::now();
            for (int i = 0; !stop; ++i) {
                std::this_thread::sleep_until(start + std::chrono::nanoseconds(std::int64_t(i) * 1'000'000'000 / rate));
                // Two 16-bit values make the 4-byte sample, in host byte order.
                const qint16 sample[2] = {qint16(1000 * std::sin(i * 0.001)), qint16(2000 * std::cos(i * 0.0013))};
                ::sendto(fd, sample, sizeof(sample), 0, reinterpret_cast<const sockaddr *>(to.constData()),
                         sizeof(sockaddr_in));
            }
            ::close(fd);
        });
        pointer.startUpdates();
        pointer.drawStart();
        const double cpuBefore = threadCpu();
        const auto wallBefore = Clock::now();
        const QDeadlineTimer deadline(int(kRun * 1000));
        // The 5 ms timer makes WaitForMoreEvents return often enough for the deadline to be
        // checked.
        QTimer wake;
        wake.start(5);
        while (!deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        const double wall = std::chrono::duration<double>(Clock::now() - wallBefore).count();
        // Main-thread CPU as a percentage of one core: 0.3 s of CPU over 2 s of wall time gives
        // 15.
        cpu = 100.0 * (threadCpu() - cpuBefore) / wall;
        // The sender thread uses stop and to by reference, so it is stopped and joined before they
        // go out of scope.
        stop = true;
        sender.join();
        pointer.stopUpdates();
        pointer.setView(nullptr);

        std::vector<double> lateness;
        // Lateness is how far each gap between ball moves exceeds the 10 ms tick: gaps of 9.8 and
        // 13.5 ms give 0 and 3.5 ms.
        for (size_t i = 1; i < canvas.moves.size(); ++i)
            lateness.push_back(std::max(0.0, (canvas.moves[i] - canvas.moves[i - 1] - 0.01) * 1000.0));
        lateness99 = percentile(lateness, 0.99);
        latenessMax = percentile(lateness, 1.0);
        pending = receiver.maxPending;
        received = receiver.count;
        ticks = double(canvas.moves.size());
    }
    state.counters["tick_lateness_p99_ms"] = lateness99;
    state.counters["tick_lateness_max_ms"] = latenessMax;
    state.counters["main_thread_cpu_pct"] = cpu;
    state.counters["max_pending_ball_moves"] = pending;
    state.counters["samples_handled"] = received;
    state.counters["ticks"] = ticks;
}
// One iteration per rate, since each run lasts two seconds and sets its own counters.
BENCHMARK(BM_TicksDuringMotionFlood)->Arg(1000)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
