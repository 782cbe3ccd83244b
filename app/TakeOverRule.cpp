#include "app/TakeOverRule.h"

#include "app/KnownWindow.h"
#include "app/PressTarget.h"
#include "platform/Dispatch.h"
#include "platform/Services.h"

#include <QPointer>

#include <utility>

namespace inkora {

namespace {

constexpr quint64 kPresses =
    platform::eventMask(platform::EventType::KeyDown) | platform::eventMask(platform::EventType::LeftMouseDown) |
    platform::eventMask(platform::EventType::RightMouseDown) | platform::eventMask(platform::EventType::GrabMovedFocus);

// Windows the recorded one took over from: a dialog opened from a dialog goes back two steps.
constexpr std::size_t kMaxTakenOverFrom = 8;

const platform::FrontmostWindow kNoWindow;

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
    // The window manager may make another window of the program active before the going of the recorded one is heard
    // (a full-screen view that closed): heard first, as it came first, it leaves the rule held, not free.
    if (!m_recordedWent && m_goneMonitor && window.window != recorded().window)
        m_goneMonitor->catchUp();
    const platform::FrontmostWindow &last = recorded();
    const bool sameProgram = last.window && ofOneProgram(window, last);
    // Two programs that named their processes: nothing taken over from before can come back after the new window. A
    // window not named yet may still tell it is of the other's program.
    if (!last.window || (!sameProgram && last.processId && window.processId)) {
        m_takenOverFrom.clear();
    } else if (window.window != last.window && !m_recordedWent) {
        // One that went cannot take the keys back.
        m_takenOverFrom.push_back(std::move(m_recorded));
        if (m_takenOverFrom.size() > kMaxTakenOverFrom)
            m_takenOverFrom.erase(m_takenOverFrom.begin());
    }
    // Until the user acts, a window of the program of the one gone, taken over or back, leaves the rule held.
    if (!sameProgram || m_actedSince || (m_chosen && window.window == m_chosen)) {
        m_heldSince.reset(); // Free
        m_actedSince = false;
        m_chosen = 0;
        m_everyPressCounts = false;
    }
    m_goneMonitor.reset();
    m_recorded.reset();
    if (window.window)
        m_recorded = std::make_unique<KnownWindow>(window, !m_stopped, [this] { learned(); });
    m_recordedWent = false;
    m_takeBackTried = false;
    if (!window.window || m_stopped)
        return;
    const platform::Services &services = platform::services();
    // Presses made before the watch begins come before the window goes, whenever they are read.
    if (!m_pressMonitor && services.rawInput)
        m_pressMonitor =
            services.rawInput->addMonitor(kPresses, [this](const platform::Event &event) { pressed(event); });
    watchGoing();
}

void TakeOverRule::watchGoing()
{
    m_goneMonitor = platform::services().windowSystem->addWindowGoneMonitor(
        recorded().window, [this](quint32 pressesBefore) { went(pressesBefore); });
}

const platform::FrontmostWindow &TakeOverRule::recorded() const
{
    return m_recorded ? m_recorded->program() : kNoWindow;
}

bool TakeOverRule::mayTakeOver(const platform::FrontmostWindow &front)
{
    if (!m_recorded || ofOneProgram(front, recorded()))
        return true;
    // Its going may be on its way still: heard, it orders the user's presses.
    if (!m_recordedWent && m_goneMonitor)
        m_goneMonitor->catchUp();
    // A press of the user's the window system made before now, not read yet, comes before this change in its order.
    if (m_heldSince && !m_actedSince && m_pressMonitor)
        platform::services().rawInput->catchUp();
    // The window a grab moved the focus to, once the window manager names it: it may name the one before first.
    if (m_heldSince)
        return m_actedSince || (m_chosen && front.window == m_chosen);
    if (platform::services().windowSystem->isWindowOnScreen(recorded().window))
        return true;
    // A watch whose connection broke never tells of the going: it is none.
    if (m_goneMonitor && !m_goneMonitor->isWatching())
        m_goneMonitor.reset();
    // Gone but not heard of: the watch tells later, and nothing tells whose choice this is till then. Without a watch
    // nothing ever will: the user's presses count from now.
    if (!m_goneMonitor && !m_stopped) {
        m_beforeGoing = {m_heldSince, m_actedSince, m_chosen, m_everyPressCounts};
        m_recordedWent = true;
        m_heldSince = 0; // Held
        m_everyPressCounts = true;
        m_actedSince = false;
        m_chosen = 0;
    }
    return false;
}

std::optional<platform::FrontmostWindow> TakeOverRule::takeBack()
{
    if (!m_recordedWent || m_actedSince || m_chosen || m_takeBackTried)
        return std::nullopt;
    m_takeBackTried = true;
    platform::WindowSystem &windows = *platform::services().windowSystem;
    const platform::FrontmostWindow *next = &recorded();
    for (auto it = m_takenOverFrom.rbegin(); it != m_takenOverFrom.rend(); ++it) {
        KnownWindow &window = **it;
        // Taken over from by another program's window, as known so far: the keys went to another program since.
        if (!ofOneProgram(window.program(), *next))
            return std::nullopt;
        window.catchUp(); // destroyed, its id may be another program's now
        if (!window.destroyed() && windows.isWindowOnScreen(window.program().window)) {
            const platform::FrontmostWindow back = window.program();
            m_takenOverFrom.erase(std::next(it).base(), m_takenOverFrom.end());
            return back;
        }
        next = &window.program();
    }
    m_takenOverFrom.clear();
    return std::nullopt;
}

bool TakeOverRule::cameBack()
{
    // Only a window followed while it lives can be told from another that took its id after it was destroyed.
    if (!m_recordedWent || !m_recorded || !m_recorded->watched() || m_stopped)
        return false;
    if (!platform::services().windowSystem->isWindowOnScreen(recorded().window))
        return false;
    // Asked after the window was seen: the destruction of one whose id another window took then came before. A watch
    // that broke meanwhile would never tell it.
    m_recorded->catchUp();
    if (m_recorded->destroyed() || !m_recorded->watched())
        return false;
    m_recordedWent = false;
    m_heldSince = m_beforeGoing.heldSince;
    // A press that chose another program while the window was away came after any going before it, and still chooses;
    // so does a window a grab moved the focus to meanwhile, the latest choice.
    m_actedSince = m_heldSince && (m_beforeGoing.actedSince || m_actedSince);
    m_chosen = m_heldSince && m_chosen ? m_chosen : m_beforeGoing.chosen;
    m_everyPressCounts = m_beforeGoing.everyPressCounts;
    m_lastPress.reset();
    m_takeBackTried = false;
    watchGoing(); // the last watch told its going, and hears nothing more
    return true;
}

void TakeOverRule::stop()
{
    m_stopped = true;
    m_goneMonitor.reset();
    m_pressMonitor.reset();
    if (m_recorded)
        m_recorded->stopWatching();
    for (const std::unique_ptr<KnownWindow> &window : m_takenOverFrom)
        window->stopWatching();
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
    m_beforeGoing = {m_heldSince, m_actedSince, m_chosen, m_everyPressCounts};
    m_recordedWent = true;
    m_heldSince = pressesBefore; // Held
    m_actedSince = false;
    m_chosen = 0;
    // The last press read before the going was heard, if it came after the going, is weighed now, with what our
    // windows held as it was read.
    const std::optional<UnweighedPress> last = std::exchange(m_lastPress, std::nullopt);
    if (last && isLater(last->event.windowServerTime, pressesBefore))
        (void)choose(last->event, last->hold);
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
    if (after && choose(press, hold))
        reconsiderSoon();
}

bool TakeOverRule::choose(const platform::Event &press, const OwnInputHold &hold)
{
    if (press.type == platform::EventType::GrabMovedFocus) {
        const quint64 window = windowChosenByGrab(press);
        if (window)
            m_chosen = window; // the latest choice
        return window != 0;
    }
    // A press on one of ours, or a shortcut of ours, chooses no other program.
    m_actedSince = m_actedSince || pressWentToAnotherProgram(press, hold);
    return m_actedSince;
}

void TakeOverRule::learned()
{
    m_takeBackTried = false;
    reconsiderSoon();
}

void TakeOverRule::reconsiderSoon()
{
    platform::DispatchQueue::main().async([self = QPointer<TakeOverRule>(this)] {
        if (self && self->m_reconsider)
            self->m_reconsider();
    });
}

} // namespace inkora
