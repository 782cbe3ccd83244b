#include "foundation/MRKOUtils.h"
#include "foundation/NSString+Bezier.h"
#include "platform/Defaults.h"
#include "snapshots/MRKOSnapshot.h"
#include "tests/snapshots/SnapshotsFixture.h"
#include "tests/support/AccessibleTexts.h"
#include "tests/support/HangingFileSystem.h"
#include "tests/support/OverlayProbe.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/ProcessIdle.h"
#include "tests/support/Processes.h"
#include "tests/support/UsersFile.h"
#include "tests/support/XcbWindowProbe.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScopeGuard>
#include <QScreen>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {

/// A file whose opening by anyone else waits until the test lets it go (a lease; the kernel itself lets it go after
/// its lease-break-time), as a read from a slow disk would.
class HeldFile final
{
public:
    explicit HeldFile(const QString &path)
        : m_fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC)),
          m_signal(std::signal(SIGIO, SIG_IGN)) // the kernel's word that someone waits needs no handler
    {
        m_held = m_fd >= 0 && ::fcntl(m_fd, F_SETLEASE, F_WRLCK) == 0;
    }
    ~HeldFile()
    {
        release();
        std::signal(SIGIO, m_signal);
    }
    HeldFile(const HeldFile &) = delete;
    HeldFile &operator=(const HeldFile &) = delete;

    [[nodiscard]] bool isHeld() const { return m_held; }
    /// Whether another process waits to open it.
    [[nodiscard]] bool isWaitedFor() const { return m_fd >= 0 && ::fcntl(m_fd, F_GETLEASE) == F_RDLCK; }
    void release()
    {
        if (m_fd < 0)
            return;
        (void)::fcntl(m_fd, F_SETLEASE, F_UNLCK);
        ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd = -1;
    bool m_held = false;
    void (*m_signal)(int) = nullptr;
};

} // namespace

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
    /// Starts the program with a launch that opens the roll, which then takes back what was kept.
    void startOpeningTheRoll()
    {
        MRKOUtils::userDefaults().setInteger(1, QStringLiteral("SaveBeforeQuit"));
        (void)MRKOUtils::userDefaults().flush();
        start();
    }
    void shotIsSaved(int count)
    {
        ++m_shotsTaken;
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
        // This shot's own alert: the write runs beside the program, and an earlier alert may still be read as going.
        const QString told = QStringLiteral("The snapshot “Snapshot %1” could not be saved.").arg(++m_shotsTaken);
        ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+s")}));
        ASSERT_TRUE(QTest::qWaitFor([&] { return texts.shows(pid, told); }, 60000)) << m_output.constData();
        ASSERT_TRUE(texts.press(pid, QStringLiteral("OK")));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !texts.shows(pid, told); }, 60000));
    }
    /// Has `unwritten` shots that the full disk cannot take, quits with Ctrl+Q and answers "Quit anyway".
    void quitAnywayWithUnwrittenShots(AccessibleTexts &texts, int unwritten)
    {
        ASSERT_NO_FATAL_FAILURE(startWithTwoShotsSavedAndTheDiskFull());
        for (int shot = 0; shot < unwritten; ++shot)
            ASSERT_NO_FATAL_FAILURE(shotIsNotSaved(texts));
        const qint64 pid = m_program.processId();
        const QString question = QStringLiteral("%1 snapshots are not saved yet. Quit anyway?").arg(unwritten);
        ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+q")}));
        ASSERT_TRUE(QTest::qWaitFor([&] { return texts.shows(pid, question); }, 60000)) << m_output.constData();
        ASSERT_TRUE(texts.press(pid, QStringLiteral("Quit anyway")));
    }
    /// Ends the program as the system ends one that does not quit in time, unless it has ended already.
    void kill()
    {
        // Only while it runs: the number of one that has ended may be another's by now.
        if (m_program.state() == QProcess::Running && m_program.processId() > 0) {
            signalProgram(m_program, SIGKILL);
            ASSERT_TRUE(m_program.waitForFinished(60000)) << m_output.constData();
        }
        m_output += m_program.readAll();
    }
    /// Ends the program as the session's end does, unless it has ended by itself already (a quick quit).
    void terminate()
    {
        // Only while it runs: the number of one that has ended is 0, and kill(0) would end the test's whole process
        // group, ctest and the test script with it.
        if (m_program.state() == QProcess::Running && m_program.processId() > 0)
            signalProgram(m_program, SIGTERM);
        // A dialog would hold the quit for ever: nobody may be there to answer at a signal.
        ASSERT_TRUE(m_program.state() == QProcess::NotRunning || m_program.waitForFinished(120000))
            << m_output.constData();
        m_output += m_program.readAll();
        EXPECT_EQ(m_program.exitStatus(), QProcess::NormalExit) << m_output.constData();
        EXPECT_EQ(m_program.exitCode(), 0) << m_output.constData();
    }

    /// The archive of a small shot as the program keeps it, named "Kept <number>".
    static QByteArray keptShot(int number)
    {
        QImage image(360, 225, QImage::Format_RGBA8888_Premultiplied);
        image.fill(QColor(40, 60, 90));
        QPainter painter(&image);
        painter.fillRect(number * 10, 20, 60, 40, QColor::fromHsv(number * 11, 120, 230));
        painter.end();
        MRKOSnapshot shot;
        shot.setScreenBitmap(image);
        shot.setBounds(QRectF(0, 0, 360, 225));
        shot.setName(QStringLiteral("Kept %1").arg(number));
        return shot.encodedSnapshotData();
    }
    /// The program has a mapped window with exactly this frame (root coordinates, y down).
    [[nodiscard]] bool showsWindow(const QRect &frame) const
    {
        XcbWindowProbe probe;
        for (const XcbWindowProbe::Window &w : probe.mappedWindowsOfProcess(m_program.processId())) {
            if (w.geometry == frame)
                return true;
        }
        return false;
    }

    PrivateBus m_bus;
    QProcessEnvironment m_env;
    QProcess m_program;
    QByteArray m_output;
    int m_shotsTaken = 0; // in the roll, whatever the run: the shots are named by it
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
    // A key pressed while the question is up is refused.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !texts.shows(pid, QStringLiteral("2 snapshots are not saved yet. Quit anyway?")); }, 60000));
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
    // The take-back runs beside the program: what it says may come a moment after the record.
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_output.contains("is back in the roll"); }, 60000))
        << m_output.constData();
    EXPECT_TRUE(QTest::qWaitFor([&] { return keptFiles().isEmpty(); }, 60000));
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
    ASSERT_NO_FATAL_FAILURE(quitAnywayWithUnwrittenShots(texts, unwritten));
    QTest::qWait(500); // the session ends meanwhile
    terminate();
    EXPECT_EQ(records(), 2);
    EXPECT_EQ(keptFiles().size(), unwritten) << m_output.constData();

    makeRoom();
    start();
    EXPECT_TRUE(QTest::qWaitFor([&] { return records() == unwritten + 2; }, 60000)) << m_output.constData();
    terminate();
}

