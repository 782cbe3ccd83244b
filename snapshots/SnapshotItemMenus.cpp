/*
 * Builds the right-click menus of one snapshot item in the collection view and runs their entries
 * against the shared snapshot manager. menuForEvent first lets the collection view fit its
 * selection to the item, then picks one of three menus by the manager's collection view type: 2
 * for the trash, 1 for DazadUdiz items, anything else for snapshots. The constructor reads the
 * snapshot count and the search state once, and those values decide titles and the "all" entries
 * for as long as the menu lives. Each entry holds a copy of this object and runs on the main queue
 * after the menu has closed. Single-item actions work on the item's own snapshot, and the others
 * go through the manager's selection.
 */
#include "snapshots/SnapshotItemMenus.h"

#include "foundation/InkoraLog.h"
#include "foundation/MRKOUtils.h"
#include "foundation/NSMenu+TopTitleItem.h"
#include "platform/Dispatch.h"
#include "snapshots/MRKOExportMethod.h"
#include "snapshots/MRKOSnapshot.h"
#include "snapshots/MRKOSnapshotCollectionView.h"
#include "snapshots/MRKOSnapshotItem.h"
#include "snapshots/MRKOSnapshotManager.h"
#include "snapshots/SnapshotsShell.h"

#include <QAction>
#include <QMenu>
#include <QPointer>

