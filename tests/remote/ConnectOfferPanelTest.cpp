#include "tests/remote/ConnectOfferFixture.h"

// The Connect offer of a phone found on the network under xfwm4 with its panel along the top, as the Xfce desktop has
// it: the panel's tray shows the status item as a StatusNotifierItem and keeps the item's place to itself.
namespace {

class ConnectOfferPanelTest : public ConnectOfferFixture
{
protected:
    ConnectOfferPanelTest() { m_onDisplayBus = true; }
};

TEST_F(ConnectOfferPanelTest, AnOfferStandingAsTheOverlayShowsGoesOverItAndAClickAndReturnConnect)
{
    expectAnOfferStandingAsTheOverlayShowsGoesOverItAndConnects();
}

TEST_F(ConnectOfferPanelTest, TheOfferStandsByThePanelAtTheTraysEndClearOfTheToolBar)
{
    expectTheOfferStandsByThePanelAtTheTraysEndClearOfTheToolBar();
}

class ConnectOfferPanelTipTest : public ConnectOfferPanelTest
{
protected:
    ConnectOfferPanelTipTest() { m_showsTip = true; }
};

TEST_F(ConnectOfferPanelTipTest, TheOfferStandsClearOfTheTip)
{
    expectTheOfferStandsClearOfTheTip();
}

} // namespace
