#include "platform/linux/PulseProbe.h"

#include "tests/support/InkoraFixture.h"
#include "tests/support/SoundServer.h"

#include <QByteArray>
#include <QTest>

#include <chrono>

namespace {

using platform::PulseProbe;
using namespace std::chrono_literals;

// Against sound servers of the test's own, named as Qt's audio finds them.
class PulseProbeTest : public InkoraFixture
{
protected:
    void TearDown() override
    {
        qunsetenv("PULSE_SERVER");
        InkoraFixture::TearDown();
    }
};

TEST_F(PulseProbeTest, TellsAServerThatLetsUsInFromNoneAndFromOneThatIsSilent)
{
    SoundServer answering(true);
    SoundServer silent;
    ASSERT_FALSE(answering.address().isEmpty() || silent.address().isEmpty());
    const struct
    {
        const char *name;
        QByteArray address;
        PulseProbe::Answer expected;
    } rows[] = {
        {"a server that answers", answering.address(), PulseProbe::Answer::Answers},
        {"no socket there", "unix:/nonexistent/inkora-test-sound", PulseProbe::Answer::Fails},
        {"a server that never answers", silent.address(), PulseProbe::Answer::Silent},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        qputenv("PULSE_SERVER", row.address);
        // Generous for a busy machine: only the silent server takes it all.
        EXPECT_EQ(PulseProbe::ask(std::chrono::steady_clock::now() + 5s), row.expected);
    }
    EXPECT_EQ(answering.clientsLetIn(), 1);
    // The probe's connections do not outlast it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return answering.clientsConnected() + silent.clientsConnected() == 0; }, 10000));
}

// Called off, the probe lets go of a server that has not answered, long before its deadline.
TEST_F(PulseProbeTest, CalledOffItLetsGoOfASilentServer)
{
    SoundServer silent;
    ASSERT_FALSE(silent.address().isEmpty());
    qputenv("PULSE_SERVER", silent.address());
    bool seen = false;

    // Called off once the server holds the probe's connection, so that it is let go while it is being waited on.
    const auto answer = PulseProbe::ask(std::chrono::steady_clock::time_point::max(),
                                        [&] { return std::exchange(seen, seen || silent.clientsConnected() > 0); });

    EXPECT_EQ(answer, PulseProbe::Answer::Silent);
    EXPECT_TRUE(QTest::qWaitFor([&] { return silent.clientsConnected() == 0; }, 10000));
}

} // namespace
