#include "foundation/MRKOUtils.h"
#include "platform/Defaults.h"
#include "platform/HelperLink.h"
#include "tests/support/InkoraFixture.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/Processes.h"
#include "tests/support/XcbWindowProbe.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTest>

#include <csignal>
#include <functional>
#include <sys/stat.h>

// The program itself, started under the test's X server with the test's settings file.
class ProgramLaunchTest : public InkoraFixture
{
protected:
    void start(QProcess &program, const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment())
    {
        MRKOUtils::userDefaults().setBool(true, QStringLiteral("FirstTimeRun"));
        MRKOUtils::userDefaults().setBool(true,
                                          QStringLiteral("StatusBarIndicationFirstTime")); // no tip at the pointer
        (void)MRKOUtils::userDefaults().flush();                                           // the program reads the file
        launch(program, env);
    }
    /// Starts the program on the settings file as it is.
    void launch(QProcess &program, const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment())
    {
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::MergedChannels);
        QObject::connect(&program, &QProcess::readyRead, [&] { m_output += program.readAll(); });
        program.start(QStringLiteral(INKORA_PROGRAM), {});
        ASSERT_TRUE(program.waitForStarted(10000));
        ASSERT_TRUE(waitForLine("applicationDidFinishLaunching:"));
    }
    bool waitForLine(const char *line, int ms = 30000)
    {
        return QTest::qWaitFor([&] { return m_output.contains(line); }, ms);
    }
    void terminate(QProcess &program)
    {
        signalProgram(program, SIGTERM);
        ASSERT_TRUE(program.waitForFinished(60000));
        m_output += program.readAll();
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0) << m_output.constData();
    }
    [[nodiscard]] int count(const char *line) const { return int(m_output.count(line)); }
    /// The dbus-daemon processes whose environment has `home` as HOME: those a program of this test launched.
    static QStringList busDaemonsStartedFrom(const QString &home)
    {
        QStringList found;
        const QByteArray mark = "HOME=" + QFile::encodeName(home) + '\0';
        for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
            QFile command(QStringLiteral("/proc/%1/comm").arg(pid));
            if (!command.open(QIODevice::ReadOnly) || command.readAll().trimmed() != "dbus-daemon")
                continue;
            QFile environment(QStringLiteral("/proc/%1/environ").arg(pid));
            if (environment.open(QIODevice::ReadOnly) && ('\0' + environment.readAll()).contains('\0' + mark))
                found.append(pid);
        }
        return found;
    }

    QByteArray m_output;
};

TEST_F(ProgramLaunchTest, TheLaunchCompletesOnceAndSigtermRunsTheQuitSequence)
{
    QProcess program;
    start(program);
    ASSERT_TRUE(waitForLine("finishAppLaunching"));
    QTest::qWait(300);

    terminate(program);

    EXPECT_EQ(count("finishAppLaunching"), 1);
    EXPECT_EQ(count("started by Inkora Helper"), 0) << "started by hand";
    EXPECT_EQ(count("applicationWillTerminate: done"), 1);
    EXPECT_LT(m_output.indexOf("Signal 15: quitting"), m_output.indexOf("applicationWillTerminate:"));
}

