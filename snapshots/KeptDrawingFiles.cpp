/*
 * Finds, reads and writes the drawing files kept for each display in one folder. find notes every
 * readable regular file named for a display number, and the older files named for positions 0 up
 * to the count given. Anything else under such a name is moved aside and reported. read turns a
 * noted file into a snapshot, and moves aside a damaged file while still returning what parsed.
 * save writes each display's snapshot, then removes the position files that display adopted, and
 * deletes the files of cleared displays. Unreadable gathers the places reported and the files that
 * could not be moved.
 */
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
    // Exactly eight uppercase hex digits, as fileNameForDisplay writes them; lowercase or shorter
    // names pass find's wildcard but not this.
    static const QRegularExpression kName(QStringLiteral("^Display-([0-9A-F]{8})\\.iksnapshot$"));
    return kName;
}

constexpr auto kWho = "loadCanvasFromDocumentsIfNeeded";

/// Moves the kept file that could not be read aside, telling `why` in its line.
void moveAside(const QString &path, const QString &why, KeptDrawingFiles::Unreadable *unreadable)
{
    const QString aside = setAside(QLatin1String(kWho), path, why);
    // When the move fails, setAside gives an empty path, so the original path is reported and kept
    // in stayed, and later saves leave it alone.
    unreadable->places.append(aside.isEmpty() ? path : aside);
    if (aside.isEmpty())
        unreadable->stayed.insert(path);
}

/// Whether nothing but a regular file, or nothing at all, lies at `path`.
bool holdsAFileOrNothing(const QString &path)
{
    const platform::RegularFile found = platform::RegularFile::probe(path);
    // A dangling symlink probes as Missing, yet something lies at the path, so it counts as
    // neither.
    return found.isRead() || (found.outcome == platform::RegularFile::Outcome::Missing && !QFileInfo(path).isSymLink());
}

} // namespace

QString KeptDrawingFiles::fileNameForDisplay(quint32 number)
{
    // Display 255 gives "FF", padded to "000000FF", so Display-000000FF.iksnapshot; any quint32
    // fits in eight digits.
    return QStringLiteral("Display-%1.iksnapshot").arg(QString::number(number, 16).toUpper().rightJustified(8, u'0'));
}

std::optional<quint32> KeptDrawingFiles::displayOfFileName(const QString &name)
{
    const QRegularExpressionMatch match = numberedName().match(name);
    if (!match.hasMatch())
        return std::nullopt;
    // Eight hex digits cannot go past quint32's range, so the conversion cannot overflow.
    return match.captured(1).toUInt(nullptr, 16);
}

KeptDrawingFiles::Found KeptDrawingFiles::find(const QString &folder, qint64 positions)
{
    Found found;
    const QDir dir(folder);
    const auto take = [&](const QString &name, std::optional<quint32> display, qint64 position) {
        const QString path = dir.filePath(name);
        const platform::RegularFile there = platform::RegularFile::probe(path);
        // A readable regular file is noted, and a plain absence is passed by; anything else, a
        // dangling symlink included, is moved aside with the probe's reason.
        if (there.isRead())
            found.files.push_back({path, display, position});
        else if (there.outcome != platform::RegularFile::Outcome::Missing || QFileInfo(path).isSymLink())
            moveAside(path, there.refusal(), &found.unreadable);
    };
    // Whatever carries such a name, a FIFO or a folder included: it is told of, not passed by in silence.
    const QStringList names =
        dir.entryList({QStringLiteral("Display-*.iksnapshot")},
                      QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &name : names) {
        // A name that matches the wildcard but not the strict pattern is skipped. Position -1
        // marks a file named by display number.
        if (const std::optional<quint32> display = displayOfFileName(name))
            take(name, display, -1);
    }
    // With two displays, only indexes 0 and 1 are probed.
    for (qint64 index = 0; index < positions; ++index)
        take(MRKOSnapshot::fileNameWithIndex(index), std::nullopt, index);
    return found;
}

std::shared_ptr<MRKOSnapshot> KeptDrawingFiles::read(const Kept &kept, Unreadable *unreadable)
{
    const platform::RegularFile file = platform::RegularFile::read(kept.path, kMaxKeptBytes);
    // A file that vanished since find is dropped quietly.
    if (file.outcome == platform::RegularFile::Outcome::Missing && !QFileInfo(kept.path).isSymLink())
        return nullptr;
    if (!file.isRead()) {
        moveAside(kept.path, file.refusal(), unreadable);
        return nullptr;
    }
    std::shared_ptr<MRKOSnapshot> shot = MRKOSnapshot::snapshotWithData(file.data);
    // A damaged archive that still parses is moved aside, so the next save writes a fresh file,
    // but what was read from it is still returned and shown.
    if (!shot || shot->screenBitmapWasDamaged() || shot->damagedDrawingCount() > 0)
        moveAside(kept.path, shot ? QStringLiteral("is damaged; what reads is shown") : QStringLiteral("is damaged"),
                  unreadable);
    if (!shot)
        return nullptr;
    if (kept.display)
        shot->setDisplayNumber(*kept.display);
    else
        shot->setScreenIndex(kept.position); // the file names the position, whatever the archive says
    return shot;
}

platform::ErrorReport KeptDrawingFiles::unreadableReport(const QStringList &places)
{
    QStringList quoted;
    for (const QString &place : places)
        quoted.append(QStringLiteral("\u201c%1\u201d").arg(place));
    const bool one = places.size() == 1;
    return {QStringLiteral("Drawings"), 0,
            one ? QStringLiteral("The drawings kept for a display could not be read.")
                : QStringLiteral("The drawings kept for %1 displays could not be read.").arg(places.size()),
            one ? QStringLiteral("The file is kept at %1.").arg(quoted.first())
                : QStringLiteral("The files are kept at %1.").arg(quoted.join(QStringLiteral(", "))),
            QString()};
}

void KeptDrawingFiles::save(const Save &save)
{
    const QDir dir(save.folder);
    // Retires the position files whose drawings the display adopted, once its own file is in
    // place, so the drawings stay on disk in one form at least.
    const auto retire = [&](quint32 display) {
        const auto adopted = save.adopted.find(display);
        if (adopted == save.adopted.end())
            return;
        for (const qint64 index : adopted->second) {
            const QString path = dir.filePath(MRKOSnapshot::fileNameWithIndex(index));
            // A folder or other non-regular entry under a position name is left where it is.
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
        // A file that failed to read at launch and still lies there is moved aside before it is
        // overwritten, so its contents survive.
        if (!holdsAFileOrNothing(path))
            why = platform::RegularFile::probe(path).refusal();
        else if (save.unreadable.contains(path) && QFileInfo::exists(path))
            why = QStringLiteral("could not be read at the start");
        // What cannot be moved aside is not replaced.
        if (!why.isEmpty() && setAside(QStringLiteral("saveCanvasToDocuments"), path, why).isEmpty())
            continue;
        (void)platform::makePrivateFolder(save.folder, false);
        // If the write fails, the position files stay, because they may hold the only copy.
        if (shot->writeSnapshotToFile(path))
            retire(*display);
    }
    for (const quint32 display : save.cleared) {
        const QString path = dir.filePath(fileNameForDisplay(display));
        // A cleared display's file goes, unless it is one that could be neither read nor moved.
        // Its position files are retired either way.
        if (!save.unreadable.contains(path) && holdsAFileOrNothing(path))
            QFile::remove(path);
        retire(display);
    }
}

} // namespace inkora
