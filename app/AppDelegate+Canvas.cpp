#include "app/AppDelegate.h"
#include "canvas/MRKOProxyDoc.h"
#include "foundation/InkoraLog.h"
#include "platform/Dispatch.h"
#include "platform/NotificationCenter.h"
#include "platform/UndoManager.h"
#include "snapshots/MRKOSnapshotManager.h"

#include <memory>

namespace {

std::unique_ptr<platform::UndoManager> &undoManagerSlot()
{
    // The queues must outlive the manager: layers its actions keep may post to them as they go at exit.
    (void)platform::DispatchQueue::main();
    (void)platform::RunLoop::main();
    static auto manager = std::make_unique<platform::UndoManager>();
    return manager;
}

} // namespace

platform::UndoManager &AppDelegate::undoManager()
{
    std::unique_ptr<platform::UndoManager> &manager = undoManagerSlot();
    if (!manager)
        manager = std::make_unique<platform::UndoManager>();
    return *manager;
}

void AppDelegate::resetUndoManager()
{
    undoManagerSlot().reset();
}

void AppDelegate::postUpdateUndoRedo()
{
    platform::NotificationCenter::defaultCenter().post(kMRKOUpdateUndoRedoNotification);
}

void AppDelegate::resetCounterOnProxyDoc()
{
    m_proxyDoc->updateChangeCount(MRKOProxyDoc::ChangeCleared);
    m_proxyDoc->updateAutoSaveTimer();
}

void AppDelegate::autosaveIfNeeded()
{
    MRKOSnapshotManager::saveCanvasToDocumentsIfNeededMainThread(false);
}
