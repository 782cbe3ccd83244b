#pragma once

#include "objects/AttributedString.h"

#include <QFont>
#include <QImage>
#include <QPainterPath>
#include <QRectF>
#include <QSize>

#include <utility>

class MRKOTextPill;
namespace inkora {
class TextLayoutCache;
}
namespace platform {
class BitmapContext;
}

/// Rendering of text objects: the font a text renders in, its glyph outline and the drawing of a text object into
/// a bitmap context whose clip is the layer's bounds (points, y up).
namespace CIImage {

/// The first font of the text that is not the emoji font; the system font of "DefaultFontSize" for empty text.
[[nodiscard]] QFont effectiveFont(const inkora::AttributedString &string);
/// The glyph outline of the text laid out from the top of the fit rect, emoji left out. Empty text outlines the
/// editor's dashed placeholder; an outline with nothing in it becomes a tiny placeholder line, with a log line. The
/// layout is taken from the cache when one is given.
[[nodiscard]] QPainterPath pathTopFloatInFitRect(const inkora::AttributedString &string, const QRectF &fit,
                                                 inkora::TextLayoutCache *layouts = nullptr);
/// An earlier form of pathTopFloatInFitRect, which it now is.
[[nodiscard]] QPainterPath createPathWithFitRect(const inkora::AttributedString &string, const QRectF &fit);
/// The location and length (UTF-16 units) of the whole text.
[[nodiscard]] std::pair<qsizetype, qsizetype> makeFullRange(const inkora::AttributedString &string);
/// An sRGB bitmap of `pixels` (y up, one pixel per point) showing the text in white, laid out from the top of the
/// fit rect lowered by its first font's descent.
[[nodiscard]] QImage bitmapInRect(const inkora::AttributedString &string, QSize pixels, const QRectF &fit);
/// The same drawn by a plain label of the text's first font and alignment, without frame or background.
[[nodiscard]] QImage repWithTextFieldInRect(const inkora::AttributedString &string, QSize pixels, const QRectF &fit);
/// Background, then the text filled with the model's colours (or knocked out of the background); the text's layout
/// is taken from the cache when one is given.
void drawInContext(platform::BitmapContext &context, const inkora::AttributedString &string, const MRKOTextPill &pill,
                   inkora::TextLayoutCache *layouts = nullptr);
void drawCutOutInContext(platform::BitmapContext &context, const inkora::AttributedString &string,
                         const MRKOTextPill &pill, inkora::TextLayoutCache *layouts = nullptr);

} // namespace CIImage

namespace inkora {

/// A rectangle with quadratic round corners of the radius (radius 0: a plain rectangle), counter-clockwise in y-up
/// coordinates from the bottom edge; the reversed form runs the other way from the top edge.
void addTextBackgroundPath(QPainterPath &path, const QRectF &rect, double radius);
void addTextBackgroundPathReversed(QPainterPath &path, const QRectF &rect, double radius);

} // namespace inkora
