/*
 * Drives inkora::RemoteLink through DelegateHelperFixture as a phone would: hue changes, the state
 * sent to a phone, loading of the UDP controller, and where a phone's offer stands against the
 * overlay. The hue is read back from the HueSavedKey setting, where changeHue stores it.
 */
#include "app/RemoteLink.h"

#include "app/AppDelegate.h"
#include "canvas/MRKOWindow.h"
#include "canvas/MRKOWindowController.h"
#include "foundation/MRKOUtils.h"
#include "platform/Defaults.h"
#include "platform/NotificationCenter.h"
#include "platform/Popover.h"
#include "platform/WindowStack.h"
#include "remote/MRKOConPopover.h"
#include "remote/MRKOUDPController.h"
#include "tests/app/DelegateHelperFixture.h"

#include <cmath>

class RemoteLinkTest : public DelegateHelperFixture<inkora::RemoteLink>
{
protected:
    inkora::RemoteLink &remote() { return helper(); }
    // Read straight from user defaults, so each check sees what changeHue stored.
    static double savedHue() { return MRKOUtils::userDefaults().doubleForKey(QStringLiteral("HueSavedKey")); }
};

TEST_F(RemoteLinkTest, APhonesHueWrapsIntoZeroToOneAndOneThatIsNoNumberIsDropped)
{
    // The hue wraps by its fraction: 1.25 gives 0.25, -0.25 gives 0.75, while 1.0 stays 1.0
    // instead of becoming 0.
    for (const auto &[sent, kept] : {std::pair{0.25F, 0.25}, {1.25F, 0.25}, {-0.25F, 0.75}, {1.0F, 1.0}}) {
        remote().changeHue(sent);
        EXPECT_DOUBLE_EQ(savedHue(), kept) << sent;
    }
    log().expectWarning(QStringLiteral("changeHue: the hue is not a number; the hue stays"));
    // A NaN is refused with a warning, and the last stored hue, 1.0, stays.
    remote().changeHue(std::nanf(""));
    EXPECT_DOUBLE_EQ(savedHue(), 1.0);
}

TEST_F(RemoteLinkTest, TheStateForAPhoneTellsAHiddenOverlayAndTheDisplays)
{
    // Nothing has been launched, so the overlay is reported hidden and the tool bar shown, on one
    // display.
    const MRKOInkoraState state = remote().inkoraState();
    EXPECT_EQ(state.overlayShown, 0);
    EXPECT_EQ(state.toolbarShown, 1);
    EXPECT_EQ(state.screenCount, 1);
    EXPECT_EQ(state.activeScreenIndex, 0);
    EXPECT_EQ(remote().undoMask(), 0);
    remote().makeNextScreenActive(); // one display: nothing to step to
    EXPECT_EQ(remote().activeScreenIndex(), 0);
}

TEST_F(RemoteLinkTest, TheLinkIsLoadedOnceAndIsNotConnectedUntilAPhoneIs)
{
    EXPECT_FALSE(remote().isLoaded());
    // A second load leaves it loaded, and loading alone connects nothing.
    remote().loadUDPController();
    EXPECT_TRUE(remote().isLoaded());
    remote().loadUDPController();
    EXPECT_TRUE(remote().isLoaded());
    EXPECT_FALSE(remote().isRemoteConnected());
}

// A phone's offer shows beside the status item while the overlay is hidden; as the overlay shows, the offer goes over
// it, where a new offer stands, so that a click reaches the offer and not the canvas.
TEST_F(RemoteLinkTest, AnOfferStandingAsTheOverlayShowsGoesOverIt)
{
    MRKOUtils::userDefaults().setBool(true, QStringLiteral("FirstTimeRun")); // no welcome window
    delegate().applicationDidFinishLaunching();
    // Launch work queued on the main thread runs before the phone's notice is posted.
    drainMainQueue();
    platform::NotificationCenter::defaultCenter().post(
        kMRKODidFindDevice, nullptr,
        {{QStringLiteral("device"), QStringLiteral("Stranger's Phone")}, {QStringLiteral("needPopover"), true}});
    MRKOConPopover &offer = MRKOConPopover::sharedPopover();
    ASSERT_TRUE(offer.isShown());
    QWidget &window = *offer.popover().window();
    platform::WindowStack &stack = platform::WindowStack::shared();
    // The offer's level before the overlay shows, kept to compare after.
    const int besideTheStatusItem = stack.level(window);

    delegate().runInkora(nullptr);
    drainMainQueue();

    ASSERT_TRUE(offer.isShown());
    QWidget &overlay = *delegate().activeWindowController()->window();
    // Checked both by window level and by place in the stacking order.
    EXPECT_LT(besideTheStatusItem, stack.level(overlay)) << "it stood under where the overlay stands";
    EXPECT_GT(stack.level(window), stack.level(overlay));
    const QList<QWidget *> order = stack.stackingOrder();
    EXPECT_GT(order.indexOf(&window), order.indexOf(&overlay));
    // The offer keeps its timer after being raised.
    EXPECT_TRUE(offer.hasTimer());
}
