#pragma once

#include "platform/Event.h"
#include "platform/WindowSurface.h"

#include <QRegion>
#include <QString>

#include <functional>
#include <memory>

class QWidget;

namespace platform {

/// Who has the keyboard: a window of ours, no window (the root window, nothing, or the window manager's own), or
/// another program's window.
enum class KeyboardHolder : int { Ours, Nobody, AnotherProgram };

/// The active window and the program it belongs to.
struct FrontmostWindow
{
    QString applicationId;    // "com.Inkora.Inkora" for our own windows; empty when unknown
    qint64 processId = 0;     // 0 when unknown
    quint64 window = 0;       // the top-level window (an X window id); 0 when unknown
    quint64 clientLeader = 0; // the window that stands for its program's connection (WM_CLIENT_LEADER); 0 when unset
    quint64 transientFor = 0; // the window it is a dialog of (WM_TRANSIENT_FOR); 0 when none
};

/// What floating windows need of the window system beyond Qt: desktop-wide hints, the frontmost application,
/// whether transparency works, and the stacking of other programs' windows.
class WindowSystem
{
public:
    /// Removes its monitor when destroyed.
    class Monitor
    {
    public:
        virtual ~Monitor() = default;
        /// Calls the handler now for what the window system has told and the monitor has not read yet; does nothing
        /// where that cannot be done.
        virtual void catchUp() {}
        /// Whether the handler still hears what the window system tells: a monitor whose connection to it broke
        /// hears nothing more.
        [[nodiscard]] virtual bool isWatching() const { return true; }
    };

