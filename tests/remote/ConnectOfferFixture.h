#pragma once

#include "tests/remote/TestPhone.h"
#include "tests/support/InkoraFixture.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/XcbWindowProbe.h"

#include <QByteArray>
#include <QProcess>
#include <QRect>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QKeyEvent;

/// Another program's window that keeps the names of the keys that reach it.
class KeyWindow final : public QWidget
{
public:
    QStringList keys;

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

/// The real program, which has no phone of the user's about, while another program's window has the keyboard; a
/// phone of the test's own on loopback that it finds through the test's Avahi daemon and offers in its Connect
/// popover once the test advertises it. Under the window manager of the test's display, or none.
class ConnectOfferFixture : public InkoraFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

    /// Keys typed while the offer stands go to the other program and connect nothing; a click gives the offer the
    /// keyboard, which brings no overlay, and Return then connects.
    void expectKeysTypedElsewhereNeverAnswerItAndAClickGivesItTheKeyboard();
    /// With the overlay shown, the offer stands over it: a click on it gives it the keyboard, and Return connects.
    void expectAClickAndReturnConnectWhileTheOverlayShows();
    /// An offer that stands as the presenter shows the overlay goes over it: a click on it gives it the keyboard, and
    /// Return connects.
    void expectAnOfferStandingAsTheOverlayShowsGoesOverItAndConnects();
    /// With the overlay hidden and then shown, the offer stands by the panel along the top at its right end, where
    /// the panel's tray keeps the status item, and not under the tool bar.
    void expectTheOfferStandsByThePanelAtTheTraysEndClearOfTheToolBar();
    /// The offer stands where `belongs` says of its frame (pixels, y down), and never under the tool bar: with the
    /// overlay hidden; over the overlay once the presenter shows it while the offer stands; offered anew while the
    /// overlay shows, over it.
    void expectTheOfferStandsWhere(const std::function<bool(const QRect &)> &belongs);

    /// With the overlay shown and the first-time tip standing by the status item, an offer made then stands beside
    /// the tip, not over it. Needs m_showsTip.
    void expectTheOfferStandsClearOfTheTip();

    /// What of the desktop the test needs beside the program: made before the program starts.
    virtual void prepareDesktop() {}
    /// The program's own session bus.
    [[nodiscard]] PrivateBus &programBus() { return m_bus; }
    /// Shows the overlay once the program has launched.
    [[nodiscard]] bool showOverlay();
    /// The first-time tip at the status item while it shows: the program's window that is neither an overlay, nor
    /// the tool bar, nor an offer.
    [[nodiscard]] std::optional<QRect> tip();

    /// Whether the program runs on the display's own session bus, where the desktop's panel hosts its status item,
    /// instead of a bus of its own. Set before SetUp.
    bool m_onDisplayBus = false;
    /// Whether the program shows its first-time tip at the status item as the overlay first shows. Set before SetUp.
    bool m_showsTip = false;

private:
    QByteArray output();
    /// Advertises the phone (again), under a name of the test's own (the daemon may still hold the phone of a test
    /// that ran before on the display, and the avahi tests share one with the monitors display), short enough for a
    /// service name.
    bool advertise();
    /// `what` said of the phone advertised last, as the program logs it.
    [[nodiscard]] QByteArray said(const char *what) const;
    bool isOurPhoneFound();
    /// Whether the program found the phone advertised last and an offer stands.
    bool isOurPhoneOffered();
    /// Advertises the phone unless it is advertised, waits for the offer and runs `step` while it stands. The offer
    /// closes by itself 7 s after it shows, which a busy machine may reach first: then the phone is advertised anew,
    /// which offers it again.
    std::optional<XcbWindowProbe::Window> whileOffered(const std::function<bool(const XcbWindowProbe::Window &)> &step);
    /// Shows the overlay while the phone is offered (advertised unless it is offered), and runs `step` once the offer
    /// stands over the overlay; the offer, while it still stands after the step. The offer may run out of time first
    /// on a busy machine: then the overlay is hidden again and the phone advertised anew. Fails the test where the
    /// offer stands under the overlay.
    std::optional<XcbWindowProbe::Window>
    whileOfferedAsTheOverlayShows(const std::function<bool(const XcbWindowProbe::Window &)> &step);
    /// Clicks the offer's name, waits until it has the keyboard and types Return.
    bool clickAndReturn(const XcbWindowProbe::Window &shown);
    /// The Connect popover, while it is shown.
    std::optional<XcbWindowProbe::Window> offer();
    /// Whether the offer and the overlay of its display are both mapped, and the offer stands over the overlay.
    bool offerOverOverlay();
    /// The tool bar, while it shows.
    std::optional<QRect> toolBar();

    KeyWindow m_other;
    PrivateBus m_bus; // the program's own, so that its running copy and its helper are the test's alone
    TestPhone m_phone;
    QProcess m_advertisement;
    int m_advertised = 0; // each advertisement has a name of its own: the daemon may not have let the last one go
    QString m_phoneName;  // the phone advertised last
    QProcess m_inkora;
    QByteArray m_output;
    XcbWindowProbe m_probe;
};
