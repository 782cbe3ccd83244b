/*
 * Converts sRGB colours between their stored "+"-joined text, hexadecimal strings, packed 32-bit
 * values and HSB, and classifies, compares and interpolates them. It also picks the tool-bar icon
 * colours, checks them for contrast on dark surfaces, and provides free HSV and HSL conversions.
 * Most functions treat a colour without a value as opaque black through colorOrBlack, while the
 * text and hexadecimal writers return a null string instead. Bytes come from one of two helpers,
 * one truncating and one rounding, so the same component can print differently: 0.5 gives "7F"
 * from hexadecimalString and "80" from RGBHexString.
 */
#include "foundation/NSColor+OnOffColor.h"
#include "foundation/SrgbColor.h"
#include "foundation/TextScanning.h"

#include <QGuiApplication>
#include <QPalette>
#include <QStringList>

#include <algorithm>
#include <cmath>

using inkora::SrgbColor;

namespace {

constexpr double kTruncatingByteScale = 255.99998474121094; // the largest float below 256

/// A component times the scale, truncated into a byte without undefined behaviour.
int truncatedByte(double component)
{
    const double scaled = component * kTruncatingByteScale;
    // The negated comparison sends NaN as well as negatives to 0, and the upper test keeps the int
    // conversion in range; 0.5 scales to 127.99 and truncates to 127, while 1.0 scales to
    // 255.99998 and is caught by the 255 branch.
    if (!(scaled > 0))
        return 0;
    return scaled >= 255.0 ? 255 : int(scaled);
}

// Rounds to nearest with halves going up, so 0.5 gives 127.5 and then 128; NaN and negatives give
// 0, and anything from 255 up gives 255.
int roundedByte(double component)
{
    const double scaled = std::round(component * 255.0);
    if (!(scaled > 0))
        return 0;
    return scaled >= 255.0 ? 255 : int(scaled);
}

// The rounded component as a decimal integer, not clamped to 0...255 like the byte helpers, so
// -0.1 gives "-26" and 1.2 gives "306"; the ±1e15 clamp keeps the qint64 conversion defined, and a
// non-finite value prints "0".
QString integerString(double component)
{
    const double scaled = std::round(component * 255.0);
    return QString::number(std::isfinite(scaled) ? qint64(std::clamp(scaled, -1e15, 1e15)) : 0);
}

// Gives the callers below opaque black for a colour without a value, so their arithmetic always
// has components to read.
SrgbColor colorOrBlack(const SrgbColor &color)
{
    return color.isValid() ? color : SrgbColor(0, 0, 0, 1);
}

double clampedPercentage(double percentage)
{
    // NaN is caught first because std::clamp would pass it through unchanged.
    if (std::isnan(percentage))
        return 0.0;
    return std::clamp(percentage, 0.0, 1.0);
}

double saturationOf(const SrgbColor &c)
{
    double hue = 0, saturation = 0, brightness = 0;
    inkora::srgbToHsb(c, &hue, &saturation, &brightness);
    return saturation;
}

} // namespace

