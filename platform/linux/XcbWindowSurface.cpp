/*
 * Paints frames through QPainter into shared-memory pictures and copies them onto a 32-bit window
 * with one shared-memory put per rectangle, never waiting for a reply in the usual case. create()
 * checks that the server shares memory and that the window is 32 bits deep. beginFrame() picks a
 * buffer the server is not reading, grows its segment if needed, and returns that buffer's kept
 * painter. endFrame() puts only the buffer from the last beginFrame(), so the two calls must
 * alternate. A buffer becomes free again through handledUpTo(), which is fed the request number of
 * each event Qt reads, or after a forced round trip.
 */
#include "platform/linux/XcbWindowSurface.h"

#include "platform/PlatformLog.h"

#include <QCoreApplication>

#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>

namespace platform {

namespace {

constexpr int kBuffers = 2;      // one the server may still read, one to paint
constexpr int kPictureStep = 64; // pictures grow in steps of pixels, so a frame a little larger fits the last one
constexpr const char *kWho = "WindowSurface";

struct FreeDeleter
{
    void operator()(void *p) const { std::free(p); }
};
template <class T> using Reply = std::unique_ptr<T, FreeDeleter>;

} // namespace

std::unique_ptr<XcbWindowSurface> XcbWindowSurface::create(xcb_connection_t *connection, std::uint32_t window)
{
    if (!connection || !window || !XcbShmImages::serverShares(connection, kWho))
        return nullptr;
    const Reply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr));
    if (!geometry) {
        qCInfo(lcPlatform) << "WindowSurface: the window is gone; it paints through its backing store";
        return nullptr;
    }
    if (geometry->depth != 32) {
        qCInfo(lcPlatform) << "WindowSurface: a window" << int(geometry->depth)
                           << "bits deep paints through its backing store";
        return nullptr;
    }
    return std::make_unique<XcbWindowSurface>(connection, window);
}

XcbWindowSurface::XcbWindowSurface(xcb_connection_t *connection, std::uint32_t window)
    : m_connection(connection), m_window(window)
{
    m_gc = xcb_generate_id(m_connection);
    // A context with no values given: the puts use its defaults.
    xcb_create_gc(m_connection, m_gc, m_window, 0, nullptr);
    m_buffers.resize(kBuffers);
    // Every event Qt reads passes through nativeEventFilter, which is what frees buffers between
    // frames.
    QCoreApplication::instance()->installNativeEventFilter(this);
}

XcbWindowSurface::~XcbWindowSurface()
{
    if (!QCoreApplication::instance())
        return; // Qt's connection is closed: the server let go of everything with it
    QCoreApplication::instance()->removeNativeEventFilter(this);
    // Requests are read in order: a segment detached after its put has been read by then.
    for (const Buffer &buffer : m_buffers) {
        if (buffer.segment)
            xcb_shm_detach(m_connection, buffer.segment->id);
    }
    xcb_free_gc(m_connection, m_gc);
    xcb_flush(m_connection);
}

