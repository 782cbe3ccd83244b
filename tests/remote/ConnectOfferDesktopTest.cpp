#include "tests/remote/ConnectOfferFixture.h"

// The Connect offer of a phone found on the network, under openbox: it shows while the user types into
// another program, and it takes their keys only once they click it.
namespace {

using ConnectOfferDesktopTest = ConnectOfferFixture;

TEST_F(ConnectOfferDesktopTest, KeysTypedElsewhereNeverAnswerItAndAClickGivesItTheKeyboard)
{
    expectKeysTypedElsewhereNeverAnswerItAndAClickGivesItTheKeyboard();
}

TEST_F(ConnectOfferDesktopTest, WithTheOverlayShownAClickAndReturnConnect)
{
    expectAClickAndReturnConnectWhileTheOverlayShows();
}

TEST_F(ConnectOfferDesktopTest, AnOfferStandingAsTheOverlayShowsGoesOverItAndAClickAndReturnConnect)
{
    expectAnOfferStandingAsTheOverlayShowsGoesOverItAndConnects();
}

} // namespace
