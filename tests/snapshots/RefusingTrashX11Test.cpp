#include "foundation/MRKOUtils.h"
#include "foundation/NSString+Bezier.h"
#include "platform/Defaults.h"
#include "platform/TrashMover.h"
#include "snapshots/MRKOPersistentData.h"
#include "snapshots/MRKOPersistentTrash.h"
#include "snapshots/RemovedShotFiles.h"
#include "snapshots/Sequence.h"
#include "snapshots/SnapInfo.h"
#include "snapshots/StoreContext.h"
#include "tests/snapshots/SnapshotsFixture.h"
#include "tests/support/AccessibleTexts.h"
#include "tests/support/HangingFileSystem.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/Processes.h"
#include "tests/support/Screenshot.h"
#include "tests/support/XcbWindowProbe.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <sched.h>
#include <sys/mount.h>

// The real program with a system trash that refuses every file: a file lies where the trash keeps its records, as a
// trash folder left to another user or a read-only disk refuses them.
class RefusingTrashX11Test : public SnapshotsFixture
{
protected:
    void SetUp() override
    {
        SnapshotsFixture::SetUp();
        platform::Defaults &defaults = MRKOUtils::userDefaults();
        defaults.setBool(true, QStringLiteral("FirstTimeRun"));
        defaults.setBool(true, QStringLiteral("StatusBarIndicationFirstTime")); // no tip at the pointer
        defaults.setInteger(1, QStringLiteral("DissolveModeKey"));              // drawings stay until they are shot
        defaults.setObject(Bezier::base64EncodedString(QStringLiteral("runInkora:,786432,2,0")),
                           QStringLiteral("ShortcutActivate"));
        (void)defaults.flush(); // the program reads the file
        ASSERT_TRUE(m_bus.isRunning());
        m_env = QProcessEnvironment::systemEnvironment();
        m_env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_bus.address());
        AccessibleTexts::prepareProgramEnvironment(m_env);
    }
    void TearDown() override
    {
        if (m_program.state() != QProcess::NotRunning) {
            m_program.kill();
            m_program.waitForFinished(10000);
        }
        SnapshotsFixture::TearDown();
    }

    void start()
    {
        m_output.clear();
        m_program.setProcessEnvironment(m_env);
        m_program.setProcessChannelMode(QProcess::MergedChannels);
        QObject::disconnect(&m_program, &QProcess::readyRead, nullptr, nullptr);
        QObject::connect(&m_program, &QProcess::readyRead, [this] { m_output += m_program.readAll(); });
        m_program.start(QStringLiteral(INKORA_PROGRAM), {});
        ASSERT_TRUE(m_program.waitForStarted(10000));
        ASSERT_TRUE(QTest::qWaitFor([this] { return m_output.contains("finishAppLaunching"); }, 60000))
            << m_output.constData();
    }
    /// SIGTERM, and the program ends by itself within `ms`; how long it took, in milliseconds.
    qint64 terminate(int ms = 60000)
    {
        QElapsedTimer took;
        took.start();
        // Only while it runs: the number of one that has ended is 0, which would signal the test's whole group.
        if (m_program.state() == QProcess::Running && m_program.processId() > 0)
            signalProgram(m_program, SIGTERM);
        EXPECT_TRUE(m_program.waitForFinished(ms)) << "the quit never ended\n" << m_output.constData();
        m_output += m_program.readAll();
        EXPECT_EQ(m_program.exitStatus(), QProcess::NormalExit) << m_output.constData();
        EXPECT_EQ(m_program.exitCode(), 0) << m_output.constData();
        return took.elapsed();
    }
    /// Two shots in the roll, as the program saves them.
    void twoShots()
    {
        MRKOPersistentData &roll = MRKOPersistentData::sharedData();
        for (const char *name : {"Snapshot 1", "Snapshot 2"})
            ASSERT_TRUE(roll.addSnapshotForSequenceType(smallShot(QLatin1String(name)), 0));
        settleWrites();
        ASSERT_EQ(records(), 2);
    }
    /// The newest shot of the roll goes to Recently Deleted, as the panel's Backspace sends it there; its file.
    static QString newestToRecentlyDeleted()
    {
        MRKOPersistentData &roll = MRKOPersistentData::sharedData();
        const std::shared_ptr<SnapInfo> newest = roll.items().front();
        const QString file = newest->snapshotFileURL();
        EXPECT_TRUE(roll.moveSnapshotToTrash(newest));
        roll.finalizeMoveToTrashOrPutBack();
        return file;
    }
    void refuseTrash()
    {
        ASSERT_TRUE(QDir().mkpath(home() + QStringLiteral("/data/Trash")));
        (void)writeFile(QStringLiteral("data/Trash/info"), "not a folder");
    }
    [[nodiscard]] bool panelShows() const
    {
        XcbWindowProbe probe;
        for (const XcbWindowProbe::Window &w : probe.mappedWindowsOfProcess(m_program.processId())) {
            if (w.geometry == kPanel)
                return true;
        }
        return false;
    }
    /// Shows the overlay, and the panel over it.
    void openPanel()
    {
        showAndDraw(m_program, m_output);
        ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("super+s")}));
        ASSERT_TRUE(QTest::qWaitFor([&] { return panelShows(); }, 30000)) << "the panel opens\n"
                                                                          << m_output.constData();
        ASSERT_TRUE(waitUntilStill(kPanel));
    }
    /// Recently Deleted, the first shot, Backspace, "Move to Bin".
    void moveTheFirstShotToTheBin(AccessibleTexts &texts)
    {
        const qint64 pid = m_program.processId();
        ASSERT_NO_FATAL_FAILURE(openPanel());
        ASSERT_TRUE(
            xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(kRecentlyDeleted.x()),
                     QString::number(kRecentlyDeleted.y()), QStringLiteral("click"), QStringLiteral("1")}));
        ASSERT_TRUE(waitUntilStill(kPanel));
        ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(kFirstShot.x()),
                             QString::number(kFirstShot.y()), QStringLiteral("click"), QStringLiteral("1")}));
        ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("BackSpace")}));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return texts.shows(pid, QStringLiteral("Do you want to delete this snapshot?")); }, 30000))
            << m_output.constData();
        ASSERT_TRUE(texts.press(pid, QStringLiteral("Move to Bin")));
    }

    [[nodiscard]] QString binCount() const
    {
        return sqlite(binPath(), QStringLiteral("SELECT count(*) FROM snap_info;")).value(0);
    }

    static constexpr QRect kPanel{0, 700, 1440, 200};   // the whole width of the display, at its bottom
    static constexpr QPoint kRecentlyDeleted{870, 716}; // the third segment of the panel's top bar
    static constexpr QPoint kFirstShot{125, 785};
    static constexpr const char *kTold = "could not be moved to the Bin and stays in Recently Deleted.";

    PrivateBus m_bus;
    QProcessEnvironment m_env;
    QProcess m_program;
    QByteArray m_output;
};

