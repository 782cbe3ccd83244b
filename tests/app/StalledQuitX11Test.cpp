#include "foundation/MRKOUtils.h"
#include "foundation/NSString+Bezier.h"
#include "platform/Defaults.h"
#include "snapshots/MRKOPersistentData.h"
#include "snapshots/SnapInfo.h"
#include "tests/snapshots/SnapshotsFixture.h"
#include "tests/support/HangingFileSystem.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/ProcessIdle.h"
#include "tests/support/Processes.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

#include <csignal>
#include <ostream>
#include <string>

namespace {

// What stops answering as the program quits, and how the quit comes.
struct Row
{
    const char *name;
    bool settings; // the settings' folder; else the roll's journal, which every transaction of the stores looks at
    bool signal;   // SIGTERM; else Ctrl+Q
};

void PrintTo(const Row &row, std::ostream *out)
{
    *out << row.name;
}

const Row kRows[] = {
    {"SettingsSigterm", true, true},
    {"SettingsCtrlQ", true, false},
    {"StoreSigterm", false, true},
    {"StoreCtrlQ", false, false},
};

// The real program, whose quit meets a file system that stops answering, as a network or FUSE home does: mounts of this
// test's own, which the program it starts shares. Its quit writes the settings, and the stores: Recently Deleted is
// emptied at each quit, and holds a shot.
class StalledQuitX11Test : public SnapshotsFixture, public testing::WithParamInterface<Row>
{
protected:
    void SetUp() override
    {
        SnapshotsFixture::SetUp();
        platform::Defaults &defaults = MRKOUtils::userDefaults();
        defaults.setBool(true, QStringLiteral("FirstTimeRun"));
        defaults.setBool(true, QStringLiteral("StatusBarIndicationFirstTime")); // no tip at the pointer
        defaults.setInteger(1, QStringLiteral("DissolveModeKey"));              // drawings stay until they are shot
        defaults.setInteger(1, QStringLiteral("CleanUpRecentlyDeletedOnQuit"));
        defaults.setObject(Bezier::base64EncodedString(QStringLiteral("runInkora:,786432,2,0")),
                           QStringLiteral("ShortcutActivate"));
        ASSERT_TRUE(defaults.flush()); // the program reads the file
        MRKOPersistentData &roll = MRKOPersistentData::sharedData();
        for (const char *name : {"Snapshot 1", "Snapshot 2"})
            ASSERT_TRUE(roll.addSnapshotForSequenceType(smallShot(QLatin1String(name)), 0));
        settleWrites();
        ASSERT_TRUE(roll.moveSnapshotToTrash(roll.items().front()));
        roll.finalizeMoveToTrashOrPutBack();
        MRKOPersistentData::resetShared(); // the program has the stores to itself
        ASSERT_EQ(records(), 1);
        ASSERT_EQ(binRecords(), 1);
        QString why;
        ASSERT_TRUE(HangingFileSystem::privateMounts(&why)) << qPrintable(why);
        ASSERT_TRUE(m_bus.isRunning());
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
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_bus.address());
        m_program.setProcessEnvironment(env);
        m_program.setProcessChannelMode(QProcess::MergedChannels);
        QObject::connect(&m_program, &QProcess::readyRead, [this] { m_output += m_program.readAll(); });
        m_program.start(QStringLiteral(INKORA_PROGRAM), {});
        ASSERT_TRUE(m_program.waitForStarted(10000));
        ASSERT_TRUE(QTest::qWaitFor([this] { return m_output.contains("finishAppLaunching"); }, 60000))
            << m_output.constData();
    }
    [[nodiscard]] int binRecords() const
    {
        return sqlite(binPath(), QStringLiteral("SELECT count(*) FROM snap_info;")).value(0).toInt();
    }

    PrivateBus m_bus;
    QProcess m_program;
    QByteArray m_output;
};

// The quit, begun by the user or by a signal, waits in a write that never ends: once nothing has moved for the watch's
// bound the program ends with the quit's status and one line naming what it could not finish. What was stored before
// stays whole.
TEST_P(StalledQuitX11Test, TheQuitEndsWithinTheBoundNamingTheWriteItCouldNotFinish)
{
    const Row &row = GetParam();
    const QString settings = MRKOUtils::userDefaults().filePath();
    const auto settingsNow = [&] {
        QFile file(settings);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(showAndDraw(m_program, m_output));
    for (const int shots : {2, 3}) {
        ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+s")}));
        ASSERT_TRUE(QTest::qWaitFor([&] { return records() == shots; }, 60000)) << m_output.constData();
    }
    waitUntilIdle(m_program.processId()); // the settings the drawing changed are written
    const QByteArray settingsBefore = settingsNow();
    ASSERT_FALSE(settingsBefore.isEmpty());

    const QString journal = rollPath() + QStringLiteral("-journal");
    if (!row.settings)
        ASSERT_TRUE(QFile(journal).open(QIODevice::WriteOnly)); // a name to mount over
    HangingFileSystem held(row.settings ? QFileInfo(settings).path() : journal);
    ASSERT_TRUE(held.isMounted()) << qPrintable(held.failure());
    if (row.signal)
        ASSERT_TRUE(signalProgram(m_program, SIGTERM));
    else
        ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+q")}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return held.heldRequests() > 0; }, 60000)) << "the quit waits on the write\n"
                                                                                 << m_output.constData();

    ASSERT_TRUE(m_program.waitForFinished(60000)) << "the quit ends within the bound\n" << m_output.constData();
    m_output += m_program.readAll();
    EXPECT_EQ(m_program.exitStatus(), QProcess::NormalExit) << m_output.constData();
    EXPECT_EQ(m_program.exitCode(), 0) << m_output.constData();
    EXPECT_EQ(m_output.count("QuitWatch: nothing moved for 5 s as the program quits, its quit's work not done; it ends "
                             "with status 0 without finishing: applicationWillTerminate ("),
              1)
        << m_output.constData();
    const QString unfinished = row.settings ? QStringLiteral("; Defaults::synchronize %1 (").arg(settings)
                                            : QStringLiteral("; StoreDatabase::save %1 (").arg(rollPath());
    EXPECT_TRUE(m_output.contains(unfinished.toUtf8())) << m_output.constData();
    EXPECT_EQ(m_output.count("Signal 15: quitting"), row.signal ? 1 : 0) << m_output.constData();

    held.end();
    QFile::remove(journal);
    EXPECT_EQ(records(), 3);
    if (row.settings) {
        EXPECT_EQ(settingsNow(), settingsBefore) << "the settings' file as it was before the quit";
        EXPECT_EQ(binRecords(), 0) << "emptied before the settings were written";
    } else {
        EXPECT_EQ(binRecords(), 1) << "Recently Deleted as it was before the quit";
    }
}

INSTANTIATE_TEST_SUITE_P(All, StalledQuitX11Test, testing::ValuesIn(kRows),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
