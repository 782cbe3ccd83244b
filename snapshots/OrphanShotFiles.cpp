#include "snapshots/OrphanShotFiles.h"

#include "foundation/InkoraLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace inkora {

int OrphanShotFiles::sweep(const QStringList &kindFolders, const QSet<QString> &named, const QDateTime &startedAt)
{
    int trashed = 0;
    int removed = 0;
    QStringList stuck;
    for (const QString &kind : kindFolders) {
        if (kind.isEmpty())
            continue;
        const QFileInfoList sequences = QDir(kind).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
        for (const QFileInfo &sequence : sequences) {
            if (sequence.isSymLink())
                continue; // not a folder of ours
            const QFileInfoList files =
                QDir(sequence.filePath()).entryInfoList({QStringLiteral("*.iksnapshot")}, QDir::Files | QDir::Hidden);
            for (const QFileInfo &file : files) {
                const QString path = QDir::cleanPath(file.absoluteFilePath());
                // A file changed since this start may be one whose record is on its way.
                if (named.contains(path) || file.isSymLink() || !(file.lastModified() < startedAt))
                    continue;
                if (QFile::moveToTrash(path))
                    ++trashed;
                else if (QFile::remove(path))
                    ++removed;
                else
                    stuck.append(path);
            }
        }
    }
    if (trashed + removed > 0 || !stuck.isEmpty()) {
        qCInfo(lcSnapshots).noquote()
            << QStringLiteral("StoreDatabase: %1 shot files that no record names, left by an interrupted save: %2 "
                              "moved to the trash, %3 removed%4")
                   .arg(trashed + removed + int(stuck.size()))
                   .arg(trashed)
                   .arg(removed)
                   .arg(stuck.isEmpty() ? QString()
                                        : QStringLiteral(", %1 left where they are (%2)")
                                              .arg(stuck.size())
                                              .arg(stuck.join(QStringLiteral(", "))));
    }
    return trashed + removed;
}

} // namespace inkora
