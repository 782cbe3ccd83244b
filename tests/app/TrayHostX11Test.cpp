#include "foundation/MRKOUtils.h"
#include "platform/Defaults.h"
#include "tests/support/InkoraFixture.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/Processes.h"
#include "tests/support/Screenshot.h"
#include "tests/support/XcbWindowProbe.h"

#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTest>

#include <algorithm>
#include <optional>

// The real program and a tray host of the desktop (trayer, an XEmbed system tray at the top right of the screen).
namespace {

constexpr int kTrayWidth = 100;
constexpr int kTrayHeight = 30;

} // namespace

class TrayHostX11Test : public InkoraFixture
{
protected:
    void SetUp() override
    {
        InkoraFixture::SetUp();
        MRKOUtils::userDefaults().setBool(true, QStringLiteral("FirstTimeRun"));
        // No first-time tip under the item: it would change the tray's looks at a time of its own.
        MRKOUtils::userDefaults().setBool(true, QStringLiteral("StatusBarIndicationFirstTime"));
        // Written now: a scheduled write may come after the program read the file, which then opens its welcome window
        // (closing the menu) and shows the tip.
        ASSERT_TRUE(MRKOUtils::userDefaults().flush());
        m_screen = QGuiApplication::primaryScreen()->geometry();
    }
    void TearDown() override
    {
        (void)xdotool({QStringLiteral("keyup"), QStringLiteral("Menu")});
        for (QProcess *process : {&m_inkora, &m_tray}) {
            if (process->state() != QProcess::NotRunning) {
                process->terminate();
                process->waitForFinished(10000);
            }
        }
        InkoraFixture::TearDown();
    }

    /// Starts the program on a bus of its own (another copy on the shared bus would take this start over).
    void start()
    {
        ASSERT_TRUE(m_bus.isRunning());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_bus.address());
        m_inkora.setProcessEnvironment(env);
        m_inkora.setProcessChannelMode(QProcess::MergedChannels);
        QObject::connect(&m_inkora, &QProcess::readyRead, [this] { m_output += m_inkora.readAll(); });
        m_inkora.start(QStringLiteral(INKORA_PROGRAM), {});
        ASSERT_TRUE(m_inkora.waitForStarted(10000));
    }
    void startTray()
    {
        m_tray.start(QStringLiteral("trayer"),
                     {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"),
                      QStringLiteral("right"), QStringLiteral("--widthtype"), QStringLiteral("pixel"),
                      QStringLiteral("--width"), QString::number(kTrayWidth), QStringLiteral("--heighttype"),
                      QStringLiteral("pixel"), QStringLiteral("--height"), QString::number(kTrayHeight)});
        ASSERT_TRUE(m_tray.waitForStarted(10000));
    }
    bool waitForLine(const char *line, int ms = 60000)
    {
        return QTest::qWaitFor([&] { return m_output.contains(line); }, ms);
    }

    /// The tray's part of the screen.
    [[nodiscard]] QImage trayArea() const
    {
        const QImage shot = screenshot();
        return shot.isNull() ? shot : shot.copy(m_screen.right() + 1 - kTrayWidth, 0, kTrayWidth, kTrayHeight);
    }
    /// The bounds of what is drawn on the tray's plain background, in screen coordinates; none while it is empty.
    [[nodiscard]] std::optional<QRect> iconInTray() const
    {
        return markOnPlainBackground(screenshot(),
                                     QRect(m_screen.right() + 1 - kTrayWidth, 0, kTrayWidth, kTrayHeight));
    }

    [[nodiscard]] bool overlayShown()
    {
        for (const XcbWindowProbe::Window &w : m_probe.mappedWindowsOfProcess(m_inkora.processId())) {
            if (w.geometry == m_screen)
                return true;
        }
        return false;
    }
    /// The frame of a mapped pop-up of the program (a small override-redirect window); none while there is none.
    [[nodiscard]] std::optional<QRect> menuFrame()
    {
        for (const XcbWindowProbe::Window &w : m_probe.mappedWindowsOfProcess(m_inkora.processId())) {
            if (w.overrideRedirect && w.geometry != m_screen && w.geometry.width() > 50 && w.geometry.height() > 50)
                return w.geometry;
        }
        return std::nullopt;
    }
    [[nodiscard]] bool menuShown() { return menuFrame().has_value(); }

    PrivateBus m_bus;
    QProcess m_inkora;
    QProcess m_tray;
    QByteArray m_output;
    XcbWindowProbe m_probe;
    QRect m_screen;
};

