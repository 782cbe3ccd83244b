/*
 * Checks the OnOffColor helpers on inkora::SrgbColor: a plus-joined text form with six decimals,
 * hex texts and packed 32-bit values, contrast and monochrome classing, linear and hue-based
 * blending, HSV and HSL conversions, and WCAG contrast for icons on dark surfaces. A default
 * SrgbColor is invalid; the writers turn it into a null string or 0. The hex readers turn bad or
 * empty text into opaque black. Components are doubles from 0 to 1, except that hsvToRgb takes its
 * hue in degrees.
 */
#include "foundation/NSColor+OnOffColor.h"
#include "foundation/SrgbColor.h"

#include <QColor>

#include <gtest/gtest.h>

#include <vector>

using namespace OnOffColor;

namespace {

using inkora::SrgbColor;

// Shorthand for an sRGB colour that is opaque unless an alpha is given.
SrgbColor rgba(double r, double g, double b, double a = 1.0)
{
    return {r, g, b, a};
}

// Asserts that the colour is valid first, then compares each channel within the tolerance, which
// is 1e-6 unless a looser or tighter bound is passed.
void expectComponents(const SrgbColor &c, double r, double g, double b, double a, double tolerance = 1e-6)
{
    ASSERT_TRUE(c.isValid());
    EXPECT_NEAR(c.red(), r, tolerance);
    EXPECT_NEAR(c.green(), g, tolerance);
    EXPECT_NEAR(c.blue(), b, tolerance);
    EXPECT_NEAR(c.alpha(), a, tolerance);
}

} // namespace

TEST(OnOffColorTest, StringFormWritesSixDecimalsAndReadsBack)
{
    // Each channel is printed with six decimals and joined by plus signs, so 1/3 shows as 0.333333
    // and 0.568 as 0.568000.
    EXPECT_EQ(srgbColorStringValue(rgba(0.5, 0.25, 0, 1)), QStringLiteral("0.500000+0.250000+0.000000+1.000000"));
    EXPECT_EQ(srgbColorStringValue(rgba(1, 0, 0, 1)), QStringLiteral("1.000000+0.000000+0.000000+1.000000"));
    EXPECT_EQ(srgbColorStringValue(rgba(1.0 / 3, 0.35, 0.568, 0.999)),
              QStringLiteral("0.333333+0.350000+0.568000+0.999000"));

    expectComponents(srgbColorWithString(QStringLiteral("0.500000+0.250000+0.000000+1.000000")), 0.5, 0.25, 0, 1);
    // An invalid colour writes a null string.
    EXPECT_TRUE(srgbColorStringValue(SrgbColor()).isNull());
}

