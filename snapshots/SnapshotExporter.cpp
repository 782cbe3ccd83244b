/*
 * Exports stored shots as files, multi-page PDFs or snapshot copies, and loads snapshot files into
 * the roll. The records are fixed before any modal panel opens, and panels run between
 * `beginSaveOperation` and `endSaveOperation`. `runExport` then runs one item at a time on the
 * global queue, with progress, cancellation and a closing step on the main queue. Failures gather
 * in a shared `FailedSaves` and are presented in that closing step. After each item the record's
 * shot is dropped from the snapshot cache.
 */
#include "snapshots/SnapshotExporter.h"

#include "foundation/FailedSaves.h"
#include "foundation/FoundationShell.h"
#include "foundation/InkoraLog.h"
#include "foundation/MRKOUtils.h"
#include "platform/Dispatch.h"
#include "platform/OpenPanel.h"
#include "platform/OwnSaveFile.h"
#include "platform/RegularFile.h"
#include "platform/SavePanel.h"
#include "platform/Services.h"
#include "snapshots/MRKOExportMethod.h"
#include "snapshots/MRKOPersistentData.h"
#include "snapshots/MRKOSnapshot.h"
#include "snapshots/MRKOSnapshotInfoProtocol.h"
#include "snapshots/MRKOSnapshotManager.h"
#include "snapshots/MRKOSnapshotPanel.h"
#include "snapshots/PDFContext.h"
#include "snapshots/SnapInfo.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QWidget>

#include <memory>

namespace {

/// Reads a record's shot for an export; a shot that cannot be read is skipped with one line.
std::shared_ptr<MRKOSnapshot> shotForExport(const MRKOSnapshotManager::Record &record, const char *operation)
{
    // A null record is logged with an empty name.
    std::shared_ptr<MRKOSnapshot> shot = record ? record->snapshot() : nullptr;
    if (!shot) {
        qCWarning(lcSnapshots).noquote() << QStringLiteral("%1: \"%2\" cannot be read; skipped")
                                                .arg(QLatin1String(operation), record ? record->name() : QString());
    }
    return shot;
}

void cleanUpCache(const MRKOSnapshotManager::Record &record)
{
    // Only `SnapInfo` records have a cache entry to drop.
    if (auto *info = dynamic_cast<SnapInfo *>(record.get()))
        info->cleanUpCache();
}

/// Copies a stored shot out for the user, whole or not at all; why it failed, else empty. The copy is a document of
/// theirs, made with their umask as any program's saved file is, where the stored file is theirs alone.
QString copyShotFile(const QString &from, const QString &to)
{
    // Read only as a regular file of a shot's size: a FIFO in its place would hold the copy for ever.
    const platform::RegularFile source = platform::RegularFile::read(from, MRKOSnapshot::kMaxFileBytes);
    QString why;
    // A refused read names its reason and writes nothing to `to`.
    if (!source.isRead())
        why = QStringLiteral("The snapshot's stored file %1.").arg(source.refusal());
    else if (platform::OwnSaveFile::write(to, source.data, "copyShotFile", &why, platform::OwnSaveFile::Kind::Document))
        return {};
    qCWarning(lcSnapshots).noquote() << QStringLiteral("Could not copy %1 to %2 (%3)").arg(from, to, why);
    return why;
}

QString exportMessage(qint64 count, quint64 method)
{
    // For 3 shots and a method whose extension is png this reads "Exporting 3 PNG files...".
    return QStringLiteral("Exporting %1 %2 files...")
        .arg(count)
        .arg(MRKOUtils::extentionWithExportMethod(qint64(method)).toUpper());
}

} // namespace

