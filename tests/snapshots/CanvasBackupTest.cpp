/*
 * Tests that drawings left on the canvases in freeze mode are kept across display changes, in
 * memory, and across runs, in one file per display in Documents. Each test drives a real
 * AppDelegate over fake screens. launch() plays one program start. show() toggles the overlay.
 * draw() finishes one layer on a canvas. drawingCounts() reads the layer count of every window
 * controller, in the controllers' order. Files are found by their display-number name or by the
 * position-index name of the older scheme. Display changes are played by setting the fake screens
 * and then advancing time by the screens controller's settle delay.
 */
#include "app/AppDelegate.h"
#include "canvas/CanvasUndo.h"
#include "canvas/DrawingFinisher.h"
#include "canvas/MRKODraw.h"
#include "canvas/MRKOScreensController.h"
#include "canvas/MRKOWindowController.h"
#include "foundation/MRKOUtils.h"
#include "platform/Defaults.h"
#include "platform/fake/FakeAlerts.h"
#include "platform/fake/FakeScreens.h"
#include "snapshots/KeptDrawingFiles.h"
#include "snapshots/MRKOPersistentData.h"
#include "snapshots/MRKOPersistentTrash.h"
#include "snapshots/MRKOSnapshot.h"
#include "snapshots/MRKOSnapshotManager.h"
#include "snapshots/SnapInfo.h"
#include "tests/snapshots/SnapshotsFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

using platform::FakeScreens;

// Freeze-mode drawings kept across display changes (in memory) and across launches (Documents), on three fake
// displays.
class CanvasBackupTest : public SnapshotsFixture
{
protected:
    void SetUp() override
    {
        // The fixture's own setup runs first, because fakes() and the user defaults used below
        // come from it.
        SnapshotsFixture::SetUp();
        platform::Defaults &defaults = MRKOUtils::userDefaults();
        // There are three displays side by side at x 0, 1440 and 2720 (1440 + 1280). In these
        // tests canvas index 0, 1 and 2 is display number 1, 2 and 3, as the file checks below
        // expect.
        fakes().screens->setScreens({FakeScreens::makeScreen(1, QRectF(0, 0, 1440, 900)),
                                     FakeScreens::makeScreen(2, QRectF(1440, 0, 1280, 800)),
                                     FakeScreens::makeScreen(3, QRectF(2720, 0, 1024, 768))});
        // Settings are read at launch.
        defaults.setInteger(1, QStringLiteral("DissolveModeKey"));
        defaults.setInteger(1, QStringLiteral("SaveBeforeQuit"));
        // The launch comes after the defaults because they are read when the program starts.
        // draw() asserts the dissolve mode that is set here.
        launch();
    }
    void TearDown() override
    {
        // The delegate is destroyed before the fixture tears down, while the fakes it uses still
        // exist.
        m_delegate.reset();
        SnapshotsFixture::TearDown();
    }

    /// A new run of the program: a fresh delegate, launched, its overlay shown.
    void launch()
    {
        // The old run ends before the new delegate is made, so two delegates never live at once.
        m_delegate.reset();
        m_delegate = std::make_unique<AppDelegate>();
        m_delegate->prepareUserDefaults();
        // This is set between prepareUserDefaults() and the launch that reads it.
        MRKOUtils::userDefaults().setBool(true, QStringLiteral("FirstTimeRun"));
        m_delegate->applicationDidFinishLaunching();
        // Runs the work the launch posted, so that launchCompleted() below sees its result.
        drainMainQueue();
        // The launch completes once per process; a later run is played by its completion step.
        if (!m_delegate->launchCompleted()) {
            // The calls go in the order of a real launch: will, then did.
            m_delegate->applicationWillFinishLaunchingINKRA();
            m_delegate->applicationDidFinishLaunchingINKRA();
        }
    }
    void show()
    {
        // The same call also hides a shown overlay, as the display-change test uses it.
        m_delegate->runInkora(nullptr);
        drainMainQueue();
    }
    // The index is a position in windowControllersArray, not a display number. After a display
    // change the order can differ; with a preferred display it is {2, 1}.
    MRKODraw &canvas(int index) { return *m_delegate->windowControllersArray().at(index)->drawView(); }
    /// A finished drawing on the canvas.
    void draw(int index)
    {
        MRKODraw &target = canvas(index);
        // A failed ASSERT here returns only from draw(), not from the test.
        ASSERT_EQ(target.dissolveMode(), 1);
        // Each call adds one layer, so the canvas's count in drawingCounts() rises by one.
        target.finalizeDrawWithLayerOrNil(drawing(QRectF(50, 50, 40, 40), 1, QColor(255, 0, 0)));
    }
    [[nodiscard]] std::vector<size_t> drawingCounts()
    {
        std::vector<size_t> counts;
        // There is one entry per window controller, so the vector's length is the number of
        // displays with a canvas.
        for (MRKOWindowController *controller : m_delegate->windowControllersArray())
            counts.push_back(controller->drawView()->undo().layers().size());
        return counts;
    }
    /// The file of the display of that number.
    [[nodiscard]] QString displayFile(quint32 number) const
    {
        // This is the name used by the current scheme, keyed by display number and not by
        // position.
        return QDir(documents()).filePath(inkora::KeptDrawingFiles::fileNameForDisplay(number));
    }
    /// The file of that position in the list of displays, as earlier versions named them.
    [[nodiscard]] QString positionFile(int index) const
    {
        // Position-named files are read at launch and replaced by the display's own file at the
        // next save.
        return QDir(documents()).filePath(MRKOSnapshot::fileNameWithIndex(index));
    }

