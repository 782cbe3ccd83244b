#pragma once

#include "snapshots/ItemIndexes.h"
#include "snapshots/SnapshotExporter.h"

#include <QPointF>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class MRKOSnapshot;
class MRKOSnapshotCollectionView;
class MRKOSnapshotInfoProtocol;
class MRKOSnapshotPanel;
class MRKOSnapshotsViewController;
class QMenu;
class QWidget;
class SnapInfo;
namespace inkora {
class CanvasBackup;
} // namespace inkora

/// The one controller between the snapshot roll and bin, the windows that show them, the canvases and the
/// application: it names and adds new shots, keeps which roll the browser shows with its scroll position, selection
/// and search, removes shots into the bin and puts them back, reorders them, drives the preview, and keeps the
/// drawings of every display across display changes and launches. Main thread only.
class MRKOSnapshotManager final
{
public:
    using Record = std::shared_ptr<MRKOSnapshotInfoProtocol>;
    using Records = std::vector<Record>;
    static constexpr qint64 kNotFound = -1;
    /// The delete question's answers.
    static constexpr qint64 kTrashResponseCancel = 3001;
    static constexpr qint64 kTrashResponseDelete = 3002;
    static constexpr qint64 kTrashResponseMoveToBin = 3003;

    [[nodiscard]] static MRKOSnapshotManager &sharedSnapshotManager();

    /// Ends the shared manager; the next use makes one over the roll of that moment, as a new process does; for test
    /// fixtures.

    static void resetShared();
    /// Whether the manager has been made: before that no shot, backup or panel exists, and the stores stay closed.
    [[nodiscard]] static bool isMade();
    ~MRKOSnapshotManager();
    MRKOSnapshotManager(const MRKOSnapshotManager &) = delete;
    MRKOSnapshotManager &operator=(const MRKOSnapshotManager &) = delete;

    /// The browser registers itself when the panel makes it.
    void setSnapshotsViewController(MRKOSnapshotsViewController *controller);
    [[nodiscard]] MRKOSnapshotsViewController *snapshotsViewController() const;
    /// The panel; null until it has been made.
    [[nodiscard]] static MRKOSnapshotPanel *panel();

    // Class queries and the panel
    [[nodiscard]] static bool panelHasInit();
    [[nodiscard]] static bool wantsToRemoveSnapshot();
    [[nodiscard]] static bool wantsToSelectAllSnapshots();
    [[nodiscard]] static bool mouseOverSnapshotsPanel();
    [[nodiscard]] static bool panelHasSheetWindow();
    [[nodiscard]] static bool panelExportingFiles();
    [[nodiscard]] static bool isPanelShown();
    static void togglePanel();
    /// `completion` runs once the panel is up.
    static void showPanel(std::function<void()> completion = {});
    static void hidePanelIfNeeded();
    static void hidePanelIfNeededAnimated();
    static void hidePanelAnimated(bool animated);
    static void ensureKeyWindowIfNeededAfterDelay();
    /// The drawings of every display into the Documents folder (at quit with `mainThread`, by the autosave without);
    /// false when saving and loading is not wanted.
    static bool saveCanvasToDocumentsIfNeededMainThread(bool mainThread);

    // Fields
    [[nodiscard]] quint64 snapshotsCount() const { return m_snapshotsCount; }
    void setSnapshotsCount(quint64 count) { m_snapshotsCount = count; }
    [[nodiscard]] quint64 dazadUdizsCount() const { return m_dazadUdizsCount; }
    void setDazadUdizsCount(quint64 count) { m_dazadUdizsCount = count; }
    [[nodiscard]] const QString &currentSearch() const { return m_currentSearch; }
    [[nodiscard]] qint64 shotsViewType() const { return m_shotsViewType; }
    [[nodiscard]] qint64 trashResponse() const { return m_trashResponse; }
    void setTrashResponse(qint64 response) { m_trashResponse = response; }
    [[nodiscard]] const std::array<qint64, 3> &countChanges() const { return m_countChanges; }
    [[nodiscard]] bool snapshotNameEditing() const { return m_snapshotNameEditing; }
    /// Ending an edit saves the roll.
    void setSnapshotNameEditing(bool editing);
    [[nodiscard]] bool inSearch() const { return m_inSearch; }
    [[nodiscard]] const std::vector<std::shared_ptr<MRKOSnapshot>> &backupSnapshots() const;
    [[nodiscard]] const Records &filtered() const { return m_filtered; }
    [[nodiscard]] const Records &tempSelectedSnapshots() const { return m_tempSelectedSnapshots; }

