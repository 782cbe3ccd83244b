#pragma once

#include <QString>

namespace platform {
class UndoManager;
}

/// Posted after a canvas change that may alter what undo or redo can do.
inline const QString kMRKOUpdateUndoRedoNotification = QStringLiteral("MRKOUpdateUndoRedoNotification");

// The one undo manager of the process, which canvases, drawn objects, the remote and the shell all register on.
namespace inkora {

/// Made on first use and kept for the life of the process.
[[nodiscard]] platform::UndoManager &sharedUndoManager();
/// Tells undo and redo controls and the remote to refresh.
void postUpdateUndoRedo();
/// Undoes once without registering the redo step, then posts the refresh.
void invokeUndoByDisablingUndoRegistration();

} // namespace inkora
