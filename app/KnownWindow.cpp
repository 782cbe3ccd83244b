/*
 * Holds what is known of another program's window, updated as a window-system monitor reports on
 * it; catchUp makes reports not yet read arrive now. A report naming a different window id marks
 * the window destroyed and freezes what is known.
 */
#include "app/KnownWindow.h"

#include "platform/Services.h"

namespace inkora {

KnownWindow::KnownWindow(const platform::FrontmostWindow &window, bool watched, std::function<void()> learned)
    : m_program(window), m_learned(std::move(learned))
{
    // A null window id gets no monitor, so watched() stays false.
    if (watched && window.window)
        m_watch = platform::services().windowSystem->addProgramMonitor(
            window.window, [this](const platform::FrontmostWindow &now) { told(now); });
}

KnownWindow::~KnownWindow() = default;

void KnownWindow::catchUp()
{
    if (m_watch)
        m_watch->catchUp();
}

void KnownWindow::told(const platform::FrontmostWindow &now)
{
    if (m_destroyed)
        return;
    if (now.window != m_program.window) {
        m_destroyed = true; // what it told before stands
        return;
    }
    // What a window told stays told: a property taken off again names no other program.
    bool more = false;
    // A default-valued report, such as processId 0, never replaces a known value.
    const auto fresher = [&more]<class T>(T &known, const T &told) {
        if (told != T() && told != known) {
            known = told;
            more = true;
        }
    };
    fresher(m_program.applicationId, now.applicationId);
    fresher(m_program.processId, now.processId);
    fresher(m_program.clientLeader, now.clientLeader);
    fresher(m_program.transientFor, now.transientFor);
    // One call per report, however many fields changed.
    if (more && m_learned)
        m_learned();
}

} // namespace inkora
