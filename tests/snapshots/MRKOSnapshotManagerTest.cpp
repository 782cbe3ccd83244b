/*
 * Tests for the snapshot manager drive the shared manager, panel and collection view through a
 * fixture that opens the panel before each test. They then check what the browser shows, what the
 * persistent roll and trash hold, and what the fake alerts and status item recorded. Helpers read
 * names back from the manager's current view, from the trash sequences and from the persistent
 * roll. Writes, selections and file deletions land later than the calls that start them, so tests
 * call settleWrites, drainMainQueue or waitForFileDeletions before checking. The three trash tests
 * share one table of actions, each paired with the end of the notice it should produce.
 */
#include "snapshots/MRKOSnapshotManager.h"

#include "platform/TrashMove.h"
#include "platform/fake/FakeAlerts.h"
#include "platform/fake/FakeStatusItem.h"
#include "snapshots/MRKOPersistentData.h"
#include "snapshots/MRKOPersistentTrash.h"
#include "snapshots/MRKOSnapshot.h"
#include "snapshots/MRKOSnapshotAddedWindow.h"
#include "snapshots/MRKOSnapshotCollectionView.h"
#include "snapshots/MRKOSnapshotPanel.h"
#include "snapshots/MRKOSnapshotQuicklook.h"
#include "snapshots/RemovedShotFiles.h"
#include "snapshots/Sequence.h"
#include "snapshots/SnapInfo.h"
#include "snapshots/SnapshotSegmentedControl.h"
#include "snapshots/StoreContext.h"
#include "tests/snapshots/SnapshotsFixture.h"

#include <QDir>
#include <QFileInfo>

#include <functional>
#include <map>

// Adds accessors for the shared singletons, plus helpers that build shots and read names back;
// each test starts with the panel shown and its slide finished.
class MRKOSnapshotManagerTest : public SnapshotsFixture
{
protected:
    /// The panel, opened.
    void SetUp() override
    {
        SnapshotsFixture::SetUp();
        // Declared before showPanel, so the warning the panel's window may log under this platform
        // plugin counts as expected rather than failing the test.
        log().expectWarning(QStringLiteral("This plugin does not support setting window masks"));
        MRKOSnapshotManager::showPanel();
        // The tests treat the slide as lasting 0.3 s: the panel is still moving at 0.1 s and
        // settled at 0.3 s.
        advance(0.3);
    }
    static MRKOSnapshotManager &manager() { return MRKOSnapshotManager::sharedSnapshotManager(); }
    static MRKOSnapshotPanel &panel() { return MRKOSnapshotPanel::sharedSnapshotPanel(); }
    static MRKOSnapshotCollectionView &collection() { return *panel().collectionView(); }
    // Segment indexes match the view types given to showCollectionWithViewType: the tests read 0
    // for Snapshots, 1 for DazadUdizs and 2 for Recently Deleted, and -1 when nothing flashes.
    static int flashing() { return panel().snapshotsTopControl()->flashingSegment(); }
    static bool addedWindowShown()
    {
        // isMade guards the call to sharedWindow, so a window that was never made counts as not
        // shown.
        return MRKOSnapshotAddedWindow::isMade() && MRKOSnapshotAddedWindow::sharedWindow().isShown();
    }

