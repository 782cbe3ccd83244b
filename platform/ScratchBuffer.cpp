#include "platform/ScratchBuffer.h"

#include <algorithm>
#include <new>
#include <vector>

namespace platform {

namespace {

constexpr std::size_t kMaxSpareBytes = std::size_t(96) << 20; // a few display-sized buffers at most
constexpr int kMaxSide = 1 << 15;

struct Spare
{
    std::unique_ptr<unsigned char[]> memory;
    std::size_t capacity = 0;
};

std::vector<Spare> &spares()
{
    thread_local std::vector<Spare> kept;
    return kept;
}

} // namespace

ScratchBuffer::ScratchBuffer(QSize size)
{
    if (size.isEmpty() || size.width() > kMaxSide || size.height() > kMaxSide)
        return;
    const std::size_t needed = std::size_t(size.width()) * std::size_t(size.height()) * 4;
    std::vector<Spare> &kept = spares();
    // The smallest spare that holds the picture.
    auto best = kept.end();
    for (auto it = kept.begin(); it != kept.end(); ++it) {
        if (it->capacity >= needed && (best == kept.end() || it->capacity < best->capacity))
            best = it;
    }
    if (best != kept.end()) {
        m_memory = std::move(best->memory);
        m_capacity = best->capacity;
        kept.erase(best);
    } else {
        // The biggest spare is too small: it makes way for this buffer, which serves its size too from now on, so
        // pictures that grow a little each frame (a stroke's area) keep one spare instead of one per size.
        const auto biggest = std::max_element(kept.begin(), kept.end(),
                                              [](const Spare &a, const Spare &b) { return a.capacity < b.capacity; });
        if (biggest != kept.end())
            kept.erase(biggest);
        m_memory.reset(new (std::nothrow) unsigned char[needed]);
        if (!m_memory)
            return;
        m_capacity = needed;
    }
    m_image =
        QImage(m_memory.get(), size.width(), size.height(), size.width() * 4, QImage::Format_ARGB32_Premultiplied);
    m_image.fill(Qt::transparent);
}

ScratchBuffer::~ScratchBuffer()
{
    m_image = QImage();
    if (!m_memory)
        return;
    std::vector<Spare> &kept = spares();
    kept.push_back(Spare{std::move(m_memory), m_capacity});
    // Beyond the limit the smallest spares go first: the big ones are the costly ones to take again.
    std::sort(kept.begin(), kept.end(), [](const Spare &a, const Spare &b) { return a.capacity > b.capacity; });
    std::size_t total = 0;
    auto keep = kept.begin();
    for (; keep != kept.end() && total + keep->capacity <= kMaxSpareBytes; ++keep)
        total += keep->capacity;
    kept.erase(keep, kept.end());
}

void ScratchBuffer::releaseSpares()
{
    spares().clear();
}

} // namespace platform
