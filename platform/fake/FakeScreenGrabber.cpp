/*
 * Stands in for the screen grabber, recording each call and answering with an image filled with a
 * scripted color. Worker grabbers share one WorkerLog through a shared pointer. The log counts the
 * workers alive and records each worker grab with its thread id, all under the log's mutex.
 */
#include "platform/fake/FakeScreenGrabber.h"

#include "platform/PlatformLog.h"

#include <functional>

namespace platform {

namespace {

// Sleeps for the scripted delay before each grab below a window, to mimic a slow capture on a
// worker thread.
class FakeWorkerGrabber final : public ScreenGrabber
{
public:
    FakeWorkerGrabber(QColor below, std::chrono::milliseconds delay, std::function<void(const QRect &)> record,
                      std::function<void()> destroyed)
        : m_below(below), m_delay(delay), m_record(std::move(record)), m_destroyed(std::move(destroyed))
    {}
    // Lowers the shared alive count.
    ~FakeWorkerGrabber() override { m_destroyed(); }

    // Workers answer only grabs below a window; this one gives a null image.
    QImage grabArea(const QRect &) override { return {}; }
    QImage grabBelowWindow(quint64, bool, const QRect &area) override
    {
        std::this_thread::sleep_for(m_delay);
        m_record(area);
        QImage image(area.size(), QImage::Format_RGB32);
        image.fill(m_below);
        return image;
    }

private:
    QColor m_below;
    std::chrono::milliseconds m_delay;
    std::function<void(const QRect &)> m_record;
    std::function<void()> m_destroyed;
};

} // namespace

QImage FakeScreenGrabber::grabArea(const QRect &area)
{
    // Recorded before answer(), so scripted failures and empty areas still appear in the calls.
    m_calls.push_back({area, std::nullopt, false});
    return answer(area, m_area);
}

QImage FakeScreenGrabber::grabBelowWindow(quint64 window, bool includeWindow, const QRect &area)
{
    m_calls.push_back({area, window, includeWindow});
    // The including color answers only when the window itself is included.
    return answer(area, includeWindow ? m_including : m_below);
}

void FakeScreenGrabber::setColors(const QColor &area, const QColor &below, const QColor &including)
{
    m_area = area;
    m_below = below;
    m_including = including;
}

void FakeScreenGrabber::setWorkers(bool on, std::chrono::milliseconds delay)
{
    m_workers = on;
    m_workerDelay = delay;
}

std::unique_ptr<ScreenGrabber> FakeScreenGrabber::grabberForWorker()
{
    // With workers off, no grabber is made and the alive count stays unchanged.
    if (!m_workers)
        return nullptr;
    // Both callbacks capture this copy, so the log outlives this object for as long as any worker
    // grabber lives.
    const std::shared_ptr<WorkerLog> log = m_workerLog;
    {
        const std::lock_guard lock(log->mutex);
        ++log->alive;
    }
    // The worker takes the current below color and delay by value, so a later setColors() or
    // setWorkers() leaves it unchanged.
    return std::make_unique<FakeWorkerGrabber>(
        m_below, m_workerDelay,
        [log](const QRect &area) {
            const std::lock_guard lock(log->mutex);
            log->calls.push_back({area, std::this_thread::get_id()});
        },
        [log] {
            const std::lock_guard lock(log->mutex);
            --log->alive;
        });
}

std::vector<FakeScreenGrabber::WorkerCall> FakeScreenGrabber::workerCalls() const
{
    const std::lock_guard lock(m_workerLog->mutex);
    return m_workerLog->calls;
}

int FakeScreenGrabber::workersAlive() const
{
    const std::lock_guard lock(m_workerLog->mutex);
    return m_workerLog->alive;
}

QImage FakeScreenGrabber::answer(const QRect &area, const QColor &color)
{
    // A failure or an empty area both give a null image with a warning.
    if (m_fails || area.isEmpty()) {
        qCWarning(lcPlatform) << "FakeScreenGrabber: no image, as scripted";
        return {};
    }
    QImage image(area.size(), QImage::Format_RGB32);
    image.fill(color);
    return image;
}

} // namespace platform
