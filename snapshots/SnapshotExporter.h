#pragma once

#include "snapshots/ItemIndexes.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class MRKOSnapshotInfoProtocol;
class MRKOSnapshotManager;
class QMenu;
class QWidget;

namespace inkora {

/// The snapshot manager's exports: many shots to files of one format, the multi-page PDF, and snapshot files copied
/// out of the roll and loaded into it. The loops run on the global queue under the panel's export sheet, which
/// shows their progress and can cancel them between two shots.
class SnapshotExporter final
{
public:
    using Record = std::shared_ptr<MRKOSnapshotInfoProtocol>; // the manager's
    using Records = std::vector<Record>;

    explicit SnapshotExporter(MRKOSnapshotManager &manager);

    /// The shown shots at the indexes, each to a file of the method's format in a folder the user chooses.
    void saveSelectedIndexesWithMethod(const ItemIndexes &indexes, quint64 method);
    /// `done` runs on the main queue once the loop ended, written or not.
    void saveSnapshotsAsyncToPathsWithMethod(const Records &records, const QStringList &paths, quint64 method,
                                             std::function<void()> done = {});
    /// Without indexes every shot shown is saved.
    void saveMultiPagesPDFWithPanelFull(bool withScreenShot, const std::optional<ItemIndexes> &indexes);
    void savePDFWithPath(const QString &path, bool withScreenShot, const std::optional<ItemIndexes> &indexes,
                         bool straightOrder);
    /// Returns the path written: the free path for `path` in its folder.
    QString saveSnapshotsAsPDFWithPath(const Records &records, const QString &path, bool withScreenShot,
                                       bool straightOrder, std::function<void()> done = {});
    void saveSelectedSnapshotWithSender(QWidget *sender);
    [[nodiscard]] std::unique_ptr<QMenu> saveMenu(bool withLoad);
    void saveSelectedSnapshotsAs();
    void saveAllSnapshots();
    void saveSnapshotWithSavePanel(const Record &record);
    /// Without records every shot of the Snapshots roll.
    void saveSnapshotsWithOpenPanel(const std::optional<Records> &records);
    void saveSnapshotsToURL(const Records &records, const QString &folder);
    void loadSnapshots();

private:
    /// The shown shots at the indexes, every shown one without indexes; an index of no shown shot is left out.
    [[nodiscard]] Records shownRecords(const std::optional<ItemIndexes> &indexes) const;
    /// The export sheet's text, then the loop on the global queue over the count, stopping at a cancel.
    static void runExport(const QString &message, qint64 count, std::function<void(qint64)> item,
                          std::function<void()> done);

    MRKOSnapshotManager &m_manager; // not owned; owns this
};

} // namespace inkora
