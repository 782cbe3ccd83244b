#pragma once

#include "app/PressTarget.h"
#include "platform/RawInput.h"
#include "platform/WindowSystem.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace inkora {

class KnownWindow;

/// Whether a window newly active takes the slide keys over from the window recorded, on evidence and never on time.
/// States: Free (the user chose the recorded window, or acted since a window went: any window newly active takes
/// over, the user put it in front) and Held (a recorded window went and the user has not acted since: a window of its
/// program takes over at once, as a dialog that closes gives the keys back to its main window; another program's only
/// after a key or button press of the user's made after the going, for the window manager's pick of the next window
/// is nobody's choice; or the window that a grab of the keyboard moved the focus to after the going, the window
/// manager's switcher, once the window manager names it). While held, the window of its program that the one gone took
/// over from, if still on screen, takes the keys back whatever is active. A recorded window that went but lives undoes
/// its going once it is back on screen, as after a restart of the window manager. Presses this process sent (the slide
/// keys themselves), and presses that went to this program (a stroke, a shortcut of ours, a key in a menu of ours), are
/// not the user's choice of another program. Only the presses that can decide are weighed: those made while held, and
/// the last one read before a going is heard; the others cost nothing. What is known of the program of the window
/// recorded, and of those it took over from, follows them while they live (KnownWindow), for a program may name its
/// process late. Main thread only.
class TakeOverRule final : public QObject
{
public:
    /// `reconsider` is called, from the main queue, when new evidence may turn a refusal: the recorded window is heard
    /// to have gone, the user acts for the first time after it went, or a window tells more of its program.
    explicit TakeOverRule(std::function<void()> reconsider);
    ~TakeOverRule() override;
    Q_DISABLE_COPY_MOVE(TakeOverRule)

    /// Records another program's `window` and watches it from now on; a null window watches none.
    void record(const platform::FrontmostWindow &window);
    /// The window recorded, as known now; window 0 while none is.
    [[nodiscard]] const platform::FrontmostWindow &recorded() const;
    [[nodiscard]] bool mayTakeOver(const platform::FrontmostWindow &front);
    /// Once the recorded window went: the latest window that it took over from, back through windows of its program
    /// each taken over from by the next, that is still on screen; returned once, to be recorded. Asked again, it looks
    /// again only once more is known of a window.
    [[nodiscard]] std::optional<platform::FrontmostWindow> takeBack();
    /// Whether the recorded window went, as heard so far.
    [[nodiscard]] bool recordedWent() const { return m_recordedWent; }
    /// Once the recorded window went from the screen but lives: whether it is on screen again, as after a restart of
    /// the window manager, which takes every window out of its frame and puts it into a new one. Then it is the one
    /// recorded again, and the rule is as it was before the going, but for a press of the user's that chose another
    /// program meanwhile.
    [[nodiscard]] bool cameBack();
    /// Ends the watches for good, whose connections to the display go while it is still there.
    void stop();

    /// Whether two windows belong to one program: the same process, the same client leader, or one is the other's
    /// dialog.
    [[nodiscard]] static bool ofOneProgram(const platform::FrontmostWindow &a, const platform::FrontmostWindow &b);

private:
    /// A press read that may have come after the going, kept with what our windows held then: weighed once the going
    /// is heard.
    struct UnweighedPress
    {
        platform::Event event;
        OwnInputHold hold;
    };

    /// What the going of the recorded window changes, kept to be undone if it comes back.
    struct Hold
    {
        std::optional<quint32> heldSince;
        bool actedSince = false;
        quint64 chosen = 0;
        bool everyPressCounts = false;
    };

    void went(quint32 pressesBefore);
    void watchGoing();
    void pressed(const platform::Event &event);
    /// Whether the user's `press`, made after the going, is a choice: then Free comes as soon as may be.
    void weighWhileHeld(const platform::Event &press, const OwnInputHold &hold);
    /// What the user's `press`, made after the going, chose: another program, a window a grab moved the focus to, or
    /// nothing; whether it chose.
    bool choose(const platform::Event &press, const OwnInputHold &hold);
    void reconsiderSoon();
    void learned();

    std::function<void()> m_reconsider;
    std::unique_ptr<KnownWindow> m_recorded;                        // null while none is
    std::vector<std::unique_ptr<KnownWindow>> m_takenOverFrom;      // each taken over from by the next, oldest first
    std::unique_ptr<platform::WindowSystem::Monitor> m_goneMonitor; // of m_recorded
    std::unique_ptr<platform::RawInput::Monitor> m_pressMonitor;    // the user's presses
    bool m_recordedWent = false;
    std::optional<quint32> m_heldSince;        // Held: presses up to this window system time came before the going
    std::optional<UnweighedPress> m_lastPress; // Free and watched: the user's latest
    bool m_actedSince = false;                 // Held: the user pressed after the going
    quint64 m_chosen = 0;                      // Held: a grab moved the focus to this window after the going
    bool m_everyPressCounts = false; // Held, seen gone without a watch: every press read since is after the going
    bool m_takeBackTried = false;    // since anything more was known of a window
    Hold m_beforeGoing;              // while the recorded window went
    bool m_stopped = false;
};

} // namespace inkora
