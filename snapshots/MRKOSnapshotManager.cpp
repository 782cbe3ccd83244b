/*
 * Holds the snapshot browser's state and drives its panel, collection view, preview and stores
 * through one shared instance. Records come from one of three lists chosen by m_shotsViewType: 0
 * for the roll's items, 1 for its dazadUdizs items, 2 for the trash's sequences. While a search
 * runs they come from m_filtered instead. Collection indexes point into snapshots() and are mapped
 * to dataSource() indexes before the stores change. Removals and put-backs change the stores
 * first, then the filtered list, then the view controller. Per-type scroll points, selections and
 * count changes are saved and restored as the shown type switches.
 */
#include "snapshots/MRKOSnapshotManager.h"

#include "canvas/CanvasText.h"
#include "canvas/MRKODraw.h"
#include "foundation/FoundationShell.h"
#include "foundation/InkoraLog.h"
#include "foundation/MRKOUtils.h"
#include "foundation/SharedUndo.h"
#include "foundation/TextScanning.h"
#include "platform/AlertTurns.h"
#include "platform/Alerts.h"
#include "platform/Dispatch.h"
#include "platform/Screens.h"
#include "platform/Services.h"
#include "platform/UndoManager.h"
#include "snapshots/BinFileWork.h"
#include "snapshots/CanvasBackup.h"
#include "snapshots/MRKOPersistentData.h"
#include "snapshots/MRKOPersistentTrash.h"
#include "snapshots/MRKOSnapshot.h"
#include "snapshots/MRKOSnapshotAddedWindow.h"
#include "snapshots/MRKOSnapshotCollectionView.h"
#include "snapshots/MRKOSnapshotItem.h"
#include "snapshots/MRKOSnapshotItemView.h"
#include "snapshots/MRKOSnapshotPanel.h"
#include "snapshots/MRKOSnapshotQuicklook.h"
#include "snapshots/MRKOSnapshotToolbar.h"
#include "snapshots/MRKOSnapshotView.h"
#include "snapshots/MRKOSnapshotsViewController.h"
#include "snapshots/MovingShots.h"
#include "snapshots/Sequence.h"
#include "snapshots/SnapInfo.h"
#include "snapshots/SnapshotItemMenus.h"
#include "snapshots/SnapshotsShell.h"
#include "snapshots/StoreRecord.h"

#include <QCursor>
#include <QMenu>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <memory>

namespace {

constexpr double kSearchAgainDelay = 0.1; // seconds after a shot was added while searching
constexpr double kKeyWindowDelay = 0.1;   // seconds
constexpr double kPanelSlideDuration = 0.25;

// Copies the typed pointers into the base-record list that the rest of the manager works with.
template <typename T> MRKOSnapshotManager::Records asRecords(const std::vector<std::shared_ptr<T>> &objects)
{
    return {objects.begin(), objects.end()};
}

// Matches by pointer identity, not by name, so two shots with the same name stay apart; it returns
// kNotFound when the record is absent.
qint64 indexOf(const MRKOSnapshotManager::Records &records, const MRKOSnapshotInfoProtocol *record)
{
    const auto it = std::find_if(records.begin(), records.end(), [record](const auto &r) { return r.get() == record; });
    return it == records.end() ? MRKOSnapshotManager::kNotFound : qint64(it - records.begin());
}

} // namespace

namespace {

// Set by the constructor and cleared by resetShared, so class queries can ask whether a manager
// exists without making one.
std::atomic<bool> s_made = false;

} // namespace

namespace {
// Points at the function-local static holder so resetShared can empty it from outside.
std::unique_ptr<MRKOSnapshotManager> *s_sharedSnapshotManagerSlot = nullptr; // main thread only
}

MRKOSnapshotManager &MRKOSnapshotManager::sharedSnapshotManager()
{
    // Made with its object at the first use, so that it goes at exit before what the object's making made.
    static std::unique_ptr<MRKOSnapshotManager> shared(
        platform::AlertTurns::whileMaking([] { return new MRKOSnapshotManager; }));
    // The static's address never changes; it is stored here so resetShared can find the holder.
    s_sharedSnapshotManagerSlot = &shared;
    // After resetShared has emptied the holder, the next call makes a new manager.
    if (!shared)
        shared.reset(platform::AlertTurns::whileMaking([] { return new MRKOSnapshotManager; }));
    return *shared;
}

void MRKOSnapshotManager::resetShared()
{
    if (s_sharedSnapshotManagerSlot)
        s_sharedSnapshotManagerSlot->reset();
    s_made = false;
}

bool MRKOSnapshotManager::isMade()
{
    return s_made.load();
}

MRKOSnapshotManager::MRKOSnapshotManager() : m_backup(std::make_unique<inkora::CanvasBackup>())
{
    MRKOPersistentData &roll = MRKOPersistentData::sharedData();
    // The name counters start at the stored list sizes, so with 3 stored items the next name is
    // "Snapshot 4".
    m_snapshotsCount = quint64(roll.items().size());
    m_dazadUdizsCount = quint64(roll.dazadUdizsItems().size());
    // Both handlers hold a weak pointer to m_alive, which dies with this manager, so a callback
    // after destruction is dropped instead of using a freed this.
    roll.setShotsTakenBackHandler([this, alive = std::weak_ptr<int>(m_alive)](const std::array<int, 2> &toCurrent) {
        if (alive.lock())
            shotsTakenBack(toCurrent);
    });
    roll.setRollOpenedHandler([this, alive = std::weak_ptr<int>(m_alive)](const std::array<int, 2> &loaded) {
        if (alive.lock())
            rollOpened(loaded);
    });
    s_made = true;
}

MRKOSnapshotManager::~MRKOSnapshotManager() = default;

void MRKOSnapshotManager::setSnapshotsViewController(MRKOSnapshotsViewController *controller)
{
    m_snapshotsViewController = controller;
}

