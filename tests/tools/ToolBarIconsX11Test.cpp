#include "foundation/NSColor+OnOffColor.h"
#include "tests/support/InkoraFixture.h"
#include "tests/support/OptionsProgram.h"
#include "tests/support/Screenshot.h"
#include "tests/support/WaitFor.h"

#include <QHash>

#include <algorithm>

namespace {

/// The colour most pixels of the image have: the bar's own surface.
QRgb surfaceOf(const QImage &image)
{
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y)];
    }
    return std::max_element(counts.cbegin(), counts.cend()).key();
}

/// How far the icon in the box stands out: the highest contrast of one of its pixels against the surface.
double iconContrast(const QImage &image, const QRect &box, QRgb surface)
{
    double best = 1;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x) {
            if (image.valid(x, y))
                best = std::max(best, OnOffColor::contrastRatio(QColor(image.pixel(x, y)), QColor(surface)));
        }
    }
    return best;
}

} // namespace

// The real program's tool bar on a light desktop theme, as the X server shows it: every icon, chosen or not, stands
// out from the dark bar at least as WCAG asks of text (4.5:1).
class ToolBarIconsX11Test : public InkoraFixture
{
};

TEST_F(ToolBarIconsX11Test, IconsOnTheDarkBarReachTextContrast)
{
    ASSERT_TRUE(writeProgramSettings(QString()));
    OptionsProgram program(QStringLiteral(INKORA_PROGRAM));
    ASSERT_TRUE(program.startAndShowOverlay()) << program.output().constData();
    const QRect panel = program.panelFrame();
    ASSERT_FALSE(panel.isEmpty());
    // Once its fade-in has ended: the panel holds still, and not before it has shown at all.
    QImage bar;
    const bool dark = waitFor([&] {
        program.waitUntilPanelSettles();
        bar = screenshot().copy(panel);
        return !bar.isNull() && OnOffColor::contrastRatio(QColor(surfaceOf(bar)), Qt::black) < 2.0;
    });
    ASSERT_FALSE(bar.isNull());
    EXPECT_TRUE(dark) << "the bar is dark";
    const QRgb surface = surfaceOf(bar);

    // Centres in the panel, from its top left; the brush is the chosen tool.
    const std::pair<const char *, QPoint> buttons[] = {
        {"Brush", {30, 44}},   {"Arrow", {30, 84}},      {"Rectangle", {30, 124}},  {"Text", {30, 164}},
        {"Freeze", {30, 204}}, {"Thickness", {30, 251}}, {"Flashlight", {10, 413}}, {"Scissors", {30, 413}},
        {"Hand", {50, 413}},   {"Options", {30, 434}},
    };
    for (const auto &[name, centre] : buttons) {
        const int half = centre.y() > 400 ? 8 : 16;
        const QRect box(centre - QPoint(half, half), QSize(2 * half, 2 * half));
        EXPECT_GE(iconContrast(bar, box, surface), 4.5) << name;
    }
    EXPECT_TRUE(program.terminate()) << program.output().constData();
}