// At log-in the helper, in its place inside the program's bundle, starts the program, which knows who started it.
TEST_F(ProgramLaunchTest, StartedByTheHelperTheProgramKnowsIt)
{
    MRKOUtils::userDefaults().setBool(true, QStringLiteral("FirstTimeRun"));
    (void)MRKOUtils::userDefaults().flush();
    const QString bundle = home() + QStringLiteral("/Apps/Inkora");
    const QString helper =
        bundle + QStringLiteral("/Contents/Library/LoginItems/InkoraHelper/Contents/MacOS/InkoraHelper");
    const QString main = bundle + QStringLiteral("/Contents/MacOS/Inkora");
    const QString pidFile = home() + QStringLiteral("/main.pid");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(helper).absolutePath()));
    ASSERT_TRUE(QFile::copy(QStringLiteral(INKORA_HELPER_PROGRAM), helper));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(main).absolutePath()));
    {
        // The program itself, under the name the helper looks for; its process id tells the test whom to end.
        QFile script(main);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(QStringLiteral("#!/bin/sh\necho $$ > '%1'\nexec '%2' \"$@\"\n")
                         .arg(pidFile, QStringLiteral(INKORA_PROGRAM))
                         .toUtf8());
        script.close();
        script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    }
    PrivateBus bus;
    ASSERT_TRUE(bus.isRunning());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    QProcess started;
    started.setProcessEnvironment(env);
    started.setProcessChannelMode(QProcess::MergedChannels); // the program started inherits the helper's output
    QObject::connect(&started, &QProcess::readyRead, [&] { m_output += started.readAll(); });
    started.start(helper, {});
    ASSERT_TRUE(started.waitForStarted(10000));

    EXPECT_TRUE(waitForLine("applicationDidFinishLaunching: started by Inkora Helper at log-in", 60000))
        << m_output.constData();

    QFile pid(pidFile);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pid.exists(); }, 10000));
    ASSERT_TRUE(pid.open(QIODevice::ReadOnly));
    const pid_t program = pid_t(pid.readAll().trimmed().toInt());
    ASSERT_GT(program, 0);
    ::kill(program, SIGTERM);
    // Gone, or a zombie for whoever adopted it.
    const auto ended = [program] {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(program));
        return !stat.open(QIODevice::ReadOnly) || stat.readAll().contains(") Z ");
    };
    EXPECT_TRUE(QTest::qWaitFor(ended, 60000)) << "the program ended";
    started.kill();
    started.waitForFinished(10000);
}

// A damaged bin found as the program quits is moved aside; its message waits for the next start instead of holding
// the quit up with a dialog nobody may be there to close.
TEST_F(ProgramLaunchTest, SigtermQuitsAtOnceWithADamagedBinAndTheNextStartTellsOfIt)
{
    const QString data = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/com.Inkora.Inkora");
    ASSERT_TRUE(QDir().mkpath(data));
    QFile bin(data + QStringLiteral("/Trash.db"));
    ASSERT_TRUE(bin.open(QIODevice::WriteOnly));
    bin.write(QByteArray(4096, 'x'));
    bin.close();
    // Drawings kept across quits: the launch opens the snapshot stores, the quit saves them.
    MRKOUtils::userDefaults().setInteger(1, QStringLiteral("SaveBeforeQuit"));
    MRKOUtils::userDefaults().setInteger(1, QStringLiteral("DissolveModeKey"));
    QProcess program;
    start(program);
    ASSERT_TRUE(waitForLine("finishAppLaunching"));

    signalProgram(program, SIGTERM);
    // Generous for a loaded machine; a dialog would hold the quit for ever.
    ASSERT_TRUE(program.waitForFinished(20000)) << m_output.constData();
    m_output += program.readAll();
    EXPECT_EQ(program.exitCode(), 0) << m_output.constData();
    EXPECT_EQ(count("is shown at the next start"), 1) << m_output.constData();
    EXPECT_EQ(QDir(data).entryList({QStringLiteral("Trash.db.damaged-*")}).size(), 1);

    m_output.clear();
    MRKOUtils::userDefaults().reload(); // what the program wrote
    QProcess next;
    start(next);
    ASSERT_TRUE(waitForLine("presentAtLaunch: Failed to initialize the application's saved data"));
    terminate(next);
    EXPECT_EQ(count("presentAtLaunch:"), 1);
}

TEST_F(ProgramLaunchTest, WithDisableFullLoadAtLaunchTheFirstModifierChangeCompletesTheLaunch)
{
    MRKOUtils::userDefaults().setBool(true, QStringLiteral("DisableFullLoadAtLaunch"));
    QProcess program;
    start(program);
    QTest::qWait(1000);
    EXPECT_EQ(count("finishAppLaunching"), 0) << "waits for a modifier";

    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("shift")});
    ASSERT_TRUE(waitForLine("finishAppLaunching"));
    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl")});
    QTest::qWait(500);

    terminate(program);
    EXPECT_EQ(count("finishAppLaunching"), 1);
}

TEST_F(ProgramLaunchTest, HangupAndQuitSignalsRunTheQuitSequenceAsSigtermDoes)
{
    for (const int signal : {SIGHUP, SIGQUIT}) {
        SCOPED_TRACE(signal);
        m_output.clear();
        QProcess program;
        start(program);
        ASSERT_TRUE(waitForLine("finishAppLaunching"));

        signalProgram(program, signal);
        ASSERT_TRUE(program.waitForFinished(60000));
        m_output += program.readAll();

        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0) << m_output.constData();
        EXPECT_EQ(count("applicationWillTerminate: done"), 1) << m_output.constData();
    }
}

