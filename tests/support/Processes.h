#pragma once

#include <QByteArray>
#include <QPoint>
#include <QString>
#include <QStringList>

class QProcess;

/// The standard output of `program` run to its end; empty when it does not start or end within 30 s.
[[nodiscard]] QString runForOutput(const QString &program, const QStringList &arguments);

/// Runs `program` to its end within 30 s and says whether it succeeded, with its standard output in `output`. A failure
/// leaves what the program said in the test's output; the caller decides whether it fails the test (a window looked
/// for may be gone by then).
bool run(const QString &program, const QStringList &arguments, QByteArray *output = nullptr);

/// Runs xdotool (keys, pointer and windows of the test's display) as run() does.
bool xdotool(const QStringList &arguments, QByteArray *output = nullptr);

/// The window that has the input focus, as xdotool reads it from the X server; 0 when it cannot tell.
[[nodiscard]] quint64 focusedWindow();
/// The window the window manager names active (_NET_ACTIVE_WINDOW), which it names after it has given the focus; 0
/// when it names none.
[[nodiscard]] quint64 activeWindow();
/// Gives the window the keyboard directly, as a click does where no window manager runs, until the X server has it
/// there; false when it does not take it.
[[nodiscard]] bool giveKeyboardTo(quint64 window);

/// Moves the pointer there with xdotool and waits until the X server has it there. Not `mousemove --sync`: that waits
/// for a motion, and none comes when the pointer is there already (as a repeated test leaves it).
[[nodiscard]] bool movePointer(QPoint to);

/// How long a key held down on the test's display takes to repeat twice, by the display's autorepeat delay and rate
/// (`xset q`), in milliseconds. A key's autorepeat cannot be waited for otherwise: only the window that has the
/// keyboard hears of it.
[[nodiscard]] int autorepeatTwiceMs();

/// Sends `signal` to `program` while it runs, and says whether it was sent. A program that has ended has the process
/// id 0, and kill(0, ...) would signal the test's whole process group: ctest and the test script with it.
bool signalProgram(const QProcess &program, int signal);

/// When the process started, in clock ticks since the boot (field 22 of /proc/<pid>/stat); 0 when it cannot be read.
[[nodiscard]] quint64 processStart(qint64 pid);
