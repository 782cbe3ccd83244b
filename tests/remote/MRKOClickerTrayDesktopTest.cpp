#include "tests/remote/PhoneProgramFixture.h"
#include "tests/support/DesktopPanel.h"
#include "tests/support/KeyPrinter.h"
#include "tests/support/OverlayProbe.h"
#include "tests/support/Processes.h"
#include "tests/support/WaitFor.h"
#include "tests/support/WindowSwitcher.h"
#include "tests/support/XcbKeyboardGrabWatch.h"
#include "tests/support/XcbWindowProbe.h"

#include <QGuiApplication>
#include <QScopeGuard>
#include <QScreen>

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

// The real program under a window manager with a tray, a phone of the test's own, and a presentation that closed over
// a shell: the status icon and its menu are Inkora's own, and nothing done with them chooses the shell for the slide
// keys. The tray is trayer on openbox's display, the task bar's on IceWM's and the panel's on xfwm4's.
namespace {

class MRKOClickerTrayDesktopTest : public PhoneProgramFixture
{
protected:
    void SetUp() override
    {
        PhoneProgramFixture::SetUp();
        if (qgetenv("INKORA_TEST_LABEL") == "desktop") {
            m_tray.start(QStringLiteral("trayer"),
                         {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"),
                          QStringLiteral("right"), QStringLiteral("--widthtype"), QStringLiteral("pixel"),
                          QStringLiteral("--width"), QStringLiteral("100"), QStringLiteral("--heighttype"),
                          QStringLiteral("pixel"), QStringLiteral("--height"), QStringLiteral("30")});
            ASSERT_TRUE(m_tray.waitForStarted(10000));
        }
    }
    void TearDown() override
    {
        if (HasFailure())
            ADD_FAILURE() << "the program said:\n" << output.constData();
        // The program before its helper, which it would start again, and before the tray it shows in.
        program.process.kill();
        program.process.waitForFinished(10000);
        endHelperOnSessionBus();
        if (m_tray.state() != QProcess::NotRunning) {
            m_tray.terminate();
            m_tray.waitForFinished(10000);
        }
        PhoneProgramFixture::TearDown();
    }

    /// The shell, a presentation over it that the user clicks and whose slide turns from the phone, and then the
    /// presentation closed: the window manager makes the shell the active window, and the next key goes nowhere.
    void presentationClosesOverTheShell()
    {
        m_shell = m_below.start(QStringLiteral("400x400+40+80"));
        ASSERT_NE(m_shell, 0u) << m_below.output().constData();
        KeyPrinter presentation;
        const quint64 window = presentation.start(QStringLiteral("300x300+50+90"));
        ASSERT_NE(window, 0u) << presentation.output().constData();
        ASSERT_TRUE(movePointer(QPoint(200, 240)));
        ASSERT_TRUE(xdotool({QStringLiteral("click"), QStringLiteral("1")}));
        ASSERT_TRUE(waitFor([&] { return focusedWindow() == window; })) << "the click gives it the keyboard";
        ASSERT_TRUE(startConnected());
        phone.reply(hex("FEEDFACEE1"));
        ASSERT_TRUE(waitFor([&] { return presentation.pressed().contains(QStringLiteral("Right")); }))
            << presentation.output().constData();

        presentation.quit();
        ASSERT_TRUE(waitFor([&] { return !m_probe.window(std::uint32_t(window)).value_or(Window()).mapped; }));
        ASSERT_TRUE(waitFor([&] {
            // As the window manager or a pager hands it over, with no input.
            (void)xdotool({QStringLiteral("windowactivate"), QString::number(m_shell)});
            return focusedWindow() == m_shell;
        })) << "the shell has the keyboard";
        expectTheNextKeyGoesNowhere();
        ASSERT_TRUE(waitFor([&] { return statusIcon().has_value(); }, 60000)) << "the tray shows the status icon";
    }

    /// The phone's "next" goes nowhere, with one log line, and the shell gets no key but those it may have had before
    /// (`shellHad`: Alt, which the window manager lets through as its switcher or menu opens).
    void expectTheNextKeyGoesNowhere(const QStringList &shellHad = {})
    {
        const qsizetype linesBefore = output.count("not sent");
        phone.reply(hex("FEEDFACEE1"));
        EXPECT_TRUE(waitFor([&] { return output.count("not sent") > linesBefore; })) << "the key says it went nowhere";
        const QStringList pressed = m_below.pressed();
        EXPECT_TRUE(std::all_of(pressed.begin(), pressed.end(), [&](const QString &key) {
            return shellHad.contains(key);
        })) << pressed.join(QLatin1Char(' ')).toStdString();
    }

