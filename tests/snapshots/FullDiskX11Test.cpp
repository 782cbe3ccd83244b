#include "foundation/MRKOUtils.h"
#include "foundation/NSString+Bezier.h"
#include "platform/Defaults.h"
#include "tests/snapshots/SnapshotsFixture.h"
#include "tests/support/AccessibleTexts.h"
#include "tests/support/OverlayProbe.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/ProcessIdle.h"
#include "tests/support/Processes.h"
#include "tests/support/XcbWindowProbe.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScreen>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sched.h>
#include <sys/mount.h>

// The real program with its data folder on a small file system of its own that fills up: a tmpfs in a mount namespace
// of this test's, which the programs it starts share.
class FullDiskX11Test : public SnapshotsFixture
{
protected:
    void SetUp() override
    {
        SnapshotsFixture::SetUp();
        platform::Defaults &defaults = MRKOUtils::userDefaults();
        defaults.setBool(true, QStringLiteral("FirstTimeRun"));
        defaults.setBool(true, QStringLiteral("StatusBarIndicationFirstTime")); // no tip at the pointer
        defaults.setInteger(1, QStringLiteral("DissolveModeKey"));              // drawings stay until they are shot
        defaults.setInteger(1, QStringLiteral("SaveBeforeQuit"));               // the launch opens the roll
        defaults.setObject(Bezier::base64EncodedString(QStringLiteral("runInkora:,786432,2,0")),
                           QStringLiteral("ShortcutActivate"));
        (void)defaults.flush(); // the program reads the file
        ASSERT_TRUE(m_bus.isRunning());
        m_env = QProcessEnvironment::systemEnvironment();
        m_env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_bus.address());
        AccessibleTexts::prepareProgramEnvironment(m_env);
        // Mounts of this test's own, gone with its process; scripts/test runs the tests as root.
        ASSERT_EQ(::unshare(CLONE_NEWNS), 0) << "no mount namespace: " << std::strerror(errno);
        ASSERT_EQ(::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr), 0) << std::strerror(errno);
        ASSERT_TRUE(mountSmallDisk(dataFolder(), 8 * 1024 * 1024));
    }
    void TearDown() override
    {
        if (m_program.state() != QProcess::NotRunning) {
            m_program.kill();
            m_program.waitForFinished(10000);
        }
        for (auto mount = m_mounts.rbegin(); mount != m_mounts.rend(); ++mount)
            ::umount2(QFile::encodeName(*mount).constData(), MNT_DETACH);
        SnapshotsFixture::TearDown();
    }

    bool mountSmallDisk(const QString &folder, qint64 bytes)
    {
        if (!QDir().mkpath(folder))
            return false;
        const QByteArray options = "mode=0700,size=" + QByteArray::number(bytes);
        if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, options.constData()) != 0) {
            ADD_FAILURE() << "no tmpfs at " << qPrintable(folder) << ": " << std::strerror(errno);
            return false;
        }
        m_mounts.append(folder);
        return true;
    }
    /// Fills the file system of the folder to its last byte with a file of its own.
    static void fill(const QString &folder)
    {
        QFile filler(folder + QStringLiteral("/filler"));
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered));
        const QByteArray block(64 * 1024, 'x');
        for (qint64 chunk = block.size(); chunk > 0;) {
            if (filler.write(block.constData(), chunk) <= 0)
                chunk /= 2;
        }
    }
    void makeRoom() { ASSERT_TRUE(QFile::remove(dataFolder() + QStringLiteral("/filler"))); }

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
    void shotIsSaved(int count)
    {
        ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+s")}));
        ASSERT_TRUE(QTest::qWaitFor([&] { return records() == count; }, 60000)) << m_output.constData();
    }
    /// Starts the program, has two shots saved, and fills the data folder.
    void startWithTwoShotsSavedAndTheDiskFull()
    {
        start();
        showAndDraw(m_program, m_output);
        shotIsSaved(1);
        shotIsSaved(2);
        fill(dataFolder());
    }
    /// Takes a shot that cannot be written and closes the alert that tells so.
    void shotIsNotSaved(AccessibleTexts &texts)
    {
        const qint64 pid = m_program.processId();
        ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+s")}));
        ASSERT_TRUE(QTest::qWaitFor([&] { return texts.shows(pid, QStringLiteral("could not be saved.")); }, 60000))
            << m_output.constData();
        ASSERT_TRUE(texts.press(pid, QStringLiteral("OK")));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !texts.shows(pid, QStringLiteral("could not be saved.")); }, 60000));
    }
    void terminate()
    {
        ::kill(pid_t(m_program.processId()), SIGTERM);
        // A dialog would hold the quit for ever: nobody may be there to answer at a signal.
        ASSERT_TRUE(m_program.waitForFinished(120000)) << m_output.constData();
        m_output += m_program.readAll();
        EXPECT_EQ(m_program.exitStatus(), QProcess::NormalExit) << m_output.constData();
        EXPECT_EQ(m_program.exitCode(), 0) << m_output.constData();
    }

    PrivateBus m_bus;
    QProcessEnvironment m_env;
    QProcess m_program;
    QByteArray m_output;
    QStringList m_mounts;
};

