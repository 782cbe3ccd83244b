/*
 * Keeps the colours of the ten hue swatches. The constructor reads each swatch's own colour from
 * the user settings under its key. The effective colour falls back to a fixed rainbow hue when a
 * swatch has no colour of its own. The image builders paint a colour as a disc, and allSwatches
 * turns the ten effective colours into images in index order. One shared instance is made on first
 * use, and resetShared discards it.
 */
#include "tools/MRKOColorHueController.h"

#include "foundation/MRKOUtils.h"
#include "foundation/NSColor+OnOffColor.h"
#include "foundation/NSUserDefaults+ShortcutEncode.h"

#include <QPainter>

#include <memory>

namespace {

// Settings keys in enum order.
constexpr const char *kKeys[MRKOColorHueController::kCount] = {
    "HueRed",  "HueOrange", "HueYellow", "HueGreen",   "HueTurquoise",
    "HueCyan", "HueBlue",   "HuePurple", "HueMagenta", "HueCrimson",
};
// Default hues in the same order, from 0 to 1.
constexpr double kHues[MRKOColorHueController::kCount] = {0.0, 0.08, 0.15, 0.3, 0.45, 0.5, 0.65, 0.75, 0.85, 0.93};

} // namespace

namespace {
std::unique_ptr<MRKOColorHueController> s_sharedHueController; // main thread only
}

MRKOColorHueController &MRKOColorHueController::sharedHueController()
{
    // Made on first use, so the settings are read only when a swatch is first needed.
    if (!s_sharedHueController)
        s_sharedHueController.reset(new MRKOColorHueController);
    return *s_sharedHueController;
}

void MRKOColorHueController::resetShared()
{
    s_sharedHueController.reset();
}

MRKOColorHueController::MRKOColorHueController()
{
    for (quint64 i = 0; i < kCount; ++i)
        updateColorForColorHueIndex(i);
}

void MRKOColorHueController::updateColorForColorHueIndex(quint64 index)
{
    if (index >= kCount)
        return;
    // Re-reads one swatch from the settings; indexes outside the table are ignored.
    m_colors[index] = ShortcutEncode::srgbColorForKey(MRKOUtils::userDefaults(), keyWithColorHueIndex(index));
}

void MRKOColorHueController::updateColorForColorHueIndex(const inkora::SrgbColor &color, quint64 index)
{
    if (index < kCount)
        m_colors[index] = color;
}

QString MRKOColorHueController::keyWithColorHueIndex(quint64 index)
{
    return index < kCount ? QString::fromLatin1(kKeys[index]) : QString();
}

inkora::SrgbColor MRKOColorHueController::colorWithColorHueIndex(quint64 index) const
{
    return index < kCount ? m_colors[index] : inkora::SrgbColor();
}

double MRKOColorHueController::hueWithColorHueIndex(quint64 index)
{
    // Index 0 returns 0 through the fallback, which is red's table value anyway.
    return index >= 1 && index < kCount ? kHues[index] : 0.0;
}

inkora::SrgbColor MRKOColorHueController::effectiveColorWithColorHueIndex(quint64 index) const
{
    // A valid own colour always wins over the default hue.
    if (const inkora::SrgbColor own = colorWithColorHueIndex(index); own.isValid())
        return own;
    return OnOffColor::rainbowColorWithHue(hueWithColorHueIndex(index));
}

QImage MRKOColorHueController::colorSwatchImageWithColor(const inkora::SrgbColor &color, QSizeF size, double scale)
{
    // The pixel size is points times scale, and the pixel ratio lets the painter work in points.
    // 32 points at scale 2 gives 64 × 64 pixels with a disc from 2 to 30 points.
    QImage image((size * scale).toSize(), QImage::Format_RGBA8888_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color.toQColor());
    painter.drawEllipse(QRectF(QPointF(0, 0), size).adjusted(2, 2, -2, -2));
    return image;
}

QImage MRKOColorHueController::colorSwatchImageWithColor(const inkora::SrgbColor &color, double scale)
{
    return colorSwatchImageWithColor(color, QSizeF(32, 32), scale);
}

QImage MRKOColorHueController::smallColorSwatchImageWithColor(const inkora::SrgbColor &color, double scale)
{
    return colorSwatchImageWithColor(color, QSizeF(15, 15), scale);
}

QList<QImage> MRKOColorHueController::allSwatches(double scale) const
{
    QList<QImage> images;
    for (quint64 i = 0; i < kCount; ++i)
        images.append(colorSwatchImageWithColor(effectiveColorWithColorHueIndex(i), scale));
    return images;
}

QList<QImage> MRKOColorHueController::allSwatchesSmall(double scale) const
{
    QList<QImage> images;
    for (quint64 i = 0; i < kCount; ++i)
        images.append(smallColorSwatchImageWithColor(effectiveColorWithColorHueIndex(i), scale));
    return images;
}

QImage MRKOColorHueController::smallSwatchBlackWhite()
{
    // Loaded from the Qt resources; a failed load gives a null image.
    return QImage(QStringLiteral(":/images/MRKOBlackWhiteSwatch.png"));
}