// A shot the full disk refuses whose keeping in the cache stalls, as on a disk that stops answering: the quit command
// asks, counting it as not saved, and "Quit anyway" ends the program, which waits for that writing neither in its
// quit nor in the process's end, and tells no shot as lost that is not known to be.
TEST_F(FullDiskX11Test, AShotStillBeingKeptIsCountedByTheQuitsQuestionAndHoldsNoQuit)
{
    AccessibleTexts texts(m_bus.address());
    ASSERT_TRUE(texts.isRunning());
    ASSERT_NO_FATAL_FAILURE(startWithTwoShotsSavedAndTheDiskFull());
    // Once the start has taken back what was kept: the program's own folder for kept shots answers nothing from now on.
    ASSERT_TRUE(QDir().mkpath(keptFolder()));
    HangingFileSystem kept(keptFolder());
    ASSERT_TRUE(kept.isMounted()) << qPrintable(kept.failure());
    const auto end = qScopeGuard([&] { kept.end(); });

    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+s")}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return kept.heldRequests() > 0; }, 60000))
        << "the shot's keeping waits on its folder\n"
        << m_output.constData();
    const qint64 pid = m_program.processId();
    const QString question = QStringLiteral("1 snapshot is not saved yet. Quit anyway?");
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+q")}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return texts.shows(pid, question); }, 60000)) << "the quit asks first\n"
                                                                                    << m_output.constData();
    ASSERT_TRUE(texts.press(pid, QStringLiteral("Quit anyway")));

    // However long the folder keeps silent (it answers only once the test ends it), the quit does its work and the
    // process ends itself; only the system holds it until the write stuck in the file system returns.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return m_output.contains("main: work in the background is still under way; the program ends"); }, 120000))
        << "the quit ends\n"
        << m_output.constData();
    EXPECT_TRUE(m_output.contains("applicationWillTerminate: done")) << m_output.constData();
    kept.end();
    ASSERT_TRUE(m_program.waitForFinished(60000)) << m_output.constData();
    m_output += m_program.readAll();
    EXPECT_EQ(m_program.exitStatus(), QProcess::NormalExit) << m_output.constData();
    EXPECT_EQ(m_program.exitCode(), 0) << m_output.constData();
    EXPECT_TRUE(m_output.contains("still being written as the quit's time is up")) << m_output.constData();
    EXPECT_FALSE(m_output.contains("is lost") || m_output.contains("are lost")) << m_output.constData();
    EXPECT_EQ(records(), 2);
}

