#pragma once

#include "platform/RawInput.h"
#include "platform/WindowSystem.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

namespace inkora {

/// Whether another program's window, newly active, takes the slide keys over from the window recorded, on evidence and
/// never on time. While the recorded window is on screen, any does: the user put it in front. Once it went (closed,
/// unmapped, its program ended), a window of its own program takes over at once (a dialog that closes gives the keys
/// back to its main window), another program's only after a key or button press of the user's own made after it went:
/// the window manager's pick of the next window is nobody's choice. Presses this process sent (the slide keys
/// themselves) are not the user's. Main thread only.
class TakeOverRule final : public QObject
{
public:
    /// `reconsider` is called, from the main queue, when new evidence may turn a refusal: the recorded window is heard
    /// to have gone, or the user acts for the first time after it went.
    explicit TakeOverRule(std::function<void()> reconsider);
    ~TakeOverRule() override;
    Q_DISABLE_COPY_MOVE(TakeOverRule)

    /// Records another program's `window` and watches it from now on; a null window watches none.
    void record(const platform::FrontmostWindow &window);
    [[nodiscard]] bool mayTakeOver(const platform::FrontmostWindow &front);
    /// Whether the recorded window went, as heard so far.
    [[nodiscard]] bool recordedWent() const { return m_pressesBefore.has_value(); }
    /// Ends the watches for good, whose connections to the display go while it is still there.
    void stop();

    /// Whether two windows belong to one program: the same process, the same client leader, or one is the other's
    /// dialog.
    [[nodiscard]] static bool ofOneProgram(const platform::FrontmostWindow &a, const platform::FrontmostWindow &b);

private:
    void went(quint32 pressesBefore);
    void pressed(const platform::Event &event);
    /// Whether a press of the user's at the window system's `time` came after the recorded window went.
    [[nodiscard]] bool cameAfterGoing(quint32 time) const;
    void reconsiderSoon();

    std::function<void()> m_reconsider;
    platform::FrontmostWindow m_recorded;
    std::unique_ptr<platform::WindowSystem::Monitor> m_goneMonitor; // of m_recorded
    std::unique_ptr<platform::RawInput::Monitor> m_pressMonitor;    // the user's presses
    std::optional<quint32> m_pressesBefore;                         // once it went: presses up to here came before
    std::optional<quint32> m_lastPress;                             // the user's latest, by the window system's time
    bool m_actedAfterGoing = false;
    bool m_stopped = false;
};

} // namespace inkora
