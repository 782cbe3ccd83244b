/*
 * Drives the Connect offer tests against the real program. SetUp writes the defaults the program
 * reads, shows and focuses a Qt window that stands for the program the user types into, prepares
 * the desktop, and launches the program, waiting until its output reports the launch. advertise
 * publishes a fresh phone name with avahi-publish, and output(), which keeps everything the
 * program printed, shows when that name is found or removed. The program's windows are told apart
 * by size: 260x44 is the offer, 60x446 the tool bar, a screen-sized window the overlay, any other
 * the tip. whileOffered and whileOfferedAsTheOverlayShows retry up to three advertisements, since
 * an offer can go before its step ends, and the expect methods build the shared test bodies on
 * them.
 */
#include "tests/remote/ConnectOfferFixture.h"

#include "foundation/MRKOUtils.h"
#include "platform/Defaults.h"
#include "tests/support/DesktopPanel.h"
#include "tests/support/OverlayProbe.h"
#include "tests/support/Processes.h"
#include "tests/support/WaitFor.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QProcessEnvironment>
#include <QScreen>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <string>

void KeyWindow::keyPressEvent(QKeyEvent *event)
{
    // Each key is kept as its QKeySequence text, so "a" with no modifier becomes "A" and KP_Enter
    // becomes "Enter", which is what the tests compare against.
    keys << QKeySequence(event->key()).toString();
}

void ConnectOfferFixture::SetUp()
{
    InkoraFixture::SetUp();
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("INKORA_TEST_SYSTEM_BUS_ADDRESS")) << "scripts/test starts the daemon";
    const QString test = QString::fromLatin1(testing::UnitTest::GetInstance()->current_test_info()->name());
    platform::Defaults &defaults = MRKOUtils::userDefaults();
    defaults.setBool(true, QStringLiteral("FirstTimeRun"));
    defaults.setBool(!m_showsTip, QStringLiteral("StatusBarIndicationFirstTime"));
    // The user's own phone, which is not about.
    defaults.setObject(QStringLiteral("Saved Phone %1").arg(test), QStringLiteral("CurrentServiceName"));
    // The saved phone name includes the test name, so no test's saved phone matches a phone
    // advertised in another.
    defaults.setInteger(1, QStringLiteral("ConnectAutomatically"));
    defaults.setObject(QStringLiteral("cnVuSW5rb3JhOiw3ODY0MzIsMiww"), QStringLiteral("ShortcutActivate"));
    (void)defaults.flush(); // the program reads the file

    // The program the user types into, with the keyboard.
    m_other.setGeometry(100, 300, 300, 200);
    m_other.show();
    // Activating before the window is exposed can be ignored, so exposure comes first, with up to
    // 20 seconds.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_other, 20000));
    m_other.activateWindow();
    // Keys sent by xdotool go to the focused window, so the tests need the X focus here before the
    // program starts.
    ASSERT_TRUE(waitFor([&] { return focusedWindow() == m_other.winId(); }));

    ASSERT_TRUE(m_bus.isRunning());
    // A phone left over from an earlier test could be offered instead of this test's phone.
    ASSERT_TRUE(waitUntilTheDaemonHoldsNoPhone()) << "the daemon forgets the phones of the tests before";
    prepareDesktop();
    // prepareDesktop's assertions only return from that helper, so SetUp checks for a fatal
    // failure itself before launching the program.
    if (HasFatalFailure())
        return;
    QProcessEnvironment environment = testDaemonEnvironment();
    // Unless the test runs on the display's session bus, the program gets the fixture's own bus.
    if (!m_onDisplayBus)
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_bus.address());
    m_inkora.setProcessEnvironment(environment);
    // Merged channels let output() read stdout and stderr from one stream.
    m_inkora.setProcessChannelMode(QProcess::MergedChannels);
    m_inkora.start(QStringLiteral(INKORA_PROGRAM), {});
    ASSERT_TRUE(m_inkora.waitForStarted(10000));
    // A sanitised program launches slowly on a busy machine; it looks for phones once launched.
    ASSERT_TRUE(waitFor([&] { return output().contains("finishAppLaunching"); }, 120000)) << output().constData();
}