    // Derived lists
    [[nodiscard]] Records dataSource() const;
    /// What the browser shows: the search result while searching, else the data source.
    [[nodiscard]] Records snapshots() const;
    [[nodiscard]] qint64 selectedIndex() const;
    [[nodiscard]] Record selectedSnapshot() const;
    [[nodiscard]] Records selectedSnapshots() const;
    [[nodiscard]] qint64 collectionViewType() const { return m_shotsViewType; }

    // Panel state
    [[nodiscard]] bool snapshotSequenceHasItems() const;
    [[nodiscard]] bool isShownAndHasItemsToSelect() const;
    [[nodiscard]] bool isShownAndHasSelection() const;
    [[nodiscard]] bool wantsToShowQuickLook() const { return isShownAndHasSelection(); }
    void moveLeft();
    void moveRight();

    // Preview
    void toggleQuickLook();
    void showQuickLookIfNeeded();
    void showSnapshotInQuickLook(const Record &record);
    void validateQuicklookSnapshot();
    void hideQuickLookIfNeededAnimated(bool animated);
    void showSelectedSnapshotIfNeeded();
    [[nodiscard]] bool isItemVisibleInVisibleRectAtIndex(qint64 index) const;
    [[nodiscard]] inkora::ItemIndexes itemsIntersectingVisibleRect() const;

    // Search and selection
    void startSearch();
    void endSearch();
    void updateSearchWithString(const QString &text);
    void deselectAll();
    void selectAll();
    void updateTempSelectedSnapshots();
    void removeTempSelectedSnapshots();
    void selectFirstSnapshotInSequence();
    [[nodiscard]] inkora::ItemIndexes convertSnapshotsToIndexes(const Records &records) const;

    // Adding and applying
    /// "Snapshot n" and "DazadUdiz n": the names the next new shots get.
    [[nodiscard]] QString snapshotName() const;
    [[nodiscard]] QString dazadUdizName() const;
    std::shared_ptr<SnapInfo> addSnapshot(const std::shared_ptr<MRKOSnapshot> &snapshot);
    std::shared_ptr<SnapInfo> addDazadUdiz(const std::shared_ptr<MRKOSnapshot> &snapshot);
    void showAddedSnapshotInWindowIfNeeded(const std::shared_ptr<SnapInfo> &info);
    void applySelectedSnapshot();
    /// Applies the record's shot to its display; a shot whose file cannot be read is told to the user.
    void applySnapshotOfRecord(const Record &record);
    /// The export menu below the sender; a DazadUdiz's screen image is exported at once.
    void shareSelectedSnapshotWithSender(QWidget *sender);
    /// Renames with an undo step "Name Change" registered against the record; an empty or equal name does nothing.
    void renameSnapshot(const Record &record, const QString &name);

    // Exporting and the snapshot files (SnapshotExporter)
    void saveSelectedIndexesWithMethod(const inkora::ItemIndexes &indexes, quint64 method)
    {
        m_exporter->saveSelectedIndexesWithMethod(indexes, method);
    }
    /// `done` runs on the main queue once the loop ended, written or not.
    void saveSnapshotsAsyncToPathsWithMethod(const Records &records, const QStringList &paths, quint64 method,
                                             std::function<void()> done = {})
    {
        m_exporter->saveSnapshotsAsyncToPathsWithMethod(records, paths, method, std::move(done));
    }
    /// Without indexes every shot shown is saved.
    void saveMultiPagesPDFWithPanelFull(bool withScreenShot, const std::optional<inkora::ItemIndexes> &indexes)
    {
        m_exporter->saveMultiPagesPDFWithPanelFull(withScreenShot, indexes);
    }
    void savePDFWithPath(const QString &path, bool withScreenShot, const std::optional<inkora::ItemIndexes> &indexes,
                         bool straightOrder)
    {
        m_exporter->savePDFWithPath(path, withScreenShot, indexes, straightOrder);
    }
    /// Returns the path written: the free path for `path` in its folder.
    QString saveSnapshotsAsPDFWithPath(const Records &records, const QString &path, bool withScreenShot,
                                       bool straightOrder, std::function<void()> done = {})
    {
        return m_exporter->saveSnapshotsAsPDFWithPath(records, path, withScreenShot, straightOrder, std::move(done));
    }
    void saveSelectedSnapshotWithSender(QWidget *sender) { m_exporter->saveSelectedSnapshotWithSender(sender); }
    /// Out of line: the menu's type is not complete here.
    [[nodiscard]] std::unique_ptr<QMenu> saveMenu(bool withLoad);
    void saveSelectedSnapshotsAs() { m_exporter->saveSelectedSnapshotsAs(); }
    void saveAllSnapshots() { m_exporter->saveAllSnapshots(); }
    void saveSnapshotWithSavePanel(const Record &record) { m_exporter->saveSnapshotWithSavePanel(record); }
    /// Without records every shot of the Snapshots roll.
    void saveSnapshotsWithOpenPanel(const std::optional<Records> &records)
    {
        m_exporter->saveSnapshotsWithOpenPanel(records);
    }
    void saveSnapshotsToURL(const Records &records, const QString &folder)
    {
        m_exporter->saveSnapshotsToURL(records, folder);
    }
    void loadSnapshots() { m_exporter->loadSnapshots(); }

