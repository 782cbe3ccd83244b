#include "platform/LargeBufferAllocator.h"

#include <cstdlib>
#include <mutex>
#include <sys/mman.h>
#include <vector>

namespace platform {

namespace {

constexpr std::size_t kHugePage = std::size_t(2) << 20;
// What freed buffers may keep of memory: about four float images of a 1920 x 1080 display.
// Images from this size on come from the kept buffers: a picture of a few hundred pixels a side made each frame
// would otherwise fault in its memory each time, which costs more than drawing it.
constexpr std::size_t kPooledImage = std::size_t(256) << 10;
constexpr std::size_t kKeptBytes = std::size_t(144) << 20;

struct KeptBuffer
{
    void *buffer;
    std::size_t bytes;
};

struct Kept
{
    std::mutex mutex;
    std::vector<KeptBuffer> buffers;
    std::size_t bytes = 0;
};

Kept &kept()
{
    static Kept *k = new Kept; // never destroyed: buffers may be freed by static destructors
    return *k;
}

std::size_t rounded(std::size_t bytes)
{
    return (bytes + kHugePage - 1) / kHugePage * kHugePage;
}

struct LargeImagePixels
{
    void *buffer;
    std::size_t bytes;
};

void freeLargeImagePixels(void *info)
{
    auto *pixels = static_cast<LargeImagePixels *>(info);
    freeLargeBuffer(pixels->buffer, pixels->bytes);
    delete pixels;
}

} // namespace

void *allocateLargeBuffer(std::size_t bytes)
{
    const std::size_t size = rounded(bytes);
    {
        Kept &k = kept();
        const std::lock_guard lock(k.mutex);
        for (auto it = k.buffers.begin(); it != k.buffers.end(); ++it) {
            if (it->bytes == size) {
                void *buffer = it->buffer;
                k.bytes -= size;
                k.buffers.erase(it);
                return buffer;
            }
        }
    }
    void *buffer = std::aligned_alloc(kHugePage, size);
    if (!buffer)
        throw std::bad_alloc();
    ::madvise(buffer, size, MADV_HUGEPAGE); // advice only: without it the buffer works with small pages
    return buffer;
}

void freeLargeBuffer(void *buffer, std::size_t bytes) noexcept
{
    if (!buffer)
        return;
    const std::size_t size = rounded(bytes);
    Kept &k = kept();
    {
        const std::lock_guard lock(k.mutex);
        if (k.bytes + size <= kKeptBytes) {
            try {
                k.buffers.push_back({buffer, size});
                k.bytes += size;
                return;
            } catch (const std::bad_alloc &) {
            }
        }
    }
    std::free(buffer);
}

QImage allocateLargeImage(QSize size, QImage::Format format)
{
    if (size.isEmpty())
        return {};
    const int depth = QImage::toPixelFormat(format).bitsPerPixel();
    const qsizetype bytesPerLine = (qsizetype(size.width()) * depth + 31) / 32 * 4;
    const std::size_t bytes = std::size_t(bytesPerLine) * std::size_t(size.height());
    if (bytes < kPooledImage || bytes / std::size_t(size.height()) != std::size_t(bytesPerLine))
        return QImage(size, format);
    try {
        auto *pixels = new LargeImagePixels{allocateLargeBuffer(bytes), bytes};
        QImage image(static_cast<uchar *>(pixels->buffer), size.width(), size.height(), bytesPerLine, format,
                     freeLargeImagePixels, pixels);
        if (image.isNull())
            freeLargeImagePixels(pixels);
        return image;
    } catch (const std::bad_alloc &) {
        return {};
    }
}

} // namespace platform