void ConnectOfferFixture::TearDown()
{
    if (m_inkora.state() != QProcess::NotRunning) {
        // terminate gives the program a chance to exit before the next test; the wait is bounded
        // at 20 seconds.
        m_inkora.terminate();
        m_inkora.waitForFinished(20000);
    }
    if (m_advertisement.state() != QProcess::NotRunning) {
        // Killing the publisher ends the phone's advertisement, so the next test does not find it.
        m_advertisement.kill();
        m_advertisement.waitForFinished(10000);
    }
    if (m_onDisplayBus)
        endHelperOnSessionBus();
    // The program's whole output is printed only when the test failed.
    if (HasFailure())
        ADD_FAILURE() << "the program said: " << output().constData();
    InkoraFixture::TearDown();
}

QByteArray ConnectOfferFixture::output()
{
    // readAll returns only bytes not read before, so m_output accumulates them; callers must read
    // through output() or they would miss lines.
    m_output += m_inkora.readAll();
    return m_output;
}

bool ConnectOfferFixture::advertise()
{
    if (m_advertisement.state() != QProcess::NotRunning) {
        m_advertisement.kill();
        m_advertisement.waitForFinished(10000);
        // Its offer, if it came, goes before the next phone's.
        if (isOurPhoneFound() && !waitFor([&] { return output().contains(said("didRemoveService")); }, 60000))
            return false;
    }
    // A name unique to this process and advertisement, such as "Stranger's Phone 4242-2" for the
    // second one, so said() matches only the current phone.
    m_phoneName = QStringLiteral("Stranger's Phone %1-%2").arg(QCoreApplication::applicationPid()).arg(++m_advertised);
    m_advertisement.setProcessEnvironment(testDaemonEnvironment());
    m_advertisement.start(
        QStringLiteral("avahi-publish"),
        {QStringLiteral("-s"), m_phoneName, QStringLiteral("_inkora._udp"), QString::number(m_phone.port())});
    // Only the start of avahi-publish is checked; whether the program finds the name is left to
    // isOurPhoneFound.
    return m_advertisement.waitForStarted(10000);
}

QByteArray ConnectOfferFixture::said(const char *what) const
{
    // Builds the line the program prints for a phone, for example didFindService "Stranger's Phone
    // 4242-1".
    return QByteArray(what) + " \"" + m_phoneName.toUtf8() + '"';
}

bool ConnectOfferFixture::isOurPhoneFound()
{
    return output().contains(said("didFindService"));
}

bool ConnectOfferFixture::isOurPhoneOffered()
{
    // Found in the output alone is not enough: the offer window must also be mapped.
    return isOurPhoneFound() && offer().has_value();
}

std::optional<XcbWindowProbe::Window>
ConnectOfferFixture::whileOffered(const std::function<bool(const XcbWindowProbe::Window &)> &step)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        // The first attempt reuses a running advertisement; later ones, or none running, publish a
        // new name.
        if ((attempt > 0 || m_advertisement.state() == QProcess::NotRunning) && !advertise())
            return std::nullopt;
        if (!waitFor([&] { return isOurPhoneOffered(); }, 60000))
            return std::nullopt;
        const std::optional<XcbWindowProbe::Window> shown = offer();
        // offer() is checked again after the step, so an offer that went away during the step
        // makes the attempt fail and retry.
        if (shown && step(*shown) && offer())
            return shown;
    }
    return std::nullopt;
}

std::optional<XcbWindowProbe::Window> ConnectOfferFixture::offer()
{
    for (const XcbWindowProbe::Window &window : m_probe.mappedWindowsOfProcess(m_inkora.processId())) {
        // The first mapped window of the program with the offer's size is taken as the offer.
        if (window.geometry.size() == QSize(260, 44))
            return window;
    }
    return std::nullopt;
}

