#include "platform/HelperLink.h"
#include "platform/linux/DBusSingleInstance.h"
#include "tests/support/InkoraFixture.h"
#include "tests/support/PrivateBus.h"

#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>
#include <QThread>

#include <memory>
#include <sys/stat.h>

using platform::DBusSingleInstance;
using platform::helperlink::kMainId;

// The one running copy, over the real session-bus name, on a bus of the test's own.
class SingleInstanceBusTest : public InkoraFixture
{
protected:
    void SetUp() override
    {
        InkoraFixture::SetUp();
        ASSERT_TRUE(m_bus.isRunning());
    }

    [[nodiscard]] QProcessEnvironment programEnvironment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_bus.address());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("HOME"), home());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home() + QStringLiteral("/.config"));
        return env;
    }

    /// A later start on the test's bus: its claim fails, and its hand-over reaches the running copy.
    void handOverFromALaterStart()
    {
        DBusSingleInstance later(m_bus.connect(QStringLiteral("laterStart")));
        EXPECT_FALSE(later.claim());
        ASSERT_TRUE(later.handOver({}));
        drainMainQueue();
    }

    PrivateBus m_bus;
};

TEST_F(SingleInstanceBusTest, LaterStartHandsItsArgumentsToTheFirst)
{
    QStringList received;
    int activations = 0;
    {
        DBusSingleInstance first(m_bus.connect(QStringLiteral("first")));
        first.setActivationHandler([&](const QStringList &arguments) {
            ++activations;
            received = arguments;
        });
        ASSERT_TRUE(first.claim());
        ASSERT_TRUE(first.claim()); // claiming again keeps the name

        DBusSingleInstance second(m_bus.connect(QStringLiteral("second")));
        EXPECT_FALSE(second.claim());
        ASSERT_TRUE(second.handOver({QStringLiteral("drawing.iksnapshot")}));
        drainMainQueue();
        EXPECT_EQ(activations, 1);
        EXPECT_EQ(received, QStringList{QStringLiteral("drawing.iksnapshot")});
    }
    // Gone with its owner: the next start runs.
    ASSERT_TRUE(m_bus.waitForService(QString::fromLatin1(kMainId), false));
    DBusSingleInstance third(m_bus.connect(QStringLiteral("third")));
    EXPECT_TRUE(third.claim());
}

// A later start that comes while the running copy's main thread is busy (launching, saving) is still answered at
// once; the copy comes forward once its main thread gets to it.
TEST_F(SingleInstanceBusTest, TheRunningCopyAnswersWhileItsMainThreadIsBusy)
{
    DBusSingleInstance first(m_bus.connect(QStringLiteral("first")));
    QStringList received;
    first.setActivationHandler([&](const QStringList &arguments) { received = arguments; });
    ASSERT_TRUE(first.claim());
    const QDBusConnection secondBus = m_bus.connect(QStringLiteral("second"));

    bool handedOver = false;
    std::unique_ptr<QThread> later(QThread::create([&] {
        DBusSingleInstance second(secondBus);
        handedOver = second.handOver({QStringLiteral("drawing.iksnapshot")});
    }));
    later->start();
    // The main thread runs no event loop until the later start is done, longer than that start waits for an answer.
    ASSERT_TRUE(later->wait(30000));
    EXPECT_TRUE(handedOver);
    EXPECT_TRUE(received.isEmpty()) << "the copy comes forward on its main thread";
    drainMainQueue();
    EXPECT_EQ(received, QStringList{QStringLiteral("drawing.iksnapshot")});
}

TEST_F(SingleInstanceBusTest, HandOverWithNobodyRunningFails)
{
    DBusSingleInstance lone(m_bus.connect(QStringLiteral("lone")));
    log().expectWarning(QStringLiteral("the running copy did not take over"));
    EXPECT_FALSE(lone.handOver({}));
}

