#include "tests/remote/ConnectOfferFixture.h"
#include "tests/support/NotifierWatcher.h"
#include "tests/support/OverlayProbe.h"
#include "tests/support/PanelWindow.h"
#include "tests/support/WaitFor.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <vector>

// The Connect offer and the status item's tip on an Xorg screen of two monitors side by side, with the status item in
// a tray on the right one: they stand by the item there, whether the overlay shows or not.
namespace {

/// The monitor on the right, in pixels; empty unless the server shows two.
QRect rightMonitor()
{
    QList<QScreen *> screens = QGuiApplication::screens();
    if (screens.size() != 2)
        return {};
    std::sort(screens.begin(), screens.end(),
              [](const QScreen *a, const QScreen *b) { return a->geometry().x() < b->geometry().x(); });
    return screens.back()->geometry();
}

// trayer, an XEmbed tray along the top of the right monitor at its right end, which tells where the item is.
class ConnectOfferMonitorsTest : public ConnectOfferFixture
{
protected:
    void prepareDesktop() override
    {
        m_right = rightMonitor();
        ASSERT_FALSE(m_right.isEmpty()) << "the server should show two monitors";
        m_tray.start(QStringLiteral("trayer"),
                     {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"),
                      QStringLiteral("right"), QStringLiteral("--widthtype"), QStringLiteral("pixel"),
                      QStringLiteral("--width"), QString::number(kTray.width()), QStringLiteral("--heighttype"),
                      QStringLiteral("pixel"), QStringLiteral("--height"), QString::number(kTray.height()),
                      QStringLiteral("--monitor"), QStringLiteral("1")});
        ASSERT_TRUE(m_tray.waitForStarted(10000));
        ASSERT_TRUE(waitFor([] {
            return !searchVisibleWindows({QStringLiteral("--class"), QStringLiteral("^trayer$")}).isEmpty();
        })) << "the tray shows";
    }
    void TearDown() override
    {
        ConnectOfferFixture::TearDown();
        if (m_tray.state() != QProcess::NotRunning) {
            m_tray.terminate();
            m_tray.waitForFinished(10000);
        }
    }

    /// Whether `frame` stands on the right monitor, just under the tray and beside none of its ends.
    [[nodiscard]] bool byTheTray(const QRect &frame) const
    {
        const QRect tray(m_right.right() + 1 - kTray.width(), m_right.top(), kTray.width(), kTray.height());
        return m_right.contains(frame) && frame.top() > tray.top() && frame.top() <= tray.bottom() + 2 &&
               frame.left() <= tray.right() && frame.right() >= tray.left();
    }

    static constexpr QSize kTray{100, 30};
    QRect m_right;
    QProcess m_tray;
};

TEST_F(ConnectOfferMonitorsTest, TheOfferStandsByTheTrayOnItsMonitorWhetherTheOverlayShowsOrNot)
{
    expectTheOfferStandsWhere([this](const QRect &frame) { return byTheTray(frame); });
}

// A tray that keeps the item's place to itself, as xfce4-panel's keeps a StatusNotifierItem's, in a panel standing
// along the right edge of the right monitor, whose tray is at its foot.
class SidePanelMonitorsTest : public ConnectOfferFixture
{
protected:
    void prepareDesktop() override
    {
        const QRect right = rightMonitor();
        ASSERT_FALSE(right.isEmpty()) << "the server should show two monitors";
        m_panel.emplace(QRect(right.right() + 1 - 26, right.top(), 26, right.height()), PanelWindow::Right);
        ASSERT_TRUE(m_panel->isShown());
        m_watcher.emplace(programBus().connect(QStringLiteral("tray")));
        ASSERT_TRUE(m_watcher->isServing());
    }
    void waitForTheItem()
    {
        ASSERT_TRUE(waitFor([&] { return !m_watcher->registeredStatusNotifierItems().isEmpty(); }, 60000))
            << "the tray hosts the program's item";
    }

    /// Whether `frame` stands beside the panel's inner edge, at its foot.
    [[nodiscard]] bool byThePanelsFoot(const QRect &frame) const
    {
        return std::abs(frame.right() + 1 - m_panel->frame().left()) <= 1 &&
               std::abs(frame.bottom() - m_panel->frame().bottom()) <= 2;
    }

    std::optional<PanelWindow> m_panel;
    std::optional<NotifierWatcher> m_watcher;
};

TEST_F(SidePanelMonitorsTest, TheOfferStandsBesideThePanelAtItsFoot)
{
    ASSERT_NO_FATAL_FAILURE(waitForTheItem());
    expectTheOfferStandsWhere([this](const QRect &frame) { return byThePanelsFoot(frame); });
}

class SidePanelTipMonitorsTest : public SidePanelMonitorsTest
{
protected:
    SidePanelTipMonitorsTest() { m_showsTip = true; }
};

TEST_F(SidePanelTipMonitorsTest, TheTipStandsBesideThePanelAtItsFoot)
{
    ASSERT_NO_FATAL_FAILURE(waitForTheItem());
    ASSERT_TRUE(showOverlay());
    std::optional<QRect> shown;
    ASSERT_TRUE(waitFor([&] { return (shown = tip()).has_value(); })) << "the tip shows";
    EXPECT_TRUE(byThePanelsFoot(*shown)) << "at " << shown->x() << "," << shown->y() << " " << shown->width() << "x"
                                         << shown->height();
}

TEST_F(SidePanelTipMonitorsTest, TheOfferStandsClearOfTheTip)
{
    ASSERT_NO_FATAL_FAILURE(waitForTheItem());
    expectTheOfferStandsClearOfTheTip();
}

} // namespace