    // Owned by the test and replaced by each launch().
    std::unique_ptr<AppDelegate> m_delegate;
};

TEST_F(CanvasBackupTest, QuitWritesTheDrawnDisplaysAndARelaunchRestoresExactlyThose)
{
    show();
    // Display 1 gets one drawing, display 2 none, and display 3 two.
    draw(0);
    draw(2);
    draw(2);
    // A stale file for display 2 stands in its place. The quit must remove it because that display
    // has no drawings.
    ASSERT_FALSE(
        writeFile(QStringLiteral("Documents/Display-00000002.iksnapshot"), "left from an earlier run").isEmpty());

    // Plays the quit, which writes the kept files before returning, so the checks below can look
    // at the disk right away.
    m_delegate->applicationWillTerminate();

    EXPECT_TRUE(QFileInfo::exists(displayFile(1)));
    EXPECT_FALSE(QFileInfo::exists(displayFile(2))) << "an empty display's file goes";
    EXPECT_TRUE(QFileInfo::exists(displayFile(3)));
    // None of the files matched by this pattern is written by the quit.
    EXPECT_TRUE(QDir(documents()).entryList({QStringLiteral("0*.iksnapshot")}).isEmpty()) << "no position file";

    launch();
    // After the launch but before the overlay shows, the manager holds nothing; the files are read
    // only at show().
    EXPECT_TRUE(MRKOSnapshotManager::sharedSnapshotManager().backupSnapshots().empty()) << "read once shown";
    show();
    // Each display gets back exactly what it had: 1, 0 and 2.
    EXPECT_EQ(drawingCounts(), (std::vector<size_t>{1, 0, 2}));
    // Once the drawings are on their canvases, the manager no longer holds them.
    EXPECT_TRUE(MRKOSnapshotManager::sharedSnapshotManager().backupSnapshots().empty());
}

TEST_F(CanvasBackupTest, AnEarlierVersionsPositionFileGoesBackToThatPositionOnlyAndGivesWayToTheDisplaysFile)
{
    // Only the display at position 2 had drawings at the last quit of an earlier version; position 0 must not take
    // them.
    auto shot = MRKOSnapshot::snapshotWithLayers({drawing(QRectF(5, 5, 10, 10), 1, QColor(0, 255, 0))}, QImage(),
                                                 QRectF(0, 0, 1024, 768), 2);
    // Writes a position file for index 2 holding one layer.
    shot->saveToDocumentsDirectory();
    ASSERT_TRUE(QFileInfo::exists(positionFile(2)));
    launch();
    show();
    // Only position 2 takes the drawing; positions 0 and 1 stay empty.
    EXPECT_EQ(drawingCounts(), (std::vector<size_t>{0, 0, 1}));

    m_delegate->applicationWillTerminate();
    EXPECT_TRUE(QFileInfo::exists(displayFile(3)));
    // The quit moves the drawing into display 3's own file and removes the position file.
    EXPECT_FALSE(QFileInfo::exists(positionFile(2))) << "its drawings are in the display's own file now";

    // Two displays from now on: the third display's drawings wait, their file stays as it is.
    fakes().screens->setScreens(
        {FakeScreens::makeScreen(1, QRectF(0, 0, 1440, 900)), FakeScreens::makeScreen(2, QRectF(1440, 0, 1280, 800))});
    launch();
    show();
    // There is no canvas for display 3, so its drawing is neither shown nor moved to another
    // display.
    EXPECT_EQ(drawingCounts(), (std::vector<size_t>{0, 0}));
    m_delegate->applicationWillTerminate();
    // The quit left display 3's file as it was, still holding its single layer.
    const auto kept = MRKOSnapshot::snapshotWithContentsOfFile(displayFile(3));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->layers().size(), 1u);
}

