#include "app/LaunchSequence.h"

#include "app/AppDelegate.h"
#include "app/MRKOOne.h"
#include "foundation/MRKOUtils.h"
#include "platform/Defaults.h"
#include "tests/app/DelegateHelperFixture.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>

// The helper works on a delegate of its own; the asynchronous steps it starts go through that delegate, so these
// tests stay with what the helper does at once.
class LaunchSequenceTest : public DelegateHelperFixture<inkora::LaunchSequence>
{
protected:
    inkora::LaunchSequence &launch() { return helper(); }
    static platform::Defaults &defaults() { return MRKOUtils::userDefaults(); }
};

TEST_F(LaunchSequenceTest, TheLaunchRunsOnceAndAfterTheFirstRunWaitsForTheUserToComeBack)
{
    defaults().setBool(true, QStringLiteral("FirstTimeRun")); // no welcome window
    EXPECT_FALSE(launch().didFinishLaunching());

    launch().applicationDidFinishLaunching();
    EXPECT_TRUE(launch().didFinishLaunching());
    EXPECT_TRUE(launch().observesBecomeActive());
    EXPECT_FALSE(launch().observesUnhide());
    launch().removeBecomeActiveAppNotifications();
    launch().applicationDidFinishLaunching();
    EXPECT_FALSE(launch().observesBecomeActive()) << "the second call does nothing";
    drainMainQueue();
}

TEST_F(LaunchSequenceTest, TheFirstRunShowsTheWelcomeWindowInsteadOfWaitingForTheUser)
{
    EXPECT_TRUE(launch().showWelcomeWindowIfNeeded());
    EXPECT_EQ(launch().welcome(), nullptr) << "it comes a moment later";
    launch().showWelcomeWindow();
    ASSERT_NE(launch().welcome(), nullptr);

    defaults().setBool(true, QStringLiteral("FirstTimeRun"));
    EXPECT_FALSE(launch().showWelcomeWindowIfNeeded());
}

TEST_F(LaunchSequenceTest, AnUnhideIsWatchedThroughTheSameObserverWithoutTheBecomeActive)
{
    launch().setUnhideAppNotifications();
    EXPECT_TRUE(launch().observesUnhide());
    EXPECT_FALSE(launch().observesBecomeActive());

    launch().setBecomeActiveAppNotifications();
    EXPECT_TRUE(launch().observesBecomeActive());
    launch().removeUnhideAppNotifications();
    EXPECT_FALSE(launch().observesUnhide());
    EXPECT_TRUE(launch().observesBecomeActive());
}

TEST_F(LaunchSequenceTest, AQuitWithStoresThatWereNeverOpenedGoesAhead)
{
    EXPECT_EQ(launch().applicationShouldTerminate(), inkora::LaunchSequence::TerminateReply::Now);
}

TEST_F(LaunchSequenceTest, TheLaunchClosesACacheFolderAnOlderVersionLeftOpen)
{
    const QString cache = qEnvironmentVariable("XDG_CACHE_HOME") + QStringLiteral("/com.Inkora.Inkora");
    ASSERT_TRUE(QDir().mkpath(cache));
    ASSERT_EQ(::chmod(QFile::encodeName(cache).constData(), 0755), 0);
    defaults().setBool(true, QStringLiteral("FirstTimeRun"));

    launch().applicationDidFinishLaunching();

    struct stat status = {};
    ASSERT_EQ(::stat(QFile::encodeName(cache).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0700u);
    drainMainQueue();
}
