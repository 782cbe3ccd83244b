#include "snapshots/MovingShots.h"

#include "foundation/InkoraLog.h"
#include "foundation/MRKOUtils.h"
#include "platform/Alerts.h"
#include "platform/Services.h"
#include "platform/StatusItem.h"
#include "snapshots/BinFileWork.h"
#include "snapshots/MRKOSnapshotInfoProtocol.h"
#include "snapshots/Sequence.h"

namespace inkora {

ItemIndexes MovingShots::leaveOut(const ItemIndexes &indexes,
                                  const std::vector<std::shared_ptr<MRKOSnapshotInfoProtocol>> &shown,
                                  const QString &undone)
{
    const BinFileWork &work = BinFileWork::shared();
    ItemIndexes left;
    qsizetype moving = 0;
    QString name;
    for (const qint64 index : indexes) {
        const auto sequence = index >= 0 && index < qint64(shown.size())
                                  ? std::dynamic_pointer_cast<Sequence>(shown[size_t(index)])
                                  : nullptr;
        if (sequence && work.isMoving(sequence.get())) {
            ++moving;
            name = sequence->firstInfoName();
            continue;
        }
        left.insert(index);
    }
    if (moving == 0)
        return left;
    const QString notice = told(moving, name, undone);
    qCInfo(lcSnapshots).noquote() << QStringLiteral("MovingShots: %1").arg(notice);
    platform::beep();
    if (platform::StatusItem *item = platform::services().statusItem.get())
        item->showMessage(QStringLiteral("Inkora"), notice);
    return left;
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