bool ConnectOfferFixture::offerOverOverlay()
{
    const std::optional<XcbWindowProbe::Window> shown = offer();
    // The overlay is the program's window covering the offer's screen exactly; without an offer or
    // screen there is nothing to compare.
    const QScreen *screen = shown ? QGuiApplication::screenAt(shown->geometry.center()) : nullptr;
    if (!screen)
        return false;
    for (const XcbWindowProbe::Window &window : m_probe.mappedWindowsOfProcess(m_inkora.processId())) {
        if (window.geometry == screen->geometry())
            return shown->stackIndex > window.stackIndex;
    }
    // No screen-sized window means no overlay, which also counts as not over it.
    return false;
}

std::optional<QRect> ConnectOfferFixture::toolBar()
{
    for (const XcbWindowProbe::Window &window : m_probe.mappedWindowsOfProcess(m_inkora.processId())) {
        if (window.geometry.size() == QSize(60, 446))
            return window.geometry;
    }
    return std::nullopt;
}

std::optional<QRect> ConnectOfferFixture::tip()
{
    const auto isScreen = [](const QRect &frame) {
        const QList<QScreen *> screens = QGuiApplication::screens();
        return std::any_of(screens.begin(), screens.end(), [&](const QScreen *s) { return s->geometry() == frame; });
    };
    for (const XcbWindowProbe::Window &window : m_probe.mappedWindowsOfProcess(m_inkora.processId())) {
        const QSize size = window.geometry.size();
        // The tip is whatever mapped window is neither a full screen, the tool bar nor the offer;
        // the first such window is returned.
        if (!isScreen(window.geometry) && size != QSize(60, 446) && size != QSize(260, 44))
            return window.geometry;
    }
    return std::nullopt;
}

bool ConnectOfferFixture::showOverlay()
{
    return showOverlayOnceLaunched([this] { return output(); });
}

bool ConnectOfferFixture::clickAndReturn(const XcbWindowProbe::Window &shown)
{
    // The click lands 30 pixels in from the offer's left edge at its vertical centre; the chain
    // stops at the first step that fails, and Return is sent only once the offer holds the focus.
    return movePointer(QPoint(shown.geometry.left() + 30, shown.geometry.center().y())) &&
           xdotool({QStringLiteral("click"), QStringLiteral("1")}) &&
           waitFor([&] { return focusedWindow() == shown.id; }, 5000) &&
           xdotool({QStringLiteral("key"), QStringLiteral("Return")});
}

void ConnectOfferFixture::expectKeysTypedElsewhereNeverAnswerItAndAClickGivesItTheKeyboard()
{
    // Typed while the offer stands: every key, Return, Space and Enter among them, goes where the user types.
    const auto typeElsewhere = [&](const XcbWindowProbe::Window &) {
        // Clearing first makes the wait for four keys count only this typing.
        m_other.keys.clear();
        return xdotool({QStringLiteral("key"), QStringLiteral("a"), QStringLiteral("Return"), QStringLiteral("space"),
                        QStringLiteral("KP_Enter")}) &&
               waitFor([&] { return m_other.keys.size() >= 4; }, 10000);
    };
    ASSERT_TRUE(whileOffered(typeElsewhere))
        << "typed into the other program: " << m_other.keys.join(u' ').toStdString();
    // Typing a, Return, space and KP_Enter must give exactly these four in order in the other
    // window.
    EXPECT_EQ(m_other.keys.join(u' ').toStdString(), "A Return Space Enter");
    EXPECT_EQ(focusedWindow(), m_other.winId()) << "the offer took the keyboard";
    EXPECT_EQ(m_phone.poll(), 0) << "the keys connected the phone";
    EXPECT_FALSE(overlayVisible());

    // The user clicks the offer's name: it has the keyboard, and Return connects.
    const std::optional<XcbWindowProbe::Window> clicked =
        whileOffered([&](const XcbWindowProbe::Window &shown) { return clickAndReturn(shown); });
    ASSERT_TRUE(clicked) << "the focus is on " << focusedWindow();
    EXPECT_TRUE(waitFor([&] { return m_phone.poll() > 0; }, 10000)) << "Return asks the phone to connect";
    // Still four keys means Return typed into the offer never reached the other window.
    EXPECT_EQ(m_other.keys.size(), 4) << "keys typed into the offer reached the other program";
    // The keyboard the offer took is no return of the presenter: the overlay stays hidden.
    EXPECT_FALSE(waitFor(overlayVisible, 3000)) << "the click shows the overlay";
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("super+alt+d")}));
    EXPECT_TRUE(waitFor(overlayVisible, 20000)) << "the presenter's shortcut shows the overlay";
}

