#include "platform/HelperLink.h"
#include "tests/support/InkoraFixture.h"
#include "tests/support/PrivateBus.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

class ProgramStartTest : public InkoraFixture
{
protected:
    /// The processes of `program` started with this test's home: those the test started, or they started in turn.
    [[nodiscard]] QStringList runningFromHome(const QString &program) const
    {
        QStringList found;
        const QString executable = QFileInfo(program).canonicalFilePath();
        const QByteArray mark = QByteArray(1, '\0') + "HOME=" + QFile::encodeName(home()) + '\0';
        for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
            if (QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).canonicalFilePath() != executable)
                continue;
            QFile environment(QStringLiteral("/proc/%1/environ").arg(pid));
            if (environment.open(QIODevice::ReadOnly) && ('\0' + environment.readAll()).contains(mark))
                found.append(pid);
        }
        return found;
    }
};

TEST_F(ProgramStartTest, ProgramsStartAndQuitCleanly)
{
    const struct
    {
        const char *program;
        const char *otherId;
    } rows[] = {
        {INKORA_PROGRAM, platform::helperlink::kHelperId},
        {INKORA_HELPER_PROGRAM, platform::helperlink::kMainId},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.program);
        // A bus on which the other program seems to run: neither starts the other, which would outlive the test and
        // keep the overlay's shortcut grabbed on this display for the tests after it.
        PrivateBus bus;
        ASSERT_TRUE(bus.isRunning());
        ASSERT_TRUE(bus.connect(QStringLiteral("other")).registerService(QString::fromLatin1(row.otherId)));
        QProcess process;
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("INKORA_QUIT_AFTER_MS"), QStringLiteral("300"));
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
        process.setProcessEnvironment(env);
        process.start(QString::fromLocal8Bit(row.program), {});
        ASSERT_TRUE(process.waitForStarted(10000));
        ASSERT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        const QByteArray said = process.readAllStandardError();
        EXPECT_EQ(process.exitCode(), 0) << said.constData();
    }
    EXPECT_TRUE(runningFromHome(QStringLiteral(INKORA_PROGRAM)).isEmpty()) << "a copy of the program outlived the test";
}
