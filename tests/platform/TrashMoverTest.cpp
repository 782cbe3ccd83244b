#include "platform/TrashMover.h"

#include "tests/support/HangingFileSystem.h"
#include "tests/support/InkoraFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <sched.h>
#include <sys/mount.h>

namespace {

class TrashMoverTest : public InkoraFixture
{
protected:
    [[nodiscard]] QString trash() const { return home() + QStringLiteral("/data/Trash"); }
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
// mover's end waits for nothing, though its child is stuck in the file system.
TEST_F(TrashMoverTest, ATrashThatNeverAnswersHoldsNoMoveBeyondItsBoundNorTheMoversEnd)
{
    ASSERT_EQ(::unshare(CLONE_NEWNS), 0) << std::strerror(errno);
    ASSERT_EQ(::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr), 0) << std::strerror(errno);
    HangingFileSystem hanging(trash());
    ASSERT_TRUE(hanging.isMounted()) << qPrintable(hanging.failure());
    const QString file = makeFile(QStringLiteral("a.iksnapshot"));
    {
        platform::TrashMover mover;
        EXPECT_FALSE(mover.move(file, QStringLiteral("Board.iksnapshot"), std::chrono::milliseconds(500)));
        EXPECT_GT(hanging.heldRequests(), 0) << "the child waits in the file system";
        EXPECT_FALSE(mover.move(file, QStringLiteral("Board.iksnapshot"), std::chrono::seconds(30)))
            << "nor does the next wait";
    } // a mover that waited for its child would wait here for as long as the file system does: for ever
    EXPECT_TRUE(QFileInfo::exists(file));
    hanging.end();
}

} // namespace