// A shot the full disk refuses is kept in the cache as soon as its write fails, before any quit: a kill then loses
// nothing, and the next start with room has it back among the others.
TEST_F(FullDiskX11Test, AShotWhoseFileCannotBeWrittenIsKeptAtOnceAndAKillLosesNothing)
{
    AccessibleTexts texts(m_bus.address());
    ASSERT_TRUE(texts.isRunning());
    ASSERT_NO_FATAL_FAILURE(startWithTwoShotsSavedAndTheDiskFull());
    shotIsNotSaved(texts);
    EXPECT_EQ(keptFiles().size(), 1) << "kept before any quit\n" << m_output.constData();

    kill();
    EXPECT_EQ(records(), 2);

    makeRoom();
    start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return records() == 3; }, 60000)) << m_output.constData();
    EXPECT_EQ(sqlite(rollPath(), QStringLiteral("SELECT name FROM snap_info WHERE position = 0;")),
              QStringList{QStringLiteral("Snapshot 3")});
    EXPECT_TRUE(QTest::qWaitFor([&] { return keptFiles().isEmpty(); }, 60000));
    terminate();
}

// A log-out that kills the program 2 s into the user's quit with many shots the full disk refuses: each was kept as
// its write failed, so the quit has nothing to write, and the next start has every shot.
TEST_F(FullDiskX11Test, AKillTwoSecondsIntoTheUsersQuitKeepsEveryUnwrittenShot)
{
    constexpr int unwritten = 30;
    AccessibleTexts texts(m_bus.address());
    ASSERT_TRUE(texts.isRunning());
    ASSERT_NO_FATAL_FAILURE(quitAnywayWithUnwrittenShots(texts, unwritten));
    QTest::qWait(2000); // the log-out's patience
    kill();
    EXPECT_EQ(records(), 2);
    EXPECT_EQ(keptFiles().size(), unwritten) << m_output.constData();

    makeRoom();
    start();
    EXPECT_TRUE(QTest::qWaitFor([&] { return records() == unwritten + 2; }, 60000)) << m_output.constData();
    terminate();
}

// The shots kept at the last run come back while the program answers: the overlay shows and the panel opens while the
// take-back waits on the last kept shot, whose place holds a file of its size that the test holds up as a slow disk
// would, and what came back is saved as it comes. A signal then quits, and the one that had not come back comes back
// at the next start.
TEST_F(FullDiskX11Test, KeptShotsComeBackWhileTheProgramAnswersAndASignalDuringTheTakeBackLosesNothing)
{
    constexpr int kept = 30;
    // Whole stores, as a user who has kept shots has them: files that a store made anew finds may be the bin's.
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(terminate());
    const QString relative = QStringLiteral("/Snapshots/6B3A0F2E/S%1.iksnapshot");
    QByteArray archive;
    for (int i = 0; i < kept; ++i) {
        archive = keptShot(i + 1);
        ASSERT_FALSE(archive.isEmpty());
        const QString path = keptFolder() + relative.arg(i, 2, 10, QLatin1Char('0'));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(archive), archive.size());
        ASSERT_TRUE(file.flush()); // before its date, which a later write would change
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(60 * (i - kept)),
                                     QFileDevice::FileModificationTime));
    }
    // The take-back goes through the kept files by name: the last one finds a file of its size in its place, which it
    // reads to tell whether that is the shot itself.
    const QString last = dataFolder() + relative.arg(kept - 1, 2, 10, QLatin1Char('0'));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(last).path()));
    {
        QFile file(last);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(QByteArray(archive.size(), '\0')), archive.size());
    }
    HeldFile held(last);
    ASSERT_TRUE(held.isHeld());

    start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return held.isWaitedFor(); }, 30000)) << m_output.constData();
    ASSERT_TRUE(QTest::qWaitFor([&] { return records() == kept - 1; }, 30000)) << m_output.constData();

    showAndDraw(m_program, m_output); // the overlay answers
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QRect panel(0, screen.height() - 200, screen.width(), 200);
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("super+s")}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return showsWindow(panel); }, 30000)) << "the panel opens\n"
                                                                            << m_output.constData();
    EXPECT_TRUE(held.isWaitedFor()) << "all of it while the take-back runs";

    ASSERT_GT(m_program.processId(), 0) << "the program answers until it is told to end\n" << m_output.constData();
    signalProgram(m_program, SIGTERM);
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_output.contains("applicationWillTerminate: done"); }, 60000))
        << m_output.constData();
    held.release();
    ASSERT_TRUE(m_program.waitForFinished(60000)) << m_output.constData();
    EXPECT_EQ(m_program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(m_program.exitCode(), 0);
    EXPECT_EQ(records(), kept - 1);

    start();
    EXPECT_TRUE(QTest::qWaitFor([&] { return records() == kept; }, 60000)) << m_output.constData();
    EXPECT_TRUE(QTest::qWaitFor([&] { return keptFiles().isEmpty(); }, 60000));
    terminate();
}

