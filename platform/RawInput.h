#pragma once

#include "platform/Event.h"

#include <functional>
#include <memory>
#include <vector>

namespace platform {

/// Input from every device, whichever window receives it: key presses and releases, modifier changes, the
/// left and right buttons, wheel notches (buttons 4 to 7) and pointer motion. Events reach the monitors on the
/// main thread with the pointer's location in global points (y up, window number 0) and the modifier flags held
/// at that moment. Motion is coalesced to one event per batch the window system hands over. The end of a grab of the
/// keyboard that moved the focus comes in its place among them (GrabMovedFocus), with the time of the input before it.
class RawInput
{
    struct Shared; // the monitors and reservations, which may outlive the stream

public:
    using Handler = std::function<void(const Event &event)>;

    /// One monitor; removed when destroyed. A suspended monitor receives nothing until it is resumed.
    class Monitor
    {
    public:
        ~Monitor();
        Monitor(const Monitor &) = delete;
        Monitor &operator=(const Monitor &) = delete;
        void suspend();
        void resume();
        [[nodiscard]] bool isSuspended() const;

    private:
        friend class RawInput;
        struct Entry;
        explicit Monitor(std::shared_ptr<Entry> entry);
        std::shared_ptr<Entry> m_entry;
    };

    /// While one lives, the Function (Menu) key is the monitors' alone: its presses and their autorepeat reach no
    /// window, so it only changes the modifier flags. The other keys go where the keyboard is, also while it is held,
    /// and so does its last release, which types nothing. Gone when destroyed.
    class Reservation
    {
    public:
        ~Reservation();
        Reservation(const Reservation &) = delete;
        Reservation &operator=(const Reservation &) = delete;

    private:
        friend class RawInput;
        explicit Reservation(std::weak_ptr<Shared> shared);
        std::weak_ptr<Shared> m_shared;
    };

    RawInput();
    virtual ~RawInput();
    RawInput(const RawInput &) = delete;
    RawInput &operator=(const RawInput &) = delete;

    /// `mask`: eventMask() bits of the types wanted. Null when the window system cannot report raw input.
    [[nodiscard]] std::unique_ptr<Monitor> addMonitor(quint64 mask, Handler handler);
    [[nodiscard]] virtual bool isAvailable() const = 0;
    /// The modifier flags held now, as the next event will carry them; 0 while nobody listens.
    [[nodiscard]] virtual quint64 heldModifierFlags() const { return 0; }
    /// Delivers now, before it returns, what the window system has reported and the monitors have not had yet: the
    /// input made before this moment, in the window system's order. Nothing where that cannot be done.
    virtual void catchUp() {}
    /// The types some active monitor wants; a backend listens for these only.
    [[nodiscard]] quint64 wantedMask() const;
    /// Monitors in place, suspended ones included.
    [[nodiscard]] int monitorCount() const;
    /// Null where the key cannot be reserved (no raw input).
    [[nodiscard]] std::unique_ptr<Reservation> reserveFunctionKey();
    [[nodiscard]] bool isFunctionKeyReserved() const;
    /// This process has just sent a press through synthetic input (a KeyDown of `keyCode`, or a LeftMouseDown), which
    /// comes back as raw input like the user's: the next such event from the synthetic device is delivered marked
    /// sentByUs. Kept only while a monitor wants the type, as only then does the press come back, and only for a short
    /// while, so that one that never comes back does not take a later press for ours.
    void expectSentPress(EventType type, quint16 keyCode = 0);

protected:
    /// Hands an event to every active monitor that wants its type, marked sentByUs when it is a press this process
    /// sent; main thread.
    void deliver(const Event &event);
    /// A steady clock in seconds, by which the presses we sent lapse.
    [[nodiscard]] virtual double secondsNow() const;
    /// Called whenever wantedMask() may have changed.
    virtual void wantedMaskChanged() {}
    /// Called when the first reservation of the Function key is made and when the last one goes.
    virtual void functionKeyReservedChanged() {}

private:
    std::shared_ptr<Shared> m_shared;
};

/// The types a raw stream reports.
inline constexpr quint64 kRawInputTypes =
    eventMask(EventType::KeyDown) | eventMask(EventType::KeyUp) | eventMask(EventType::FlagsChanged) |
    eventMask(EventType::LeftMouseDown) | eventMask(EventType::LeftMouseUp) | eventMask(EventType::RightMouseDown) |
    eventMask(EventType::RightMouseUp) | eventMask(EventType::MouseMoved) | eventMask(EventType::LeftMouseDragged) |
    eventMask(EventType::RightMouseDragged) | eventMask(EventType::ScrollWheel) | eventMask(EventType::GrabMovedFocus);

/// Where there is no X server: nothing can be watched.
class NullRawInput final : public RawInput
{
public:
    [[nodiscard]] bool isAvailable() const override { return false; }
};

} // namespace platform
