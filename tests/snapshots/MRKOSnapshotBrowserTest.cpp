/*
 * Tests that drive the snapshot browser through its panel, manager and collection view as a user
 * would, then check the selection, menus, toolbar, undo steps, alerts and the rows in the roll's
 * store. Each test adds named shots with the fixture and acts through the collection, a name field
 * or a menu built for one item. Many tests drain the main queue after acting, since menu actions,
 * roll switches and alerts finish there. Time is moved on with advance, so delayed selection
 * changes are checked without real waiting. The class's helpers turn menus into lists of titles or
 * action data, so whole menus can be compared at once.
 */
#include "app/AppDelegate.h"
#include "platform/Dispatch.h"
#include "platform/UndoManager.h"
#include "platform/fake/FakeAlerts.h"
#include "snapshots/MRKOPersistentData.h"
#include "snapshots/MRKOSnapshotCache.h"
#include "snapshots/MRKOSnapshotCollectionView.h"
#include "snapshots/MRKOSnapshotInfoProtocol.h"
#include "snapshots/MRKOSnapshotItem.h"
#include "snapshots/MRKOSnapshotItemView.h"
#include "snapshots/MRKOSnapshotNameField.h"
#include "snapshots/MRKOSnapshotPanel.h"
#include "snapshots/MRKOSnapshotToolbar.h"
#include "snapshots/MRKOSnapshotView.h"
#include "snapshots/MRKOSnapshotsViewController.h"
#include "snapshots/SnapInfo.h"
#include "snapshots/SnapshotDragData.h"
#include "snapshots/SnapshotItemMenus.h"
#include "tests/snapshots/SnapshotPanelFixture.h"
#include "tools/MRKOSmallButton.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QUrl>

class MRKOSnapshotBrowserTest : public SnapshotPanelFixture
{
protected:
    // Dereferences the panel's view controller, so each test using it needs the panel to have one.
    static MRKOSnapshotsViewController &browser() { return *panel().snapshotsViewController(); }
    /// The menu's entries; "-" for separators, submenus as "title>".
    static QStringList titles(const QMenu &menu)
    {
        QStringList out;
        // Each top-level action gives one entry, so a submenu shows only as its title with ">" and
        // its own entries are not listed; for example the Copy submenu gives "Copy>".
        for (const QAction *action : menu.actions())
            out << (action->isSeparator() ? QStringLiteral("-")
                                          : action->text() + (action->menu() ? QStringLiteral(">") : QString()));
        return out;
    }
    // Collects the data of plain actions as numbers, skipping separators, submenu entries and any
    // action whose data reads below zero; an action with no data reads as 0 and is kept.
    static QList<qint64> tags(const QMenu &menu)
    {
        QList<qint64> out;
        for (const QAction *action : menu.actions()) {
            if (!action->isSeparator() && !action->menu() && action->data().toLongLong() >= 0)
                out << action->data().toLongLong();
        }
        return out;
    }
    // Returns the first submenu whose entry text equals the title exactly, or null when none does,
    // which is why the tests assert it is not null before use.
    static QMenu *submenu(const QMenu &menu, const QString &title)
    {
        for (const QAction *action : menu.actions()) {
            if (action->menu() && action->text() == title)
                return action->menu();
        }
        return nullptr;
    }
};

