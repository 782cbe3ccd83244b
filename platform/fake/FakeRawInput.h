#pragma once

#include "platform/RawInput.h"

#include <vector>

namespace platform {

/// Hands scripted events to the monitors as the window system would; can stand for a display without raw input.
class FakeRawInput final : public RawInput
{
public:
    [[nodiscard]] bool isAvailable() const override { return m_available; }
    void setAvailable(bool available) { m_available = available; }
    [[nodiscard]] quint64 heldModifierFlags() const override { return m_heldFlags; }
    /// The flags of the keys held, as the keyboard has them; the events posted leave them as they are.
    void setHeldModifierFlags(quint64 flags) { m_heldFlags = flags; }

    /// Delivers the event to every active monitor that wants its type.
    void post(const Event &event) { deliver(event); }
    /// A flags-changed event with the flags.
    void postFlagsChanged(quint64 flags);
    /// A key press (KeyDown with `keyCode`) or a button press made at the window system's `time`, from a person's
    /// device or from the one that carries synthetic input (this process's and other programs').
    void postPress(EventType type, quint32 time, quint16 keyCode = 0, bool synthetic = false);
    /// A press made that the window system has not reported yet: the monitors get it at the next catchUp.
    void makePress(EventType type, quint32 time, quint16 keyCode = 0);
    void catchUp() override;
    /// Moves the steady clock by which the presses we sent lapse.
    void advance(double seconds) { m_now += seconds; }
    /// One wheel notch (lines: up and left positive) at a global point (y up).
    void postScroll(double deltaX, double deltaY, QPointF location = {});

protected:
    [[nodiscard]] double secondsNow() const override { return m_now; }

private:
    bool m_available = true;
    quint64 m_heldFlags = 0;
    double m_now = 1000;
    std::vector<Event> m_unreported;
};

} // namespace platform
