#include "snapshots/KeptShotsTakeBack.h"

#include "platform/Dispatch.h"
#include "snapshots/MRKOPersistentData.h"
#include "snapshots/MRKOSnapshot.h"
#include "snapshots/MRKOSnapshotManager.h"
#include "snapshots/Sequence.h"
#include "snapshots/SnapInfo.h"
#include "tests/snapshots/SnapshotsFixture.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <array>
#include <chrono>
#include <thread>
#include <vector>

namespace {

// Shots kept by an earlier run, put in the cache's kept folder as that run left them, taken back by a take-back of
// the test's own once the roll's own has found nothing.
class KeptShotsTakeBackTest : public SnapshotsFixture
{
protected:
    static MRKOPersistentData &roll() { return MRKOPersistentData::sharedData(); }

    void SetUp() override
    {
        SnapshotsFixture::SetUp();
        roll().addSnapshotForSequenceType(smallShot(QStringLiteral("first")), 0);
        settleWrites(); // the roll's own take-back found nothing
        ASSERT_FALSE(roll().isTakingBackKeptShots());
    }

    /// Keeps a shot named `name` for the sequence folder of that kind, dated `minutesAgo`; its kept file.
    QString keep(const QString &kind, const QString &sequence, const QString &name, int minutesAgo)
    {
        const QString path = QStringLiteral("%1/%2/%3/%4.iksnapshot").arg(keptFolder(), kind, sequence, name);
        EXPECT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(smallShot(name, kind == QLatin1String("DazadUdizs"))->encodedSnapshotData());
        EXPECT_TRUE(file.flush()); // before its date, which a later write would change
        EXPECT_TRUE(file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-60 * minutesAgo),
                                     QFileDevice::FileModificationTime));
        return path;
    }
    /// Runs a take-back of its own until it is through; the counts its batches told.
    std::array<int, 2> takeBack(const inkora::KeptShotsTakeBack::KeptByThisRun &keptByThisRun = {})
    {
        std::array<int, 2> told{};
        inkora::KeptShotsTakeBack takeBack(
            roll(),
            [&](const std::array<int, 2> &toCurrent) {
                told[0] += toCurrent[0];
                told[1] += toCurrent[1];
            },
            keptByThisRun);
        takeBack.start();
        settleWrites();
        EXPECT_FALSE(takeBack.isRunning());
        return told;
    }
};

// Each shot goes into the sequence of its folder by date, is saved, and is told by how many went to the sequences the
// browser shows; its kept file goes.
TEST_F(KeptShotsTakeBackTest, ShotsComeBackToTheirSequencesSavedAndCountedForTheBrowser)
{
    const QString front = roll().currentSnapshotsSequence()->foldername();
    const QString dazadUdizs = roll().currentDazadUdizsSequence()->foldername();
    keep(QStringLiteral("Snapshots"), front, QStringLiteral("older"), 600);
    keep(QStringLiteral("Snapshots"), front, QStringLiteral("newer"), 1);
    keep(QStringLiteral("DazadUdizs"), dazadUdizs, QStringLiteral("kept DazadUdiz"), 5);
    keep(QStringLiteral("Snapshots"), QStringLiteral("0A1B2C3D"), QStringLiteral("elsewhere"), 5);

    const std::array<int, 2> told = takeBack();

    EXPECT_EQ(told, (std::array<int, 2>{2, 1}));
    EXPECT_EQ(names(roll().items()),
              (QStringList{QStringLiteral("first"), QStringLiteral("newer"), QStringLiteral("older")}));
    EXPECT_EQ(names(roll().dazadUdizsItems()), QStringList{QStringLiteral("kept DazadUdiz")});
    EXPECT_EQ(records(), 5) << "saved as they came";
    EXPECT_EQ(sqlite(rollPath(), QStringLiteral("SELECT count(*) FROM sequence WHERE foldername = '0A1B2C3D';")),
              QStringList{QStringLiteral("1")});
    EXPECT_FALSE(QFileInfo::exists(keptFolder()));
    EXPECT_EQ(log().count(QStringLiteral("4 shots kept at the last run are back in the roll")), 1);
}