TEST_F(TrayHostX11Test, ATrayHostThatStartsLaterGetsTheItemWhosePressOpensTheStatusMenu)
{
    ASSERT_TRUE(m_probe.isConnected());
    start();
    ASSERT_TRUE(waitForLine("finishAppLaunching")) << m_output.constData();
    ASSERT_TRUE(m_output.contains("no system tray")) << m_output.constData();
    ASSERT_FALSE(iconInTray().has_value());

    startTray();
    ASSERT_TRUE(waitForLine("a system tray appeared")) << m_output.constData();
    std::optional<QRect> icon;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (icon = iconInTray()).has_value(); }, 20000)) << "the icon shows";

    // A press on the item opens the status menu, and only the menu: the overlay stays hidden.
    ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(icon->center().x()),
                         QString::number(icon->center().y()), QStringLiteral("click"), QStringLiteral("1")}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return menuShown(); }, 20000)) << m_output.constData();
    QTest::qWait(1000);
    EXPECT_TRUE(menuShown()) << "the menu stays open";
    EXPECT_FALSE(overlayShown()) << "the press did not show the overlay";

    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Escape")}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !menuShown(); }, 10000));
    EXPECT_FALSE(overlayShown());
}

TEST_F(TrayHostX11Test, WhileTheMenuKeyIsHeldTheItemShowsTheOverlayLetsClicksThrough)
{
    ASSERT_TRUE(m_probe.isConnected());
    startTray();
    start();
    ASSERT_TRUE(waitForLine("finishAppLaunching")) << m_output.constData();
    std::optional<QRect> icon;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (icon = iconInTray()).has_value(); }, 20000));
    const QImage hiddenArea = trayArea();
    // Shown through the item's menu, whose commands pass no key event: a shortcut would first highlight the item for
    // a moment, and a busy program keeps that look long enough to be taken for the one the overlay keeps.
    ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(icon->center().x()),
                         QString::number(icon->center().y()), QStringLiteral("click"), QStringLiteral("1")}));
    std::optional<QRect> menu;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (menu = menuFrame()).has_value(); }, 20000)) << m_output.constData();
    // The menu opens under the item over the tray's lowest rows, and a busy compositing manager still shows it there
    // a while after it closed: the looks compared are those of the rows above it.
    const int rows = std::clamp(menu->top(), 1, kTrayHeight);
    const auto look = [&](const QImage &area) { return area.copy(0, 0, kTrayWidth, rows); };
    const QImage hidden = look(hiddenArea);
    // The colour ball follows the pointer over the overlay: it is kept away from the tray.
    ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(m_screen.center().x()),
                         QString::number(m_screen.center().y())}));
    // The first command, "Show Inkora".
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Down"), QStringLiteral("Return")}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return overlayShown(); }, 20000)) << m_output.constData();
    QImage shown;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (shown = look(trayArea())) != hidden; }, 20000))
        << "the item shows the overlay is up";

    ASSERT_TRUE(xdotool({QStringLiteral("keydown"), QStringLiteral("Menu")}));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const QImage now = look(trayArea());
            return now != shown && now != hidden;
        },
        20000))
        << "a third look while the clicks go through";
    ASSERT_TRUE(xdotool({QStringLiteral("keyup"), QStringLiteral("Menu")}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return look(trayArea()) == shown; }, 20000)) << "back once Menu is up";
}
