/*
 * Keeps a deque of posted input and queued work, converts Qt input into Events while tracking the
 * Menu key, and serves tracking loops that pull matching events from the queue, running Qt's event
 * loop when none is queued. While a TrackingScope is alive, views post input here. When the
 * outermost scope ends, scheduleLeftoversIfIdle asks the main dispatch queue to run
 * handleLeftovers, which delivers entries that have a deliver callback, in order, and drops the
 * rest. UncompressedInput scopes switch off Qt's event compression and restore the saved
 * attributes when the outermost one ends.
 */
#include "platform/EventQueue.h"

#include "platform/Clock.h"
#include "platform/Keys.h"
#include "platform/PlatformLog.h"
#include "platform/RawInput.h"
#include "platform/Services.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QTabletEvent>
#include <QTimer>
#include <QWheelEvent>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// Queued input of a type in the mask; work waiting for the input before it is never taken for input.
auto inputMatching(quint64 mask)
{
    // The isWork test matters because a work entry carries a default Event of type MouseMoved,
    // which a mask including MouseMoved would otherwise match.
    return [mask](const auto &posted) { return !posted.isWork && (mask & eventMask(posted.event.type)) != 0; };
}

// While the Function key is reserved, its presses reach no window, ours neither: the raw stream tells it is held.
bool menuKeyHeldAnywhere()
{
    // With no raw input service, only the Menu key state seen through Qt counts.
    const RawInput *raw = services().rawInput.get();
    return raw && (raw->heldModifierFlags() & kFunctionFlag) != 0;
}

} // namespace

EventQueue &EventQueue::shared()
{
    // Function-local static, built on the first call; the lambdas that capture `this` rely on it
    // outliving them.
    static EventQueue queue;
    return queue;
}

void EventQueue::resetEvents()
{
    // Tracking and uncompressed depths and the deadline timer are kept; a handleLeftovers already
    // scheduled still runs and finds the queue empty.
    m_events.clear();
    m_current.reset();
    m_menuKeyDown = false;
}

std::optional<Event> EventQueue::eventFromQtEvent(const QEvent &event, const QWidget &receiver)
{
    const QWidget *window = receiver.window();
    EventContext context;
    context.viewHeight = receiver.height();
    context.windowNumber = qint64(window->effectiveWinId());
    // The Menu state is read before this event updates it below, so a Menu press is itself
    // converted with the state before it.
    context.menuKeyDown = m_menuKeyDown || menuKeyHeldAnywhere();

    std::optional<Event> result;
    switch (event.type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
        result = eventFromQt(static_cast<const QMouseEvent &>(event), context);
        break;
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove:
    case QEvent::TabletEnterProximity:
    case QEvent::TabletLeaveProximity:
        result = eventFromQt(static_cast<const QTabletEvent &>(event), context);
        break;
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        const auto &key = static_cast<const QKeyEvent &>(event);
        result = eventFromQt(key, context);
        // Auto-repeated events are skipped, since an auto-repeated release would otherwise clear
        // the state while the key is still held.
        if (key.key() == Qt::Key_Menu && !key.isAutoRepeat())
            m_menuKeyDown = event.type() == QEvent::KeyPress;
        break;
    }
    case QEvent::Wheel:
        result = eventFromQt(static_cast<const QWheelEvent &>(event), context);
        break;
    case QEvent::NativeGesture:
        result = eventFromQt(static_cast<const QNativeGestureEvent &>(event), context);
        break;
    default:
        break;
    }
    if (result && window != &receiver) {
        // Positions came relative to the receiver; the event's location is in its window, y up.
        const QPoint origin = receiver.mapTo(window, QPoint(0, 0));
        // Example: a receiver 100 high at (10, 20) in a window 300 high adds (10, 300 - 120 =
        // 180), so the receiver's bottom edge (y-up 0) lands at window y-up 180.
        result->locationInWindow += QPointF(origin.x(), window->height() - (origin.y() + receiver.height()));
    }
    return result;
}

