/*
 * Checks how StatusItemMessages shows notices through its callback, holds them while held or
 * unable to show, and runs what waits after messages once no notice is up. The fixture collects
 * each shown notice as title and text, and counts the runs of waiting callbacks.
 */
#include "platform/StatusItemMessages.h"

#include "platform/StatusItem.h"
#include "tests/support/InkoraFixture.h"

#include <QStringList>

using platform::StatusItem;
using platform::StatusItemMessages;

namespace {

class StatusItemMessagesTest : public InkoraFixture
{
protected:
    StatusItemMessages m_messages{
        [this](const QString &title, const QString &text) { m_shown << title + ": " + text; }};
    QStringList m_shown;
    int m_ran = 0;
};

TEST_F(StatusItemMessagesTest, WhatWaitsRunsOnceTheNoticeIsGone)
{
    // With nothing up, the callback runs at once, inside the call.
    m_messages.afterMessages([this] { ++m_ran; });
    EXPECT_EQ(m_ran, 1) << "nothing is up";

    m_messages.post(QStringLiteral("Inkora"), QStringLiteral("one"));
    ASSERT_EQ(m_shown, QStringList{QStringLiteral("Inkora: one")});
    m_messages.afterMessages([this] { ++m_ran; });
    advance(StatusItem::kMessageSeconds / 2);
    // A second notice takes the place of the first and has its own time.
    m_messages.post(QStringLiteral("Inkora"), QStringLiteral("two"));
    // The time is counted from the second post: at this point "two" has been up for only half its
    // time, so the waiting callback has not yet run.
    advance(StatusItem::kMessageSeconds / 2);
    EXPECT_EQ(m_ran, 1);
    EXPECT_TRUE(m_messages.isShowing());
    advance(StatusItem::kMessageSeconds / 2);
    EXPECT_EQ(m_ran, 2);
    EXPECT_FALSE(m_messages.isShowing());

    // Clicked away before its time.
    m_messages.post(QStringLiteral("Inkora"), QStringLiteral("three"));
    m_messages.afterMessages([this] { ++m_ran; });
    advance(1);
    m_messages.dismiss();
    EXPECT_EQ(m_ran, 3);
    advance(StatusItem::kMessageSeconds);
    EXPECT_EQ(m_ran, 3) << "its time running out later runs nothing again";
}

TEST_F(StatusItemMessagesTest, NoticesWaitWhileHeldOrWithoutATray)
{
    m_messages.setCanShow(false);
    m_messages.post(QStringLiteral("Inkora"), QStringLiteral("one"));
    m_messages.setHeld(true);
    // Still held, so "two" queues behind "one" instead of showing.
    m_messages.setCanShow(true);
    m_messages.post(QStringLiteral("Inkora"), QStringLiteral("two"));
    EXPECT_TRUE(m_shown.isEmpty());
    m_messages.afterMessages([this] { ++m_ran; });
    EXPECT_EQ(m_ran, 1) << "a notice that waits is not up";

    // Releasing the hold shows both queued notices in the order they were posted.
    m_messages.setHeld(false);
    EXPECT_EQ(m_shown, (QStringList{QStringLiteral("Inkora: one"), QStringLiteral("Inkora: two")}));
    EXPECT_TRUE(m_messages.isShowing());
    advance(StatusItem::kMessageSeconds);
    EXPECT_FALSE(m_messages.isShowing());
}

} // namespace
