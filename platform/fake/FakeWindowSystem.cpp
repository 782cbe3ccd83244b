/*
 * Each monitor owns its handler or watch through a shared_ptr, while the fake keeps only
 * weak_ptrs, so destroying a monitor silences it without telling the fake. The scripting calls
 * walk copies of those weak lists and call the handlers that are still alive. A window-gone watch
 * is told at most once, by tellWindowGone or by its monitor's catchUp, and a broken watch is never
 * told.
 */
#include "platform/fake/FakeWindowSystem.h"

namespace platform {

namespace {

// Adds nothing to Monitor but ownership: while it lives, the handler lives and the fake's weak_ptr
// can lock it.
template <class Handler> class HandlerMonitor final : public WindowSystem::Monitor
{
public:
    explicit HandlerMonitor(std::shared_ptr<Handler> handler) : m_handler(std::move(handler)) {}

private:
    std::shared_ptr<Handler> m_handler; // the fake holds it weakly: gone with the monitor
};

} // namespace

FakeWindowSystem::FakeWindowSystem() = default;

FakeWindowSystem::~FakeWindowSystem() = default;

std::unique_ptr<WindowSystem::Monitor> FakeWindowSystem::addCompositingMonitor(std::function<void(bool)> handler)
{
    auto shared = std::make_shared<std::function<void(bool)>>(std::move(handler));
    m_compositingHandlers.append(shared);
    return std::make_unique<HandlerMonitor<std::function<void(bool)>>>(std::move(shared));
}

std::unique_ptr<WindowSystem::Monitor> FakeWindowSystem::addActiveWindowMonitor(std::function<void()> handler)
{
    auto shared = std::make_shared<std::function<void()>>(std::move(handler));
    m_activeWindowHandlers.append(shared);
    return std::make_unique<HandlerMonitor<std::function<void()>>>(std::move(shared));
}

class FakeWindowSystem::GoneMonitor final : public WindowSystem::Monitor
{
public:
    GoneMonitor(FakeWindowSystem &fake, std::shared_ptr<GoneWatch> watch) : m_fake(fake), m_watch(std::move(watch)) {}
    void catchUp() override
    {
        // This tells of a going that windowGoes recorded with told false, or one that happened
        // before the watch began.
        if (m_fake.m_gone.contains(m_watch->window))
            m_fake.tell(m_watch);
    }
    [[nodiscard]] bool isWatching() const override { return !m_watch->broken; }

private:
    FakeWindowSystem &m_fake;           // outlives its monitors
    std::shared_ptr<GoneWatch> m_watch; // the fake holds it weakly: gone with the monitor
};

std::unique_ptr<WindowSystem::Monitor> FakeWindowSystem::addWindowGoneMonitor(quint64 window,
                                                                              std::function<void(quint32)> handler)
{
    // With watching turned off, the caller gets a null pointer instead of a monitor.
    if (!m_goneWatchable)
        return nullptr;
    auto watch = std::make_shared<GoneWatch>(GoneWatch{window, std::move(handler), false, false, std::nullopt});
    // A watch begun after the going knows only that it came before the watch did.
    if (m_gone.contains(window))
        watch->pressesBefore = m_serverTime;
    m_goneWatches.append(watch);
    return std::make_unique<GoneMonitor>(*this, std::move(watch));
}

class FakeWindowSystem::ProgramMonitor final : public WindowSystem::Monitor
{
public:
    explicit ProgramMonitor(std::shared_ptr<ProgramWatch> watch) : m_watch(std::move(watch)) {}
    [[nodiscard]] bool isWatching() const override { return !m_watch->broken; }

private:
    std::shared_ptr<ProgramWatch> m_watch; // the fake holds it weakly: gone with the monitor
};

std::unique_ptr<WindowSystem::Monitor>
FakeWindowSystem::addProgramMonitor(quint64 window, std::function<void(const FrontmostWindow &)> handler)
{
    auto watch = std::make_shared<ProgramWatch>(ProgramWatch{window, std::move(handler)});
    m_programWatches.append(watch);
    return std::make_unique<ProgramMonitor>(std::move(watch));
}

// Only the watches alive now are marked; monitors added afterwards watch normally.
void FakeWindowSystem::breakProgramMonitors()
{
    for (const auto &weak : std::as_const(m_programWatches)) {
        if (const auto watch = weak.lock())
            watch->broken = true;
    }
}

void FakeWindowSystem::breakWindowGoneMonitors()
{
    for (const auto &weak : std::as_const(m_goneWatches)) {
        if (const auto watch = weak.lock())
            watch->broken = true;
    }
}

void FakeWindowSystem::setProgramOf(const FrontmostWindow &window)
{
    tellProgram(window.window, window);
}

void FakeWindowSystem::tellWindowDestroyed(quint64 window)
{
    // Program monitors of the destroyed window hear a default-constructed FrontmostWindow.
    tellProgram(window, {});
}

void FakeWindowSystem::tellProgram(quint64 window, const FrontmostWindow &program)
{
    // The loop walks a copy because a handler may add monitors, which appends to m_programWatches.
    const auto watches = m_programWatches;
    for (const auto &weak : watches) {
        if (const auto watch = weak.lock(); watch && watch->window == window && !watch->broken) {
            const auto handler = watch->handler; // the handler may end the watch
            handler(program);
        }
    }
}

void FakeWindowSystem::windowGoes(quint64 window, bool told, quint32 pressesBefore)
{
    // A second going of the same window replaces its recorded presses.
    m_gone.insert(window, pressesBefore);
    if (told)
        tellWindowGone(window);
}

void FakeWindowSystem::tellWindowGone(quint64 window)
{
    const auto watches = m_goneWatches;
    for (const auto &weak : watches) {
        // The m_gone check means a window that came back through windowComesBack is not reported.
        if (const auto watch = weak.lock(); watch && watch->window == window && m_gone.contains(window))
            tell(watch);
    }
}

void FakeWindowSystem::tell(const std::shared_ptr<GoneWatch> &watch)
{
    // The told flag keeps a watch from hearing twice when both tellWindowGone and catchUp reach
    // it.
    if (watch->told || watch->broken)
        return;
    watch->told = true;
    const auto handler = watch->handler; // the handler may end the watch
    // A watch begun after the going reports the server time at its start, and others report the
    // presses given to windowGoes. For example, after windowGoes(7, false, 50) and
    // setServerTime(80), a new watch of 7 reports 80 on catchUp, while one made before the going
    // reports 50.
    handler(watch->pressesBefore.value_or(m_gone.value(watch->window)));
}

void FakeWindowSystem::changeActiveWindow(const QString &applicationId, qint64 pid, quint64 window)
{
    changeActiveWindow(FrontmostWindow{applicationId, pid, window});
}

void FakeWindowSystem::changeActiveWindow(const FrontmostWindow &window)
{
    // The frontmost window is set before the handlers run, so a handler that calls frontmostWindow
    // reads the new one.
    m_frontmost = window;
    const auto handlers = m_activeWindowHandlers;
    for (const auto &weak : handlers) {
        if (const auto handler = weak.lock())
            (*handler)();
    }
}

void FakeWindowSystem::setCompositing(bool on)
{
    // Only a real change reaches the handlers; setting the same state again does nothing.
    if (on == m_compositing)
        return;
    m_compositing = on;
    const auto handlers = m_compositingHandlers;
    for (const auto &weak : handlers) {
        if (const auto handler = weak.lock())
            (*handler)(on);
    }
}

void FakeWindowSystem::updateWindowShape(QWidget &window, const QRegion &dirty, const QRegion &painted)
{
    m_shapeUpdates.append({dirty, painted});
    // operator[] inserts an empty shape for a window seen for the first time, so its first update
    // with a non-null dirty region yields just the painted area.
    QRegion &shape = m_shapes[&window];
    // A null dirty region replaces the whole shape. Otherwise, a 10x10 shape whose left half is
    // dirty, with a 2x2 square painted at its top-left corner, becomes the right half plus that
    // square.
    shape = dirty.isNull() ? painted : shape.subtracted(dirty).united(painted);
}

void FakeWindowSystem::removeWindowShape(QWidget &window)
{
    // After this, windowShape answers nullopt until the next shape update.
    m_shapes.remove(&window);
}

void FakeWindowSystem::setPointerCatcher(QWidget &window, bool on)
{
    if (on)
        m_catching.insert(&window);
    else
        m_catching.remove(&window);
}

std::optional<QRegion> FakeWindowSystem::windowShape(const QWidget *window) const
{
    const auto found = m_shapes.constFind(window);
    if (found == m_shapes.constEnd())
        return std::nullopt;
    return *found;
}

} // namespace platform
