#include "app/MRKOPrevApp.h"

#include "platform/Services.h"
#include "platform/WindowSystem.h"

#include <QApplication>

#include <optional>
#include <utility>

namespace {
MRKOPrevApp *s_shared = nullptr; // main thread only
} // namespace

MRKOPrevApp &MRKOPrevApp::sharedPrevApp()
{
    if (!s_shared)
        s_shared = new MRKOPrevApp;
    return *s_shared;
}

void MRKOPrevApp::resetShared()
{
    delete std::exchange(s_shared, nullptr);
}

MRKOPrevApp::MRKOPrevApp() : m_takeOver([this] { updatePrevApp(); })
{
    // The window manager tells when another program takes the front. Without one nobody does, and our own
    // activation changes are the moments it can have happened.
    m_activeWindowMonitor = platform::services().windowSystem->addActiveWindowMonitor([this] { updatePrevApp(); });
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this] { updatePrevApp(); });
    // Their connections to the display go while the display is still there.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
        m_activeWindowMonitor.reset();
        m_takeOver.stop();
    });
    updatePrevApp();
}

void MRKOPrevApp::updatePrevApp()
{
    // One reading: the active window changes at any time, also between two questions.
    const platform::FrontmostWindow front = platform::services().windowSystem->frontmostWindow();
    // A program that names itself neither by class nor by process still has its window; ours is never the one. The
    // window recorded that went from the screen but lives is the one recorded again once back on it (in the frame of a
    // window manager started anew, or restored); one destroyed, or another that the window system named alike
    // meanwhile, is weighed as any other.
    platform::WindowSystem &windows = *platform::services().windowSystem;
    (void)m_takeOver.cameBack();
    const bool ours = front.applicationId == QLatin1String("com.Inkora.Inkora");
    // The same window: what its program tells later, the rule follows.
    if (front.window && !ours && front.window == windowID() && !m_takeOver.recordedWent())
        return;
    // The window manager may still name a window that went, until it hears of the going: never a choice.
    const bool another = front.window && !ours && windows.isWindowOnScreen(front.window);
    if (another && m_takeOver.mayTakeOver(front)) {
        m_takeOver.record(front);
        return;
    }
    // Nobody chose another window since the one recorded went: the main window of a dialog that closed takes the keys
    // back, whatever the window manager made active meanwhile.
    if (const std::optional<platform::FrontmostWindow> back = m_takeOver.takeBack())
        m_takeOver.record(*back);
}

bool MRKOPrevApp::isKeynote() const
{
    return appIdentifier() == QLatin1String("com.apple.iWork.Keynote");
}