MRKOSnapshotsViewController *MRKOSnapshotManager::snapshotsViewController() const
{
    return m_snapshotsViewController;
}

MRKOSnapshotPanel *MRKOSnapshotManager::panel()
{
    // Returns null rather than making the panel, so queries that go through here never create it.
    return MRKOSnapshotPanel::panelHasInit() ? &MRKOSnapshotPanel::sharedSnapshotPanel() : nullptr;
}

MRKOSnapshotCollectionView *MRKOSnapshotManager::collection() const
{
    return m_snapshotsViewController ? m_snapshotsViewController->collectionView() : nullptr;
}

inkora::ItemIndexes MRKOSnapshotManager::selectionIndexes() const
{
    const MRKOSnapshotCollectionView *view = collection();
    return view ? view->selectionIndexes() : inkora::ItemIndexes();
}

void MRKOSnapshotManager::setSelectionIndexes(const inkora::ItemIndexes &indexes)
{
    if (MRKOSnapshotCollectionView *view = collection())
        view->setSelectionIndexes(indexes);
}

bool MRKOSnapshotManager::isQuickLookVisible()
{
    return MRKOSnapshotQuicklook::isMade() && MRKOSnapshotQuicklook::sharedSnapshotQuicklook().isShown();
}

// ---------------------------------------------------------------------------------------------------------------
// Class queries and the panel

bool MRKOSnapshotManager::panelHasInit()
{
    return MRKOSnapshotPanel::panelHasInit();
}

bool MRKOSnapshotManager::panelShown() const
{
    const MRKOSnapshotPanel *shown = panel();
    return shown && shown->isVisible();
}

bool MRKOSnapshotManager::wantsToRemoveSnapshot()
{
    // Removal is offered only when the panel exists, has no question sheet open, is shown and has
    // a selected index inside the shown list.
    return panelHasInit() && !panelHasSheetWindow() && sharedSnapshotManager().isShownAndHasSelection();
}

bool MRKOSnapshotManager::wantsToSelectAllSnapshots()
{
    return panelHasInit() && !panelHasSheetWindow() && sharedSnapshotManager().isShownAndHasItemsToSelect();
}

bool MRKOSnapshotManager::mouseOverSnapshotsPanel()
{
    if (!isMade())
        return false;
    const MRKOSnapshotManager &manager = sharedSnapshotManager();
    // The Qt cursor position is converted to platform coordinates before it is tested against the
    // panel frame.
    return manager.panelShown() && panel()->frame().contains(platform::pointFromQt(QCursor::pos()));
}

bool MRKOSnapshotManager::panelHasSheetWindow()
{
    return panelHasInit() && panel()->hasQuestionWindow();
}

bool MRKOSnapshotManager::panelExportingFiles()
{
    return panelHasInit() && panel()->hasExportOverlay();
}

bool MRKOSnapshotManager::isPanelShown()
{
    if (!isMade())
        return false;
    return sharedSnapshotManager().panelShown();
}

void MRKOSnapshotManager::togglePanel()
{
    if (isPanelShown())
        hidePanelAnimated(true);
    else
        showPanel();
}

void MRKOSnapshotManager::showPanel(std::function<void()> completion)
{
    // A panel on its way down turns back.
    if (isPanelShown() && !panel()->isSlidingAway())
        return;
    // The window that announces added shots is hidden as the panel comes up.
    if (MRKOSnapshotAddedWindow::isMade())
        MRKOSnapshotAddedWindow::sharedWindow().hideIfShown();
    MRKOSnapshotPanel &shown = MRKOSnapshotPanel::sharedSnapshotPanel();
    // Controls are validated before the slide starts, so the panel arrives with their current
    // state.
    sharedSnapshotManager().validatePanelControlsIfNeeded();
    shown.setInAnimation(true);
    // The caller's completion runs only after the slide ends, once the in-animation flag is
    // cleared.
    shown.slide(true, kPanelSlideDuration, [completion = std::move(completion)] {
        MRKOSnapshotPanel::sharedSnapshotPanel().setInAnimation(false);
        if (completion)
            completion();
    });
}

void MRKOSnapshotManager::hidePanelAnimated(bool)
{
    if (!isMade())
        return;
    MRKOSnapshotManager &manager = sharedSnapshotManager();
    MRKOSnapshotPanel *shown = panel();
    if (!shown)
        return;
    // The slide runs either way; only the preview goes at once.
    manager.hideQuickLookIfNeededAnimated(false);
    // Any open question sheet and the keyboard focus are dropped before the slide away.
    shown->removeQuestionWindowIfNeeded();
    shown->makeFirstResponderNil();
    shown->setInAnimation(true);
    shown->slide(false, kPanelSlideDuration, [shown] { shown->setInAnimation(false); });
    // The typing keys are registered again unless canvas text is being edited.
    if (!inkora::CanvasText::isTextEditing())
        MRKOUtils::registerKeysForTypingIfNeeded();
}

void MRKOSnapshotManager::hidePanelIfNeeded()
{
    if (isPanelShown())
        hidePanelAnimated(false);
}

void MRKOSnapshotManager::hidePanelIfNeededAnimated()
{
    if (isPanelShown())
        hidePanelAnimated(true);
}

void MRKOSnapshotManager::ensureKeyWindowIfNeededAfterDelay()
{
    // The panel is looked up again when the delayed block runs, since it may be gone by then.
    platform::DispatchQueue::main().after(kKeyWindowDelay, [] {
        MRKOSnapshotPanel *shown = panel();
        if (shown && sharedSnapshotManager().snapshotNameEditing() && !shown->isKeyWindow())
            shown->makeKeyWindow();
    });
}

