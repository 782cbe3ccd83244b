/*
 * Hosts the snapshot collection view. It registers itself with the shared MRKOSnapshotManager on
 * creation and deregisters on destruction. It forwards reloads, inserts and removals to the
 * collection view, and revalidates the toolbar and quick look on every selection change. While the
 * collection is empty it shows a two-line placeholder. It runs drags out of the browser: the
 * overlay windows are lent as dimmed and click-through when the pointer leaves, and restored when
 * the drag ends. It accepts reordering drops only from its own collection view. Files promised to
 * a drop destination are written through the manager in the export format that the settings
 * choose.
 */
#include "snapshots/MRKOSnapshotsViewController.h"

#include "canvas/MRKOWindow.h"
#include "canvas/MRKOWindowController.h"
#include "canvas/Overlay.h"
#include "foundation/InkoraLog.h"
#include "foundation/KQShortCut.h"
#include "foundation/MRKOUtils.h"
#include "snapshots/MRKOExportMethod.h"
#include "snapshots/MRKOSnapshotCollectionView.h"
#include "snapshots/MRKOSnapshotInfoProtocol.h"
#include "snapshots/MRKOSnapshotPanel.h"
#include "snapshots/MRKOSnapshotToolbar.h"
#include "snapshots/SnapshotDragData.h"
#include "snapshots/SnapshotsShell.h"

#include <QDir>
#include <QDrag>
#include <QLabel>

#include <utility>

namespace {

// Opacity given to every overlay window while a drag has left the panel, so the destination below
// can be seen and can receive the drop.
constexpr double kDraggedOverlayAlpha = 0.2;

MRKOSnapshotManager &manager()
{
    return MRKOSnapshotManager::sharedSnapshotManager();
}

QLabel *makeLabel(QWidget *parent, double pointSize)
{
    auto *label = new QLabel(parent); // child
    label->setAlignment(Qt::AlignCenter);
    QFont font = label->font();
    font.setPointSizeF(pointSize);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: rgba(235, 235, 235, 150); background: transparent;"));
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->show();
    return label;
}

} // namespace

MRKOSnapshotsViewController::MRKOSnapshotsViewController(QWidget *parent) : QWidget(parent)
{
    m_collectionView = new MRKOSnapshotCollectionView(*this, this); // child
    // Registers before the first reload so that the manager can reach this controller while the
    // collection view loads its data.
    manager().setSnapshotsViewController(this);
    m_collectionView->reloadData();
}

MRKOSnapshotsViewController::~MRKOSnapshotsViewController()
{
    // Deregisters only if the manager still points here, so a newer controller that has already
    // registered stays registered.
    if (MRKOSnapshotManager::isMade() && manager().snapshotsViewController() == this)
        manager().setSnapshotsViewController(nullptr);
}

void MRKOSnapshotsViewController::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_collectionView->setGeometry(rect());
    if (m_emptyTextField) {
        // Turning the placeholder off and on again deletes and rebuilds the labels at the new
        // size; a single call with true would return early because nothing changed.
        setEmptyCollection(false);
        setEmptyCollection(true);
    }
}

void MRKOSnapshotsViewController::setEmptyCollection(bool empty)
{
    // Returns early only when both the flag and the existence of the labels already match the
    // request.
    if (empty == m_emptyCollection && (empty == bool(m_emptyTextField)))
        return;
    m_emptyCollection = empty;
    updateEmptyCollectionPlaceholder();
}

void MRKOSnapshotsViewController::updateEmptyCollectionPlaceholder()
{
    if (!m_emptyCollection) {
        delete m_emptyTextField;
        delete m_emptyTextFieldDesc;
        m_emptyTextField = nullptr;
        m_emptyTextFieldDesc = nullptr;
        return;
    }
    if (!m_emptyTextField) {
        m_emptyTextField = makeLabel(this, 18);
        m_emptyTextFieldDesc = makeLabel(this, 11);
    }
    // Centred on the whole panel, not on the browser, which starts 30 points in.
    const double x = width() / 2.0 - 300 - this->x() / 2.0;
    const double h = height();
    // The vertical positions are y-up frames flipped by hand against the height, the same
    // conversion that MRKOSnapshotView::placeChild performs.
    m_emptyTextField->setGeometry(QRectF(x, h - (h / 2 - 22) - 24, 600, 24).toRect());
    m_emptyTextFieldDesc->setGeometry(QRectF(x, h - (h / 2 + 4) - 16, 600, 16).toRect());
    updateEmptyCollectionStringIfNeeded();
}

