#pragma once

#include "platform/WindowSystem.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <limits>
#include <memory>

namespace platform {

class RaiseWatch;

/// Keeps our own floating windows in level order: a window with a higher level is never below one with a lower
/// level. Restacks whenever one of them is shown, raised or changes level; equal levels keep the order they had, and
/// one raised by QWidget::raise() goes in front of those of its level only. No window manager keeps our
/// override-redirect windows on top, so while one is shown another program's window that is mapped or raised puts
/// them back above it.
class WindowStack final
{
public:
    /// Where the active overlay waits while a save or open panel is up; its tool bar stands one level higher.
    static constexpr int kModalPanelLevel = 8;
    /// Save and open panels: above the waiting overlay and its tool bar.
    static constexpr int kFilePanelLevel = kModalPanelLevel + 2;
    /// Modal alerts: above every window of ours whatever level the overlay has, or nothing could be clicked.
    static constexpr int kAlertLevel = std::numeric_limits<int>::max();

    static WindowStack &shared();
    ~WindowStack();

    void setLevel(QWidget &window, int level);
    /// Keeps `window` at the level that `level` answers, asked again at every restack: for a window whose place is
    /// tied to a level that may change (the overlays' working level).
    void setLevel(QWidget &window, std::function<int()> level);
    /// Keeps `window` `offset` levels above `owner` (a panel above its overlay), whatever level the owner moves to.
    void setLevelAbove(QWidget &window, const QWidget &owner, int offset);
    /// Keeps a dialog at `level` for as long as it lives, above the others of its level each time it shows. A
    /// window manager keeps a dialog it frames under our override-redirect windows unless the stack places it.
    void setDialogLevel(QWidget &dialog, int level);
    [[nodiscard]] int level(const QWidget &window) const;
    void remove(const QWidget &window);
    /// Puts a shown window above the others of its level, then restacks.
    void orderFront(QWidget &window);
    /// Raises every visible registered window, lowest level first, so the highest ends on top.
    void restack();
    /// Runs after every restack while `context` lives: for what must stay next to a window in the stack.
    void addRestackObserver(QObject *context, std::function<void()> observer);
    /// The visible registered windows, bottom first, as the last restack left them.
    [[nodiscard]] QList<QWidget *> stackingOrder() const;

private:
    struct Entry
    {
        QPointer<QWidget> window;
        int level = 0;
        std::function<int()> follows; // empty for a fixed level
    };
    void place(QWidget &window, int level, std::function<int()> follows);
    /// Asks every following window's level again.
    void updateFollowingLevels();
    void purge();
    /// Watches other programs' windows while one of ours is shown.
    void followForeignStacking(bool follow);

    QList<Entry> m_entries; // in the order they were last raised
    std::unique_ptr<WindowSystem::Monitor> m_foreignMonitor;
    std::unique_ptr<RaiseWatch> m_raiseWatch; // made with the first window
    QList<QPair<QPointer<QObject>, std::function<void()>>> m_restackObservers;
    bool m_restackPending = false;
    bool m_restacking = false; // the raises are our own
};

} // namespace platform