// The display away at the quit gets its drawings back once it returns, at a later start, whatever position it then
// takes in the list.
TEST_F(CanvasBackupTest, AQuitWhileADisplayIsAwayKeepsItsDrawingsForWhenItReturns)
{
    const auto left = FakeScreens::makeScreen(1, QRectF(0, 0, 1440, 900));
    const auto right = FakeScreens::makeScreen(2, QRectF(1440, 0, 1280, 800));
    fakes().screens->setScreens({left, right});
    launch();
    (void)MRKOScreensController::sharedScreensController();
    show();
    draw(0);
    draw(1);
    draw(1);

    // The right display leaves. After the settle delay only the left canvas remains, with its one
    // drawing.
    fakes().screens->setScreens({left});
    advance(MRKOScreensController::kSettleDelay);
    ASSERT_EQ(drawingCounts(), (std::vector<size_t>{1}));
    m_delegate->applicationWillTerminate();
    EXPECT_TRUE(QFileInfo::exists(displayFile(1)));
    // At the quit, the two drawings of the absent display are written to display 2's own file.
    EXPECT_TRUE(QFileInfo::exists(displayFile(2))) << "the drawings of the display that is away";

    // Two more runs while display 2 stays away; each quit must leave its file in place.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        launch();
        show();
        EXPECT_EQ(drawingCounts(), (std::vector<size_t>{1}));
        m_delegate->applicationWillTerminate();
        EXPECT_TRUE(QFileInfo::exists(displayFile(2))) << "kept while its display is away";
    }

    launch();
    show();
    // The display returns after the overlay is shown. After the settle delay its two drawings are
    // back beside the left one's one: {1, 2}.
    fakes().screens->setScreens({left, right});
    advance(MRKOScreensController::kSettleDelay);
    EXPECT_EQ(drawingCounts(), (std::vector<size_t>{1, 2}));
}

// Whatever lies in a kept file's place neither holds the start up nor is read without end. What cannot be read is moved
// aside with one line, never removed, and the user is told once where it is: what is no file at the start, a damaged
// file once its display shows.
TEST_F(CanvasBackupTest, AKeptFileThatCannotBeReadIsMovedAsideAndToldOnce)
{
    // A FIFO stands in for the position-0 file. It is no regular file, and opening it for reading
    // would wait for a writer.
    ASSERT_EQ(::mkfifo(QFile::encodeName(positionFile(0)).constData(), 0600), 0);
    // A link to /dev/zero stands in for display 2's file; reading through it would never reach an
    // end.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), displayFile(2)));
    const QByteArray damaged = "damaged";
    // Display 3's file holds bytes that are no snapshot. Being a regular file, it is only checked
    // once its display shows.
    ASSERT_FALSE(writeFile(QStringLiteral("Documents/Display-00000003.iksnapshot"), damaged).isEmpty());
    // These warnings are expected, so the fixture's log does not fail the test on them.
    log().expectWarning(QStringLiteral("loadCanvasFromDocumentsIfNeeded:"));
    log().expectWarning(QStringLiteral("not a snapshot"));
    // Finds the moved-aside entry by its name plus ".damaged-*". QDir::System lists the FIFO and
    // the link too. The result is empty unless exactly one entry matches.
    const auto aside = [this](const QString &path) {
        const QStringList found = QDir(documents())
                                      .entryList({QFileInfo(path).fileName() + QStringLiteral(".damaged-*")},
                                                 QDir::AllEntries | QDir::System);
        return found.size() == 1 ? QDir(documents()).filePath(found.first()) : QString();
    };

    launch();
    drainMainQueue();

    // At launch the two non-regular entries are moved aside with one log line each, and a single
    // alert names both.
    EXPECT_EQ(log().count(QStringLiteral("is no regular file")), 2) << "one line each";
    ASSERT_EQ(fakes().alerts->errors.size(), 1);
    EXPECT_EQ(fakes().alerts->errors.first().failureReason,
              QStringLiteral("The files are kept at \u201c%1\u201d, \u201c%2\u201d.")
                  .arg(aside(displayFile(2)), aside(positionFile(0))));
    EXPECT_TRUE(QFileInfo(aside(positionFile(0))).exists());
    // The link itself is moved, not the data it points to.
    EXPECT_EQ(QFileInfo(aside(displayFile(2))).symLinkTarget(), QStringLiteral("/dev/zero"));
    show();
    drainMainQueue();
    EXPECT_EQ(log().count(QStringLiteral("loadCanvasFromDocumentsIfNeeded:")), 3);
    // Nothing readable was kept, so every canvas is empty.
    EXPECT_EQ(drawingCounts(), (std::vector<size_t>{0, 0, 0}));
    // The damaged file adds a second alert, naming where it now lies.
    ASSERT_EQ(fakes().alerts->errors.size(), 2);
    EXPECT_EQ(fakes().alerts->errors.last().description,
              QStringLiteral("The drawings kept for a display could not be read."));
    EXPECT_EQ(fakes().alerts->errors.last().failureReason,
              QStringLiteral("The file is kept at \u201c%1\u201d.").arg(aside(displayFile(3))));
    // Index 1 is display 2. Its quit writes a fresh file where the link used to be.
    draw(1);
    m_delegate->applicationWillTerminate();

    const auto written = MRKOSnapshot::snapshotWithContentsOfFile(displayFile(2));
    ASSERT_TRUE(written) << "the display's drawings in its own file";
    EXPECT_EQ(written->layers().size(), 1u);
    QFile kept(aside(displayFile(3)));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    // The damaged bytes are still there, unchanged.
    EXPECT_EQ(kept.readAll(), damaged) << "a damaged file is never removed";

    launch();
    show();
    drainMainQueue();
    // The next run finds nothing left to move aside, so no third alert appears.
    EXPECT_EQ(fakes().alerts->errors.size(), 2) << "told once";
}

