#include "foundation/MRKOUtils.h"
#include "platform/Defaults.h"
#include "tests/support/InkoraFixture.h"
#include "tests/support/OverlayProbe.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/ProcessIdle.h"
#include "tests/support/Processes.h"
#include "tests/support/Screenshot.h"
#include "tests/support/WaitFor.h"
#include "tests/support/XcbWindowProbe.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QProcess>
#include <QScopeGuard>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <optional>

// The program under a real window manager (openbox) and without a compositing manager, as on a plain desktop.
namespace {

/// Another program's window that keeps the text of the keys that reach it.
class KeyWindow final : public QWidget
{
public:
    QString typed;

protected:
    void keyPressEvent(QKeyEvent *event) override { typed += event->text(); }
};

/// Another program's window: blue, and it counts the clicks that reach it.
class ClickWindow final : public QWidget
{
public:
    int clicks = 0;

protected:
    void mousePressEvent(QMouseEvent *) override { ++clicks; }
};

} // namespace

class DesktopX11Test : public InkoraFixture
{
protected:
    void SetUp() override
    {
        InkoraFixture::SetUp();
        // Freeze mode, so that a stroke stays for the screenshots.
        MRKOUtils::userDefaults().setBool(true, QStringLiteral("FirstTimeRun"));
        MRKOUtils::userDefaults().setBool(true,
                                          QStringLiteral("StatusBarIndicationFirstTime")); // no tip at the pointer
        MRKOUtils::userDefaults().setInteger(1, QStringLiteral("DissolveModeKey"));
        (void)MRKOUtils::userDefaults().flush(); // the program reads the file
        m_screen = QGuiApplication::primaryScreen()->geometry();
    }
    void TearDown() override
    {
        if (m_inkora.state() != QProcess::NotRunning) {
            m_inkora.terminate();
            m_inkora.waitForFinished(10000);
        }
        if (HasFailure())
            ADD_FAILURE() << "the program said: " << output().constData();
        InkoraFixture::TearDown();
    }

    std::optional<XcbWindowProbe::Window> overlay()
    {
        for (const XcbWindowProbe::Window &w : m_probe.mappedWindowsOfProcess(m_inkora.processId())) {
            if (w.geometry == m_screen)
                return w;
        }
        return std::nullopt;
    }

    void start()
    {
        // A bus of its own: this display's tests run beside the other display's, whose programs claim the shared bus.
        ASSERT_TRUE(m_bus.isRunning());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_bus.address());
        m_inkora.setProcessEnvironment(env);
        m_inkora.setProcessChannelMode(QProcess::MergedChannels);
        m_inkora.start(QStringLiteral(INKORA_PROGRAM), {});
        ASSERT_TRUE(m_inkora.waitForStarted(10000));
        ASSERT_TRUE(m_probe.isConnected());
    }
    /// Shows the overlay by its shortcut once the program has launched.
    void show()
    {
        ASSERT_TRUE(showOverlayOnceLaunched([this] { return output(); }, [this] { return overlay().has_value(); }))
            << output().constData();
    }
    /// Starts the program and shows the overlay by its shortcut.
    void startAndShow()
    {
        ASSERT_NO_FATAL_FAILURE(start());
        ASSERT_NO_FATAL_FAILURE(show());
    }
    /// All the program has written so far.
    QByteArray output()
    {
        m_output += m_inkora.readAll();
        return m_output;
    }

    void drag(QPoint from, QPoint to, const QStringList &modifiers = {}, const QString &button = QStringLiteral("1"))
    {
        QStringList arguments;
        for (const QString &key : modifiers)
            arguments << QStringLiteral("keydown") << key;
        arguments << QStringLiteral("mousemove") << QStringLiteral("--sync") << QString::number(from.x())
                  << QString::number(from.y()) << QStringLiteral("mousedown") << button;
        for (int step = 1; step <= 10; ++step) {
            const QPoint p = from + (to - from) * step / 10;
            arguments << QStringLiteral("mousemove") << QStringLiteral("--sync") << QString::number(p.x())
                      << QString::number(p.y());
        }
        arguments << QStringLiteral("mouseup") << button;
        for (const QString &key : modifiers)
            arguments << QStringLiteral("keyup") << key;
        EXPECT_TRUE(xdotool(arguments));
    }

    PrivateBus m_bus;
    QProcess m_inkora;
    QByteArray m_output;
    XcbWindowProbe m_probe;
    QRect m_screen;
};