// The data folder full before the run's first shot, which makes the roll: its failure comes up once. A shot's key
// pressed while it is up is refused, and the program answers. The shots taken while the roll cannot be made are kept
// at once, counted by the quit's question, and back at the next start with room.
TEST_F(FullDiskX11Test, ShotsTakenWhileTheRollCannotBeMadeAreKeptCountedAtTheQuitAndBackAtTheNextStart)
{
    AccessibleTexts texts(m_bus.address());
    ASSERT_TRUE(texts.isRunning());
    MRKOUtils::userDefaults().setInteger(0, QStringLiteral("SaveBeforeQuit")); // the first shot makes the roll
    (void)MRKOUtils::userDefaults().flush();
    fill(dataFolder());
    start();
    showAndDraw(m_program, m_output);
    const qint64 pid = m_program.processId();
    const QString failure = QStringLiteral("Failed to initialize the application's saved data");
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+s")}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return texts.shows(pid, failure); }, 60000)) << m_output.constData();

    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+s")}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_output.contains("is refused while an alert is up"); }, 60000))
        << m_output.constData();
    ASSERT_TRUE(texts.press(pid, QStringLiteral("OK")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !texts.shows(pid, failure); }, 60000)) << m_output.constData();
    EXPECT_TRUE(QTest::qWaitFor([&] { return keptFiles().size() == 1; }, 60000)) << m_output.constData();

    for (int shot = 2; shot <= 3; ++shot) {
        ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+s")}));
        ASSERT_TRUE(QTest::qWaitFor([&] { return keptFiles().size() == shot; }, 60000)) << m_output.constData();
    }
    EXPECT_FALSE(texts.shows(pid, failure)) << "told once, not at each shot";

    const QString question = QStringLiteral("3 snapshots are not saved yet. Quit anyway?");
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+q")}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return texts.shows(pid, question); }, 60000)) << m_output.constData();
    EXPECT_FALSE(texts.shows(pid, failure)) << "not told again at the quit";
    ASSERT_TRUE(texts.press(pid, QStringLiteral("Quit anyway")));
    ASSERT_TRUE(m_program.waitForFinished(60000)) << m_output.constData();
    EXPECT_EQ(m_program.exitCode(), 0) << m_output.constData();
    EXPECT_EQ(keptFiles().size(), 3);

    makeRoom();
    startOpeningTheRoll();
    EXPECT_TRUE(QTest::qWaitFor([&] { return records() == 3; }, 60000)) << m_output.constData();
    EXPECT_TRUE(QTest::qWaitFor([&] { return keptFiles().isEmpty(); }, 60000));
    terminate();
}

