#pragma once

#include "platform/WindowSurface.h"
#include "platform/linux/XcbShmImages.h"

#include <QAbstractNativeEventFilter>
#include <QImage>
#include <QPainter>

#include <cstdint>
#include <memory>
#include <vector>

struct xcb_connection_t;

namespace platform {

/// Puts frames onto a 32-bit window through the X server's shared memory, one request an area and no round trip: a
/// frame is painted into one of two kept segments while the server may still read the other. A segment is painted
/// again only once the server has handled a later request: any event it sent since carries that request's number
/// (the pointer's motion does while a stroke is drawn), else a round trip tells. The server reads a segment while it
/// handles the put, as Qt's own backing store relies on. Each segment keeps its painter, since setting one up costs
/// as much as a small frame's paint. Frames go on Qt's connection, after whatever Qt put before them. Main thread
/// only.
class XcbWindowSurface final : public WindowSurface, private QAbstractNativeEventFilter
{
public:
    /// The largest picture a frame may take (bytes); a larger frame goes through the backing store.
    static constexpr std::size_t kMaxBytes = 4 * 1024 * 1024;

    /// Null, with a line saying why, when the server shares no memory with us or the window is not 32 bits deep.
    [[nodiscard]] static std::unique_ptr<XcbWindowSurface> create(xcb_connection_t *connection, std::uint32_t window);
    XcbWindowSurface(xcb_connection_t *connection, std::uint32_t window);
    ~XcbWindowSurface() override;
    XcbWindowSurface(const XcbWindowSurface &) = delete;
    XcbWindowSurface &operator=(const XcbWindowSurface &) = delete;

    [[nodiscard]] QPainter *beginFrame(const QRect &bounds, qreal ratio) override;
    void endFrame(const QRegion &areas) override;

    /// Segments the server may still be reading.
    [[nodiscard]] int segmentsBeingRead() const;

private:
    struct Buffer
    {
        std::shared_ptr<XcbShmImages::Segment> segment;
        QImage picture;                    // over the whole segment, kept with its paint engine from frame to frame
        std::unique_ptr<QPainter> painter; // on the picture, kept from frame to frame; ends before the picture goes
        bool beingRead = false;
        std::uint32_t lastPut = 0; // the number of the last request that reads it
    };

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;
    /// Marks as read the buffers whose puts the server handled by request `handled`.
    void handledUpTo(std::uint32_t handled);

    xcb_connection_t *m_connection = nullptr; // not owned: Qt's
    std::uint32_t m_window = 0;
    std::uint32_t m_gc = 0;
    std::vector<Buffer> m_buffers;
    Buffer *m_painting = nullptr; // the buffer of the frame begun, until it is put
    QRect m_bounds;
};

} // namespace platform