bool MRKOSnapshotManager::saveCanvasToDocumentsIfNeededMainThread(bool mainThread)
{
    if (!inkora::snapshotsShell().wantsToSaveAndLoad())
        return false;
    return sharedSnapshotManager().m_backup->saveCanvasToDocuments(mainThread);
}

// ---------------------------------------------------------------------------------------------------------------
// Fields and lists

void MRKOSnapshotManager::setSnapshotNameEditing(bool editing)
{
    m_snapshotNameEditing = editing;
    if (MRKOSnapshotPanel *shown = panel())
        shown->updateAcceptsFocus();
    // Leaving edit mode saves the roll.
    if (!editing)
        MRKOPersistentData::sharedData().saveAction();
}

void MRKOSnapshotManager::renameSnapshot(const Record &record, const QString &name)
{
    // Only store records can be renamed, and empty or unchanged names are ignored, so no undo step
    // is registered for a no-op.
    auto *stored = dynamic_cast<inkora::StoreRecord *>(record.get());
    if (!stored || name.isEmpty() || name == record->name())
        return;
    const QString previous = record->name();
    // The weak pointer lets the undo step outlive a removed record without keeping it alive; the
    // record's steps are also cleared by cleanUpUndoForItemAtIndex.
    const std::weak_ptr<MRKOSnapshotInfoProtocol> weak = record;
    platform::UndoManager &undo = inkora::sharedUndoManager();
    // Against the record, not the item view, which may show another shot by the time this is undone.
    undo.registerUndo(std::weak_ptr<const void>(record), [weak, previous] {
        if (const Record strong = weak.lock())
            sharedSnapshotManager().renameSnapshot(strong, previous);
    });
    undo.setActionName(QStringLiteral("Name Change"));
    stored->setName(name);
    MRKOPersistentData::sharedData().saveAction();
    if (MRKOSnapshotCollectionView *view = collection()) {
        // The item is found by the record's position in the shown list, which is the filtered list
        // during a search.
        const qint64 index = indexOf(snapshots(), record.get());
        if (MRKOSnapshotItem *item = index == kNotFound ? nullptr : view->itemAtIndex(index))
            item->view().setName(name);
    }
    // The preview is refreshed only when it shows this very record.
    if (isQuickLookVisible() && MRKOSnapshotQuicklook::sharedSnapshotQuicklook().snapshot() == record)
        MRKOSnapshotQuicklook::sharedSnapshotQuicklook().setSnapshot(record);
}

const std::vector<std::shared_ptr<MRKOSnapshot>> &MRKOSnapshotManager::backupSnapshots() const
{
    return m_backup->snapshots();
}

MRKOSnapshotManager::Records MRKOSnapshotManager::dataSource() const
{
    // Type 2 reads the trash's sequences; type 1 reads the roll's dazadUdizs items and every other
    // value reads its items.
    if (m_shotsViewType == 2)
        return asRecords(MRKOPersistentTrash::sharedTrash().sequences());
    MRKOPersistentData &roll = MRKOPersistentData::sharedData();
    return asRecords(m_shotsViewType == 1 ? roll.dazadUdizsItems() : roll.items());
}

MRKOSnapshotManager::Records MRKOSnapshotManager::snapshots() const
{
    // During a search every collection index refers to m_filtered, so indexes sent to the stores
    // go through convertIndexesToDataSource.
    return m_inSearch ? m_filtered : dataSource();
}

qint64 MRKOSnapshotManager::selectedIndex() const
{
    const inkora::ItemIndexes selection = selectionIndexes();
    return selection.empty() ? kNotFound : *selection.begin();
}

MRKOSnapshotManager::Record MRKOSnapshotManager::selectedSnapshot() const
{
    const qint64 index = selectedIndex();
    const Records shown = snapshots();
    // A selection that falls outside the shown list gives null, e.g. one left over after a reload
    // shrank the list.
    return index >= 0 && index < qint64(shown.size()) ? shown[size_t(index)] : nullptr;
}

MRKOSnapshotManager::Records MRKOSnapshotManager::selectedSnapshots() const
{
    Records selected;
    const Records shown = snapshots();
    for (const qint64 index : selectionIndexes()) {
        if (index >= 0 && index < qint64(shown.size()))
            selected.push_back(shown[size_t(index)]);
    }
    return selected;
}

bool MRKOSnapshotManager::snapshotSequenceHasItems() const
{
    // Looks at the roll's items whatever type is shown or searched.
    return !MRKOPersistentData::sharedData().items().empty();
}

bool MRKOSnapshotManager::isShownAndHasItemsToSelect() const
{
    return panelShown() && !snapshots().empty();
}

bool MRKOSnapshotManager::isShownAndHasSelection() const
{
    const qint64 index = selectedIndex();
    return panelShown() && index >= 0 && index < qint64(snapshots().size());
}

void MRKOSnapshotManager::moveLeft()
{
    if (m_snapshotsViewController)
        m_snapshotsViewController->moveLeft();
}

void MRKOSnapshotManager::moveRight()
{
    if (m_snapshotsViewController)
        m_snapshotsViewController->moveRight();
}

// ---------------------------------------------------------------------------------------------------------------
// Preview

void MRKOSnapshotManager::toggleQuickLook()
{
    // The preview opens only when something is selected; otherwise a shown preview is hidden.
    if (selectedSnapshot() && !isQuickLookVisible())
        showQuickLookIfNeeded();
    else if (isQuickLookVisible())
        MRKOSnapshotQuicklook::sharedSnapshotQuicklook().hideQuickLookAnimated(true);
}

void MRKOSnapshotManager::showQuickLookIfNeeded()
{
    // The selection is scrolled into view before the preview opens on it.
    showSelectedSnapshotIfNeeded();
    if (const Record selected = selectedSnapshot())
        showSnapshotInQuickLook(selected);
}

