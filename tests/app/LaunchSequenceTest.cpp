#include "app/LaunchSequence.h"

#include "app/AppDelegate.h"
#include "app/LaunchNotices.h"
#include "app/MRKOOne.h"
#include "app/QuitOnSignal.h"
#include "app/QuitSafeAlerts.h"
#include "foundation/MRKOUtils.h"
#include "platform/Defaults.h"
#include "platform/Dispatch.h"
#include "platform/fake/FakeAlerts.h"
#include "snapshots/MRKOPersistentData.h"
#include "snapshots/MRKOSnapshot.h"
#include "snapshots/MRKOSnapshotManager.h"
#include "snapshots/Sequence.h"
#include "tests/app/DelegateHelperFixture.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QEventLoop>
#include <QFile>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <utility>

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

namespace {

/// Every thread of the global queue held by a block of its own until released, at the latest after `atMost`, so that
/// what is queued behind them waits.
class HeldGlobalQueue final
{
public:
    explicit HeldGlobalQueue(std::chrono::seconds atMost) : m_releaser([this, atMost] { waitAndRelease(atMost); })
    {
        const int threads = std::max(2, QThread::idealThreadCount()); // as many as the queue runs at once
        for (int i = 0; i < threads; ++i)
            platform::DispatchQueue::global().async([this] {
                ++m_holding;
                waitForRelease();
                --m_holding;
            });
        EXPECT_TRUE(QTest::qWaitFor([&] { return m_holding == threads; }, 10000));
    }
    ~HeldGlobalQueue()
    {
        release();
        m_releaser.join();
        while (m_holding > 0)
            std::this_thread::yield();
    }
    HeldGlobalQueue(const HeldGlobalQueue &) = delete;
    HeldGlobalQueue &operator=(const HeldGlobalQueue &) = delete;

    void release()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_released = true;
        }
        m_change.notify_all();
    }
    [[nodiscard]] bool released()
    {
        const std::lock_guard lock(m_mutex);
        return m_released;
    }

private:
    void waitForRelease()
    {
        std::unique_lock lock(m_mutex);
        m_change.wait(lock, [this] { return m_released; });
    }
    void waitAndRelease(std::chrono::seconds atMost)
    {
        {
            std::unique_lock lock(m_mutex);
            if (m_change.wait_for(lock, atMost, [this] { return m_released; }))
                return;
        }
        release();
    }

    std::mutex m_mutex;
    std::condition_variable m_change;
    bool m_released = false;
    std::atomic<int> m_holding = 0;
    std::thread m_releaser;
};

} // namespace

// Shots the disk cannot take yet (their sequence folder is a file in the way), at the quit, with the program's own
// alerts over the test's.
class QuitWithUnwrittenShotsTest : public LaunchSequenceTest
{
protected:
    void SetUp() override
    {
        LaunchSequenceTest::SetUp();
        inkora::QuitSafeAlerts::install();
        (void)MRKOSnapshotManager::sharedSnapshotManager(); // the stores are open
        roll().addSnapshotForSequenceType(shot(QStringLiteral("first")), 0);
        settle();
        const QString folder =
            dataFolder() + QStringLiteral("/Snapshots/") + roll().currentSnapshotsSequence()->foldername();
        ASSERT_TRUE(QDir(folder).removeRecursively());
        block(folder);
        for (const char *line : {"cannot write", "Error creating folder", "could not be written", "makePrivateFolder"})
            log().expectWarning(QString::fromLatin1(line));
        roll().addSnapshotForSequenceType(shot(QStringLiteral("second")), 0);
        roll().addSnapshotForSequenceType(shot(QStringLiteral("third")), 0);
        settle();
        ASSERT_EQ(roll().unwrittenShots().size(), 2u);
        fakes().alerts->alerts.clear();
    }

