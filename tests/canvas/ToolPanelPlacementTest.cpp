#include "canvas/ToolPanelPlacement.h"

#include <gtest/gtest.h>

// Whatever was saved and whatever the displays are now, the panel lies wholly on its display, moved no further than
// needed; a frame that fits keeps its place.
TEST(ToolPanelPlacementTest, TheFrameLiesWhollyOnTheDisplayMovedNoFurtherThanNeeded)
{
    const QRectF hd(0, 0, 1920, 1080);
    const QRectF second(1920, 200, 1280, 800); // right of the main display, raised
    const struct
    {
        const char *what;
        QRectF frame;
        QRectF display;
        QRectF expected;
    } cases[] = {
        {"fits: stays", {0, 499, 60, 446}, hd, {0, 499, 60, 446}},
        {"fits exactly at the top right corner", {1860, 634, 60, 446}, hd, {1860, 634, 60, 446}},
        {"saved on a 2160 high display: under the top", {0, 1444, 60, 446}, hd, {0, 634, 60, 446}},
        {"below the bottom", {300, -200, 60, 446}, hd, {300, 0, 60, 446}},
        {"right of the display", {3000, 400, 60, 446}, hd, {1860, 400, 60, 446}},
        {"left of the display", {-500, 400, 60, 446}, hd, {0, 400, 60, 446}},
        {"off a corner", {5000, 5000, 60, 446}, hd, {1860, 634, 60, 446}},
        {"half over the edge", {1900, 100, 60, 446}, hd, {1860, 100, 60, 446}},
        {"on a display away from the origin", {1940, 900, 60, 446}, second, {1940, 554, 60, 446}},
        {"in the main display's place: onto the other", {10, 10, 60, 446}, second, {1920, 200, 60, 446}},
        {"taller than the display: the top stays on it", {0, 0, 60, 446}, {0, 0, 640, 400}, {0, -46, 60, 446}},
        {"wider than the display: the left stays on it", {100, 0, 700, 100}, {0, 0, 640, 400}, {0, 0, 700, 100}},
        {"no display: unchanged", {0, 1444, 60, 446}, QRectF(), {0, 1444, 60, 446}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(inkora::toolFrameOnDisplay(c.frame, c.display), c.expected) << c.what;
}
