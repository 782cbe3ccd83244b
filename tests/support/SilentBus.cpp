/*
 * Listens on a Unix socket and never answers, so a bus client that connects blocks in its
 * handshake. takeClientsRequest() must run first; the other two checks peek at the connection it
 * accepted without consuming data.
 */
#include "tests/support/SilentBus.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

SilentBus::SilentBus()
{
    const QByteArray path = QFile::encodeName(m_folder.path() + QStringLiteral("/bus"));
    sockaddr_un address{};
    // The path must leave room for the terminating NUL of the zero-filled address; otherwise
    // address() stays empty.
    if (!m_folder.isValid() || size_t(path.size()) >= sizeof(address.sun_path))
        return;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    m_listening = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listening >= 0 && ::bind(m_listening, reinterpret_cast<const sockaddr *>(&address), sizeof(address)) == 0 &&
        ::listen(m_listening, 16) == 0)
        m_address = "unix:path=" + path;
}

SilentBus::~SilentBus()
{
    for (const int fd : {m_client, m_listening}) {
        if (fd >= 0)
            ::close(fd);
    }
}

bool SilentBus::takeClientsRequest()
{
    pollfd ready{m_listening, POLLIN, 0};
    if (m_listening < 0 || ::poll(&ready, 1, 20000) != 1 ||
        (m_client = ::accept4(m_listening, nullptr, nullptr, SOCK_CLOEXEC)) < 0)
        return false;
    QByteArray said;
    // A D-Bus client opens with a NUL byte and an AUTH line ended by CRLF; reading stops once that
    // line is whole.
    while (!said.contains("AUTH") || !said.endsWith("\r\n")) {
        pollfd incoming{m_client, POLLIN, 0};
        char buffer[256];
        if (::poll(&incoming, 1, 20000) != 1)
            return false;
        const ssize_t n = ::read(m_client, buffer, sizeof buffer);
        if (n <= 0)
            return false;
        said.append(buffer, n);
    }
    return true;
}

bool SilentBus::clientWaits() const
{
    char byte = 0;
    // A non-blocking peek that finds nothing (EAGAIN) means the peer is open and silent; data sent
    // or end of file makes this false.
    return m_client >= 0 && ::recv(m_client, &byte, 1, MSG_PEEK | MSG_DONTWAIT) < 0 &&
           (errno == EAGAIN || errno == EWOULDBLOCK);
}

bool SilentBus::clientHungUp() const
{
    char byte = 0;
    return m_client >= 0 && ::recv(m_client, &byte, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
}