// A kept file is read once its display is there, and not held after; a display that does not come back costs nothing.
// A position file of an earlier version gives way, unread, to the display's own file, and goes with the next save.
TEST_F(CanvasBackupTest, AKeptFileIsReadOnlyWhenItsDisplayIsThereAndAPositionFileGivesWayToItsOwn)
{
    // Writes a snapshot with `drawings` layers to `path`. A failed ASSERT returns only from the
    // lambda.
    const auto keep = [](const QString &path, int drawings, qint64 index) {
        std::vector<platform::LayerPtr> layers;
        for (int i = 0; i < drawings; ++i)
            layers.push_back(drawing(QRectF(10 * i, 10, 8, 8), 1, QColor(0, 0, 255)));
        ASSERT_TRUE(MRKOSnapshot::snapshotWithLayers(layers, QImage(), QRectF(0, 0, 640, 480), index)
                        ->writeSnapshotToFile(path));
    };
    keep(displayFile(1), 1, 0);
    // There are three layers here, beside display 1's own file with one layer.
    keep(positionFile(0), 3, 0); // beside the display's own file
    // Display 9 never appears, so its file must survive every run unread.
    keep(displayFile(9), 2, 0);  // a display that never comes back
    const QByteArray damaged = "damaged";
    // This damaged file belongs to display 8, which never appears either.
    ASSERT_FALSE(writeFile(QStringLiteral("Documents/Display-00000008.iksnapshot"), damaged).isEmpty());

    // The second run checks that the first quit left things in the same state.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        launch();
        show();
        drainMainQueue();

        // Display 1's own file wins; the position-0 file's three layers are not shown.
        EXPECT_EQ(drawingCounts(), (std::vector<size_t>{1, 0, 0})) << "the display's own drawings";
        EXPECT_TRUE(MRKOSnapshotManager::sharedSnapshotManager().backupSnapshots().empty()) << "nothing held";
        // No read warning appears, so display 8's damaged file was never opened.
        EXPECT_FALSE(log().contains(QStringLiteral("loadCanvasFromDocumentsIfNeeded:"))) << "nothing else read";
        EXPECT_TRUE(fakes().alerts->errors.isEmpty());
        m_delegate->applicationWillTerminate();
        EXPECT_FALSE(QFileInfo::exists(positionFile(0))) << "the display's own file replaced it";
        EXPECT_TRUE(MRKOSnapshot::snapshotWithContentsOfFile(displayFile(9))) << "kept for its display";
    }
}

