#include "snapshots/BusyStores.h"

#include "platform/fake/FakeAlerts.h"
#include "snapshots/MRKOPersistentData.h"
#include "snapshots/SnapInfo.h"
#include "tests/snapshots/SnapshotsFixture.h"
#include "tests/snapshots/StoreLock.h"

#include <QDir>

namespace {

class BusyStoresTest : public SnapshotsFixture
{
protected:
    static MRKOPersistentData &roll() { return MRKOPersistentData::sharedData(); }
    /// Every alert and error the user was shown.
    [[nodiscard]] qsizetype told() { return fakes().alerts->errors.size() + fakes().alerts->alerts.size(); }
    /// Runs the tries that fall due within `seconds`, one second at a time.
    void advanceBy(double seconds)
    {
        for (double done = 0; done < seconds; done += 1.0)
            advance(1.0);
    }
};

// Another program holds the roll's store (the sqlite3 shell, in an exclusive transaction) while a shot is taken, at the
// roll's first use or once it is open, longer than a lock is waited for: the store is busy, not damaged. The shot's
// call comes back while the lock is held, the shot is kept meanwhile and nothing is told; the tries go on, and once the
// lock goes the shot lands in the roll beside the shot of before. A lock that lasts is told once, in plain words.
TEST_F(BusyStoresTest, AShotTakenWhileAnotherProgramHoldsTheRollLandsOnceItLetsGo)
{
    const struct
    {
        const char *name;
        bool atFirstUse; // else the roll is open already
        bool lasts;
    } rows[] = {
        {"AtTheFirstUse", true, false},
        {"AtTheFirstUseForLong", true, true},
        {"OnceOpen", false, false},
        {"OnceOpenForLong", false, true},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        MRKOPersistentData::resetShared();
        // A roll of its own: one shot, taken before.
        ASSERT_TRUE(QDir(dataFolder()).removeRecursively() && QDir().mkpath(dataFolder()));
        ASSERT_TRUE(QDir(keptFolder()).removeRecursively());
        fakes().alerts->errors.clear();
        ASSERT_TRUE(roll().addSnapshotForSequenceType(smallShot(QStringLiteral("before")), 0));
        settleWrites();
        ASSERT_EQ(records(), 1);
        if (row.atFirstUse)
            MRKOPersistentData::resetShared(); // the next start finds the store held
        if (row.lasts)
            log().expectWarning(QStringLiteral("BusyStores: another program has used the snapshot stores"));
        StoreLock lock(rollPath());
        ASSERT_TRUE(lock.isHeld());

        const std::shared_ptr<SnapInfo> info = roll().addSnapshotForSequenceType(smallShot(QStringLiteral("held")), 0);
        settleWrites();

        EXPECT_EQ(bool(info), !row.atFirstUse) << "recorded in memory where the roll is open";
        EXPECT_EQ(keptFiles().size(), row.atFirstUse ? 1 : 0) << "kept on disk where it is not";
        advanceBy(row.lasts ? inkora::BusyStores::kToldAfter + 2 * inkora::BusyStores::kTriesEvery
                            : inkora::BusyStores::kFirstTryAfter);
        ASSERT_TRUE(lock.isHeld());
        ASSERT_EQ(told(), row.lasts ? 1 : 0);
        if (row.lasts) {
            const platform::ErrorReport &error = fakes().alerts->errors.front();
            EXPECT_EQ(error.description, QStringLiteral("Your snapshots cannot be saved at the moment."));
            EXPECT_TRUE(error.failureReason.startsWith(QStringLiteral("Another program")))
                << qPrintable(error.failureReason);
        }

        lock.letGo();
        advanceBy(inkora::BusyStores::kTriesEvery);
        settleWrites();

        EXPECT_EQ(records(), 2);
        EXPECT_EQ(names(roll().items()), (QStringList{QStringLiteral("held"), QStringLiteral("before")}));
        EXPECT_TRUE(keptFiles().isEmpty()) << qPrintable(keptFiles().join(QLatin1Char(' ')));
        EXPECT_EQ(told(), row.lasts ? 1 : 0) << "told once at most";
        EXPECT_FALSE(inkora::BusyStores::shared().isBusy());
        EXPECT_EQ(QDir(dataFolder()).entryList({QStringLiteral("*.damaged-*")}, QDir::Files), QStringList())
            << "nothing taken for damage";
    }
    EXPECT_FALSE(log().contains(QStringLiteral("Unresolved error")));
}

} // namespace
