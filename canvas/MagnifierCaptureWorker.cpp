/*
 * Each capture runs on a serial queue with a grabber used only there, and its result comes back to
 * the main thread through `finished`. At most one capture runs and at most one request waits.
 * `m_busy` and `m_waiting` are read and changed only on the main thread.
 */
#include "canvas/MagnifierCaptureWorker.h"

#include "platform/Dispatch.h"
#include "platform/ScreenGrabber.h"

std::unique_ptr<MagnifierCaptureWorker> MagnifierCaptureWorker::create(platform::ScreenGrabber &grabber,
                                                                       Deliver deliver)
{
    // The worker needs a grabber of its own because the caller's grabber stays in use on the main
    // thread.
    std::unique_ptr<platform::ScreenGrabber> own = grabber.grabberForWorker();
    if (!own)
        return nullptr;
    return std::make_unique<MagnifierCaptureWorker>(std::move(own), std::move(deliver));
}

MagnifierCaptureWorker::MagnifierCaptureWorker(std::unique_ptr<platform::ScreenGrabber> grabber, Deliver deliver)
    : m_grabber(std::move(grabber)), m_queue(platform::DispatchQueue::createSerial(QStringLiteral("magnifier"))),
      m_deliver(std::move(deliver))
{}

MagnifierCaptureWorker::~MagnifierCaptureWorker()
{
    // `m_life` goes first, so a delivery already queued on the main thread finds it expired. The
    // grabber goes last because the block on the queue still uses it.
    m_life.reset();
    m_queue.reset(); // waits for the capture that runs; its delivery is dropped
    m_grabber.reset();
}

void MagnifierCaptureWorker::request(const QRectF &rect, Capture capture)
{
    if (m_busy) {
        m_waiting = Request{rect, std::move(capture)};
        return;
    }
    start(Request{rect, std::move(capture)});
}

void MagnifierCaptureWorker::start(Request request)
{
    m_busy = true;
    // The block holds a raw grabber pointer and `this`. Only the main-thread hop checks `life`,
    // and the destructor's order keeps the grabber alive until the queue is done.
    m_queue->async([grabber = m_grabber.get(), life = std::weak_ptr<int>(m_life), this, request = std::move(request)] {
        const QImage image = request.capture(*grabber);
        platform::DispatchQueue::main().async([life, this, image, rect = request.rect] {
            if (!life.expired())
                finished(image, rect);
        });
    });
}

void MagnifierCaptureWorker::finished(const QImage &image, const QRectF &rect)
{
    // Busy is cleared before `start`, which sets it again when a waiting request exists. If
    // `m_deliver` calls `request`, that request therefore waits while the next capture runs.
    m_busy = false;
    // The next capture starts before this one is shown: they overlap.
    if (m_waiting) {
        Request next = std::move(*m_waiting);
        m_waiting.reset();
        start(std::move(next));
    }
    m_deliver(image, rect);
}