TEST_F(CanvasBackupTest, ADisplayChangeInFreezeModeBringsEveryDrawingBack)
{
    (void)MRKOScreensController::sharedScreensController();
    show();
    draw(0);
    draw(1);
    draw(2);
    // The layer object is kept to compare identity after the change.
    const platform::LayerPtr first = canvas(0).undo().layers().front();

    // Announces a change without altering the screens, so every canvas is rebuilt.
    fakes().screens->postChange();
    advance(MRKOScreensController::kSettleDelay);

    ASSERT_TRUE(m_delegate->isActiveAndShown());
    EXPECT_EQ(drawingCounts(), (std::vector<size_t>{1, 1, 1}));
    // The same pointer is found, so the layers were moved, not copied.
    EXPECT_EQ(canvas(0).undo().layers().front(), first) << "the drawings themselves move to the new canvas";

    // Hidden, and a display goes: its drawings wait for it while the others come back at the next showing.
    m_delegate->runInkora(nullptr);
    fakes().screens->setScreens(
        {FakeScreens::makeScreen(1, QRectF(0, 0, 1440, 900)), FakeScreens::makeScreen(2, QRectF(1440, 0, 1280, 800))});
    advance(MRKOScreensController::kSettleDelay);
    show();
    EXPECT_EQ(drawingCounts(), (std::vector<size_t>{1, 1}));
    ASSERT_EQ(MRKOSnapshotManager::sharedSnapshotManager().backupSnapshots().size(), 1u);
    // The one held backup carries screen index 2, the position the third display had.
    EXPECT_EQ(MRKOSnapshotManager::sharedSnapshotManager().backupSnapshots().front()->screenIndex(), 2);
}

TEST_F(CanvasBackupTest, ADisplayThatLeavesAndReturnsKeepsItsOwnDrawingsAndWhatWasDrawnMeanwhileStaysPut)
{
    // The tool bar's display comes first in the list: while it is away the other display takes its place there.
    struct PreferredDisplay
    {
        // The preference is set on construction and removed on destruction, so later tests run
        // without it even if an ASSERT ends this test early.
        PreferredDisplay()
        {
            MRKOUtils::userDefaults().setInteger(1, QStringLiteral("PreferedScreenIndex"));
            MRKOScreensController::updatePreferedScreenIndex();
        }
        ~PreferredDisplay()
        {
            MRKOUtils::userDefaults().removeObjectForKey(QStringLiteral("PreferedScreenIndex"));
            MRKOScreensController::updatePreferedScreenIndex();
        }
    } preferred;
    const auto left = FakeScreens::makeScreen(1, QRectF(0, 0, 1440, 900));
    const auto right = FakeScreens::makeScreen(2, QRectF(1440, 0, 1280, 800));
    fakes().screens->setScreens({left, right});
    (void)MRKOScreensController::sharedScreensController();
    show();
    // The preferred display 2 comes first.
    ASSERT_EQ(m_delegate->windowControllersArray().front()->screenNumber(), 2u);
    // Display 2 gets one drawing and display 1 gets two.
    draw(0);
    draw(1);
    draw(1);
    const auto displays = [this] {
        std::vector<quint32> numbers;
        for (MRKOWindowController *controller : m_delegate->windowControllersArray())
            numbers.push_back(controller->screenNumber());
        return numbers;
    };

    fakes().screens->setScreens({left});
    advance(MRKOScreensController::kSettleDelay);
    ASSERT_TRUE(m_delegate->isActiveAndShown());
    ASSERT_EQ(displays(), (std::vector<quint32>{1}));
    EXPECT_EQ(drawingCounts(), (std::vector<size_t>{2})) << "the remaining display shows its own drawings";
    // Drawn while display 2 is away, this goes to display 1, which now has 3.
    draw(0);

    // Two rounds show that leaving and returning can repeat. Each return gives {1, 3} in the order
    // {2, 1}, with nothing held, and each leaving gives {3}.
    for (int round = 0; round < 2; ++round) {
        fakes().screens->setScreens({left, right});
        advance(MRKOScreensController::kSettleDelay);
        ASSERT_EQ(displays(), (std::vector<quint32>{2, 1}));
        EXPECT_EQ(drawingCounts(), (std::vector<size_t>{1, 3})) << "round " << round;
        EXPECT_TRUE(MRKOSnapshotManager::sharedSnapshotManager().backupSnapshots().empty());

        fakes().screens->setScreens({left});
        advance(MRKOScreensController::kSettleDelay);
        ASSERT_EQ(displays(), (std::vector<quint32>{1}));
        EXPECT_EQ(drawingCounts(), (std::vector<size_t>{3})) << "round " << round;
    }
}

