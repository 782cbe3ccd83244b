#include "foundation/SharedUndo.h"

#include "platform/Dispatch.h"
#include "platform/NotificationCenter.h"
#include "platform/UndoManager.h"

namespace inkora {

platform::UndoManager &sharedUndoManager()
{
    // The queues must outlive the manager: layers its actions keep may post to them as they go at exit.
    (void)platform::DispatchQueue::main();
    (void)platform::RunLoop::main();
    static platform::UndoManager manager;
    return manager;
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
