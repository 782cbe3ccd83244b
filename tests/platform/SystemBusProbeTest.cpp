#include "platform/linux/SystemBusProbe.h"

#include "tests/support/InkoraFixture.h"
#include "tests/support/SilentBus.h"

#include <QByteArray>

#include <chrono>

namespace {

using platform::SystemBusProbe;
using namespace std::chrono_literals;

// Against the private system bus that scripts/test starts, and buses of the test's own.
class SystemBusProbeTest : public InkoraFixture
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

TEST_F(SystemBusProbeTest, TellsABusThatAnswersFromNoneAndFromOneThatIsSilent)
{
    SilentBus silent;
    ASSERT_FALSE(silent.address().isEmpty());
    const struct
    {
        const char *name;
        QByteArray address;
        SystemBusProbe::Answer expected;
    } rows[] = {
        {"the system bus", m_systemBus, SystemBusProbe::Answer::Answers},
        {"no socket there", "unix:path=/nonexistent/inkora-test-bus", SystemBusProbe::Answer::Fails},
        {"no address of a known kind", "disabled:", SystemBusProbe::Answer::Fails},
        {"a bus that never answers", silent.address(), SystemBusProbe::Answer::Silent},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", row.address);
        // Generous for a busy machine: only the silent bus takes it all.
        EXPECT_EQ(SystemBusProbe::ask(std::chrono::steady_clock::now() + 10s), row.expected);
    }
}

// Called off, the probe lets go of a bus that has not answered, long before its deadline.
TEST_F(SystemBusProbeTest, CalledOffItLetsGoOfASilentBus)
{
    SilentBus silent;
    ASSERT_FALSE(silent.address().isEmpty());
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", silent.address());
    int looks = 0;
    // Called off once the bus has the probe's request, so that it is let go while it is being waited on.
    const auto answer = SystemBusProbe::ask(std::chrono::steady_clock::time_point::max(), [&] {
        if (++looks == 1)
            EXPECT_TRUE(silent.takeClientsRequest());
        return looks > 1;
    });
    EXPECT_EQ(answer, SystemBusProbe::Answer::Silent);
    EXPECT_TRUE(silent.clientHungUp());
}

} // namespace
