/*
 * Lowers the soft RLIMIT_FSIZE to the given bytes with SIGXFSZ ignored, and the destructor
 * restores the old limit and the old handler. The hard limit is kept. If reading the old limit or
 * ignoring the signal fails, no limit is set.
 */
#include "tests/support/FileSizeLimit.h"

FileSizeLimit::FileSizeLimit(qint64 bytes)
{
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    if (::getrlimit(RLIMIT_FSIZE, &m_old) != 0 || ::sigaction(SIGXFSZ, &ignore, &m_oldAction) != 0)
        return;
    struct rlimit limit = m_old;
    limit.rlim_cur = rlim_t(bytes);
    m_set = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

FileSizeLimit::~FileSizeLimit()
{
    if (m_set)
        ::setrlimit(RLIMIT_FSIZE, &m_old);
    ::sigaction(SIGXFSZ, &m_oldAction, nullptr);
}