TEST_F(ProgramLaunchTest, LosingTheDisplayEndsWithOneLineAndStatusOne)
{
    // A bus on which the helper's name is taken: the program starts no helper, whose output would follow its own.
    PrivateBus bus;
    ASSERT_TRUE(bus.isRunning());
    ASSERT_TRUE(
        bus.connect(QStringLiteral("helper")).registerService(QString::fromLatin1(platform::helperlink::kHelperId)));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    QProcess program;
    start(program, env);
    ASSERT_TRUE(waitForLine("finishAppLaunching"));
    // Any window of the program names its X client; killing the client closes its connection, as a log-out does.
    // The overlay, shown by its shortcut, is one, and its canvas has settings to save at the end once it is set up,
    // as its tool bar showing tells.
    XcbWindowProbe probe;
    ASSERT_TRUE(probe.isConnected());
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    std::uint32_t overlay = 0;
    const auto showOverlay = [&] {
        QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("super+alt+d")});
        return QTest::qWaitFor(
            [&] {
                bool toolBar = false;
                for (const XcbWindowProbe::Window &w : probe.mappedWindowsOfProcess(program.processId())) {
                    if (w.geometry == screen)
                        overlay = w.id;
                    toolBar = toolBar || w.geometry.width() == 60;
                }
                return overlay != 0 && toolBar;
            },
            3000);
    };
    ASSERT_TRUE(QTest::qWaitFor(showOverlay, 60000));
    ASSERT_EQ(QProcess::execute(QStringLiteral("xkill"), {QStringLiteral("-id"), QString::number(overlay)}), 0);

    ASSERT_TRUE(program.waitForFinished(60000));
    m_output += program.readAll();
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << m_output.constData();
    EXPECT_EQ(program.exitCode(), 1) << m_output.constData();
    const int from = int(m_output.indexOf("Inkora lost its X11 display"));
    ASSERT_GE(from, 0) << m_output.constData();
    EXPECT_EQ(m_output.mid(from).trimmed().count('\n'), 0) << "nothing after the one line: " << m_output.constData();
    // The canvases' settings are written only as the program ends.
    MRKOUtils::userDefaults().reload();
    EXPECT_TRUE(MRKOUtils::userDefaults().objectForKey(QStringLiteral("HueSavedKey")).isValid())
        << "the settings were saved";
}

TEST_F(ProgramLaunchTest, WithoutASessionBusASecondStartEndsAndNoBusDaemonIsLaunched)
{
    const struct
    {
        const char *name;
        const char *address; // null: unset
    } rows[] = {
        {"Unreachable", "unix:path=/nonexistent"},
        {"Unset", nullptr},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        m_output.clear();
        // A runtime folder of the test's own, without a bus socket, for the lock.
        const QString runtime = home() + QStringLiteral("/run-") + QLatin1String(row.name);
        ASSERT_TRUE(QDir().mkpath(runtime));
        ASSERT_TRUE(QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        if (row.address)
            env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QLatin1String(row.address));
        else
            env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        QProcess first;
        start(first, env);
        ASSERT_TRUE(waitForLine("finishAppLaunching"));

        QProcess second;
        second.setProcessEnvironment(env);
        second.start(QStringLiteral(INKORA_PROGRAM), {});
        ASSERT_TRUE(second.waitForFinished(60000));
        EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(second.exitCode(), 1);
        const QByteArray said = second.readAllStandardError() + second.readAllStandardOutput();
        EXPECT_EQ(said.count("Inkora runs already"), 1) << said.constData();
        EXPECT_EQ(said.trimmed().count('\n'), 0) << "one line: " << said.constData();
        EXPECT_EQ(first.state(), QProcess::Running) << "the first copy runs on";

        terminate(first);
        EXPECT_TRUE(busDaemonsStartedFrom(home()).isEmpty())
            << "bus daemons left behind: " << busDaemonsStartedFrom(home()).join(' ').toStdString();
    }
}

