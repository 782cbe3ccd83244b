#include "app/WindowGoneWatch.h"

#include "platform/Clock.h"
#include "platform/Services.h"

namespace inkora {

namespace {

// How long after a window went the window manager's choice of the next one may take; a user who picks another
// program takes longer.
constexpr double kHandOnSeconds = 1.0;

double now()
{
    return platform::services().clock->now();
}

} // namespace

WindowGoneWatch::WindowGoneWatch() = default;

WindowGoneWatch::~WindowGoneWatch() = default;

void WindowGoneWatch::watch(quint64 window)
{
    m_monitor.reset();
    m_window = window;
    m_wentAt.reset();
    if (window)
        m_monitor = platform::services().windowSystem->addWindowGoneMonitor(window, [this] { m_wentAt = now(); });
}

bool WindowGoneWatch::wentJustNow()
{
    if (!m_window)
        return false;
    if (!m_wentAt) {
        if (platform::services().windowSystem->isWindowOnScreen(m_window))
            return false;
        m_wentAt = now(); // its watch tells later, or cannot
    }
    return now() - *m_wentAt < kHandOnSeconds;
}

} // namespace inkora