    virtual ~WindowSystem() = default;
    /// Sticky on every desktop, kept above other applications' windows, out of the task bar and the pager. Call on
    /// a window whose native window exists; safe to call again.
    virtual void prepareFloatingWindow(QWidget &window) = 0;
    /// The active window and its program, all read from the one window: the active window changes at any time.
    [[nodiscard]] virtual FrontmostWindow frontmostWindow() = 0;
    [[nodiscard]] QString frontmostApplicationId() { return frontmostWindow().applicationId; }
    /// Makes one of our windows the active one, for the keyboard.
    virtual void activateWindow(QWidget &window) = 0;
    /// Gives the keyboard back to another program's top-level `window` (as frontmostWindow named it) when it lies in
    /// a window of ours or in none, as after the window of ours that had it went; where another program has it, it
    /// stays.
    virtual void returnKeyboard(quint64 window) { Q_UNUSED(window) }
    /// After a dialog of ours went: the window manager hands the keyboard to a window it chooses, never to `window`,
    /// a window of ours it does not manage; `window` takes it back, also once the window manager has chosen.
    virtual void takeKeyboardBackAfterDialog(QWidget &window) { Q_UNUSED(window) }
    /// Gives the keyboard to `window`, a window of ours the window manager does not manage, once: what the window
    /// manager or another program does with it afterwards stands.
    virtual void takeKeyboard(QWidget &window) { Q_UNUSED(window) }
    /// Whether the pointer lies over a window of ours that takes it, not one it passes through.
    [[nodiscard]] virtual bool pointerIsOverOurWindow() { return false; }
    /// Whether the native window of `window` is mapped and on screen: one that someone else unmapped, or that the
    /// window manager has not mapped yet, is not, though Qt still calls it visible.
    [[nodiscard]] virtual bool isOnScreen(QWidget &window)
    {
        Q_UNUSED(window)
        return true;
    }
    /// Where the input focus lies now.
    [[nodiscard]] virtual KeyboardHolder keyboardHolder() { return KeyboardHolder::Ours; }
    /// Another program's top-level window under the pointer, the one a click there reaches (an X window id, as
    /// frontmostWindow names windows); 0 over a window of ours, over none, or when that cannot be told.
    [[nodiscard]] virtual quint64 foreignWindowUnderPointer() { return 0; }
    /// Another program's client window in the top-level `window` (a child of the root window, as raw input names the
    /// window a grab moved the focus to): the one frontmostWindow names once it is active; 0 where it is ours or none.
    [[nodiscard]] virtual quint64 foreignClientIn(quint64 window)
    {
        Q_UNUSED(window)
        return 0;
    }
    /// Whether another program's top-level `window` (as foreignWindowUnderPointer names it) is the desktop's own: a
    /// panel, dock or task bar (where trays draw the items of other programs, ours too), however it marks itself (its
    /// type, the screen's edge it keeps, or its being the window manager's own), a notification bubble, or the desktop
    /// behind every window.
    [[nodiscard]] virtual bool isPanelOrDesktop(quint64 window)
    {
        Q_UNUSED(window)
        return false;
    }
    /// Whether the key or button press `press` (raw input: KeyDown, LeftMouseDown or RightMouseDown, with its
    /// windowServerTime) reached a window of ours, by the focus, under the pointer or by a grab of ours, as far as Qt
    /// has read its input yet. Asks the window system nothing.
    [[nodiscard]] virtual bool pressReachedUs(const Event &press)
    {
        Q_UNUSED(press)
        return false;
    }
    /// Whether a compositing manager runs, without which transparent windows show black.
    [[nodiscard]] virtual bool hasCompositingManager() = 0;
    /// Calls the handler on the main thread when another program's top-level window is mapped or restacked, which
    /// may have put it above our override-redirect windows; null when stacking cannot be watched.
    [[nodiscard]] virtual std::unique_ptr<Monitor> addForeignStackingMonitor(std::function<void()> handler)
    {
        Q_UNUSED(handler)
        return nullptr;
    }
    /// Calls the handler on the main thread whenever the window manager names another active window, whichever
    /// program's (never without a window manager); null when that cannot be watched.
    [[nodiscard]] virtual std::unique_ptr<Monitor> addActiveWindowMonitor(std::function<void()> handler)
    {
        Q_UNUSED(handler)
        return nullptr;
    }
    /// Calls the handler on the main thread once another program's top-level `window` (as frontmostWindow names it)
    /// is unmapped or destroyed: closed, minimised, or left on another desktop; not when put into another frame,
    /// which unmaps and maps it again at once, as a window manager that starts or ends does. It gets the window
    /// system's time up to which key and button presses came before the window went (as Event::windowServerTime gives
    /// them): a press of a later time came after. Null when that cannot be watched.
    [[nodiscard]] virtual std::unique_ptr<Monitor> addWindowGoneMonitor(quint64 window,
                                                                        std::function<void(quint32)> handler)
    {
        Q_UNUSED(window)
        Q_UNUSED(handler)
        return nullptr;
    }
    /// Follows the program of another program's top-level `window` (as frontmostWindow names it) while the window
    /// lives, for a program may name its process, class or client leader after its window shows: calls the handler on
    /// the main thread with what its properties tell as the watch begins (never from within this call), again whenever
    /// they change, and once with window 0 when the window is destroyed, after which nothing of it can be read. A
    /// catch-up hears at once what the window system told so far. Null when that cannot be watched.
    [[nodiscard]] virtual std::unique_ptr<Monitor>
    addProgramMonitor(quint64 window, std::function<void(const FrontmostWindow &)> handler)
    {
        Q_UNUSED(window)
        Q_UNUSED(handler)
        return nullptr;
    }
    /// Whether another program's top-level `window` (as frontmostWindow names it) is mapped and on screen.
    [[nodiscard]] virtual bool isWindowOnScreen(quint64 window) { return window != 0; }
    /// Calls the handler on the main thread with the new answer of hasCompositingManager whenever a compositing
    /// manager starts or stops; null when that cannot be watched.
    [[nodiscard]] virtual std::unique_ptr<Monitor> addCompositingMonitor(std::function<void(bool)> handler)
    {
        Q_UNUSED(handler)
        return nullptr;
    }
    /// The window's visible and clickable area, in its device pixels: `dirty` is replaced by `painted` (a subset of
    /// it). A null `dirty` sets the whole shape to `painted`. Without a compositing manager this keeps the desktop
    /// visible around what the window paints.
    virtual void updateWindowShape(QWidget &window, const QRegion &dirty, const QRegion &painted)
    {
        Q_UNUSED(window)
        Q_UNUSED(dirty)
        Q_UNUSED(painted)
    }
    /// A surface to put pictures straight onto the top-level `window` (whose native window exists); null where the
    /// window system offers none, and the window paints only through its backing store.
    [[nodiscard]] virtual std::unique_ptr<WindowSurface> makeWindowSurface(QWidget &window)
    {
        Q_UNUSED(window)
        return nullptr;
    }
    /// Takes the shape off again: the whole window is visible.
    virtual void removeWindowShape(QWidget &window) { Q_UNUSED(window) }
    /// The whole window takes the pointer, at whatever size it takes later. Ending click-through leaves an input
    /// shape as large as the window was then, which a window that grows afterwards outgrows.
    virtual void removeInputShape(QWidget &window) { Q_UNUSED(window) }
    /// Puts our override-redirect `window` directly under `above`, under the frame when a window manager framed
    /// `above`. Raising alone cannot put a framed window over an override-redirect one: the window manager stacks
    /// its frames among themselves.
    virtual void stackBelow(QWidget &window, QWidget &above)
    {
        Q_UNUSED(window)
        Q_UNUSED(above)
    }
    /// Raises our override-redirect `window` over every other program's window but those of our helper program on
    /// top of the stack: its tool indicator stands above ours, and raised over it, it would show under the overlay
    /// until the helper raised it again. False where that cannot be done: the caller raises the window itself.
    [[nodiscard]] virtual bool raiseUnderHelper(QWidget &window)
    {
        Q_UNUSED(window)
        return false;
    }
    /// While on, an invisible window of the same frame lies just under `window` and hands every pointer event it
    /// gets to `window`: a shaped window still takes the pointer outside its shape. Call again after `window` was
    /// moved or restacked.
    virtual void setPointerCatcher(QWidget &window, bool on)
    {
        Q_UNUSED(window)
        Q_UNUSED(on)
    }
};

} // namespace platform