void ConnectOfferFixture::expectAClickAndReturnConnectWhileTheOverlayShows()
{
    // The overlay is shown first, so the offer arrives while it already shows.
    ASSERT_TRUE(showOverlayOnceLaunched([this] { return output(); }));
    const std::optional<XcbWindowProbe::Window> clicked =
        whileOffered([&](const XcbWindowProbe::Window &shown) { return clickAndReturn(shown); });
    ASSERT_TRUE(clicked) << "the focus is on " << focusedWindow();
    EXPECT_TRUE(waitFor([&] { return m_phone.poll() > 0; }, 10000)) << "Return asks the phone to connect";
    EXPECT_TRUE(overlayVisible()) << "the click on the offer hid the overlay";
}

void ConnectOfferFixture::expectAnOfferStandingAsTheOverlayShowsGoesOverItAndConnects()
{
    const std::optional<XcbWindowProbe::Window> clicked =
        whileOfferedAsTheOverlayShows([&](const XcbWindowProbe::Window &shown) { return clickAndReturn(shown); });
    ASSERT_TRUE(clicked) << "the focus is on " << focusedWindow();
    EXPECT_TRUE(waitFor([&] { return m_phone.poll() > 0; }, 10000)) << "Return asks the phone to connect";
    EXPECT_TRUE(overlayVisible()) << "the click on the offer hid the overlay";
}

std::optional<XcbWindowProbe::Window>
ConnectOfferFixture::whileOfferedAsTheOverlayShows(const std::function<bool(const XcbWindowProbe::Window &)> &step)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        // A visible overlay is hidden first, so it can be shown again while this attempt's offer
        // stands.
        if (overlayVisible() && !(xdotool({QStringLiteral("key"), QStringLiteral("super+alt+d")}) &&
                                  waitFor([] { return !overlayVisible(); }, 20000))) {
            ADD_FAILURE() << "the overlay stays";
            return std::nullopt;
        }
        // A new name is published on retries, when none is running, or when the current phone is
        // not offered.
        if ((attempt > 0 || m_advertisement.state() == QProcess::NotRunning || !isOurPhoneOffered()) && !advertise()) {
            ADD_FAILURE() << "the phone is not advertised";
            return std::nullopt;
        }
        if (!waitFor([&] { return isOurPhoneOffered(); }, 60000) || !showOverlay()) {
            ADD_FAILURE() << "the phone is not offered, or the overlay does not show";
            return std::nullopt;
        }
        // Within 5 seconds the offer must rise above the overlay or time out and disappear.
        const bool over = waitFor([&] { return offerOverOverlay() || !offer(); }, 5000);
        const std::optional<XcbWindowProbe::Window> shown = offer();
        // An offer that disappeared gives no verdict on stacking, so the next attempt tries again.
        if (!shown)
            continue; // its time ran out
        if (!over) {
            ADD_FAILURE() << "the offer stands under the overlay";
            return std::nullopt;
        }
        if (step(*shown) && offer())
            return shown;
    }
    return std::nullopt;
}

