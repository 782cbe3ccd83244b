#include "tests/support/ProgramFixture.h"
#include "tests/support/WaitFor.h"
#include "tests/support/XcbMapRecorder.h"
#include "tests/support/XcbWindowProbe.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>

#include <optional>

namespace {

constexpr int kPanelWidth = 60; // points

} // namespace

// The real program on the test's display, with a tool panel place saved on another display.
class ToolPanelPlacementX11Test : public ProgramFixture
{
protected:
    void TearDown() override
    {
        qunsetenv("QT_SCALE_FACTOR");
        ProgramFixture::TearDown();
    }

    /// The mapped tool panel window, `scale` pixels a point: the program's window as wide as the panel.
    std::optional<QRect> panelGeometry(int scale)
    {
        XcbWindowProbe probe;
        for (const XcbWindowProbe::Window &w : probe.mappedWindowsOfProcess(m_inkora.processId())) {
            if (w.geometry.width() == kPanelWidth * scale)
                return w.geometry;
        }
        return std::nullopt;
    }

    void stop()
    {
        m_inkora.terminate();
        m_inkora.waitForFinished(30000);
        m_output.clear();
    }
};

// A place saved on a larger display, at another scale or far to the side puts the whole panel on this display, as
// near the saved place as fits; a place that fits is kept to the pixel.
TEST_F(ToolPanelPlacementX11Test, ASavedPlaceOffTheDisplayPutsTheWholePanelOnIt)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QRect display(QPoint(0, 0), screen->size() * screen->devicePixelRatio());
    ASSERT_GE(display.height(), 892) << "a display at least 892 pixels high";
    const struct
    {
        const char *what;
        const char *saved;
        int scale;
        std::optional<QRect> expected; // where it fits, in pixels
    } rows[] = {
        {"saved on a 2160 high display", "{{0, 1444}, {60, 446}}", 1, std::nullopt},
        {"saved on a 2160 high display, shown at scale 2", "{{0, 1444}, {60, 446}}", 2, std::nullopt},
        {"saved right of a display that is gone", "{{3000, 200}, {60, 446}}", 1, std::nullopt},
        {"saved below the display", "{{100, -600}, {60, 446}}", 1, std::nullopt},
        {"fits", "{{100, 200}, {60, 446}}", 1, QRect(100, display.height() - 200 - 446, 60, 446)},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        writeSettings(
            QStringLiteral("'ToolPanelFrameKey': '%1', 'activateToolsKey': True").arg(QLatin1String(row.saved)));
        if (row.scale != 1)
            qputenv("QT_SCALE_FACTOR", QByteArray::number(row.scale));
        else
            qunsetenv("QT_SCALE_FACTOR");
        ASSERT_TRUE(startAndShowOverlay());
        std::optional<QRect> panel;
        EXPECT_TRUE(waitFor([&] { return (panel = panelGeometry(row.scale)).has_value(); })) << m_output.constData();
        if (panel) {
            EXPECT_TRUE(display.contains(*panel)) << "the panel at " << panel->x() << "," << panel->y() << " "
                                                  << panel->width() << "x" << panel->height();
            if (row.expected)
                EXPECT_EQ(*panel, *row.expected);
        }
        stop();
    }
}

// At two pixels a point this display is too low for the panel's default place, 12.5 % of the display's height below
// its top, and for a place saved on a larger display: the panel is put on the display before it first shows, and
// does not show first where it was and move after.
TEST_F(ToolPanelPlacementX11Test, TheToolBarFirstShowsWhollyOnTheDisplayAtScaleTwo)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QRect display(QPoint(0, 0), screen->size() * screen->devicePixelRatio());
    constexpr int kScale = 2;
    ASSERT_LT(display.height() / kScale * 7 / 8, 446) << "a display too low for the default place";
    qputenv("QT_SCALE_FACTOR", QByteArray::number(kScale));
    for (const char *saved : {"", "{{0, 1444}, {60, 446}}"}) {
        SCOPED_TRACE(*saved ? saved : "a fresh home");
        writeSettings(*saved ? QStringLiteral("'ToolPanelFrameKey': '%1'").arg(QLatin1String(saved)) : QString());
        XcbMapRecorder maps;
        ASSERT_TRUE(maps.isConnected());
        ASSERT_TRUE(startAndShowOverlay());
        std::optional<QRect> first;
        EXPECT_TRUE(waitFor([&] {
            for (const XcbMapRecorder::FirstMap &map : maps.firstMaps()) {
                if (map.geometry.width() == kPanelWidth * kScale)
                    first = map.geometry;
            }
            return first.has_value();
        })) << m_output.constData();
        if (first) {
            EXPECT_TRUE(display.contains(*first)) << "first shown at " << first->x() << "," << first->y() << " "
                                                  << first->width() << "x" << first->height();
        }
        stop();
    }
}
