#pragma once

#include "platform/WindowSystem.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QRegion>
#include <QSet>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace platform {

/// Records prepared windows, window shapes and pointer catchers, and answers the frontmost application and the
/// compositing manager as scripted.
class FakeWindowSystem final : public WindowSystem
{
public:
    FakeWindowSystem();
    ~FakeWindowSystem() override;

    void prepareFloatingWindow(QWidget &window) override { m_prepared.append(&window); }
    [[nodiscard]] FrontmostWindow frontmostWindow() override { return m_frontmost; }
    void activateWindow(QWidget &window) override { m_activated.append(&window); }
    void returnKeyboard(quint64 window) override { m_keyboardReturns.append(window); }
    [[nodiscard]] quint64 foreignWindowUnderPointer() override { return asked(m_foreignUnderPointer); }
    [[nodiscard]] bool pointerIsOverOurWindow() override { return asked(m_pointerOverOurs); }
    [[nodiscard]] quint64 foreignClientIn(quint64 window) override { return asked(m_clientsIn.value(window)); }
    [[nodiscard]] bool isPanelOrDesktop(quint64 window) override { return asked(m_panels.contains(window)); }
    [[nodiscard]] bool pressReachedUs(const Event &press) override
    {
        return m_pressesReachingUs.contains(press.windowServerTime);
    }
    void takeKeyboard(QWidget &window) override { m_keyboardTakers.append(&window); }
    [[nodiscard]] bool hasCompositingManager() override { return m_compositing; }
    [[nodiscard]] std::unique_ptr<Monitor> addCompositingMonitor(std::function<void(bool)> handler) override;
    [[nodiscard]] std::unique_ptr<Monitor> addActiveWindowMonitor(std::function<void()> handler) override;
    [[nodiscard]] std::unique_ptr<Monitor> addWindowGoneMonitor(quint64 window,
                                                                std::function<void(quint32)> handler) override;
    [[nodiscard]] bool isWindowOnScreen(quint64 window) override { return window != 0 && !m_gone.contains(window); }
    [[nodiscard]] std::unique_ptr<Monitor>
    addProgramMonitor(quint64 window, std::function<void(const FrontmostWindow &)> handler) override;
    [[nodiscard]] KeyboardHolder keyboardHolder() override { return asked(m_keyboardHolder); }
    void updateWindowShape(QWidget &window, const QRegion &dirty, const QRegion &painted) override;
    void removeWindowShape(QWidget &window) override;
    void setPointerCatcher(QWidget &window, bool on) override;

