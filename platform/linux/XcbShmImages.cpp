#include "platform/linux/XcbShmImages.h"

#include "platform/PlatformLog.h"

#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <atomic>
#include <cstdlib>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/socket.h>

namespace platform {

namespace {

constexpr int kMaxSegments = 4;                  // a glass shows one picture, holds one and reads the next
constexpr std::size_t kSegmentStep = 256 * 1024; // segments grow in steps: a hole that grows a little reuses them

struct FreeDeleter
{
    void operator()(void *p) const { std::free(p); }
};
template <class T> using Reply = std::unique_ptr<T, FreeDeleter>;

// Shared memory names the same pages only on the server's own machine: elsewhere an id may name other memory.
bool serverIsLocal(xcb_connection_t *c)
{
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    return getsockname(xcb_get_file_descriptor(c), reinterpret_cast<sockaddr *>(&address), &length) == 0 &&
           address.ss_family == AF_UNIX;
}

} // namespace

XcbShmImages::Segment::~Segment()
{
    shmdt(address);
}

bool XcbShmImages::serverShares(xcb_connection_t *connection, const char *who)
{
    const xcb_query_extension_reply_t *extension = xcb_get_extension_data(connection, &xcb_shm_id);
    if (!extension || !extension->present) {
        qCInfo(lcPlatform).nospace() << who << ": the X server has no shared memory; pictures come through the socket";
        return false;
    }
    if (!serverIsLocal(connection)) {
        qCInfo(lcPlatform).nospace() << who << ": the X server runs elsewhere; pictures come through the socket";
        return false;
    }
    return true;
}

std::unique_ptr<XcbShmImages> XcbShmImages::create(xcb_connection_t *connection)
{
    if (!serverShares(connection, "ScreenGrabber"))
        return nullptr;
    return std::make_unique<XcbShmImages>(connection);
}

XcbShmImages::XcbShmImages(xcb_connection_t *connection) : m_connection(connection) {}

XcbShmImages::~XcbShmImages()
{
    for (const auto &segment : m_segments)
        xcb_shm_detach(m_connection, segment->id);
    xcb_flush(m_connection);
}

std::shared_ptr<XcbShmImages::Segment> XcbShmImages::attach(xcb_connection_t *connection, std::size_t bytes,
                                                            const char *who)
{
    const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (id < 0) {
        qCWarning(lcPlatform).nospace() << who << ": no shared memory of " << bytes
                                        << " bytes; this picture goes another way";
        return nullptr;
    }
    void *address = shmat(id, nullptr, 0);
    if (address == reinterpret_cast<void *>(-1)) {
        shmctl(id, IPC_RMID, nullptr);
        qCWarning(lcPlatform).nospace() << who << ": shared memory could not be mapped; this picture goes another way";
        return nullptr;
    }
    const xcb_shm_seg_t seg = xcb_generate_id(connection);
    const Reply<xcb_generic_error_t> error(
        xcb_request_check(connection, xcb_shm_attach_checked(connection, seg, uint32_t(id), 0)));
    // Once both sides have it mapped, the memory goes with the last of them to let go (this program's end
    // included).
    shmctl(id, IPC_RMID, nullptr);
    if (error) {
        shmdt(address);
        qCWarning(lcPlatform).nospace() << who << ": the X server did not take shared memory (error "
                                        << int(error->error_code) << "); this picture goes another way";
        return nullptr;
    }
    return std::make_shared<Segment>(seg, address, bytes);
}

void XcbShmImages::drop(const std::shared_ptr<Segment> &segment)
{
    xcb_shm_detach(m_connection, segment->id);
    std::erase(m_segments, segment);
}

std::shared_ptr<XcbShmImages::Segment> XcbShmImages::segmentFor(std::size_t bytes)
{
    std::shared_ptr<Segment> tooSmall;
    for (const auto &segment : m_segments) {
        // Only this thread hands segments out: one nobody else holds stays free until it is handed out again. The
        // fence orders the pixels' last reads by the picture's owner before this thread writes them again.
        if (segment.use_count() != 1)
            continue;
        std::atomic_thread_fence(std::memory_order_acquire);
        if (segment->size >= bytes)
            return segment;
        tooSmall = segment;
    }
    if (tooSmall)
        drop(tooSmall);
    else if (m_segments.size() >= kMaxSegments)
        return nullptr;
    std::shared_ptr<Segment> made =
        attach(m_connection, (bytes + kSegmentStep - 1) / kSegmentStep * kSegmentStep, "ScreenGrabber");
    if (made)
        m_segments.push_back(made);
    return made;
}

XcbShmImages::Request XcbShmImages::request(std::uint32_t drawable, const QRect &rect)
{
    Request request;
    request.rect = rect;
    if (rect.isEmpty())
        return request;
    request.segment = segmentFor(std::size_t(rect.width()) * std::size_t(rect.height()) * 4);
    if (!request.segment)
        return request;
    request.sequence =
        xcb_shm_get_image(m_connection, drawable, int16_t(rect.x()), int16_t(rect.y()), uint16_t(rect.width()),
                          uint16_t(rect.height()), ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP, request.segment->id, 0)
            .sequence;
    return request;
}

QImage XcbShmImages::take(const Request &request, bool withAlpha)
{
    if (!request.segment)
        return {};
    xcb_generic_error_t *error = nullptr;
    const Reply<xcb_shm_get_image_reply_t> reply(
        xcb_shm_get_image_reply(m_connection, xcb_shm_get_image_cookie_t{request.sequence}, &error));
    const Reply<xcb_generic_error_t> failure(error);
    const QRect &r = request.rect;
    const std::size_t length = std::size_t(r.width()) * std::size_t(r.height()) * 4;
    if (!reply || reply->size != length)
        return {};
    auto *pixels = static_cast<uchar *>(request.segment->address);
    if (!withAlpha) {
        // The server leaves the byte above a depth-24 pixel as the client drew it, often 0; Qt takes the byte of an
        // RGB32 pixel for its alpha in places, and such a window would turn black when composed.
        auto *words = reinterpret_cast<quint32 *>(pixels);
        for (std::size_t i = 0, n = length / 4; i < n; ++i)
            words[i] |= 0xff000000u;
    }
    return QImage(
        pixels, r.width(), r.height(), r.width() * 4,
        withAlpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32,
        [](void *held) { delete static_cast<std::shared_ptr<Segment> *>(held); },
        new std::shared_ptr<Segment>(request.segment));
}

} // namespace platform