    /// A shot named by the manager, as the canvas makes it.
    static std::shared_ptr<MRKOSnapshot> namedShot(bool dazadUdiz = false)
    {
        // With dazadUdiz set the layer list stays empty, so the shot carries only the 160 by 100
        // screen image and the 80 by 50 rect.
        std::vector<platform::LayerPtr> layers;
        if (!dazadUdiz)
            layers.push_back(drawing(QRectF(10, 10, 30, 20), 2, QColor(0, 0, 200)));
        return MRKOSnapshot::snapshotWithLayers(layers, screenImage(160, 100), QRectF(0, 0, 80, 50), 0);
    }
    void addNamed(const QStringList &names)
    {
        // Shots are added in the order given and each new one is shown first: passing 6 down to 0
        // reads back as 0 up to 6.
        for (const QString &name : names)
            manager().addSnapshot(smallShot(name));
        // Lets the roll's pending writes land before the caller reads it back or queries the
        // database.
        settleWrites();
    }
    QStringList shown() const
    {
        QStringList out;
        // Names in the order the manager's current view holds them, which is the order the
        // collection shows.
        for (const auto &record : manager().snapshots())
            out << record->name();
        return out;
    }
    static QStringList binNames()
    {
        QStringList names;
        for (const auto &record : manager().snapshots())
            names << std::dynamic_pointer_cast<Sequence>(record)->firstInfoName();
        return names;
    }
    static QStringList rollNames()
    {
        QStringList names;
        // Reads the persistent Snapshots roll itself rather than the view, so it sees shots put
        // back even while Recently Deleted is shown.
        for (const std::shared_ptr<SnapInfo> &info : MRKOPersistentData::sharedData().items())
            names << info->name();
        return names;
    }

    /// Put Back, Delete and Move to Bin once more, on the first shot of Recently Deleted, with the ends of what each
    /// tells when it leaves the shot out.
    struct BinAct
    {
        const char *name;
        std::function<void()> act;
        // The part of the notice after the quoted shot name and its "on its way to the Bin" or "is
        // in the Bin" wording.
        QString told;
    };
    // The put-back and delete endings are given per test, because the wording depends on whether
    // the move is still pending or already done; moving to the Bin again ends with " already." in
    // every test.
    static std::vector<BinAct> binActs(const QString &putBackTold, const QString &deleteTold)
    {
        return {
            {"PutBack",
             [] {
                 // Indexes 0 and 1 cover the held shot and the one after it, so a test can see the
                 // second come back while the first stays.
                 manager().putBackSnapshotsAtIndexes({0, 1});
             },
             putBackTold},
            {"Delete",
             [] {
                 // Delete and Move to Bin act on the selection, so index 0 is selected first.
                 collection().setSelectionIndexes({0});
                 manager().removeFromTrashWithResponse(MRKOSnapshotManager::kTrashResponseDelete);
             },
             deleteTold},
            {"MoveToBinAgain",
             [] {
                 collection().setSelectionIndexes({0});
                 manager().removeFromTrashWithResponse(MRKOSnapshotManager::kTrashResponseMoveToBin);
             },
             QStringLiteral(" already.")},
        };
    }
};

// Names count per kind: five Snapshots and two DazadUdizs lead the next names to 6 and 3, and
// removing shots does not lower the count.
TEST_F(MRKOSnapshotManagerTest, NewShotsAreNumberedByKindAndDeletionsDoNotLowerTheCount)
{
    // Making a shot without adding it does not use up its number: this one is "Snapshot 1", and
    // the five added after it run up to "Snapshot 5".
    EXPECT_EQ(namedShot()->name(), QStringLiteral("Snapshot 1"));
    for (int i = 0; i < 5; ++i)
        manager().addSnapshot(namedShot());
    manager().addDazadUdiz(namedShot(true));
    manager().addDazadUdiz(namedShot(true));
    settleWrites();
    // front() is the newest shot, since added shots are shown first.
    EXPECT_EQ(MRKOPersistentData::sharedData().items().front()->name(), QStringLiteral("Snapshot 5"));
    EXPECT_EQ(MRKOPersistentData::sharedData().dazadUdizsItems().front()->name(), QStringLiteral("DazadUdiz 2"));
    EXPECT_EQ(namedShot()->name(), QStringLiteral("Snapshot 6"));
    EXPECT_EQ(namedShot(true)->name(), QStringLiteral("DazadUdiz 3"));

    ASSERT_EQ(collection().numberOfItems(), 5);
    // Removed shots go to Recently Deleted, whose entry in countChanges and whose segment are both
    // index 2.
    manager().removeSnapshotsAtIndexes({0, 1});
    EXPECT_EQ(namedShot()->name(), QStringLiteral("Snapshot 6"));
    EXPECT_EQ(manager().countChanges()[2], 2);
    EXPECT_EQ(flashing(), 2) << "Recently Deleted flashes";
    EXPECT_EQ(collection().numberOfItems(), 3);
    // Each removed shot becomes a sequence of its own in the trash.
    EXPECT_EQ(MRKOPersistentTrash::sharedTrash().sequences().size(), 2u);
}

