#include "tests/support/InkoraFixture.h"
#include "tests/support/PrivateBus.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

namespace {

// The session bus as a program of its own meets it from its start (SessionBusProgram.cpp), on buses of the test's own.
class SessionBusTest : public InkoraFixture
{
protected:
    void SetUp() override
    {
        InkoraFixture::SetUp();
        ASSERT_TRUE(m_bus.isRunning());
    }
    void TearDown() override
    {
        if (m_program.state() != QProcess::NotRunning) {
            m_program.kill();
            m_program.waitForFinished(10000);
        }
        InkoraFixture::TearDown();
    }

    /// Starts the program with the test's environment and these changes (a null value unsets).
    void startProgram(const QList<std::pair<QString, const char *>> &changes, int answerWithinMs = 2000)
    {
        m_said.clear();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const auto &[name, value] : changes) {
            if (value)
                env.insert(name, QString::fromUtf8(value));
            else
                env.remove(name);
        }
        m_program.setProcessEnvironment(env);
        m_program.start(QStringLiteral(SESSION_BUS_PROGRAM), {QString::number(answerWithinMs)});
        ASSERT_TRUE(m_program.waitForStarted(10000));
    }
    /// The line the program printed for `state`, once it has; empty when it did not within a minute.
    [[nodiscard]] QString line(const char *state)
    {
        const QRegularExpression pattern(QStringLiteral("^%1 .*$").arg(QLatin1String(state)),
                                         QRegularExpression::MultilineOption);
        QRegularExpressionMatch match;
        (void)QTest::qWaitFor(
            [&] {
                m_said += m_program.readAllStandardOutput();
                match = pattern.match(QString::fromUtf8(m_said));
                return match.hasMatch();
            },
            60000);
        return match.captured();
    }
    /// Asks the program to end; whether it ended by itself, with status 0.
    [[nodiscard]] bool quitProgram()
    {
        m_program.write("quit\n");
        return m_program.waitForFinished(60000) && m_program.exitStatus() == QProcess::NormalExit &&
               m_program.exitCode() == 0;
    }
    [[nodiscard]] QByteArray errors() { return m_program.readAllStandardError(); }

    PrivateBus m_bus;
    QProcess m_program;
    QByteArray m_said;
};

TEST_F(SessionBusTest, ABusThatAnswersOrIsNotThereIsTakenAsItIsAtOnce)
{
    const QByteArray address = m_bus.address().toUtf8();
    // A runtime folder whose "bus" leads to the test's bus, and one without.
    const QString withBus = home() + QStringLiteral("/run-with-bus");
    const QString withoutBus = home() + QStringLiteral("/run-without-bus");
    ASSERT_TRUE(QDir().mkpath(withBus) && QDir().mkpath(withoutBus));
    const QString socket = m_bus.address().section(QLatin1Char('='), 1).section(QLatin1Char(','), 0, 0);
    ASSERT_TRUE(QFile::link(socket, withBus + QStringLiteral("/bus"))) << qPrintable(socket);
    const QByteArray runtimeAddress = "unix:path=" + QFile::encodeName(withBus) + "/bus";
    const struct
    {
        const char *name;
        const char *address; // null: unset
        QString runtime;
        QByteArray expected;
    } rows[] = {
        {"an answering bus", address.constData(), withoutBus, "start env=" + address + " silent=0 ours=1 qt=1"},
        {"no socket there", "unix:path=/nonexistent/inkora-test-bus", withBus,
         "start env=unix:path=/nonexistent/inkora-test-bus silent=0 ours=0 qt=0"},
        {"unset, the runtime folder's bus", nullptr, withBus, "start env=" + runtimeAddress + " silent=0 ours=1 qt=1"},
        // No daemon of the bus library's launching either.
        {"unset, no bus at all", nullptr, withoutBus, "start env=disabled: silent=0 ours=0 qt=0"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const QByteArray runtime = QFile::encodeName(row.runtime);
        ASSERT_NO_FATAL_FAILURE(startProgram({{QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), row.address},
                                              {QStringLiteral("XDG_RUNTIME_DIR"), runtime.constData()}}));
        EXPECT_EQ(line("start"), QString::fromUtf8(row.expected));
        EXPECT_TRUE(quitProgram());
        EXPECT_EQ(errors(), QByteArray()) << "nothing to tell";
    }
}

// A stopped daemon: Qt's own connection fails at once instead of waiting for ever, and so do the programs started
// meanwhile; once the daemon goes on, our connection reaches it and the environment shows it again.
TEST_F(SessionBusTest, ASilentBusIsHiddenFromQtAndTakenUpOnceItAnswers)
{
    const QByteArray address = m_bus.address().toUtf8();
    m_bus.pause(true);
    ASSERT_NO_FATAL_FAILURE(startProgram({{QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address.constData()}}, 500));
    EXPECT_EQ(line("start"), QStringLiteral("start env=disabled: silent=1 ours=0 qt=0"));

    m_bus.pause(false);
    EXPECT_EQ(line("up"), QStringLiteral("up env=%1 silent=0 ours=1 named=1").arg(m_bus.address()));
    EXPECT_TRUE(m_bus.waitForService(QStringLiteral("com.Inkora.SessionBusTest")));
    EXPECT_TRUE(quitProgram());
    const QByteArray said = errors();
    EXPECT_EQ(said.count("the session bus does not answer; Inkora starts without it"), 1) << said.constData();
    EXPECT_EQ(said.count("the session bus answers now; Inkora takes it up"), 1) << said.constData();
}

// The quit does not wait for a bus that stays silent.
TEST_F(SessionBusTest, TheQuitEndsTheAskingOfABusThatStaysSilent)
{
    const QByteArray address = m_bus.address().toUtf8();
    m_bus.pause(true);
    ASSERT_NO_FATAL_FAILURE(startProgram({{QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address.constData()}}, 500));
    ASSERT_EQ(line("start"), QStringLiteral("start env=disabled: silent=1 ours=0 qt=0"));

    EXPECT_TRUE(quitProgram());
    EXPECT_FALSE(m_said.contains("up ")) << m_said.constData();
}

} // namespace
