#pragma once

#include <QByteArray>
#include <QProcess>
#include <QStringList>

/// The presentation program of the slide tests (PresentationProgram.cpp) in a process of its own: its main window, the
/// dialog it shows on request, and the keys that reached each.
class Presentation
{
public:
    Presentation() = default;
    ~Presentation();
    Presentation(const Presentation &) = delete;
    Presentation &operator=(const Presentation &) = delete;

    /// Starts it and waits until its main window is mapped; the window, or 0 when that fails.
    [[nodiscard]] quint64 start();
    /// Has it show its dialog, which takes the keyboard, and waits until the dialog is mapped; its window, or 0.
    [[nodiscard]] quint64 openDialog();
    /// Has it close its dialog and waits until the dialog is gone.
    [[nodiscard]] bool closeDialog();
    /// The keys but the modifiers pressed in its main window ("main") or its dialog ("dialog"), in order, by their
    /// names ("Right").
    [[nodiscard]] QStringList pressed(const QString &window);
    /// All it printed.
    [[nodiscard]] QByteArray output();

private:
    /// The window named in the last line "<name> 0x<window>" it printed; 0 while it has not.
    [[nodiscard]] quint64 named(const QString &name);

    QProcess m_process;
    QByteArray m_output;
};
