#include "app/TakeOverRule.h"

#include "platform/Dispatch.h"
#include "platform/Services.h"

#include <QPointer>

#include <utility>

namespace inkora {

namespace {

constexpr quint64 kPresses = platform::eventMask(platform::EventType::KeyDown) |
                             platform::eventMask(platform::EventType::LeftMouseDown) |
                             platform::eventMask(platform::EventType::RightMouseDown);

// Windows of one program the recorded one took over from: a dialog opened from a dialog goes back two steps.
constexpr std::size_t kMaxTakenOverFrom = 8;

// The window system's times wrap after 49 days: whether `a` comes after `b`, which lies close to it.
bool isLater(quint32 a, quint32 b)
{
    return qint32(a - b) > 0;
}

} // namespace

TakeOverRule::TakeOverRule(std::function<void()> reconsider) : m_reconsider(std::move(reconsider)) {}

TakeOverRule::~TakeOverRule() = default;

void TakeOverRule::record(const platform::FrontmostWindow &window)
{
    refresh(m_recorded);
    const bool sameProgram = m_recorded.window && ofOneProgram(window, m_recorded);
    if (!sameProgram) {
        m_takenOverFrom.clear();
    } else if (window.window != m_recorded.window && !m_recordedWent) {
        // One that went cannot take the keys back.
        m_takenOverFrom.push_back(m_recorded);
        if (m_takenOverFrom.size() > kMaxTakenOverFrom)
            m_takenOverFrom.erase(m_takenOverFrom.begin());
    }
    // Until the user acts, a window of the program of the one gone, taken over or back, leaves the rule held.
    if (!sameProgram || m_actedSince) {
        m_heldSince.reset(); // Free
        m_actedSince = false;
        m_everyPressCounts = false;
    }
    m_goneMonitor.reset();
    m_recorded = window;
    m_recordedWent = false;
    if (!window.window || m_stopped)
        return;
    const platform::Services &services = platform::services();
    // Presses made before the watch begins come before the window goes, whenever they are read.
    if (!m_pressMonitor && services.rawInput)
        m_pressMonitor =
            services.rawInput->addMonitor(kPresses, [this](const platform::Event &event) { pressed(event); });
    m_goneMonitor = services.windowSystem->addWindowGoneMonitor(window.window,
                                                                [this](quint32 pressesBefore) { went(pressesBefore); });
}

bool TakeOverRule::mayTakeOver(const platform::FrontmostWindow &front)
{
    refresh(m_recorded);
    if (!m_recorded.window || ofOneProgram(front, m_recorded))
        return true;
    // Its going may be on its way still: heard, it orders the user's presses.
    if (!m_recordedWent && m_goneMonitor)
        m_goneMonitor->catchUp();
    // A press of the user's the window system made before now, not read yet, comes before this change in its order.
    if (m_heldSince && !m_actedSince && m_pressMonitor)
        platform::services().rawInput->catchUp();
    if (m_heldSince)
        return m_actedSince;
    if (platform::services().windowSystem->isWindowOnScreen(m_recorded.window))
        return true;
    // Gone but not heard of: the watch tells later, and nothing tells whose choice this is till then. Without a watch
    // nothing ever will: the user's presses count from now.
    if (!m_goneMonitor && !m_stopped) {
        m_recordedWent = true;
        m_heldSince = 0; // Held
        m_everyPressCounts = true;
        m_actedSince = false;
    }
    return false;
}

std::optional<platform::FrontmostWindow> TakeOverRule::takeBack()
{
    if (!m_recordedWent || m_actedSince)
        return std::nullopt;
    platform::WindowSystem &windows = *platform::services().windowSystem;
    while (!m_takenOverFrom.empty()) {
        platform::FrontmostWindow window = m_takenOverFrom.back();
        m_takenOverFrom.pop_back();
        refresh(window);
        if (windows.isWindowOnScreen(window.window))
            return window;
    }
    return std::nullopt;
}

void TakeOverRule::stop()
{
    m_stopped = true;
    m_goneMonitor.reset();
    m_pressMonitor.reset();
}

bool TakeOverRule::ofOneProgram(const platform::FrontmostWindow &a, const platform::FrontmostWindow &b)
{
    const auto same = [](quint64 x, quint64 y) { return x != 0 && x == y; };
    return same(quint64(a.processId), quint64(b.processId)) || same(a.clientLeader, b.clientLeader) ||
           same(a.clientLeader, b.window) || same(b.clientLeader, a.window) || same(a.transientFor, b.window) ||
           same(b.transientFor, a.window);
}

void TakeOverRule::went(quint32 pressesBefore)
{
    Q_ASSERT(!m_recordedWent); // a watch tells once
    refresh(m_recorded);       // hidden rather than destroyed, it still tells
    m_recordedWent = true;
    m_heldSince = pressesBefore; // Held
    // The last press read before the going was heard, if it came after the going, is weighed now, with what our
    // windows held as it was read.
    const std::optional<UnweighedPress> last = std::exchange(m_lastPress, std::nullopt);
    m_actedSince = last && isLater(last->event.windowServerTime, pressesBefore) &&
                   pressWentToAnotherProgram(last->event, last->hold);
    reconsiderSoon();
}

void TakeOverRule::pressed(const platform::Event &event)
{
    if (event.sentByUs)
        return;
    if (m_heldSince) {
        if (!m_actedSince)
            weighWhileHeld(event, OwnInputHold::now());
        return;
    }
    // Free: a press matters only if the window watched went before it, which its watch may tell after the press is
    // read. Whether ours held the input is known now at no cost, and changes with the very key that closes a menu; the
    // rest is asked only if the going comes.
    if (!m_recordedWent && m_goneMonitor && event.windowServerTime)
        m_lastPress = UnweighedPress{event, OwnInputHold::now()};
}

void TakeOverRule::weighWhileHeld(const platform::Event &press, const OwnInputHold &hold)
{
    // Without the window system's time, a press read while held came after the going.
    const bool after = m_everyPressCounts || !press.windowServerTime || isLater(press.windowServerTime, *m_heldSince);
    // A press on one of ours, or a shortcut of ours, chooses no other program.
    if (after && pressWentToAnotherProgram(press, hold)) {
        m_actedSince = true;
        reconsiderSoon();
    }
}

void TakeOverRule::refresh(platform::FrontmostWindow &window)
{
    if (!window.window)
        return;
    const platform::FrontmostWindow now = platform::services().windowSystem->programOf(window.window);
    if (now.window != window.window)
        return; // gone: what it told before stands
    const auto fresher = [](auto &known, auto told) {
        if (told)
            known = told;
    };
    fresher(window.processId, now.processId);
    fresher(window.clientLeader, now.clientLeader);
    fresher(window.transientFor, now.transientFor);
}

void TakeOverRule::reconsiderSoon()
{
    platform::DispatchQueue::main().async([self = QPointer<TakeOverRule>(this)] {
        if (self && self->m_reconsider)
            self->m_reconsider();
    });
}

} // namespace inkora
