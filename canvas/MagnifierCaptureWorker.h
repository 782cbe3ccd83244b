#pragma once

#include <QImage>
#include <QRectF>

#include <functional>
#include <memory>
#include <optional>

namespace platform {
class DispatchQueue;
class ScreenGrabber;
} // namespace platform

/// Takes the live glass's captures on a thread of its own with a grabber of its own, one at a time, so that the
/// next capture runs while the main thread scales and paints the last one. A request made while a capture runs
/// waits, and a newer one replaces it. Each finished capture goes to `deliver` on the main thread, unless the worker
/// is gone by then. Main thread; destroying the worker waits for the capture that runs.
class MagnifierCaptureWorker final
{
public:
    /// Pixels from the grabber it is given; runs on the worker's thread, so it holds only values.
    using Capture = std::function<QImage(platform::ScreenGrabber &)>;
    /// The capture and the rectangle it was asked for.
    using Deliver = std::function<void(const QImage &, const QRectF &)>;

    /// Null when the grabber offers none for a worker.
    [[nodiscard]] static std::unique_ptr<MagnifierCaptureWorker> create(platform::ScreenGrabber &grabber,
                                                                        Deliver deliver);
    MagnifierCaptureWorker(std::unique_ptr<platform::ScreenGrabber> grabber, Deliver deliver);
    ~MagnifierCaptureWorker();
    MagnifierCaptureWorker(const MagnifierCaptureWorker &) = delete;
    MagnifierCaptureWorker &operator=(const MagnifierCaptureWorker &) = delete;

    void request(const QRectF &rect, Capture capture);
    [[nodiscard]] bool isCapturing() const { return m_busy; }

private:
    struct Request
    {
        QRectF rect;
        Capture capture;
    };
    void start(Request request);
    void finished(const QImage &image, const QRectF &rect);

    std::unique_ptr<platform::ScreenGrabber> m_grabber; // the queue's alone once made
    std::shared_ptr<platform::DispatchQueue> m_queue;
    Deliver m_deliver;
    bool m_busy = false;
    std::optional<Request> m_waiting;
    std::shared_ptr<int> m_life = std::make_shared<int>(0); // deliveries after the worker is gone are dropped
};