    [[nodiscard]] std::optional<QRect> statusIcon() { return statusIconOf(program.process.processId()); }

    /// Clicks the status icon and waits for its menu; the menu's frame, or none with a failure.
    std::optional<QRect> openTheMenu()
    {
        // The panel draws the icon anew as its picture changes, and for a moment shows none.
        std::optional<QRect> icon;
        if (!waitFor([&] { return (icon = statusIcon()).has_value(); })) {
            ADD_FAILURE() << "no status icon";
            return std::nullopt;
        }
        if (!movePointer(icon->center()) || !xdotool({QStringLiteral("click"), QStringLiteral("1")}) ||
            !waitFor([&] { return menu().has_value(); })) {
            ADD_FAILURE() << "a click on the icon opens no menu";
            return std::nullopt;
        }
        return menu();
    }

    /// The frame of the status menu while it is open: a pop-up of the program that is neither the overlay nor its
    /// tool bar.
    std::optional<QRect> menu()
    {
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        for (const Window &w : m_probe.mappedWindowsOfProcess(program.process.processId())) {
            if (w.overrideRedirect && w.geometry != screen && w.geometry.width() > 50 && w.geometry.height() > 50 &&
                w.geometry.width() != 60)
                return w.geometry;
        }
        return std::nullopt;
    }

    /// Opens the menu, closes it or chooses in it by `act`, and checks that the next key still goes nowhere.
    void afterTheMenu(const char *what, const std::function<bool(const QRect &menu)> &act)
    {
        SCOPED_TRACE(what);
        const std::optional<QRect> frame = openTheMenu();
        ASSERT_TRUE(frame.has_value());
        ASSERT_TRUE(act(*frame));
        ASSERT_TRUE(waitFor([&] { return !menu().has_value(); })) << "the menu closes";
        expectTheNextKeyGoesNowhere();
        if (overlayVisible()) {
            ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("super+alt+d")}));
            ASSERT_TRUE(waitFor([] { return !overlayVisible(); })) << "the overlay hides";
        }
    }

    /// A point of the free part of the panel or task bar that keeps an edge of the screen (the middle of xfce4-panel,
    /// right of IceWM's task buttons); none where no panel keeps one (trayer's on openbox's display).
    static std::optional<QPoint> panelsFreePart()
    {
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        const QRect area = workArea();
        const int x = screen.width() * 3 / 5;
        if (area.top() > screen.top())
            return QPoint(x, (screen.top() + area.top()) / 2);
        if (area.bottom() < screen.bottom())
            return QPoint(x, (area.bottom() + screen.bottom() + 1) / 2);
        return std::nullopt;
    }

    /// A point of the bare desktop, right of the shell and clear of the tray and the panels.
    static QPoint desktop()
    {
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        return {screen.width() * 3 / 4, screen.height() / 2};
    }

    enum class Cancelled { Yes, NeverOpened, Failed };
    /// The window manager's switcher held open with Alt, then cancelled: Escape while it cycles, then Alt let go. It
    /// may have moved the focus meanwhile (IceWM), and moves it back. NeverOpened where it never took the keyboard on
    /// three Alt+Tabs; Failed, with a failure, where Escape did not close it.
    Cancelled cancelTheSwitcher()
    {
        const auto altUp = qScopeGuard([] { (void)xdotool({QStringLiteral("keyup"), QStringLiteral("alt")}); });
        XcbKeyboardGrabWatch grab{std::uint32_t(m_shell)};
        bool open = false;
        for (int attempt = 0; attempt < 3 && !open; ++attempt) {
            if (attempt > 0)
                (void)xdotool({QStringLiteral("keyup"), QStringLiteral("alt")});
            (void)xdotool(
                {QStringLiteral("keydown"), QStringLiteral("alt"), QStringLiteral("key"), QStringLiteral("Tab")});
            open = waitFor([&] { return grab.grabbed(); }, 10000);
        }
        if (!open)
            return Cancelled::NeverOpened;
        if (!xdotool({QStringLiteral("key"), QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("Escape")}) ||
            !waitFor([&] { return !grab.grabbed() && focusedWindow() == m_shell && activeWindow() == m_shell; })) {
            ADD_FAILURE() << "Escape closes the switcher and leaves the shell in front";
            return Cancelled::Failed;
        }
        return Cancelled::Yes;
    }

    /// Another program's window beside the shell; the presentation closes, the overlay shows (`overlayShown`) or not,
    /// and Alt+Tab brings a window to the front: it gets the next key, and the window left none. From the shell the
    /// switcher brings the other window; from the overlay, which no window manager counts among its windows, openbox
    /// brings the one that had the focus last, the shell, and the others the other window.
    void expectTheWindowTheSwitcherBringsGetsTheNextKey(bool overlayShown)
    {
        KeyPrinter other;
        const quint64 second = other.start(QStringLiteral("300x300+700+100"));
        ASSERT_NE(second, 0u) << other.output().constData();
        ASSERT_NO_FATAL_FAILURE(presentationClosesOverTheShell());
        if (overlayShown) {
            ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("super+alt+d")}));
            ASSERT_TRUE(waitFor(overlayVisible)) << "the overlay shows";
            ASSERT_TRUE(waitFor([&] { return focusedWindow() != m_shell; })) << "the overlay has the keyboard";
        }
        const quint64 brought =
            switchWithAltTab([&](quint64 window) { return window == second || (overlayShown && window == m_shell); });
        // A display whose window manager holds no Alt+Tab: nothing of ours to check then.
        if (!brought)
            GTEST_SKIP() << "the window manager's switcher brought no other window on three Alt+Tabs";
        KeyPrinter &chosen = brought == second ? other : m_below;
        KeyPrinter &left = brought == second ? m_below : other;
        chosen.clear();
        phone.reply(hex("FEEDFACEE1"));
        EXPECT_TRUE(waitFor([&] { return chosen.pressed().contains(QStringLiteral("Right")); }))
            << (brought == second ? "the other window" : "the shell") << " brought:\n"
            << chosen.output().constData();
        // Alt, which the switcher lets through, reaches the window left as the switch begins, and Tab where it missed
        // a switch.
        EXPECT_FALSE(left.pressed().contains(QStringLiteral("Right")))
            << left.pressed().join(QLatin1Char(' ')).toStdString();
    }

    using Window = XcbWindowProbe::Window;
    KeyPrinter m_below;
    quint64 m_shell = 0;
    QProcess m_tray;
    XcbWindowProbe m_probe;
};

