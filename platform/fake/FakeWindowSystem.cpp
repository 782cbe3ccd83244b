#include "platform/fake/FakeWindowSystem.h"

namespace platform {

namespace {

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

std::unique_ptr<WindowSystem::Monitor> FakeWindowSystem::addWindowGoneMonitor(quint64 window,
                                                                              std::function<void()> handler)
{
    auto shared = std::make_shared<std::function<void()>>(std::move(handler));
    m_goneHandlers.append({window, shared});
    return std::make_unique<HandlerMonitor<std::function<void()>>>(std::move(shared));
}

void FakeWindowSystem::windowGoes(quint64 window, bool told)
{
    m_gone.insert(window);
    if (!told)
        return;
    const auto handlers = m_goneHandlers;
    for (const auto &[watched, weak] : handlers) {
        if (const auto handler = weak.lock(); handler && watched == window)
            (*handler)();
    }
}

void FakeWindowSystem::changeActiveWindow(const QString &applicationId, qint64 pid, quint64 window)
{
    setFrontmost(applicationId, pid, window);
    const auto handlers = m_activeWindowHandlers;
    for (const auto &weak : handlers) {
        if (const auto handler = weak.lock())
            (*handler)();
    }
}

void FakeWindowSystem::setCompositing(bool on)
{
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
    QRegion &shape = m_shapes[&window];
    shape = dirty.isNull() ? painted : shape.subtracted(dirty).united(painted);
}

void FakeWindowSystem::removeWindowShape(QWidget &window)
{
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
