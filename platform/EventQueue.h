#pragma once

#include "platform/Dispatch.h"
#include "platform/Event.h"

#include <QPointer>
#include <QTimer>

#include <deque>
#include <functional>
#include <limits>
#include <optional>

class QEvent;
class QWidget;

namespace platform {

/// The process's queue of input events, for loops that take events themselves until a button goes up.
///
/// Qt input is converted here (the one place that tracks the Menu key, which stands in for Function). While a
/// tracking loop runs, views post what they receive instead of handling it, and `nextEventMatchingMask` takes the
/// matching events in order and leaves the others queued; when none is queued it runs Qt's event loop, so input
/// keeps arriving and painting goes on. What a view posted and no loop took goes back to the view once the loop is
/// over: a busy program reads the next press along with the button-up that ends a loop. Tests post scripted events
/// before a press, so a whole stroke runs without a window system. Main thread only.
class EventQueue final
{
public:
    static constexpr quint64 kAnyEventMask = ~quint64(0);
    static constexpr double kDistantFuture = std::numeric_limits<double>::infinity();

    static EventQueue &shared();
    /// Drops the queued events, the current event and the Menu key's state, as a new process starts without them;
    /// for test fixtures.
    void resetEvents();

    /// Converts a Qt input event received by `receiver` into an event located in the receiver's window (points,
    /// y up); nothing for input without an event type here.
    [[nodiscard]] std::optional<Event> eventFromQtEvent(const QEvent &event, const QWidget &receiver);
    /// The event a Qt mouse move to `receiver` becomes, from what Qt would report: `positionInWindow` relative to
    /// the receiver's window (y down, Qt's points), the buttons held and Qt's modifiers.
    [[nodiscard]] Event eventFromPointerMotion(QPointF positionInWindow, Qt::MouseButtons buttons,
                                               Qt::KeyboardModifiers modifiers, const QWidget &receiver) const;

    /// Appends the event, or puts it before every queued one. Events left queued while no tracking loop runs are
    /// dropped on the next pass of the main queue: nothing outside a loop reads them, and a stale button-up must
    /// not end the next press at once.
    void postEvent(const Event &event, bool atStart = false);
    /// Appends an event a view received while `holdsInput`. Left queued once no tracking loop runs, it is handed to
    /// `deliver` on the next pass of the main queue, in order with the others left; a press delivered so starts a
    /// loop that takes what follows it.
    void postEvent(const Event &event, std::function<void(const Event &)> deliver);

    /// Takes (or with `dequeue` false, only reads) the first queued event whose type is in the mask. While none is
    /// queued, runs Qt's event loop in the run-loop mode given, until one arrives or the media time `untilDate`
    /// has come; a date already past looks once without waiting. A taken event becomes the current event.
    [[nodiscard]] std::optional<Event> nextEventMatchingMask(quint64 mask, double untilDate = kDistantFuture,
                                                             RunLoop::Mode mode = RunLoop::EventTrackingMode,
                                                             bool dequeue = true);
    /// The first queued event whose type is in the mask, without waiting or running the event loop; null if none.
    [[nodiscard]] const Event *queuedEventMatchingMask(quint64 mask) const;
    void discardEventsMatchingMask(quint64 mask);
    /// Discards the queued events whose type is in the mask up to the first one of type `next`, which stays queued
    /// with everything after it.
    void discardEventsMatchingMaskBefore(quint64 mask, EventType next);
    [[nodiscard]] size_t count() const { return m_events.size(); }

    /// The event being handled: the last one taken from the queue or dispatched by a view; null before any.
    [[nodiscard]] const Event *currentEvent() const { return m_current ? &*m_current : nullptr; }
    void setCurrentEvent(const Event &event) { m_current = event; }
    /// The modifier flags of the current event: the state of the modifier keys as input last reported it.
    [[nodiscard]] quint64 currentModifierFlags() const { return m_current ? m_current->modifierFlags : 0; }

    /// Whether a tracking loop runs.
    [[nodiscard]] bool isTracking() const { return m_trackingDepth > 0; }
    /// Whether views post their input here rather than handle it: a tracking loop runs, or input a loop left waits
    /// to be delivered, and what comes now goes after it.
    [[nodiscard]] bool holdsInput() const;
    /// Runs `work` once the input that came before it is handled: at once while nothing holds input, else in its
    /// turn with what a tracking loop left, once the loop is over. For input that comes another way than through
    /// the views (a global shortcut read ahead of a stroke's button-up), which must not overtake them.
    void afterHeldInput(std::function<void()> work);

    /// Keeps Qt from merging pointer and tablet events for its lifetime, so every sample of a stroke arrives.
    /// Qt merges them as they come from the window system, before a press is handled, so a view that may be
    /// drawn on holds one while it is shown. Scopes nest.
    class UncompressedInput
    {
    public:
        UncompressedInput();
        ~UncompressedInput();
        UncompressedInput(const UncompressedInput &) = delete;
        UncompressedInput &operator=(const UncompressedInput &) = delete;
    };

    /// Marks a tracking loop for its lifetime; input stays uncompressed meanwhile.
    class TrackingScope
    {
    public:
        TrackingScope();
        ~TrackingScope();
        TrackingScope(const TrackingScope &) = delete;
        TrackingScope &operator=(const TrackingScope &) = delete;

    private:
        UncompressedInput m_uncompressed;
    };

private:
    EventQueue() = default;
    void beginTracking();
    void endTracking();
    void beginUncompressed();
    void endUncompressed();
    void scheduleLeftoversIfIdle();
    void handleLeftovers();
    /// Runs Qt's event loop once, waiting at most until the media time `untilDate`; true when that came.
    bool waitUntil(double untilDate, double now);

    struct Posted
    {
        Event event;
        std::function<void(const Event &)> deliver; // none: dropped when left over
        bool isWork = false;                        // no event: work waiting for the input before it
    };
    std::deque<Posted> m_events;
    std::optional<Event> m_current;
    int m_trackingDepth = 0;
    int m_uncompressedDepth = 0;
    bool m_menuKeyDown = false;
    bool m_leftoversScheduled = false;
    bool m_savedCompressHighFrequency = true;
    bool m_savedCompressTablet = true;
    // The timer of a wait with a date, kept between waits: a stroke's held-back sample waits for the same date
    // sample after sample, and a timer made, started and destroyed costs the event dispatcher a registration, a
    // removal and an object each time.
    QPointer<QTimer> m_deadline; // a child of the application
    double m_deadlineDate = 0;   // what it runs for
    bool m_deadlinePassed = false;
    bool m_deadlineInUse = false; // a wait inside that wait makes a timer of its own
};

} // namespace platform
