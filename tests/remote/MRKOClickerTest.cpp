/*
 * Tests the clicker that turns slides from a remote. Each test drives MRKOClicker's shared
 * instance, drains the main queue and then checks what the fake script runner and the fake
 * synthetic input recorded. In arrow-key mode the clicker sends key codes to the process and
 * window that a PrevAppShell names. Otherwise it sends an AppleScript to each launched
 * presentation application, on the global queue. Permission result codes map to automation
 * statuses, and Keynote is brought forward only once the main queue runs.
 */
#include "remote/MRKOClicker.h"

#include "foundation/FoundationShell.h"
#include "platform/NotificationCenter.h"
#include "platform/Services.h"
#include "platform/fake/FakeScriptRunner.h"
#include "platform/fake/FakeSyntheticInput.h"
#include "platform/fake/FakeSystemProfile.h"
#include "platform/linux/NullScriptRunner.h"
#include "tests/remote/FakeRemoteShell.h"
#include "tests/remote/PrevAppShell.h"
#include "tests/support/InkoraFixture.h"

#include <QDeadlineTimer>
#include <QScopeGuard>
#include <QThread>

namespace {

// Each test gets a new FakeRemoteShell, so a setting such as arrowKeys made in one test is gone in
// the next.
class MRKOClickerTest : public InkoraFixture
{
protected:
    void SetUp() override
    {
        InkoraFixture::SetUp();
        // The raw pointer is taken before ownership moves to installRemoteShell, so tests can
        // still change the installed shell.
        auto fake = std::make_unique<FakeRemoteShell>();
        shell = fake.get();
        inkora::installRemoteShell(std::move(fake));
    }
    void TearDown() override
    {
        InkoraFixture::TearDown();
        // Uninstalled after the base teardown, leaving no remote shell for whatever runs next.
        inkora::installRemoteShell(nullptr);
    }
    /// Scripts run on the global queue.
    [[nodiscard]] bool waitForScripts(int count)
    {
        // drainMainQueue does not run the global queue, so this polls every 5 ms for up to 5 s and
        // returns false rather than hanging when too few scripts arrive.
        const QDeadlineTimer deadline(5000);
        while (fakes().scriptRunner->scripts().size() < count && !deadline.hasExpired())
            QThread::msleep(5);
        return fakes().scriptRunner->scripts().size() >= count;
    }

