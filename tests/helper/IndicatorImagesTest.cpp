/*
 * Compares each indicator icon with the tool bar icon of the same name plus "100", both at scale
 * 2. The images must be the same 200 by 200 pixel size, their alpha may differ by no more than 2
 * at any pixel, and every fully opaque indicator pixel must be pure white. An unknown name must
 * give a null image.
 */
#include "helper/IndicatorImages.h"

#include "platform/ImageLoader.h"

#include <gtest/gtest.h>

// The indicator shows the tool bar's own icons, in white.
TEST(IndicatorImagesTest, ToolIconsAreTheToolBarsIconsInWhite)
{
    // 100 by 100 logical pixels at scale 2 give the 200 by 200 device pixels asserted below.
    const QSize size(100, 100);
    for (const char *name : {"BrushMedium", "ArrowMedium", "RectangleMedium", "TextMedium", "QuickArrowMedium",
                             "LineMedium", "EllipseMedium", "DissolveMedium", "DissolveOffMedium"}) {
        SCOPED_TRACE(name);
        const QImage shown = inkora::indicatorImage(QString::fromLatin1(name), size, 2);
        const QImage toolBar = platform::ImageLoader::namedImage(QString::fromLatin1(name) + QStringLiteral("100"), 2);
        ASSERT_EQ(shown.size(), QSize(200, 200));
        ASSERT_EQ(toolBar.size(), QSize(200, 200));
        int opaque = 0;
        int differing = 0;
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x) {
                const QRgb pixel = shown.pixel(x, y);
                // Only alpha is compared, so the shape must match while the colour may differ. A
                // gap of 2 or less is not counted.
                differing += qAbs(qAlpha(pixel) - qAlpha(toolBar.pixel(x, y))) > 2;
                // Partly transparent pixels, such as those on antialiased edges, are not checked
                // for colour.
                if (qAlpha(pixel) == 255) {
                    ++opaque;
                    EXPECT_EQ(pixel, qRgba(255, 255, 255, 255));
                }
            }
        }
        // Without at least one opaque pixel, a fully transparent image would pass the white check.
        EXPECT_GT(opaque, 0);
        EXPECT_EQ(differing, 0);
    }
    EXPECT_TRUE(inkora::indicatorImage(QStringLiteral("NoSuchTool"), size, 2).isNull());
}