TEST_F(CanvasBackupTest, AutosavesLandInTheOrderTheyWereAskedAndQuitWaitsForThem)
{
    show();
    draw(0);
    draw(2);
    // Display 1 has 1 layer and display 3 has 1.
    m_delegate->autosaveIfNeeded();
    draw(0);
    // Display 1 now has 2 layers.
    m_delegate->autosaveIfNeeded();
    canvas(2).finishing().clearCanvas();
    // Display 3 is empty now, so this autosave removes its file rather than writing it.
    m_delegate->autosaveIfNeeded();
    draw(0);
    // Display 1 now has 3 layers. The four autosaves are asked in this order and must land in it.
    m_delegate->autosaveIfNeeded();
    // Waits until the queued writes are done before the files are read.
    MRKOSnapshotManager::sharedSnapshotManager().waitForBackupWrites();

    const auto saved = MRKOSnapshot::snapshotWithContentsOfFile(displayFile(1));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->layers().size(), 3u) << "the last autosave wrote last";
    EXPECT_FALSE(QFileInfo::exists(displayFile(3))) << "the removal came after the write that preceded it";

    draw(0);
    m_delegate->autosaveIfNeeded();
    // The quit waits for the pending autosave of 4 layers.
    m_delegate->applicationWillTerminate();
    const auto atQuit = MRKOSnapshot::snapshotWithContentsOfFile(displayFile(1));
    ASSERT_TRUE(atQuit);
    EXPECT_EQ(atQuit->layers().size(), 4u);
    EXPECT_FALSE(QFileInfo::exists(displayFile(3)));
}

TEST_F(CanvasBackupTest, AClearTakesAShotFirstOnlyWhenAsked)
{
    // The new shot's notice is a shaped window, which the offscreen platform cannot shape.
    log().expectWarning(QStringLiteral("This plugin does not support setting window masks"));
    // Each pass starts a fresh run with the setting read at its launch.
    for (const bool wanted : {false, true}) {
        SCOPED_TRACE(wanted);
        MRKOUtils::userDefaults().setBool(wanted, QStringLiteral("TakeSnapshotOnClearCanvas"));
        launch();
        show();
        const size_t before = MRKOPersistentData::sharedData().items().size();
        draw(0);
        draw(0);

        canvas(0).finishing().clearCanvas();
        // Waits for background writes, so the item count below is final.
        settleWrites();

        EXPECT_TRUE(canvas(0).undo().layers().empty());
        ASSERT_EQ(MRKOPersistentData::sharedData().items().size(), before + (wanted ? 1 : 0));
        if (wanted) {
            // The new shot is expected at the front of the items.
            const std::shared_ptr<MRKOSnapshot> shot = MRKOPersistentData::sharedData().items().front()->snapshot();
            ASSERT_TRUE(shot);
            EXPECT_EQ(shot->layers().size(), 2u) << "the drawings as they were before the clear";
        }
        m_delegate->applicationWillTerminate();
    }
}

TEST_F(CanvasBackupTest, QuitEmptiesRecentlyDeletedOnlyWhenAsked)
{
    for (const bool wanted : {false, true}) {
        SCOPED_TRACE(wanted);
        MRKOUtils::userDefaults().setBool(wanted, QStringLiteral("CleanUpRecentlyDeletedOnQuit"));
        launch();
        // Adds a small snapshot and keeps its file path to check its removal later.
        const auto info =
            MRKOPersistentData::sharedData().addSnapshotForSequenceType(smallShot(QStringLiteral("bin")), 0);
        const QString file = info->snapshotFileURL();
        // The file is written before it is moved to the trash.
        settleWrites();
        ASSERT_TRUE(MRKOPersistentData::sharedData().moveSnapshotToTrash(info));
        MRKOPersistentData::sharedData().finalizeMoveToTrashOrPutBack();
        ASSERT_TRUE(MRKOPersistentTrash::sharedTrash().hasObjects());

        m_delegate->applicationWillTerminate();

        EXPECT_EQ(MRKOPersistentTrash::sharedTrash().hasObjects(), !wanted);
        EXPECT_EQ(QFileInfo::exists(file), !wanted) << "the file goes with its record, and only then";
        // When the quit kept the trash, it is emptied here so the next pass starts clean. Both
        // passes then wait for the deletions.
        if (!wanted)
            MRKOPersistentTrash::sharedTrash().removeAllSequencesAsync(false);
        MRKOPersistentTrash::sharedTrash().waitForFileDeletions();
    }
}
