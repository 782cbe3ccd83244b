#include "snapshots/MovingShots.h"

#include "foundation/InkoraLog.h"
#include "foundation/MRKOUtils.h"
#include "platform/Alerts.h"
#include "platform/Dispatch.h"
#include "platform/Services.h"
#include "platform/StatusItem.h"
#include "snapshots/BinFileWork.h"
#include "snapshots/MRKOSnapshotInfoProtocol.h"
#include "snapshots/RefusedTrashMoves.h"
#include "snapshots/RemovedShotFiles.h"
#include "snapshots/Sequence.h"
#include "snapshots/SnapInfo.h"
#include "snapshots/StoreContext.h"

#include <QDir>

#include <optional>

namespace inkora {

namespace {

/// Where the listed moves of a sequence's files stand: Moving when any may still go, else the shots whose files the
/// trash has (Gone when there is any).
struct ListedMoves
{
    RemovedShotFiles::MoveState state = RemovedShotFiles::MoveState::Left;
    std::vector<std::shared_ptr<SnapInfo>> gone;
    QStringList gonePaths;
};

ListedMoves listedMoves(const Sequence &sequence, const std::vector<RemovedShotFiles::Removal> &listed)
{
    ListedMoves moves;
    const QDir folder(sequence.folderPath());
    for (const std::shared_ptr<SnapInfo> &info : sequence.snapInfos().objects()) {
        const QString path =
            QDir::cleanPath(folder.filePath(info->filename() + QLatin1Char('.') + SnapInfo::kExtension));
        for (const RemovedShotFiles::Removal &removal : listed) {
            if (removal.path != path)
                continue;
            const RemovedShotFiles::MoveState state = RemovedShotFiles::stateOf(removal);
            if (state == RemovedShotFiles::MoveState::Moving) {
                moves.state = state;
                return moves;
            }
            if (state == RemovedShotFiles::MoveState::Gone) {
                moves.gone.push_back(info);
                moves.gonePaths.append(path);
            }
        }
    }
    if (!moves.gone.empty())
        moves.state = RemovedShotFiles::MoveState::Gone;
    return moves;
}

void tell(const QString &notice)
{
    qCInfo(lcSnapshots).noquote() << QStringLiteral("MovingShots: %1").arg(notice);
    if (platform::StatusItem *item = platform::services().statusItem.get())
        item->showMessage(QStringLiteral("Inkora"), notice);
}

} // namespace

ItemIndexes MovingShots::leaveOut(const ItemIndexes &indexes,
                                  const std::vector<std::shared_ptr<MRKOSnapshotInfoProtocol>> &shown,
                                  const QString &undone)
{
    const BinFileWork &work = BinFileWork::shared();
    // Read once, and only when the bin kept a record until its move is over.
    std::optional<std::vector<RemovedShotFiles::Removal>> listed;
    ItemIndexes left;
    qsizetype moving = 0;
    QString name;
    std::vector<std::shared_ptr<Sequence>> withShotsInTheTrash;
    QStringList gone;
    QString nameInTheTrash;
    for (const qint64 index : indexes) {
        const auto sequence = index >= 0 && index < qint64(shown.size())
                                  ? std::dynamic_pointer_cast<Sequence>(shown[size_t(index)])
                                  : nullptr;
        if (sequence && work.isMoving(sequence.get())) {
            ++moving;
            name = sequence->firstInfoName();
            continue;
        }
        if (sequence && !listed)
            listed = RemovedShotFiles::keptMoves();
        const ListedMoves moves = sequence ? listedMoves(*sequence, *listed) : ListedMoves();
        if (moves.state == RemovedShotFiles::MoveState::Moving) {
            ++moving;
            name = sequence->firstInfoName();
            continue;
        }
        if (moves.state == RemovedShotFiles::MoveState::Gone) {
            withShotsInTheTrash.push_back(sequence);
            gone.append(moves.gonePaths);
            nameInTheTrash = moves.gone.back()->name();
            if (moves.gone.size() == sequence->snapInfos().size())
                continue; // nothing of it is left to act on
            // The command acts on the shots still there: those in the trash leave the sequence first. Their records
            // leave the saved bin, and their moves the list, once the command is done.
            if (StoreContext *context = sequence->context()) {
                for (const std::shared_ptr<SnapInfo> &info : moves.gone)
                    context->deleteObject(info);
            }
        }
        left.insert(index);
    }
    if (moving == 0 && gone.isEmpty())
        return left;
    platform::beep();
    if (moving > 0)
        tell(told(moving, name, undone));
    if (!gone.isEmpty()) {
        tell(toldInTheTrash(gone.size(), nameInTheTrash, undone));
        // Their moves are over: the records leave the bin as those of any move do, once this command is done with the
        // bin's rows.
        platform::DispatchQueue::main().async(
            [withShotsInTheTrash, gone] { RefusedTrashMoves::finish(withShotsInTheTrash, gone, {}); });
    }
    return left;
}

QString MovingShots::toldInTheTrash(qsizetype count, const QString &name, const QString &undone)
{
    const QString bin = MRKOUtils::moveToBinName().mid(QStringLiteral("Move to ").size());
    const QString why =
        undone.isEmpty() ? QStringLiteral(" already.") : QStringLiteral(" already and cannot be %1.").arg(undone);
    return (count == 1 ? QStringLiteral("\u201c%1\u201d is in the %2").arg(name, bin)
                       : QStringLiteral("%1 snapshots are in the %2").arg(count).arg(bin)) +
           why;
}

QString MovingShots::told(qsizetype count, const QString &name, const QString &undone)
{
    const QString bin = MRKOUtils::moveToBinName().mid(QStringLiteral("Move to ").size());
    const QString why =
        undone.isEmpty() ? QStringLiteral(" already.") : QStringLiteral(" and cannot be %1 now.").arg(undone);
    return (count == 1 ? QStringLiteral("\u201c%1\u201d is on its way to the %2").arg(name, bin)
                       : QStringLiteral("%1 snapshots are on their way to the %2").arg(count).arg(bin)) +
           why;
}

} // namespace inkora
