#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>

namespace platform {

/// A drop shadow: one colour times the alpha of what casts it, blurred.
struct ShadowImage
{
    QImage image;  ///< premultiplied ARGB32; null when nothing is drawn
    QPoint origin; ///< where the image's top-left pixel lies in the caster's pixels (may be negative)
};

/// The shadow `caster` (premultiplied ARGB32 or Alpha8) casts in `color`, blurred by a box blur run three times,
/// close to a Gaussian of `radius` pixels. Only the drawn pixels' bounding box and the margin the blur reaches are
/// computed: a shadow of a few words in a display-wide picture costs the words, not the picture.
[[nodiscard]] ShadowImage castShadow(const QImage &caster, const QColor &color, double radius);

} // namespace platform