TEST_F(DesktopX11Test, TheWindowManagerNeitherMovesNorHidesTheOverlay)
{
    ASSERT_NO_FATAL_FAILURE(startAndShow());
    const std::optional<XcbWindowProbe::Window> first = overlay();
    ASSERT_TRUE(first.has_value());
    ASSERT_TRUE(first->overrideRedirect);

    // openbox moves windows on Alt+left-drag and resizes them on Alt+right-drag.
    drag(QPoint(300, 300), QPoint(500, 450), {QStringLiteral("alt")});
    drag(QPoint(600, 300), QPoint(700, 500), {QStringLiteral("alt")}, QStringLiteral("3"));
    const std::optional<XcbWindowProbe::Window> dragged = overlay();
    ASSERT_TRUE(dragged.has_value());
    EXPECT_EQ(dragged->geometry, m_screen);

    // openbox's "show desktop": once openbox says the desktop shows, it has hidden every window it would hide.
    const auto showingDesktop = [] {
        return runForOutput(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SHOWING_DESKTOP")})
            .contains(QStringLiteral("= 1"));
    };
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("super+d")}));
    ASSERT_TRUE(waitFor(showingDesktop)) << "openbox shows the desktop";
    const std::optional<XcbWindowProbe::Window> shown = overlay();
    ASSERT_TRUE(shown.has_value()) << "still mapped";
    EXPECT_EQ(shown->geometry, m_screen);
    // The display goes on to the next test as it was.
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("super+d")}));
    EXPECT_TRUE(waitFor([&] { return !showingDesktop(); }));
}

TEST_F(DesktopX11Test, WithoutACompositingManagerTheDesktopShowsAroundTheInk)
{
    ClickWindow below;
    below.setStyleSheet(QStringLiteral("background: blue;"));
    below.setAutoFillBackground(true);
    QPalette palette = below.palette();
    palette.setColor(QPalette::Window, Qt::blue);
    below.setPalette(palette);
    below.setGeometry(100, 100, 600, 500);
    below.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&below, 20000));
    const QPoint away(250, 450);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return screenshotPixel(screenshot(), away.x(), away.y()) == QColor(Qt::blue); }, 20000));
    startAndShow();

    const QPoint from(200, 200);
    const QPoint to(500, 350);
    drag(from, to);
    const QPoint middle = (from + to) / 2;
    const auto inkShows = [&] {
        const QColor pixel = screenshotPixel(screenshot(), middle.x(), middle.y());
        return pixel.isValid() && pixel != QColor(Qt::blue);
    };
    ASSERT_TRUE(QTest::qWaitFor(inkShows, 20000)) << "the stroke shows";
    const QImage shot = screenshot();
    EXPECT_EQ(screenshotPixel(shot, away.x(), away.y()), QColor(Qt::blue)) << "the desktop 100 pixels away";
    EXPECT_EQ(screenshotPixel(shot, 650, 150), QColor(Qt::blue));

    // In ghost mode a click away from the ink reaches the window below.
    EXPECT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("F1")}));
    ASSERT_TRUE(waitFor([&] { return overlayInputRects(m_inkora.processId()) == 0; }))
        << "ghost mode lets the mouse through";
    // Once: a second click could reach the window below later, unseen.
    ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(away.x()),
                         QString::number(away.y()), QStringLiteral("click"), QStringLiteral("1")}));
    ASSERT_TRUE(waitFor([&] { return below.clicks > 0; })) << "the click reaches the window below";
    EXPECT_TRUE(inkShows()) << "the ink stays in ghost mode";
}

