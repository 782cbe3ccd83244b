#pragma once

#include "tests/support/PrivateBus.h"
#include "tests/support/Processes.h"

#include <QByteArray>
#include <QPoint>
#include <QProcess>
#include <QString>

#include <memory>

class AccessibleTexts;
class AppDelegate;
class MRKOOptionsController;
class QWidget;

/// The options window as the program lays it out on its tool panel, made in the test process from the same
/// settings file, with the same size, fonts and style: it tells where a control of a pane lies and how many wheel
/// notches on the pane's scroll bar bring it into view. Made before the program starts and gone before it writes.
class OptionsReplica
{
public:
    explicit OptionsReplica(int row);
    ~OptionsReplica();
    OptionsReplica(const OptionsReplica &) = delete;
    OptionsReplica &operator=(const OptionsReplica &) = delete;

    [[nodiscard]] QWidget *pane() const;
    /// The control of the shown pane with that object name; null when it has none.
    [[nodiscard]] QWidget *control(const QString &name) const;
    /// Where a row of the sidebar lies in the tool panel's window.
    [[nodiscard]] QPoint rowPoint(int row) const;
    /// A control of the pane as the program shows it: the wheel notches on the pane's scroll bars (from the top
    /// left) that bring it into view, where the bars are, and then where the control's point lies.
    struct Target
    {
        int down = -1; // -1: never shows
        int right = 0;
        QPoint downBar;
        QPoint rightBar;
        QPoint point;
    };
    /// Turns the wheel on the pane's vertical scroll bar until the widget's height shows, then on the horizontal
    /// one until its point `local` shows.
    [[nodiscard]] Target target(const QWidget *widget, QPoint local);
    [[nodiscard]] Target target(const QWidget *widget);
    /// A point of a widget of the pane, in the tool panel's window.
    [[nodiscard]] QPoint pointOf(const QWidget *widget, QPoint local) const;

    /// Where a row of the sidebar lies and the control of its pane with that object name, from a replica made and
    /// gone at once.
    struct RowControl
    {
        QPoint row;
        Target control;
    };
    [[nodiscard]] static RowControl rowControl(int row, const QString &name);

private:
    std::unique_ptr<AppDelegate> m_delegate;
    std::unique_ptr<MRKOOptionsController> m_options;
};

/// The real program on the test's X server with a bus of its own, driven as a user drives it: Super+Alt+D, the tool
/// panel's options button, clicks, the wheel and keys, through xdotool.
class OptionsProgram
{
public:
    explicit OptionsProgram(QString path);
    ~OptionsProgram();
    OptionsProgram(const OptionsProgram &) = delete;
    OptionsProgram &operator=(const OptionsProgram &) = delete;

    /// Starts the program and shows the overlay with its tool panel; false once that fails (the output says why).
    [[nodiscard]] bool startAndShowOverlay();
    /// Opens the options side panel with the tool panel's button and waits until it shows.
    [[nodiscard]] bool openOptions();
    /// Opens the options side panel and clicks the row given in the panel's window.
    [[nodiscard]] bool openRow(QPoint rowPoint);
    /// Turns the wheel on the pane's scroll bars until the target shows, or back to the top left.
    [[nodiscard]] bool scrollTo(const OptionsReplica::Target &target);
    [[nodiscard]] bool scrollBack(const OptionsReplica::Target &target);
    /// Scrolls to the target and clicks it.
    [[nodiscard]] bool click(const OptionsReplica::Target &target);
    [[nodiscard]] bool clickInPanel(QPoint inPanel);
    /// Turns the wheel down by that many notches (up when negative) over a point of the panel's window and waits
    /// until the panel stops changing.
    [[nodiscard]] bool wheel(QPoint inPanel, int notches);
    /// Rests the pointer on a point of the panel's window, coming from one point beside it.
    [[nodiscard]] bool hoverInPanel(QPoint inPanel);
    /// Presses at a point of the panel's window, moves the pointer by `by` in steps and lets go.
    [[nodiscard]] bool dragInPanel(QPoint inPanel, QPoint by);
    /// The tool panel's frame on the screen; empty when it does not show.
    [[nodiscard]] QRect panelFrame() const;
    /// Waits until two screenshots of the panel in a row are the same: a fade or a scroll has ended.
    void waitUntilPanelSettles() const;
    /// Waits until the program shows a window of that size (a popover or a menu); its frame, or empty.
    [[nodiscard]] QRect waitForWindowOfSize(QSize size) const;
    /// Waits until a window of that size has the keyboard: a window that takes it gets it a moment after it maps, and
    /// keys typed before go to another.
    [[nodiscard]] bool waitForKeyboardIn(QSize size) const;
    /// Waits until the program shows more windows than `count` (a menu opened).
    [[nodiscard]] bool waitForMoreWindowsThan(int count) const;
    [[nodiscard]] int visibleWindowCount() const;
    /// A pane's preset controls, where the replica found them.
    struct PresetControls
    {
        OptionsReplica::Target saveAs;
        OptionsReplica::Target restoreDefaults;
        OptionsReplica::Target presets;
    };
    /// Through the pane's preset controls: saves the preset `name` with the name popover (until `file` exists),
    /// restores the defaults (until `key` is absent from the settings file), then picks the only preset in the
    /// pull-down and types `loadKeys` in its submenu (until `key` reads `value`). Empty on success, else the step
    /// that failed.
    [[nodiscard]] QString saveRestoreAndLoadPreset(const PresetControls &controls, const QString &name,
                                                   const QString &file, const QString &key, const QString &value,
                                                   const QString &loadKeys);
    /// SIGTERM; true when the program ran its quit sequence and ended with status 0.
    [[nodiscard]] bool terminate();
    /// Waits for the program to end by itself; true when it ran its quit sequence and ended with status 0.
    [[nodiscard]] bool waitForQuit();
    [[nodiscard]] QByteArray output();
    /// Has the program publish its widgets on an accessibility bus; call before starting it.
    [[nodiscard]] bool makeReadable();
    /// What the program shows in its widgets (see AccessibleTexts); empty unless made readable.
    [[nodiscard]] QStringList showingTexts();
    /// Whether a showing text contains `part`, once it does or time ran out.
    [[nodiscard]] bool waitUntilShown(const QString &part, int ms = 20000);
    /// Whether a showing text contains `part` now.
    [[nodiscard]] bool shows(const QString &part);

private:
    [[nodiscard]] QList<quint64> visibleWindows() const;

    QString m_path;
    PrivateBus m_bus;
    std::unique_ptr<AccessibleTexts> m_texts;
    QProcess m_program;
    QByteArray m_output;
};

/// Types keys one after the other ("ctrl+shift+u", "Down Down Return").
bool typeKeys(const QString &sequence);
/// Drags down the line from `from` to `to` in steps on the overlay.
bool dragStroke(QPoint from, QPoint to);
/// Writes the settings file with plistlib: a user past the first-run tips, Super+Alt+D, and these entries.
[[nodiscard]] bool writeProgramSettings(const QString &pythonEntries);
/// A value of the settings file as plistlib reads it ("absent" when missing).
[[nodiscard]] QString storedValue(const QString &key);
