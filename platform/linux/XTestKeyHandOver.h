#pragma once

#include "platform/Keys.h"
#include "platform/linux/XcbSpareKeys.h"

#include <QDeadlineTimer>
#include <QObject>
#include <QTimer>

#include <deque>

struct xcb_connection_t;

namespace platform {

/// Sends keys through XTEST into other programs' windows, one after another in the order posted, without ever waiting
/// on the main thread. A key whose keysym no key of the keymap types goes on a key code lent to it (XcbSpareKeys). A
/// key goes where the keyboard focus is, so a window that does not hold the keyboard is given it first (through the
/// window manager where a window it manages has the keyboard, else directly, and directly when the window manager does
/// not) and the key waits on a timer until it has it, for a bounded time; afterwards the keyboard goes back to the
/// window that held it. Main thread only.
///
/// Phases: idle (the keyboard is where it was); taking (it is with, or being given to, the window of the key in front);
/// returning (the queue is empty and it goes back). A hand-over runs from the first taking to the end of returning.
class XTestKeyHandOver final : public QObject
{
public:
    struct Key
    {
        quint16 keyCode = kNoKeyCode; // the program's key code: typed on the key that has it, or its keysym lent a key
        quint32 window = 0;           // the top-level window to get it; 0: wherever the keyboard is
        bool waitForRelease = false;  // the key may still be held down: it goes once it came up
    };

    /// `connection` is not owned and outlives this.
    explicit XTestKeyHandOver(xcb_connection_t *connection);
    ~XTestKeyHandOver() override;
    Q_DISABLE_COPY_MOVE(XTestKeyHandOver)

    /// Queues the key and goes on with the queue as far as it can at once; false, with nothing queued, when too many
    /// keys wait already.
    bool post(const Key &key);
    /// Whether the keyboard is away from where it was for our keys (or about to come back).
    [[nodiscard]] bool isHandingOver() const { return m_phase != Phase::Idle; }

private:
    enum class Phase { Idle, Taking, Returning };
    enum class Asked { Nothing, WindowManager, Directly };

    /// Goes on as far as it can now, and comes back on the timer while something waits.
    void step();
    /// One move; false when it has to wait for the X server or another program.
    bool advance();
    bool takeKeyboard(quint32 window);
    void beginReturning();
    bool giveKeyboardBack();
    void finishKey();
    /// Sends the key when the keyboard is in `window` (anywhere for 0), with nothing able to move it in between.
    bool sendIfHeldBy(quint16 keyCode, quint32 window);
    bool sendKey(quint32 x11Key);
    /// The X key that types the key code now: its key, else a key code lent to its keysym; 0 when there is neither.
    [[nodiscard]] quint32 x11KeyFor(quint16 keyCode);
    [[nodiscard]] quint32 focusWindow();
    /// Whether the focus is `window` or lies inside it.
    [[nodiscard]] bool holdsKeyboard(quint32 window);
    [[nodiscard]] bool isKeyDown(quint32 x11Key);
    [[nodiscard]] bool isViewable(quint32 window);
    /// The running window manager's own window; 0 where none runs.
    [[nodiscard]] quint32 windowManager();
    [[nodiscard]] quint32 activeWindow();
    void askWindowManagerToActivate(quint32 window);
    void setFocus(quint32 window);

    xcb_connection_t *m_connection = nullptr; // not owned; Qt's
    quint32 m_root = 0;
    quint32 m_activeAtom = 0;
    quint32 m_wmCheckAtom = 0;
    std::deque<Key> m_keys;
    Phase m_phase = Phase::Idle;
    Asked m_asked = Asked::Nothing;
    quint32 m_askedFor = 0;           // the window the keyboard was asked for
    QDeadlineTimer m_deadline;        // of what was asked
    QDeadlineTimer m_releaseDeadline; // of the key in front coming up
    bool m_releaseWaiting = false;
    quint32 m_returnTo = 0;         // what held the keyboard before the hand-over; 0: nothing to go back to
    bool m_returnThroughWm = false; // the window manager's active window, which it is asked to give the keyboard
    QTimer m_timer;
    XcbSpareKeys m_spares;
    bool m_stepping = false;
    bool m_overflowLogged = false;
};

} // namespace platform
