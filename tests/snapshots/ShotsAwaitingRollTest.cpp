#include "snapshots/ShotsAwaitingRoll.h"

#include "platform/Dispatch.h"
#include "platform/fake/FakeAlerts.h"
#include "snapshots/MRKOPersistentData.h"
#include "snapshots/SnapInfo.h"
#include "tests/snapshots/FullDisk.h"
#include "tests/snapshots/SnapshotsFixture.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <memory>

namespace {

// The data folder full at the roll's first use: its store cannot be made.
class ShotsAwaitingRollTest : public SnapshotsFixture
{
protected:
    static MRKOPersistentData &roll() { return MRKOPersistentData::sharedData(); }

    void SetUp() override
    {
        SnapshotsFixture::SetUp();
        log().expectWarning(QStringLiteral("Unresolved error of the"));
        log().expectWarning(QStringLiteral("Sequence can't be nil"));
        m_disk = std::make_unique<FullDisk>();
        m_disk->setFull(true);
        ASSERT_EQ(roll().managedObjectContext(), nullptr);
    }
    void TearDown() override
    {
        MRKOPersistentData::resetShared(); // its connection goes before the full disk does
        m_disk.reset();
        SnapshotsFixture::TearDown();
    }
    /// The roll as the next start finds it, with room.
    void startAgainWithRoom()
    {
        MRKOPersistentData::resetShared();
        m_disk->setFull(false);
        fakes().alerts->errors.clear();
        fakes().alerts->alerts.clear();
        ASSERT_NE(roll().managedObjectContext(), nullptr);
        settleWrites();
    }

    std::unique_ptr<FullDisk> m_disk;
};

// Shots taken while the roll cannot be made are kept at once, told once (at the roll's first use, not at each shot nor
// at the quit), counted by the quit's question, and back in the roll at the next start with room.
TEST_F(ShotsAwaitingRollTest, ShotsAreKeptAtOnceCountedAtTheQuitAndBackAtTheNextStart)
{
    EXPECT_EQ(roll().addSnapshotForSequenceType(smallShot(QStringLiteral("first")), 0), nullptr);
    EXPECT_EQ(roll().addSnapshotForSequenceType(smallShot(QStringLiteral("second")), 0), nullptr);
    EXPECT_EQ(roll().addSnapshotForSequenceType(smallShot(QStringLiteral("drawn"), true), 1), nullptr);
    settleWrites();
    EXPECT_EQ(keptFiles().size(), 3) << "kept before any quit";
    ASSERT_EQ(fakes().alerts->errors.size(), 1) << "told once, at the roll's first use";
    fakes().alerts->errors.clear();

    fakes().alerts->answer = platform::Alerts::kFirstButton + 1; // Cancel
    EXPECT_FALSE(roll().applicationShouldTerminate());
    ASSERT_EQ(fakes().alerts->alerts.size(), 1);
    EXPECT_EQ(fakes().alerts->alerts.first().message, QStringLiteral("3 snapshots are not saved yet. Quit anyway?"));
    EXPECT_TRUE(fakes().alerts->alerts.first().informativeText.contains(QStringLiteral("the next start brings them "
                                                                                       "back")))
        << qPrintable(fakes().alerts->alerts.first().informativeText);
    roll().saveAtQuit();
    EXPECT_TRUE(fakes().alerts->errors.isEmpty()) << "nothing lost, nothing told again";

    startAgainWithRoom();
    EXPECT_EQ(names(roll().items()), (QStringList{QStringLiteral("second"), QStringLiteral("first")}));
    EXPECT_EQ(names(roll().dazadUdizsItems()), QStringList{QStringLiteral("drawn")});
    EXPECT_TRUE(keptFiles().isEmpty());
    EXPECT_EQ(records(), 3);
}

// The roll is tried again at each shot: once there is room, the shot lands in it, in the sequence of the one kept
// before, which stays kept until the next start and comes back beside it.
TEST_F(ShotsAwaitingRollTest, TheRollIsTriedAgainAtTheNextShotOnceThereIsRoom)
{
    EXPECT_EQ(roll().addSnapshotForSequenceType(smallShot(QStringLiteral("first")), 0), nullptr);
    settleWrites();
    m_disk->setFull(false);

    EXPECT_NE(roll().addSnapshotForSequenceType(smallShot(QStringLiteral("second")), 0), nullptr);
    settleWrites();
    EXPECT_EQ(names(roll().items()), QStringList{QStringLiteral("second")});
    EXPECT_EQ(records(), 1);
    EXPECT_EQ(keptFiles().size(), 1);
    EXPECT_EQ(fakes().alerts->errors.size(), 1) << "the failure at the first use only";

    startAgainWithRoom();
    EXPECT_EQ(names(roll().items()), (QStringList{QStringLiteral("second"), QStringLiteral("first")}));
    EXPECT_TRUE(keptFiles().isEmpty());
}

// With no room in the cache either, the quit tells how many are lost, and why.
TEST_F(ShotsAwaitingRollTest, AShotThatCannotBeKeptEitherIsToldAsLostAtTheQuit)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(keptFolder()).path()));
    (void)writeFile(QStringLiteral("cache/com.Inkora.Inkora/Kept at quit"), "in the way");
    log().expectWarning(QStringLiteral("it is lost"));
    log().expectWarning(QStringLiteral("makePrivateFolder"));
    EXPECT_EQ(roll().addSnapshotForSequenceType(smallShot(QStringLiteral("first")), 0), nullptr);
    fakes().alerts->errors.clear();

    roll().saveAtQuit();
    ASSERT_EQ(fakes().alerts->errors.size(), 1);
    EXPECT_EQ(fakes().alerts->errors.first().description,
              QStringLiteral("1 snapshot could not be saved before Inkora quit and is lost."));
}