TEST_F(MRKOSnapshotBrowserTest, ShiftClicksSelectRangesEitherWayFromTheLastClick)
{
    addNamed({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"), QStringLiteral("e")});
    collection().itemPressed(item(3), Qt::ShiftModifier);
    EXPECT_EQ(collection().selectionIndexes(), inkora::ItemIndexes{3}) << "no anchor yet";

    // A plain press at index 1 sets the anchor, so the shift-click at 4 fills 1, 2, 3 and 4.
    collection().itemPressed(item(1), Qt::NoModifier);
    collection().itemPressed(item(4), Qt::ShiftModifier);
    EXPECT_EQ(collection().selectionIndexes(), (inkora::ItemIndexes{1, 2, 3, 4}));

    // Pressing and releasing at 2 makes it the anchor, and advance lets the delayed narrowing run
    // first, so shift at 0 spans 0 to 2 counting down.
    collection().itemPressed(item(2), Qt::NoModifier);
    collection().itemReleased(item(2), Qt::NoModifier, false);
    advance(0.1);
    collection().itemPressed(item(0), Qt::ShiftModifier);
    EXPECT_EQ(collection().selectionIndexes(), (inkora::ItemIndexes{0, 1, 2}));

    // A plain click inside a multiple selection narrows it 0.1 s later.
    collection().itemPressed(item(1), Qt::NoModifier);
    collection().itemReleased(item(1), Qt::NoModifier, false);
    EXPECT_EQ(collection().selectionIndexes().size(), 3u);
    advance(0.1);
    EXPECT_EQ(collection().selectionIndexes(), inkora::ItemIndexes{1});
}

TEST_F(MRKOSnapshotBrowserTest, BinItemsShowTheBadgeAndCannotBeRenamed)
{
    addNamed({QStringLiteral("a")});
    // Removing moves the shot to the bin, and view type 2 shows the bin in these tests.
    manager().removeSnapshotsAtIndexes({0});
    manager().showCollectionWithViewType(2);
    drainMainQueue();
    MRKOSnapshotItemView &face = item(0).view();
    // The thumbnail loads as time is advanced in steps of 0.25 s; the wait ends once the item view
    // has an image, so the badge and the name are checked on a drawn item.
    waitFor([&] {
        advance(0.25);
        return !face.image().isNull();
    });
    EXPECT_TRUE(item(0).trashItem());
    EXPECT_TRUE(face.hasRemovedBadge());
    EXPECT_EQ(face.name(), QStringLiteral("a"));
    EXPECT_FALSE(face.nameField()->isEnabled());
}

TEST_F(MRKOSnapshotBrowserTest, RenamingIsOneUndoStepAgainstTheRecord)
{
    addNamed({QStringLiteral("Old"), QStringLiteral("Other")});
    platform::UndoManager &undo = AppDelegate::undoManager();
    undo.removeAllActions();
    MRKOSnapshotItemView &face = item(1).view();
    const auto record = manager().snapshots()[1];
    ASSERT_EQ(record->name(), QStringLiteral("Old"));

    // Editing starts through the name field and sets the manager's editing flag; Return commits
    // the text to the record and registers one undo step named Name Change.
    face.nameField()->startEditingUnregisterKeys();
    EXPECT_TRUE(manager().snapshotNameEditing());
    face.nameField()->setText(QStringLiteral("Meeting"));
    QTest::keyClick(face.nameField(), Qt::Key_Return);
    EXPECT_FALSE(manager().snapshotNameEditing());
    EXPECT_EQ(record->name(), QStringLiteral("Meeting"));
    EXPECT_EQ(face.nameField()->text(), QStringLiteral("Meeting"));
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Name Change"));
    const QString nameInStore = QStringLiteral("SELECT name FROM snap_info ORDER BY position;");

    // Empty and equal names add nothing.
    face.undoSnapshotName(QString());
    face.undoSnapshotName(QStringLiteral("Meeting"));
    EXPECT_EQ(face.nameField()->text(), QStringLiteral("Meeting"));
    EXPECT_EQ(record->name(), QStringLiteral("Meeting"));

    // Undo after switching rolls still renames that shot, not what an item view shows now.
    manager().showCollectionWithViewType(1);
    drainMainQueue();
    undo.undo();
    EXPECT_EQ(record->name(), QStringLiteral("Old"));
    EXPECT_FALSE(undo.canUndo()) << "the equal and empty names registered nothing";
    manager().showCollectionWithViewType(0);
    drainMainQueue();
    EXPECT_EQ(item(1).view().nameField()->text(), QStringLiteral("Old"));
    // The store is queried as well, so the undo is seen to reach the saved row and not only the
    // record in memory.
    EXPECT_TRUE(sqlite(rollPath(), nameInStore).contains(QStringLiteral("Old")));
    EXPECT_FALSE(sqlite(rollPath(), nameInStore).contains(QStringLiteral("Meeting")));

    // Escape abandons an edit.
    face.nameField()->startEditingUnregisterKeys();
    face.nameField()->setText(QStringLiteral("Abandoned"));
    QTest::keyClick(face.nameField(), Qt::Key_Escape);
    EXPECT_EQ(record->name(), QStringLiteral("Old"));

    // Removing the record drops its steps.
    undo.redo();
    // Redo brings the rename step back, so removing the record has a step to drop.
    ASSERT_TRUE(undo.canUndo());
    manager().removeSnapshotsAtIndexes({1});
    EXPECT_FALSE(undo.canUndo());
}

TEST_F(MRKOSnapshotBrowserTest, MenusFollowTheRollAndTheSelection)
{
    addNamed({QStringLiteral("a")});
    // With nothing selected the menu is built for the clicked item alone.
    collection().setSelectionIndexes({});
    {
        inkora::SnapshotItemMenus menus(item(0));
        const std::unique_ptr<QMenu> menu = menus.menuForEvent();
        EXPECT_EQ(menu->title(), QStringLiteral("Snapshot Menu"));
        EXPECT_EQ(titles(*menu),
                  QString("Quick Look|Apply Snapshot|Select All|-|Save Snapshot|Copy>|Export Snapshot>|-|"
                          "Remove Snapshot")
                      .split('|'))
            << "a roll of one has no entries for all";
    }
    addNamed({QStringLiteral("b"), QStringLiteral("c")});
    collection().setSelectionIndexes({0});
    {
        // A right click moves a single selection to the clicked item.
        inkora::SnapshotItemMenus menus(item(2));
        const std::unique_ptr<QMenu> menu = menus.menuForEvent();
        EXPECT_EQ(collection().selectionIndexes(), inkora::ItemIndexes{2});
        EXPECT_TRUE(titles(*menu).contains(QStringLiteral("Remove All Snapshots")));
        EXPECT_TRUE(titles(*menu).contains(QStringLiteral("Remove Snapshot")));
        const QMenu *exports = submenu(*menu, QStringLiteral("Export Snapshot"));
        ASSERT_NE(exports, nullptr);
        // One shot offers six export choices, tagged 0 to 5; the multiple selection below adds two
        // more, tagged 6 and 7.
        EXPECT_EQ(tags(*exports), (QList<qint64>{0, 1, 2, 3, 4, 5}));
    }
    collection().setSelectionIndexes({0, 1});
    {
        // With two selected the clicked one joins them and titles are plural.
        inkora::SnapshotItemMenus menus(item(2));
        const std::unique_ptr<QMenu> menu = menus.menuForEvent();
        EXPECT_EQ(collection().selectionIndexes(), (inkora::ItemIndexes{0, 1, 2}));
        EXPECT_TRUE(titles(*menu).contains(QStringLiteral("Remove Snapshots")));
        const QMenu *exports = submenu(*menu, QStringLiteral("Export Snapshots"));
        ASSERT_NE(exports, nullptr);
        EXPECT_EQ(tags(*exports), (QList<qint64>{0, 1, 2, 3, 4, 5, 6, 7}));
    }
    // The true flag adds the shot to the other roll, which view type 1 shows; its menu names that
    // roll's kind and has a single export entry, tagged 8, as its second action.
    addNamed({QStringLiteral("d")}, true);
    manager().showCollectionWithViewType(1);
    drainMainQueue();
    {
        inkora::SnapshotItemMenus menus(item(0));
        const std::unique_ptr<QMenu> menu = menus.menuForEvent();
        EXPECT_EQ(menu->title(), QStringLiteral("DazadUdiz Menu"));
        EXPECT_EQ(menu->actions().at(1)->text(), QStringLiteral("Export DazadUdiz"));
        EXPECT_EQ(menu->actions().at(1)->data().toLongLong(), 8);
    }
    // Removing the shot at index 0 of the shown roll moves it to the bin, whose menu swaps Apply
    // for Put Back and offers Move to Bin and Delete.
    manager().removeSnapshotsAtIndexes({0});
    manager().showCollectionWithViewType(2);
    drainMainQueue();
    {
        inkora::SnapshotItemMenus menus(item(0));
        const std::unique_ptr<QMenu> menu = menus.menuForEvent();
        EXPECT_EQ(menu->title(), QStringLiteral("Snapshot Trash Menu"));
        EXPECT_EQ(titles(*menu), QString("Quick Look|Put Back|Select All|-|Move to Bin|-|Delete").split('|'));
    }
}

TEST_F(MRKOSnapshotBrowserTest, ApplyingAShotWhoseFileIsDamagedTellsTheUser)
{
    addNamed({QStringLiteral("Plan")});
    const auto info = std::dynamic_pointer_cast<SnapInfo>(item(0).representedObject());
    ASSERT_TRUE(info);
    QFile file(info->snapshotFileURL());
    // Overwriting the file and then dropping its cache entry makes apply read the damaged bytes
    // instead of a cached copy.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("damaged");
    file.close();
    MRKOSnapshotCache::sharedCache().removeObjectForURL(info->snapshotFileURL());
    log().expectWarning(QStringLiteral("applySnapshot: the file of \"Plan\" cannot be read; nothing applied"));
    log().expectWarning(QStringLiteral("snapshot"));

    inkora::SnapshotItemMenus menus(item(0));
    const std::unique_ptr<QMenu> menu = menus.menuForEvent();
    // The entry is found by its title and triggered; the alert is checked only after the queue is
    // drained.
    for (QAction *action : menu->actions()) {
        if (action->text() == QStringLiteral("Apply Snapshot"))
            action->trigger();
    }

    drainMainQueue(); // a menu's action runs once the menu has closed
    ASSERT_EQ(fakes().alerts->errors.size(), 1);
    EXPECT_EQ(fakes().alerts->errors[0].description, QStringLiteral("\u201cPlan\u201d could not be applied."));
    EXPECT_EQ(fakes().alerts->errors[0].failureReason, QStringLiteral("Its file is damaged or missing."));
}

TEST_F(MRKOSnapshotBrowserTest, TheSaveMenuCountsTheSelectionAndNeedsShots)
{
    // Passing true adds the separator and Load Snapshots, as the empty and two-shot menus show;
    // with no shots both save entries are disabled.
    std::unique_ptr<QMenu> empty = manager().saveMenu(true);
    EXPECT_EQ(titles(*empty), QString("Save Selected Snapshot|Save All Snapshots|-|Load Snapshots").split('|'));
    EXPECT_FALSE(empty->actions().at(0)->isEnabled());
    EXPECT_FALSE(empty->actions().at(1)->isEnabled());

    addNamed({QStringLiteral("a"), QStringLiteral("b")});
    collection().setSelectionIndexes({0, 1});
    std::unique_ptr<QMenu> two = manager().saveMenu(false);
    EXPECT_EQ(titles(*two), QString("Save Selected Snapshots|Save All Snapshots").split('|'));
    EXPECT_TRUE(two->actions().at(1)->isEnabled());
}

TEST_F(MRKOSnapshotBrowserTest, TheToolbarFollowsTheSelectionAndTheRoll)
{
    MRKOSnapshotToolbar &toolbar = *browser().snapshotToolbar();
    // In the other roll a selected shot can be removed, looked at and shared, but neither applied
    // nor saved.
    addNamed({QStringLiteral("d")}, true);
    manager().showCollectionWithViewType(1);
    drainMainQueue();
    collection().setSelectionIndexes({0});
    EXPECT_FALSE(toolbar.applyButton->isEnabled());
    EXPECT_TRUE(toolbar.removeButton->isEnabled());
    EXPECT_TRUE(toolbar.quickLookButton->isEnabled());
    EXPECT_TRUE(toolbar.shareButton->isEnabled());
    EXPECT_FALSE(toolbar.saveButton->isEnabled());
    EXPECT_TRUE(toolbar.cleanUpButton->isEnabled());

    // With the empty Snapshots roll shown, remove and clean up are off while save stays on.
    manager().showCollectionWithViewType(0);
    drainMainQueue();
    EXPECT_TRUE(toolbar.saveButton->isEnabled()) << "save is for the Snapshots roll, selection or not";
    EXPECT_FALSE(toolbar.removeButton->isEnabled());
    EXPECT_FALSE(toolbar.cleanUpButton->isEnabled()) << "the roll is empty";
}

TEST_F(MRKOSnapshotBrowserTest, DropsReorderOnlyWhatCameFromThisBrowser)
{
    addNamed({QStringLiteral("c"), QStringLiteral("b"), QStringLiteral("a")});
    const QString type = QLatin1String(inkora::SnapshotDragData::kIndexPathType);
    QMimeData ours;
    // Index 2 is c, the shot shown last, since the shot added last shows first.
    ours.setData(type, inkora::SnapshotDragData::encodeIndexes({2}));

    log().expectWarning(QStringLiteral("acceptDrop:"));
    // A null source counts as foreign, and an index past the three shots and a payload that does
    // not decode are refused too; each refusal logs one acceptDrop warning, three in all, and the
    // order stays a b c.
    EXPECT_FALSE(browser().acceptDrop(ours, nullptr, 0)) << "from another source";
    QMimeData outOfRange;
    outOfRange.setData(type, inkora::SnapshotDragData::encodeIndexes({7}));
    EXPECT_FALSE(browser().acceptDrop(outOfRange, &collection(), 0));
    QMimeData notAList;
    notAList.setData(type, QByteArray("bplist00garbage"));
    EXPECT_FALSE(browser().acceptDrop(notAList, &collection(), 0));
    EXPECT_EQ(log().count(QStringLiteral("acceptDrop:")), 3);
    EXPECT_EQ(shown(), QString("a b c").split(' '));

    // From this collection the drop moves c to index 0, giving c a b.
    EXPECT_TRUE(browser().acceptDrop(ours, &collection(), 0));
    EXPECT_EQ(shown(), QString("c a b").split(' '));

    manager().showCollectionWithViewType(2);
    drainMainQueue();
    EXPECT_FALSE(browser().validateDrop(ours, &collection())) << "the bin takes no drops";
}

// A drag runs a loop of its own until the drop, and the main queue runs on in it: a clear that takes a shot first puts
// one in front meanwhile. The drop moves the shots that were dragged, and the files promised are theirs.
TEST_F(MRKOSnapshotBrowserTest, ADropMovesTheShotsDraggedWhateverCameInFrontMeanwhile)
{
    addNamed({QStringLiteral("c"), QStringLiteral("b"), QStringLiteral("a")});
    const MRKOSnapshotManager::Records records = manager().snapshots();
    // Besides indexes 1 and 2 the drag keeps the records there, b and c.
    inkora::SnapshotDragData dragged(browser(), {1, 2}, false, {records.at(1), records.at(2)});

    // The new shot at the front shifts b and c to indexes 2 and 3, so a drop by the stored indexes
    // alone would move a and b instead.
    addNamed({QStringLiteral("new")});
    ASSERT_EQ(shown(), QString("new a b c").split(' '));
    const QList<QUrl> files = dragged.urls();
    EXPECT_TRUE(browser().acceptDrop(dragged, &collection(), 0));

    // b and c go to the front in their dragged order, and the urls taken before the drop still
    // name their files.
    EXPECT_EQ(shown().join(u' ').toStdString(), "b c new a");
    QStringList names;
    for (const QUrl &file : files)
        names << file.fileName();
    EXPECT_EQ(names.join(u' ').toStdString(), "b.png c.png");
}

// Removing found shots while the stores cannot save tells the user, and an alert's loop runs what the main queue
// holds: the search run again for a shot a clear took a moment before. The shots removed leave the found ones, and no
// others do.
TEST_F(MRKOSnapshotBrowserTest, AFoundShotRemovedWhileTheStoresCannotSaveLeavesTheOthersFound)
{
    addNamed({QStringLiteral("shot c"), QStringLiteral("shot b"), QStringLiteral("shot a")});
    // The writes are settled before searching, so the search finds all three shots.
    settleWrites();
    manager().startSearch();
    manager().updateSearchWithString(QStringLiteral("shot"));
    ASSERT_EQ(shown().join(u','), QStringLiteral("shot a,shot b,shot c"));
    // The bin refuses every new record, as a full disk would.
    (void)sqlite(binPath(), QStringLiteral("CREATE TRIGGER no_room BEFORE INSERT ON snap_info BEGIN SELECT "
                                           "RAISE(ABORT, 'database or disk is full'); END;"));
    log().expectWarning(QStringLiteral("could not be saved"));
    // The fake alert drains the main queue while it is open, as a modal loop would, so the queued
    // search runs while the removal's error is shown.
    fakes().alerts->whileOpen = [this] { drainMainQueue(); };
    // Queued before the removal, this search runs inside the alert, between the failed move and
    // the end of the removal.
    platform::DispatchQueue::main().async([] { manager().updateSearchWithString(QStringLiteral("shot")); });

    // Index 1 of the found shots is shot b; the bin refuses its record, which raises the single
    // error alert.
    manager().removeSnapshotsAtIndexes({1});
    drainMainQueue();

    EXPECT_EQ(fakes().alerts->errors.size(), 1);
    EXPECT_EQ(shown().join(u',').toStdString(), "shot a,shot c");
}