TEST_F(MRKOSnapshotManagerTest, AddingShowsTheShotInTheBrowserOrAnnouncesIt)
{
    manager().addSnapshot(smallShot(QStringLiteral("a")));
    EXPECT_EQ(collection().numberOfItems(), 1);
    // While the panel is shown, the added-shot window stays hidden.
    EXPECT_FALSE(addedWindowShown()) << "the panel is shown";
    EXPECT_EQ(flashing(), -1);

    // A DazadUdiz added while Snapshots is shown does not enter the browser; its segment, 1,
    // flashes instead.
    manager().addDazadUdiz(smallShot(QStringLiteral("b"), true));
    EXPECT_EQ(collection().numberOfItems(), 1) << "the browser shows Snapshots";
    EXPECT_EQ(flashing(), 1);

    MRKOSnapshotManager::hidePanelAnimated(true);
    advance(0.3);
    manager().addSnapshot(smallShot(QStringLiteral("c")));
    EXPECT_FALSE(addedWindowShown()) << "no delegate, no notification setting";
    // Lets the last add's write finish within the test.
    settleWrites();
}

TEST_F(MRKOSnapshotManagerTest, DroppedItemsStandTogetherBeforeTheDropIndexAndStaySo)
{
    struct Row
    {
        const char *name;
        std::vector<qint64> dragged;
        qint64 drop;
        QStringList order;
    };
    // FromAfter: 5 and 6 dropped before index 2 land between 1 and 2. FromBothSides: 1 comes from
    // before the drop and 5 from after it, and both end up just before 3, giving 0 2 1 5 3 4 6.
    const std::vector<Row> rows = {
        {"FromAfter", {5, 6}, 2, QString("0 1 5 6 2 3 4").split(' ')},
        {"FromBothSides", {1, 5}, 3, QString("0 2 1 5 3 4 6").split(' ')},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Seven shots shown as 0 … 6.
        MRKOPersistentData::sharedData().setSequences({});
        MRKOPersistentData::sharedData().addNewSequenceWithType(0);
        addNamed(QString("6 5 4 3 2 1 0").split(' '));
        ASSERT_EQ(shown(), QString("0 1 2 3 4 5 6").split(' '));

        EXPECT_TRUE(manager().moveSnapshotsAtIndexesToIndex(row.dragged, row.drop));

        EXPECT_EQ(shown(), row.order);
        EXPECT_EQ(collection().selectionIndexes().size(), row.dragged.size()) << "the dropped items stay selected";
        // What the next launch reads.
        const QString foldername = MRKOPersistentData::sharedData().currentSnapshotsSequence()->foldername();
        // Reads the names by position for the current sequence's folder; group_concat yields a
        // single string, which is compared with the expected order joined by spaces.
        EXPECT_EQ(sqlite(rollPath(), QStringLiteral("SELECT group_concat(name, ' ') FROM (SELECT i.name FROM snap_info "
                                                    "i JOIN sequence s ON s.id = i.sequence_id WHERE s.foldername = "
                                                    "'%1' ORDER BY i.position);")
                                         .arg(foldername)),
                  QStringList{row.order.join(' ')});
    }
}