Event EventQueue::eventFromPointerMotion(QPointF positionInWindow, Qt::MouseButtons buttons,
                                         Qt::KeyboardModifiers modifiers, const QWidget &receiver) const
{
    // Relative to the window, the window's height flips it: the same location as the receiver's own flip plus its
    // origin in the window, as eventFromQtEvent computes it.
    const QWidget *window = receiver.window();
    EventContext context;
    // The position is already window-relative, so the window's height flips it and no origin shift
    // follows.
    context.viewHeight = window->height();
    context.windowNumber = qint64(window->effectiveWinId());
    context.menuKeyDown = m_menuKeyDown || menuKeyHeldAnywhere();
    return platform::eventFromPointerMotion(positionInWindow, buttons, modifiers, context);
}

void EventQueue::postEvent(const Event &event, bool atStart)
{
    // atStart goes ahead of queued work entries too.
    if (atStart)
        m_events.push_front({event, {}});
    else
        m_events.push_back({event, {}});
    // Does nothing while tracking; outside a loop it makes sure the event is drained on the next
    // main-queue pass.
    scheduleLeftoversIfIdle();
}

void EventQueue::postEvent(const Event &event, std::function<void(const Event &)> deliver)
{
    m_events.push_back({event, std::move(deliver)});
    scheduleLeftoversIfIdle();
}

bool EventQueue::holdsInput() const
{
    // Work entries also carry a deliver callback, so pending work alone keeps input held and later
    // work lines up behind it.
    return isTracking() ||
           std::any_of(m_events.begin(), m_events.end(), [](const Posted &posted) { return bool(posted.deliver); });
}

void EventQueue::afterHeldInput(std::function<void()> work)
{
    if (!holdsInput()) {
        work();
        return;
    }
    m_events.push_back({Event{}, [work = std::move(work)](const Event &) { work(); }, true});
    scheduleLeftoversIfIdle();
}

const Event *EventQueue::queuedEventMatchingMask(quint64 mask) const
{
    const auto found = std::find_if(m_events.begin(), m_events.end(), inputMatching(mask));
    // The pointer is into the deque and goes stale once entries are added or erased.
    return found != m_events.end() ? &found->event : nullptr;
}

std::optional<Event> EventQueue::nextEventMatchingMask(quint64 mask, double untilDate, RunLoop::Mode mode, bool dequeue)
{
    // The call counts as a tracking loop itself, so leftovers are not handled from inside its
    // processEvents calls and compression stays off.
    TrackingScope tracking;
    // After one non-waiting pass or an elapsed deadline, the queue is checked once more before
    // nullopt is returned.
    bool lookedOnce = false;
    for (;;) {
        const auto found = std::find_if(m_events.begin(), m_events.end(), inputMatching(mask));
        if (found != m_events.end()) {
            const Event event = found->event;
            if (dequeue) {
                m_events.erase(found);
                m_current = event;
            }
            return event;
        }
        // Without an application no event loop can run, so only events already queued can be
        // found.
        if (!QCoreApplication::instance() || lookedOnce)
            return std::nullopt;

        const double now = services().clock->now();
        RunLoop::main().pushMode(mode);
        // A date at or before now (for example 0) processes pending events once without blocking.
        if (untilDate <= now) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            lookedOnce = true;
        } else if (std::isfinite(untilDate)) {
            // A pass that ends before the deadline (other events woke it) loops again rather than
            // returning.
            lookedOnce = waitUntil(untilDate, now);
        } else {
            // A date an earlier wait left running would only wake this one for nothing.
            if (m_deadline && !m_deadlineInUse)
                m_deadline->stop();
            // Waiting for more events also wakes for the run loop's timers and the main queue's posts.
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        // Each pass pushes and pops the mode, so the mode is active only while Qt's loop runs.
        RunLoop::main().popMode();
    }
}

bool EventQueue::waitUntil(double untilDate, double now)
{
    // Rounded up so the timer never fires early: 2.3 ms left waits 3 ms.
    const int wait = int(std::ceil((untilDate - now) * 1000.0));
    // A wait nested inside another wait's processEvents gets a local timer, so the shared one
    // keeps the outer wait's date.
    if (m_deadlineInUse) {
        QTimer deadline;
        bool timedOut = false;
        deadline.setSingleShot(true);
        QObject::connect(&deadline, &QTimer::timeout, [&timedOut] { timedOut = true; });
        deadline.start(wait);
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        return timedOut;
    }
    if (!m_deadline) {
        m_deadline = new QTimer(QCoreApplication::instance());
        m_deadline->setSingleShot(true);
        QObject::connect(m_deadline, &QTimer::timeout, [this] { m_deadlinePassed = true; });
    }
    // The same date with the timer still running leaves it running, so repeated waits for one date
    // do not restart it.
    if (!m_deadline->isActive() || m_deadlineDate != untilDate) {
        m_deadlineDate = untilDate;
        m_deadlinePassed = false;
        m_deadline->start(wait);
    }
    m_deadlineInUse = true;
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    m_deadlineInUse = false;
    return m_deadlinePassed;
}

