/*
 * Checks panelWindows(), which finds the docks that other programs' windows announce on the X
 * server and the edge each stands along, without mistaking an ordinary window for one. It also
 * checks trayPanelOf(), which picks the panel holding the tray from a list by edge and by screen.
 * The first test needs the real display; the second feeds hand-made panels against a 1280 x 800
 * main screen.
 */
#include "platform/linux/XcbTrayPanel.h"
#include "tests/support/InkoraFixture.h"
#include "tests/support/PanelWindow.h"
#include "tests/support/XcbDisplay.h"

#include <QTest>
#include <QWidget>

#include <algorithm>
#include <vector>

// The desktop's panels as other programs announce them on the real X server: which edge each stands along, and which
// of them holds the tray.
namespace {

using platform::TrayPanel;
using platform::XcbPanelWindow;

using XcbTrayPanelTest = InkoraFixture;

// Panels match on frame and edge together; a right frame reported as another edge fails.
bool same(const XcbPanelWindow &a, const XcbPanelWindow &b)
{
    return a.frame == b.frame && a.edge == b.edge;
}

TEST_F(XcbTrayPanelTest, DocksStandAlongTheEdgeTheirStrutReservesElseAlongTheOneTheirShapeTells)
{
    // The display is 1440 x 900 pixels.
    const PanelWindow right(QRect(1414, 100, 26, 600), PanelWindow::Right);
    const PanelWindow top(QRect(300, 0, 800, 24), PanelWindow::Top);
    // 874 + 26 = 900, so this panel touches the display's bottom edge, just as the top one starts
    // at y 0 and the left one at x 0.
    const PanelWindow bottom(QRect(200, 874, 800, 26), PanelWindow::Bottom, false);
    const PanelWindow left(QRect(0, 0, 30, 400), PanelWindow::Left, false);
    ASSERT_TRUE(right.isShown() && top.isShown() && bottom.isShown() && left.isShown());
    // Shaped like a horizontal panel, 800 x 26, but announced as nothing, so it must not be
    // reported.
    QWidget plain; // another program's window, which is no panel
    plain.setGeometry(500, 500, 800, 26);
    plain.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&plain));

    std::uint32_t root = 0;
    xcb_connection_t *connection = connectToDisplay(root);
    ASSERT_NE(root, 0u);
    const std::vector<XcbPanelWindow> panels = platform::panelWindows(connection, root);
    xcb_disconnect(connection);

    const std::vector<XcbPanelWindow> expected = {{right.frame(), TrayPanel::Right},
                                                  {top.frame(), TrayPanel::Top},
                                                  {bottom.frame(), TrayPanel::Bottom},
                                                  {left.frame(), TrayPanel::Left}};
    // Other panels on the display may be reported too, so each expected one is only looked for,
    // not matched by position.
    for (const XcbPanelWindow &panel : expected) {
        SCOPED_TRACE(panel.edge);
        EXPECT_TRUE(std::any_of(panels.begin(), panels.end(), [&](const XcbPanelWindow &p) { return same(p, panel); }));
    }
    // No reported panel may start at the plain window's position.
    EXPECT_EQ(std::count_if(panels.begin(), panels.end(),
                            [&](const XcbPanelWindow &panel) { return panel.frame.topLeft() == plain.pos(); }),
              0);
}

TEST(XcbTrayPanelChoiceTest, TheTrayIsAlongTheTopElseTheBottomElseASideOnTheMainScreenFirst)
{
    const QRect main(0, 0, 1280, 800);
    const XcbPanelWindow topOnSecond{QRect(1280, 0, 1280, 26), TrayPanel::Top};
    const XcbPanelWindow topOnMain{QRect(0, 0, 1280, 26), TrayPanel::Top};
    const XcbPanelWindow bottomOnMain{QRect(0, 774, 1280, 26), TrayPanel::Bottom};
    const XcbPanelWindow rightOnMain{QRect(1254, 0, 26, 800), TrayPanel::Right};
    const XcbPanelWindow leftOnMain{QRect(0, 0, 26, 800), TrayPanel::Left};
    struct Row
    {
        const char *name;
        std::vector<XcbPanelWindow> panels;
        std::optional<XcbPanelWindow> expected;
    };
    // A top panel wins even on the second screen; among panels of one edge, the main screen's
    // wins; right is taken over left; an empty list gives none.
    const std::vector<Row> rows = {
        {"TheTopOverTheOthers", {leftOnMain, rightOnMain, bottomOnMain, topOnSecond}, topOnSecond},
        {"TheMainScreensOfOneEdge", {topOnSecond, topOnMain}, topOnMain},
        {"ASideOnlyWhereNoOtherIs", {leftOnMain, rightOnMain}, rightOnMain},
        {"NoneWithoutPanels", {}, std::nullopt},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const std::optional<XcbPanelWindow> chosen = platform::trayPanelOf(row.panels, main);
        // The presence of a choice is compared before the choice is dereferenced.
        ASSERT_EQ(chosen.has_value(), row.expected.has_value());
        if (chosen)
            EXPECT_TRUE(same(*chosen, *row.expected));
    }
}

} // namespace