    static MRKOPersistentData &roll() { return MRKOPersistentData::sharedData(); }
    static QString dataFolder() { return qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/com.Inkora.Inkora"); }
    static QString keptFolder()
    {
        return qEnvironmentVariable("XDG_CACHE_HOME") + QStringLiteral("/com.Inkora.Inkora/Kept at quit");
    }
    static void block(const QString &path)
    {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("in the way");
    }
    static std::shared_ptr<MRKOSnapshot> shot(const QString &name)
    {
        QImage screen(160, 100, QImage::Format_RGBA8888_Premultiplied);
        screen.fill(Qt::darkCyan);
        auto snapshot = MRKOSnapshot::snapshotWithLayers({}, screen, QRectF(0, 0, 80, 50), 0);
        snapshot->setName(name);
        return snapshot;
    }
    void settle()
    {
        roll().settlePendingWrites();
        drainMainQueue();
    }
    /// Runs the event loop and `quit` in it: 0 when it ended the loop, 7 when the program runs on.
    static int runQuit(const std::function<void()> &quit)
    {
        QTimer first;
        first.setSingleShot(true);
        QObject::connect(&first, &QTimer::timeout, [&quit] {
            quit();
            // An event loop started once the application's loop was told to end ends at once.
            QEventLoop probe;
            QTimer::singleShot(0, &probe, [&probe] { probe.exit(1); });
            if (probe.exec() == 1)
                QCoreApplication::exit(7);
        });
        first.start(0);
        return QApplication::exec();
    }
    static int keptFiles()
    {
        int count = 0;
        QDirIterator it(keptFolder(), {QStringLiteral("*.iksnapshot")}, QDir::Files, QDirIterator::Subdirectories);
        for (; it.hasNext(); it.next())
            ++count;
        return count;
    }
};

// The quit command asks, naming how many shots are not saved; Cancel keeps the program and the shots. Quitting
// anyway keeps them where there is room.
TEST_F(QuitWithUnwrittenShotsTest, TheUsersQuitAsksNamingHowManyAndCancelKeepsTheProgramAndTheShots)
{
    fakes().alerts->answer = platform::Alerts::kFirstButton + 1; // Cancel

    EXPECT_EQ(runQuit([&] { launch().terminate(); }), 7) << "the program runs on";

    ASSERT_EQ(fakes().alerts->alerts.size(), 1);
    EXPECT_EQ(fakes().alerts->alerts.first().message, QStringLiteral("2 snapshots are not saved yet. Quit anyway?"));
    EXPECT_EQ(fakes().alerts->alerts.first().buttons,
              (QStringList{QStringLiteral("Quit anyway"), QStringLiteral("Cancel")}));
    EXPECT_FALSE(inkora::QuitSafeAlerts::isQuitting());
    EXPECT_FALSE(inkora::isQuitUnderWay()) << "a signal now ends a stuck program again";
    EXPECT_EQ(roll().unwrittenShots().size(), 2u);

    fakes().alerts->answer = platform::Alerts::kFirstButton; // Quit anyway
    EXPECT_EQ(runQuit([&] { launch().terminate(); }), 0);
    EXPECT_TRUE(inkora::isQuitUnderWay()) << "no signal cuts it short";
    launch().applicationWillTerminate(); // as the end of the event loop runs it

    EXPECT_EQ(fakes().alerts->alerts.size(), 2);
    EXPECT_EQ(keptFiles(), 2) << "kept where there is room";
    EXPECT_TRUE(fakes().alerts->errors.isEmpty());
}

// The quit asks at once: the shots are written again in the background, and the question does not wait for them.
TEST_F(QuitWithUnwrittenShotsTest, TheUsersQuitAsksWithoutWaitingForTheShotsBeingWrittenAgain)
{
    HeldGlobalQueue held(std::chrono::seconds(10));
    bool askedWhileHeld = false;
    fakes().alerts->whileOpen = [&] {
        askedWhileHeld = !held.released();
        held.release();
    };
    fakes().alerts->answer = platform::Alerts::kFirstButton + 1; // Cancel

    EXPECT_EQ(runQuit([&] { launch().terminate(); }), 7);

    EXPECT_TRUE(askedWhileHeld) << "the question waited for the writes";
    ASSERT_EQ(fakes().alerts->alerts.size(), 1);
    EXPECT_EQ(fakes().alerts->alerts.first().message, QStringLiteral("2 snapshots are not saved yet. Quit anyway?"));
    settle();
    EXPECT_EQ(roll().unwrittenShots().size(), 2u) << "written again, and kept while the disk cannot take them";
    EXPECT_EQ(fakes().alerts->alerts.size(), 1);
}

// A signal's quit asks nothing; with no room anywhere (the cache emptied and then refusing) the shots are lost, and
// the next start tells how many and why.
TEST_F(QuitWithUnwrittenShotsTest, AQuitNobodyCanAnswerAsksNothingAndTheNextStartTellsHowManyShotsWereLost)
{
    ASSERT_TRUE(QDir(keptFolder()).removeRecursively());
    block(keptFolder());
    log().expectWarning(QStringLiteral("they are lost"));
    log().expectWarning(QStringLiteral("is shown at the next start"));

    EXPECT_EQ(runQuit([&] { launch().terminateWithoutAsking(); }), 0);
    launch().applicationWillTerminate();

    EXPECT_TRUE(fakes().alerts->alerts.isEmpty());
    EXPECT_TRUE(fakes().alerts->errors.isEmpty());

    // The next start
    inkora::QuitSafeAlerts::forgetQuitting();
    MRKOUtils::userDefaults().reload();
    inkora::LaunchNotices::presentAtLaunch();

    ASSERT_EQ(fakes().alerts->errors.size(), 1);
    EXPECT_EQ(fakes().alerts->errors.first().description,
              QStringLiteral("2 snapshots could not be saved before Inkora quit and are lost."));
    EXPECT_FALSE(fakes().alerts->errors.first().failureReason.isEmpty());
}

// A try of the user's quit that fails only once the quit has saved (the writes held up until then) is one of the shots
// kept at quit: the quit counted it, and nothing tells of it again.
TEST_F(QuitWithUnwrittenShotsTest, ATryThatFailsAfterTheQuitHasSavedIsKeptWithTheOthersAndNotToldAgain)
{
    fakes().alerts->answer = platform::Alerts::kFirstButton; // Quit anyway
    {
        HeldGlobalQueue held(std::chrono::seconds(60));
        EXPECT_EQ(runQuit([&] { launch().terminate(); }), 0);
        launch().applicationWillTerminate();
    }
    settle(); // the tries end now, after the quit's save

    ASSERT_EQ(fakes().alerts->alerts.size(), 1) << "the question alone";
    EXPECT_EQ(fakes().alerts->alerts.first().message, QStringLiteral("2 snapshots are not saved yet. Quit anyway?"));
    EXPECT_TRUE(fakes().alerts->errors.isEmpty());
    EXPECT_EQ(keptFiles(), 2);
}

// A shot whose first write fails while the quit asks is not told over the question, which counts it as not saved: its
// write had not ended. Cancel tells it once the question is gone; after "Quit anyway" it is kept with the others and
// told no more.
TEST_F(QuitWithUnwrittenShotsTest, AShotThatFailsWhileTheQuitAsksIsToldOnlyWhenTheQuitIsCancelled)
{
    // The shot's write waits behind the held queue and fails while the question is open, whose loop records it.
    const auto quitWithAShotFailingWhileAsked = [&](const QString &name, int answer) {
        HeldGlobalQueue held(std::chrono::seconds(60));
        roll().addSnapshotForSequenceType(shot(name), 0);
        qsizetype whileAsked = -1;
        bool opened = false;
        fakes().alerts->whileOpen = [&] {
            if (std::exchange(opened, true))
                return;
            held.release();
            settle();
            whileAsked = fakes().alerts->alerts.size();
        };
        fakes().alerts->answer = answer;
        const qsizetype before = fakes().alerts->alerts.size();
        const int ended = runQuit([&] { launch().terminate(); });
        fakes().alerts->whileOpen = nullptr;
        EXPECT_EQ(whileAsked, before + 1) << "nothing stood over the question";
        return ended;
    };

    EXPECT_EQ(quitWithAShotFailingWhileAsked(QStringLiteral("fourth"), platform::Alerts::kFirstButton + 1), 7);
    drainMainQueue();
    ASSERT_EQ(fakes().alerts->alerts.size(), 2);
    EXPECT_EQ(fakes().alerts->alerts.at(0).message, QStringLiteral("3 snapshots are not saved yet. Quit anyway?"));
    EXPECT_EQ(fakes().alerts->alerts.at(1).message, QStringLiteral("The snapshot “fourth” could not be saved."));
    EXPECT_EQ(roll().unwrittenShots().size(), 3u);

    EXPECT_EQ(quitWithAShotFailingWhileAsked(QStringLiteral("fifth"), platform::Alerts::kFirstButton), 0);
    launch().applicationWillTerminate();
    settle();
    ASSERT_EQ(fakes().alerts->alerts.size(), 3);
    EXPECT_EQ(fakes().alerts->alerts.at(2).message, QStringLiteral("4 snapshots are not saved yet. Quit anyway?"));
    EXPECT_TRUE(fakes().alerts->errors.isEmpty());
    EXPECT_EQ(keptFiles(), 4);
}
