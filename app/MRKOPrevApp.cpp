#include "app/MRKOPrevApp.h"

#include "platform/Services.h"
#include "platform/WindowSystem.h"

#include <QApplication>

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

MRKOPrevApp::MRKOPrevApp()
{
    // The window manager tells when another program takes the front. Without one nobody does, and our own
    // activation changes are the moments it can have happened.
    m_activeWindowMonitor = platform::services().windowSystem->addActiveWindowMonitor([this] { updatePrevApp(); });
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this] { updatePrevApp(); });
    // Its connection to the display goes while the display is still there.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { m_activeWindowMonitor.reset(); });
    updatePrevApp();
}

void MRKOPrevApp::updatePrevApp()
{
    platform::WindowSystem &system = *platform::services().windowSystem;
    const QString id = system.frontmostApplicationId();
    const quint64 window = system.frontmostWindowId();
    // A program that names itself neither by class nor by process still has its window.
    if ((id.isEmpty() && !window) || id == QLatin1String("com.Inkora.Inkora"))
        return;
    m_appID = id;
    m_process = qint32(system.frontmostProcessId());
    m_window = window;
}

bool MRKOPrevApp::isKeynote() const
{
    return m_appID == QLatin1String("com.apple.iWork.Keynote");
}