void EventQueue::discardEventsMatchingMask(quint64 mask)
{
    // Work entries are never matched, so they survive.
    std::erase_if(m_events, inputMatching(mask));
}

void EventQueue::discardEventsMatchingMaskBefore(quint64 mask, EventType next)
{
    // With no such event, end is the deque's end and every matching input is discarded.
    const auto end = std::find_if(m_events.begin(), m_events.end(),
                                  [next](const Posted &p) { return !p.isWork && p.event.type == next; });
    // Matching entries are removed only within [begin, end), and the order of what stays is kept.
    m_events.erase(std::remove_if(m_events.begin(), end, inputMatching(mask)), end);
}

void EventQueue::beginTracking()
{
    ++m_trackingDepth;
}

void EventQueue::endTracking()
{
    // An unmatched end is logged and ignored, so the depth never goes negative.
    if (m_trackingDepth == 0) {
        qCWarning(lcPlatform) << "EventQueue::endTracking: no tracking loop to end";
        return;
    }
    if (--m_trackingDepth > 0)
        return;
    // Leftovers are scheduled, not delivered here, so the code that ran the loop finishes first.
    scheduleLeftoversIfIdle();
}

void EventQueue::beginUncompressed()
{
    // Only the outermost scope saves and changes the attributes.
    if (m_uncompressedDepth++ > 0)
        return;
    m_savedCompressHighFrequency = QCoreApplication::testAttribute(Qt::AA_CompressHighFrequencyEvents);
    m_savedCompressTablet = QCoreApplication::testAttribute(Qt::AA_CompressTabletEvents);
    QCoreApplication::setAttribute(Qt::AA_CompressHighFrequencyEvents, false);
    QCoreApplication::setAttribute(Qt::AA_CompressTabletEvents, false);
}

void EventQueue::endUncompressed()
{
    // An unmatched end is ignored; only the outermost end restores the saved values.
    if (m_uncompressedDepth == 0 || --m_uncompressedDepth > 0)
        return;
    QCoreApplication::setAttribute(Qt::AA_CompressHighFrequencyEvents, m_savedCompressHighFrequency);
    QCoreApplication::setAttribute(Qt::AA_CompressTabletEvents, m_savedCompressTablet);
}

void EventQueue::scheduleLeftoversIfIdle()
{
    // The flag keeps at most one handleLeftovers pass pending.
    if (isTracking() || m_leftoversScheduled || m_events.empty())
        return;
    m_leftoversScheduled = true;
    DispatchQueue::main().async([this] { handleLeftovers(); });
}

void EventQueue::handleLeftovers()
{
    // Cleared first, so posts made during a delivery can schedule another pass.
    m_leftoversScheduled = false;
    int dropped = 0;
    // A loop a delivered press starts takes the events after it itself; they are not delivered again.
    while (!isTracking() && !m_events.empty()) {
        // Moved out and popped before delivering, because a delivery may post, take or erase
        // entries in the deque.
        Posted next = std::move(m_events.front());
        m_events.pop_front();
        if (next.deliver)
            next.deliver(next.event);
        else
            ++dropped;
    }
    if (dropped > 0)
        qCDebug(lcPlatform) << "EventQueue: dropped" << dropped << "events left outside a tracking loop";
}

EventQueue::UncompressedInput::UncompressedInput()
{
    shared().beginUncompressed();
}

EventQueue::UncompressedInput::~UncompressedInput()
{
    shared().endUncompressed();
}

EventQueue::TrackingScope::TrackingScope()
{
    // The m_uncompressed member is constructed before this body runs, so compression is already
    // off when tracking begins.
    shared().beginTracking();
}

EventQueue::TrackingScope::~TrackingScope()
{
    shared().endTracking();
}

} // namespace platform