void MRKOSnapshotManager::showSnapshotInQuickLook(const Record &record)
{
    if (!record)
        return;
    MRKOSnapshotQuicklook &quicklook = MRKOSnapshotQuicklook::sharedSnapshotQuicklook();
    if (quicklook.isShown())
        quicklook.setSnapshot(record);
    else
        quicklook.showQuickLookWithSnapshot(record);
}

void MRKOSnapshotManager::validateQuicklookSnapshot()
{
    if (!isQuickLookVisible())
        return;
    MRKOSnapshotQuicklook &quicklook = MRKOSnapshotQuicklook::sharedSnapshotQuicklook();
    const Record selected = selectedSnapshot();
    // The preview follows the selection: a different selection replaces the shown shot, and no
    // selection closes it.
    if (selected && quicklook.snapshot() != selected)
        quicklook.setSnapshot(selected);
    else if (!selected)
        quicklook.hideQuickLookAnimated(true);
}

void MRKOSnapshotManager::hideQuickLookIfNeededAnimated(bool animated)
{
    if (isQuickLookVisible())
        MRKOSnapshotQuicklook::sharedSnapshotQuicklook().hideQuickLookAnimated(animated);
}

void MRKOSnapshotManager::showSelectedSnapshotIfNeeded()
{
    const qint64 index = selectedIndex();
    // Scrolls only when the selected index is valid and not among the items intersecting the
    // visible rect.
    if (collection() && index >= 0 && index < qint64(snapshots().size()) && !isItemVisibleInVisibleRectAtIndex(index))
        collection()->scrollToItem(index, true, {});
}

bool MRKOSnapshotManager::isItemVisibleInVisibleRectAtIndex(qint64 index) const
{
    return itemsIntersectingVisibleRect().count(index) > 0;
}

inkora::ItemIndexes MRKOSnapshotManager::itemsIntersectingVisibleRect() const
{
    return collection() ? collection()->itemsIntersectingVisibleRect() : inkora::ItemIndexes();
}

// ---------------------------------------------------------------------------------------------------------------
// Search and selection

void MRKOSnapshotManager::startSearch()
{
    // The selection is saved before the flag flips, because afterwards snapshots() would read
    // m_filtered instead of the full list.
    updateTempSelectedSnapshots();
    m_inSearch = true;
}

void MRKOSnapshotManager::endSearch()
{
    m_inSearch = false;
    m_currentSearch.clear();
}

void MRKOSnapshotManager::updateSearchWithString(const QString &text)
{
    const Records source = dataSource();
    m_filtered.clear();
    // An empty text or source leaves m_filtered empty, and m_currentSearch then keeps its earlier
    // text.
    if (!source.empty() && !text.isEmpty()) {
        m_currentSearch = text;
        const QString folded = inkora::searchFolded(text);
        const auto matches = [&](const QString &name) { return inkora::searchFolded(name).contains(folded); };
        for (const Record &record : source) {
            bool match = matches(record->name());
            // In the bin a sequence also matches by its first info's name, so it can be found even
            // when its own name misses.
            if (!match && m_shotsViewType == 2) {
                if (const auto *sequence = dynamic_cast<const Sequence *>(record.get()))
                    match = matches(sequence->firstInfoName());
            }
            if (match)
                m_filtered.push_back(record);
        }
    }
    if (m_snapshotsViewController)
        m_snapshotsViewController->reloadData();
    if (m_tempSelectedSnapshots.empty())
        return;
    // Reselection waits a main-loop turn after reloadData. The saved shots are matched by
    // identity, so those filtered out simply stay unselected.
    platform::DispatchQueue::main().async([this] {
        const inkora::ItemIndexes indexes = convertSnapshotsToIndexes(m_tempSelectedSnapshots);
        if (m_snapshotsViewController) {
            if (!indexes.empty())
                setSelectionIndexes(indexes);
            m_snapshotsViewController->validateAfterSelection();
        }
        // While searching, the saved set is refreshed to the new selection; after the search it is
        // dropped.
        if (m_inSearch)
            updateTempSelectedSnapshots();
        else
            removeTempSelectedSnapshots();
    });
}

void MRKOSnapshotManager::deselectAll()
{
    if (!m_snapshotsViewController)
        return;
    setSelectionIndexes({});
    m_snapshotsViewController->validateAfterSelection();
}

void MRKOSnapshotManager::selectAll()
{
    if (!m_snapshotsViewController)
        return;
    inkora::ItemIndexes all;
    // Every shown index from 0 to size - 1 is selected, so during a search only the matches are.
    for (qint64 i = 0; i < qint64(snapshots().size()); ++i)
        all.insert(i);
    setSelectionIndexes(all);
    m_snapshotsViewController->validateAfterSelection();
}

void MRKOSnapshotManager::updateTempSelectedSnapshots()
{
    m_tempSelectedSnapshots = selectedSnapshots();
}

void MRKOSnapshotManager::removeTempSelectedSnapshots()
{
    m_tempSelectedSnapshots.clear();
}

void MRKOSnapshotManager::selectFirstSnapshotInSequence()
{
    if (!collection() || snapshots().empty())
        return;
    deselectAll();
    // Index 0 is selected now and set again in the scroll's completion.
    setSelectionIndexes({0});
    collection()->scrollToItem(0, true, [this] { setSelectionIndexes({0}); });
}

inkora::ItemIndexes MRKOSnapshotManager::convertSnapshotsToIndexes(const Records &records) const
{
    const Records shown = snapshots();
    inkora::ItemIndexes indexes;
    for (const Record &record : records) {
        const qint64 index = indexOf(shown, record.get());
        if (index != kNotFound)
            indexes.insert(index);
    }
    return indexes;
}

// ---------------------------------------------------------------------------------------------------------------
// Adding and applying

