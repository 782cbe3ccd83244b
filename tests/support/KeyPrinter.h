#pragma once

#include <QByteArray>
#include <QProcess>
#include <QStringList>

/// Another program's window that prints the keys reaching it (xev), as a presentation would turn its slides on them.
class KeyPrinter
{
public:
    KeyPrinter() = default;
    ~KeyPrinter();
    KeyPrinter(const KeyPrinter &) = delete;
    KeyPrinter &operator=(const KeyPrinter &) = delete;

    /// Starts it with its window at `geometry` ("300x300+50+50") and waits until the window is mapped; its window, or
    /// 0 when that fails.
    [[nodiscard]] quint64 start(const QString &geometry = QStringLiteral("300x300+50+50"));
    /// Ends it, and its window with it.
    void quit();
    /// The keys pressed in its window so far, in order, by their names ("Right", "j").
    [[nodiscard]] QStringList pressed();
    /// How many key releases reached it.
    [[nodiscard]] int released();
    /// Forgets what reached it so far.
    void clear();
    /// All it printed.
    [[nodiscard]] QByteArray output();

private:
    QProcess m_process;
    QByteArray m_output;
};
