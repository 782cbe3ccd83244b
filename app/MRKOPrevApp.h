#pragma once

#include "app/TakeOverRule.h"
#include "platform/WindowSystem.h"

#include <QObject>
#include <QString>

#include <memory>

/// The last application other than this program that was frontmost: the one the presentation clicker drives. A window
/// newly active takes over as TakeOverRule allows.
class MRKOPrevApp final : public QObject
{
    Q_OBJECT
public:
    static MRKOPrevApp &sharedPrevApp();
    /// Ends the shared one and its watch on the window manager, as a new process has none; for test fixtures.
    static void resetShared();

    void updatePrevApp();
    [[nodiscard]] QString appIdentifier() const { return m_appID; }
    [[nodiscard]] qint32 processID() const { return m_process; }
    /// Its active window as the window system names it; 0 when unknown.
    [[nodiscard]] quint64 windowID() const { return m_window; }
    /// Whether that window went and no other took over since.
    [[nodiscard]] bool windowWent() const { return m_takeOver.recordedWent(); }
    [[nodiscard]] bool isKeynote() const;

private:
    MRKOPrevApp();
    void record(const platform::FrontmostWindow &window);
    std::unique_ptr<platform::WindowSystem::Monitor> m_activeWindowMonitor;
    inkora::TakeOverRule m_takeOver; // from m_window
    QString m_appID;
    qint32 m_process = 0;
    quint64 m_window = 0;
};