// The X shape's edge is hard; inside it every pixel of a slanted stroke, its smoothed edge too, shows the ink's own
// colour, not the ink blended over black.
TEST_F(DesktopX11Test, WithoutACompositingManagerTheInksEdgeShowsTheInksColour)
{
    ClickWindow below;
    QPalette palette = below.palette();
    palette.setColor(QPalette::Window, Qt::blue);
    below.setPalette(palette);
    below.setAutoFillBackground(true);
    below.setGeometry(100, 100, 600, 500);
    below.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&below, 20000));
    startAndShow();

    const QPoint from(200, 200);
    const QPoint to(500, 350);
    drag(from, to);
    // The pointer and what follows it go out of the way.
    ASSERT_TRUE(xdotool(
        {QStringLiteral("mousemove"), QStringLiteral("--sync"), QStringLiteral("1000"), QStringLiteral("700")}));
    const QPoint middle = (from + to) / 2;
    QColor ink;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            ink = screenshotPixel(screenshot(), middle.x(), middle.y());
            return ink.isValid() && ink != QColor(Qt::blue);
        },
        20000))
        << "the stroke shows";
    const QRect around = QRect(from, to).adjusted(-15, -15, 15, 15);
    ASSERT_TRUE(waitUntilStill(around));
    const QImage shot = screenshot();
    // The brush's ink varies a little along the stroke; blended over black, an edge pixel loses a tenth or more of
    // every channel.
    const auto near = [](const QColor &a, const QColor &b) {
        return qAbs(a.red() - b.red()) <= 24 && qAbs(a.green() - b.green()) <= 24 && qAbs(a.blue() - b.blue()) <= 24;
    };
    int inked = 0;
    QList<QString> others;
    for (int y = around.top(); y <= around.bottom(); ++y) {
        for (int x = around.left(); x <= around.right(); ++x) {
            const QColor pixel = screenshotPixel(shot, x, y);
            if (pixel == QColor(Qt::blue))
                continue;
            ++inked;
            if (!near(pixel, ink))
                others.append(QStringLiteral("%1,%2 %3").arg(x).arg(y).arg(pixel.name()));
        }
    }
    EXPECT_GT(inked, 300) << "the stroke";
    EXPECT_TRUE(others.isEmpty()) << others.size() << " pixels beside the ink " << ink.name().toStdString() << ": "
                                  << others.mid(0, 8).join(QStringLiteral("; ")).toStdString();
}

TEST_F(DesktopX11Test, TheActivationShortcutsShowAndHideTheOverlayWithAndWithoutTheToolBar)
{
    startAndShow();
    const auto otherWindows = [&] {
        int count = 0;
        for (const XcbWindowProbe::Window &w : m_probe.mappedWindowsOfProcess(m_inkora.processId()))
            count += w.geometry != m_screen ? 1 : 0;
        return count;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return otherWindows() > 0; }, 30000)) << "the tool bar shows";

    EXPECT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("super+alt+d")}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !overlay().has_value() && otherWindows() == 0; }, 30000))
        << "the same shortcut hides it";

    EXPECT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("super+alt+shift+d")}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return overlay().has_value(); }, 30000));
    waitUntilIdle(m_inkora.processId()); // a tool bar would have shown by then
    EXPECT_EQ(otherWindows(), 0) << "no tool bar";

    const QByteArray output = this->output();
    EXPECT_TRUE(output.contains("finishAppLaunching")) << output.constData();
    for (const char *refusal :
         {"Can't register the shortcut Super+Alt+D ", "Can't register the shortcut Super+Alt+Shift+D "})
        EXPECT_FALSE(output.contains(refusal)) << output.constData();
}

