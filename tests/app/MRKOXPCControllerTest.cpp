/*
 * Tests the shared controller against a fake helper link that records what it is asked and can be
 * told to fail at each step. The first sharedXPCController call in a test does the link work: it
 * asks for the log-in item, starts the helper unless it already runs, and connects, as the counts
 * checked right after that call show. Each test therefore sets the fake's failure or state flags
 * before that first call. Later requests arrive as name and value pairs in the fake's calls list,
 * and errors are counted in the fixture's log after drainMainQueue.
 */
#include "app/MRKOXPCController.h"

#include "platform/Defaults.h"
#include "platform/HelperLink.h"
#include "platform/fake/FakeHelperLink.h"
#include "tests/support/InkoraFixture.h"

using Call = platform::FakeHelperLink::Call;

class MRKOXPCControllerTest : public InkoraFixture
{
protected:
    // The fake the fixture installs; tests set its flags and read its counters and calls list
    // directly.
    platform::FakeHelperLink &link() { return *fakes().helperLink; }
};

TEST_F(MRKOXPCControllerTest, EnablesTheLogInItemConnectsOnceAndSendsValuesAsTheyAre)
{
    MRKOXPCController *controller = MRKOXPCController::sharedXPCController();
    // A second call returns the same pointer, and the single entry in loginItemRequests shows the
    // setup ran only once.
    ASSERT_EQ(controller, MRKOXPCController::sharedXPCController());
    EXPECT_EQ(link().loginItemRequests, std::vector<bool>{true});
    EXPECT_EQ(link().helperStarts, 1) << "the log-in item alone would start it only at the next log-in";
    EXPECT_EQ(link().connections, 1);
    EXPECT_NE(controller->xpcServiceConnection(), nullptr);

    controller->showToolForToolType(1);
    controller->showToolForToolType(7);
    controller->showDissolveMode(1);
    controller->showDissolveMode(0);
    controller->killHelper();

    // Values pass through unchanged (7 stays 7, 0 stays 0), and killApp, which carries no
    // argument, is recorded with 0.
    const std::vector<Call> expected = {{QStringLiteral("showToolForToolType"), 1},
                                        {QStringLiteral("showToolForToolType"), 7},
                                        {QStringLiteral("showDissolveMode"), 1},
                                        {QStringLiteral("showDissolveMode"), 0},
                                        {QStringLiteral("killApp"), 0}};
    EXPECT_EQ(link().calls, expected);
}

TEST_F(MRKOXPCControllerTest, RefusedLogInItemIsLoggedAndTheConnectionStillMade)
{
    log().expectWarning(QStringLiteral("SMLoginItemSetEnabled Error"));
    // Set before the first call, so the refusal happens during setup; the request below still
    // arriving shows the connection is made after the failed log-in item.
    link().loginItemFails = true;

    MRKOXPCController::sharedXPCController()->showToolForToolType(3);

    EXPECT_EQ(log().count(QStringLiteral("SMLoginItemSetEnabled Error")), 1);
    EXPECT_EQ(link().calls, (std::vector<Call>{{QStringLiteral("showToolForToolType"), 3}}));
}

TEST_F(MRKOXPCControllerTest, AHelperThatRunsIsNotStartedAgain)
{
    // With the fake reporting a running helper, setup skips the start, so helperStarts stays 0.
    link().helperRunning = true;
    (void)MRKOXPCController::sharedXPCController();
    EXPECT_EQ(link().helperStarts, 0);
}

TEST_F(MRKOXPCControllerTest, AHelperThatCannotStartIsLoggedAndTheConnectionStillMade)
{
    log().expectWarning(QStringLiteral("the helper cannot be started"));
    link().startFails = true;

    MRKOXPCController::sharedXPCController()->showToolForToolType(3);

    EXPECT_EQ(log().count(QStringLiteral("the helper cannot be started")), 1);
    EXPECT_EQ(link().connections, 1);
    EXPECT_EQ(link().calls, (std::vector<Call>{{QStringLiteral("showToolForToolType"), 3}}));
}

// One error line covers all three requests: each is dropped silently once the connection has
// failed, and the log-in item is still asked for.
TEST_F(MRKOXPCControllerTest, WithoutAConnectionOneLineIsLoggedAndRequestsDoNothing)
{
    log().expectWarning(QStringLiteral("XPC Connection Error"));
    link().connectionFails = true;

    MRKOXPCController *controller = MRKOXPCController::sharedXPCController();
    controller->showToolForToolType(1);
    controller->showDissolveMode(1);
    controller->killHelper();
    // Drained so that any logging queued on the main queue has run before the count is checked.
    drainMainQueue();

    EXPECT_EQ(log().count(QStringLiteral("XPC Connection Error")), 1);
    EXPECT_EQ(controller->xpcServiceConnection(), nullptr);
    EXPECT_TRUE(link().calls.empty());
    EXPECT_EQ(link().loginItemRequests, std::vector<bool>{true});
}