void MRKOSnapshotsViewController::updateEmptyCollectionStringIfNeeded()
{
    if (!m_emptyTextField)
        return;
    const qint64 type = manager().collectionViewType();
    // A type outside 0 to 2 gives an empty name, so the title becomes just "No " followed by
    // nothing.
    const QString name = type >= 0 && type <= 2 ? MRKOUtils::shotsViewNameWithType(type) : QString();
    QString title = QStringLiteral("No %1").arg(name);
    QString description;
    // A search takes precedence over the per-type descriptions, so an empty result always reads as
    // nothing found.
    if (manager().inSearch()) {
        title += QStringLiteral(" Found");
        description = QStringLiteral("Can't find anything for this request");
    } else if (type == 0) {
        const std::shared_ptr<KQShortCut> shortCut =
            inkora::snapshotsShell().shortCutForProperty(QStringLiteral("snapshotShortCut"));
        description = QStringLiteral("You can take a Snapshot by pressing %1 shortcut")
                          .arg(shortCut ? shortCut->extraHint() : QString());
    } else if (type == 1) {
        description = QStringLiteral("You can take a DazadUdiz by selecting a screen portion in Flashlight");
    } else if (type == 2) {
        description = QStringLiteral("There are no removed shots yet");
    }
    m_emptyTextField->setText(title);
    m_emptyTextFieldDesc->setText(description);
}

void MRKOSnapshotsViewController::reloadData()
{
    m_collectionView->reloadData();
}

void MRKOSnapshotsViewController::insertNewSnapshotAnimated()
{
    m_collectionView->insertItemAtZero();
}

void MRKOSnapshotsViewController::removeSnapshotsAtIndexes(const inkora::ItemIndexes &indexes)
{
    m_collectionView->deleteItems(indexes);
    // A removal changes the selection without a user click, so the selection handling is run by
    // hand here.
    selectionDidChanged();
}

void MRKOSnapshotsViewController::selectionDidChanged()
{
    validateAfterSelection();
    // Only during a search does the manager keep a separate record of the selection, which it
    // refreshes here.
    if (manager().inSearch())
        manager().updateTempSelectedSnapshots();
}

void MRKOSnapshotsViewController::validateAfterSelection()
{
    if (m_snapshotToolbar)
        m_snapshotToolbar->validateButtons();
    manager().validateQuicklookSnapshot();
    const inkora::ItemIndexes &selection = m_collectionView->selectionIndexes();
    // Resets the anchor for range clicks to the first selected item, or clears it when nothing is
    // selected.
    m_collectionView->setLastClickedIndex(selection.empty() ? std::nullopt : std::optional(*selection.begin()));
}

void MRKOSnapshotsViewController::moveLeft()
{
    const inkora::ItemIndexes &selection = m_collectionView->selectionIndexes();
    if (selection.empty())
        return;
    // Steps left from the first selected item and collapses the selection to one item: a selection
    // of 3 and 5 becomes 2, and 0 stays at 0.
    const qint64 index = std::max<qint64>(0, *selection.begin() - 1);
    m_collectionView->setSelectionIndexes({index});
    m_collectionView->scrollToItem(index, false, {});
}

void MRKOSnapshotsViewController::moveRight()
{
    const inkora::ItemIndexes &selection = m_collectionView->selectionIndexes();
    if (selection.empty())
        return;
    // Steps right from the last selected item and is clamped to the final item: with 10 items, a
    // selection of 3 and 5 becomes 6, and 9 stays at 9.
    const qint64 index = std::min<qint64>(m_collectionView->numberOfItems() - 1, *selection.rbegin() + 1);
    m_collectionView->setSelectionIndexes({index});
    m_collectionView->scrollToItem(index, false, {});
}

