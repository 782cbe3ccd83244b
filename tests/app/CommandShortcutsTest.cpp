/*
 * Checks CommandShortcuts on a plain delegate with default settings. It covers the activation pair
 * that registerCommonShortCuts makes and binds in the default KQShortCutMonitor, shortcuts kept by
 * property name, and that nothing binds while the overlay is hidden. Tear down unbinds the common
 * shortcuts before the helper and the delegate go. The monitor is reached through a static
 * accessor and its bindings are counted by the tests.
 */
#include "app/CommandShortcuts.h"

#include "app/AppDelegate.h"
#include "foundation/KQShortCut.h"
#include "shortcuts/KQShortCutMonitor.h"
#include "tests/app/DelegateHelperFixture.h"

class CommandShortcutsTest : public DelegateHelperFixture<inkora::CommandShortcuts>
{
protected:
    void TearDown() override
    {
        shortcuts().unregisterCommonShortCuts();
        DelegateHelperFixture::TearDown();
    }
    inkora::CommandShortcuts &shortcuts() { return helper(); }
    // Counts every shortcut the default monitor holds, not only those of this helper.
    static qsizetype boundCount() { return KQShortCutMonitor::defaultMonitor().allShortCuts().size(); }
};

TEST_F(CommandShortcutsTest, TheActivationPairIsMadeAndBoundOnceAndUnboundOnRequest)
{
    // No activation shortcut exists before the first registration.
    EXPECT_FALSE(shortcuts().activateShortCut());
    shortcuts().registerCommonShortCuts();
    const auto activate = shortcuts().activateShortCut();
    ASSERT_TRUE(activate);
    ASSERT_TRUE(shortcuts().activateWithoutShortCut());
    EXPECT_EQ(shortcuts().shortCutForProperty(QStringLiteral("activateShortCut")), activate);
    // Two bindings, one for each shortcut of the activation pair.
    EXPECT_EQ(boundCount(), 2);

    // Pointer equality shows that the second call reuses the shortcut it made the first time.
    shortcuts().registerCommonShortCuts();
    EXPECT_EQ(shortcuts().activateShortCut(), activate) << "bound again, not made again";
    shortcuts().unregisterCommonShortCuts();
    EXPECT_EQ(boundCount(), 0);
}

TEST_F(CommandShortcutsTest, ShortcutsAreKeptByPropertyNameAndAnUnknownNameHoldsNone)
{
    const auto undo = std::make_shared<KQShortCut>();
    shortcuts().setShortCutForProperty(QStringLiteral("undoShortCut"), undo);
    EXPECT_EQ(shortcuts().shortCutForProperty(QStringLiteral("undoShortCut")), undo);

    // A name with no property behind it keeps nothing, and its lookup gives an empty pointer.
    shortcuts().setShortCutForProperty(QStringLiteral("noSuchShortCut"), std::make_shared<KQShortCut>());
    EXPECT_FALSE(shortcuts().shortCutForProperty(QStringLiteral("noSuchShortCut")));

    const auto dazadUdiz = std::make_shared<KQShortCut>();
    shortcuts().setDazadUdizShortCut(dazadUdiz);
    EXPECT_EQ(shortcuts().dazadUdizShortCut(), dazadUdiz);
}

TEST_F(CommandShortcutsTest, TheSingleSwitchesBindOnlyWhileTheOverlayShows)
{
    // This delegate was never shown, so both switches stay unbound.
    shortcuts().registerDeleteIfNeeded();
    shortcuts().registerFlashlightIfNeeded();
    EXPECT_FALSE(shortcuts().deleteBinded());
    EXPECT_FALSE(shortcuts().flashlightBinded());
    shortcuts().registerApplicationShortCuts(); // hidden: nothing is made
    EXPECT_FALSE(shortcuts().shortCutForProperty(QStringLiteral("undoShortCut")));
    EXPECT_EQ(boundCount(), 0);
}
