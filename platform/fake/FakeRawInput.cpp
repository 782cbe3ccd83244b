/*
 * Builds window-system events for the monitors and hands each to deliver(). Only makePress() holds
 * its event back: it queues it until catchUp().
 */
#include "platform/fake/FakeRawInput.h"

#include <utility>

namespace platform {

void FakeRawInput::postFlagsChanged(quint64 flags)
{
    Event event;
    event.type = EventType::FlagsChanged;
    event.modifierFlags = flags;
    deliver(event);
}

void FakeRawInput::postPress(EventType type, quint32 time, quint16 keyCode, bool synthetic)
{
    Event event;
    event.fromSyntheticDevice = synthetic;
    event.type = type;
    event.keyCode = keyCode;
    event.windowServerTime = time;
    deliver(event);
}

void FakeRawInput::makePress(EventType type, quint32 time, quint16 keyCode)
{
    Event event;
    event.type = type;
    event.keyCode = keyCode;
    event.windowServerTime = time;
    // Queued presses always come from a person's device.
    event.fromSyntheticDevice = false;
    m_unreported.push_back(event);
}

void FakeRawInput::catchUp()
{
    // The queue is emptied before delivery, so a press made while delivering waits for the next
    // catchUp().
    const std::vector<Event> events = std::exchange(m_unreported, {});
    for (const Event &event : events)
        deliver(event);
}

void FakeRawInput::postScroll(double deltaX, double deltaY, QPointF location)
{
    Event event;
    event.type = EventType::ScrollWheel;
    event.locationInWindow = location;
    // The raw delta and the scrolling delta carry the same value.
    event.deltaX = event.scrollingDeltaX = deltaX;
    event.deltaY = event.scrollingDeltaY = deltaY;
    deliver(event);
}

} // namespace platform