bool MRKOSnapshotsViewController::canDragItems() const
{
    // View type 2 is the only one whose items cannot be dragged out.
    return manager().collectionViewType() != 2;
}

void MRKOSnapshotsViewController::dragItems(const inkora::ItemIndexes &indexes, const QImage &image)
{
    if (!canDragItems() || indexes.empty())
        return;
    const MRKOSnapshotManager::Records shown = manager().snapshots();
    MRKOSnapshotManager::Records records;
    std::vector<qint64> list;
    // Indexes outside the current list are skipped, so the index list and the record list stay
    // paired item for item.
    for (const qint64 index : indexes) {
        if (index >= 0 && index < qint64(shown.size())) {
            list.push_back(index);
            records.push_back(shown[size_t(index)]);
        }
    }
    auto *drag = new QDrag(m_collectionView); // deleted by Qt once the drag ends
    drag->setMimeData(new inkora::SnapshotDragData(*this, list, manager().inSearch(), records));
    if (!image.isNull())
        drag->setPixmap(QPixmap::fromImage(image.scaled(image.size() / 2 / image.devicePixelRatio())));
    m_dragging = true;
    const QPointer<MRKOSnapshotsViewController> self(this);
    // exec blocks until the drag ends and events run meanwhile, so the controller may be
    // destroyed; the QPointer check keeps draggingEnded from running on a dead object.
    drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
    if (self)
        draggingEnded();
}

void MRKOSnapshotsViewController::draggingEnded()
{
    m_dragging = false;
    // The drag may end while the panel is still sliding away: the overlay comes back whatever the panel does.
    for (const LentWindow &lentWindow : std::exchange(m_lentOverlay, {})) {
        if (lentWindow.window) {
            lentWindow.window->setIgnoresMouseEvents(lentWindow.ignoredMouseEvents);
            lentWindow.window->setWindowOpacity(lentWindow.opacity);
        }
    }
    // The panel is shown again only if the drag had left it, and only when the panel already
    // exists.
    if (std::exchange(m_draggedOut, false) && MRKOSnapshotPanel::panelHasInit())
        MRKOSnapshotManager::showPanel();
}

void MRKOSnapshotsViewController::continueDragIfNeeded()
{
    if (!m_dragging)
        return;
    // A drag that comes back into the sliding panel and leaves it again finds the overlay lent already.
    if (!std::exchange(m_draggedOut, true)) {
        for (MRKOWindowController *controller : inkora::overlay().windowControllersArray()) {
            if (MRKOWindow *window = controller->window()) {
                m_lentOverlay.push_back({window, window->ignoresMouseEvents(), window->windowOpacity()});
                window->setIgnoresMouseEvents(true);
                window->setWindowOpacity(kDraggedOverlayAlpha);
            }
        }
    }
    MRKOSnapshotManager::hidePanelIfNeededAnimated();
}

bool MRKOSnapshotsViewController::validateDrop(const QMimeData &data, const QObject *source) const
{
    if (manager().collectionViewType() == 2)
        return false;
    const bool ours = data.hasFormat(QLatin1String(inkora::SnapshotDragData::kIndexPathType)) ||
                      data.hasFormat(QLatin1String(inkora::SnapshotDragData::kFiltredIndexPathType));
    // Only our own index formats coming from this collection view count, so drops from other
    // sources or other views are refused.
    return ours && source == m_collectionView;
}

bool MRKOSnapshotsViewController::acceptDrop(const QMimeData &data, const QObject *source, qint64 index)
{
    const QString type = QLatin1String(inkora::SnapshotDragData::kIndexPathType);
    // Reordering is refused during a search, where indexes refer to the filtered list, and in view
    // type 2.
    if (manager().inSearch() || manager().collectionViewType() == 2)
        return false;
    if (!data.hasFormat(type) || source != m_collectionView) {
        qCWarning(lcSnapshots) << "acceptDrop: the dropped data did not come from this browser; roll unchanged";
        return false;
    }
    std::optional<std::vector<qint64>> indexes =
        inkora::SnapshotDragData::decodeIndexes(data.data(type), qint64(manager().snapshots().size()));
    if (!indexes) {
        qCWarning(lcSnapshots) << "acceptDrop: the dropped indexes are not a list of the roll's items; roll unchanged";
        return false;
    }
    // The drag's own shots, where they are now: the roll may have changed while the drag ran (a clear that takes a
    // shot first puts one in front), and the indexes it started with would move others.
    if (const auto *dragged = qobject_cast<const inkora::SnapshotDragData *>(&data)) {
        const inkora::ItemIndexes now = manager().convertSnapshotsToIndexes(dragged->records());
        indexes = std::vector<qint64>(now.begin(), now.end());
    }
    // An empty list can result when none of the dragged records is still in the roll.
    if (indexes->empty())
        return false;
    std::vector<qint64> sorted = *indexes;
    std::sort(sorted.begin(), sorted.end());
    // Sorted and without duplicates before the move: for example, 5, 2, 5 becomes 2, 5.
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    return manager().moveSnapshotsAtIndexesToIndex(sorted, index);
}

