#include "canvas/IdleMemoryRelease.h"

#include <utility>

namespace inkora {

IdleMemoryRelease::IdleMemoryRelease(std::function<void()> release) : m_release(std::move(release)) {}

IdleMemoryRelease::~IdleMemoryRelease()
{
    drawingBegins();
}

void IdleMemoryRelease::strokeEnded()
{
    drawingBegins();
    // In every mode: a nested loop (a menu, a drag elsewhere) is no drawing.
    m_timer = platform::RunLoop::main().schedule(kIdleWait, [this] {
        m_timer = 0;
        if (m_release)
            m_release();
    });
}

void IdleMemoryRelease::drawingBegins()
{
    if (m_timer != 0)
        platform::RunLoop::main().cancel(std::exchange(m_timer, 0));
}

} // namespace inkora
