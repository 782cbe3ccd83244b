#pragma once

#include <QImage>
#include <QSize>

#include <cstddef>
#include <memory>

namespace platform {

/// A cleared premultiplied ARGB picture a repaint composes apart, on memory kept from one repaint to the next: a
/// display-sized buffer freshly taken from the system costs a page fault every 4 KB, on each thread that paints into
/// it, every frame. The memory goes back to the thread's spares when the buffer ends. Per thread.
class ScratchBuffer final
{
public:
    explicit ScratchBuffer(QSize size);
    ~ScratchBuffer();
    ScratchBuffer(const ScratchBuffer &) = delete;
    ScratchBuffer &operator=(const ScratchBuffer &) = delete;

    /// Null when the memory could not be had. Valid while this buffer lives: copy it to keep the pixels.
    [[nodiscard]] QImage &image() { return m_image; }

    /// Frees this thread's spare memory (when what needed it, such as the flashlight, is over).
    static void releaseSpares();

private:
    std::unique_ptr<unsigned char[]> m_memory;
    std::size_t m_capacity = 0;
    QImage m_image;
};

} // namespace platform