// A shot still being kept holds up neither the quit's question nor the quit, whose deadline it outlives: it counts as
// not kept, and is told as lost. The keep goes on, and the next start finds it.
TEST_F(ShotsAwaitingRollTest, AShotStillBeingKeptHoldsUpNeitherTheQuitsQuestionNorTheQuit)
{
    // Every thread of the background queue held, as by a disk that does not answer: the keep waits behind them. They
    // let go by themselves after a minute, so that a quit that waits for the keep ends, and fails the test.
    std::promise<void> letGo;
    const std::shared_future<void> released = letGo.get_future().share();
    auto releaseOnce = qScopeGuard([&] { letGo.set_value(); });
    const auto holding = std::make_shared<std::atomic<int>>(0);
    const int threads = std::max(2, QThread::idealThreadCount());
    for (int i = 0; i < threads; ++i)
        platform::DispatchQueue::global().async([holding, released] {
            ++*holding;
            (void)released.wait_for(std::chrono::minutes(1));
        });
    ASSERT_TRUE(QTest::qWaitFor([&] { return *holding == threads; }, 60000));
    EXPECT_EQ(roll().addSnapshotForSequenceType(smallShot(QStringLiteral("held")), 0), nullptr);
    fakes().alerts->errors.clear();
    fakes().alerts->answer = platform::Alerts::kFirstButton; // Quit anyway
    log().expectWarning(QStringLiteral("it is lost"));

    ASSERT_TRUE(roll().applicationShouldTerminate());
    roll().saveAtQuit();

    EXPECT_TRUE(keptFiles().isEmpty()) << "the quit did not wait for the keep";
    ASSERT_EQ(fakes().alerts->alerts.size(), 1);
    EXPECT_EQ(fakes().alerts->alerts.first().message, QStringLiteral("1 snapshot is not saved yet. Quit anyway?"));
    EXPECT_TRUE(fakes().alerts->alerts.first().informativeText.contains(QStringLiteral("otherwise it is lost")))
        << qPrintable(fakes().alerts->alerts.first().informativeText);
    ASSERT_EQ(fakes().alerts->errors.size(), 1);
    EXPECT_EQ(fakes().alerts->errors.first().description,
              QStringLiteral("1 snapshot could not be saved before Inkora quit and is lost."));
    EXPECT_EQ(fakes().alerts->errors.first().failureReason,
              QStringLiteral("It was still being written when Inkora quit."));

    letGo.set_value();
    releaseOnce.dismiss();
    settleWrites();
    EXPECT_EQ(keptFiles().size(), 1) << "kept all the same, for the next start";
}

} // namespace