// Recently Deleted, the shot, Backspace, "Move to Bin": the trash refuses, the shot stays in Recently Deleted and the
// user is told once. SIGTERM then ends the program at once with its settings saved, and the next start, with the
// trash refusing still, opens the panel with the shot in it and tells nothing again.
TEST_F(RefusingTrashX11Test, AMoveToTheBinThatTheTrashRefusesKeepsTheShotAndTheQuitEnds)
{
    ASSERT_NO_FATAL_FAILURE(twoShots());
    const QString file = newestToRecentlyDeleted();
    MRKOPersistentData::resetShared(); // the program has the stores to itself
    ASSERT_EQ(binCount(), QStringLiteral("1"));
    ASSERT_NO_FATAL_FAILURE(refuseTrash());
    AccessibleTexts texts(m_bus.address());
    ASSERT_TRUE(texts.isRunning());

    ASSERT_NO_FATAL_FAILURE(start());
    const qint64 pid = m_program.processId();
    ASSERT_NO_FATAL_FAILURE(moveTheFirstShotToTheBin(texts));
    EXPECT_TRUE(QTest::qWaitFor([&] { return texts.shows(pid, QLatin1String(kTold)); }, 30000)) << "the user is told\n"
                                                                                                << m_output.constData();
    EXPECT_TRUE(texts.shows(pid, QStringLiteral("is no folder"))) << "and why";
    EXPECT_EQ(binCount(), QStringLiteral("1"));
    EXPECT_TRUE(QFileInfo::exists(file));

    const qint64 took = terminate();
    ASSERT_EQ(m_program.state(), QProcess::NotRunning);
    std::printf("the quit with a refusing trash took %lld ms\n", static_cast<long long>(took));
    EXPECT_TRUE(m_output.contains("applicationWillTerminate: settings saved")) << m_output.constData();
    EXPECT_EQ(binCount(), QStringLiteral("1"));
    EXPECT_TRUE(QFileInfo::exists(file));

    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(openPanel());
    ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(kRecentlyDeleted.x()),
                         QString::number(kRecentlyDeleted.y()), QStringLiteral("click"), QStringLiteral("1")}));
    ASSERT_TRUE(waitUntilStill(kPanel));
    EXPECT_FALSE(texts.shows(m_program.processId(), QLatin1String(kTold))) << "told once";
    EXPECT_FALSE(m_output.contains("back in Recently Deleted")) << m_output.constData();
    (void)terminate();
    EXPECT_EQ(binCount(), QStringLiteral("1"));
}