QString MRKOSnapshotManager::snapshotName() const
{
    // The counter includes loaded and taken-back shots, so names keep rising: with 4 counted, the
    // next is "Snapshot 5".
    return QStringLiteral("Snapshot %1").arg(m_snapshotsCount + 1);
}

QString MRKOSnapshotManager::dazadUdizName() const
{
    return QStringLiteral("DazadUdiz %1").arg(m_dazadUdizsCount + 1);
}

std::shared_ptr<SnapInfo> MRKOSnapshotManager::addSnapshot(const std::shared_ptr<MRKOSnapshot> &snapshot)
{
    return addShot(snapshot, 0);
}

std::shared_ptr<SnapInfo> MRKOSnapshotManager::addDazadUdiz(const std::shared_ptr<MRKOSnapshot> &snapshot)
{
    return addShot(snapshot, 1);
}

std::shared_ptr<SnapInfo> MRKOSnapshotManager::addShot(const std::shared_ptr<MRKOSnapshot> &snapshot, qint64 type)
{
    (void)MRKOSnapshot::displayScaleForRendering(); // the thumbnail workers draw at the scale read now
    std::shared_ptr<SnapInfo> info = MRKOPersistentData::sharedData().addSnapshotForSequenceType(snapshot, type);
    if (m_inSearch) {
        // During a search the new shot is not inserted directly. The search runs again after
        // kSearchAgainDelay so that m_filtered picks up the shot if it matches.
        platform::DispatchQueue::main().after(kSearchAgainDelay, [this] { updateSearchWithString(m_currentSearch); });
    } else if (m_shotsViewType == type && m_snapshotsViewController && info) {
        m_snapshotsViewController->insertNewSnapshotAnimated();
    }
    // When the new shot lands in a list that is not on screen, its segment in the top bar is
    // highlighted.
    if (m_inSearch || m_shotsViewType != type)
        highlightTopBarSegment(type);
    showAddedSnapshotInWindowIfNeeded(info);
    if (m_snapshotsViewController && m_snapshotsViewController->snapshotToolbar())
        m_snapshotsViewController->snapshotToolbar()->validateButtons();
    // Type 1 counts as a dazadUdiz and every other type as a snapshot.
    if (type == 1)
        ++m_dazadUdizsCount;
    else
        ++m_snapshotsCount;
    return info;
}

void MRKOSnapshotManager::shotsTakenBack(const std::array<int, 2> &toCurrent)
{
    // toCurrent[0] and toCurrent[1] are added to the snapshot and dazadUdiz counters before any
    // view work.
    m_snapshotsCount += quint64(toCurrent[0]);
    m_dazadUdizsCount += quint64(toCurrent[1]);
    if (!m_snapshotsViewController)
        return;
    if (m_inSearch) {
        updateSearchWithString(m_currentSearch);
    } else if (m_shotsViewType < 2 && toCurrent[size_t(m_shotsViewType)] > 0) {
        // They stand by date among the others: the selection follows its shots.
        const Records selected = selectedSnapshots();
        // The selection is kept as records across the reload and turned back into indexes
        // afterwards. With shot A selected at index 1 and one earlier-dated shot coming back, A is
        // reselected at index 2.
        m_snapshotsViewController->reloadData();
        setSelectionIndexes(convertSnapshotsToIndexes(selected));
    }
    if (m_snapshotsViewController->snapshotToolbar())
        m_snapshotsViewController->snapshotToolbar()->validateButtons();
}

void MRKOSnapshotManager::rollOpened(const std::array<int, 2> &loaded)
{
    // The shots taken meanwhile were counted as they were taken.
    m_snapshotsCount += quint64(loaded[0]);
    m_dazadUdizsCount += quint64(loaded[1]);
    if (!m_snapshotsViewController)
        return;
    if (m_inSearch)
        updateSearchWithString(m_currentSearch);
    else
        m_snapshotsViewController->reloadData();
    validatePanelControlsIfNeeded();
}

void MRKOSnapshotManager::showAddedSnapshotInWindowIfNeeded(const std::shared_ptr<SnapInfo> &info)
{
    if (!info || !inkora::snapshotsShell().snapshotNotification() || inkora::foundationShell().quickTourIsShown() ||
        panelShown())
        return;
    MRKOSnapshotAddedWindow::showWindowWithSnapshot(info);
}

void MRKOSnapshotManager::applySelectedSnapshot()
{
    applySnapshotOfRecord(selectedSnapshot());
}

void MRKOSnapshotManager::applySnapshotOfRecord(const Record &record)
{
    if (!record)
        return;
    // A null shot means the record's file could not be read.
    const std::shared_ptr<MRKOSnapshot> snapshot = record->snapshot();
    if (!snapshot) {
        // Reading the file logged why; the user chose the shot and hears that nothing came of it.
        const QString name = record->name().isEmpty() ? QStringLiteral("Snapshot") : record->name();
        qCWarning(lcSnapshots).noquote()
            << QStringLiteral("applySnapshot: the file of \"%1\" cannot be read; nothing applied").arg(name);
        platform::services().alerts->presentError({QStringLiteral("NSCocoaErrorDomain"),
                                                   259,
                                                   QStringLiteral("\u201c%1\u201d could not be applied.").arg(name),
                                                   QStringLiteral("Its file is damaged or missing."),
                                                   {}});
        return;
    }
    inkora::snapshotsShell().applySnapshot(snapshot);
}

void MRKOSnapshotManager::shareSelectedSnapshotWithSender(QWidget *sender)
{
    const qint64 index = selectedIndex();
    MRKOSnapshotItem *item = collection() && index != kNotFound ? collection()->itemAtIndex(index) : nullptr;
    if (!item)
        return;
    // The menu opens below the sender's bottom left corner.
    const QPoint at = sender ? sender->mapToGlobal(QPoint(0, sender->height() + 4)) : QCursor::pos();
    inkora::SnapshotItemMenus(*item).shareAction(at);
}