namespace OnOffColor {

QString srgbColorStringValue(const SrgbColor &color)
{
    // A colour without a value writes a null string, which srgbColorWithString does not read back
    // as a colour because splitting it yields one part.
    if (!color.isValid())
        return {};
    return QString::asprintf("%.06f+%.06f+%.06f+%.06f", color.red(), color.green(), color.blue(), color.alpha());
}

SrgbColor srgbColorWithString(const QString &text)
{
    // Empty parts are kept, so "1++0+1" still counts as four parts.
    const QStringList parts = text.split(QLatin1Char('+'));
    if (parts.size() != 4)
        return {};
    return SrgbColor(inkora::leadingDouble(parts[0]), inkora::leadingDouble(parts[1]), inkora::leadingDouble(parts[2]),
                     inkora::leadingDouble(parts[3]));
}

SrgbColor colorWithRGBHexString(const QString &text)
{
    std::uint32_t v = 0;
    // Only the low 24 bits of the scanned value are used, so higher digits are dropped, and the
    // result is always opaque; "FF8000" gives red 1, green 128/255 and blue 0.
    inkora::scanHexUInt32(text, &v);
    // Single-precision divisions, as the colour picker's field has always made them.
    return SrgbColor(float((v >> 16) & 0xFF) / 255.0f, float((v >> 8) & 0xFF) / 255.0f, float(v & 0xFF) / 255.0f, 1.0);
}

QString RGBHexString(const SrgbColor &color)
{
    // No colour writes "000000" rather than an empty string.
    const SrgbColor c = colorOrBlack(color);
    return QString::asprintf("%02X%02X%02X", roundedByte(c.red()), roundedByte(c.green()), roundedByte(c.blue()));
}

QString RGBRedIntegerString(const SrgbColor &color)
{
    // Each channel string is the component times 255, rounded; a colour without a value reads as
    // black's "0".
    return integerString(colorOrBlack(color).red());
}

QString RGBGreenIntegerString(const SrgbColor &color)
{
    return integerString(colorOrBlack(color).green());
}

QString RGBBlueIntegerString(const SrgbColor &color)
{
    return integerString(colorOrBlack(color).blue());
}

QString hexadecimalString(const SrgbColor &color)
{
    if (!color.isValid())
        return {};
    return QStringLiteral("#%1%2%3").arg(QString::asprintf("%02X", truncatedByte(color.red())),
                                         QString::asprintf("%02X", truncatedByte(color.green())),
                                         QString::asprintf("%02X", truncatedByte(color.blue())));
}

SrgbColor colorFromHexadecimalString(const QString &text)
{
    QString digits = text;
    // Only one leading '#' is removed; the rest goes through the same 24-bit unpacking as
    // colorWithRGBHexString, but divided in double precision.
    if (digits.startsWith(QLatin1Char('#')))
        digits.remove(0, 1);
    std::uint32_t v = 0;
    inkora::scanHexUInt32(digits, &v);
    return SrgbColor(((v >> 16) & 0xFF) / 255.0, ((v >> 8) & 0xFF) / 255.0, (v & 0xFF) / 255.0, 1.0);
}

std::uint32_t uint32HexOpaqueAlpha(const SrgbColor &color)
{
    // A valid colour always carries 0xFF in the low byte, so this 0 cannot be mistaken for black,
    // which packs to 0x000000FF.
    if (!color.isValid())
        return 0;
    // The colour's own alpha is dropped, and the components truncate, so a round trip through
    // colorFromUint32Hex turns 0.5 into 127/255, about 0.498.
    return (std::uint32_t(truncatedByte(color.red())) << 24) | (std::uint32_t(truncatedByte(color.green())) << 16) |
           (std::uint32_t(truncatedByte(color.blue())) << 8) | 0xFFu;
}

SrgbColor colorFromUint32Hex(std::uint32_t value)
{
    return SrgbColor((value >> 24) / 255.0, ((value >> 16) & 0xFF) / 255.0, ((value >> 8) & 0xFF) / 255.0,
                     (value & 0xFF) / 255.0);
}

double hueWithUint32Hex(std::uint32_t value)
{
    double hue = 0, saturation = 0, brightness = 0;
    inkora::srgbToHsb(colorFromUint32Hex(value), &hue, &saturation, &brightness);
    return hue;
}

SrgbColor rainbowColorWithHue(double hue)
{
    return rainbowColorWithHueSaturationBrightness(hue, double(0.7f), 1.0);
}

SrgbColor rainbowColorWithHueSaturationBrightness(double hue, double saturation, double brightness)
{
    // A non-finite hue becomes 0; saturation and brightness are passed on unchecked.
    return inkora::srgbColorWithHsb(std::isfinite(hue) ? hue : 0.0, saturation, brightness, 1.0);
}

MRKOMonochromeType monochromeType(const SrgbColor &color)
{
    const SrgbColor c = colorOrBlack(color);
    const double mean = (c.red() + c.green() + c.blue()) / 3.0;
    const double s = saturationOf(c);
    constexpr double kPi = 3.14159265358979323846;
    // Both thresholds on the mean component bend with saturation through a cosine; for a grey
    // (saturation 0) both cosines are 1, so a mean under 0.09 is near black and one over 0.91 near
    // white. At saturation 0.5 the black threshold drops to about 0.077. Near black is tested
    // first.
    if (0.09 * double(std::cos(float(0.35 * kPi * s))) > mean)
        return MRKOMonochromeTypeNearBlack;
    if (mean > 1.0 - 0.09 * double(std::cos(float(4.0 * kPi * s))))
        return MRKOMonochromeTypeNearWhite;
    return MRKOMonochromeTypeChromatic;
}

SrgbColor contrastTextColor(const SrgbColor &color)
{
    if (!color.isValid())
        return SrgbColor(0, 0, 0, 1);
    // d is one minus the luma weighted 0.299, 0.587 and 0.114, alpha ignored; pure blue (luma
    // 0.114) gets white text, yellow (luma 0.886) black.
    const double d = 1.0 - (0.299 * color.red() + 0.587 * color.green() + 0.114 * color.blue());
    return d > 0.5 ? SrgbColor(1, 1, 1, 1) : SrgbColor(0, 0, 0, 1);
}

bool enoughSatToSave(const SrgbColor &color)
{
    // Near-white and near-black colours are never kept.
    if (monochromeType(color) != MRKOMonochromeTypeChromatic)
        return false;
    double hue = 0, s = 0, b = 0;
    inkora::srgbToHsb(colorOrBlack(color), &hue, &s, &b);
    if (!(s > 0))
        return false;
    // Equivalent to s² > 0.1·(1 − b), the s > 0 test guarding the division: at full brightness any
    // saturation passes, at brightness 0.5 it must exceed about 0.224.
    return s > (0.1 * (1.0 - b)) / s;
}

bool isEqualToSRGBColor(const SrgbColor &color, const SrgbColor &other)
{
    // Two colours without a value are not equal, even to each other.
    return color.isValid() && other.isValid() && color == other;
}

SrgbColor colorBylinearInterpolationFromColor(const SrgbColor &from, const SrgbColor &to, double percentage)
{
    // Colours without a value blend as opaque black, a NaN fraction acts as 0, and alpha is
    // interpolated like the other components.
    const double p = clampedPercentage(percentage);
    const SrgbColor a = colorOrBlack(from);
    const SrgbColor b = colorOrBlack(to);
    return SrgbColor(a.red() + (b.red() - a.red()) * p, a.green() + (b.green() - a.green()) * p,
                     a.blue() + (b.blue() - a.blue()) * p, a.alpha() + (b.alpha() - a.alpha()) * p);
}

SrgbColor colorByChromaticInterpollationFromColor(const SrgbColor &from, const SrgbColor &to, double percentage)
{
    const double p = clampedPercentage(percentage);
    const SrgbColor a = colorOrBlack(from);
    const SrgbColor b = colorOrBlack(to);
    double ha = 0, sa = 0, va = 0, hb = 0, sb = 0, vb = 0;
    inkora::srgbToHsb(a, &ha, &sa, &va);
    inkora::srgbToHsb(b, &hb, &sb, &vb);
    // Hue is blended as a plain number: from hue 0.9 to 0.1 the midpoint is 0.5, across the circle
    // rather than through red.
    return inkora::srgbColorWithHsb(ha + (hb - ha) * p, sa + (sb - sa) * p, va + (vb - va) * p,
                                    a.alpha() + (b.alpha() - a.alpha()) * p);
}

double contrastRatio(const QColor &one, const QColor &other)
{
    // Relative luminance: each sRGB component is linearised and alpha is ignored; the 0.05 offsets
    // keep the ratio finite, so white against black gives 1.05/0.05 = 21.
    const auto luminance = [](const QColor &color) {
        const auto linear = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
        const QColor rgb = color.toRgb();
        return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
    };
    const double a = luminance(one) + 0.05;
    const double b = luminance(other) + 0.05;
    return std::max(a, b) / std::min(a, b);
}

QColor readableOnDarkSurface(const QColor &color)
{
    constexpr double kRequired = 4.5;
    QColor opaque = color.toRgb();
    // Alpha is forced to 255 so the ratio is judged, and the result returned, for the opaque
    // colour.
    opaque.setAlpha(255);
    if (contrastRatio(opaque, kDarkSurface) >= kRequired)
        return opaque;
    QColor readable = opaque.toHsl();
    // Lightness rises in steps of 0.02, capped at 1 so the loop ends at white at the latest; hue
    // and saturation are carried over at each step.
    while (contrastRatio(readable, kDarkSurface) < kRequired && readable.lightnessF() < 1)
        readable.setHslF(readable.hslHueF(), readable.hslSaturationF(), std::min(1.0, readable.lightnessF() + 0.02));
    return readable.toRgb();
}

QColor iconOnColor()
{
    // The desktop's accent colour, as the palette's highlight gives it.
    const QColor accent = QGuiApplication::palette().color(QPalette::Active, QPalette::Highlight);
    // An invalid highlight falls back to a fixed blue.
    return accent.isValid() ? accent.toRgb() : SrgbColor(0, 0.568, 1, 1).toQColor();
}

QColor iconOffColor()
{
    // The secondary label colour of a dark surface: a light grey, whatever the desktop's text colour is (half of a
    // light theme's black text would vanish on the dark bar).
    return QColor(170, 170, 174);
}

QColor iconPressedColor()
{
    // darker(130) divides the HSV value by 1.3; lighter(120) below multiplies it by 1.2.
    return iconOnColor().darker(130);
}

QColor iconRolloverColor()
{
    return iconOnColor().lighter(120);
}

QColor iconOnDarkColor()
{
    return readableOnDarkSurface(iconOnColor());
}

QColor iconPressedOnDarkColor()
{
    return readableOnDarkSurface(iconPressedColor());
}

} // namespace OnOffColor

