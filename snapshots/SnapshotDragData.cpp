/*
 * Carries a drag of browser items: their indexes are stored at once as a binary property list
 * under one of two own types. For other programs, "text/uri-list" and, for a single record,
 * "image/png" are announced in `formats` but made only in `retrieveData`. The files are exported
 * once per drag into a new folder of the temporary folder, and the list is kept in `m_files`. The
 * controller is held weakly through `QPointer`.
 */
#include "snapshots/SnapshotDragData.h"

#include "foundation/InkoraLog.h"
#include "foundation/MRKOUtils.h"
#include "platform/PrivateFiles.h"
#include "platform/PropertyList.h"
#include "snapshots/MRKOSnapshot.h"
#include "snapshots/MRKOSnapshotInfoProtocol.h"
#include "snapshots/MRKOSnapshotsViewController.h"

#include <QBuffer>
#include <QDir>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>

namespace inkora {

namespace {

const QString kUriList = QStringLiteral("text/uri-list");
const QString kPng = QStringLiteral("image/png");

} // namespace

SnapshotDragData::SnapshotDragData(MRKOSnapshotsViewController &controller, const std::vector<qint64> &indexes,
                                   bool filtered, const MRKOSnapshotManager::Records &records)
    : m_controller(&controller), m_records(records)
{
    // `filtered` chooses which of the two index types carries the indexes.
    setData(QLatin1String(filtered ? kFiltredIndexPathType : kIndexPathType), encodeIndexes(indexes));
}

QStringList SnapshotDragData::formats() const
{
    QStringList types = QMimeData::formats();
    types << kUriList;
    // A picture is offered only when exactly one record is dragged.
    if (m_records.size() == 1)
        types << kPng;
    return types;
}

bool SnapshotDragData::hasFormat(const QString &type) const
{
    // Answering from `formats` makes the lazily made types count as present though no data was set
    // for them.
    return formats().contains(type);
}

QByteArray SnapshotDragData::encodeIndexes(const std::vector<qint64> &indexes)
{
    QVariantList list;
    for (const qint64 index : indexes)
        list << QVariant::fromValue(index);
    // An encoding failure stores an empty array.
    return platform::PropertyList::toBinary(list).value_or(QByteArray());
}

std::optional<std::vector<qint64>> SnapshotDragData::decodeIndexes(const QByteArray &data, qint64 count)
{
    // Any element that is not a LongLong or lies outside 0 ... count - 1 rejects the whole list;
    // with count 3, [0, 2] decodes and [0, 3] gives nothing. Duplicates pass, and an empty array
    // gives an empty vector.
    const platform::PropertyList::Parsed parsed = platform::PropertyList::parse(data);
    if (parsed.value.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    std::vector<qint64> indexes;
    for (const QVariant &value : parsed.value.toList()) {
        if (value.typeId() != QMetaType::LongLong)
            return std::nullopt;
        const qint64 index = value.toLongLong();
        if (index < 0 || index >= count)
            return std::nullopt;
        indexes.push_back(index);
    }
    return indexes;
}

QVariant SnapshotDragData::retrieveData(const QString &type, QMetaType preferred) const
{
    if (type == kUriList) {
        // A list of URLs, as QMimeData itself keeps them: Qt turns only that into the bytes another program reads.
        QVariantList urls;
        for (const QUrl &url : promisedFiles())
            urls << url;
        return urls;
    }
    if (type == kPng && m_records.size() == 1) {
        const std::shared_ptr<MRKOSnapshot> shot = m_records.front()->snapshot();
        if (!shot) {
            qCWarning(lcSnapshots) << "drag: the snapshot cannot be read; no picture handed over";
            return {};
        }
        const bool screenOnly = m_records.front()->sequenceType() == 1;
        const QImage image =
            screenOnly ? shot->screenBitmap() : shot->imageWithSize(shot->documentSize(), true, true, false, true);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        // A picture that fails to save hands over empty bytes.
        image.save(&buffer, "PNG");
        return bytes;
    }
    // The index types set in the constructor are served by QMimeData itself.
    return QMimeData::retrieveData(type, preferred);
}

QList<QUrl> SnapshotDragData::promisedFiles() const
{
    // The list is made once per drag, and so is an empty one, so a failed export is not retried.
    if (m_files)
        return *m_files;
    m_files = QList<QUrl>();
    if (!m_controller)
        return *m_files;
    // A folder of its own per drag, so names of earlier drags never clash.
    const QString base = MRKOUtils::tempDir();
    (void)platform::makePrivateFolder(base);
    QTemporaryDir folder(QDir(base).filePath(QStringLiteral("drag-XXXXXX")));
    // The folder must outlive this object, because the receiving program reads the files after the
    // drop.
    folder.setAutoRemove(false);
    if (!folder.isValid()) {
        qCWarning(lcSnapshots) << "drag: no folder for the files in" << base << "; no files handed over";
        return *m_files;
    }
    // The callback may run before `namesOfPromisedFilesOfRecordsDroppedAtDestination` returns;
    // `finished` then skips `exec`, since a `quit` issued before `exec` would not end it.
    auto finished = std::make_shared<bool>(false);
    QEventLoop loop;
    const QStringList names =
        m_controller->namesOfPromisedFilesOfRecordsDroppedAtDestination(folder.path(), m_records, [finished, &loop] {
            *finished = true;
            loop.quit();
        });
    // The files are handed over only once they are written; the export sheet shows the progress meanwhile.
    if (!*finished)
        loop.exec();
    for (const QString &name : names)
        m_files->append(QUrl::fromLocalFile(QDir(folder.path()).filePath(name)));
    return *m_files;
}

} // namespace inkora