TEST_F(ProgramLaunchTest, WithoutADisplayTheProgramSaysSoBeforeQtStarts)
{
    const struct
    {
        const char *name;
        const char *display; // null: unset
        const char *line;
    } rows[] = {
        {"Unset", nullptr, "Inkora needs an X11 display: DISPLAY is not set\n"},
        {"NoServer", ":998", "Inkora needs an X11 display: cannot open display \":998\"\n"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        if (row.display)
            env.insert(QStringLiteral("DISPLAY"), QLatin1String(row.display));
        else
            env.remove(QStringLiteral("DISPLAY"));
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(INKORA_PROGRAM), {});
        ASSERT_TRUE(program.waitForFinished(30000));
        EXPECT_EQ(program.exitCode(), 1);
        EXPECT_EQ(program.readAllStandardError(), QByteArray(row.line));
    }
}

namespace {

bool makeFifo(const QString &path)
{
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

bool linkToDevZero(const QString &path)
{
    return QFile::link(QStringLiteral("/dev/zero"), path);
}

} // namespace

// Files read at the start that are no regular file: a FIFO, which an open for reading would wait on for ever, and a
// device, which would be read without end. The start goes on with one line for each and moves it aside, a second start
// is handed to this copy, and SIGTERM ends it.
TEST_F(ProgramLaunchTest, AFileReadAtTheStartThatIsNoFileNeitherHoldsTheStartUpNorIsRead)
{
    const QString documents = MRKOUtils::appDocumentsDir();
    const QString settings = MRKOUtils::userDefaults().filePath();
    const struct
    {
        const char *name;
        QString path;
        std::function<bool(const QString &)> make;
        const char *line; // the one line that tells of it
    } rows[] = {
        {"FifoAsKeptDrawings", documents + QStringLiteral("/0000.iksnapshot"), makeFifo,
         "0000.iksnapshot is no regular file (a FIFO); moved aside to"},
        {"DevZeroAsKeptDrawings", documents + QStringLiteral("/0000.iksnapshot"), linkToDevZero,
         "0000.iksnapshot is no regular file (a character device); moved aside to"},
        {"FifoAsSettings", settings, makeFifo, "is damaged (is no regular file (a FIFO)); moved aside"},
        {"FifoAsErrorsKeptAtQuit", MRKOUtils::applicationSupportDir() + QStringLiteral("/ErrorsKeptAtQuit.plist"),
         makeFifo, "ErrorsKeptAtQuit.plist is no regular file (a FIFO); moved aside to"},
    };
    PrivateBus bus;
    ASSERT_TRUE(bus.isRunning());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    ASSERT_TRUE(QDir().mkpath(documents));
    ASSERT_TRUE(QDir().mkpath(MRKOUtils::applicationSupportDir()));
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        m_output.clear();
        // Drawings kept across quits are read at the start.
        MRKOUtils::userDefaults().setInteger(1, QStringLiteral("SaveBeforeQuit"));
        MRKOUtils::userDefaults().setInteger(1, QStringLiteral("DissolveModeKey"));
        MRKOUtils::userDefaults().setBool(true, QStringLiteral("FirstTimeRun"));
        MRKOUtils::userDefaults().setBool(true, QStringLiteral("StatusBarIndicationFirstTime"));
        ASSERT_TRUE(MRKOUtils::userDefaults().flush());
        QFile::remove(row.path);
        ASSERT_TRUE(row.make(row.path));
        QProcess program;
        launch(program, env);

        ASSERT_TRUE(waitForLine("finishAppLaunching", 60000)) << m_output.constData();
        // The running copy answers on the bus: a second start is handed over and ends at once.
        QProcess second;
        second.setProcessEnvironment(env);
        second.setProcessChannelMode(QProcess::MergedChannels);
        second.start(QStringLiteral(INKORA_PROGRAM), {});
        ASSERT_TRUE(second.waitForFinished(60000));
        EXPECT_EQ(second.exitCode(), 0) << second.readAll().constData();
        terminate(program);

        EXPECT_EQ(count(row.line), 1) << m_output.constData();
        const QFileInfo file(row.path);
        const QStringList aside =
            file.dir().entryList({file.fileName() + QStringLiteral(".damaged-*")}, QDir::AllEntries | QDir::System);
        EXPECT_EQ(aside.size(), 1) << "moved aside, not removed";
        if (row.path != settings) // the quit writes the settings anew
            EXPECT_FALSE(file.exists() || file.isSymLink()) << "not read again at the next start";
        for (const QString &name : aside)
            QFile::remove(file.dir().filePath(name));
        MRKOUtils::userDefaults().reload();
    }
}

