#pragma once

#include <QImage>
#include <QRect>

#include <cstdint>
#include <memory>
#include <vector>

struct xcb_connection_t;

namespace platform {

/// Pictures of drawables read through the X server's shared memory: the server writes the pixels straight into
/// segments this program keeps mapped for the next reads, instead of sending them through the socket (a magnifier
/// refreshed thirty times a second reads millions of pixels a frame). A picture handed out keeps its segment until
/// its last copy is gone; a read while every kept segment is still shown gets no segment and goes the plain way.
/// Used on the thread of the connection's grabber only; the pictures may live and die on any thread.
class XcbShmImages final
{
public:
    /// A shared-memory segment both this program and the server have mapped; the server lets go of it by
    /// `xcb_shm_detach`, this program when the last holder is gone.
    struct Segment
    {
        Segment(std::uint32_t id, void *address, std::size_t size) : id(id), address(address), size(size) {}
        ~Segment();
        Segment(const Segment &) = delete;
        Segment &operator=(const Segment &) = delete;

        std::uint32_t id;
        void *address;
        std::size_t size;
    };

    /// A read under way: `segment` is null when none could take it.
    struct Request
    {
        std::shared_ptr<Segment> segment;
        unsigned int sequence = 0;
        QRect rect;
    };

    /// Null, with a line saying why, when the server offers no shared memory or runs on another machine.
    [[nodiscard]] static std::unique_ptr<XcbShmImages> create(xcb_connection_t *connection);
    /// Whether the server can share memory with this program; else a line saying why, naming `who`.
    [[nodiscard]] static bool serverShares(xcb_connection_t *connection, const char *who);
    /// A new segment of at least `bytes` that the server has attached (a round trip); null, with a line naming
    /// `who`, when none could be made.
    [[nodiscard]] static std::shared_ptr<Segment> attach(xcb_connection_t *connection, std::size_t bytes,
                                                         const char *who);
    explicit XcbShmImages(xcb_connection_t *connection);
    /// Lets the server go of the segments: the connection must still be open.
    ~XcbShmImages();
    XcbShmImages(const XcbShmImages &) = delete;
    XcbShmImages &operator=(const XcbShmImages &) = delete;

    /// Asks for the pixels of `rect` (the drawable's coordinates) in Z format; answered by `take`.
    [[nodiscard]] Request request(std::uint32_t drawable, const QRect &rect);
    /// The pixels a request asked for, 32 bits a pixel, its memory the segment's; null when the server gave none or
    /// the request had no segment. Premultiplied with alpha, else opaque (the byte above 24-bit colour set).
    [[nodiscard]] QImage take(const Request &request, bool withAlpha);

    /// Segments kept, shown or free.
    [[nodiscard]] int segmentCount() const { return int(m_segments.size()); }

private:
    [[nodiscard]] std::shared_ptr<Segment> segmentFor(std::size_t bytes);
    void drop(const std::shared_ptr<Segment> &segment);

    xcb_connection_t *m_connection = nullptr; // not owned
    std::vector<std::shared_ptr<Segment>> m_segments;
};

} // namespace platform
