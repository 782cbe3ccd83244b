#pragma once

#include "platform/BitmapContext.h"
#include "platform/Contents.h"

#include <QImage>
#include <QRectF>

#include <functional>
#include <memory>

class QPainter;

namespace inkora {

/// The off-screen bitmap a canvas renders the stroke in progress into, in the screen's pixel format. It covers the
/// canvas's bounds grown by `kMargin` points on every side, at the display's backing scale; its user space is the
/// canvas's view points (y up), so renderers draw in view coordinates and strokes slightly outside the view still land
/// in it. It records the tiles that drawing touches, so that cutting, clearing and showing cost what was drawn, not the
/// rectangle asked for. Pixel rectangles below count rows from the top of the bitmap. Main thread only.
class StrokeCache final
{
public:
    static constexpr double kMargin = 100; // points

    struct ScreenOptions
    {
        qint64 method = 0;            // MRKODrawToScreenMethod; unknown values copy as method 1 does
        bool semitransparent = false; // "SemitransparentDrawingKey"
        double opacity = 1;           // "DrawingOpacity"
        double backingScale = 1;      // of the screen shown on; 0 without a screen
        bool over = false;            // laid over what the painter has, instead of replacing it
    };

    /// Null when the bitmap cannot be made.
    [[nodiscard]] static std::unique_ptr<StrokeCache> create(const QRectF &bounds, double scale);
    [[nodiscard]] static QRectF cacheRectForBounds(const QRectF &bounds);

    [[nodiscard]] platform::BitmapContext &context() { return *m_context; }
    [[nodiscard]] const platform::BitmapContext &context() const { return *m_context; }
    /// What the cache covers, in view points.
    [[nodiscard]] QRectF rect() const { return m_rect; }

    /// The pixels under a rectangle of view points, for a screen of the given backing scale.
    [[nodiscard]] QRectF pixelRectForRect(const QRectF &rect, double backingScale) const;
    /// A copy of the pixels under the rectangle (clipped to the bitmap) in the cache's own format, for showing;
    /// null for an empty rectangle.
    [[nodiscard]] QImage copyOfRect(const QRectF &rect, double backingScale) const;
    /// The same pixels as tiles, as drawings keep them, read only where drawing may have reached; `adjust` runs on
    /// each tile read before an empty one is dropped. Null for an empty rectangle.
    [[nodiscard]] platform::ImagePtr contentsOfRect(const QRectF &rect, double backingScale,
                                                    const std::function<void(QImage &)> &adjust = {}) const;
    void clearRect(const QRectF &rect) { m_context->clearRect(rect); }
    /// After a finished stroke: once nothing is left, the bitmap's memory goes back to the system until the next
    /// stroke draws.
    void releaseClearedMemory() { m_context->releaseClearedMemory(); }
    /// The part of a rectangle of view points where drawing may have left pixels; empty where it left none.
    [[nodiscard]] QRectF inkBoundsIn(const QRectF &rect, double backingScale) const;

    /// Copies the cache under `dirty` (view points, inside the cache) into a painter in view points, replacing
    /// what the painter had there (or laid over it), by the chosen method.
    void drawToScreen(QPainter &painter, const QRectF &dirty, const ScreenOptions &options) const;

private:
    /// The view points a pixel rectangle covers.
    [[nodiscard]] QRectF rectForPixels(const QRect &pixels, double backingScale) const;
    StrokeCache(std::unique_ptr<platform::BitmapContext> context, const QRectF &rect);

    std::unique_ptr<platform::BitmapContext> m_context;
    QRectF m_rect;
};

/// Draws an image into a rectangle of a painter in y-up points, with the image's first row at the top; a straight
/// blit when the painter only flips and scales, in pieces of a few rows when it is pixel for pixel.
void drawImageUpright(QPainter &painter, const QRectF &rect, const QImage &image, const QRectF &source = {});

} // namespace inkora