// Shots the full disk keeps in memory: the quit command asks, naming how many, and Cancel keeps the program and the
// shots, which are saved once there is room. SIGTERM asks nothing; the shot it finds unwritten is kept where there is
// room, and the next start puts it back among the others.
TEST_F(FullDiskX11Test, AQuitAsksAndCancelKeepsTheShotsASignalKeepsThemForTheNextStart)
{
    AccessibleTexts texts(m_bus.address());
    ASSERT_TRUE(texts.isRunning());
    ASSERT_NO_FATAL_FAILURE(startWithTwoShotsSavedAndTheDiskFull());
    shotIsNotSaved(texts);
    shotIsNotSaved(texts);
    EXPECT_EQ(records(), 2);

    const qint64 pid = m_program.processId();
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+q")}));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return texts.shows(pid, QStringLiteral("2 snapshots are not saved yet. Quit anyway?")); }, 60000))
        << "the quit asks first\n"
        << m_output.constData();
    EXPECT_TRUE(texts.shows(pid, QStringLiteral("No space left on device.")));
    ASSERT_TRUE(texts.press(pid, QStringLiteral("Cancel")));
    // Still running, with both shots: the next one lands with them once there is room.
    makeRoom();
    shotIsSaved(5);
    EXPECT_EQ(m_program.state(), QProcess::Running);

    fill(dataFolder());
    shotIsNotSaved(texts);
    terminate();
    EXPECT_EQ(records(), 5);
    EXPECT_EQ(keptFiles().size(), 1) << m_output.constData();

    makeRoom();
    start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return records() == 6; }, 60000)) << m_output.constData();
    EXPECT_EQ(sqlite(rollPath(), QStringLiteral("SELECT name FROM snap_info WHERE position = 0;")),
              QStringList{QStringLiteral("Snapshot 6")});
    EXPECT_TRUE(m_output.contains("is back in the roll")) << m_output.constData();
    EXPECT_TRUE(keptFiles().isEmpty());
    terminate();
}

// With no room anywhere, SIGTERM loses the shot, and the next start tells how many were lost and why.
TEST_F(FullDiskX11Test, ASignalWithNoRoomAnywhereHasTheNextStartTellHowManyShotsWereLost)
{
    AccessibleTexts texts(m_bus.address());
    ASSERT_TRUE(texts.isRunning());
    ASSERT_TRUE(mountSmallDisk(keptFolder(), 64 * 1024));
    fill(keptFolder());
    start();
    showAndDraw(m_program, m_output);
    shotIsSaved(1);
    fill(dataFolder());
    shotIsNotSaved(texts);

    terminate();
    EXPECT_EQ(records(), 1);

    makeRoom();
    start();
    const QString told = QStringLiteral("1 snapshot could not be saved before Inkora quit and is lost.");
    EXPECT_TRUE(QTest::qWaitFor([&] { return texts.shows(m_program.processId(), told); }, 60000))
        << m_output.constData();
    EXPECT_TRUE(texts.shows(m_program.processId(), QStringLiteral("No space left on device.")));
    terminate();
    EXPECT_EQ(m_output.count("presentAtLaunch: " + told.toUtf8()), 1) << m_output.constData();
    EXPECT_EQ(m_output.count("presentAtLaunch: "), 1) << "nothing else to tell";
}

// A log-out's signal half a second into the user's quit, with many shots that the full disk keeps in memory: the
// quit is not cut short, however long it writes, and the next start has every shot.
TEST_F(FullDiskX11Test, ASignalDuringTheUsersQuitKeepsEveryUnwrittenShotForTheNextStart)
{
    constexpr int unwritten = 30;
    AccessibleTexts texts(m_bus.address());
    ASSERT_TRUE(texts.isRunning());
    ASSERT_NO_FATAL_FAILURE(startWithTwoShotsSavedAndTheDiskFull());
    for (int shot = 0; shot < unwritten; ++shot)
        ASSERT_NO_FATAL_FAILURE(shotIsNotSaved(texts));

    const qint64 pid = m_program.processId();
    const QString question = QStringLiteral("%1 snapshots are not saved yet. Quit anyway?").arg(unwritten);
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+q")}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return texts.shows(pid, question); }, 60000)) << m_output.constData();
    ASSERT_TRUE(texts.press(pid, QStringLiteral("Quit anyway")));
    QTest::qWait(500); // the session ends meanwhile
    terminate();
    EXPECT_EQ(records(), 2);
    EXPECT_EQ(keptFiles().size(), unwritten) << m_output.constData();

    makeRoom();
    start();
    EXPECT_TRUE(QTest::qWaitFor([&] { return records() == unwritten + 2; }, 60000)) << m_output.constData();
    terminate();
}
