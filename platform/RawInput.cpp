#include "platform/RawInput.h"

#include <algorithm>
#include <chrono>
#include <deque>

namespace platform {

namespace {

// A press we sent that never came back (the server dropped it) must not mark the user's later ones for ever; a key
// hand-over queues no more than this.
constexpr std::size_t kMaxSentPresses = 32;

// A press we sent comes back as soon as the server has handled it; a busy machine reads it late, never this late.
constexpr double kSentPressLapse = 2.0; // seconds

struct SentPress
{
    EventType type = EventType::KeyDown;
    quint16 keyCode = 0;
    double sentAt = 0; // media clock
};

} // namespace

struct RawInput::Monitor::Entry
{
    quint64 mask = 0;
    Handler handler;
    bool suspended = false;
    std::weak_ptr<RawInput::Shared> shared;
};

struct RawInput::Shared
{
    RawInput *owner = nullptr; // cleared when the stream goes first
    std::vector<std::shared_ptr<Monitor::Entry>> entries;
    int functionKeyReservations = 0;
    std::deque<SentPress> sentPresses; // oldest first

    void changed() const
    {
        if (owner)
            owner->wantedMaskChanged();
    }
};

RawInput::Reservation::Reservation(std::weak_ptr<Shared> shared) : m_shared(std::move(shared)) {}

RawInput::Reservation::~Reservation()
{
    const auto shared = m_shared.lock();
    if (!shared)
        return;
    if (--shared->functionKeyReservations == 0 && shared->owner)
        shared->owner->functionKeyReservedChanged();
}

RawInput::Monitor::Monitor(std::shared_ptr<Entry> entry) : m_entry(std::move(entry)) {}

RawInput::Monitor::~Monitor()
{
    if (const auto shared = m_entry->shared.lock()) {
        std::erase(shared->entries, m_entry);
        shared->changed();
    }
}

void RawInput::Monitor::suspend()
{
    if (m_entry->suspended)
        return;
    m_entry->suspended = true;
    if (const auto shared = m_entry->shared.lock())
        shared->changed();
}

void RawInput::Monitor::resume()
{
    if (!m_entry->suspended)
        return;
    m_entry->suspended = false;
    if (const auto shared = m_entry->shared.lock())
        shared->changed();
}

bool RawInput::Monitor::isSuspended() const
{
    return m_entry->suspended;
}

RawInput::RawInput() : m_shared(std::make_shared<Shared>())
{
    m_shared->owner = this;
}

RawInput::~RawInput()
{
    m_shared->owner = nullptr;
}

std::unique_ptr<RawInput::Monitor> RawInput::addMonitor(quint64 mask, Handler handler)
{
    if (!isAvailable() || !handler)
        return nullptr;
    auto entry = std::make_shared<Monitor::Entry>();
    entry->mask = mask & kRawInputTypes;
    entry->handler = std::move(handler);
    entry->shared = m_shared;
    m_shared->entries.push_back(entry);
    wantedMaskChanged();
    return std::unique_ptr<Monitor>(new Monitor(std::move(entry)));
}

quint64 RawInput::wantedMask() const
{
    quint64 mask = 0;
    for (const auto &entry : m_shared->entries) {
        if (!entry->suspended)
            mask |= entry->mask;
    }
    return mask;
}

int RawInput::monitorCount() const
{
    return int(m_shared->entries.size());
}

std::unique_ptr<RawInput::Reservation> RawInput::reserveFunctionKey()
{
    if (!isAvailable())
        return nullptr;
    if (m_shared->functionKeyReservations++ == 0)
        functionKeyReservedChanged();
    return std::unique_ptr<Reservation>(new Reservation(m_shared));
}

bool RawInput::isFunctionKeyReserved() const
{
    return m_shared->functionKeyReservations > 0;
}

double RawInput::secondsNow() const
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void RawInput::expectSentPress(EventType type, quint16 keyCode)
{
    if (type != EventType::KeyDown && type != EventType::LeftMouseDown)
        return;
    if (!(wantedMask() & eventMask(type)))
        return;
    auto &sent = m_shared->sentPresses;
    if (sent.size() >= kMaxSentPresses)
        sent.pop_front();
    sent.push_back({type, type == EventType::KeyDown ? keyCode : quint16(0), secondsNow()});
}

void RawInput::deliver(const Event &given)
{
    Event event = given;
    auto &sent = m_shared->sentPresses;
    const double at = secondsNow();
    while (!sent.empty() && at - sent.front().sentAt > kSentPressLapse)
        sent.pop_front();
    // A person's device never carries our presses, whatever key they press.
    if ((event.type == EventType::KeyDown || event.type == EventType::LeftMouseDown) && event.fromSyntheticDevice) {
        const quint16 keyCode = event.type == EventType::KeyDown ? event.keyCode : quint16(0);
        const auto ours = std::find_if(sent.begin(), sent.end(), [&](const SentPress &press) {
            return press.type == event.type && press.keyCode == keyCode;
        });
        if (ours != sent.end()) {
            event.sentByUs = true;
            sent.erase(ours);
        }
    }
    const quint64 bit = eventMask(event.type);
    // A handler may add or remove monitors, this one included.
    const auto entries = m_shared->entries;
    for (const auto &entry : entries) {
        if (entry->suspended || !(entry->mask & bit))
            continue;
        if (std::find(m_shared->entries.begin(), m_shared->entries.end(), entry) == m_shared->entries.end())
            continue;
        const Handler handler = entry->handler; // kept alive should the monitor go inside the call
        handler(event);
    }
}

} // namespace platform