namespace inkora {

namespace {

// All actions and titles read the one process-wide manager rather than one handed in, so copies of
// this object stay valid without holding it.
MRKOSnapshotManager &manager()
{
    return MRKOSnapshotManager::sharedSnapshotManager();
}

} // namespace

// Every copy made by add() carries these three values, so a queued action sees the counts from
// when the menu was built, not from when it runs.
SnapshotItemMenus::SnapshotItemMenus(MRKOSnapshotItem &item) : m_item(item)
{
    m_selectedBefore = selectedCount();
    m_itemCount = qint64(manager().snapshots().size());
    m_inSearch = manager().inSearch();
}

qint64 SnapshotItemMenus::selectedCount() const
{
    // Read live on each call, unlike m_selectedBefore, so exportMenu sees the selection as
    // prepareSelectionForMenuOnItem left it.
    return qint64(m_item.collectionView().selectionIndexes().size());
}

// The tag goes into the action's data, so an export entry can be matched to its export method;
// entries added without one carry the declared default.
QAction *SnapshotItemMenus::add(QMenu &menu, const QString &title, Action action, qint64 tag)
{
    QAction *entry = menu.addAction(title);
    entry->setData(tag);
    // The action runs after the menu closed, and only while the item still exists: it may remove the item.
    const QPointer<MRKOSnapshotItem> item(&m_item);
    // The menu is the connection's context, so the connection ends with the menu, while the
    // captured copy of this object lets the action outlive both the menu and this object.
    QObject::connect(entry, &QAction::triggered, &menu, [menus = *this, item, action = std::move(action)] {
        platform::DispatchQueue::main().async([menus, item, action] {
            if (!item)
                return;
            // The stored capture is const inside the lambda and actions take a non-const
            // reference, so each run works on a fresh copy.
            SnapshotItemMenus copy = menus;
            action(copy);
        });
    });
    return entry;
}

std::unique_ptr<QMenu> SnapshotItemMenus::menuForEvent()
{
    // The selection is prepared before any menu is built, so the plural titles and the multi-page
    // entries count the selection the actions will use.
    m_item.collectionView().prepareSelectionForMenuOnItem(m_item);
    switch (manager().collectionViewType()) {
    case 2:
        return menuForTrashItem();
    case 1:
        return menuForDazadUdiz();
    default:
        return menuForSnapshot();
    }
}

std::unique_ptr<QMenu> SnapshotItemMenus::menuForSnapshot()
{
    auto menu = std::make_unique<QMenu>(QStringLiteral("Snapshot Menu"));
    add(*menu, QStringLiteral("Quick Look"), [](SnapshotItemMenus &m) { m.quickLook(); });
    add(*menu, QStringLiteral("Apply Snapshot"), [](SnapshotItemMenus &m) { m.applySnapshot(); });
    add(*menu, QStringLiteral("Select All"), [](SnapshotItemMenus &m) { m.selectAll(); });
    menu->addSeparator();
    add(*menu, plural() ? QStringLiteral("Save Snapshots") : QStringLiteral("Save Snapshot"),
        [](SnapshotItemMenus &m) { m.saveSnapshot(); });
    QMenu *copy = menu->addMenu(QStringLiteral("Copy"));
    copy->setTitle(QStringLiteral("Copy"));
    copy->setObjectName(QStringLiteral("Copy Menu"));
    add(*copy, QStringLiteral("Copy Entire Snapshot to Clipboard"),
        [](SnapshotItemMenus &m) { m.copyEntireSnapshot(); });
    add(*copy, QStringLiteral("Copy Drawings to Clipboard"), [](SnapshotItemMenus &m) { m.copyDrawings(); });
    add(*copy, QStringLiteral("Copy Screenshot to Clipboard"), [](SnapshotItemMenus &m) { m.copyScreenshot(); });
    // Parented to the menu, so the export submenu is destroyed with it; its title is then set by
    // plurality.
    QMenu *exports = exportMenu(menu.get());
    exports->setTitle(plural() ? QStringLiteral("Export Snapshots") : QStringLiteral("Export Snapshot"));
    menu->addMenu(exports);
    menu->addSeparator();
    add(*menu, plural() ? QStringLiteral("Remove Snapshots") : QStringLiteral("Remove Snapshot"),
        [](SnapshotItemMenus &m) { m.removeSnapshot(); });
    // With one snapshot in the roll, for example, this entry is left out.
    if (m_itemCount >= 2) {
        menu->addSeparator();
        add(*menu, m_inSearch ? QStringLiteral("Remove All Found Snapshots") : QStringLiteral("Remove All Snapshots"),
            [](SnapshotItemMenus &m) { m.removeAllSnapshots(); });
    }
    return menu;
}

std::unique_ptr<QMenu> SnapshotItemMenus::menuForDazadUdiz()
{
    auto menu = std::make_unique<QMenu>(QStringLiteral("DazadUdiz Menu"));
    add(*menu, QStringLiteral("Quick Look"), [](SnapshotItemMenus &m) { m.quickLook(); });
    // DazadUdiz exports always use the screenshot PNG method, and the entry is tagged with it.
    add(
        *menu, plural() ? QStringLiteral("Export DazadUdizs") : QStringLiteral("Export DazadUdiz"),
        [](SnapshotItemMenus &m) { m.saveAs(MRKOExportMethodScreenShotPNG); }, MRKOExportMethodScreenShotPNG);
    add(*menu, QStringLiteral("Copy to Clipboard"), [](SnapshotItemMenus &m) { m.copyDazadUdizToClipboard(); });
    add(*menu, QStringLiteral("Select All"), [](SnapshotItemMenus &m) { m.selectAll(); });
    menu->addSeparator();
    add(*menu, plural() ? QStringLiteral("Remove DazadUdizs") : QStringLiteral("Remove DazadUdiz"),
        [](SnapshotItemMenus &m) { m.removeSnapshot(); });
    if (m_itemCount >= 2) {
        menu->addSeparator();
        add(*menu, m_inSearch ? QStringLiteral("Remove All Found DazadUdizs") : QStringLiteral("Remove All DazadUdizs"),
            [](SnapshotItemMenus &m) { m.removeAllSnapshots(); });
    }
    return menu;
}

std::unique_ptr<QMenu> SnapshotItemMenus::menuForTrashItem()
{
    auto menu = std::make_unique<QMenu>(QStringLiteral("Snapshot Trash Menu"));
    add(*menu, QStringLiteral("Quick Look"), [](SnapshotItemMenus &m) { m.quickLook(); });
    add(*menu, QStringLiteral("Put Back"), [](SnapshotItemMenus &m) { m.putBack(); });
    add(*menu, QStringLiteral("Select All"), [](SnapshotItemMenus &m) { m.selectAll(); });
    menu->addSeparator();
    add(*menu, MRKOUtils::moveToBinName(), [](SnapshotItemMenus &m) { m.moveToBin(); });
    menu->addSeparator();
    add(*menu, QStringLiteral("Delete"), [](SnapshotItemMenus &m) { m.removeSnapshot(); });
    if (m_itemCount >= 2) {
        menu->addSeparator();
        // Runs deleteAll, which selects every item and then removes the selection.
        add(*menu, m_inSearch ? QStringLiteral("Delete All Found") : QStringLiteral("Delete All"),
            [](SnapshotItemMenus &m) { m.deleteAll(); });
    }
    return menu;
}

QMenu *SnapshotItemMenus::exportMenu(QMenu *parent)
{
    auto *menu = new QMenu(QStringLiteral("Export Menu"), parent); // owned by the parent when given
    // Header items split the menu into sections; each entry's tag is the export method it passes
    // to saveAs.
    TopTitleItem::addTopItemWithTitle(*menu, QStringLiteral("Save Entire Snapshot as"));
    add(
        *menu, QStringLiteral("PSD with All Layers"), [](SnapshotItemMenus &m) { m.saveAs(MRKOExportMethodPSD); },
        MRKOExportMethodPSD);
    add(
        *menu, QStringLiteral("PNG with Merged Layers"), [](SnapshotItemMenus &m) { m.saveAs(MRKOExportMethodPNG); },
        MRKOExportMethodPNG);
    add(
        *menu, QStringLiteral("PDF with Background"), [](SnapshotItemMenus &m) { m.saveAs(MRKOExportMethodPDF); },
        MRKOExportMethodPDF);
    TopTitleItem::addTopItemWithTitle(*menu, QStringLiteral("Save Drawings as"));
    add(
        *menu, QStringLiteral("PSD with Layers"), [](SnapshotItemMenus &m) { m.saveAs(MRKOExportMethodDrawingsPSD); },
        MRKOExportMethodDrawingsPSD);
    add(
        *menu, QStringLiteral("PNG on Transparent Background"),
        [](SnapshotItemMenus &m) { m.saveAs(MRKOExportMethodDrawingsPNG); }, MRKOExportMethodDrawingsPNG);
    add(
        *menu, QStringLiteral("PDF without Background"),
        [](SnapshotItemMenus &m) { m.saveAs(MRKOExportMethodDrawingsPDF); }, MRKOExportMethodDrawingsPDF);
    // Multi-page PDF of the selection is offered only when two or more items are selected at build
    // time.
    if (selectedCount() >= 2) {
        menu->addSeparator();
        TopTitleItem::addTopItemWithTitle(*menu, QStringLiteral("Save Selected Snapshots as"));
        add(
            *menu, QStringLiteral("Multi-page PDF with Background"),
            [](SnapshotItemMenus &m) { m.saveSelectedAsMultiPDF(MRKOExportMethodMultiPagePDF); },
            MRKOExportMethodMultiPagePDF);
        add(
            *menu, QStringLiteral("Multi-page PDF without Background"),
            [](SnapshotItemMenus &m) { m.saveSelectedAsMultiPDF(MRKOExportMethodMultiPageDrawingsPDF); },
            MRKOExportMethodMultiPageDrawingsPDF);
    }
    menu->addSeparator();
    // Always present: its actions pass no indexes, so every shown shot is exported.
    QMenu *all = menu->addMenu(m_inSearch ? QStringLiteral("Export All Found Snapshots")
                                          : QStringLiteral("Export All Snapshots"));
    all->setObjectName(QStringLiteral("Export All"));
    add(
        *all, QStringLiteral("Multi-page PDF with Background"),
        [](SnapshotItemMenus &m) { m.saveAllAsMultiPDF(MRKOExportMethodMultiPagePDF); }, MRKOExportMethodMultiPagePDF);
    add(
        *all, QStringLiteral("Multi-page PDF without Background"),
        [](SnapshotItemMenus &m) { m.saveAllAsMultiPDF(MRKOExportMethodMultiPageDrawingsPDF); },
        MRKOExportMethodMultiPageDrawingsPDF);
    return menu;
}

// For DazadUdiz items there is no menu: the item or its selection is saved as PNG at once.
void SnapshotItemMenus::shareAction(const QPoint &globalPosition)
{
    if (manager().collectionViewType() == 1) {
        saveAs(MRKOExportMethodPNG);
        return;
    }
    // With no parent the menu is owned here and destroyed after exec returns; the chosen action
    // was queued on the main queue, so it runs after that.
    std::unique_ptr<QMenu> menu(exportMenu(nullptr));
    menu->exec(globalPosition);
    inkora::snapshotsShell().handleFlagsChangedWithCurrentEvent();
}

void SnapshotItemMenus::quickLook()
{
    if (m_item.representedObject())
        manager().showSnapshotInQuickLook(m_item.representedObject());
}

void SnapshotItemMenus::applySnapshot()
{
    manager().applySnapshotOfRecord(m_item.representedObject());
}

void SnapshotItemMenus::selectAll()
{
    manager().selectAll();
}

void SnapshotItemMenus::saveSnapshot()
{
    manager().saveSelectedSnapshotsAs();
}

// With zero or one selected index, the item's own snapshot is exported, whatever the single
// selected index points to; with three selected, for example, the manager exports all three.
void SnapshotItemMenus::saveAs(qint64 tag)
{
    const inkora::ItemIndexes selection = m_item.collectionView().selectionIndexes();
    if (selection.size() < 2) {
        if (const std::shared_ptr<MRKOSnapshot> shot = m_item.snapshot())
            shot->saveWithMethod(quint64(tag));
        else
            qCWarning(lcSnapshots) << "saveAs: the snapshot cannot be read; nothing exported";
        return;
    }
    manager().saveSelectedIndexesWithMethod(selection, quint64(tag));
}

void SnapshotItemMenus::saveSelectedAsMultiPDF(qint64 tag)
{
    // The with-background tag asks for the screenshot; the drawings-only tag asks for none.
    manager().saveMultiPagesPDFWithPanelFull(tag == MRKOExportMethodMultiPagePDF,
                                             m_item.collectionView().selectionIndexes());
}

void SnapshotItemMenus::saveAllAsMultiPDF(qint64 tag)
{
    manager().saveMultiPagesPDFWithPanelFull(tag == MRKOExportMethodMultiPagePDF, std::nullopt);
}

void SnapshotItemMenus::copyEntireSnapshot()
{
    if (const std::shared_ptr<MRKOSnapshot> shot = m_item.snapshot())
        shot->wholeSnapshotImageToPasteboard();
}

void SnapshotItemMenus::copyDrawings()
{
    if (const std::shared_ptr<MRKOSnapshot> shot = m_item.snapshot())
        shot->drawingsImageToPasteboard();
}

void SnapshotItemMenus::copyScreenshot()
{
    if (const std::shared_ptr<MRKOSnapshot> shot = m_item.snapshot())
        shot->screenShotToPasteboard();
}

// For a DazadUdiz, the clipboard copy is the snapshot's screenshot.
void SnapshotItemMenus::copyDazadUdizToClipboard()
{
    copyScreenshot();
}

void SnapshotItemMenus::removeSnapshot()
{
    // With nothing selected the action does nothing.
    if (!m_item.collectionView().selectionIndexes().empty())
        manager().removeSelectedSnapshots();
}

void SnapshotItemMenus::removeAllSnapshots()
{
    manager().removeAllSnapshots();
}

void SnapshotItemMenus::deleteAll()
{
    manager().selectAll();
    manager().removeSelectedSnapshots();
}

void SnapshotItemMenus::moveToBin()
{
    if (!m_item.collectionView().selectionIndexes().empty())
        manager().removeFromTrashWithResponse(MRKOSnapshotManager::kTrashResponseMoveToBin);
}

void SnapshotItemMenus::putBack()
{
    // With fewer than two selected, only this item's record is put back; otherwise the whole
    // selection is.
    if (m_item.collectionView().selectionIndexes().size() < 2)
        manager().putBackSnapshot(m_item.representedObject());
    else
        manager().putBackSelectedSnapshots();
}

} // namespace inkora
