#include "platform/TrashMover.h"

#include "tests/support/HangingFileSystem.h"
#include "tests/support/InkoraFixture.h"
#include "tests/support/WaitFor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

namespace {

class TrashMoverTest : public InkoraFixture
{
protected:
    void TearDown() override
    {
        qunsetenv(platform::TrashMover::kEndsEnvironment);
        InkoraFixture::TearDown();
    }

    [[nodiscard]] QString trash() const { return home() + QStringLiteral("/data/Trash"); }
    /// Sets where the children started from now on end or stop (kEndsEnvironment), empties the trash and makes the
    /// file "a.iksnapshot" to move; its path.
    QString fileForChildrenThat(const char *end)
    {
        qputenv(platform::TrashMover::kEndsEnvironment, end); // the child reads it as it starts
        QDir(trash()).removeRecursively();
        return makeFile(QStringLiteral("a.iksnapshot"));
    }
    QString makeFile(const QString &name)
    {
        const QString path = home() + QStringLiteral("/data/com.Inkora.Inkora/") + name;
        EXPECT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("shot");
        return path;
    }
};

// The child moves as the program itself would, one move after another, and tells why it refused one.
TEST_F(TrashMoverTest, TheChildMovesIntoTheTrashAndTellsARefusal)
{
    platform::TrashMover mover;
    const QString first = makeFile(QStringLiteral("a.iksnapshot"));
    const QString second = makeFile(QStringLiteral("b.iksnapshot"));

    const std::optional<platform::TrashMove> moved =
        mover.move(first, QStringLiteral("Board.iksnapshot"), std::chrono::seconds(30));
    ASSERT_TRUE(moved.has_value());
    EXPECT_TRUE(moved->isMoved()) << qPrintable(moved->failure);
    EXPECT_EQ(moved->trashedPath, trash() + QStringLiteral("/files/Board.iksnapshot"));
    EXPECT_FALSE(QFileInfo::exists(first));

    const std::optional<platform::TrashMove> refused =
        mover.move(second, QStringLiteral("bad/name"), std::chrono::seconds(30));
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->outcome, platform::TrashMove::Outcome::Refused);
    EXPECT_TRUE(refused->failure.contains(QStringLiteral("is no name for the trash"))) << qPrintable(refused->failure);
    EXPECT_TRUE(QFileInfo::exists(second));

    const std::optional<platform::TrashMove> missing =
        mover.move(first, QStringLiteral("Board.iksnapshot"), std::chrono::seconds(30));
    ASSERT_TRUE(missing.has_value());
    EXPECT_EQ(missing->outcome, platform::TrashMove::Outcome::Missing);
}

// A trash on a file system that never answers: the move gives up at its bound, so do the moves after it, and the
// mover's end waits for nothing, though its child is stuck in the file system. The bound runs once the child has
// started, however long a loaded machine takes to start it; the test waits for the child to reach the file system.
TEST_F(TrashMoverTest, ATrashThatNeverAnswersHoldsNoMoveBeyondItsBoundNorTheMoversEnd)
{
    QString why;
    ASSERT_TRUE(HangingFileSystem::privateMounts(&why)) << qPrintable(why);
    HangingFileSystem hanging(trash());
    ASSERT_TRUE(hanging.isMounted()) << qPrintable(hanging.failure());
    const QString file = makeFile(QStringLiteral("a.iksnapshot"));
    {
        platform::TrashMover mover;
        EXPECT_FALSE(mover.move(file, QStringLiteral("Board.iksnapshot"), std::chrono::milliseconds(500)));
        EXPECT_TRUE(waitFor([&] { return hanging.heldRequests() > 0; })) << "the child waits in the file system";
        EXPECT_FALSE(mover.move(file, QStringLiteral("Board.iksnapshot"), std::chrono::minutes(1)))
            << "nor does the next wait";
    } // a mover that waited for its child would wait here for as long as the file system does: for ever
    EXPECT_TRUE(QFileInfo::exists(file));
    EXPECT_EQ(hanging.mainThreadRequests(), 0);
    hanging.end();
}