// The colour wheel and the ghost-mode note belong to the overlay: hiding the overlay takes them along (the wheel would
// keep the keyboard), and the note also goes when ghost mode ends.
TEST_F(DesktopX11Test, TheColourWheelAndTheGhostModeNoteGoWithTheOverlay)
{
    startAndShow();
    // Neither the overlay nor the 60 x 446 tool panel.
    const auto others = [&] {
        int count = 0;
        for (const XcbWindowProbe::Window &w : m_probe.mappedWindowsOfProcess(m_inkora.processId()))
            count += w.geometry != m_screen && w.geometry.size() != QSize(60, 446) ? 1 : 0;
        return count;
    };
    const auto hidden = [&] { return !overlay().has_value(); };
    const auto ghostModeEnded = [&] { return overlayInputRects(m_inkora.processId()).value_or(0) != 0; };
    struct Row
    {
        const char *name;
        const char *opens;
        const char *ends;
        std::function<bool()> ended;
    };
    const Row rows[] = {
        {"ColourWheelWhenTheOverlayHides", "super+c", "super+alt+d", hidden},
        {"GhostModeNoteWhenGhostModeEnds", "F1", "F1", ghostModeEnded},
        {"GhostModeNoteWhenTheOverlayHides", "F1", "super+alt+d", hidden}, // last: ghost mode outlives the hiding
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        if (hidden())
            ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("super+alt+d")}));
        ASSERT_TRUE(waitFor([&] { return !hidden(); }));
        waitUntilIdle(m_inkora.processId());
        ASSERT_EQ(others(), 0);

        ASSERT_TRUE(xdotool({QStringLiteral("key"), QLatin1String(row.opens)}));
        ASSERT_TRUE(waitFor([&] { return others() > 0; })) << "it shows";
        ASSERT_TRUE(xdotool({QStringLiteral("key"), QLatin1String(row.ends)}));
        ASSERT_TRUE(waitFor(row.ended));
        waitUntilIdle(m_inkora.processId());

        EXPECT_EQ(others(), 0) << "it went";
    }
}

TEST_F(DesktopX11Test, TheWelcomeWindowStaysAboveTheOverlayAndTakesItsClicks)
{
    MRKOUtils::userDefaults().setBool(false, QStringLiteral("FirstTimeRun"));
    (void)MRKOUtils::userDefaults().flush();
    const auto welcomeWindows = [] {
        return searchVisibleWindows({QStringLiteral("--name"), QStringLiteral("^Welcome to Inkora$")});
    };
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !welcomeWindows().isEmpty(); }, 30000)) << output().constData();
    ASSERT_NO_FATAL_FAILURE(show());

    // The window manager frames the welcome window; the overlay must still go under it. Continue sits 100 points from
    // its right edge and 40 above its bottom; the fifth press is Done.
    const std::optional<XcbWindowProbe::Window> welcome = m_probe.window(std::uint32_t(welcomeWindows().first()));
    ASSERT_TRUE(welcome.has_value());
    const QPoint continueButton = welcome->geometry.bottomRight() + QPoint(1, 1) - QPoint(100, 40);
    EXPECT_TRUE(xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(continueButton.x()),
                         QString::number(continueButton.y())}));
    // The picture and the texts above the buttons change with every page, and go with the window after the last.
    const QRect pageArea(welcome->geometry.topLeft(), QSize(welcome->geometry.width(), 440));
    const auto click = [] { return xdotool({QStringLiteral("click"), QStringLiteral("1")}); };
    for (int page = 0; page < 5; ++page)
        EXPECT_TRUE(actUntilAreaChanges(pageArea, click)) << "page " << page;
    EXPECT_TRUE(QTest::qWaitFor([&] { return welcomeWindows().isEmpty(); }, 20000)) << "Done closed it";
    ASSERT_TRUE(overlay().has_value()) << "the overlay stays";

    // And the overlay draws where the welcome window stood.
    const QPoint middle = welcome->geometry.center();
    const QColor before = screenshotPixel(screenshot(), middle.x(), middle.y());
    drag(middle - QPoint(150, 100), middle + QPoint(150, 100));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const QColor pixel = screenshotPixel(screenshot(), middle.x(), middle.y());
            return pixel.isValid() && pixel != before;
        },
        20000))
        << "the stroke shows";
}

