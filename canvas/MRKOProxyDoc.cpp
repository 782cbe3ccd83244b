/*
 * Tracks edits through undo-manager notifications. Changes go to one count, or to a separate count
 * while text editing is on. Each change restarts a one-shot autosave timer while unautosaved
 * changes remain. When the timer fires, it runs the autosave callback, breaks the shared text
 * view's undo coalescing and clears the count. Delayed callbacks check m_lifetime before touching
 * this object, and close, which the destructor calls, cancels the timer and drops all observers.
 */
#include "canvas/MRKOProxyDoc.h"

#include "canvas/CanvasText.h"
#include "canvas/MRKODraw.h"
#include "objects/MRKOTextView.h"
#include "platform/UndoManager.h"

MRKOProxyDoc::MRKOProxyDoc(platform::UndoManager *undoManager, std::function<void()> autosave)
    : m_autosave(std::move(autosave))
{
    setUndoManager(undoManager);
}

MRKOProxyDoc::~MRKOProxyDoc()
{
    close();
}

void MRKOProxyDoc::setUndoManager(platform::UndoManager *undoManager)
{
    m_undoManager = undoManager;
    updateNotifications();
}

void MRKOProxyDoc::updateNotifications()
{
    // The observer list is emptied before new observers are added, so each call rebuilds it for
    // the current manager; a null manager leaves none.
    m_observers.clear();
    if (!m_undoManager)
        return;
    auto &center = platform::NotificationCenter::defaultCenter();
    const void *manager = m_undoManager;
    // Closing a group and redoing count +1, while undoing counts -1.
    m_observers.push_back(center.addObserver(platform::kUndoManagerDidCloseUndoGroupNotification, manager,
                                             [this](const platform::Notification &) { countChange(+1); }));
    m_observers.push_back(center.addObserver(platform::kUndoManagerDidUndoChangeNotification, manager,
                                             [this](const platform::Notification &) { countChange(-1); }));
    m_observers.push_back(center.addObserver(platform::kUndoManagerDidRedoChangeNotification, manager,
                                             [this](const platform::Notification &) { countChange(+1); }));
    // Text-editing notifications are taken from any sender.
    m_observers.push_back(center.addObserver(kMRKONotificationTextEditingDidStart, nullptr, [this](const auto &) {
        std::weak_ptr<int> alive = m_lifetime;
        // Text editing takes effect 0.1 s later, then with a zeroed text count; the callback is
        // skipped once this object is gone.
        platform::DispatchQueue::main().after(0.1, [this, alive] {
            if (alive.expired())
                return;
            m_textEditing = true;
            m_textChangesCount = 0;
        });
    }));
    m_observers.push_back(center.addObserver(kMRKONotificationTextEditingDidEnd, nullptr, [this](const auto &) {
        m_textChangesCount = 0;
        m_textEditing = false;
    }));
}

void MRKOProxyDoc::countChange(qint64 delta)
{
    setChangeCount(changeCount() + delta);
    updateAutoSaveTimer();
}

void MRKOProxyDoc::setChangeCount(qint64 count)
{
    // While text editing is on, changes go to the text count and leave m_changesCount untouched.
    if (m_textEditing)
        m_textChangesCount = count;
    else
        m_changesCount = count;
}

void MRKOProxyDoc::updateChangeCount(int changeType)
{
    switch (changeType) {
    case ChangeDone:
    case ChangeRedone:
        // Done, redone and undone changes go straight to m_changesCount; only a clear passes
        // through setChangeCount, so during text editing it zeroes the text count instead.
        ++m_changesCount;
        break;
    case ChangeUndone:
        --m_changesCount;
        break;
    case ChangeCleared:
        setChangeCount(0);
        break;
    default:
        break;
    }
}

void MRKOProxyDoc::invalidateAutoSaveTimer()
{
    if (m_autoSaveTimer)
        platform::RunLoop::main().cancel(m_autoSaveTimer);
    m_autoSaveTimer = 0;
}

void MRKOProxyDoc::updateAutoSaveTimer()
{
    invalidateAutoSaveTimer();
    // Each change restarts the full delay; no timer is scheduled without unautosaved changes.
    if (!hasUnautosavedChanges())
        return;
    std::weak_ptr<int> alive = m_lifetime;
    m_autoSaveTimer = platform::RunLoop::main().schedule(
        kAutoSaveDelay,
        [this, alive] {
            if (alive.expired())
                return;
            // The id is cleared before firing, so invalidating later does not cancel a timer that
            // has already run.
            m_autoSaveTimer = 0;
            autoSaveTimerFire();
        },
        platform::RunLoop::DefaultMode);
}

void MRKOProxyDoc::autoSaveTimerFire()
{
    if (!hasUnautosavedChanges())
        return;
    if (m_autosave)
        m_autosave();
    if (MRKOTextView *editor = inkora::CanvasText::commonTextView())
        editor->breakUndoCoalescing();
    updateChangeCount(ChangeCleared);
}

void MRKOProxyDoc::close()
{
    invalidateAutoSaveTimer();
    // Clearing the manager also drops every observer.
    setUndoManager(nullptr);
}