void hsvToRgb(double hue, double saturation, double value, double *red, double *green, double *blue)
{
    // Zero saturation returns grey directly, whatever the hue.
    if (saturation == 0) {
        *red = *green = *blue = value;
        return;
    }
    // Hue is in degrees, split into six 60-degree sectors, and 360 and above collapse to sector 0.
    // For hue 90 with saturation and value 1: x is 1.5, sector 1, f 0.5, so q is 0.5 and the
    // result is red 0.5, green 1, blue 0.
    const double x = hue >= 360.0 ? 0.0 : hue / 60.0;
    const double i = std::floor(x);
    // f, p, q and t are rounded through float, so the results carry single precision though the
    // interface is double.
    const double f = float(x - i);
    const double p = float(value * (1.0 - saturation));
    const double q = float(value * (1.0 - saturation * f));
    const double t = float(value * (1.0 - saturation * (1.0 - f)));
    if (i == 0) {
        *red = value, *green = t, *blue = p;
    } else if (i == 1) {
        *red = q, *green = value, *blue = p;
    } else if (i == 2) {
        *red = p, *green = value, *blue = t;
    } else if (i == 3) {
        *red = p, *green = q, *blue = value;
    } else if (i == 4) {
        *red = t, *green = p, *blue = value;
    } else {
        *red = value, *green = p, *blue = q;
    }
}

