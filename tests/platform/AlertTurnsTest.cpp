#include "platform/AlertTurns.h"

#include "platform/Services.h"
#include "platform/TurnTakingAlerts.h"
#include "platform/fake/FakeAlerts.h"
#include "tests/support/InkoraFixture.h"

#include <gmock/gmock.h>

#include <memory>

using platform::AlertTurns;

// The alerts of the program as the Linux services install them, over the fake that records what is shown.
class AlertTurnsTest : public InkoraFixture
{
protected:
    void SetUp() override
    {
        InkoraFixture::SetUp();
        AlertTurns::reset();
        std::unique_ptr<platform::Alerts> &alerts = platform::services().alerts;
        alerts = std::make_unique<platform::TurnTakingAlerts>(std::move(alerts));
        shown().whileOpen = [this] {
            EXPECT_FALSE(AlertTurns::isMaking()) << "an alert's loop never runs while something is being made";
            EXPECT_TRUE(AlertTurns::isAlertUp());
            if (m_whileOpen)
                m_whileOpen();
        };
    }
    void TearDown() override
    {
        AlertTurns::reset();
        InkoraFixture::TearDown();
    }
    platform::FakeAlerts &shown() { return *fakes().alerts; }
    static platform::Alerts &alerts() { return *platform::services().alerts; }
    static platform::ErrorReport error(const QString &description)
    {
        return {QStringLiteral("Test"), 0, description, {}, {}};
    }
    QStringList shownErrors()
    {
        QStringList texts;
        for (const platform::ErrorReport &report : shown().errors)
            texts.append(report.description);
        return texts;
    }

    std::function<void()> m_whileOpen;
};

// An error asked for while a shared object is being made (nested makings too) is not shown there: it is shown from
// the event loop once the making is over, in the order asked, and an answer needed at once comes after those.
TEST_F(AlertTurnsTest, AnAlertAskedWhileMakingWaitsUntilTheMakingIsOverAndAlertsKeepTheirOrder)
{
    const int made = AlertTurns::whileMaking([&] {
        EXPECT_TRUE(AlertTurns::isMaking());
        EXPECT_FALSE(alerts().presentError(error(QStringLiteral("first"))));
        {
            const AlertTurns::Making inner;
            EXPECT_EQ(alerts().runModal({QStringLiteral("second"), {}, {QStringLiteral("OK")}}),
                      platform::Alerts::kFirstButton);
        }
        drainMainQueue(); // the inner making ended, the outer goes on
        EXPECT_TRUE(shown().errors.isEmpty());
        EXPECT_TRUE(shown().alerts.isEmpty());
        return 7;
    });
    EXPECT_EQ(made, 7);
    EXPECT_FALSE(AlertTurns::isMaking());
    EXPECT_TRUE(shown().errors.isEmpty()) << "not from inside the end of the making either";

    // A later error waits behind them; a question is shown after them, at once.
    EXPECT_FALSE(alerts().presentError(error(QStringLiteral("third"))));
    EXPECT_EQ(
        alerts().runModal({QStringLiteral("Quit anyway?"), {}, {QStringLiteral("Quit"), QStringLiteral("Cancel")}}),
        platform::Alerts::kFirstButton);
    EXPECT_EQ(shownErrors(), (QStringList{QStringLiteral("first"), QStringLiteral("third")}));
    ASSERT_EQ(shown().alerts.size(), 2);
    EXPECT_EQ(shown().alerts[0].message, QStringLiteral("second"));
    EXPECT_EQ(shown().alerts[1].message, QStringLiteral("Quit anyway?"));
    drainMainQueue();
    EXPECT_EQ(shown().errors.size(), 2) << "each once";
}

// A question whose answer is needed while a making is under way is never shown there: its default answers it.
TEST_F(AlertTurnsTest, AQuestionAskedWhileMakingIsAnsweredByItsDefaultWithoutALoop)
{
    log().expectWarning(QStringLiteral("is not asked while a shared object is being made"));
    const AlertTurns::Making making;
    shown().answer = platform::Alerts::kFirstButton + 1;
    EXPECT_EQ(alerts().runModal({QStringLiteral("Keep?"), {}, {QStringLiteral("Keep"), QStringLiteral("Drop")}}),
              platform::Alerts::kFirstButton);
    EXPECT_TRUE(shown().alerts.isEmpty());
}

// While an alert is up, what comes through its loop waits: another error is shown after it, never above it, and a
// block waiting for no alert runs once it is down; with none up it runs at once.
TEST_F(AlertTurnsTest, WhileAnAlertIsUpOthersWaitTheirTurn)
{
    QStringList order;
    m_whileOpen = [&] {
        if (order.isEmpty()) {
            order.append(QStringLiteral("up"));
            EXPECT_FALSE(alerts().presentError(error(QStringLiteral("later"))));
            AlertTurns::whenNoAlertIsUp([&] { order.append(QStringLiteral("hand-over")); });
            drainMainQueue(); // the alert's own loop
            EXPECT_EQ(shown().errors.size(), 1) << "nothing stacks above the alert";
        }
    };
    (void)alerts().presentError(error(QStringLiteral("first")));
    EXPECT_FALSE(AlertTurns::isAlertUp());
    EXPECT_EQ(order, QStringList{QStringLiteral("up")});
    drainMainQueue();
    EXPECT_EQ(shownErrors(), (QStringList{QStringLiteral("first"), QStringLiteral("later")}));
    EXPECT_EQ(order, (QStringList{QStringLiteral("up"), QStringLiteral("hand-over")}));

    bool ran = false;
    AlertTurns::whenNoAlertIsUp([&] { ran = true; });
    EXPECT_TRUE(ran);
}