    // Putting back, removing, reordering
    void putBackSelectedSnapshots();
    void putBackSnapshot(const Record &record);
    /// Shots of Recently Deleted on their way to the system's trash stay, with a beep and a notice; so they do in
    /// `removeSnapshotsAtIndexes`.
    void putBackSnapshotsAtIndexes(const inkora::ItemIndexes &asked);
    void highlightTopBarSegment(qint64 viewType);
    /// Drop of items (ascending indexes of the shown list) before the item at `index` of the list before the move.
    bool moveSnapshotsAtIndexesToIndex(const std::vector<qint64> &indexes, qint64 index);
    void removeFromTrashWithResponse(qint64 response);
    void removeAllSnapshots();
    void removeSelectedSnapshots();
    void removeSnapshotsAtIndexes(const inkora::ItemIndexes &asked);
    void removeItemsFromFilteredIfNeeded(const inkora::ItemIndexes &indexes);
    /// Empties the bin at quit, files included.
    void cleanUpTrashIfNeeded();
    void cleanUpUndoForItemAtIndex(qint64 index);
    void cleanUpUndoForCollectionAtIndexes(const inkora::ItemIndexes &indexes);
    [[nodiscard]] inkora::ItemIndexes convertIndexesToDataSource(const inkora::ItemIndexes &indexes) const;
    [[nodiscard]] inkora::ItemIndexes sourceIndexSetForCollectionIndexes(const inkora::ItemIndexes &indexes) const;

    // The browser's roll
    void showCollectionWithViewType(qint64 viewType);
    void validatePanelControlsIfNeeded();
    void resetFirstResponderIfNeeded();
    void applicationDidChangeScreenParameters();

    // The drawings of every display
    void createSnapshotsBackupIfNeeded();
    void loadBackedUpSnapshotsToCanvasIfNeeded();
    void loadCanvasFromDocumentsIfNeeded();
    /// Waits for the backup writes still queued.
    void waitForBackupWrites();
    /// Waits for them until `deadline` at most; false when time ran out, and they go on.
    [[nodiscard]] bool waitForBackupWritesUntil(std::chrono::steady_clock::time_point deadline);

private:
    MRKOSnapshotManager();
    std::shared_ptr<SnapInfo> addShot(const std::shared_ptr<MRKOSnapshot> &snapshot, qint64 type);
    /// Shots kept at the last run came back while the browser may show the roll: counted and shown.
    void shotsTakenBack(const std::array<int, 2> &toCurrent);
    /// The roll opened late, another program having held its store: its shots count, and show.
    void rollOpened(const std::array<int, 2> &loaded);
    [[nodiscard]] bool panelShown() const;
    [[nodiscard]] MRKOSnapshotCollectionView *collection() const;
    [[nodiscard]] inkora::ItemIndexes selectionIndexes() const;
    void setSelectionIndexes(const inkora::ItemIndexes &indexes);
    [[nodiscard]] static bool isQuickLookVisible();

    quint64 m_snapshotsCount = 0;
    quint64 m_dazadUdizsCount = 0;
    QString m_currentSearch;
    qint64 m_shotsViewType = 0;
    qint64 m_trashResponse = 0;
    std::array<qint64, 3> m_countChanges{};
    std::array<QPointF, 3> m_scrollPoints{};
    std::array<inkora::ItemIndexes, 3> m_selections{};
    bool m_snapshotNameEditing = false;
    bool m_inSearch = false;
    Records m_filtered;
    Records m_tempSelectedSnapshots;
    std::unique_ptr<inkora::CanvasBackup> m_backup;
    friend class inkora::SnapshotExporter;
    std::unique_ptr<inkora::SnapshotExporter> m_exporter = std::make_unique<inkora::SnapshotExporter>(*this);
    QPointer<MRKOSnapshotsViewController> m_snapshotsViewController; // not owned; lives with the panel
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);         // the roll's handlers check it before a call
};