// Without a runtime folder (a session of su or ssh) a run's previews lie in the cache's "tmp". The user linked the
// program's cache folder to a folder of theirs that holds a "tmp" of their own, open to others, with their files: the
// start sets that "tmp" aside whole, never removes it, and makes a fresh one for its previews.
TEST_F(ProgramLaunchTest, TheStartSetsAsideAUsersTmpInTheLinkedCacheFolderAndRemovesNothingOfIt)
{
    const QString users = home() + QStringLiteral("/mine");
    ASSERT_TRUE(QDir().mkpath(users + QStringLiteral("/tmp/drafts/old")));
    for (const char *name : {"/tmp/list.txt", "/tmp/drafts/a.txt", "/tmp/drafts/old/b.txt"}) {
        QFile file(users + QLatin1String(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(name), qint64(qstrlen(name)));
    }
    ASSERT_EQ(::chmod(QFile::encodeName(users + QStringLiteral("/tmp")).constData(), 0755), 0);
    ASSERT_TRUE(QFile::link(users, home() + QStringLiteral("/cache/com.Inkora.Inkora")));
    PrivateBus bus;
    ASSERT_TRUE(bus.isRunning());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    QProcess program;
    start(program, env);
    ASSERT_TRUE(waitForLine("finishAppLaunching", 60000)) << m_output.constData();
    terminate(program);

    EXPECT_EQ(count("is no folder of the user's own that only they can enter; it was moved aside to"), 1)
        << m_output.constData();
    const QStringList aside = QDir(users).entryList({QStringLiteral("tmp.set-aside-*")}, QDir::Dirs);
    ASSERT_EQ(aside.size(), 1) << m_output.constData();
    const QDir kept(users + QLatin1Char('/') + aside.first());
    for (const char *name : {"/list.txt", "/drafts/a.txt", "/drafts/old/b.txt"}) {
        QFile file(kept.path() + QLatin1String(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        EXPECT_EQ(file.readAll(), QByteArray("/tmp") + name);
    }
    struct stat status = {};
    ASSERT_EQ(::lstat(QFile::encodeName(users + QStringLiteral("/tmp")).constData(), &status), 0);
    EXPECT_TRUE(S_ISDIR(status.st_mode));
    EXPECT_EQ(status.st_mode & 07777, 0700u) << "the program's own, made afresh";
}

// The settings folder lives in a folder of dotfiles, linked in its place, and its file is readable by the group and
// others as the user keeps it there: each start reads it and each quit writes it, and it keeps its mode and its link.
TEST_F(ProgramLaunchTest, ASettingsFolderLinkedFromDotfilesKeepsItsFilesMode)
{
    MRKOUtils::userDefaults().setBool(true, QStringLiteral("FirstTimeRun"));
    MRKOUtils::userDefaults().setBool(true, QStringLiteral("StatusBarIndicationFirstTime")); // no tip at the pointer
    ASSERT_TRUE(MRKOUtils::userDefaults().flush());
    const QString settings = MRKOUtils::userDefaults().filePath();
    const QString folder = QFileInfo(settings).absolutePath();
    const QString dotfiles = home() + QStringLiteral("/dotfiles/inkora");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(dotfiles).path()));
    ASSERT_TRUE(QDir().rename(folder, dotfiles));
    ASSERT_TRUE(QFile::link(dotfiles, folder));
    const QByteArray file = QFile::encodeName(dotfiles + QLatin1Char('/') + QFileInfo(settings).fileName());
    ASSERT_EQ(::chmod(file.constData(), 0644), 0);
    PrivateBus bus;
    ASSERT_TRUE(bus.isRunning());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());

    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        QProcess program;
        launch(program, env);
        ASSERT_TRUE(waitForLine("finishAppLaunching", 60000)) << m_output.constData();
        struct stat status = {};
        ASSERT_EQ(::stat(file.constData(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, 0644u) << "read at the start";
        terminate(program);

        ASSERT_EQ(::stat(file.constData(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, 0644u) << "written at the quit";
        EXPECT_TRUE(QFileInfo(folder).isSymLink());
        EXPECT_EQ(QDir(dotfiles).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{QFileInfo(settings).fileName()});
        m_output.clear();
    }
}

// A run killed in the middle of saves left their new files in the program's folders and beside the settings file: the
// next start removes them and nothing else. A run that keeps no login item leaves no autostart folder in a home that
// had none.
TEST_F(ProgramLaunchTest, AStartRemovesWhatKilledSavesLeftAndARunLeavesNoAutostartFolder)
{
    MRKOUtils::userDefaults().setBool(true, QStringLiteral("FirstTimeRun"));
    MRKOUtils::userDefaults().setBool(true, QStringLiteral("StatusBarIndicationFirstTime"));
    ASSERT_TRUE(MRKOUtils::userDefaults().flush());
    const QString autostart = home() + QStringLiteral("/config/autostart");
    ASSERT_FALSE(QFileInfo::exists(autostart));
    const QString settings = QFileInfo(MRKOUtils::userDefaults().filePath()).absolutePath();
    const QString support = MRKOUtils::applicationSupportDir();
    const QStringList folders = {settings, support, support + QStringLiteral("/Snapshots/F1"),
                                 MRKOUtils::cachesDir() + QStringLiteral("/Kept at quit/Snapshots/F1")};
    // No process has this number: the run that saved has ended.
    const QString left = QStringLiteral(".Sequences.db.inkora-4194305-77-aB3dE9.tmp");
    const QString users = QStringLiteral(".notes.tmp");
    for (const QString &folder : folders) {
        ASSERT_TRUE(QDir().mkpath(folder));
        for (const QString &name : {left, users}) {
            QFile file(folder + QLatin1Char('/') + name);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
    }
    PrivateBus bus;
    ASSERT_TRUE(bus.isRunning());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    QProcess program;
    launch(program, env);
    ASSERT_TRUE(waitForLine("finishAppLaunching", 60000)) << m_output.constData();
    // Every launch writes the entry; the quit removes it, the setting being off.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return QFileInfo::exists(autostart + QStringLiteral("/com.Inkora.InkoraHelper.desktop")); }, 30000))
        << m_output.constData();
    terminate(program);

    for (const QString &folder : folders) {
        SCOPED_TRACE(qPrintable(folder));
        EXPECT_FALSE(QFileInfo::exists(folder + QLatin1Char('/') + left));
        EXPECT_TRUE(QFileInfo::exists(folder + QLatin1Char('/') + users));
    }
    EXPECT_FALSE(QFileInfo::exists(autostart)) << m_output.constData();
}

// SIGTERM while the program starts, with a kept file that would have held the start up for ever.
TEST_F(ProgramLaunchTest, SigtermDuringTheStartEndsTheProgram)
{
    const QString documents = MRKOUtils::appDocumentsDir();
    ASSERT_TRUE(QDir().mkpath(documents));
    ASSERT_TRUE(makeFifo(documents + QStringLiteral("/0000.iksnapshot")));
    MRKOUtils::userDefaults().setInteger(1, QStringLiteral("SaveBeforeQuit"));
    MRKOUtils::userDefaults().setInteger(1, QStringLiteral("DissolveModeKey"));
    QProcess program;
    start(program);

    signalProgram(program, SIGTERM);
    ASSERT_TRUE(program.waitForFinished(60000)) << m_output.constData();
    m_output += program.readAll();
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << m_output.constData();
    EXPECT_EQ(program.exitCode(), 0) << m_output.constData();
}

// SIGTERM as the start keeps the main thread working, without coming back to its loop, for longer than the watch's
// bound (a slow or busy machine): the watch sees the start work and leaves it to take the signal, whose quit then runs
// as always.
TEST_F(ProgramLaunchTest, SigtermDuringABusyStartIsTakenOnceTheStartIsDone)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("INKORA_TEST_START_WORKS_MS"), QStringLiteral("8000"));
    QProcess program;
    start(program, env);

    signalProgram(program, SIGTERM);
    ASSERT_TRUE(program.waitForFinished(120000)) << m_output.constData();
    m_output += program.readAll();
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << m_output.constData();
    EXPECT_EQ(program.exitCode(), 0) << m_output.constData();
    EXPECT_EQ(count("Signal 15: quitting"), 1) << m_output.constData();
    EXPECT_EQ(count("applicationWillTerminate: done"), 1) << m_output.constData();
    EXPECT_EQ(count("QuitWatch:"), 0) << m_output.constData();
}
