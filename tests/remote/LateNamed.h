#pragma once

#include <QByteArray>
#include <QProcess>
#include <QStringList>

/// The program of the slide tests that names its windows late (LateNamedProgram.cpp) in a process of its own: the
/// windows it shows, names and closes on request, and the keys that reached each.
class LateNamed
{
public:
    LateNamed() = default;
    ~LateNamed();
    LateNamed(const LateNamed &) = delete;
    LateNamed &operator=(const LateNamed &) = delete;

    /// Starts it and waits until its first window shows, nameless; the window, or 0 when that fails.
    [[nodiscard]] quint64 start();
    /// Has it show a window ("full", "back", "open") and waits until the window shows, nameless; the window, or 0.
    [[nodiscard]] quint64 show(const char *command);
    /// Has it name the window it showed last and waits until it is named.
    [[nodiscard]] bool name();
    /// Has it destroy the window it opened last and waits until that is gone.
    [[nodiscard]] bool close();
    /// The keys pressed in `window` so far, in order, by their names ("Right").
    [[nodiscard]] QStringList pressed(quint64 window);
    /// Every Right key that reached any of its windows.
    [[nodiscard]] qsizetype rights();
    /// All it printed.
    [[nodiscard]] QByteArray output();

private:
    /// Sends the command and waits for one more line that begins with `told`.
    [[nodiscard]] bool ask(const char *command, const char *told);
    /// The window of the last line "<told> 0x<window>" it printed; 0 while it has not.
    [[nodiscard]] quint64 lastWindow(const char *told);

    QProcess m_process;
    QByteArray m_output;
};
