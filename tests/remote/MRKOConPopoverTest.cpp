/*
 * Tests the shared connect popover against a fake window system and a fake service browser, with
 * the UDP controller fixture supplying `advertise`, `advance` and `controller`. Each test names
 * the phone, shows the popover, then acts on its view controller's label, connect button or view
 * with Qt Test events and checks the controller's connecting state and whether the popover is
 * still shown. Showing a known phone needs `advertise` first; `advance` moves time so the
 * seven-second close can be checked to the tenth of a second.
 */
#include "remote/MRKOConPopover.h"

#include "platform/fake/FakeServiceBrowser.h"
#include "platform/fake/FakeWindowSystem.h"
#include "remote/MRKOPopConnectViewController.h"
#include "remote/MRKOPopView.h"
#include "remote/MRKOUDPController.h"
#include "tests/remote/UDPControllerFixture.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

namespace {

using MRKOConPopoverTest = UDPControllerFixture;

// The offer shows by itself, whoever's phone it is and wherever the user types: a Return typed before the user
// clicked it connects nothing, one typed after does. Its progress indicator shows only while it connects.
TEST_F(MRKOConPopoverTest, ReturnConnectsOnceClickedAndSevenSecondsCloseItAnyway)
{
    // Looks up the shared popover's content on each call, and asks about visibility relative to
    // the view rather than the screen, so it answers the same whether or not the popover's window
    // is on screen.
    const auto progressShown = [] {
        const MRKOPopConnectViewController &content = *MRKOConPopover::sharedPopover().vController();
        return content.progress()->isVisibleTo(content.view());
    };
    // Makes "Test Phone" a known service; with a name nobody advertises, a connect closes the
    // popover at once, as the second test shows.
    advertise();
    MRKOConPopover &popover = MRKOConPopover::sharedPopover();
    popover.setName(QStringLiteral("Test Phone"));
    popover.showRelativeToScreenRectPreferredEdge(QRectF(1000, 880, 24, 20), platform::RectEdge::MaxY);
    ASSERT_TRUE(popover.isShown());
    // The fake window system records each activation, so an empty list means showing the offer
    // took no keyboard focus.
    EXPECT_TRUE(fakes().windowSystem->activated().isEmpty()) << "the offer took the keyboard";
    EXPECT_FALSE(progressShown()) << "an idle offer shows an empty indicator";

    // Return on the view and Space on the connect button, both before any click, must leave the
    // controller idle.
    QTest::keyClick(popover.vController()->view(), Qt::Key_Return);
    QTest::keyClick(popover.vController()->connectButton(), Qt::Key_Space);
    EXPECT_FALSE(controller().isConnectingProcess()) << "a key typed elsewhere connected the phone";

    // The click on the label counts as the user's click on the offer; only after it does Return
    // start the connection.
    QTest::mouseClick(popover.vController()->label(), Qt::LeftButton);
    QTest::keyClick(popover.vController()->view(), Qt::Key_Return);
    EXPECT_TRUE(controller().isConnectingProcess());
    EXPECT_FALSE(popover.vController()->connectButton()->isEnabled());
    EXPECT_TRUE(progressShown()) << "no indicator while it connects";

    // At 6.9 seconds the offer is still shown; the next 0.1 reaches seven and closes it, which
    // re-enables the button, hides the indicator and drops the timer, but leaves the connection
    // attempt running.
    advance(6.9);
    EXPECT_TRUE(popover.isShown());
    advance(0.1);
    EXPECT_FALSE(popover.isShown());
    EXPECT_TRUE(controller().isConnectingProcess()) << "closing leaves the attempt running";
    EXPECT_TRUE(popover.vController()->connectButton()->isEnabled());
    EXPECT_FALSE(progressShown()) << "the indicator of a closed attempt stays for the next showing";
    EXPECT_FALSE(popover.hasTimer());
}

TEST_F(MRKOConPopoverTest, AnUnknownDeviceClosesItAtOnce)
{
    MRKOConPopover &popover = MRKOConPopover::sharedPopover();
    popover.setName(QStringLiteral("Gone Phone"));
    // An empty rectangle and a name with no advertised service: the click on Connect finds no
    // device and closes the popover, leaving the button enabled.
    popover.showRelativeToScreenRectPreferredEdge(QRectF(), platform::RectEdge::MaxY);
    popover.vController()->connectButton()->click();
    EXPECT_FALSE(popover.isShown());
    EXPECT_TRUE(popover.vController()->connectButton()->isEnabled());
}

TEST_F(MRKOConPopoverTest, ItClosesWhenThePhoneGoesAway)
{
    advertise();
    MRKOConPopover &popover = MRKOConPopover::sharedPopover();
    popover.setName(QStringLiteral("Test Phone"));
    popover.showRelativeToScreenRectPreferredEdge(QRectF(), platform::RectEdge::MaxY);
    // Removing the advertised service while the popover is shown must close it.
    fakes().serviceBrowser->removeService(QStringLiteral("Test Phone"));
    EXPECT_FALSE(popover.isShown());
}

TEST_F(MRKOConPopoverTest, TouchBarModelHasConnectAndCancel)
{
    const MRKOPopConnectViewController &content = *MRKOConPopover::sharedPopover().vController();
    // The group identifier is both the principal item and the first default item, holds Connect
    // then Cancel, and the Connect button's identifier alone makes no top-level item.
    const inkora::TouchBarModel bar = content.makeTouchBar();
    EXPECT_EQ(bar.principalItemIdentifier, QStringLiteral("com.Inkora.okCancelGroup"));
    EXPECT_EQ(bar.defaultItemIdentifiers.first(), QStringLiteral("com.Inkora.okCancelGroup"));
    const auto group = content.touchBarMakeItemForIdentifier(QStringLiteral("com.Inkora.okCancelGroup"));
    ASSERT_TRUE(group);
    ASSERT_EQ(group->items.size(), 2);
    EXPECT_EQ(group->items.at(0).identifier, QStringLiteral("com.Inkora.okButton"));
    EXPECT_EQ(group->items.at(0).title, QStringLiteral("Connect"));
    EXPECT_EQ(group->items.at(1).title, QStringLiteral("Cancel"));
    EXPECT_FALSE(content.touchBarMakeItemForIdentifier(QStringLiteral("com.Inkora.okButton")));
}

} // namespace