    void setFrontmost(const QString &applicationId, qint64 pid, quint64 window = 0)
    {
        m_frontmost = {applicationId, pid, window};
    }
    /// The window manager makes another window active: it becomes the frontmost, and the monitors hear of it.
    void changeActiveWindow(const QString &applicationId, qint64 pid, quint64 window);
    void changeActiveWindow(const FrontmostWindow &window);
    /// Another program's window goes from the screen, after the key and button presses up to the window system's time
    /// `pressesBefore`; its monitors hear of it only when `told`, as they may later: when caught up, or told.
    void windowGoes(quint64 window, bool told = true, quint32 pressesBefore = 0);
    /// The monitors of a window gone hear of it now, those that have not yet.
    void tellWindowGone(quint64 window);
    /// A program that names itself late: the program monitors of `window.window` hear of it now.
    void setProgramOf(const FrontmostWindow &window);
    /// Another program's window is destroyed: its program monitors hear of it now (its going is windowGoes).
    void tellWindowDestroyed(quint64 window);
    /// The connection of the program monitors there are now breaks: they watch no more, and hear nothing more.
    void breakProgramMonitors();
    /// The same for the monitors of windows' going (addWindowGoneMonitor): they never tell of a going.
    void breakWindowGoneMonitors();
    void setKeyboardHolder(KeyboardHolder holder) { m_keyboardHolder = holder; }
    /// Whether windows can be watched for their going (addWindowGoneMonitor).
    void setWindowGoneWatchable(bool watchable) { m_goneWatchable = watchable; }
    /// The window system's time now, which a watch begun after its window went tells.
    void setServerTime(quint32 time) { m_serverTime = time; }
    /// A window gone is on screen again (restored).
    void windowComesBack(quint64 window) { m_gone.remove(window); }
    /// A compositing manager starts or stops: the monitors hear of a change.
    void setCompositing(bool on);
    [[nodiscard]] bool isPrepared(const QWidget *window) const { return m_prepared.contains(window); }
    [[nodiscard]] const QList<QPointer<QWidget>> &activated() const { return m_activated; }
    /// The window's visible area as the shape updates left it; nullopt while it has no shape.
    [[nodiscard]] std::optional<QRegion> windowShape(const QWidget *window) const;
    [[nodiscard]] bool isCatchingPointer(const QWidget *window) const { return m_catching.contains(window); }
    /// Another program's window under the pointer; 0: ours or none.
    void setForeignWindowUnderPointer(quint64 window) { m_foreignUnderPointer = window; }
    void setPointerOverOurWindow(bool over) { m_pointerOverOurs = over; }
    /// Another program's client window in its frame, the top-level window `top`; none is: ours, or no window.
    void setClientIn(quint64 top, quint64 client) { m_clientsIn.insert(top, client); }
    /// Another program's window that is a panel, a dock or the desktop.
    void addPanelOrDesktop(quint64 window) { m_panels.insert(window); }
    /// The press of the window system's `time` reached a window of ours.
    void pressReachesUs(quint32 time) { m_pressesReachingUs.insert(time); }
    /// How often the window system was asked where the keyboard or the pointer is and what lies there: each question
    /// takes one round trip to the X server or more.
    [[nodiscard]] int pressQuestions() const { return m_pressQuestions; }
    /// The windows returnKeyboard was asked to give the keyboard to, in order.
    [[nodiscard]] const QList<quint64> &keyboardReturns() const { return m_keyboardReturns; }
    /// Our windows that took the keyboard, in order.
    [[nodiscard]] const QList<QPointer<QWidget>> &keyboardTakers() const { return m_keyboardTakers; }

    struct ShapeUpdate
    {
        QRegion dirty; // null: the whole shape
        QRegion painted;
    };
    [[nodiscard]] const QList<ShapeUpdate> &shapeUpdates() const { return m_shapeUpdates; }

private:
    template <class T> T asked(T answer)
    {
        ++m_pressQuestions;
        return answer;
    }

    QList<QPointer<QWidget>> m_prepared;
    QList<QPointer<QWidget>> m_activated;
    QList<quint64> m_keyboardReturns;
    QList<QPointer<QWidget>> m_keyboardTakers;
    quint64 m_foreignUnderPointer = 0;
    bool m_pointerOverOurs = false;
    QHash<quint64, quint64> m_clientsIn; // top-level window -> another program's client in it
    QSet<quint64> m_panels;
    QSet<quint32> m_pressesReachingUs;
    int m_pressQuestions = 0;
    KeyboardHolder m_keyboardHolder = KeyboardHolder::Ours;
    bool m_goneWatchable = true;
    quint32 m_serverTime = 0;
    FrontmostWindow m_frontmost;
    bool m_compositing = true;
    QList<std::weak_ptr<std::function<void(bool)>>> m_compositingHandlers; // owned by the monitors
    QList<std::weak_ptr<std::function<void()>>> m_activeWindowHandlers;    // owned by the monitors
    struct ProgramWatch
    {
        quint64 window = 0;
        std::function<void(const FrontmostWindow &)> handler;
        bool broken = false;
    };
    class ProgramMonitor;
    void tellProgram(quint64 window, const FrontmostWindow &program);
    QList<std::weak_ptr<ProgramWatch>> m_programWatches; // owned by the monitors
    struct GoneWatch
    {
        quint64 window = 0;
        std::function<void(quint32)> handler;
        bool told = false;
        bool broken = false;
        std::optional<quint32> pressesBefore; // begun after the going
    };
    class GoneMonitor;
    void tell(const std::shared_ptr<GoneWatch> &watch);
    QList<std::weak_ptr<GoneWatch>> m_goneWatches; // owned by the monitors
    QHash<quint64, quint32> m_gone;                // the windows gone, with the presses before they went
    QHash<const QWidget *, QRegion> m_shapes;
    QList<ShapeUpdate> m_shapeUpdates;
    QSet<const QWidget *> m_catching;
};

} // namespace platform
