#include "foundation/LeftSaveFiles.h"

#include "foundation/AppFolders.h"
#include "tests/support/InkoraFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

namespace {

class LeftSaveFilesTest : public InkoraFixture
{
};

// A kill in the middle of a save leaves a new file beside the one it saved: the start removes those of ended runs from
// the data, cache and settings folders and the program's folders in them, a linked one among them, and leaves a
// running run's and the user's files.
TEST_F(LeftSaveFilesTest, TheNewFilesOfEndedRunsGoFromTheProgramsFoldersAndNothingElse)
{
    const QString support = inkora::AppFolders::applicationSupportDir();
    const QString cache = home() + "/cache/com.Inkora.Inkora";
    const QString settings = home() + "/config/com.Inkora.Inkora";
    // DazadUdizs kept on a bigger disk, linked in its place.
    ASSERT_TRUE(QDir().mkpath(home() + "/bigger"));
    ASSERT_TRUE(QFile::link(home() + "/bigger", support + "/DazadUdizs"));
    const QStringList folders = {support,
                                 support + "/Snapshots/F1",
                                 support + "/DazadUdizs/F2",
                                 support + "/Presets/Shortcuts",
                                 cache + "/Kept at quit/Snapshots/F1",
                                 cache + "/Snapshots/F1",
                                 settings};
    const QString ended = ".shot.iksnapshot.inkora-4194305-1-aB3dE9.tmp";
    const QString running = QString(".shot.iksnapshot.inkora-%1-0-aB3dE9.tmp").arg(::getppid());
    for (const QString &folder : folders) {
        ASSERT_TRUE(QDir().mkpath(folder));
        for (const QString &name : {ended, running, QString("shot.iksnapshot")})
            ASSERT_TRUE(QFile(folder + "/" + name).open(QIODevice::WriteOnly));
    }

    inkora::LeftSaveFiles::removeFromProgramsFolders();

    for (const QString &folder : folders) {
        SCOPED_TRACE(qPrintable(folder));
        EXPECT_FALSE(QFileInfo::exists(folder + "/" + ended));
        EXPECT_TRUE(QFileInfo::exists(folder + "/" + running));
        EXPECT_TRUE(QFileInfo::exists(folder + "/shot.iksnapshot"));
    }
}

} // namespace
