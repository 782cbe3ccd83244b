#pragma once

#include "platform/WindowSystem.h"

#include <QtGlobal>

#include <memory>
#include <optional>

namespace inkora {

/// Tells the window manager's own choice of the active window from the user's: in the moment after the window the
/// user worked in went (closed, minimised, left on another desktop), the window manager activates another one that
/// nobody chose.
class WindowGoneWatch final
{
public:
    WindowGoneWatch();
    ~WindowGoneWatch();
    Q_DISABLE_COPY_MOVE(WindowGoneWatch)

    /// Watches another program's top-level `window` from now on; 0 watches none.
    void watch(quint64 window);
    /// Whether the watched window went a moment ago, or is found gone now, which its watch has not told yet.
    [[nodiscard]] bool wentJustNow();

private:
    std::unique_ptr<platform::WindowSystem::Monitor> m_monitor;
    quint64 m_window = 0;
    std::optional<double> m_wentAt; // on the clock
};

} // namespace inkora