void ConnectOfferFixture::expectTheOfferStandsByThePanelAtTheTraysEndClearOfTheToolBar()
{
    ASSERT_TRUE(waitFor([&] { return panelTrayHostsItemOf(m_inkora.processId()); }, 60000))
        << "the panel's tray hosts the program's item";
    const QRect area = workArea();
    ASSERT_GT(area.top(), 0) << "the panel stands along the top";
    expectTheOfferStandsWhere([&](const QRect &frame) {
        // The offer's top lies within 1 pixel of the work area's top and at least half of it is at
        // the right end; with the area's right at 1919 and a 260-wide offer, its right edge must
        // be 1788 or more.
        return std::abs(frame.top() - area.top()) <= 1 && frame.right() >= area.right() - 1 - frame.width() / 2;
    });
}

void ConnectOfferFixture::expectTheOfferStandsWhere(const std::function<bool(const QRect &)> &belongs)
{
    const auto at = [](const QRect &frame) { return std::to_string(frame.x()) + "," + std::to_string(frame.y()); };
    QRect hidden;
    ASSERT_TRUE(whileOffered([&](const XcbWindowProbe::Window &shown) {
        hidden = shown.geometry;
        // The step always succeeds, so only the offer's position is recorded.
        return true;
    }));
    EXPECT_TRUE(belongs(hidden)) << "with the overlay hidden, at " << at(hidden);

    // The presenter shows the overlay while the offer stands.
    QRect raised;
    ASSERT_TRUE(whileOfferedAsTheOverlayShows([&](const XcbWindowProbe::Window &shown) {
        raised = shown.geometry;
        return true;
    }));
    EXPECT_TRUE(belongs(raised)) << "standing as the overlay showed, at " << at(raised);
    std::optional<QRect> bar;
    // The lambda stores the tool bar's frame while waiting, so bar is set once the wait succeeds.
    ASSERT_TRUE(waitFor([&] { return (bar = toolBar()).has_value(); }, 20000)) << "the tool bar shows";
    EXPECT_FALSE(raised.intersects(*bar)) << "under the tool bar at " << at(*bar);

    // A phone offered while the overlay shows.
    ASSERT_TRUE(advertise());
    QRect over;
    ASSERT_TRUE(whileOffered([&](const XcbWindowProbe::Window &shown) {
        over = shown.geometry;
        return offerOverOverlay();
    })) << "the offer stands over the overlay";
    EXPECT_TRUE(belongs(over)) << "offered with the overlay shown, at " << at(over);
    EXPECT_FALSE(over.intersects(*bar)) << "under the tool bar at " << at(*bar);
}

void ConnectOfferFixture::expectTheOfferStandsClearOfTheTip()
{
    // On the display bus the tray item appears first, since the tip depends on the panel state
    // too.
    if (m_onDisplayBus)
        ASSERT_TRUE(waitFor([&] { return panelTrayHostsItemOf(m_inkora.processId()); }, 60000))
            << "the panel's tray hosts the program's item";
    ASSERT_TRUE(showOverlay());
    ASSERT_TRUE(waitFor([&] { return tip().has_value(); })) << "the tip shows";
    std::optional<QRect> tipFrame;
    QRect offered;
    ASSERT_TRUE(whileOffered([&](const XcbWindowProbe::Window &shown) {
        offered = shown.geometry;
        // The tip is read at the moment the offer stands, so both frames belong to the same
        // instant.
        return (tipFrame = tip()).has_value();
    })) << "the offer comes while the tip stands";
    const auto at = [](const QRect &frame) {
        return std::to_string(frame.x()) + "," + std::to_string(frame.y()) + " " + std::to_string(frame.width()) + "x" +
               std::to_string(frame.height());
    };
    EXPECT_FALSE(offered.intersects(*tipFrame)) << "the offer at " << at(offered) << ", the tip at " << at(*tipFrame);
}
