#include "foundation/MRKOUtils.h"
#include "platform/Defaults.h"
#include "tests/support/DesktopPanel.h"
#include "tests/support/InkoraFixture.h"
#include "tests/support/OverlayProbe.h"
#include "tests/support/Processes.h"
#include "tests/support/WaitFor.h"
#include "tests/support/XcbWindowProbe.h"

#include <QGuiApplication>
#include <QProcess>
#include <QScreen>

#include <cstdlib>

// The status icon's first-time tip under xfwm4 with its panel along the top, as the Xfce desktop has it: the panel's
// tray shows the icon as a StatusNotifierItem and keeps the icon's place to itself.
namespace {

class StatusTipPanelTest : public InkoraFixture
{
protected:
    void SetUp() override
    {
        InkoraFixture::SetUp();
        platform::Defaults &defaults = MRKOUtils::userDefaults();
        defaults.setBool(true, QStringLiteral("FirstTimeRun"));
        defaults.setBool(false, QStringLiteral("StatusBarIndicationFirstTime")); // the tip shows
        (void)defaults.flush();                                                  // the program reads the file
        ASSERT_TRUE(m_probe.isConnected());
        // On the display's own bus, where the panel hosts the icon; no other test uses the display meanwhile.
        m_inkora.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
        m_inkora.setProcessChannelMode(QProcess::MergedChannels);
        m_inkora.start(QStringLiteral(INKORA_PROGRAM), {});
        ASSERT_TRUE(m_inkora.waitForStarted(10000));
    }
    void TearDown() override
    {
        if (m_inkora.state() != QProcess::NotRunning) {
            m_inkora.terminate();
            m_inkora.waitForFinished(20000);
        }
        endHelperOnSessionBus();
        if (HasFailure())
            ADD_FAILURE() << "the program said: " << output().constData();
        InkoraFixture::TearDown();
    }

    QByteArray output()
    {
        m_output += m_inkora.readAll();
        return m_output;
    }
    /// The program's mapped window of `size`, if one is.
    std::optional<QRect> windowOfSize(QSize size)
    {
        for (const XcbWindowProbe::Window &window : m_probe.mappedWindowsOfProcess(m_inkora.processId())) {
            if (window.geometry.size() == size)
                return window.geometry;
        }
        return std::nullopt;
    }
    /// The program's mapped windows that are neither the overlay nor the tool bar.
    std::vector<QRect> others()
    {
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        std::vector<QRect> found;
        for (const XcbWindowProbe::Window &window : m_probe.mappedWindowsOfProcess(m_inkora.processId())) {
            if (window.geometry != screen && window.geometry.size() != kToolBar)
                found.push_back(window.geometry);
        }
        return found;
    }

    static constexpr QSize kToolBar{60, 446};
    QProcess m_inkora;
    QByteArray m_output;
    XcbWindowProbe m_probe;
};

// The pointer rests at the top left, where the tool bar shows: the tip stands by the panel at the tray's end instead,
// not at the pointer under the tool bar.
TEST_F(StatusTipPanelTest, TheTipStandsByThePanelAtTheTraysEndClearOfTheToolBar)
{
    ASSERT_TRUE(movePointer(QPoint(30, 160)));
    ASSERT_TRUE(showOverlayOnceLaunched([this] { return output(); }));
    ASSERT_TRUE(waitFor([&] { return panelTrayHostsItemOf(m_inkora.processId()); }, 60000))
        << "the panel's tray hosts the program's icon";
    std::optional<QRect> toolBar;
    ASSERT_TRUE(waitFor([&] { return (toolBar = windowOfSize(kToolBar)).has_value(); }, 30000)) << "the tool bar";
    std::vector<QRect> tips;
    ASSERT_TRUE(waitFor([&] { return !(tips = others()).empty(); }, 30000)) << "the status tip shows";
    ASSERT_EQ(tips.size(), 1u);
    const QRect tip = tips.front();
    const QRect area = workArea();
    ASSERT_GT(area.top(), 0) << "the panel stands along the top";
    EXPECT_LE(std::abs(tip.top() - area.top()), 1) << "by the panel's edge: at " << tip.x() << "," << tip.y();
    EXPECT_GE(tip.right(), area.right() - 1 - tip.width() / 2) << "at the tray's end: at " << tip.x() << "," << tip.y();
    EXPECT_FALSE(tip.intersects(*toolBar)) << "under the tool bar at " << toolBar->x() << "," << toolBar->y();
}

} // namespace
