#pragma once

#include <QByteArray>
#include <QTemporaryDir>

#include <mutex>
#include <thread>

/// A sound server of the test's own, on a socket in a folder of its own (PULSE_SERVER=<address>). Silent, it takes
/// every connection into its queue and answers nothing, as a server that was stopped or is too busy does; answering,
/// it lets its clients in, those that waited meanwhile too (it answers the two requests a client waits for before it
/// counts as connected), and serves nothing else.
class SoundServer
{
public:
    explicit SoundServer(bool answering = false);
    ~SoundServer();
    SoundServer(const SoundServer &) = delete;
    SoundServer &operator=(const SoundServer &) = delete;

    /// "unix:<path>"; empty when the socket could not be made.
    [[nodiscard]] QByteArray address() const { return m_address; }
    void setAnswering(bool answering);
    /// Clients connected now, let in or not; those that hung up do not count.
    [[nodiscard]] int clientsConnected() const;
    /// Clients let in so far.
    [[nodiscard]] int clientsLetIn() const;

private:
    void serve();

    // Short: socket paths hold at most 107 bytes, and a test's own temporary folder lies deep.
    QTemporaryDir m_folder{QStringLiteral("/tmp/inkora-sound-XXXXXX")};
    QByteArray m_address;
    int m_listening = -1;
    int m_wake[2] = {-1, -1}; // a byte written wakes the serving thread
    mutable std::mutex m_mutex;
    bool m_answering = false;
    bool m_ending = false;
    int m_connected = 0;
    int m_letIn = 0;
    std::thread m_thread;
};
