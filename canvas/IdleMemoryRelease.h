#pragma once

#include "platform/Dispatch.h"

#include <functional>

namespace inkora {

/// Gives back the memory strokes draw in (the stroke cache's cleared pages, the repaint's spare buffers) once drawing
/// has been idle a while: strokes that follow each other reuse the pages instead of faulting every one of them in
/// again. Main thread only.
class IdleMemoryRelease final
{
public:
    static constexpr double kIdleWait = 0.5; // seconds; well before anyone looks at an idle overlay's memory

    explicit IdleMemoryRelease(std::function<void()> release);
    ~IdleMemoryRelease();
    IdleMemoryRelease(const IdleMemoryRelease &) = delete;
    IdleMemoryRelease &operator=(const IdleMemoryRelease &) = delete;

    /// A stroke ended: the memory goes after the idle wait, counted from now.
    void strokeEnded();
    /// A press begins: what it draws reuses the memory, which stays until the next stroke ends.
    void drawingBegins();
    [[nodiscard]] bool isPending() const { return m_timer != 0; }

private:
    std::function<void()> m_release;
    platform::RunLoop::TimerId m_timer = 0;
};

} // namespace inkora
