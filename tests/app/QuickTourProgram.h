#pragma once

#include "tests/support/PrivateBus.h"
#include "tests/support/XcbWindowProbe.h"

#include <QByteArray>
#include <QPoint>
#include <QProcess>
#include <QString>

/// The real program as a new user meets it on the test's X server: its welcome window, then the quick tour that
/// the welcome's last page starts. Keys are typed with xdotool to whatever window has the keyboard.
class QuickTourProgram
{
public:
    QuickTourProgram() = default;
    ~QuickTourProgram();
    QuickTourProgram(const QuickTourProgram &) = delete;
    QuickTourProgram &operator=(const QuickTourProgram &) = delete;

    /// Starts the program without settings, pages through the welcome and starts the tour, whose tool bar then has the
    /// keyboard; false when that fails.
    [[nodiscard]] bool startIntoTheTour();
    /// Types the key and waits until the program has handled it.
    void press(const QString &key);
    /// Drags with the left button, in X coordinates, and waits until the program has handled it.
    void drag(QPoint from, QPoint to);
    [[nodiscard]] bool tourShown();
    [[nodiscard]] bool overlayShown();
    /// A window of the program at the display's left edge, as high as the tool bar.
    [[nodiscard]] bool toolBarShown();
    /// Whether the X input focus is on a window of the program.
    [[nodiscard]] bool keyboardIsOurs();
    /// Whether the X input focus is on the tool bar, from whose keys the tour steps.
    [[nodiscard]] bool toolBarHasTheKeyboard();
    /// The name of the window that has the input focus, for messages.
    [[nodiscard]] QString focusedWindowName();
    /// Waits until the tool bar has the keyboard, as it should before each key that steps the tour: X gives it to a
    /// window the program activates only once that window is mapped, a moment after the program asked.
    [[nodiscard]] bool waitForTheToolBarsKeyboard();
    /// Ends the program as a log-out does, so that what it keeps is written.
    void quit();
    /// Shots in the roll's store on disk (one per display of a snapshot).
    [[nodiscard]] int snapshotsInRoll();
    /// All the program has written so far.
    [[nodiscard]] QByteArray output();

    /// Steps through every page by the Right key, drawing once on the first tool's page. Each page keeps the
    /// keyboard; the last Right ends the tour with the overlay and its tool bar as they were, and Escape hides them.
    /// Only the drawing reaches the snapshot roll.
    void expectEveryPageKeepsTheKeyboard();
    /// On the text tool's page a click on the tour's canvas makes a text that takes what is typed; Return ends it,
    /// gives the keyboard back to the tool bar, and the tour goes on to its end.
    void expectAClickedTextTakesWhatIsTyped();

private:
    [[nodiscard]] quint64 focusedWindow();

    PrivateBus m_bus;
    XcbWindowProbe m_probe;
    QProcess m_program;
    QByteArray m_output;
};