// A session bus that did not answer at the start answers later: the helper is started and reached then, and the log-in
// item, which needs no bus, is not asked for again.
TEST_F(MRKOXPCControllerTest, WithoutABusTheHelperIsStartedAndReachedOnceTheBusAnswers)
{
    log().expectWarning(QStringLiteral("XPC Connection Error"));
    // The bus not answering at setup holds back both the helper start and the connection, so
    // request 1 goes nowhere and no call is recorded for it.
    link().busAnswers = false;
    MRKOXPCController *controller = MRKOXPCController::sharedXPCController();
    controller->showToolForToolType(1);
    EXPECT_EQ(link().helperStarts, 0);
    EXPECT_EQ(link().connections, 0);

    // busArrives and the drain run the deferred start and connection, giving one of each; the
    // calls list then holds only the later request 7.
    link().busArrives();
    drainMainQueue();

    EXPECT_EQ(link().helperStarts, 1);
    EXPECT_EQ(link().connections, 1);
    EXPECT_EQ(link().loginItemRequests, std::vector<bool>{true});
    controller->showToolForToolType(7);
    EXPECT_EQ(link().calls, (std::vector<Call>{{QStringLiteral("showToolForToolType"), 7}}));
    EXPECT_EQ(log().count(QStringLiteral("XPC Connection Error")), 1);
}

TEST_F(MRKOXPCControllerTest, InterruptionDropsTheConnectionAndLaterRequestsFailIntoTheLog)
{
    log().expectWarning(QStringLiteral("connection interrupted"));
    log().expectWarning(QStringLiteral("XPC Connection Main App Error"));
    MRKOXPCController *controller = MRKOXPCController::sharedXPCController();

    // After the interruption and a drain the connection is null, and each later request logs its
    // own error: two requests give a count of 2, while connections stays at 1.
    link().interrupt();
    drainMainQueue();
    EXPECT_EQ(log().count(QStringLiteral("connection interrupted")), 1);
    EXPECT_EQ(controller->xpcServiceConnection(), nullptr);

    controller->showToolForToolType(2);
    controller->showDissolveMode(0);
    drainMainQueue();
    EXPECT_EQ(log().count(QStringLiteral("XPC Connection Main App Error")), 2);
    EXPECT_TRUE(link().calls.empty());
    EXPECT_EQ(link().connections, 1); // not made again during the run
}

TEST_F(MRKOXPCControllerTest, QuitRemovesTheLogInItemUnlessRunOnStartupIsOne)
{
    // Each row stores runOnStartup under runOnStartupKey and says whether disableLoginItemIfNeeded
    // should remove the log-in item; only qint64 1 and true keep it, while unset, 0 and 2 remove
    // it.
    struct Row
    {
        const char *name;
        QVariant runOnStartup;
        bool removed;
    };
    const Row rows[] = {
        {"Unset", QVariant(), true},
        {"One", QVariant::fromValue<qint64>(1), false},
        {"Zero", QVariant::fromValue<qint64>(0), true},
        {"Two", QVariant::fromValue<qint64>(2), true},
        {"True", QVariant(true), false},
    };
    (void)MRKOXPCController::sharedXPCController();
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        platform::Defaults::standard().setObject(row.runOnStartup, QStringLiteral("runOnStartupKey"));
        // Cleared per row so each row's expectations see only its own requests and calls.
        link().loginItemRequests.clear();
        link().calls.clear();
        MRKOXPCController::disableLoginItemIfNeeded();
        EXPECT_EQ(link().loginItemRequests, row.removed ? std::vector<bool>{false} : std::vector<bool>{});
        // A helper no longer wanted leaves with the program; one that starts us at log-in stays.
        const std::vector<Call> kill = {{QStringLiteral("killApp"), 0}};
        EXPECT_EQ(link().calls, row.removed ? kill : std::vector<Call>{});
    }

    // After the loop the key is unset, so removal is attempted; with the fake refusing, exactly
    // one error line is logged.
    log().expectWarning(QStringLiteral("SMLoginItemSetEnabled Error"));
    platform::Defaults::standard().removeObjectForKey(QStringLiteral("runOnStartupKey"));
    link().loginItemFails = true;
    MRKOXPCController::disableLoginItemIfNeeded();
    EXPECT_EQ(log().count(QStringLiteral("SMLoginItemSetEnabled Error")), 1);
}