namespace {

float hueToChannel(float p, float q, float t)
{
    // t is wrapped into 0...1 once, enough for the ±1/3 offsets hslToRgb adds to a hue in 0...1.
    if (t < 0)
        t += 1;
    if (t > 1)
        t -= 1;
    if (6 * t < 1)
        return p + (q - p) * 6 * t;
    if (2 * t < 1)
        return q;
    if (3 * t < 2)
        return p + (q - p) * (2.0f / 3.0f - t) * 6;
    return p;
}

} // namespace

void hslToRgb(float hue, float saturation, float lightness, float *red, float *green, float *blue)
{
    float r = lightness, g = lightness, b = lightness;
    if (saturation != 0) {
        // For hue 0, saturation 1, lightness 0.5: q is 1 and p 0, red (t 1/3) lands in the flat q
        // segment and green and blue at p, giving pure red.
        const float q =
            lightness < 0.5f ? lightness * (1 + saturation) : lightness + saturation - lightness * saturation;
        const float p = 2 * lightness - q;
        r = hueToChannel(p, q, hue + 1.0f / 3.0f);
        g = hueToChannel(p, q, hue);
        b = hueToChannel(p, q, hue - 1.0f / 3.0f);
    }
    if (red)
        *red = r;
    if (green)
        *green = g;
    if (blue)
        *blue = b;
}

void rgbToHsl(float red, float green, float blue, float *hue, float *saturation, float *lightness)
{
    const float maximum = std::max({red, green, blue});
    const float minimum = std::min({red, green, blue});
    const float l = (maximum + minimum) / 2;
    float h = 0, s = 0;
    // Black (lightness 0) and greys (no spread) report hue and saturation 0.
    if (l > 0) {
        const float d = maximum - minimum;
        if (d > 0) {
            const float r2 = (maximum - red) / d;
            const float g2 = (maximum - green) / d;
            const float b2 = (maximum - blue) / d;
            // h is first a position 0...6 from how far the other two components lie below the
            // maximum; pure red takes the 5 + b2 branch and gives 6, so hue 1, the same point on
            // the circle as 0.
            if (red == maximum)
                h = green == minimum ? 5 + b2 : 1 - g2;
            else if (green == maximum)
                h = blue == minimum ? 1 + r2 : 3 - b2;
            else
                h = red == minimum ? 3 + g2 : 5 - r2;
            h /= 6;
            // The spread is divided by the sum of maximum and minimum or, above lightness 0.5, by
            // that sum's complement to 2.
            s = l <= 0.5f ? d / (maximum + minimum) : d / (2 - maximum - minimum);
        }
    }
    if (hue)
        *hue = h;
    if (saturation)
        *saturation = s;
    if (lightness)
        *lightness = l;
}