// A kill after the shot's record went and before its file did, the trash refusing: the next start finishes the
// listed move in the background, the panel opens, and the shot the trash refused is back in Recently Deleted.
TEST_F(RefusingTrashX11Test, AStartAfterAKillFinishesTheListedMoveAndOpensThePanel)
{
    ASSERT_NO_FATAL_FAILURE(twoShots());
    const QString file = newestToRecentlyDeleted();
    // What the kill leaves: the move listed, the bin's record gone, the file where it was.
    MRKOPersistentTrash &bin = MRKOPersistentTrash::sharedTrash();
    ASSERT_EQ(bin.sequences().size(), 1u);
    ASSERT_TRUE(inkora::RemovedShotFiles::note({{file, QStringLiteral("Snapshot 2.iksnapshot")}}));
    bin.managedObjectContext()->deleteObject(bin.sequences().front());
    bin.setSequences({});
    ASSERT_TRUE(bin.saveAction());
    MRKOPersistentData::resetShared();
    ASSERT_EQ(binCount(), QStringLiteral("0"));
    ASSERT_NO_FATAL_FAILURE(refuseTrash());
    AccessibleTexts texts(m_bus.address());
    ASSERT_TRUE(texts.isRunning());

    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(openPanel());
    ASSERT_TRUE(QTest::qWaitFor([&] { return texts.shows(m_program.processId(), QLatin1String(kTold)); }, 30000))
        << m_output.constData();
    EXPECT_TRUE(texts.shows(m_program.processId(), QStringLiteral("\u201cSnapshot 2\u201d")));
    EXPECT_EQ(binCount(), QStringLiteral("1"));
    EXPECT_TRUE(QFileInfo::exists(file));
    (void)terminate();
    EXPECT_FALSE(QFileInfo::exists(inkora::RemovedShotFiles::listPath())) << "nothing is left to finish";
}

// The real program with a system trash on a file system that stops answering (a network or FUSE file system): the
// trash folder is the mount point of one that answers nothing.
class HangingTrashX11Test : public RefusingTrashX11Test
{
protected:
    void SetUp() override
    {
        RefusingTrashX11Test::SetUp();
        // Mounts of this test's own, gone with its process, which the programs it starts share; scripts/test runs
        // the tests as root.
        ASSERT_EQ(::unshare(CLONE_NEWNS), 0) << "no mount namespace: " << std::strerror(errno);
        ASSERT_EQ(::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr), 0) << std::strerror(errno);
    }
    static constexpr const char *kNotYet = "is not in the Bin yet and stays in Recently Deleted.";
};

// "Move to Bin" with a trash that never answers: the shot stays in Recently Deleted, and once the move's bound is over
// the user is told so, once. SIGTERM then ends the program at once, whatever waits in the file system. The next start,
// with the trash answering again, finishes the move: the shot leaves Recently Deleted for the trash.
TEST_F(HangingTrashX11Test, AMoveToATrashThatDoesNotAnswerKeepsTheShotUntilItIsDoneAndTheQuitEnds)
{
    ASSERT_NO_FATAL_FAILURE(twoShots());
    const QString file = newestToRecentlyDeleted();
    MRKOPersistentData::resetShared(); // the program has the stores to itself
    ASSERT_EQ(binCount(), QStringLiteral("1"));
    HangingFileSystem trash(home() + QStringLiteral("/data/Trash"));
    ASSERT_TRUE(trash.isMounted()) << qPrintable(trash.failure());
    AccessibleTexts texts(m_bus.address());
    ASSERT_TRUE(texts.isRunning());

    ASSERT_NO_FATAL_FAILURE(start());
    const qint64 pid = m_program.processId();
    ASSERT_NO_FATAL_FAILURE(moveTheFirstShotToTheBin(texts));
    ASSERT_TRUE(QTest::qWaitFor([&] { return trash.heldRequests() > 0; }, 30000)) << "the move waits on the trash";
    EXPECT_EQ(binCount(), QStringLiteral("1")) << "still in Recently Deleted";
    EXPECT_TRUE(QTest::qWaitFor([&] { return texts.shows(pid, QLatin1String(kNotYet)); }, 30000))
        << "the user is told\n"
        << m_output.constData();
    EXPECT_TRUE(texts.shows(pid, QStringLiteral("\u201cSnapshot 2\u201d")));
    EXPECT_EQ(binCount(), QStringLiteral("1"));
    EXPECT_TRUE(QFileInfo::exists(file));

    const qint64 took = terminate(20000);
    ASSERT_EQ(m_program.state(), QProcess::NotRunning);
    std::printf("the quit with a trash that does not answer took %lld ms\n", static_cast<long long>(took));
    EXPECT_TRUE(m_output.contains("applicationWillTerminate: settings saved")) << m_output.constData();
    EXPECT_EQ(m_output.count("did not take in time"), 1) << "told once\n" << m_output.constData();
    EXPECT_EQ(binCount(), QStringLiteral("1"));
    EXPECT_TRUE(QFileInfo::exists(file));

    trash.end(); // the trash answers again: its folder below the mount point
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(openPanel());
    EXPECT_TRUE(QTest::qWaitFor([&] { return binCount() == QStringLiteral("0"); }, 30000)) << m_output.constData();
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_TRUE(QFileInfo::exists(home() + QStringLiteral("/data/Trash/files/Snapshot 2.iksnapshot")));
    (void)terminate();
    EXPECT_FALSE(m_output.contains("did not take in time")) << m_output.constData();
    EXPECT_TRUE(m_output.contains("asked for in an earlier run are finished now")) << m_output.constData();
    EXPECT_FALSE(QFileInfo::exists(inkora::RemovedShotFiles::listPath())) << "nothing is left to finish";
}