TEST(OnOffColorTest, StringFormWithOtherThanFourPartsIsNoColour)
{
    // Three parts, five parts, an empty text and a text with no plus sign all read as invalid.
    // Below, 1e999 overflows a double and, like x, reads as 0.
    for (const char *text : {"0.5+0.25+0", "0.5+0.25+0+1+1", "", "garbage"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(srgbColorWithString(QString::fromLatin1(text)).isValid());
    }
    // A part that is no number reads 0; blanks before a number are skipped.
    expectComponents(srgbColorWithString(QStringLiteral("x+ 0.5+1e999+1")), 0, 0.5, 0, 1);
}

TEST(OnOffColorTest, HexadecimalFormsTruncateOrRoundAsEachDefines)
{
    // 0.5 times 255 is 127.5. hexadecimalString and uint32HexOpaqueAlpha truncate it to 7F, while
    // RGBHexString and the integer strings round it to 128, which is 80 in hex.
    const SrgbColor grey = rgba(0.5, 0.5, 0.5);
    EXPECT_EQ(hexadecimalString(grey), QStringLiteral("#7F7F7F"));
    EXPECT_EQ(RGBHexString(grey), QStringLiteral("808080"));
    EXPECT_EQ(uint32HexOpaqueAlpha(grey), 0x7F7F7FFFu);
    // The colour's alpha of 0.2 is still written as FF, and an invalid colour packs to 0.
    EXPECT_EQ(uint32HexOpaqueAlpha(rgba(1, 1, 1, 0.2)), 0xFFFFFFFFu);
    EXPECT_EQ(uint32HexOpaqueAlpha(SrgbColor()), 0u);
    EXPECT_TRUE(hexadecimalString(SrgbColor()).isNull());
    EXPECT_EQ(RGBRedIntegerString(grey), QStringLiteral("128"));
    // 0.2 times 255 gives 51.
    EXPECT_EQ(RGBBlueIntegerString(rgba(0, 0, 0.2)), QStringLiteral("51"));
}

TEST(OnOffColorTest, HexadecimalTextsReadAsOpaqueColours)
{
    // The leading hash is optional.
    EXPECT_TRUE(isEqualToSRGBColor(colorFromHexadecimalString(QStringLiteral("#FF8000")),
                                   colorFromHexadecimalString(QStringLiteral("FF8000"))));
    // 80 hex is 128, so green comes out as 128/255.
    expectComponents(colorFromHexadecimalString(QStringLiteral("#FF8000")), 1, 128 / 255.0, 0, 1);
    // Text that is not hex and an empty text both read as opaque black rather than an invalid
    // colour.
    expectComponents(colorFromHexadecimalString(QStringLiteral("not hex")), 0, 0, 0, 1);
    expectComponents(colorWithRGBHexString(QStringLiteral("0080FF")), 0, 128 / 255.0, 1, 1);
    expectComponents(colorWithRGBHexString(QString()), 0, 0, 0, 1);

    // The packed value holds red, green, blue and alpha from high byte to low, so the low 80 gives
    // alpha 128/255.
    expectComponents(colorFromUint32Hex(0xFF000080u), 1, 0, 0, 128 / 255.0);
    // Pure green sits a third of the way round the hue circle.
    EXPECT_NEAR(hueWithUint32Hex(0x00FF00FFu), 1.0 / 3, 1e-9);
}

TEST(OnOffColorTest, ContrastAndMonochromeClassification)
{
    // Mid grey gets black text and dark blue gets white, and an invalid colour falls back to
    // black.
    EXPECT_TRUE(isEqualToSRGBColor(contrastTextColor(rgba(0.5, 0.5, 0.5)), rgba(0, 0, 0)));
    EXPECT_TRUE(isEqualToSRGBColor(contrastTextColor(rgba(0, 0, 0.5)), rgba(1, 1, 1)));
    EXPECT_TRUE(isEqualToSRGBColor(contrastTextColor(SrgbColor()), rgba(0, 0, 0)));

    struct Row
    {
        const char *name;
        SrgbColor color;
        MRKOMonochromeType type;
        bool enoughSaturation;
    };
    // Greys at 0.08 and 0.92 still count as near black and near white. Mid grey is chromatic yet
    // lacks saturation. The pale dark blue has saturation (0.25 - 0.2) / 0.25 = 0.2, which is too
    // little to save. Of these rows, only pure red passes.
    const std::vector<Row> rows = {
        {"black", rgba(0, 0, 0), MRKOMonochromeTypeNearBlack, false},
        {"darkGrey", rgba(0.08, 0.08, 0.08), MRKOMonochromeTypeNearBlack, false},
        {"white", rgba(1, 1, 1), MRKOMonochromeTypeNearWhite, false},
        {"lightGrey", rgba(0.92, 0.92, 0.92), MRKOMonochromeTypeNearWhite, false},
        {"midGrey", rgba(0.5, 0.5, 0.5), MRKOMonochromeTypeChromatic, false},
        {"red", rgba(1, 0, 0), MRKOMonochromeTypeChromatic, true},
        {"paleDarkBlue", rgba(0.2, 0.2, 0.25), MRKOMonochromeTypeChromatic, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(monochromeType(row.color), row.type);
        EXPECT_EQ(enoughSatToSave(row.color), row.enoughSaturation);
    }
}

TEST(OnOffColorTest, ComparisonIsExactAndInterpolationClampsTheFraction)
{
    // Equality is exact on all four channels, so alpha 0.999 differs from 1.
    EXPECT_TRUE(isEqualToSRGBColor(rgba(1, 0, 0, 1), rgba(1, 0, 0, 1)));
    EXPECT_FALSE(isEqualToSRGBColor(rgba(1, 0, 0, 1), rgba(1, 0, 0, 0.999)));

    const SrgbColor from = rgba(0.2, 0.4, 0.6, 1);
    const SrgbColor to = rgba(0.6, 0.8, 1.0, 0.5);
    // Halfway, each channel is the mean: (0.2 + 0.6) / 2 = 0.4, and alpha is (1 + 0.5) / 2 = 0.75.
    // Fractions of 1.5 and -1 clamp to 1 and 0, which give the end colours.
    expectComponents(colorBylinearInterpolationFromColor(from, to, 0.5), 0.4, 0.6, 0.8, 0.75, 1e-4);
    expectComponents(colorBylinearInterpolationFromColor(from, to, 1.5), 0.6, 0.8, 1.0, 0.5);
    expectComponents(colorBylinearInterpolationFromColor(from, to, -1), 0.2, 0.4, 0.6, 1);

    const SrgbColor hue09 = inkora::srgbColorWithHsb(0.9, 1, 1, 1);
    const SrgbColor hue01 = inkora::srgbColorWithHsb(0.1, 1, 1, 1);
    double hue = 0, saturation = 0, brightness = 0;
    // Blending hue 0.9 toward 0.1 at one half lands on 0.5, so the hue moves straight across
    // instead of wrapping through 0, which would give 0.0.
    inkora::srgbToHsb(colorByChromaticInterpollationFromColor(hue09, hue01, 0.5), &hue, &saturation, &brightness);
    EXPECT_NEAR(hue, 0.5, 1e-4);
    // Through hue, saturation and brightness and back: equal up to the doubles' rounding.
    expectComponents(colorByChromaticInterpollationFromColor(hue09, hue01, 1.5), hue01.red(), hue01.green(),
                     hue01.blue(), 1, 1e-12);
    expectComponents(colorByChromaticInterpollationFromColor(hue09, hue01, -1), hue09.red(), hue09.green(),
                     hue09.blue(), 1, 1e-12);
}

TEST(OnOffColorTest, RainbowColoursHaveSeventyPercentSaturation)
{
    // Saturation is the float 0.7, so green and blue are 1 - double(0.7f) rather than exactly 0.3.
    // A NaN hue gives the same red as hue 0.
    expectComponents(rainbowColorWithHue(0), 1, 1 - double(0.7f), 1 - double(0.7f), 1, 1e-4);
    expectComponents(rainbowColorWithHue(std::nan("")), 1, 1 - double(0.7f), 1 - double(0.7f), 1, 1e-4);
    // Hue 2/3 is blue, here at brightness 0.5.
    expectComponents(rainbowColorWithHueSaturationBrightness(2.0 / 3, 1, 0.5), 0, 0, 0.5, 1, 1e-4);
}

TEST(OnOffColorTest, HsvConversionTreatsHue360AsZero)
{
    double r0 = 0, g0 = 0, b0 = 0, r1 = 0, g1 = 0, b1 = 0;
    // Hue is in degrees here, and 360 wraps to the same colour as 0.
    hsvToRgb(0, 0.5, 0.8, &r0, &g0, &b0);
    hsvToRgb(360, 0.5, 0.8, &r1, &g1, &b1);
    EXPECT_EQ(r0, r1);
    EXPECT_EQ(g0, g1);
    EXPECT_EQ(b0, b1);

    // 120 degrees is pure green.
    hsvToRgb(120, 1, 1, &r0, &g0, &b0);
    EXPECT_EQ(r0, 0.0);
    EXPECT_EQ(g0, 1.0);
    EXPECT_EQ(b0, 0.0);

    hsvToRgb(-30, 1, 1, &r0, &g0, &b0); // a negative hue falls to the last sector
    EXPECT_EQ(r0, 1.0);
    // With saturation 0 every channel equals the value, so blue is 0.25.
    hsvToRgb(200, 0, 0.25, &r0, &g0, &b0);
    EXPECT_EQ(b0, 0.25);
}

TEST(OnOffColorTest, HslConversionsRoundTrip)
{
    struct Row
    {
        float r, g, b;
    };
    // Each row converts to HSL and back and must match the input within 1e-5.
    for (const Row row : {Row{1, 0, 0}, Row{0.2f, 0.6f, 0.4f}, Row{0.9f, 0.7f, 0.1f}, Row{0.3f, 0.2f, 0.8f}}) {
        float h = 0, s = 0, l = 0, r = 0, g = 0, b = 0;
        rgbToHsl(row.r, row.g, row.b, &h, &s, &l);
        hslToRgb(h, s, l, &r, &g, &b);
        EXPECT_NEAR(r, row.r, 1e-5);
        EXPECT_NEAR(g, row.g, 1e-5);
        EXPECT_NEAR(b, row.b, 1e-5);
    }
    float h = -1, s = -1, l = -1;
    // A grey has no hue or saturation, so both come back as 0, and the lightness is the grey's
    // level.
    rgbToHsl(0.5f, 0.5f, 0.5f, &h, &s, &l);
    EXPECT_EQ(h, 0.0f);
    EXPECT_EQ(s, 0.0f);
    EXPECT_EQ(l, 0.5f);
    rgbToHsl(0, 0, 0, nullptr, nullptr, nullptr); // every out-pointer is optional
    // With saturation 0 the blue channel takes the lightness 0.3, and the null outputs are
    // skipped.
    hslToRgb(0.5f, 0, 0.3f, nullptr, nullptr, &l);
    EXPECT_EQ(l, 0.3f);
}

// Icons lie on dark surfaces in every desktop theme; whatever accent the theme has, they stand out as WCAG asks of
// text (4.5:1) from the lightest of them, from the bar as it composes over a dark desktop (#2B2B2D) and from a tip.
TEST(OnOffColorTest, IconColoursReachTextContrastOnTheDarkSurfaces)
{
    // Black on white is the WCAG maximum of 21:1. #777777 on white is about 4.48, just under the
    // 4.5 text threshold, and a colour against itself is 1.
    EXPECT_NEAR(contrastRatio(Qt::black, Qt::white), 21, 1e-9);
    EXPECT_NEAR(contrastRatio(QColor(0x77, 0x77, 0x77), Qt::white), 4.48, 0.01);
    EXPECT_NEAR(contrastRatio(kDarkSurface, kDarkSurface), 1, 1e-9);

    const QColor surfaces[] = {kDarkSurface, QColor(0x2B, 0x2B, 0x2D), QColor(38, 38, 40)};
    const QColor accents[] = {QColor(48, 140, 198), QColor(0, 0, 128), QColor(220, 20, 60), QColor(0x15, 0x15, 0x16),
                              QColor(255, 220, 0)};
    // For each accent, the adjusted colour must reach 4.5 against every surface. When the accent
    // has any saturation, it must also keep its hue within 0.01.
    for (const QColor &accent : accents) {
        const QColor readable = readableOnDarkSurface(accent);
        for (const QColor &surface : surfaces)
            EXPECT_GE(contrastRatio(readable, surface), 4.5) << qPrintable(accent.name());
        if (accent.hslSaturation() > 0)
            EXPECT_NEAR(readable.hslHueF(), accent.hslHueF(), 0.01) << qPrintable(accent.name());
    }
    // This yellow already clears 4.5 on these surfaces, so it comes back unchanged.
    EXPECT_EQ(readableOnDarkSurface(QColor(255, 220, 0)), QColor(255, 220, 0)) << "light enough already";
    // The fixed icon off colour must clear the same threshold on each surface.
    for (const QColor &surface : surfaces)
        EXPECT_GE(contrastRatio(iconOffColor(), surface), 4.5);
}