QStringList MRKOSnapshotsViewController::namesOfPromisedFilesDroppedAtDestination(const QString &folder,
                                                                                  const std::vector<qint64> &indexes,
                                                                                  std::function<void()> done)
{
    const MRKOSnapshotManager::Records shown = manager().snapshots();
    MRKOSnapshotManager::Records records;
    for (const qint64 index : indexes) {
        if (index >= 0 && index < qint64(shown.size()))
            records.push_back(shown[size_t(index)]);
    }
    return namesOfPromisedFilesOfRecordsDroppedAtDestination(folder, records, std::move(done));
}

QStringList MRKOSnapshotsViewController::namesOfPromisedFilesOfRecordsDroppedAtDestination(
    const QString &folder, const MRKOSnapshotManager::Records &records, std::function<void()> done)
{
    const inkora::SnapshotsShell &shell = inkora::snapshotsShell();
    constexpr qint64 kFallback = MRKOExportMethodPNG; // without the settings
    // Without an application delegate the settings cannot be read, so the format is PNG. Otherwise
    // one record uses the single export format, and two or more use the multi-record export
    // format.
    qint64 method = !shell.hasApplicationDelegate() ? kFallback
                    : records.size() < 2            ? shell.snapshotExportFormat()
                                                    : shell.snapshotMultiExportFormat();
    if (manager().collectionViewType() == 1)
        method = MRKOExportMethodScreenShotPNG;
    if (method == MRKOExportMethodMultiPagePDF || method == MRKOExportMethodMultiPageDrawingsPDF) {
        // Multi-page formats write a single file named after the count, for example "3 Selected
        // Snapshots" with the method's extension.
        const QString name = QStringLiteral("%1 Selected Snapshots.%2")
                                 .arg(qint64(records.size()))
                                 .arg(MRKOUtils::extentionWithExportMethod(method));
        const QString written = manager().saveSnapshotsAsPDFWithPath(
            records, QDir(folder).filePath(name), method == MRKOExportMethodMultiPagePDF, false, std::move(done));
        // Returns the name of the path the manager actually wrote, which may differ from the
        // requested name.
        return {QFileInfo(written).fileName()};
    }
    const QStringList paths = uniqueFilePathsForSnapInfos(records, folder, quint64(method));
    QStringList names;
    for (const QString &path : paths)
        names << QFileInfo(path).fileName();
    // The names are returned at once while the files are written asynchronously; done is passed on
    // to the manager for when the writing ends.
    manager().saveSnapshotsAsyncToPathsWithMethod(records, paths, quint64(method), std::move(done));
    return names;
}

QStringList MRKOSnapshotsViewController::uniqueFilePathsForSnapInfos(const MRKOSnapshotManager::Records &records,
                                                                     const QString &folder, quint64 method)
{
    QStringList kept;
    const QString extension = MRKOUtils::extentionWithExportMethod(qint64(method));
    for (const MRKOSnapshotManager::Record &record : records) {
        const QString file = MRKOUtils::safeFileName(record->name(), extension, QStringLiteral("Snapshot"));
        // The paths already chosen are passed as future paths, so two records with the same name
        // get different files even before either file exists.
        kept << MRKOUtils::uniqueFilePathWithPathFolderFuturePaths(QDir(folder).filePath(file), folder, kept);
    }
    return kept;
}