// The roll that could not be made is tried again at the next shot: once there is room, the shot lands in it.
TEST_F(FullDiskX11Test, TheRollThatCouldNotBeMadeIsTriedAgainAtTheNextShotOnceThereIsRoom)
{
    AccessibleTexts texts(m_bus.address());
    ASSERT_TRUE(texts.isRunning());
    MRKOUtils::userDefaults().setInteger(0, QStringLiteral("SaveBeforeQuit"));
    (void)MRKOUtils::userDefaults().flush();
    fill(dataFolder());
    start();
    showAndDraw(m_program, m_output);
    const qint64 pid = m_program.processId();
    const QString failure = QStringLiteral("Failed to initialize the application's saved data");
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+s")}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return texts.shows(pid, failure); }, 60000)) << m_output.constData();
    ASSERT_TRUE(texts.press(pid, QStringLiteral("OK")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !texts.shows(pid, failure); }, 60000)) << m_output.constData();
    ASSERT_TRUE(QTest::qWaitFor([&] { return keptFiles().size() == 1; }, 60000)) << m_output.constData();

    makeRoom();
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+s")}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return records() == 1; }, 60000)) << m_output.constData();
    terminate();
    EXPECT_EQ(keptFiles().size(), 1) << "the first waits for the next start";

    startOpeningTheRoll();
    EXPECT_TRUE(QTest::qWaitFor([&] { return records() == 2; }, 60000)) << m_output.constData();
    EXPECT_TRUE(QTest::qWaitFor([&] { return keptFiles().isEmpty(); }, 60000));
    terminate();
}

// The user saves a shot from the roll over a file of theirs on a disk with 4 kB free, and agrees to replace it: the
// file stays byte for byte, and an alert tells them that it could not be saved and why.
TEST_F(FullDiskX11Test, AShotSavedFromTheRollOverAFileOnAFullDiskLeavesItWholeAndIsTold)
{
    AccessibleTexts texts(m_bus.address());
    ASSERT_TRUE(texts.isRunning());
    start();
    showAndDraw(m_program, m_output);
    shotIsSaved(1);
    const qint64 pid = m_program.processId();
    const QString out = home() + QStringLiteral("/out");
    ASSERT_TRUE(mountSmallDisk(out, 1024 * 1024));
    const QString talk = out + QStringLiteral("/talk.iksnapshot");
    const QByteArray users = writeUsersFile(talk, 300000);
    ASSERT_FALSE(users.isEmpty());
    fill(out);
    QFile filler(out + QStringLiteral("/filler"));
    ASSERT_TRUE(filler.resize(filler.size() - 4096)); // 4 kB free

    // The roll, its shot's menu, and "Save Snapshot", the fourth item.
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("super+s")}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return showsWindow(QRect(0, 700, 1440, 200)); }, 20000)) << m_output.constData();
    waitUntilIdle(pid);
    ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QStringLiteral("125"),
                         QStringLiteral("785"), QStringLiteral("click"), QStringLiteral("3")}));
    // The menu is a window of its own beside the pointer; a screen reader does not see into it.
    const auto menuShown = [this] {
        XcbWindowProbe probe;
        for (const XcbWindowProbe::Window &w : probe.mappedWindowsOfProcess(m_program.processId())) {
            if (w.geometry.contains(QPoint(130, 760)) && w.geometry.width() < 600)
                return true;
        }
        return false;
    };
    ASSERT_TRUE(QTest::qWaitFor(menuShown, 20000)) << m_output.constData();
    waitUntilIdle(pid);
    for (int item = 0; item < 4; ++item)
        ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Down")}));
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Return")}));
    // The save panel, its name field taking the keys: the user types the path of their file and agrees to replace it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return texts.shows(pid, QStringLiteral("Save As")); }, 20000))
        << qPrintable(texts.showingTexts(pid).join(QLatin1Char('\n')));
    waitUntilIdle(pid);
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+a")}));
    ASSERT_TRUE(xdotool({QStringLiteral("type"), talk}));
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Return")}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return texts.shows(pid, QStringLiteral("already exists")); }, 20000))
        << qPrintable(texts.showingTexts(pid).join(QLatin1Char('\n')));
    ASSERT_TRUE(texts.press(pid, QStringLiteral("Yes")));

    const QString told = QStringLiteral("The file \u201ctalk.iksnapshot\u201d could not be saved.");
    ASSERT_TRUE(QTest::qWaitFor([&] { return texts.shows(pid, told); }, 60000))
        << qPrintable(texts.showingTexts(pid).join(QLatin1Char('\n'))) << m_output.constData();
    EXPECT_TRUE(texts.shows(pid, QString::fromLocal8Bit(std::strerror(ENOSPC))))
        << qPrintable(texts.showingTexts(pid).join(QLatin1Char('\n')));
    QFile file(talk);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll() == users) << "the user's file is now " << QFileInfo(talk).size() << " bytes";
    EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden),
              (QStringList{QStringLiteral("filler"), QStringLiteral("talk.iksnapshot")}));
    ASSERT_TRUE(texts.press(pid, QStringLiteral("OK")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !texts.shows(pid, told); }, 60000));
    terminate();
}
