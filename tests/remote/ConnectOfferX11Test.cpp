#include "tests/remote/ConnectOfferFixture.h"

// The Connect offer of a phone found on the network, without a window manager: it shows while the user types into
// another program, and it takes their keys only once they click it.
namespace {

using ConnectOfferX11Test = ConnectOfferFixture;

TEST_F(ConnectOfferX11Test, KeysTypedElsewhereNeverAnswerItAndAClickGivesItTheKeyboard)
{
    expectKeysTypedElsewhereNeverAnswerItAndAClickGivesItTheKeyboard();
}

TEST_F(ConnectOfferX11Test, WithTheOverlayShownAClickAndReturnConnect)
{
    expectAClickAndReturnConnectWhileTheOverlayShows();
}

TEST_F(ConnectOfferX11Test, AnOfferStandingAsTheOverlayShowsGoesOverItAndAClickAndReturnConnect)
{
    expectAnOfferStandingAsTheOverlayShowsGoesOverItAndConnects();
}

} // namespace