// Matching ignores case and marks: "SNÄP" finds "Snapshot 1" and "resume" finds "Résumé".
TEST_F(MRKOSnapshotManagerTest, SearchingFindsNamesRegardlessOfCaseAndMarksAndBlocksReordering)
{
    addNamed({QStringLiteral("Snapshot 1"), QStringLiteral("Résumé"), QStringLiteral("Board")});
    manager().startSearch();
    manager().updateSearchWithString(QStringLiteral("SNÄP"));
    EXPECT_EQ(shown(), QStringList{QStringLiteral("Snapshot 1")});
    manager().updateSearchWithString(QStringLiteral("resume"));
    EXPECT_EQ(shown(), QStringList{QStringLiteral("Résumé")});

    // Reordering during a search is refused and logged; the warning is declared first so the log
    // check accepts it.
    log().expectWarning(QStringLiteral("moveSnapshotsAtIndexes: Collection In Search. Discard Moving"));
    EXPECT_FALSE(manager().moveSnapshotsAtIndexesToIndex({0}, 1));
    EXPECT_TRUE(log().contains(QStringLiteral("moveSnapshotsAtIndexes: Collection In Search. Discard Moving")));

    // A new shot joins the result 0.1 s later only when it matches.
    manager().addSnapshot(smallShot(QStringLiteral("Resumed")));
    manager().addSnapshot(smallShot(QStringLiteral("Other")));
    EXPECT_EQ(flashing(), 0);
    EXPECT_EQ(collection().numberOfItems(), 1);
    advance(0.1);
    EXPECT_EQ(collection().numberOfItems(), 2);
    // The newest match is listed first.
    EXPECT_EQ(shown(), (QStringList{QStringLiteral("Resumed"), QStringLiteral("Résumé")}));
    settleWrites();

    manager().endSearch();
    // Ending the search shows all five: the three from before plus the two added during it.
    EXPECT_EQ(shown().size(), 5);
}

TEST_F(MRKOSnapshotManagerTest, PuttingBackCountsByKindAndTheRollShowsThemFirstSelected)
{
    // Three Snapshots are removed from view 0 and one DazadUdiz from view 1, leaving four entries
    // in Recently Deleted.
    manager().addSnapshot(smallShot(QStringLiteral("s1")));
    manager().addSnapshot(smallShot(QStringLiteral("s2")));
    manager().addSnapshot(smallShot(QStringLiteral("s3")));
    manager().addDazadUdiz(smallShot(QStringLiteral("d1"), true));
    settleWrites();
    manager().removeSnapshotsAtIndexes({0, 1, 2});
    manager().showCollectionWithViewType(1);
    manager().removeSnapshotsAtIndexes({0});
    manager().showCollectionWithViewType(2);
    drainMainQueue();
    ASSERT_EQ(manager().snapshots().size(), 4u);

    // Puts back two Snapshots and one DazadUdiz, hence counts of 2 and 1; one entry stays in the
    // trash.
    manager().putBackSnapshotsAtIndexes({0, 2, 3});

    EXPECT_EQ(manager().countChanges()[0], 2);
    EXPECT_EQ(manager().countChanges()[1], 1);
    EXPECT_EQ(flashing(), 1) << "both rolls flash, DazadUdizs last";
    EXPECT_EQ(manager().snapshots().size(), 1u);
    EXPECT_EQ(collection().numberOfItems(), 1);
    EXPECT_EQ(MRKOPersistentData::sharedData().items().size(), 2u);
    EXPECT_EQ(MRKOPersistentData::sharedData().dazadUdizsItems().size(), 1u);

    // The collection stays at alpha 0 until the main queue selects the two put-back shots at the
    // top, scrolls to the origin and fades in; the Snapshots count is then cleared.
    manager().showCollectionWithViewType(0);
    EXPECT_EQ(collection().alpha(), 0) << "the roll fades in once its selection is set";
    drainMainQueue();
    EXPECT_EQ(collection().selectionIndexes(), (inkora::ItemIndexes{0, 1}));
    EXPECT_EQ(collection().scrollOrigin(), QPointF(0, 0));
    EXPECT_EQ(collection().alpha(), 1);
    EXPECT_EQ(manager().countChanges()[0], 0);
}