// A stop at any moment (a quit) takes in what is ready and leaves the rest kept: the next start has every shot once.
TEST_F(KeptShotsTakeBackTest, AStopLeavesWhatWasNotTakenInKeptForTheNextStart)
{
    const QString front = roll().currentSnapshotsSequence()->foldername();
    constexpr int kept = 12;
    for (int i = 0; i < kept; ++i)
        keep(QStringLiteral("Snapshots"), front, QStringLiteral("kept %1").arg(i), 100 - i);

    {
        inkora::KeptShotsTakeBack stopped(roll(), {}, {});
        stopped.start();
        stopped.stop(std::chrono::milliseconds(0));
        EXPECT_FALSE(stopped.isRunning());
        platform::waitForGlobalQueue(); // the file at hand is done, and nothing more
        drainMainQueue();
    }
    EXPECT_EQ(records() + keptFiles().size(), kept + 1) << "each either taken in or still kept";

    MRKOPersistentData::resetShared(); // the next start
    settleWrites();
    EXPECT_EQ(roll().items().size(), size_t(kept + 1));
    EXPECT_EQ(records(), kept + 1);
    EXPECT_TRUE(keptFiles().isEmpty());
}

// A shot this run kept (its file could not be written) is this run's to write: the take-back leaves it where it is.
TEST_F(KeptShotsTakeBackTest, AShotThisRunKeptIsLeftToThisRun)
{
    const QString front = roll().currentSnapshotsSequence()->foldername();
    keep(QStringLiteral("Snapshots"), front, QStringLiteral("last run's"), 10);
    const QString ours = keep(QStringLiteral("Snapshots"), front, QStringLiteral("this run's"), 1);

    (void)takeBack([&](const QString &kept) { return kept == ours; });

    EXPECT_EQ(names(roll().items()), (QStringList{QStringLiteral("first"), QStringLiteral("last run's")}));
    EXPECT_EQ(keptFiles(), QStringList{ours});
}

// A shot whose write has just failed is kept before the main thread hears of it: a take-back coming upon its kept file
// in that moment leaves it to this run, whose record holds it, rather than record it a second time.
TEST_F(KeptShotsTakeBackTest, AShotKeptThisMomentIsThisRunsBeforeItsFailureIsNoted)
{
    const QString front = roll().currentSnapshotsSequence()->foldername();
    ASSERT_TRUE(QDir(dataFolder() + QStringLiteral("/Snapshots/") + front).removeRecursively());
    const QString blocker = writeFile(QStringLiteral("data/com.Inkora.Inkora/Snapshots/") + front, "in the way");
    log().expectWarning(QStringLiteral("cannot write"));
    log().expectWarning(QStringLiteral("Error creating folder"));
    log().expectWarning(QStringLiteral("could not be written"));
    log().expectWarning(QStringLiteral("makePrivateFolder"));

    (void)roll().addSnapshotForSequenceType(smallShot(QStringLiteral("second")), 0);
    // The main queue is not run here: the write's end waits on it.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (keptFiles().isEmpty() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(keptFiles().size(), 1);
    ASSERT_TRUE(roll().unwrittenShots().empty()) << "not noted yet";
    EXPECT_TRUE(roll().isKeptByThisRun(keptFiles().first()));

    settleWrites();
    ASSERT_EQ(roll().unwrittenShots().size(), 1u);
    EXPECT_TRUE(roll().isKeptByThisRun(keptFiles().value(0)));
    ASSERT_TRUE(QFile::remove(blocker)); // room again: the shot is written at the next save, once
    (void)takeBack([](const QString &kept) { return roll().isKeptByThisRun(kept); });
    EXPECT_TRUE(roll().saveAction());
    settleWrites();
    EXPECT_EQ(names(roll().items()), (QStringList{QStringLiteral("second"), QStringLiteral("first")}));
    EXPECT_EQ(records(), 2);
    EXPECT_TRUE(keptFiles().isEmpty());
}

// Shots that come back once the browser's manager counted the roll count too: the next shot's name follows them.
TEST_F(KeptShotsTakeBackTest, TheNextShotIsNamedAfterTheShotsThatCameBack)
{
    const QString front = roll().currentSnapshotsSequence()->foldername();
    keep(QStringLiteral("Snapshots"), front, QStringLiteral("Snapshot 2"), 10);
    keep(QStringLiteral("Snapshots"), front, QStringLiteral("Snapshot 3"), 5);
    MRKOSnapshotManager::resetShared(); // the next start, its take-back under way as the manager counts
    MRKOPersistentData::resetShared();
    MRKOSnapshotManager &manager = MRKOSnapshotManager::sharedSnapshotManager();
    ASSERT_EQ(manager.snapshotName(), QStringLiteral("Snapshot 2"));

    settleWrites();

    EXPECT_EQ(roll().items().size(), 3u);
    EXPECT_EQ(manager.snapshotName(), QStringLiteral("Snapshot 4"));
}

} // namespace
