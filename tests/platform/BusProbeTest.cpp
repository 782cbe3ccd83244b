#include "platform/linux/BusProbe.h"

#include "tests/support/InkoraFixture.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/SilentBus.h"

#include <QByteArray>

#include <atomic>
#include <chrono>
#include <future>

namespace {

using platform::BusProbe;
using namespace std::chrono_literals;

// Against the private system bus that scripts/test starts, and buses of the test's own.
class BusProbeTest : public InkoraFixture
{
protected:
    void SetUp() override
    {
        InkoraFixture::SetUp();
        m_systemBus = qgetenv("DBUS_SYSTEM_BUS_ADDRESS");
        ASSERT_FALSE(m_systemBus.isEmpty()) << "scripts/test starts the system bus";
    }
    void TearDown() override
    {
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", m_systemBus);
        InkoraFixture::TearDown();
    }

    QByteArray m_systemBus;
};

TEST_F(BusProbeTest, TellsABusThatAnswersFromNoneAndFromOneThatIsSilent)
{
    SilentBus silent;
    ASSERT_FALSE(silent.address().isEmpty());
    const struct
    {
        const char *name;
        QByteArray address;
        BusProbe::Answer expected;
    } rows[] = {
        {"the system bus", m_systemBus, BusProbe::Answer::Answers},
        {"no socket there", "unix:path=/nonexistent/inkora-test-bus", BusProbe::Answer::Fails},
        {"no address of a known kind", "disabled:", BusProbe::Answer::Fails},
        {"a bus that never answers", silent.address(), BusProbe::Answer::Silent},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", row.address);
        // Generous for a busy machine: only the silent bus takes it all.
        EXPECT_EQ(BusProbe::ask(BusProbe::systemBusAddress(), std::chrono::steady_clock::now() + 10s), row.expected);
    }
}

// Called off, the probe lets go of a bus that has not answered, long before its deadline.
TEST_F(BusProbeTest, CalledOffItLetsGoOfASilentBus)
{
    SilentBus silent;
    ASSERT_FALSE(silent.address().isEmpty());
    int looks = 0;
    // Called off once the bus has the probe's request, so that it is let go while it is being waited on.
    const auto answer = BusProbe::ask(silent.address(), std::chrono::steady_clock::time_point::max(), [&] {
        if (++looks == 1)
            EXPECT_TRUE(silent.takeClientsRequest());
        return looks > 1;
    });
    EXPECT_EQ(answer, BusProbe::Answer::Silent);
    EXPECT_TRUE(silent.clientHungUp());
}

// A bus daemon that was stopped takes the connection into its queue and says nothing; once it goes on it answers the
// probe that waited all along.
TEST_F(BusProbeTest, AStoppedBusDaemonIsSilentAndAnswersTheWaitingProbeOnceItGoesOn)
{
    PrivateBus bus;
    ASSERT_TRUE(bus.isRunning());
    const QByteArray address = bus.address().toUtf8();
    bus.pause(true);
    EXPECT_EQ(BusProbe::ask(address, std::chrono::steady_clock::now() + 1s), BusProbe::Answer::Silent);

    std::atomic_bool stop = false;
    auto waiting = std::async(std::launch::async, [&] {
        return BusProbe::ask(address, std::chrono::steady_clock::time_point::max(), [&] { return stop.load(); });
    });
    // Not answered while the daemon stays stopped, however long the probe waits.
    EXPECT_EQ(waiting.wait_for(1s), std::future_status::timeout);
    bus.pause(false);
    const bool answered = waiting.wait_for(60s) == std::future_status::ready;
    stop = true;
    ASSERT_TRUE(answered);
    EXPECT_EQ(waiting.get(), BusProbe::Answer::Answers);
}

} // namespace