TEST_F(SingleInstanceBusTest, SecondProgramStartEndsAndTheFirstRunsOn)
{
    QProcess first;
    first.setProcessEnvironment(programEnvironment());
    first.start(QStringLiteral(INKORA_PROGRAM), {});
    ASSERT_TRUE(first.waitForStarted(10000));
    ASSERT_TRUE(m_bus.waitForService(QString::fromLatin1(kMainId)));

    QProcess second;
    second.setProcessEnvironment(programEnvironment());
    second.start(QStringLiteral(INKORA_PROGRAM), {});
    ASSERT_TRUE(second.waitForFinished(60000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().constData();

    EXPECT_EQ(first.state(), QProcess::Running);
    first.terminate();
    ASSERT_TRUE(first.waitForFinished(60000));
    EXPECT_TRUE(m_bus.waitForService(QString::fromLatin1(kMainId), false));
}

TEST_F(SingleInstanceBusTest, WithoutABusALockKeepsOneCopyPerDisplay)
{
    // An address of no known kind: the connection fails at once, as it does for a program without a bus.
    const QDBusConnection none = QDBusConnection::connectToBus(QStringLiteral("disabled:"), QStringLiteral("none"));
    ASSERT_FALSE(none.isConnected());
    {
        DBusSingleInstance first(none);
        ASSERT_TRUE(first.claim());
        DBusSingleInstance second(none);
        EXPECT_FALSE(second.claim());
        EXPECT_FALSE(second.handOver({})) << "nobody can be asked without a bus";
    }
    // The lock goes with its holder.
    DBusSingleInstance third(none);
    EXPECT_TRUE(third.claim());
    QDBusConnection::disconnectFromBus(QStringLiteral("none"));
}

TEST_F(SingleInstanceBusTest, TheLockCountsWithABusToo)
{
    const QDBusConnection none = QDBusConnection::connectToBus(QStringLiteral("disabled:"), QStringLiteral("none"));
    {
        DBusSingleInstance withoutBus(none);
        ASSERT_TRUE(withoutBus.claim());
        DBusSingleInstance withBus(m_bus.connect(QStringLiteral("with")));
        EXPECT_FALSE(withBus.claim()) << "the copy without a bus owns no name, but it holds the display";
        EXPECT_FALSE(
            m_bus.connect(QStringLiteral("probe")).interface()->isServiceRegistered(QString::fromLatin1(kMainId)));
    }
    DBusSingleInstance later(m_bus.connect(QStringLiteral("later")));
    EXPECT_TRUE(later.claim());
    QDBusConnection::disconnectFromBus(QStringLiteral("none"));
}

// The bus stops answering while the claim waits for the name, and grants it once it goes on, after the claim gave up
// waiting: the copy still listens, so a later start reaches it, and it gives the name back when it goes.
TEST_F(SingleInstanceBusTest, AClaimTheBusAnswersTooLateStillServesLaterStartsAndGivesTheNameBack)
{
    log().expectWarning(QStringLiteral("cannot claim"));
    int activations = 0;
    {
        DBusSingleInstance first(m_bus.connect(QStringLiteral("first")));
        first.setActivationHandler([&](const QStringList &) { ++activations; });
        m_bus.pause(true);
        const bool claimed = first.claim();
        m_bus.pause(false);
        ASSERT_TRUE(claimed) << "the lock keeps this the one copy meanwhile";
        ASSERT_TRUE(m_bus.waitForService(QString::fromLatin1(kMainId)));

        ASSERT_NO_FATAL_FAILURE(handOverFromALaterStart());
        EXPECT_EQ(activations, 1);
    }
    // Its connection stays open: only the copy's own release lets the name go.
    EXPECT_TRUE(m_bus.waitForService(QString::fromLatin1(kMainId), false));
}

// A copy that started without a bus holds the display by its lock alone; a bus that comes later gets the name, and a
// later start on it is handed to that copy.
TEST_F(SingleInstanceBusTest, ACopyClaimedByItsLockAloneClaimsTheNameOnceABusComes)
{
    const QDBusConnection none = QDBusConnection::connectToBus(QStringLiteral("disabled:"), QStringLiteral("none"));
    {
        int activations = 0;
        DBusSingleInstance first(none);
        first.setActivationHandler([&](const QStringList &) { ++activations; });
        ASSERT_TRUE(first.claim());

        first.takeUpBus(m_bus.connect(QStringLiteral("first")));
        ASSERT_TRUE(m_bus.waitForService(QString::fromLatin1(kMainId)));
        ASSERT_NO_FATAL_FAILURE(handOverFromALaterStart());
        EXPECT_EQ(activations, 1);
    }
    EXPECT_TRUE(m_bus.waitForService(QString::fromLatin1(kMainId), false));
    QDBusConnection::disconnectFromBus(QStringLiteral("none"));
}

// The bus that comes has the name owned already (a copy whose lock lies elsewhere): the copy runs on by its lock.
TEST_F(SingleInstanceBusTest, ABusThatComesWithTheNameOwnedLeavesTheCopyRunningByItsLock)
{
    log().expectWarning(QStringLiteral("another copy owns"));
    QDBusConnection other = m_bus.connect(QStringLiteral("other"));
    ASSERT_TRUE(other.registerService(QString::fromLatin1(kMainId)));
    const QDBusConnection none = QDBusConnection::connectToBus(QStringLiteral("disabled:"), QStringLiteral("none"));
    {
        DBusSingleInstance first(none);
        ASSERT_TRUE(first.claim());
        first.takeUpBus(m_bus.connect(QStringLiteral("first")));
        DBusSingleInstance second(none);
        EXPECT_FALSE(second.claim()) << "the lock still holds";
    }
    EXPECT_TRUE(
        m_bus.connect(QStringLiteral("probe")).interface()->isServiceRegistered(QString::fromLatin1(kMainId)).value());
    QDBusConnection::disconnectFromBus(QStringLiteral("none"));
}

// Without a runtime folder the lock lies in the program's cache folder: made, with the cache folder itself when there
// is none yet, for the user alone whatever the umask.
TEST_F(SingleInstanceBusTest, WithoutARuntimeFolderTheLockMakesCacheFoldersOfTheUsersAlone)
{
    const mode_t umask = ::umask(022);
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    qunsetenv("XDG_RUNTIME_DIR");
    const auto restore = qScopeGuard([&] {
        ::umask(umask);
        qputenv("XDG_RUNTIME_DIR", runtime);
    });
    const QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
    ASSERT_FALSE(cache.isEmpty());
    ASSERT_TRUE(QDir(cache).removeRecursively()); // none yet
    const QDBusConnection none = QDBusConnection::connectToBus(QStringLiteral("disabled:"), QStringLiteral("none"));
    {
        DBusSingleInstance first(none);
        ASSERT_TRUE(first.claim());
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("none"));

    for (const QString &folder : {cache, cache + QStringLiteral("/com.Inkora.Inkora")}) {
        struct stat status = {};
        ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &status), 0) << qPrintable(folder);
        EXPECT_EQ(status.st_mode & 07777, 0700u) << qPrintable(folder);
    }
}

