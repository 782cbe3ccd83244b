#include "platform/WorkUnderWay.h"

#include "platform/OwnSaveFile.h"
#include "tests/support/InkoraFixture.h"

#include <QDir>

#include <optional>

using platform::WorkUnderWay;

namespace {

class WorkUnderWayTest : public InkoraFixture
{
};

// The list names what still runs, the oldest first, each thing once however many layers of work name it, and its
// seconds; what has ended is gone from it, and each end counts as the program moving.
TEST_F(WorkUnderWayTest, NamesWhatStillRunsOnceEachAndCountsEachEndAsMoving)
{
    ASSERT_TRUE(WorkUnderWay::underWay().isEmpty());
    std::optional<WorkUnderWay> saving(std::in_place, "Defaults::synchronize", QStringLiteral("/h/settings.plist"));
    std::optional<WorkUnderWay> itsFile(std::in_place, "Defaults::synchronize", QStringLiteral("/h/settings.plist"));
    std::optional<WorkUnderWay> quit(std::in_place, "applicationWillTerminate");
    EXPECT_EQ(WorkUnderWay::underWay(), (QStringList{QStringLiteral("Defaults::synchronize /h/settings.plist (0 s)"),
                                                     QStringLiteral("applicationWillTerminate (0 s)")}));

    const std::uint64_t before = WorkUnderWay::moves();
    saving.reset();
    EXPECT_EQ(WorkUnderWay::moves(), before + 1);
    EXPECT_EQ(WorkUnderWay::underWay().size(), 2) << "its file's write is still under way";
    itsFile.reset();
    quit.reset();
    EXPECT_TRUE(WorkUnderWay::underWay().isEmpty());
    EXPECT_EQ(WorkUnderWay::moves(), before + 3);
    WorkUnderWay::moved();
    EXPECT_EQ(WorkUnderWay::moves(), before + 4);
}

// A file's write is named from its opening to its commit, by the operation that writes and the name it writes; a large
// one counts as moving part by part, on the way to the disk and again as the disk takes it, so that a slow disk that
// writes it is seen to work.
TEST_F(WorkUnderWayTest, AFilesWriteIsNamedUntilCommittedAndMovesPartByPart)
{
    const QString path = home() + QStringLiteral("/shots/Snapshot 1.iksnapshot");
    ASSERT_TRUE(QDir().mkpath(home() + QStringLiteral("/shots")));
    platform::OwnSaveFile file(path, "writeSnapshotToFile");
    ASSERT_TRUE(file.open());
    EXPECT_EQ(WorkUnderWay::underWay(), QStringList{QStringLiteral("writeSnapshotToFile %1 (0 s)").arg(path)});

    const std::uint64_t before = WorkUnderWay::moves();
    ASSERT_TRUE(file.write(QByteArray(4 * 1024 * 1024, 'd')));
    const std::uint64_t written = WorkUnderWay::moves();
    EXPECT_GE(written - before, 16u) << "a part of 256 KiB at a time";
    ASSERT_TRUE(file.commit());
    EXPECT_GE(WorkUnderWay::moves() - written, 15u) << "forced to the disk a part at a time";
    EXPECT_TRUE(WorkUnderWay::underWay().isEmpty());
}

// A write given up before its commit ends its work as it goes.
TEST_F(WorkUnderWayTest, AWriteGivenUpEndsItsWork)
{
    const QString path = home() + QStringLiteral("/list.json");
    {
        platform::OwnSaveFile file(path, "writeList");
        ASSERT_TRUE(file.open());
        ASSERT_TRUE(file.write("half"));
        EXPECT_EQ(WorkUnderWay::underWay().size(), 1);
    }
    EXPECT_TRUE(WorkUnderWay::underWay().isEmpty());
}

} // namespace