// The overlay lies over the desktop's tray: a press on the program's item there opens the overlay menu, and does not
// draw; Escape closes the menu and leaves the overlay.
TEST_F(DesktopX11Test, APressOnTheTrayItemUnderTheOverlayOpensTheMenu)
{
    constexpr int kTrayWidth = 100;
    constexpr int kTrayHeight = 30;
    QProcess tray;
    tray.start(QStringLiteral("trayer"),
               {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"), QStringLiteral("right"),
                QStringLiteral("--widthtype"), QStringLiteral("pixel"), QStringLiteral("--width"),
                QString::number(kTrayWidth), QStringLiteral("--heighttype"), QStringLiteral("pixel"),
                QStringLiteral("--height"), QString::number(kTrayHeight)});
    ASSERT_TRUE(tray.waitForStarted(10000));
    const auto stopTray = qScopeGuard([&tray] {
        tray.terminate();
        tray.waitForFinished(10000);
    });
    // The icon: what is drawn on the tray's plain background, at the top right of the screen.
    const QRect trayArea(m_screen.right() + 1 - kTrayWidth, 0, kTrayWidth, kTrayHeight);
    const auto icon = [&] { return markOnPlainBackground(screenshot(), trayArea); };
    ASSERT_NO_FATAL_FAILURE(start());
    std::optional<QRect> item;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (item = icon()).has_value(); }, 30000)) << "the item shows in the tray";
    show();
    const auto popups = [&] {
        QList<std::uint32_t> ids;
        for (const XcbWindowProbe::Window &w : m_probe.mappedWindowsOfProcess(m_inkora.processId())) {
            if (w.overrideRedirect && w.geometry != m_screen && w.geometry.width() > 50 && w.geometry.height() > 50 &&
                w.geometry.width() != 60) // not the tool panel
                ids << w.id;
        }
        return ids;
    };
    // What shows before the click (the notice of the shortcuts the window manager holds, say) is no menu.
    waitUntilIdle(m_inkora.processId());
    const QList<std::uint32_t> before = popups();
    const auto menuShown = [&] {
        const QList<std::uint32_t> now = popups();
        return std::any_of(now.begin(), now.end(), [&](std::uint32_t id) { return !before.contains(id); });
    };

    xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(item->center().x()),
             QString::number(item->center().y()), QStringLiteral("click"), QStringLiteral("1")});
    EXPECT_TRUE(QTest::qWaitFor(menuShown, 20000)) << "the overlay menu opens";
    EXPECT_TRUE(overlay().has_value());

    xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
    EXPECT_TRUE(QTest::qWaitFor([&] { return !menuShown(); }, 20000));
    EXPECT_TRUE(overlay().has_value()) << "Escape closed only the menu";
}

// The window manager brings another program's window in front while the overlay is hidden; once the overlay is up, a
// key the tool bar has no use for goes to that window, not to the one that was in front when the program started.
TEST_F(DesktopX11Test, AForwardedKeyGoesToTheWindowTheWindowManagerBroughtInFrontLast)
{
    MRKOUtils::userDefaults().setBool(true, QStringLiteral("ForwardUnusedKeys"));
    (void)MRKOUtils::userDefaults().flush();
    KeyWindow first;
    KeyWindow second;
    for (auto [window, x] : {std::pair{&first, 300}, std::pair{&second, 700}}) {
        window->setGeometry(x, 300, 300, 200);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window, 20000));
    }
    // The program goes by the window manager's word of the window in front, which comes after the window has the
    // focus.
    const auto inFront = [](const QWidget &window) {
        // "_NET_ACTIVE_WINDOW(WINDOW): window id # 0x400010"
        const QString active =
            runForOutput(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_ACTIVE_WINDOW")});
        return active.section(QLatin1Char('#'), 1).trimmed().toULongLong(nullptr, 0) == window.winId();
    };
    first.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return inFront(first); }, 10000));
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(QTest::qWaitFor([&] { return output().contains("finishAppLaunching"); }, 60000));
    second.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return inFront(second); }, 10000));
    show();

    // The tool panel, 60 points wide, takes the keyboard when clicked.
    const auto panel = [&]() -> std::optional<XcbWindowProbe::Window> {
        for (const XcbWindowProbe::Window &w : m_probe.mappedWindowsOfProcess(m_inkora.processId())) {
            if (w.geometry.width() == 60 && w.geometry.height() > 200)
                return w;
        }
        return std::nullopt;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel().has_value(); }, 20000)) << "the tool panel shows";
    const XcbWindowProbe::Window shown = *panel();
    ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(shown.geometry.x() + 3),
                         QString::number(shown.geometry.center().y()), QStringLiteral("click"), QStringLiteral("1")}));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const QString id = runForOutput(QStringLiteral("xdotool"), {QStringLiteral("getwindowfocus")}).trimmed();
            return id.toULongLong() == shown.id;
        },
        20000))
        << "the tool panel takes the keyboard";

    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("j")}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return second.typed == QLatin1String("j"); }, 20000))
        << "typed into the window in front: '" << qPrintable(second.typed) << "'";
    EXPECT_EQ(first.typed, QString());
    EXPECT_TRUE(overlay().has_value());
}

