#include "app/TakeOverRule.h"

#include "platform/Dispatch.h"
#include "platform/Services.h"

#include <QPointer>

namespace inkora {

namespace {

constexpr quint64 kPresses = platform::eventMask(platform::EventType::KeyDown) |
                             platform::eventMask(platform::EventType::LeftMouseDown) |
                             platform::eventMask(platform::EventType::RightMouseDown);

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
    m_goneMonitor.reset();
    m_recorded = window;
    m_pressesBefore.reset();
    m_actedAfterGoing = false;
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
    if (!m_recorded.window || ofOneProgram(front, m_recorded))
        return true;
    // Its going may be on its way still: heard, it orders the user's presses.
    if (!m_pressesBefore && m_goneMonitor)
        m_goneMonitor->catchUp();
    if (!m_pressesBefore) {
        // Gone but not heard of, where the watch tells later or cannot: nothing tells whose choice this is.
        return platform::services().windowSystem->isWindowOnScreen(m_recorded.window);
    }
    return m_actedAfterGoing;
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
    m_pressesBefore = pressesBefore;
    m_actedAfterGoing = m_lastPress && cameAfterGoing(*m_lastPress);
    reconsiderSoon();
}

void TakeOverRule::pressed(const platform::Event &event)
{
    if (event.sentByUs)
        return;
    if (event.windowServerTime)
        m_lastPress = event.windowServerTime;
    if (!m_pressesBefore || m_actedAfterGoing)
        return;
    // Without the window system's time, a press read after the going was heard came after it.
    if (!event.windowServerTime || cameAfterGoing(event.windowServerTime)) {
        m_actedAfterGoing = true;
        reconsiderSoon();
    }
}

bool TakeOverRule::cameAfterGoing(quint32 time) const
{
    return m_pressesBefore && isLater(time, *m_pressesBefore);
}

void TakeOverRule::reconsiderSoon()
{
    platform::DispatchQueue::main().async([self = QPointer<TakeOverRule>(this)] {
        if (self && self->m_reconsider)
            self->m_reconsider();
    });
}

} // namespace inkora
