#pragma once

#include <QtGlobal>

#include <csignal>
#include <sys/resource.h>

/// Lets no file grow past `bytes` while it lives, as a disk that fills up does: a write beyond it fails (EFBIG), part
/// of it written first, without privileges or a file system of the test's own. The signal that would end the process
/// meanwhile is ignored. It holds for the whole process, every thread's writes.
class FileSizeLimit final
{
public:
    explicit FileSizeLimit(qint64 bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

    /// Set, with the signal ignored.
    [[nodiscard]] bool isSet() const { return m_set; }

private:
    struct rlimit m_old = {};
    struct sigaction m_oldAction = {};
    bool m_set = false;
};
