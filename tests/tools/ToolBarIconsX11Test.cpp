#include "foundation/NSColor+OnOffColor.h"
#include "tests/support/InkoraFixture.h"
#include "tests/support/OptionsProgram.h"
#include "tests/support/ProgramFixture.h"
#include "tests/support/Screenshot.h"
#include "tests/support/WaitFor.h"
#include "tests/support/XcbWindowProbe.h"

#include <QHash>
#include <QScopeGuard>

#include <algorithm>
#include <cmath>
#include <optional>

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

// The real program at a display's pixel ratio (QT_SCALE_FACTOR, as Xft.dpi 192 gives 2): the bar grows with the
// ratio, and each icon keeps its place and size in points, drawn whole at the screen's pixels.
class ToolBarScaleX11Test : public ProgramFixture
{
protected:
    /// Where the icon's pixels lie in the box of `half` points around `centre`, in points from the centre; none when
    /// nothing stands out there.
    struct Icon
    {
        QRectF bounds;
        double fullShare = 0; // of the icon's pixels, those at nearly its full contrast
    };

    static QRect boxOf(QPointF centre, double half, double scale)
    {
        return QRectF((centre - QPointF(half, half)) * scale, QSizeF(2 * half, 2 * half) * scale).toAlignedRect();
    }

    static std::optional<Icon> iconAt(const QImage &bar, QRgb surface, QPointF centre, double half, double scale)
    {
        const QRect box = boxOf(centre, half, scale);
        const double strongest = iconContrast(bar, box, surface);
        if (strongest < 2)
            return std::nullopt;
        QRect pixels;
        int inked = 0;
        int full = 0;
        for (int y = box.top(); y <= box.bottom(); ++y) {
            for (int x = box.left(); x <= box.right(); ++x) {
                const double contrast = OnOffColor::contrastRatio(QColor(bar.pixel(x, y)), QColor(surface));
                if (contrast < 1.5)
                    continue;
                pixels |= QRect(x, y, 1, 1);
                ++inked;
                full += contrast >= 0.8 * strongest ? 1 : 0;
            }
        }
        const QRectF points(QPointF(pixels.topLeft()) / scale - centre, QSizeF(pixels.size()) / scale);
        return Icon{points, double(full) / inked};
    }

    /// The tool bar's pixels on the screen, at the ratio, once its fade-in has ended.
    QImage barAt(double scale)
    {
        qputenv("QT_SCALE_FACTOR", QByteArray::number(scale));
        const auto unset = qScopeGuard([] { qunsetenv("QT_SCALE_FACTOR"); });
        writeSettings(QString());
        if (!startAndShowOverlay())
            return {};
        const QSize size = (QSizeF(60, 446) * scale).toSize();
        XcbWindowProbe probe;
        QRect panel;
        (void)waitFor([&] {
            for (const XcbWindowProbe::Window &w : probe.mappedWindowsOfProcess(m_inkora.processId())) {
                if (w.geometry.size() == size)
                    panel = w.geometry;
            }
            return !panel.isEmpty();
        });
        if (panel.isEmpty()) {
            m_output += m_inkora.readAll();
            ADD_FAILURE() << "no tool bar of " << size.width() << " x " << size.height() << "\n"
                          << m_output.constData();
            return {};
        }
        (void)xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(panel.right() + 200),
                       QString::number(panel.center().y())});
        QImage bar;
        (void)waitFor([&] {
            // Taken once it lies still and wholly on the screen, its fade-in ended.
            for (const XcbWindowProbe::Window &w : probe.mappedWindowsOfProcess(m_inkora.processId())) {
                if (w.geometry.size() == size)
                    panel = w.geometry;
            }
            if (!waitUntilStill(panel))
                return false;
            const QImage shot = screenshot();
            if (!shot.rect().contains(panel))
                return false;
            bar = shot.copy(panel);
            return !bar.isNull() && OnOffColor::contrastRatio(QColor(surfaceOf(bar)), Qt::black) < 2.0;
        });
        m_inkora.terminate();
        m_inkora.waitForFinished(60000);
        m_output.clear();
        return bar;
    }
};

TEST_F(ToolBarScaleX11Test, EachIconIsDrawnWholeAndSharpAtEveryPixelRatio)
{
    // Centres in points from the bar's top left, and half the icon's box; the brush is the chosen tool.
    const struct
    {
        const char *name;
        QPointF centre;
        double half;
    } buttons[] = {
        {"Brush", {30, 44}, 16},    {"Arrow", {30, 84}, 16},   {"Rectangle", {30, 124}, 16},
        {"Text", {30, 164}, 16},    {"Freeze", {30, 204}, 16}, {"Thickness", {30, 251}, 16},
        {"Scissors", {30, 413}, 8}, {"Hand", {50, 413}, 8},    {"Options", {30, 434}, 8},
    };
    const QImage reference = barAt(1);
    ASSERT_FALSE(reference.isNull());
    const QRgb referenceSurface = surfaceOf(reference);
    for (const double scale : {1.5, 2.0}) {
        SCOPED_TRACE(scale);
        const QImage bar = barAt(scale);
        ASSERT_FALSE(bar.isNull());
        const QRgb surface = surfaceOf(bar);
        int onScreen = 0;
        for (const auto &button : buttons) {
            SCOPED_TRACE(button.name);
            if (!bar.rect().contains(boxOf(button.centre, button.half, scale)))
                continue;
            ++onScreen;
            const std::optional<Icon> expected = iconAt(reference, referenceSurface, button.centre, button.half, 1);
            ASSERT_TRUE(expected.has_value());
            const std::optional<Icon> icon = iconAt(bar, surface, button.centre, button.half, scale);
            ASSERT_TRUE(icon.has_value()) << "the icon shows";
            // Within a pixel of one point on every side: neither cut nor drawn larger.
            const double slack = 1.0;
            EXPECT_NEAR(icon->bounds.left(), expected->bounds.left(), slack);
            EXPECT_NEAR(icon->bounds.top(), expected->bounds.top(), slack);
            EXPECT_NEAR(icon->bounds.right(), expected->bounds.right(), slack);
            EXPECT_NEAR(icon->bounds.bottom(), expected->bounds.bottom(), slack);
            // Drawn for the screen's pixels, its edges at least as sharp as at one pixel a point: an icon of one
            // pixel a point blown up shows a softer edge, 0.15 or more fewer of its pixels at its full contrast.
            EXPECT_GE(icon->fullShare, expected->fullShare - 0.1);
        }
        EXPECT_GE(onScreen, 6) << "the tools and the thickness at least";
    }
}