// The status menu holds the keyboard while the shell keeps the focus: a key typed into it is Inkora's, whether it
// closes the menu or chooses in it.
TEST_F(MRKOClickerTrayDesktopTest, AKeyInTheStatusMenuChoosesNotTheShellBelow)
{
    ASSERT_NO_FATAL_FAILURE(presentationClosesOverTheShell());
    afterTheMenu("Escape closes the menu", [](const QRect &) {
        return xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
    });
    afterTheMenu("Down and Return choose Show Inkora", [](const QRect &) {
        return xdotool({QStringLiteral("key"), QStringLiteral("Down"), QStringLiteral("Return")}) &&
               waitFor(overlayVisible);
    });
}

// A click on the status icon, wherever the tray draws it, and the clicks that close its menu or choose in it are
// Inkora's.
TEST_F(MRKOClickerTrayDesktopTest, AClickOnTheStatusIconOrItsMenuChoosesNotTheShellBelow)
{
    ASSERT_NO_FATAL_FAILURE(presentationClosesOverTheShell());
    afterTheMenu("a click on the desktop closes the menu", [](const QRect &) {
        return movePointer(desktop()) && xdotool({QStringLiteral("click"), QStringLiteral("1")});
    });
    afterTheMenu("a click on Show Inkora", [](const QRect &frame) {
        // The first entry, at the top of the menu.
        return movePointer(QPoint(frame.center().x(), frame.top() + 12)) &&
               xdotool({QStringLiteral("click"), QStringLiteral("1")}) && waitFor(overlayVisible);
    });
}

// The desktop's own menu (the window manager's on the desktop, the panel's on its free part under xfwm4, which has
// none on the desktop) takes the keyboard while the shell keeps the focus: the key that closes it reached no program.
TEST_F(MRKOClickerTrayDesktopTest, AKeyInTheDesktopsOwnMenuChoosesNotTheShellBelow)
{
    ASSERT_NO_FATAL_FAILURE(presentationClosesOverTheShell());
    const bool panelsMenu = qgetenv("INKORA_TEST_LABEL") == "xfwm4";
    const std::optional<QPoint> place = panelsMenu ? panelsFreePart() : desktop();
    ASSERT_TRUE(place.has_value()) << "the panel keeps an edge of the screen";
    XcbKeyboardGrabWatch grab{std::uint32_t(m_shell)};
    ASSERT_TRUE(movePointer(*place));
    ASSERT_TRUE(xdotool({QStringLiteral("click"), QStringLiteral("3")}));
    ASSERT_TRUE(waitFor([&] { return grab.grabbed(); })) << "a menu takes the keyboard";
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Escape")}));
    ASSERT_TRUE(waitFor([&] { return !grab.grabbed(); })) << "Escape closes the menu";
    expectTheNextKeyGoesNowhere();
}