// ---------------------------------------------------------------------------------------------------------------
// Putting back, removing, reordering

void MRKOSnapshotManager::putBackSelectedSnapshots()
{
    if (!selectionIndexes().empty())
        putBackSnapshotsAtIndexes(selectionIndexes());
}

void MRKOSnapshotManager::putBackSnapshot(const Record &record)
{
    const qint64 index = indexOf(snapshots(), record.get());
    if (index != kNotFound)
        putBackSnapshotsAtIndexes({index});
}

void MRKOSnapshotManager::putBackSnapshotsAtIndexes(const inkora::ItemIndexes &asked)
{
    // Putting back only acts in the bin view; other views do nothing.
    if (m_shotsViewType != 2)
        return;
    const Records shown = snapshots();
    // The set leaveOut returns is the one acted on from here on, in collection indexes.
    inkora::ItemIndexes indexes = inkora::MovingShots::leaveOut(asked, shown, QStringLiteral("put back"));
    // Undo steps are cleared while the records are still at these indexes, since the cleanup looks
    // them up by index.
    cleanUpUndoForCollectionAtIndexes(indexes);
    const inkora::ItemIndexes source = sourceIndexSetForCollectionIndexes(indexes);
    const Records records = dataSource();
    std::array<qint64, 2> putBack{};
    MRKOPersistentTrash &trash = MRKOPersistentTrash::sharedTrash();
    for (const qint64 index : source) {
        // Sequences are read from the unfiltered list by source index, while indexes stays in
        // collection indexes for the view.
        auto sequence = std::dynamic_pointer_cast<Sequence>(records[size_t(index)]);
        if (!sequence)
            continue;
        const qint64 type = sequence->sequenceType();
        if (!trash.putSequenceBack(sequence)) {
            indexes.erase(indexOf(shown, sequence.get())); // what stays in the bin stays in the browser too
            continue;
        }
        // Only types 0 and 1 are tallied, per type, for highlighting and for selection when that
        // type is next shown.
        if (type == 0 || type == 1)
            ++putBack[size_t(type)];
    }
    // The stores are finalised once for the whole batch, before the view removes anything.
    MRKOPersistentData::sharedData().finalizeMoveToTrashOrPutBack();
    removeItemsFromFilteredIfNeeded(indexes);
    if (m_snapshotsViewController)
        m_snapshotsViewController->removeSnapshotsAtIndexes(indexes);
    for (qint64 type = 0; type < 2; ++type) {
        if (putBack[size_t(type)] == 0)
            continue;
        highlightTopBarSegment(type);
        // showCollectionWithViewType consumes this tally and selects that many first items: put
        // back 3 snapshots, and switching to type 0 selects indexes 0, 1 and 2.
        m_countChanges[size_t(type)] = putBack[size_t(type)];
    }
}

void MRKOSnapshotManager::highlightTopBarSegment(qint64 viewType)
{
    MRKOSnapshotPanel *shown = panel();
    if (!shown || viewType < 0 || viewType > 2)
        return;
    MRKOSnapshotView *view = shown->snapshotView();
    if (viewType == 0)
        view->highlightSnapshots();
    else if (viewType == 1)
        view->highlightDazadUdizs();
    else
        view->highlightRecentlyDeleted();
}

bool MRKOSnapshotManager::moveSnapshotsAtIndexesToIndex(const std::vector<qint64> &indexes, qint64 index)
{
    // Moving is refused during a search, since filtered indexes do not match positions in the
    // sequence.
    if (m_inSearch) {
        qCWarning(lcSnapshots) << "moveSnapshotsAtIndexes: Collection In Search. Discard Moving";
        return false;
    }
    const Records shown = snapshots();
    if (index == kNotFound || index < 0 || shown.empty() || indexes.empty())
        return false;
    // The order lives in the sequence of the first shown info, and every given index is taken as a
    // position in that sequence.
    const auto first = std::dynamic_pointer_cast<SnapInfo>(shown.front());
    const std::shared_ptr<Sequence> sequence = first ? first->sequence() : nullptr;
    if (!sequence)
        return false;
    OrderedRelation<SnapInfo> &relation = sequence->snapInfos();
    const qint64 count = qint64(relation.size());
    // The drop index may equal count, meaning after the last item; any source index out of range
    // refuses the whole move.
    if (index > count || std::any_of(indexes.begin(), indexes.end(), [&](qint64 i) { return i < 0 || i >= count; }))
        return false;
    const auto move = [&relation](qint64 from, qint64 to) {
        const std::shared_ptr<SnapInfo> info = relation.at(size_t(from));
        relation.removeObjectAtIndex(size_t(from));
        relation.insertObjectAtIndex(info, size_t(to));
    };
    std::vector<std::pair<qint64, qint64>> moves;
    // Those before the drop index move up to it, last first; those at or after it are counted.
    qint64 target = index;
    qint64 after = 0;
    // Example: items a to f, indexes {1, 4}, drop index 3. This loop counts 4 as after and moves b
    // from 1 to 2, giving a c b d e f. The next loop moves e from 4 to 3, giving a c b e d f. Both
    // walks go from the back, so indexes must be ascending.
    for (auto it = indexes.rbegin(); it != indexes.rend(); ++it) {
        if (*it >= target) {
            ++after;
            continue;
        }
        --target;
        move(*it, target);
        moves.emplace_back(*it, target);
    }
    // Then those after it come down to the drop index, last first, each in front of the one moved before.
    target = index + after;
    qint64 shift = 0;
    for (auto it = indexes.rbegin(); it != indexes.rend(); ++it) {
        if (*it < target)
            continue;
        // Each earlier pass inserted one item in front of the rest, so a not-yet-moved source
        // index has shifted up by shift.
        move(*it + shift, index);
        ++shift;
        --target;
        moves.emplace_back(*it, target);
    }
    // The view replays the recorded pairs of original index and final place, in the order the
    // relation was changed.
    if (collection())
        collection()->performBatchMoves(moves);
    if (m_snapshotsViewController)
        m_snapshotsViewController->selectionDidChanged();
    MRKOPersistentData::sharedData().saveAction();
    return true;
}

