#pragma once

#include "platform/WindowSystem.h"

#include <functional>
#include <memory>

namespace inkora {

/// What is known of another program's window: its program as first read, then as the window system's watch tells
/// while the window lives, for a program may name its process, class or client leader only after its window shows.
/// Once the window is destroyed nothing more of it can be read, and what it told last stands. Main thread only.
class KnownWindow final
{
public:
    /// Follows `window` when `watched`; `learned` is called, on the main thread, whenever the watch tells more of its
    /// program than was known.
    KnownWindow(const platform::FrontmostWindow &window, bool watched, std::function<void()> learned);
    ~KnownWindow();
    Q_DISABLE_COPY_MOVE(KnownWindow)

    [[nodiscard]] const platform::FrontmostWindow &program() const { return m_program; }
    /// Whether the window was heard to be destroyed: a window of the same id now is another's.
    [[nodiscard]] bool destroyed() const { return m_destroyed; }
    /// Whether the window system tells of the window while it lives, and so of its destruction: a watch that broke
    /// tells nothing more.
    [[nodiscard]] bool watched() const { return m_watch && m_watch->isWatching(); }
    /// Hears at once what the window system told of the window and was not read yet.
    void catchUp();
    /// Ends the watch, whose connection to the display goes while the display is still there.
    void stopWatching() { m_watch.reset(); }

private:
    void told(const platform::FrontmostWindow &now);

    platform::FrontmostWindow m_program;
    std::function<void()> m_learned;
    std::unique_ptr<platform::WindowSystem::Monitor> m_watch;
    bool m_destroyed = false;
};

} // namespace inkora