namespace inkora {

SnapshotExporter::SnapshotExporter(MRKOSnapshotManager &manager) : m_manager(manager) {}

void SnapshotExporter::runExport(const QString &message, qint64 count, std::function<void(qint64)> item,
                                 std::function<void()> done)
{
    MRKOSnapshotPanel *sheetPanel = MRKOSnapshotManager::panel();
    // Without a panel the export runs with no overlay, no progress and no cancel.
    if (sheetPanel)
        sheetPanel->makeExportOverlay(message);
    platform::DispatchQueue::global().async([sheetPanel, count, item = std::move(item), done = std::move(done)] {
        for (qint64 i = 0; i < count; ++i) {
            // The item being written when the user cancels is finished; the next one is not started.
            if (sheetPanel && sheetPanel->isExportCancelled())
                break;
            // Each item runs on the worker thread, one after another in index order.
            item(i);
            if (sheetPanel)
                sheetPanel->setPrgressValue(double(i + 1) / double(count) * 100.0);
        }
        // The closing step runs on the main queue even after a cancel, removing the overlay before
        // `done`.
        platform::DispatchQueue::main().async([sheetPanel, done] {
            if (sheetPanel)
                sheetPanel->removeExportWindowIfNeeded();
            if (done)
                done();
        });
    });
}

SnapshotExporter::Records SnapshotExporter::shownRecords(const std::optional<ItemIndexes> &indexes) const
{
    const Records shown = m_manager.snapshots();
    if (!indexes)
        return shown;
    Records records;
    for (const qint64 index : *indexes) {
        // Out-of-range indexes are dropped silently; order and duplicates follow `indexes`.
        if (index >= 0 && index < qint64(shown.size()))
            records.push_back(shown[size_t(index)]);
    }
    return records;
}

void SnapshotExporter::saveSelectedIndexesWithMethod(const ItemIndexes &indexes, quint64 method)
{
    // The shots are those selected now: while the folder chooser is open the roll goes on changing (a clear that
    // takes a shot first puts one in front), and the indexes would then name others.
    const Records records = shownRecords(indexes);
    foundationShell().beginSaveOperation();
    platform::OpenPanel::Options request;
    request.message = QStringLiteral("Choose a location for selected shots");
    request.allowedTypes = {MRKOUtils::extentionWithExportMethod(qint64(method))};
    request.canChooseFiles = false;
    request.canChooseDirectories = true;
    request.canCreateDirectories = true;
    const QStringList chosen = platform::services().openPanel->runModal(request);
    foundationShell().endSaveOperation();
    // An empty choice means the chooser was dismissed; nothing is exported.
    if (chosen.isEmpty())
        return;
    const QString folder = chosen.constFirst();
    // Shared by every item task and the closing step, which presents all failures at once.
    auto failed = std::make_shared<FailedSaves>();
    runExport(
        exportMessage(qint64(records.size()), method), qint64(records.size()),
        [records, folder, method, failed](qint64 i) {
            const Record &record = records[size_t(i)];
            if (const std::shared_ptr<MRKOSnapshot> shot = shotForExport(record, "saveSelectedIndexes")) {
                // The path made free is the one told: a clash gave the file another name than the shot's.
                const QString path = shot->freePathInFolder(folder, method);
                if (QString error; !shot->writeToPath(path, method, &error))
                    failed->add(path, error);
            }
            // The decoded shot leaves the snapshot cache after its item, whether it was written or
            // not.
            cleanUpCache(record);
        },
        [failed] { failed->present(); });
}

void SnapshotExporter::saveSnapshotsAsyncToPathsWithMethod(const Records &records, const QStringList &paths,
                                                           quint64 method, std::function<void()> done)
{
    if (qsizetype(records.size()) != paths.size()) {
        qCWarning(lcSnapshots) << "saveSnapshotsAsync. Can't save. Count mismatch";
        // `done` still runs on the main queue later, as it does after a real export.
        if (done)
            platform::DispatchQueue::main().async(std::move(done));
        return;
    }
    auto failed = std::make_shared<FailedSaves>();
    runExport(
        exportMessage(qint64(records.size()), method), qint64(records.size()),
        [records, paths, method, failed](qint64 i) {
            const Record &record = records[size_t(i)];
            QString error;
            if (const std::shared_ptr<MRKOSnapshot> shot = shotForExport(record, "saveSnapshotsAsync");
                shot && !shot->writeToPath(paths.at(i), method, &error))
                failed->add(paths.at(i), error);
            cleanUpCache(record);
        },
        [failed, done = std::move(done)] {
            failed->present();
            if (done)
                done();
        });
}

void SnapshotExporter::saveMultiPagesPDFWithPanelFull(bool withScreenShot, const std::optional<ItemIndexes> &indexes)
{
    QString name = QStringLiteral("All Snapshots");
    // Two or more indexes name the selection, otherwise a search names the found count, else "All
    // Snapshots".
    if (indexes && indexes->size() >= 2)
        name = QStringLiteral("%1 Selected Snapshots").arg(qint64(indexes->size()));
    else if (m_manager.inSearch())
        name = QStringLiteral("%1 Found Snapshots").arg(qint64(m_manager.snapshots().size()));
    // The pages are the shots shown or selected now, whatever the roll gains or loses while the panel is open.
    const Records records = shownRecords(indexes);
    foundationShell().beginSaveOperation();
    bool straightOrder = false;
    const QString path = platform::services().savePanel->runModalWithCheckBox(
        name, {QStringLiteral("pdf")}, QStringLiteral("Pages Order from Left to Right"), straightOrder);
    foundationShell().endSaveOperation();
    // A dismissed panel or no shots writes no PDF.
    if (!path.isEmpty() && !records.empty())
        saveSnapshotsAsPDFWithPath(records, path, withScreenShot, straightOrder);
}

void SnapshotExporter::savePDFWithPath(const QString &path, bool withScreenShot,
                                       const std::optional<ItemIndexes> &indexes, bool straightOrder)
{
    const Records records = shownRecords(indexes);
    if (!records.empty())
        saveSnapshotsAsPDFWithPath(records, path, withScreenShot, straightOrder);
}

QString SnapshotExporter::saveSnapshotsAsPDFWithPath(const Records &records, const QString &path, bool withScreenShot,
                                                     bool straightOrder, std::function<void()> done)
{
    // The name is made free now, so the name handed back is the file written, never an older one beside it.
    const QString folder = QFileInfo(path).absolutePath();
    const QString written = MRKOUtils::uniqueFilePathWithPathFolder(path, folder);
    Records ordered = records;
    if (!straightOrder)
        std::reverse(ordered.begin(), ordered.end());
    // One context is shared by every page task and is closed in the closing step.
    auto context = std::make_shared<PDFContext>(written);
    const qint64 count = qint64(ordered.size());
    runExport(
        QStringLiteral("Exporting Multi-page PDF file..."), count,
        [ordered, context, withScreenShot](qint64 i) {
            const Record &record = ordered[size_t(i)];
            // Each page takes its own shot's size.
            if (const std::shared_ptr<MRKOSnapshot> shot = shotForExport(record, "saveSnapshotsAsPDF"))
                shot->drawPDFPageInContext(*context, withScreenShot);
            cleanUpCache(record);
        },
        [context, written, done = std::move(done)] {
            if (QString error; !context->close(&error))
                FailedSaves::presentOne(written, error);
            if (done)
                done();
        });
    // Returned at once, before the pages are written; `done` signals the end.
    return written;
}

void SnapshotExporter::saveSelectedSnapshotWithSender(QWidget *sender)
{
    std::unique_ptr<QMenu> menu = saveMenu(true);
    // The menu opens 4 pixels below the sender, or at the origin without one.
    const QPoint at = sender ? sender->mapToGlobal(QPoint(0, sender->height() + 4)) : QPoint();
    menu->exec(at);
}

std::unique_ptr<QMenu> SnapshotExporter::saveMenu(bool withLoad)
{
    auto menu = std::make_unique<QMenu>(QStringLiteral("Save Menu"));
    const qint64 selected = qint64(m_manager.selectionIndexes().size());
    QAction *save = menu->addAction(selected >= 2 ? QStringLiteral("Save Selected Snapshots")
                                                  : QStringLiteral("Save Selected Snapshot"));
    save->setEnabled(selected > 0);
    // Each action only posts its call to the main queue through the shared manager instead of
    // running it inside the signal.
    QObject::connect(save, &QAction::triggered, menu.get(), [] {
        platform::DispatchQueue::main().async(
            [] { MRKOSnapshotManager::sharedSnapshotManager().saveSelectedSnapshotsAs(); });
    });
    QAction *all = menu->addAction(QStringLiteral("Save All Snapshots"));
    all->setEnabled(!m_manager.snapshots().empty());
    QObject::connect(all, &QAction::triggered, menu.get(), [] {
        platform::DispatchQueue::main().async([] { MRKOSnapshotManager::sharedSnapshotManager().saveAllSnapshots(); });
    });
    if (withLoad) {
        menu->addSeparator();
        QAction *load = menu->addAction(QStringLiteral("Load Snapshots"));
        QObject::connect(load, &QAction::triggered, menu.get(), [] {
            platform::DispatchQueue::main().async([] { MRKOSnapshotManager::sharedSnapshotManager().loadSnapshots(); });
        });
    }
    return menu;
}

void SnapshotExporter::saveSelectedSnapshotsAs()
{
    const Records source = m_manager.dataSource();
    Records records;
    // Selection indexes are converted into data-source indexes; any outside the source are
    // skipped.
    for (const qint64 index : m_manager.convertIndexesToDataSource(m_manager.selectionIndexes())) {
        if (index >= 0 && index < qint64(source.size()))
            records.push_back(source[size_t(index)]);
    }
    // One shot gets a save panel for a file name, several a folder chooser.
    if (records.size() == 1)
        saveSnapshotWithSavePanel(records.front());
    else if (!records.empty())
        saveSnapshotsWithOpenPanel(records);
}

void SnapshotExporter::saveAllSnapshots()
{
    // No records means every item of the persistent data.
    saveSnapshotsWithOpenPanel(std::nullopt);
}

void SnapshotExporter::saveSnapshotWithSavePanel(const Record &record)
{
    auto *info = dynamic_cast<SnapInfo *>(record.get());
    // Records of another type cannot be copied as a file and are only logged.
    if (!info) {
        qCWarning(lcSnapshots) << "saveSnapshotWithSavePanel: Snapshot can't be nil";
        return;
    }
    foundationShell().beginSaveOperation();
    // The suggested name has no extension; the panel is given `kExtension` as the allowed type.
    const QString name = MRKOUtils::safeFileName(record->name(), QString(), QStringLiteral("Snapshot"));
    const QString path = platform::services().savePanel->runModal(name, {SnapInfo::kExtension});
    foundationShell().endSaveOperation();
    if (path.isEmpty())
        return;
    // The user agreed to replace it: the copy takes its place whole, and a copy that fails leaves it as it was.
    if (const QString error = copyShotFile(info->snapshotFileURL(), path); !error.isEmpty())
        FailedSaves::presentOne(path, error);
}

void SnapshotExporter::saveSnapshotsWithOpenPanel(const std::optional<Records> &records)
{
    Records chosenRecords;
    if (records) {
        chosenRecords = *records;
    } else {
        const auto items = MRKOPersistentData::sharedData().items();
        chosenRecords.assign(items.begin(), items.end());
    }
    // Nothing to save stops before any panel opens.
    if (chosenRecords.empty()) {
        qCWarning(lcSnapshots) << "saveSnapshotsWithOpenPanel: infos array should has items";
        return;
    }
    foundationShell().beginSaveOperation();
    platform::OpenPanel::Options request;
    request.message = records ? QStringLiteral("Choose a location to save selected snapshots")
                              : QStringLiteral("Choose a location to save all snapshots");
    request.allowedTypes = {SnapInfo::kExtension};
    request.canChooseFiles = false;
    request.canChooseDirectories = true;
    request.canCreateDirectories = true;
    const QStringList chosen = platform::services().openPanel->runModal(request);
    foundationShell().endSaveOperation();
    if (!chosen.isEmpty())
        saveSnapshotsToURL(chosenRecords, chosen.constFirst());
}

void SnapshotExporter::saveSnapshotsToURL(const Records &records, const QString &folder)
{
    auto failed = std::make_shared<FailedSaves>();
    runExport(
        QStringLiteral("Saving %1 snapshot files...").arg(qint64(records.size())), qint64(records.size()),
        [records, folder, failed](qint64 i) {
            // Records that are not `SnapInfo` are skipped with no failure entry.
            const auto *info = dynamic_cast<const SnapInfo *>(records[size_t(i)].get());
            if (!info)
                return;
            // Chosen inside each item after the earlier copies are written, so two shots with one
            // name get distinct numbered files.
            const QString to = info->uniqueURLForUserSnapshotFileInDirectory(folder);
            if (const QString error = copyShotFile(info->snapshotFileURL(), to); !error.isEmpty())
                failed->add(to, error);
        },
        [failed] { failed->present(); });
}

void SnapshotExporter::loadSnapshots()
{
    foundationShell().beginSaveOperation();
    platform::OpenPanel::Options request;
    request.message = QStringLiteral("Choose snapshots to load into Snapshots Roll");
    request.allowedTypes = {SnapInfo::kExtension};
    request.allowsMultipleSelection = true;
    const QStringList chosen = platform::services().openPanel->runModal(request);
    foundationShell().endSaveOperation();
    // Runs on the calling thread, one chosen file after another; a file that does not read is
    // skipped.
    for (const QString &path : chosen) {
        const std::shared_ptr<MRKOSnapshot> shot = MRKOSnapshot::snapshotWithContentsOfFile(path);
        if (!shot) {
            qCWarning(lcSnapshots).noquote()
                << QStringLiteral("loadSnapshots: %1 is not a snapshot; skipped").arg(path);
            continue;
        }
        // `completeBaseName` drops only the last suffix: "a.b.iksnapshot" gives "a.b"; an empty
        // name keeps the shot's own.
        const QString name = QFileInfo(path).completeBaseName();
        if (!name.isEmpty())
            shot->setName(name);
        m_manager.addSnapshot(shot);
    }
}

} // namespace inkora
