#pragma once

#include <QByteArray>
#include <QTemporaryDir>

/// A bus too busy to serve: its socket takes every connection into its queue, and nobody answers. A test may take its
/// side of the first connection and read what the client said, while the client still waits for the answer.
class SilentBus
{
public:
    SilentBus();
    ~SilentBus();
    SilentBus(const SilentBus &) = delete;
    SilentBus &operator=(const SilentBus &) = delete;

    /// The bus's address; empty when the socket could not be made.
    [[nodiscard]] QByteArray address() const { return m_address; }
    /// Takes the first client's connection and reads until it has asked to be let in; false when none came in 20 s.
    [[nodiscard]] bool takeClientsRequest();
    /// The client taken is still connected, waiting for the bus to answer.
    [[nodiscard]] bool clientWaits() const;
    /// The client taken has closed its end.
    [[nodiscard]] bool clientHungUp() const;

private:
    // Short: the bus library takes socket paths of at most 99 bytes, and a test's own temporary folder lies deep.
    QTemporaryDir m_folder{QStringLiteral("/tmp/inkora-bus-XXXXXX")};
    int m_listening = -1;
    int m_client = -1;
    QByteArray m_address;
};