// A click on the free part of the panel or task bar, however it marks itself (IceWM's is the window manager's own,
// with no type), or on the bare desktop, is no choice of a program.
TEST_F(MRKOClickerTrayDesktopTest, AClickOnThePanelOrTheDesktopChoosesNotTheShellBelow)
{
    ASSERT_NO_FATAL_FAILURE(presentationClosesOverTheShell());
    if (const std::optional<QPoint> panel = panelsFreePart()) {
        SCOPED_TRACE("the panel's free part");
        ASSERT_TRUE(movePointer(*panel));
        ASSERT_TRUE(xdotool({QStringLiteral("click"), QStringLiteral("1")}));
        expectTheNextKeyGoesNowhere();
    }
    SCOPED_TRACE("the desktop");
    ASSERT_TRUE(movePointer(desktop()));
    ASSERT_TRUE(xdotool({QStringLiteral("click"), QStringLiteral("1")}));
    expectTheNextKeyGoesNowhere();
}

// The window manager's switcher holds the keyboard while it picks a window, and the keys that pick it reach no
// program; the window it brings to the front is the user's choice all the same.
TEST_F(MRKOClickerTrayDesktopTest, TheWindowTheSwitcherBringsToTheFrontGetsTheNextKey)
{
    expectTheWindowTheSwitcherBringsGetsTheNextKey(false);
}

// With the overlay shown, which takes the keyboard, the switcher's keys are no keys of ours: the switch counts whoever
// had the keyboard before.
TEST_F(MRKOClickerTrayDesktopTest, WithTheOverlayShownTheWindowTheSwitcherBringsToTheFrontGetsTheNextKey)
{
    expectTheWindowTheSwitcherBringsGetsTheNextKey(true);
}

// A key that opens the window manager's window menu (Alt+Space on each of openbox, xfwm4 and IceWM, and IceWM's
// Ctrl+Esc, its start menu) and the Escape that closes it went to the window manager, which leaves the focus where it
// was: neither chooses the shell below.
TEST_F(MRKOClickerTrayDesktopTest, TheWindowMenuOpenedByAKeyAndClosedChoosesNotTheShellBelow)
{
    struct Row
    {
        const char *key;
        const char *modifier; // which the window manager lets through to the shell as its menu opens
    };
    std::vector<Row> rows{{"alt+space", "Alt_L"}};
    if (qgetenv("INKORA_TEST_LABEL") == "icewm")
        rows.push_back({"ctrl+Escape", "Control_L"});
    ASSERT_NO_FATAL_FAILURE(presentationClosesOverTheShell());
    QStringList shellHad;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.key);
        XcbKeyboardGrabWatch grab{std::uint32_t(m_shell)};
        ASSERT_TRUE(xdotool({QStringLiteral("key"), QString::fromLatin1(row.key)}));
        // A display whose window manager holds no such key: nothing of ours to check then.
        if (!waitFor([&] { return grab.grabbed(); }))
            GTEST_SKIP() << "the window manager's menu took no keyboard on " << row.key;
        ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Escape")}));
        ASSERT_TRUE(waitFor([&] { return !grab.grabbed(); })) << "Escape closes it";
        shellHad << QString::fromLatin1(row.modifier);
        expectTheNextKeyGoesNowhere(shellHad);
    }
}

// The switcher held open and cancelled chose nothing, though it may have moved the focus to the other window while it
// cycled (IceWM): the next key goes nowhere, and neither window gets it.
TEST_F(MRKOClickerTrayDesktopTest, TheSwitcherHeldOpenAndCancelledChoosesNotTheShellBelow)
{
    KeyPrinter other;
    ASSERT_NE(other.start(QStringLiteral("300x300+700+100")), 0u) << other.output().constData();
    ASSERT_NO_FATAL_FAILURE(presentationClosesOverTheShell());
    const Cancelled cancelled = cancelTheSwitcher();
    if (cancelled == Cancelled::NeverOpened)
        GTEST_SKIP() << "the window manager's switcher took no keyboard on three Alt+Tabs";
    ASSERT_EQ(cancelled, Cancelled::Yes);
    expectTheNextKeyGoesNowhere({QStringLiteral("Alt_L")});
    EXPECT_FALSE(other.pressed().contains(QStringLiteral("Right"))) << other.output().constData();
}

} // namespace
