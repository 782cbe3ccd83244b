/*
 * Archives each shot the roll cannot take on the global queue into the kept-at-quit folder, one
 * sequence folder per kind, and tracks each keep as a shared future on the main thread. takeFreed
 * hands back finished untilFree shots of the kinds the caller accepts, and settleKept counts the
 * successful keeps up to the quit's deadline. folderOf and folderTaken let the roll's next
 * sequence of a kind reuse that kind's folder name.
 */
#include "snapshots/ShotsAwaitingRoll.h"

#include "foundation/InkoraLog.h"
#include "foundation/MRKOUtils.h"
#include "foundation/NSString+Bezier.h"
#include "platform/Dispatch.h"
#include "snapshots/MRKOSnapshot.h"
#include "snapshots/ShotsKeptAtQuit.h"
#include "snapshots/SnapInfo.h"

#include <QDateTime>
#include <QDir>

#include <algorithm>

namespace inkora {

ShotsAwaitingRoll::ShotsAwaitingRoll(std::function<void()> kept) : m_kept(std::move(kept)) {}

ShotsAwaitingRoll::~ShotsAwaitingRoll() = default;

void ShotsAwaitingRoll::keep(const std::shared_ptr<MRKOSnapshot> &shot, qint64 type, const QString &why, bool untilFree)
{
    if (!shot)
        return;
    m_why = why;
    // Any type other than 1 shares slot 0, as the kind folder chosen below does.
    const size_t kind = type == 1 ? 1 : 0;
    QString &folder = m_folders[kind];
    // A new folder name is made at a kind's first shot and again after the roll took the last one,
    // so later shots do not join a sequence the roll already records.
    if (folder.isEmpty() || m_folderTaken[kind]) {
        folder = Bezier::uniqueHashFolderName();
        m_folderTaken[kind] = false;
    }
    const QString kindFolder = type == 1 ? MRKOUtils::dazadUdizsURL() : MRKOUtils::snapshotsURL();
    const QString place =
        QDir(QDir(kindFolder).filePath(folder)).filePath(Bezier::nameWithFileExtention(SnapInfo::kExtension));
    // Both are shared with the queued task, which can outlive this object; the failure text is set
    // before the promise, so a ready future makes it readable.
    auto kept = std::make_shared<std::promise<bool>>();
    auto failure = std::make_shared<QString>();
    m_shots.push_back({place, kept->get_future().share(), failure, shot, type, untilFree});
    const QDateTime date = QDateTime::currentDateTimeUtc();
    platform::DispatchQueue::global().async([shot, place, date, kept, failure, untilFree,
                                             alive = std::weak_ptr(m_alive), ended = m_kept] {
        const QByteArray archive = shot->encodedSnapshotData(); // under the shot's render lock
        bool done = false;
        if (archive.isEmpty())
            *failure = QStringLiteral("the snapshot could not be archived");
        else
            done = ShotsKeptAtQuit::keep(place, archive, date, failure.get());
        if (done)
            qCInfo(lcSnapshots).noquote()
                << (untilFree ? QStringLiteral("addSnapshot: another program is using the roll; \"%1\" is kept in %2 "
                                               "until it is free")
                              : QStringLiteral("addSnapshot: the roll cannot be opened; \"%1\" is kept in %2 until a "
                                               "start with room"))
                       .arg(shot->name(), ShotsKeptAtQuit::folder());
        else
            qCWarning(lcSnapshots).noquote()
                << QStringLiteral("addSnapshot: the roll cannot be opened and \"%1\" cannot be kept in %2 either (%3); "
                                  "it is lost")
                       .arg(shot->name(), ShotsKeptAtQuit::folder(), *failure);
        kept->set_value(done);
        if (ended)
            platform::DispatchQueue::main().async([alive, ended] {
                if (alive.lock())
                    ended();
            });
    });
}

std::vector<ShotsAwaitingRoll::Freed> ShotsAwaitingRoll::takeFreed(const std::function<bool(qint64 type)> &taking)
{
    std::vector<Freed> freed;
    for (auto it = m_shots.begin(); it != m_shots.end();) {
        // A zero wait only polls: shots still being written, shots not waiting for the store, and
        // shots of kinds `taking` refuses all stay.
        if (!it->untilFree || it->kept.wait_for(std::chrono::seconds(0)) != std::future_status::ready ||
            !taking(it->type)) {
            ++it;
            continue;
        }
        // A failed keep gives an empty kept path.
        freed.push_back({it->shot, it->type, it->kept.get() ? ShotsKeptAtQuit::keptPathOf(it->place) : QString()});
        it = m_shots.erase(it);
    }
    return freed;
}

qsizetype ShotsAwaitingRoll::settleKept(std::chrono::steady_clock::time_point deadline, QString *why)
{
    // All waits share one deadline: once it has passed, each later wait returns at once. why ends
    // with the reason of the last shot in order that is not kept, so [kept, failed, late] gives 1
    // and the late reason.
    qsizetype kept = 0;
    for (const Shot &shot : m_shots) {
        // A disk that does not answer must not hold up the quit, nor its question.
        if (shot.kept.wait_until(deadline) != std::future_status::ready) {
            if (why)
                *why = QStringLiteral("it was still being written when Inkora quit");
            continue;
        }
        if (shot.kept.get())
            ++kept;
        else if (why)
            *why = *shot.why;
    }
    return kept;
}

QString ShotsAwaitingRoll::folderOf(qint64 type) const
{
    const size_t kind = type == 1 ? 1 : 0;
    // Empty once taken, until the next keep of that kind makes a new name.
    return m_folderTaken[kind] ? QString() : m_folders[kind];
}

void ShotsAwaitingRoll::folderTaken(qint64 type)
{
    m_folderTaken[type == 1 ? 1 : 0] = true;
}

bool ShotsAwaitingRoll::keeps(const QString &kept) const
{
    return std::any_of(m_shots.begin(), m_shots.end(),
                       [&](const Shot &shot) { return ShotsKeptAtQuit::keptPathOf(shot.place) == kept; });
}

} // namespace inkora