// Links in the lock file's place, to a file of the user's or to one not there: the lock is taken on a file of its
// own, the link moved aside; the user's file keeps its text and the missing one is not made.
TEST_F(SingleInstanceBusTest, ALinkInTheLockFilesPlaceIsMovedAsideAndTheLockIsAFileOfItsOwn)
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    ASSERT_TRUE(QDir().mkpath(runtime));
    QString display = qEnvironmentVariable("DISPLAY");
    display.replace(QLatin1Char('/'), QLatin1Char('_'));
    const QString lock = runtime + QLatin1Char('/') + QLatin1String(kMainId) + display + QStringLiteral(".lock");
    const QString users = home() + QStringLiteral("/notes.txt");
    log().expectWarning(QStringLiteral("moved aside"));
    for (const QString &target : {users, users + QStringLiteral(".new")}) {
        SCOPED_TRACE(qPrintable(target));
        QFile::remove(lock);
        QFile file(users);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write("the user's text"), 15);
        file.close();
        ASSERT_TRUE(QFile::link(target, lock));
        const QDBusConnection none = QDBusConnection::connectToBus(QStringLiteral("disabled:"), QStringLiteral("none"));
        {
            DBusSingleInstance first(none);
            ASSERT_TRUE(first.claim());
            DBusSingleInstance second(none);
            EXPECT_FALSE(second.claim()) << "the lock holds";
        }
        QDBusConnection::disconnectFromBus(QStringLiteral("none"));

        struct stat status = {};
        ASSERT_EQ(::lstat(QFile::encodeName(lock).constData(), &status), 0);
        EXPECT_TRUE(S_ISREG(status.st_mode));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), QByteArray("the user's text"));
        file.close();
        EXPECT_FALSE(QFile::exists(users + QStringLiteral(".new")));
    }
}