void MRKOSnapshotManager::removeFromTrashWithResponse(qint64 response)
{
    // Any other response, cancel included, does nothing, so removeSnapshotsAtIndexes runs here
    // only with delete or move-to-bin.
    if (response != kTrashResponseDelete && response != kTrashResponseMoveToBin)
        return;
    // removeSnapshotsAtIndexes reads this response and sets it back to 0 when it finishes.
    m_trashResponse = response;
    removeSnapshotsAtIndexes(selectionIndexes());
}

void MRKOSnapshotManager::removeAllSnapshots()
{
    // During a search only the matches are removed.
    inkora::ItemIndexes all;
    for (qint64 i = 0; i < qint64(snapshots().size()); ++i)
        all.insert(i);
    if (!all.empty())
        removeSnapshotsAtIndexes(all);
}

void MRKOSnapshotManager::removeSelectedSnapshots()
{
    if (selectionIndexes().empty())
        return;
    // In the bin the panel asks a question instead of removing at once.
    if (m_shotsViewType == 2) {
        if (MRKOSnapshotPanel *shown = panel())
            shown->askAQuestion();
    } else {
        removeSnapshotsAtIndexes(selectionIndexes());
    }
}

void MRKOSnapshotManager::removeSnapshotsAtIndexes(const inkora::ItemIndexes &asked)
{
    // Only bin removals with a delete or move-to-bin response pass through leaveOut, with an empty
    // action name for move-to-bin.
    const inkora::ItemIndexes indexes =
        m_shotsViewType == 2 && (m_trashResponse == kTrashResponseDelete || m_trashResponse == kTrashResponseMoveToBin)
            ? inkora::MovingShots::leaveOut(asked, snapshots(),
                                            m_trashResponse == kTrashResponseMoveToBin ? QString()
                                                                                       : QStringLiteral("deleted"))
            : asked;
    cleanUpUndoForCollectionAtIndexes(indexes);
    const inkora::ItemIndexes source = sourceIndexSetForCollectionIndexes(indexes);
    inkora::ItemIndexes removed = indexes;
    if (m_shotsViewType == 2) {
        // The trash takes positions in its own list, which are the source indexes in the bin view.
        std::set<size_t> binIndexes(source.begin(), source.end());
        MRKOPersistentTrash &trash = MRKOPersistentTrash::sharedTrash();
        // A cancel returns before any store or view changes and leaves m_trashResponse as it was.
        if (m_trashResponse == kTrashResponseCancel) {
            qCInfo(lcSnapshots) << "Remove from trash operation canceled";
            return;
        }
        if (m_trashResponse == kTrashResponseMoveToBin) {
            trash.moveSequencesAtIndexesToBin(binIndexes);
            removed.clear(); // shown until the trash has taken them; the bin then shows itself anew
        } else if (m_trashResponse == kTrashResponseDelete) {
            trash.removeSequencesAtIndexes(binIndexes);
        } else {
            // Any other response logs and stops, with the stores unchanged.
            qCWarning(lcSnapshots) << "Can't finalize remove from trash operation without proper Trash Response";
            return;
        }
    } else {
        const Records records = dataSource();
        MRKOPersistentData &roll = MRKOPersistentData::sharedData();
        qint64 moved = 0;
        const Records shown = snapshots();
        for (const qint64 index : source) {
            const auto info = std::dynamic_pointer_cast<SnapInfo>(records[size_t(index)]);
            // A record that is not a SnapInfo, or one the roll does not move, has its shown index
            // taken out of removed.
            if (info && roll.moveSnapshotToTrash(info)) {
                ++moved;
            } else {
                // What stays in the roll stays in the browser too.
                removed.erase(indexOf(shown, records[size_t(index)].get()));
            }
        }
        // The bin's count change is the number actually moved, so switching to the bin selects
        // that many first items.
        m_countChanges[2] = moved;
        highlightTopBarSegment(2);
    }
    MRKOPersistentData::sharedData().finalizeMoveToTrashOrPutBack();
    removeItemsFromFilteredIfNeeded(removed);
    if (m_snapshotsViewController && !removed.empty())
        m_snapshotsViewController->removeSnapshotsAtIndexes(removed);
    // The reset means a later removal through this path needs a fresh response.
    m_trashResponse = 0;
}

void MRKOSnapshotManager::removeItemsFromFilteredIfNeeded(const inkora::ItemIndexes &indexes)
{
    if (!m_inSearch)
        return;
    // Erasing from the back keeps lower indexes valid; removing 2 before 5 would first shift the
    // old 5 to 4.
    for (auto it = indexes.rbegin(); it != indexes.rend(); ++it) {
        if (*it >= 0 && *it < qint64(m_filtered.size()))
            m_filtered.erase(m_filtered.begin() + *it);
    }
}

void MRKOSnapshotManager::cleanUpTrashIfNeeded()
{
    MRKOPersistentTrash &trash = MRKOPersistentTrash::sharedTrash();
    // Shots that this run took back into the bin from files whose records were lost stay until a later quit: the user
    // has yet to see them. So do those on their way to the system's trash: it takes them, or the next start does.
    std::set<size_t> emptied;
    for (size_t i = 0; i < trash.sequences().size(); ++i) {
        const Sequence *sequence = trash.sequences()[i].get();
        if (!sequence->isTakenBackThisRun() && !inkora::BinFileWork::shared().isMoving(sequence))
            emptied.insert(i);
    }
    // In the background: the quit waits for it a few seconds, and the next start finishes what is left.
    if (!emptied.empty())
        trash.removeSequencesAtIndexes(emptied);
}