TEST_F(DesktopX11Test, WithoutACompositingManagerFadingInkKeepsItsColourUntilItGoes)
{
    MRKOUtils::userDefaults().setInteger(0, QStringLiteral("DissolveModeKey"));
    MRKOUtils::userDefaults().setInteger(5, QStringLiteral("FadeOutTimeKey")); // the slowest fade
    (void)MRKOUtils::userDefaults().flush();
    ClickWindow below;
    QPalette palette = below.palette();
    palette.setColor(QPalette::Window, Qt::blue);
    below.setPalette(palette);
    below.setAutoFillBackground(true);
    below.setGeometry(100, 100, 600, 500);
    below.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&below));
    startAndShow();

    // The button stays down until the ink shows, so that its colour is taken before the fade begins.
    const QPoint from(200, 200);
    const QPoint to(500, 350);
    const QPoint middle = (from + to) / 2;
    QStringList press{QStringLiteral("mousemove"), QStringLiteral("--sync"),    QString::number(from.x()),
                      QString::number(from.y()),   QStringLiteral("mousedown"), QStringLiteral("1")};
    for (int step = 1; step <= 10; ++step) {
        const QPoint p = from + (to - from) * step / 10;
        press << QStringLiteral("mousemove") << QStringLiteral("--sync") << QString::number(p.x())
              << QString::number(p.y());
    }
    xdotool(press);
    QColor ink;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            ink = screenshotPixel(screenshot(), middle.x(), middle.y());
            return ink.isValid() && ink != QColor(Qt::blue);
        },
        20000))
        << "the stroke shows";
    xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});

    // Until the desktop shows again, the ink keeps its colour: partial alpha would show it darkened.
    const auto near = [](const QColor &a, const QColor &b) {
        return qAbs(a.red() - b.red()) <= 12 && qAbs(a.green() - b.green()) <= 12 && qAbs(a.blue() - b.blue()) <= 12;
    };
    QList<QColor> seen;
    const bool gone = QTest::qWaitFor(
        [&] {
            const QColor pixel = screenshotPixel(screenshot(), middle.x(), middle.y());
            seen.append(pixel);
            return pixel == QColor(Qt::blue);
        },
        30000);
    ASSERT_TRUE(gone) << "the stroke fades away";
    for (const QColor &pixel : std::as_const(seen)) {
        EXPECT_TRUE(pixel == QColor(Qt::blue) || near(pixel, ink))
            << "ink " << ink.name().toStdString() << ", then " << pixel.name().toStdString();
    }
}

TEST_F(DesktopX11Test, TheFirstTimeTipGoesWithTheOverlay)
{
    MRKOUtils::userDefaults().setBool(false, QStringLiteral("StatusBarIndicationFirstTime"));
    MRKOUtils::userDefaults().setInteger(0, QStringLiteral("DissolveModeKey")); // hiding drops the overlay's windows
    (void)MRKOUtils::userDefaults().flush();
    startAndShow();
    const auto windows = [&](const std::function<bool(const QRect &)> &counts) {
        int count = 0;
        for (const XcbWindowProbe::Window &w : m_probe.mappedWindowsOfProcess(m_inkora.processId()))
            count += counts(w.geometry) ? 1 : 0;
        return count;
    };
    // Neither the overlay nor the 60 x 446 tool panel: the tip, at the pointer without a tray.
    const auto tips = [&] {
        return windows([&](const QRect &frame) { return frame != m_screen && frame.size() != QSize(60, 446); });
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return tips() > 0; }, 30000)) << "the status tip shows";

    xdotool({QStringLiteral("key"), QStringLiteral("super+alt+d")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !overlay().has_value(); }, 30000)) << "the overlay hides";
    waitUntilIdle(m_inkora.processId());
    EXPECT_EQ(windows([](const QRect &) { return true; }), 0) << "windows stay after the overlay hid";
}