    // Not owned: it points into the shell installed by SetUp and is valid until TearDown.
    FakeRemoteShell *shell = nullptr;
};

// Its window as well as its process: a program that does not name its process still has its window.
TEST_F(MRKOClickerTest, ArrowKeysGoToThePreviousApplicationsWindow)
{
    // Process 4242 and window 77 reappear in the expected key lines below.
    PrevAppShell prevApp(4242, 77);
    inkora::setFoundationShell(&prevApp);
    const auto unset = qScopeGuard([] { inkora::setFoundationShell(nullptr); });
    // Arrow-key mode wins over the script path even with Keynote launched, so no script is
    // expected.
    shell->arrowKeys = true;
    fakes().scriptRunner->launch(MRKOClicker::kKeynoteIdentifier);
    MRKOClicker::sharedClicker().nextSlide();
    MRKOClicker::sharedClicker().previousSlide();
    drainMainQueue();
    // Next sends key code 124 and previous sends 123, in the order they were called.
    EXPECT_EQ(fakes().syntheticInput->sent(), (QStringList{"key 124 to 4242 window 77", "key 123 to 4242 window 77"}));
    EXPECT_TRUE(fakes().scriptRunner->scripts().isEmpty());
}

// Before any other program was in front the key goes nowhere: whatever has the keyboard then is ours.
TEST_F(MRKOClickerTest, WithoutAScriptRunnerTheArrowKeyTurnsTheSlide)
{
    // With no script runner and no foundation shell set, the key is not sent and one warning is
    // logged.
    fakes().scriptRunner->setAvailable(false);
    log().expectWarning(QStringLiteral("No other program was in front yet; key code 124 not sent"));
    MRKOClicker::sharedClicker().nextSlide();
    drainMainQueue();
    EXPECT_TRUE(fakes().syntheticInput->sent().isEmpty());

    // Once a previous application is known, the same call does send the key.
    PrevAppShell prevApp(4242, 77);
    inkora::setFoundationShell(&prevApp);
    const auto unset = qScopeGuard([] { inkora::setFoundationShell(nullptr); });
    MRKOClicker::sharedClicker().nextSlide();
    drainMainQueue();
    EXPECT_EQ(fakes().syntheticInput->sent(), QStringList{"key 124 to 4242 window 77"});
}

// The window in front last went and nobody chose another: its id may name a new window of another program by now, which
// must not get the key. One line a key says so.
TEST_F(MRKOClickerTest, AKeyForTheWindowThatWentGoesNowhere)
{
    // The third argument marks that window as gone, so both keys are dropped and the warning
    // appears twice, once per key.
    PrevAppShell prevApp(4242, 77, true);
    inkora::setFoundationShell(&prevApp);
    const auto unset = qScopeGuard([] { inkora::setFoundationShell(nullptr); });
    shell->arrowKeys = true;
    log().expectWarning(QStringLiteral("The window last in front is gone; key code"));
    MRKOClicker::sharedClicker().nextSlide();
    MRKOClicker::sharedClicker().previousSlide();
    drainMainQueue();
    EXPECT_TRUE(fakes().syntheticInput->sent().isEmpty());
    EXPECT_EQ(log().count(QStringLiteral("The window last in front is gone")), 2);
}

TEST_F(MRKOClickerTest, EveryRunningApplicationGetsTheScript)
{
    fakes().scriptRunner->launch(MRKOClicker::kKeynoteIdentifier);
    fakes().scriptRunner->launch(MRKOClicker::kPowerPointIdentifier);
    MRKOClicker::sharedClicker().nextSlide();
    drainMainQueue();
    ASSERT_TRUE(waitForScripts(2));
    QStringList scripts = fakes().scriptRunner->scripts();
    // Sorting makes the comparison independent of the order in which the global queue ran the two
    // scripts.
    scripts.sort();
    const QString keynote = "tell application \"Keynote\"\n if playing is true then show next\n  end";
    // The text must match exactly, including the 29 and 14 spaces of indentation.
    const QString powerPoint = "tell application \"Microsoft PowerPoint\"\n" + QString(29, ' ') +
                               "go to next slide slide show view of slide show window of active presentation\n" +
                               QString(14, ' ') + "end tell";
    EXPECT_EQ(scripts, (QStringList{keynote, powerPoint}));
    EXPECT_TRUE(fakes().syntheticInput->sent().isEmpty());
}

TEST_F(MRKOClickerTest, NoPermissionRunsNoScript)
{
    log().expectWarning(QStringLiteral("Inkora has no access for Powerpoint"));
    fakes().scriptRunner->launch(MRKOClicker::kPowerPointIdentifier);
    // Code -1743 makes the PowerPoint script stop at the permission check.
    fakes().scriptRunner->setPermissionResultCode(MRKOClicker::kPowerPointIdentifier, -1743);
    MRKOClicker::sharedClicker().previousSlide();
    drainMainQueue();
    EXPECT_TRUE(log().contains(QStringLiteral("Inkora has no access for Powerpoint")));
    EXPECT_TRUE(fakes().scriptRunner->scripts().isEmpty());
}

TEST_F(MRKOClickerTest, PermissionCodesBecomeStatuses)
{
    const QString keynote = MRKOClicker::kKeynoteIdentifier;
    fakes().scriptRunner->launch(keynote);
    struct Row
    {
        int code;
        MRKOAutomationStatus status;
    };
    // The code -1, which is not in the table, falls back to Allowed, just like 0.
    for (const Row row : {Row{0, MRKOAutomationStatusAllowed}, Row{-1743, MRKOAutomationStatusNotAllowed},
                          Row{-1744, MRKOAutomationStatusMustAsk}, Row{-600, MRKOAutomationStatusNotRunning},
                          Row{-1, MRKOAutomationStatusAllowed}}) {
        SCOPED_TRACE(row.code);
        fakes().scriptRunner->setPermissionResultCode(keynote, row.code);
        EXPECT_EQ(MRKOClicker::statusForAppIdentifier(keynote), row.status);
    }
    // On version 10.13 the status is Allowed even though the last code set was -1 for Keynote.
    fakes().systemProfile->setVersion(10, 13); // before the permission existed
    EXPECT_EQ(MRKOClicker::statusForAppIdentifier(keynote), MRKOAutomationStatusAllowed);
}

TEST_F(MRKOClickerTest, OnlyARunningKeynoteIsBroughtForwardAndThatOnTheMainQueue)
{
    MRKOClicker &clicker = MRKOClicker::sharedClicker();
    platform::FakeScriptRunner &runner = *fakes().scriptRunner;
    // With nothing launched, neither activation call records anything, even after the queue
    // drains.
    EXPECT_FALSE(MRKOClicker::keynoteRunningApp());
    MRKOClicker::activateKeynoteUsingRunningApp();
    clicker.activateKeynote();
    drainMainQueue();
    EXPECT_TRUE(runner.activations().isEmpty());

    runner.launch(MRKOClicker::kPowerPointIdentifier);
    runner.launch(MRKOClicker::kKeynoteIdentifier);
    const auto keynote = MRKOClicker::keynoteRunningApp();
    ASSERT_TRUE(keynote);
    EXPECT_EQ(keynote->bundleIdentifier, MRKOClicker::kKeynoteIdentifier);
    // The test expects the second launch to have process id 101.
    EXPECT_EQ(keynote->processId, 101) << "the second launch";
    EXPECT_TRUE(MRKOClicker::keynoteIsRunning());
    clicker.activateKeynote();
    // activateKeynote only queues the work, and the activation appears once the main queue drains.
    EXPECT_TRUE(runner.activations().isEmpty()) << "not at once";
    drainMainQueue();
    EXPECT_EQ(runner.activations(), QStringList{QStringLiteral("com.apple.iWork.Keynote 101")});

    runner.terminate(MRKOClicker::kKeynoteIdentifier);
    clicker.activateKeynote();
    MRKOClicker::activateKeynoteUsingRunningApp();
    drainMainQueue();
    // After termination neither call activates anything, so the single earlier activation is all
    // there is.
    EXPECT_EQ(runner.activations().size(), 1);
}

TEST_F(MRKOClickerTest, OnThisDesktopNoKeynoteRunsAndNothingIsBroughtForward)
{
    platform::NullScriptRunner null;
    // The null runner finds no application and refuses activation, logging a line that names the
    // identifier.
    EXPECT_FALSE(null.runningApplication(MRKOClicker::kKeynoteIdentifier));
    EXPECT_FALSE(null.activateApplication({MRKOClicker::kKeynoteIdentifier, 42}));
    EXPECT_TRUE(log().contains(QStringLiteral("activateApplication: this desktop runs no com.apple.iWork.Keynote")));

    // Swapping the services' runner sends MRKOClicker's own lookups through the null runner.
    platform::services().scriptRunner = std::make_unique<platform::NullScriptRunner>();
    EXPECT_FALSE(MRKOClicker::keynoteRunningApp());
    EXPECT_FALSE(MRKOClicker::keynoteIsRunning());
    MRKOClicker::activateKeynoteUsingRunningApp(); // finds none: nothing to bring forward
}

TEST_F(MRKOClickerTest, LaunchesAreKnownBeforeRowsHearOfThem)
{
    MRKOClicker &clicker = MRKOClicker::sharedClicker();
    bool launchedWhenTold = false;
    const platform::ObserverToken token = platform::NotificationCenter::defaultCenter().addObserver(
        kMRKOUpdateAppTableCellView, nullptr, [&](const platform::Notification &n) {
            // The query runs inside the notification, so a true result shows that the launch was
            // recorded before the row was told.
            launchedWhenTold = clicker.isLaunchedForAppIdentifier(n.userInfo.value("identifier").toString());
        });
    EXPECT_TRUE(clicker.apps().isEmpty());
    fakes().scriptRunner->launch(MRKOClicker::kPowerPointIdentifier);
    EXPECT_TRUE(launchedWhenTold);
    ASSERT_EQ(clicker.apps().size(), 1);
    EXPECT_EQ(clicker.apps().at(0).value("name").toString(), QStringLiteral("Microsoft PowerPoint"));
    // The stored icon is 16 by 16.
    EXPECT_EQ(clicker.apps().at(0).value("icon").value<QImage>().size(), QSize(16, 16));
}

} // namespace
