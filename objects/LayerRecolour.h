#pragma once

#include "foundation/SrgbColor.h"

#include <QImage>

namespace inkora {

/// Whether every component of the colour is a finite number; no colour is not.
[[nodiscard]] bool isFiniteColor(const SrgbColor &color);

/// The drawing's shape in one colour: the colour at each pixel's coverage of `mask` (its alpha times the colour's).
/// Same pixel size and pixel ratio as the mask; null for a null mask.
[[nodiscard]] QImage fillThroughMask(const QImage &mask, const SrgbColor &color);

/// Turns the hue of every pixel whose alpha is not 0 by `hueDelta` (wrapped as the rainbow hue is), keeping
/// saturation and lightness, and multiplies its alpha by `colorAlpha`. Pixels of alpha 0 stay as they are.
/// The image is RGBA8888 premultiplied; another format is converted first.
void rotateHue(QImage &image, double hueDelta, double colorAlpha);

/// The hue distance between two colours in the hue, saturation, brightness model (hue 0...1).
[[nodiscard]] double hueDistance(const SrgbColor &to, const SrgbColor &from);

} // namespace inkora