// A trash mover that moves the file and then fails to answer: it ends unheard, as one the system kills may, or the
// system holds it up (stopped) until the move's bound is over. `unsaid` is the line its end must not bring.
struct UnansweredMove
{
    const char *name;
    const char *ends;
    const char *unsaid;
};

void PrintTo(const UnansweredMove &move, std::ostream *os)
{
    *os << move.name;
}

class UnansweredMoveX11Test : public RefusingTrashX11Test, public testing::WithParamInterface<UnansweredMove>
{
protected:
    void SetUp() override
    {
        RefusingTrashX11Test::SetUp();
        m_env.insert(QLatin1String(platform::TrashMover::kEndsEnvironment), QLatin1String(GetParam().ends));
    }
};

// "Move to Bin", and the file is in the trash though the mover never said so: the shot leaves Recently Deleted as any
// moved shot does, the user is told of no failure, and nothing is left for the next start.
TEST_P(UnansweredMoveX11Test, AMoveTheTrashFinishedLeavesRecentlyDeleted)
{
    ASSERT_NO_FATAL_FAILURE(twoShots());
    const QString file = newestToRecentlyDeleted();
    MRKOPersistentData::resetShared(); // the program has the stores to itself
    ASSERT_EQ(binCount(), QStringLiteral("1"));
    AccessibleTexts texts(m_bus.address());
    ASSERT_TRUE(texts.isRunning());

    ASSERT_NO_FATAL_FAILURE(start());
    const qint64 pid = m_program.processId();
    ASSERT_NO_FATAL_FAILURE(moveTheFirstShotToTheBin(texts));
    // Whichever comes first, once the bound is over for a held-up mover: the shot leaves the bin, or the user is told
    // it did not.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return binCount() == QStringLiteral("0") || texts.shows(pid, QLatin1String(kTold)) ||
                   texts.shows(pid, QStringLiteral("is not in the Bin yet"));
        },
        60000))
        << m_output.constData();
    EXPECT_FALSE(texts.shows(pid, QStringLiteral("is not in the Bin yet"))) << m_output.constData();
    EXPECT_EQ(binCount(), QStringLiteral("0"));
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_TRUE(QFileInfo::exists(home() + QStringLiteral("/data/Trash/files/Snapshot 2.iksnapshot")));

    (void)terminate();
    EXPECT_FALSE(m_output.contains(GetParam().unsaid)) << m_output.constData();
    EXPECT_EQ(binCount(), QStringLiteral("0"));
    EXPECT_FALSE(QFileInfo::exists(inkora::RemovedShotFiles::listPath())) << "nothing is left to finish";
}

INSTANTIATE_TEST_SUITE_P(All, UnansweredMoveX11Test,
                         testing::Values(UnansweredMove{"EndsAfterItsMove", "after-move", "ended unexpectedly"},
                                         UnansweredMove{"HeldUpPastItsBound", "stops-after-move",
                                                        "did not take in time"}),
                         [](const testing::TestParamInfo<UnansweredMove> &info) { return info.param.name; });