QPainter *XcbWindowSurface::beginFrame(const QRect &bounds, qreal ratio)
{
    m_painting = nullptr;
    // Over the limit goes back to the caller: 1024×1024 takes exactly kMaxBytes and is allowed,
    // while 1025×1024 gives null.
    if (bounds.isEmpty() || std::size_t(bounds.width()) * std::size_t(bounds.height()) * 4 > kMaxBytes)
        return nullptr;
    const auto fits = [&](const Buffer &buffer) {
        return buffer.picture.width() >= bounds.width() && buffer.picture.height() >= bounds.height();
    };
    Buffer *free = nullptr;
    // The first free buffer is taken, then replaced by any later free one that fits, so a fitting
    // buffer wins over growing one.
    for (Buffer &buffer : m_buffers) {
        // A free one large enough, else the first free one, made larger.
        if (!buffer.beingRead && (!free || fits(buffer)))
            free = &buffer;
    }
    if (!free) {
        // No event came since the last two frames: ask the server how far it got, once.
        const xcb_get_input_focus_cookie_t cookie = xcb_get_input_focus(m_connection);
        // Once the reply is in, the server has handled every earlier put, so handledUpTo frees
        // every buffer and the front one is free.
        std::free(xcb_get_input_focus_reply(m_connection, cookie, nullptr));
        handledUpTo(cookie.sequence);
        free = &m_buffers.front();
    }
    if (!fits(*free)) {
        // Rounds up to the next step: 130 becomes 192, and 128 stays 128.
        const auto stepUp = [](int pixels) { return (pixels + kPictureStep - 1) / kPictureStep * kPictureStep; };
        // The larger of frame and picture, so a buffer never shrinks and still fits the larger
        // frames it held before.
        int width = stepUp(std::max(bounds.width(), free->picture.width()));
        int height = stepUp(std::max(bounds.height(), free->picture.height()));
        // The exact frame size fits, since it passed the same limit on entry.
        if (std::size_t(width) * std::size_t(height) * 4 > kMaxBytes) {
            width = bounds.width();
            height = bounds.height();
        }
        // The painter ends before the image it paints on, and the image goes before the segment
        // its pixels live in is detached.
        free->painter.reset();
        free->picture = QImage();
        if (free->segment)
            xcb_shm_detach(m_connection, free->segment->id);
        free->segment = XcbShmImages::attach(m_connection, std::size_t(width) * std::size_t(height) * 4, kWho);
        if (!free->segment)
            return nullptr;
        // The stride is the width times 4 bytes, so the image covers the whole segment.
        free->picture = QImage(static_cast<uchar *>(free->segment->address), width, height, width * 4,
                               QImage::Format_ARGB32_Premultiplied);
    }
    if (free->picture.devicePixelRatio() != ratio) {
        // The painter is made again so that it paints at the new ratio.
        free->painter.reset();
        free->picture.setDevicePixelRatio(ratio);
    }
    if (!free->painter)
        free->painter = std::make_unique<QPainter>(&free->picture);
    m_painting = free;
    m_bounds = bounds;
    return free->painter.get();
}

void XcbWindowSurface::endFrame(const QRegion &areas)
{
    Buffer *buffer = std::exchange(m_painting, nullptr);
    if (!buffer)
        return;
    const QRegion put = areas & m_bounds;
    if (put.isEmpty())
        return;
    const QImage &picture = buffer->picture;
    // The source offset is relative to the frame, the destination is in window coordinates: with
    // bounds at (100,50), area (120,60) reads the picture at (20,10).
    for (const QRect &area : put) {
        // Only the last put's number is kept: the server handles requests in order, so handling it
        // means the earlier puts were handled too.
        buffer->lastPut =
            xcb_shm_put_image(m_connection, m_window, m_gc, uint16_t(picture.width()), uint16_t(picture.height()),
                              uint16_t(area.x() - m_bounds.x()), uint16_t(area.y() - m_bounds.y()),
                              uint16_t(area.width()), uint16_t(area.height()), int16_t(area.x()), int16_t(area.y()), 32,
                              XCB_IMAGE_FORMAT_Z_PIXMAP, 0, buffer->segment->id, 0)
                .sequence;
    }
    buffer->beingRead = true;
    xcb_flush(m_connection);
}

int XcbWindowSurface::segmentsBeingRead() const
{
    return int(std::count_if(m_buffers.begin(), m_buffers.end(), [](const Buffer &b) { return b.beingRead; }));
}

bool XcbWindowSurface::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType == "xcb_generic_event_t")
        handledUpTo(static_cast<const xcb_generic_event_t *>(message)->full_sequence);
    return false;
}

void XcbWindowSurface::handledUpTo(std::uint32_t handled)
{
    for (Buffer &buffer : m_buffers) {
        // Request numbers wrap around: their difference tells which came first.
        if (buffer.beingRead && std::int32_t(handled - buffer.lastPut) >= 0)
            buffer.beingRead = false;
    }
}

} // namespace platform
