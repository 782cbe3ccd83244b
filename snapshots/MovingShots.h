#pragma once

#include "snapshots/ItemIndexes.h"

#include <QString>

#include <memory>
#include <vector>

class MRKOSnapshotInfoProtocol;

namespace inkora {

/// Shots of Recently Deleted whose move to the system's trash is under way are neither put back nor removed until it
/// is over: the trash may have their files already, or the shots may yet stay. So too a shot whose listed move was not
/// answered in time: while a mover of ours may still take its file it is on its way, and once its file is gone the
/// trash has it, and the shot leaves Recently Deleted as a moved one does; the other shots of its sequence are acted
/// on. The user hears a beep and reads a short notice, once per command. Main thread only.
class MovingShots final
{
public:
    MovingShots() = delete;

    /// `indexes` into `shown` (the bin's sequences as the browser shows them) less those whose moves are under way and
    /// those whose shots are all in the trash; a sequence with some of its shots in the trash stays, those shots taken
    /// out of it. The user is told of the shots left out, `undone` naming what they are not ("put back", "deleted";
    /// empty: moved to the trash again, which they are already).
    [[nodiscard]] static ItemIndexes leaveOut(const ItemIndexes &indexes,
                                              const std::vector<std::shared_ptr<MRKOSnapshotInfoProtocol>> &shown,
                                              const QString &undone);
    /// The notice for `count` shots, the one named `name` when it is one.
    [[nodiscard]] static QString told(qsizetype count, const QString &name, const QString &undone);
    /// The notice for `count` shots whose files the trash has already.
    [[nodiscard]] static QString toldInTheTrash(qsizetype count, const QString &name, const QString &undone);
};

} // namespace inkora
