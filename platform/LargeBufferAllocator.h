#pragma once

#include <QImage>
#include <QSize>

#include <cstddef>
#include <new>

namespace platform {

/// A buffer of at least `bytes` on huge pages; a recently freed one of the same size is handed out again, so that a
/// filter run after run does not fault in and clear fresh memory each time.
void *allocateLargeBuffer(std::size_t bytes);
void freeLargeBuffer(void *buffer, std::size_t bytes) noexcept;

/// An image whose pixels, once they take 256 KiB or more, come from allocateLargeBuffer and go back to it with the
/// image's last copy. Its pixels are not cleared. Null when the memory cannot be had.
[[nodiscard]] QImage allocateLargeImage(QSize size, QImage::Format format);

/// Buffers of 2 MiB and more come from allocateLargeBuffer. A display-sized float image otherwise costs thousands
/// of page faults each time it is made, which was most of a filter's time.
template <typename T> struct LargeBufferAllocator
{
    using value_type = T;
    static constexpr std::size_t kHugePage = std::size_t(2) << 20;

    LargeBufferAllocator() = default;
    template <typename U> LargeBufferAllocator(const LargeBufferAllocator<U> &) noexcept {}

    T *allocate(std::size_t n)
    {
        const std::size_t bytes = n * sizeof(T);
        if (bytes < kHugePage)
            return static_cast<T *>(::operator new(bytes));
        return static_cast<T *>(allocateLargeBuffer(bytes));
    }

    void deallocate(T *p, std::size_t n) noexcept
    {
        if (n * sizeof(T) < kHugePage)
            ::operator delete(p);
        else
            freeLargeBuffer(p, n * sizeof(T));
    }

    template <typename U> bool operator==(const LargeBufferAllocator<U> &) const noexcept { return true; }
};

} // namespace platform
