#pragma once

#include "platform/Contents.h"

#include <QColor>
#include <QPainterPath>
#include <QRawFont>
#include <QRect>
#include <QSize>

#include <memory>
#include <optional>
#include <vector>

class MRKOTextPill;

namespace inkora {

class AttributedString;

/// What a text object shows in its layer: the background and the filled glyph outlines, in the layer's pixels and
/// held as tiles. Outlines are flattened in pixels with their corners on a 1/64-pixel grid, so that a part of the
/// picture drawn on its own has exactly the pixels it has in the whole. A picture of the text after an edit
/// therefore draws only the tiles in which something changed and shares every other tile with the picture before:
/// a keystroke costs the glyphs it touches, not the whole text.
class TextPicture
{
public:
    /// The text of the model laid out in bounds of `size` points (y up, origin at the bottom-left corner) with the
    /// model's insets, colours and corner radius, for a bitmap of `pixels` at `scale` pixels per point.
    TextPicture(const AttributedString &string, const MRKOTextPill &pill, QSizeF size, QSize pixels, double scale);

    /// The picture's tiles. `previous`, with the contents it rendered, lends every tile that has the same pixels
    /// here; without it (or when the two differ in scale, insets or colours) every tile is drawn.
    [[nodiscard]] platform::ImagePtr render(const TextPicture *previous = nullptr,
                                            const platform::ImagePtr &previousContents = nullptr) const;

    [[nodiscard]] QSize pixels() const { return m_pixels; }

private:
    struct Flattened;
    // A glyph placed in the bitmap: the font's outline at the scale, moved by `offset` (pixels, rows from the top).
    struct Glyph
    {
        QRawFont font;
        quint32 index = 0;
        QPointF offset;
        std::shared_ptr<const Flattened> outline;
        QRect bounds; // pixels it may touch
        bool operator==(const Glyph &other) const
        {
            return index == other.index && offset == other.offset && font == other.font;
        }
    };

    /// Read once per font, scale and glyph: text is typed from few glyphs.
    [[nodiscard]] static std::shared_ptr<const Flattened> flattenedGlyph(const QRawFont &font, quint32 index,
                                                                         double scale);
    [[nodiscard]] bool drawsLike(const TextPicture &other) const;
    /// Grid cells (rows from the top) whose pixels may differ from `previous`'s; all when it cannot tell.
    [[nodiscard]] std::vector<bool> changedCells(const TextPicture *previous) const;
    /// The outline of every glyph (and the shape) that reaches `area`, in pixels.
    [[nodiscard]] QPainterPath outlineReaching(const QRect &area) const;
    // Memory the areas of one drawing are drawn in.
    struct Scratch
    {
        std::vector<uchar> background, glyphs, image;
    };
    /// The picture's pixels in `area` (rows from the top), premultiplied ARGB32, in the scratch memory: valid until
    /// the next area is drawn.
    [[nodiscard]] QImage draw(const QRect &area, Scratch &scratch) const;
    /// The fill's premultiplied colour at the centre of pixel `x`, `y`.
    [[nodiscard]] QRgb fillAt(int x, int y) const;

    QSize m_pixels;
    double m_scale = 1;
    bool m_background = false;
    bool m_cutOut = false;
    double m_radius = 0;              // of the background's corners, points
    QRgb m_backgroundColor = 0;       // premultiplied
    QPainterPath m_backgroundOutline; // pixels, flattened
    QRgb m_color1 = 0, m_color2 = 0;  // premultiplied; a one-colour fill is the first
    bool m_gradient = false;
    QPointF m_gradientStart, m_gradientEnd; // pixels
    std::vector<QRgb> m_gradientColors;     // premultiplied, along the axis
    std::vector<Glyph> m_glyphs;
    std::optional<QPainterPath> m_shape; // pixels, flattened: a placeholder drawn in place of glyphs
};

} // namespace inkora
