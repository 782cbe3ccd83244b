/*
 * Thin delegate wrappers over the shared undo manager, the proxy document's change count and
 * snapshot autosave.
 */
#include "app/AppDelegate.h"
#include "canvas/MRKOProxyDoc.h"
#include "foundation/InkoraLog.h"
#include "platform/Dispatch.h"
#include "platform/NotificationCenter.h"
#include "platform/UndoManager.h"
#include "snapshots/MRKOSnapshotManager.h"

platform::UndoManager &AppDelegate::undoManager()
{
    return inkora::sharedUndoManager();
}

void AppDelegate::postUpdateUndoRedo()
{
    inkora::postUpdateUndoRedo();
}

void AppDelegate::resetCounterOnProxyDoc()
{
    // Marks the document as cleared before restarting the autosave timer.
    m_proxyDoc->updateChangeCount(MRKOProxyDoc::ChangeCleared);
    m_proxyDoc->updateAutoSaveTimer();
}

void AppDelegate::autosaveIfNeeded()
{
    MRKOSnapshotManager::saveCanvasToDocumentsIfNeededMainThread(false);
}
