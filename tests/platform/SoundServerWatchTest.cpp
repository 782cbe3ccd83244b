#include "platform/linux/SoundServerWatch.h"

#include "tests/support/InkoraFixture.h"
#include "tests/support/SoundServer.h"

#include <QTest>

#include <memory>
#include <vector>

namespace {

using platform::SoundServerWatch;
using namespace std::chrono_literals;

constexpr char kSilentLine[] = "the sound server does not answer; Inkora starts without sounds";
constexpr char kAnswersLine[] = "the sound server answers now";

// The watch against sound servers of the test's own; what it tells arrives on the main queue.
class SoundServerWatchTest : public InkoraFixture
{
protected:
    void TearDown() override
    {
        m_watch.reset();
        qunsetenv("PULSE_SERVER");
        InkoraFixture::TearDown();
    }

    void watch(const QByteArray &address)
    {
        qputenv("PULSE_SERVER", address);
        m_watch = std::make_unique<SoundServerWatch>([this](bool answers) { m_told.push_back(answers); }, 300ms);
    }

    /// Watches a server that does not answer, until the watch has said so.
    void watchUntilSaidSilent(const SoundServer &server)
    {
        ASSERT_FALSE(server.address().isEmpty());
        log().expectWarning(QString::fromLatin1(kSilentLine));
        watch(server.address());
        ASSERT_TRUE(QTest::qWaitFor([&] { return log().contains(QString::fromLatin1(kSilentLine)); }, 20000));
    }

    std::vector<bool> m_told;
    std::unique_ptr<SoundServerWatch> m_watch;
};

TEST_F(SoundServerWatchTest, TellsOnceWhetherAServerAnswersAtTheStart)
{
    SoundServer answering(true);
    ASSERT_FALSE(answering.address().isEmpty());
    const struct
    {
        const char *name;
        QByteArray address;
        bool answers;
    } rows[] = {
        {"a server that answers", answering.address(), true},
        {"no server there", "unix:/nonexistent/inkora-test-sound", false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        m_told.clear();
        watch(row.address);

        ASSERT_TRUE(QTest::qWaitFor([&] { return !m_told.empty(); }, 20000));
        m_watch.reset();
        EXPECT_EQ(m_told, std::vector<bool>{row.answers});
    }
    // Whether there is a server or none, the log has nothing to warn of.
    EXPECT_EQ(log().count(QString::fromLatin1(kSilentLine)), 0);
}

// A server that was stopped at the start: said so once, asked on, and taken up once it answers; until then nothing
// is told, however often the asking is repeated.
TEST_F(SoundServerWatchTest, ASilentServerIsSaidSoOnceAndToldOnceItAnswers)
{
    SoundServer server;
    ASSERT_NO_FATAL_FAILURE(watchUntilSaidSilent(server));
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.clientsConnected() > 0; }, 20000)) << "asked on";
    EXPECT_TRUE(m_told.empty());

    server.setAnswering(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m_told.empty(); }, 60000));
    EXPECT_EQ(m_told, std::vector<bool>{true});
    EXPECT_EQ(log().count(QString::fromLatin1(kSilentLine)), 1);
    EXPECT_EQ(log().count(QString::fromLatin1(kAnswersLine)), 1);
}

// A watch ended while its server stays silent lets go of it and tells nothing, even of an answer that came meanwhile.
TEST_F(SoundServerWatchTest, AWatchEndedWhileTheServerIsSilentLetsGoAndTellsNothing)
{
    SoundServer server;
    ASSERT_NO_FATAL_FAILURE(watchUntilSaidSilent(server));

    server.setAnswering(true);
    m_watch.reset();

    EXPECT_TRUE(QTest::qWaitFor([&] { return server.clientsConnected() == 0; }, 10000));
    QCoreApplication::processEvents();
    EXPECT_TRUE(m_told.empty());
}

} // namespace
