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
    /// As its window tells now, also where the program named itself after the window was recorded.
    [[nodiscard]] QString appIdentifier() const { return m_takeOver.recorded().applicationId; }
    [[nodiscard]] qint32 processID() const { return qint32(m_takeOver.recorded().processId); }
    /// Its active window as the window system names it; 0 when unknown.
    [[nodiscard]] quint64 windowID() const { return m_takeOver.recorded().window; }
    /// Whether that window went and no other took over since.
    [[nodiscard]] bool windowWent() const { return m_takeOver.recordedWent(); }
    [[nodiscard]] bool isKeynote() const;

private:
    MRKOPrevApp();
    std::unique_ptr<platform::WindowSystem::Monitor> m_activeWindowMonitor;
    inkora::TakeOverRule m_takeOver; // holds the window recorded
};