TEST_F(MRKOSnapshotManagerTest, RemovingInRecentlyDeletedAsksFirstAndFollowsTheAnswer)
{
    addNamed({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    manager().removeSnapshotsAtIndexes({0, 1, 2});
    manager().showCollectionWithViewType(2);
    drainMainQueue();
    collection().setSelectionIndexes({0});

    // In Recently Deleted, removing opens a question instead of removing.
    manager().removeSelectedSnapshots();
    EXPECT_TRUE(panel().hasQuestionWindow());
    EXPECT_EQ(manager().snapshots().size(), 3u);

    collection().setSelectionIndexes({0});
    manager().removeFromTrashWithResponse(MRKOSnapshotManager::kTrashResponseCancel);
    EXPECT_EQ(manager().snapshots().size(), 3u) << "cancel removes nothing";

    // With no trash response set, removing logs a warning and removes nothing.
    log().expectWarning(QStringLiteral("without proper Trash Response"));
    manager().removeSnapshotsAtIndexes({0});
    EXPECT_EQ(manager().snapshots().size(), 3u);

    const auto doomed = std::dynamic_pointer_cast<Sequence>(manager().snapshots().front());
    const QString file = doomed->firstInfo()->snapshotFileURL();
    collection().setSelectionIndexes({0});
    // Delete removes the record and, once deletions finish, its file; the stored response is then
    // back to 0.
    manager().removeFromTrashWithResponse(MRKOSnapshotManager::kTrashResponseDelete);
    MRKOPersistentTrash::sharedTrash().waitForFileDeletions();
    EXPECT_EQ(manager().snapshots().size(), 2u);
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_EQ(manager().trashResponse(), 0);
}

// "Move to Bin", and before the move has been handed back, Put Back, Delete and Move to Bin once more: each leaves the
// shot where it is, with a beep and a notice, so that it never comes into the roll without its file. Once the move is
// over the shot is in the trash, and the other shot was never held up.
TEST_F(MRKOSnapshotManagerTest, AShotOnItsWayToTheTrashIsNeitherPutBackNorRemovedMeanwhile)
{
    addNamed({QStringLiteral("Board"), QStringLiteral("a")});
    manager().removeSnapshotsAtIndexes({0, 1});
    manager().showCollectionWithViewType(2);
    drainMainQueue();
    // Board comes first in the trash view, so index 0 aims at it.
    ASSERT_EQ(binNames(), (QStringList{QStringLiteral("Board"), QStringLiteral("a")}));
    const QString file =
        std::dynamic_pointer_cast<Sequence>(manager().snapshots().front())->firstInfo()->snapshotFileURL();
    collection().setSelectionIndexes({0});
    // The move to the system trash is under way until waitForFileDeletions returns, and the
    // actions below run meanwhile.
    manager().removeFromTrashWithResponse(MRKOSnapshotManager::kTrashResponseMoveToBin);

    const std::vector<BinAct> rows =
        binActs(QStringLiteral(" and cannot be put back now."), QStringLiteral(" and cannot be deleted now."));
    // Each action must add exactly one beep.
    int beeps = fakes().alerts->beeps;
    for (const BinAct &row : rows) {
        SCOPED_TRACE(row.name);
        // Cleared so that the last message comes from this action.
        fakes().statusItem->dismissMessage();

        row.act();

        EXPECT_EQ(fakes().alerts->beeps, ++beeps);
        ASSERT_FALSE(fakes().statusItem->messages().isEmpty());
        EXPECT_EQ(fakes().statusItem->messages().last(),
                  QStringLiteral("Inkora: \u201cBoard\u201d is on its way to the Bin") + row.told)
            << qPrintable(fakes().statusItem->messages().last());
        // Board stays in Recently Deleted and out of the roll; "a", put back by the PutBack row,
        // stays in the roll through the later rows.
        EXPECT_EQ(binNames(), QStringList{QStringLiteral("Board")});
        EXPECT_EQ(rollNames(), QStringList{QStringLiteral("a")}) << "the other shot came back, and only it";
    }

    // Once the move completes, Board leaves the trash view and its file sits under
    // data/Trash/files in the home folder.
    MRKOPersistentTrash::sharedTrash().waitForFileDeletions();
    EXPECT_TRUE(binNames().isEmpty());
    EXPECT_EQ(rollNames(), QStringList{QStringLiteral("a")});
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_TRUE(QFileInfo::exists(home() + QStringLiteral("/data/Trash/files/Board.iksnapshot")));
}

// "Move to Bin" whose move the trash did not answer in time, and then took the file after all: Put Back, Delete and
// Move to Bin once more each leave the shot out, with a beep and a notice, and the shot leaves Recently Deleted as a
// moved one does, never coming into the roll without its file; nothing is left listed for the next start.
TEST_F(MRKOSnapshotManagerTest, AShotWhoseListedMoveTheTrashFinishedLateLeavesRecentlyDeleted)
{
    const std::vector<BinAct> rows =
        binActs(QStringLiteral(" already and cannot be put back."), QStringLiteral(" already and cannot be deleted."));
    int beeps = fakes().alerts->beeps;
    for (const BinAct &row : rows) {
        SCOPED_TRACE(row.name);
        manager().showCollectionWithViewType(0);
        // Each row adds its own Board and "a", so entries from earlier rows may remain in the
        // view; only the first two are checked.
        addNamed({QStringLiteral("Board"), QStringLiteral("a")});
        manager().removeSnapshotsAtIndexes({0, 1});
        manager().showCollectionWithViewType(2);
        drainMainQueue();
        ASSERT_EQ(binNames().mid(0, 2), (QStringList{QStringLiteral("Board"), QStringLiteral("a")}));
        // What a move answered after its bound leaves: listed with the record kept, the file in the trash.
        const QString file =
            std::dynamic_pointer_cast<Sequence>(manager().snapshots().front())->firstInfo()->snapshotFileURL();
        // Lists the move as kept and then moves the file, which is the state a late answer leaves
        // behind.
        ASSERT_TRUE(inkora::RemovedShotFiles::note({{file, QStringLiteral("Board.iksnapshot"), true}}));
        ASSERT_TRUE(platform::TrashMove::move(file, QStringLiteral("Board.iksnapshot")).isMoved());
        fakes().statusItem->dismissMessage();

        row.act();

        EXPECT_EQ(fakes().alerts->beeps, ++beeps);
        ASSERT_FALSE(fakes().statusItem->messages().isEmpty());
        EXPECT_EQ(fakes().statusItem->messages().last(),
                  QStringLiteral("Inkora: \u201cBoard\u201d is in the Bin") + row.told)
            << qPrintable(fakes().statusItem->messages().last());
        // Board never enters the roll, whether before or after the main queue runs.
        EXPECT_FALSE(rollNames().contains(QStringLiteral("Board")));
        drainMainQueue();
        EXPECT_FALSE(binNames().contains(QStringLiteral("Board")));
        EXPECT_FALSE(rollNames().contains(QStringLiteral("Board")));
        // The bin database keeps no record named Board.
        EXPECT_EQ(sqlite(binPath(), QStringLiteral("SELECT count(*) FROM snap_info WHERE name = 'Board';")),
                  QStringList{QStringLiteral("0")});
        EXPECT_TRUE(inkora::RemovedShotFiles::keptMoves().empty()) << "nothing left for the next start";
        MRKOPersistentTrash::sharedTrash().waitForFileDeletions();
    }
    // Only the PutBack row takes index 1; the other rows act on index 0 alone, so exactly one "a"
    // reaches the roll.
    EXPECT_EQ(rollNames().count(QStringLiteral("a")), 1) << "the other shot was put back, and only it";
}

// A sequence of Recently Deleted that holds three shots, the file of the middle one in the trash already (a move
// answered after its bound): Put Back, Delete and Move to Bin once more act on the two shots still there, and tell of
// the one in the trash, whose record leaves Recently Deleted as a moved one's does. The sequence after it is acted on
// as ever.
TEST_F(MRKOSnapshotManagerTest, ASequenceWithSomeOfItsShotsInTheTrashIsActedOnForTheOthers)
{
    const std::vector<BinAct> rows =
        binActs(QStringLiteral(" already and cannot be put back."), QStringLiteral(" already and cannot be deleted."));
    struct Where
    {
        bool inRoll;  // put back
        bool inTrash; // moved to the system's trash
    };
    // Where the two remaining shots of the joined sequence should end up after each action.
    const std::map<std::string, Where> after = {
        {"PutBack", {true, false}}, {"Delete", {false, false}}, {"MoveToBinAgain", {false, true}}};
    MRKOPersistentTrash &bin = MRKOPersistentTrash::sharedTrash();
    // Finds a trash sequence by the name of its first info, or returns null.
    const auto binSequenceOf = [&bin](const QString &name) {
        for (const std::shared_ptr<Sequence> &sequence : bin.sequences()) {
            if (sequence->firstInfoName() == name)
                return sequence;
        }
        return std::shared_ptr<Sequence>();
    };
    int beeps = fakes().alerts->beeps;
    int round = 0;
    for (const BinAct &row : rows) {
        SCOPED_TRACE(row.name);
        const QString tag = QString::number(++round);
        const QString first = QStringLiteral("Board ") + tag;
        const QString gone = QStringLiteral("Gone ") + tag;
        const QString last = QStringLiteral("Last ") + tag;
        const QString other = QStringLiteral("Other ") + tag;
        manager().showCollectionWithViewType(0);
        // Added in reverse, so the first name is shown first.
        addNamed({other, last, gone, first});
        manager().removeSnapshotsAtIndexes({0, 1, 2, 3});
        // One sequence of the three, as a start makes one of the files of a folder that a killed run left listed.
        const std::shared_ptr<Sequence> joined = binSequenceOf(first);
        ASSERT_TRUE(joined);
        // Gone's and Last's infos are moved into Board's sequence and their own sequences deleted;
        // Board's sequence and Other's are then placed first, in that order.
        std::vector<std::shared_ptr<Sequence>> sequences = bin.sequences();
        for (const QString &name : {gone, last}) {
            const std::shared_ptr<Sequence> one = binSequenceOf(name);
            ASSERT_TRUE(one);
            ASSERT_TRUE(bin.insertInfoToSequence(*one->firstInfo(), joined));
            bin.managedObjectContext()->deleteObject(one);
            std::erase(sequences, one);
        }
        std::erase(sequences, joined);
        std::erase(sequences, binSequenceOf(other));
        sequences.insert(sequences.begin(), {joined, binSequenceOf(other)});
        bin.setSequences(sequences);
        ASSERT_TRUE(bin.saveAction());
        manager().showCollectionWithViewType(2);
        drainMainQueue();
        ASSERT_EQ(binNames().mid(0, 2), (QStringList{first, other}));
        QStringList files;
        // Infos come in the order Board, Gone, Last, so files[1] is Gone's, the one noted and
        // moved to the system trash.
        for (const std::shared_ptr<SnapInfo> &info : joined->snapInfos().objects())
            files << info->snapshotFileURL();
        ASSERT_EQ(files.size(), 3);
        ASSERT_TRUE(inkora::RemovedShotFiles::note({{files[1], gone + QStringLiteral(".iksnapshot"), true}}));
        ASSERT_TRUE(platform::TrashMove::move(files[1], gone + QStringLiteral(".iksnapshot")).isMoved());
        fakes().statusItem->dismissMessage();

        row.act();

        EXPECT_EQ(fakes().alerts->beeps, ++beeps);
        ASSERT_FALSE(fakes().statusItem->messages().isEmpty());
        EXPECT_EQ(fakes().statusItem->messages().last(),
                  QStringLiteral("Inkora: \u201c%1\u201d is in the Bin").arg(gone) + row.told)
            << qPrintable(fakes().statusItem->messages().last());
        drainMainQueue();
        MRKOPersistentTrash::sharedTrash().waitForFileDeletions();
        // All three action names are keys of the map, so at() finds each.
        const Where where = after.at(row.name);
        for (const QString &name : {first, last}) {
            SCOPED_TRACE(qPrintable(name));
            EXPECT_EQ(rollNames().contains(name), where.inRoll);
            EXPECT_EQ(binNames().contains(name), false) << "acted on";
            EXPECT_EQ(
                QFileInfo::exists(home() + QStringLiteral("/data/Trash/files/") + name + QStringLiteral(".iksnapshot")),
                where.inTrash);
        }
        // The first and last shots' files stay in place only when they are put back.
        EXPECT_EQ(QFileInfo::exists(files[0]), where.inRoll);
        EXPECT_EQ(QFileInfo::exists(files[2]), where.inRoll);
        EXPECT_FALSE(rollNames().contains(gone));
        EXPECT_EQ(sqlite(binPath(), QStringLiteral("SELECT count(*) FROM snap_info WHERE name = '%1';").arg(gone)),
                  QStringList{QStringLiteral("0")});
        EXPECT_TRUE(inkora::RemovedShotFiles::keptMoves().empty()) << "nothing left for the next start";
        // Other sits at index 1, so only PutBack, which takes indexes 0 and 1, brings it back.
        EXPECT_EQ(rollNames().contains(other), row.name == std::string("PutBack")) << "the next sequence as ever";
    }
}

TEST_F(MRKOSnapshotManagerTest, ThePanelSlidesAndThePreviewFollowsTheSelection)
{
    addNamed({QStringLiteral("a"), QStringLiteral("b")});
    MRKOSnapshotManager::hidePanelAnimated(true);
    advance(0.3);
    ASSERT_FALSE(MRKOSnapshotManager::isPanelShown());
    // Hidden, the panel sits just above the screen: at y -200 for its height of 200.
    EXPECT_EQ(panel().frame(), QRectF(0, -200, 1440, 200));

    MRKOSnapshotManager::showPanel();
    EXPECT_TRUE(panel().inAnimation());
    advance(0.1);
    EXPECT_LT(panel().frame().y(), 0) << "still sliding";
    advance(0.2);
    EXPECT_FALSE(panel().inAnimation());
    EXPECT_EQ(panel().frame(), QRectF(0, 0, 1440, 200));

    collection().setSelectionIndexes({1});
    // A selection is what allows a removal.
    EXPECT_TRUE(MRKOSnapshotManager::wantsToRemoveSnapshot());
    manager().toggleQuickLook();
    MRKOSnapshotQuicklook &quicklook = MRKOSnapshotQuicklook::sharedSnapshotQuicklook();
    // Index 1 is "a", because "b" was added later and is shown first.
    EXPECT_EQ(quicklook.snapshot(), manager().snapshots()[1]);
    collection().setSelectionIndexes({0});
    EXPECT_EQ(quicklook.snapshot(), manager().snapshots()[0]) << "the preview follows the selection";
    EXPECT_EQ(quicklook.title(), QStringLiteral("b"));
    // An empty selection closes the preview.
    collection().setSelectionIndexes({});
    EXPECT_FALSE(quicklook.isShown());

    // Toggling a shown panel hides it.
    MRKOSnapshotManager::togglePanel();
    advance(0.3);
    EXPECT_FALSE(MRKOSnapshotManager::isPanelShown());
    EXPECT_EQ(panel().frame(), QRectF(0, -200, 1440, 200));
}

// A drag out of the panel may end, and bring the panel back, while the panel is still on its way down.
TEST_F(MRKOSnapshotManagerTest, APanelAskedBackWhileItSlidesAwayTurnsBackAndStays)
{
    addNamed({QStringLiteral("a")});
    MRKOSnapshotManager::hidePanelAnimated(true);
    advance(0.1);
    // 0.1 s into the 0.3 s slide, the panel still counts as shown.
    ASSERT_TRUE(MRKOSnapshotManager::isPanelShown()) << "still sliding away";

    // Showing it again mid-slide turns it back; 0.5 s outlasts any slide, and the panel stays at y
    // 0.
    MRKOSnapshotManager::showPanel();
    advance(0.5);

    EXPECT_TRUE(MRKOSnapshotManager::isPanelShown());
    EXPECT_FALSE(panel().inAnimation());
    EXPECT_EQ(panel().frame(), QRectF(0, 0, 1440, 200));
}