// A child that ends without an answer, as one the system kills: the file's place tells whether it moved, and the next
// move starts another child.
TEST_F(TrashMoverTest, AChildThatEndsUnaskedHasMovedTheFileWhenItIsGone)
{
    struct Row
    {
        const char *ends;
        platform::TrashMove::Outcome outcome;
        bool there;
    };
    const Row rows[] = {{"after-move", platform::TrashMove::Outcome::Moved, false},
                        {"before-move", platform::TrashMove::Outcome::Interrupted, true}};
    const auto unset = qScopeGuard([] { qunsetenv(platform::TrashMover::kEndsEnvironment); });
    for (const Row &row : rows) {
        SCOPED_TRACE(row.ends);
        qputenv(platform::TrashMover::kEndsEnvironment, row.ends); // the child reads it as it starts
        platform::TrashMover mover;
        for (const QString &name : {QStringLiteral("a.iksnapshot"), QStringLiteral("b.iksnapshot")}) {
            const QString file = makeFile(name);

            const std::optional<platform::TrashMove> moved =
                mover.move(file, QStringLiteral("Board.iksnapshot"), std::chrono::minutes(1));

            ASSERT_TRUE(moved.has_value());
            EXPECT_EQ(moved->outcome, row.outcome) << qPrintable(moved->failure);
            EXPECT_EQ(QFileInfo::exists(file), row.there);
            if (row.there) {
                EXPECT_EQ(moved->failure,
                          QStringLiteral("the process that moves files to the trash ended unexpectedly"));
                ASSERT_TRUE(QFile::remove(file));
            }
        }
    }
    EXPECT_EQ(QDir(trash() + QStringLiteral("/files")).entryList(QDir::Files).size(), 2) << "one for each child";
}

// A child that does not answer by the bound, stopped as one held up by the system: the file's place tells. Gone, the
// trash has it and the move is Moved, and the next move starts another child; still there, the move may yet happen,
// and once the child is let go it is known to be able to take the file no more as soon as it has ended.
TEST_F(TrashMoverTest, AMoveNotAnsweredByItsBoundIsMovedWhenTheFileIsGone)
{
    struct Row
    {
        const char *stops;
        bool moved;
    };
    const Row rows[] = {{"stops-after-move", true}, {"stops-before-move", false}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.stops);
        const QString file = fileForChildrenThat(row.stops);
        {
            platform::TrashMover mover;

            const std::optional<platform::TrashMove> moved =
                mover.move(file, QStringLiteral("Board.iksnapshot"), platform::TrashMover::kAnswersWithin);

            EXPECT_EQ(moved.has_value(), row.moved);
            EXPECT_EQ(moved && moved->isMoved(), row.moved);
            EXPECT_EQ(QFileInfo::exists(file), !row.moved);
            EXPECT_EQ(QFileInfo::exists(trash() + QStringLiteral("/files/Board.iksnapshot")), row.moved);
            if (row.moved) {
                qunsetenv(platform::TrashMover::kEndsEnvironment);
                const QString next = makeFile(QStringLiteral("b.iksnapshot"));
                const std::optional<platform::TrashMove> again =
                    mover.move(next, QStringLiteral("Next.iksnapshot"), std::chrono::minutes(1));
                ASSERT_TRUE(again.has_value()) << "another child answers";
                EXPECT_TRUE(again->isMoved()) << qPrintable(again->failure);
            }
        }
        EXPECT_TRUE(waitFor([&] { return !platform::TrashMover::mayStillMove(file); }))
            << "a child killed while stopped ends";
        if (!row.moved)
            ASSERT_TRUE(QFile::remove(file));
    }
}

// A child ended between the move's record in the trash and its rename, by the system (killed) or by its mover once it
// did not answer by the bound (stopped, then killed as the mover ends), leaves the file in its place: the record it
// made goes too, so that the trash lists no file it does not hold.
TEST_F(TrashMoverTest, AChildEndedBetweenItsRecordAndItsRenameLeavesNoRecordBehind)
{
    const struct
    {
        const char *ends;
        std::chrono::milliseconds bound;
        bool answered;
    } rows[] = {
        {"after-record", std::chrono::minutes(1), true},
        {"stops-after-record", platform::TrashMover::kAnswersWithin, false},
    };
    const auto records = [this] { return QDir(trash() + QStringLiteral("/info")).entryList(QDir::Files); };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.ends);
        const QString file = fileForChildrenThat(row.ends);
        {
            platform::TrashMover mover;

            const std::optional<platform::TrashMove> moved =
                mover.move(file, QStringLiteral("Board.iksnapshot"), row.bound);

            ASSERT_EQ(moved.has_value(), row.answered);
            if (moved)
                EXPECT_EQ(moved->outcome, platform::TrashMove::Outcome::Interrupted) << qPrintable(moved->failure);
        }
        EXPECT_TRUE(waitFor([&] { return !platform::TrashMover::mayStillMove(file); })) << "the child has ended";

        EXPECT_TRUE(waitFor([&] { return records().isEmpty(); })) << qPrintable(records().join(QLatin1Char(' ')));
        EXPECT_TRUE(QFileInfo::exists(file));
        EXPECT_TRUE(QDir(trash() + QStringLiteral("/files")).isEmpty());
        ASSERT_TRUE(QFile::remove(file));
    }
}

} // namespace
