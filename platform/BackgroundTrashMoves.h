#pragma once

#include "platform/TrashMove.h"

#include <QString>

#include <functional>
#include <optional>

namespace platform {

/// Moves into the desktop's trash asked for on the main thread and made off it, through a trash mover (a child
/// process), so that a trash that stops answering holds up neither the main thread nor, beyond a move's bound, the
/// program's end. The moves run in order on a thread that lives while any is under way. Main thread only.
class BackgroundTrashMoves final
{
public:
    /// How the move went; nothing when the trash did not answer within the bound: the file may still go later.
    using Done = std::function<void(const std::optional<TrashMove> &)>;

    BackgroundTrashMoves() = delete;

    /// Moves `path` under its own name; `done` runs on the main queue once the move is over or its bound has passed.
    static void move(const QString &path, Done done);
    /// Why the move did not happen, as a clause; empty when the file went.
    [[nodiscard]] static QString failure(const std::optional<TrashMove> &moved);
};

} // namespace platform