void MRKOSnapshotManager::cleanUpUndoForItemAtIndex(qint64 index)
{
    // The record is looked up in the shown list, so during a search index is a filtered index.
    const Records shown = snapshots();
    if (index < 0 || index >= qint64(shown.size()))
        return;
    // Renames are registered against the record, so its steps go with it.
    inkora::sharedUndoManager().removeAllActionsWithTarget(static_cast<const void *>(shown[size_t(index)].get()));
}

void MRKOSnapshotManager::cleanUpUndoForCollectionAtIndexes(const inkora::ItemIndexes &indexes)
{
    for (const qint64 index : indexes)
        cleanUpUndoForItemAtIndex(index);
}

inkora::ItemIndexes MRKOSnapshotManager::convertIndexesToDataSource(const inkora::ItemIndexes &indexes) const
{
    // Outside a search, collection and source indexes are the same.
    if (!m_inSearch)
        return indexes;
    const Records source = dataSource();
    inkora::ItemIndexes converted;
    for (const qint64 index : indexes) {
        if (index < 0 || index >= qint64(m_filtered.size()))
            continue;
        // Mapping is by identity: filtered index 0 holding the record at source index 7 becomes 7,
        // and records no longer in the source are dropped.
        const qint64 found = indexOf(source, m_filtered[size_t(index)].get());
        if (found != kNotFound)
            converted.insert(found);
    }
    return converted;
}

inkora::ItemIndexes MRKOSnapshotManager::sourceIndexSetForCollectionIndexes(const inkora::ItemIndexes &indexes) const
{
    // Any mapped index beyond the source list is dropped.
    const qint64 count = qint64(dataSource().size());
    inkora::ItemIndexes source;
    for (const qint64 index : convertIndexesToDataSource(indexes)) {
        if (index >= 0 && index < count)
            source.insert(index);
    }
    return source;
}

// ---------------------------------------------------------------------------------------------------------------
// The browser's roll

void MRKOSnapshotManager::showCollectionWithViewType(qint64 viewType)
{
    if (viewType != m_shotsViewType && viewType >= 0 && viewType <= 2) {
        if (collection()) {
            // The scroll point and selection of the type being left are saved before the type
            // changes.
            m_scrollPoints[size_t(m_shotsViewType)] = collection()->scrollOrigin();
            m_selections[size_t(m_shotsViewType)] = collection()->selectionIndexes();
        }
        m_shotsViewType = viewType;
        if (collection()) {
            // The collection stays at alpha 0 until the deferred block has restored scroll and
            // selection.
            collection()->setAlpha(0);
            m_snapshotsViewController->reloadData();
        }
        // Count changes are used only once. A pending put-back or removal selects the moved shots
        // at the top instead of the saved selection, and the scroll then stays at the origin.
        const qint64 moved = std::exchange(m_countChanges[size_t(viewType)], 0);
        inkora::ItemIndexes selection;
        QPointF scroll;
        if (moved >= 1) {
            // The shots just moved here stand first.
            for (qint64 i = 0; i < moved; ++i)
                selection.insert(i);
        } else {
            const qint64 count = qint64(snapshots().size());
            for (const qint64 index : m_selections[size_t(viewType)]) {
                // Saved indexes past the current end are dropped, e.g. index 5 when the list now
                // holds 4.
                if (index < count)
                    selection.insert(index);
            }
            scroll = m_scrollPoints[size_t(viewType)];
        }
        // The restore is deferred to the next main-loop turn, after the reload, and the collection
        // is looked up again at that point.
        platform::DispatchQueue::main().async([this, selection, scroll] {
            MRKOSnapshotCollectionView *view = collection();
            if (!view)
                return;
            view->setScrollOrigin(scroll);
            view->setSelectionIndexes(selection);
            view->setAlpha(1);
        });
    }
    // Runs whether or not the type changed.
    validatePanelControlsIfNeeded();
}

void MRKOSnapshotManager::validatePanelControlsIfNeeded()
{
    MRKOSnapshotPanel *shown = panel();
    if (!shown)
        return;
    shown->validateTopControl();
    shown->validateAddButton();
}

void MRKOSnapshotManager::resetFirstResponderIfNeeded()
{
    if (m_snapshotNameEditing && panel())
        panel()->makeFirstResponderNil();
}

void MRKOSnapshotManager::applicationDidChangeScreenParameters()
{
    if (MRKOSnapshotPanel *shown = panel())
        shown->applicationDidChangeScreenParameters();
}

// ---------------------------------------------------------------------------------------------------------------
// The drawings of every display

void MRKOSnapshotManager::createSnapshotsBackupIfNeeded()
{
    // Backup work is handed to the CanvasBackup made in the constructor.
    m_backup->createSnapshotsBackupIfNeeded();
}

void MRKOSnapshotManager::loadBackedUpSnapshotsToCanvasIfNeeded()
{
    m_backup->loadBackedUpSnapshotsToCanvasIfNeeded();
}

void MRKOSnapshotManager::loadCanvasFromDocumentsIfNeeded()
{
    m_backup->loadCanvasFromDocumentsIfNeeded();
}

void MRKOSnapshotManager::waitForBackupWrites()
{
    m_backup->waitForWrites();
}

bool MRKOSnapshotManager::waitForBackupWritesUntil(std::chrono::steady_clock::time_point deadline)
{
    return m_backup->waitForWritesUntil(deadline);
}

// ---------------------------------------------------------------------------------------------------------------
// Exporting

std::unique_ptr<QMenu> MRKOSnapshotManager::saveMenu(bool withLoad)
{
    return m_exporter->saveMenu(withLoad);
}
