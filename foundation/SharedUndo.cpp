#include "foundation/SharedUndo.h"

#include "platform/Dispatch.h"
#include "platform/NotificationCenter.h"
#include "platform/UndoManager.h"

#include <memory>

namespace inkora {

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

platform::UndoManager &sharedUndoManager()
{
    std::unique_ptr<platform::UndoManager> &manager = undoManagerSlot();
    if (!manager)
        manager = std::make_unique<platform::UndoManager>();
    return *manager;
}

void resetSharedUndoManager()
{
    undoManagerSlot().reset();
}

void postUpdateUndoRedo()
{
    platform::NotificationCenter::defaultCenter().post(kMRKOUpdateUndoRedoNotification);
}

void invokeUndoByDisablingUndoRegistration()
{
    platform::UndoManager &manager = sharedUndoManager();
    if (!manager.canUndo() || manager.isUndoing())
        return;
    manager.disableUndoRegistration();
    manager.undo();
    manager.enableUndoRegistration();
    postUpdateUndoRedo();
}

} // namespace inkora
