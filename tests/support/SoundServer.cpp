/*
 * Speaks just enough of the sound server's native protocol to let clients connect, from a thread
 * of its own. The thread polls the listening socket, a wake pipe and each client; the mutex guards
 * the flags the test sets and the counts it reads, and a byte on the pipe makes the thread reread
 * them.
 */
#include "tests/support/SoundServer.h"

#include <QFile>
#include <QtEndian>

#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace {

// The sound server's native protocol: a packet is a header of five big-endian 32-bit numbers (the length of what
// follows first) and tagged values; a request begins with its command and its tag, each a 'L' and a number.
constexpr int kHeader = 20;
constexpr quint32 kControlChannel = 0xffffffff;
constexpr quint32 kReply = 2;
constexpr quint32 kAuth = 8;
constexpr quint32 kSetClientName = 9;
constexpr quint32 kProtocolVersion = 35; // without shared memory

// Five bytes: 'L' and the value big-endian, so number(35) is 'L' 00 00 00 23.
QByteArray number(quint32 value)
{
    QByteArray tagged(5, 'L');
    qToBigEndian(value, tagged.data() + 1);
    return tagged;
}

QByteArray packet(const QByteArray &values)
{
    QByteArray header(kHeader, '\0');
    qToBigEndian(quint32(values.size()), header.data());
    qToBigEndian(kControlChannel, header.data() + 4);
    return header + values;
}

struct Client
{
    int fd = -1;
    QByteArray received;
};

/// Answers every whole request `client` has sent; true when one let it in.
bool answer(Client &client)
{
    bool letIn = false;
    while (client.received.size() >= kHeader) {
        const int length = int(qFromBigEndian<quint32>(client.received.constData()));
        // A partial packet stays in `received` until more bytes arrive; only whole packets are
        // taken out.
        if (client.received.size() < kHeader + length)
            break;
        const QByteArray request = client.received.mid(kHeader, length);
        client.received.remove(0, kHeader + length);
        // Shorter or untagged requests, and commands other than these two, are dropped without a
        // reply.
        if (request.size() < 10 || request.at(0) != 'L' || request.at(5) != 'L')
            continue;
        const quint32 command = qFromBigEndian<quint32>(request.constData() + 1);
        const quint32 tag = qFromBigEndian<quint32>(request.constData() + 6);
        QByteArray reply;
        // An auth request with tag 7 gets a 35-byte reply: 20 of header with length 15, then 'L'
        // 2, 'L' 7 and 'L' 35.
        if (command == kAuth)
            reply = packet(number(kReply) + number(tag) + number(kProtocolVersion));
        else if (command == kSetClientName)
            reply = packet(number(kReply) + number(tag) + number(0)); // the client's index
        else
            continue;
        letIn = letIn || command == kSetClientName;
        (void)::send(client.fd, reply.constData(), size_t(reply.size()), MSG_NOSIGNAL);
    }
    return letIn;
}

} // namespace

SoundServer::SoundServer(bool answering) : m_answering(answering)
{
    const QByteArray path = QFile::encodeName(m_folder.path() + QStringLiteral("/native"));
    sockaddr_un address{};
    if (!m_folder.isValid() || size_t(path.size()) >= sizeof(address.sun_path) || ::pipe2(m_wake, O_CLOEXEC) != 0)
        return;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    m_listening = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listening < 0 || ::bind(m_listening, reinterpret_cast<const sockaddr *>(&address), sizeof(address)) != 0 ||
        ::listen(m_listening, 16) != 0)
        return;
    m_address = "unix:" + path;
    // Started last, once every descriptor it polls exists; after an earlier failure address()
    // stays empty and nothing serves.
    m_thread = std::thread([this] { serve(); });
}

SoundServer::~SoundServer()
{
    {
        const std::lock_guard lock(m_mutex);
        m_ending = true;
    }
    // The flag is set before the wake byte so the woken thread leaves its loop; descriptors close
    // only after the join, while nothing polls them.
    if (m_thread.joinable()) {
        (void)::write(m_wake[1], "e", 1);
        m_thread.join();
    }
    for (const int fd : {m_listening, m_wake[0], m_wake[1]}) {
        if (fd >= 0)
            ::close(fd);
    }
}

void SoundServer::setAnswering(bool answering)
{
    {
        const std::lock_guard lock(m_mutex);
        m_answering = answering;
    }
    (void)::write(m_wake[1], "a", 1);
}

int SoundServer::clientsConnected() const
{
    const std::lock_guard lock(m_mutex);
    return m_connected;
}

int SoundServer::clientsLetIn() const
{
    const std::lock_guard lock(m_mutex);
    return m_letIn;
}

void SoundServer::serve()
{
    std::vector<Client> clients;
    for (;;) {
        bool answering = false;
        {
            const std::lock_guard lock(m_mutex);
            if (m_ending)
                break;
            answering = m_answering;
            // Published on each pass, so the count is as of the thread's latest wake.
            m_connected = int(clients.size());
        }
        // Silent, the clients' requests stay unread; a client that hangs up is seen all the same.
        std::vector<pollfd> ready{{m_listening, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        for (const Client &client : clients)
            ready.push_back({client.fd, short(answering ? POLLIN : 0), 0});
        // A failed poll, such as one cut short by a signal, starts the pass again.
        if (::poll(ready.data(), ready.size(), -1) < 0)
            continue;
        // The wake bytes are drained so the pipe does not stay readable and keep poll returning at
        // once.
        if (ready[1].revents & POLLIN) {
            char drained[16];
            (void)::read(m_wake[0], drained, sizeof drained);
        }
        // Walked from the end so erasing clients[i] only shifts entries already handled, keeping
        // ready[2 + i] matched to clients[i].
        for (size_t i = clients.size(); i-- > 0;) {
            const short happened = ready[2 + i].revents;
            // With data pending the read decides: it returns 0 only after the peer has closed and
            // its data is drained.
            bool gone = (happened & (POLLHUP | POLLERR)) && !(happened & POLLIN);
            if (happened & POLLIN) {
                char buffer[4096];
                const ssize_t n = ::read(clients[i].fd, buffer, sizeof buffer);
                gone = n <= 0;
                if (!gone) {
                    clients[i].received.append(buffer, int(n));
                    if (answer(clients[i])) {
                        const std::lock_guard lock(m_mutex);
                        ++m_letIn;
                    }
                }
            }
            if (gone) {
                ::close(clients[i].fd);
                clients.erase(clients.begin() + std::ptrdiff_t(i));
            }
        }
        // Accepted after the loop, so the new client is not in this pass's poll set and the
        // indexes above stay aligned.
        if (ready[0].revents & POLLIN) {
            if (const int fd = ::accept4(m_listening, nullptr, nullptr, SOCK_CLOEXEC); fd >= 0)
                clients.push_back({fd, {}});
        }
    }
    for (const Client &client : clients)
        ::close(client.fd);
}
