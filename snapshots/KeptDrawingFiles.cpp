#include "snapshots/KeptDrawingFiles.h"

#include "foundation/InkoraLog.h"
#include "platform/PrivateFiles.h"
#include "platform/RegularFile.h"
#include "snapshots/MRKOSnapshot.h"
#include "snapshots/SetAside.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace inkora {

namespace {

constexpr qint64 kMaxKeptBytes = 512LL * 1024 * 1024; // as much as a snapshot archive may hold

const QRegularExpression &numberedName()
{
    static const QRegularExpression kName(QStringLiteral("^Display-([0-9A-F]{8})\\.iksnapshot$"));
    return kName;
}

/// The snapshot in the file, or null with one line; a file that is there but does not read, or reads only in part,
/// joins `unreadable`.
std::shared_ptr<MRKOSnapshot> readOne(const QString &path, QSet<QString> *unreadable)
{
    const platform::RegularFile file = platform::RegularFile::read(path, kMaxKeptBytes);
    if (file.outcome == platform::RegularFile::Outcome::Missing && !QFileInfo(path).isSymLink())
        return nullptr;
    if (!file.isRead()) {
        qCWarning(lcSnapshots).noquote() << QStringLiteral(
                                                "loadCanvasFromDocumentsIfNeeded: %1 %2; skipped and left where it is")
                                                .arg(path, file.refusal());
        unreadable->insert(path);
        return nullptr;
    }
    std::shared_ptr<MRKOSnapshot> shot = MRKOSnapshot::snapshotWithData(file.data);
    if (!shot || shot->screenBitmapWasDamaged() || shot->damagedDrawingCount() > 0) {
        qCWarning(lcSnapshots).noquote() << QStringLiteral(
                                                "loadCanvasFromDocumentsIfNeeded: %1 is damaged; %2 left where it is")
                                                .arg(path, shot ? QStringLiteral("what reads is shown, the file is")
                                                                : QStringLiteral("skipped and"));
        unreadable->insert(path);
    }
    return shot;
}

/// Whether nothing but a regular file, or nothing at all, lies at `path`.
bool holdsAFileOrNothing(const QString &path)
{
    const platform::RegularFile found = platform::RegularFile::probe(path);
    return found.isRead() || (found.outcome == platform::RegularFile::Outcome::Missing && !QFileInfo(path).isSymLink());
}

} // namespace

QString KeptDrawingFiles::fileNameForDisplay(quint32 number)
{
    return QStringLiteral("Display-%1.iksnapshot").arg(QString::number(number, 16).toUpper().rightJustified(8, u'0'));
}

std::optional<quint32> KeptDrawingFiles::displayOfFileName(const QString &name)
{
    const QRegularExpressionMatch match = numberedName().match(name);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1).toUInt(nullptr, 16);
}

KeptDrawingFiles::Found KeptDrawingFiles::read(const QString &folder, qint64 positions)
{
    Found found;
    const QDir dir(folder);
    // Whatever carries such a name, a FIFO or a folder included: it is told of, not passed by in silence.
    const QStringList names =
        dir.entryList({QStringLiteral("Display-*.iksnapshot")},
                      QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &name : names) {
        const std::optional<quint32> display = displayOfFileName(name);
        if (!display)
            continue;
        if (std::shared_ptr<MRKOSnapshot> shot = readOne(dir.filePath(name), &found.unreadable)) {
            shot->setDisplayNumber(*display);
            found.snapshots.push_back(std::move(shot));
        }
    }
    for (qint64 index = 0; index < positions; ++index) {
        if (std::shared_ptr<MRKOSnapshot> shot =
                readOne(dir.filePath(MRKOSnapshot::fileNameWithIndex(index)), &found.unreadable)) {
            // The file names the position; what the archive says must agree, or the drawings would land elsewhere.
            shot->setScreenIndex(index);
            found.snapshots.push_back(std::move(shot));
        }
    }
    return found;
}

void KeptDrawingFiles::save(const Save &save)
{
    const QDir dir(save.folder);
    const auto retire = [&](quint32 display) {
        const auto adopted = save.adopted.find(display);
        if (adopted == save.adopted.end())
            return;
        for (const qint64 index : adopted->second) {
            const QString path = dir.filePath(MRKOSnapshot::fileNameWithIndex(index));
            if (holdsAFileOrNothing(path))
                QFile::remove(path);
        }
    };
    for (const std::shared_ptr<MRKOSnapshot> &shot : save.writes) {
        const std::optional<quint32> display = shot->displayNumber();
        if (!display)
            continue;
        const QString path = dir.filePath(fileNameForDisplay(*display));
        QString why;
        if (!holdsAFileOrNothing(path))
            why = platform::RegularFile::probe(path).refusal();
        else if (save.unreadable.contains(path) && QFileInfo::exists(path))
            why = QStringLiteral("could not be read at the start");
        // What cannot be moved aside is not replaced.
        if (!why.isEmpty() && setAside(QStringLiteral("saveCanvasToDocuments"), path, why).isEmpty())
            continue;
        (void)platform::makePrivateFolder(save.folder, false);
        if (shot->writeSnapshotToFile(path))
            retire(*display);
    }
    for (const quint32 display : save.cleared) {
        const QString path = dir.filePath(fileNameForDisplay(display));
        if (!save.unreadable.contains(path) && holdsAFileOrNothing(path))
            QFile::remove(path);
        retire(display);
    }
}

} // namespace inkora
