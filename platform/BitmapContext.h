#pragma once

#include <QColor>
#include <QGradient>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>
#include <QTransform>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace platform {

class RowBandPainters;

/// An off-screen bitmap with a drawing state: 8-bit sRGB with premultiplied alpha stored last (bytes R, G, B, A),
/// alpha only, or grey. `ScreenRGBA` holds the same pixels as 32-bit words in the machine's byte order, the form
/// window backing stores use: it is shown without a conversion per paint, and converted to RGBA bytes where its
/// pixels leave the context (`makeImage`, `takeImage`). User space is y up with its origin at the bottom-left pixel
/// corner until the transform changes it. Shadow offsets and blur are in pixels (y up) and ignore the transform. Main
/// thread only.
class BitmapContext final
{
public:
    enum class Format : int { RGBA, Alpha, Gray, ScreenRGBA };
    enum class BlendMode : int { Normal, Copy, DestinationOut, Clear };
    /// Gradient options: paint the start colour before the start, the end colour after the end.
    enum GradientOption : int { DrawsBeforeStart = 1, DrawsAfterEnd = 2, DrawsBeyondBothEnds = 3 };

    /// Null when the size is not positive or the pixels cannot be allocated; callers log their own line.
    [[nodiscard]] static std::unique_ptr<BitmapContext> create(int width, int height, Format format = Format::RGBA);
    ~BitmapContext();
    BitmapContext(const BitmapContext &) = delete;
    BitmapContext &operator=(const BitmapContext &) = delete;

    [[nodiscard]] int width() const { return m_image.width(); }
    [[nodiscard]] int height() const { return m_image.height(); }
    [[nodiscard]] qsizetype bytesPerRow() const { return m_image.bytesPerLine(); }
    [[nodiscard]] Format format() const { return m_format; }
    /// The context's own pixels, row 0 at the top of the picture, in the context's own format.
    [[nodiscard]] uchar *data()
    {
        m_blank = false;
        markAllDamaged();
        return m_image.bits();
    }
    [[nodiscard]] const uchar *data() const { return m_image.constBits(); }
    /// An image over the context's own pixels in the context's own format, without copying; it shows later drawing
    /// too.
    [[nodiscard]] const QImage &image() const { return m_image; }
    /// Ends drawing and hands the pixels over, without copying them unless they must become RGBA bytes; the
    /// context is empty afterwards.
    [[nodiscard]] QImage takeImage();
    /// True while nothing has been drawn since creation: every pixel is still transparent.
    [[nodiscard]] bool isBlank() const { return m_blank; }
    /// A copy of the pixels as they are now (RGBA bytes for both RGBA formats).
    [[nodiscard]] QImage makeImage() const;

    /// From now on keeps a record of the cells (squares of `side` pixels, rows from the top) that drawing may have
    /// touched since they were last cleared whole: every other pixel is known to be transparent, so readers and
    /// clears skip it. A clear then only touches recorded cells.
    void recordDamage(int side);
    [[nodiscard]] int damageCellSide() const { return m_cellSide; }
    /// Whether a recorded cell meets the pixel rectangle (always true while nothing is recorded).
    [[nodiscard]] bool mayHaveInk(const QRect &pixels) const;
    /// The box of the recorded cells' part of the pixel rectangle (clipped to the bitmap): the union of
    /// `damagedRuns` within it; empty where none is recorded.
    [[nodiscard]] QRect damagedBounds(const QRect &pixels) const;
    /// The recorded cells that meet the pixel rectangle, as pixel rectangles clipped to the bitmap, row by row
    /// with neighbours in a row joined.
    [[nodiscard]] std::vector<QRect> damagedRuns(const QRect &pixels) const;
    /// Once the record holds no cell, gives the pixels' memory back to the system: they stay transparent, and a
    /// bitmap that drawing filled and clearing emptied costs no memory again until drawn on. True when released.
    bool releaseClearedMemory();

    void saveGState();
    void restoreGState();

    /// User space to y-up pixels.
    [[nodiscard]] QTransform ctm() const { return m_state.ctm; }
    void translateCTM(double dx, double dy);
    void scaleCTM(double sx, double sy);
    void rotateCTM(double radians);
    void concatCTM(const QTransform &transform);

    void clipToRect(const QRectF &rect);
    void clipToPath(const QPainterPath &path);
    /// Limits drawing to the mask drawn into `rect`: an alpha-only image by its alpha, a grey one by its grey
    /// level (white paints), any other by its alpha.
    void clipToMask(const QRectF &rect, const QImage &mask);
    /// The bounding box of the clip in user space.
    [[nodiscard]] QRectF clipBoundingBox() const;

    void setBlendMode(BlendMode mode);
    [[nodiscard]] BlendMode blendMode() const { return m_state.blend; }
    void setAlpha(double alpha);
    /// An invalid colour or a transparent one turns the shadow off.
    void setShadow(QPointF offset, double blur, const QColor &color = QColor(0, 0, 0, 85));

    void setFillColor(const QColor &color) { m_state.fill = color; }
    void setStrokeColor(const QColor &color) { m_state.stroke = color; }
    void setLineWidth(double width) { m_state.lineWidth = width; }
    void setLineCap(Qt::PenCapStyle cap) { m_state.cap = cap; }
    void setLineJoin(Qt::PenJoinStyle join) { m_state.join = join; }
    void setMiterLimit(double limit) { m_state.miterLimit = limit; }
    /// Dash and gap lengths in user-space units; empty draws solid lines.
    void setLineDash(double phase, const std::vector<double> &lengths);

    void fillRect(const QRectF &rect);
    void strokeRect(const QRectF &rect);
    /// Makes the rectangle transparent whatever the blend mode.
    void clearRect(const QRectF &rect);
    void fillPath(const QPainterPath &path);
    void strokePath(const QPainterPath &path);
    void fillEllipseInRect(const QRectF &rect);
    /// Draws the image upright into the rectangle.
    void drawImage(const QRectF &rect, const QImage &image);
    void drawLinearGradient(const QGradientStops &stops, QPointF start, QPointF end, int options);
    /// Paints what clipping to the path and drawing the gradient beyond both ends paints, without making the path a
    /// clip: making a detailed outline (text) the clip costs more than the fill itself.
    void fillPathWithLinearGradient(const QPainterPath &path, const QGradientStops &stops, QPointF start, QPointF end);
    void drawRadialGradient(const QGradientStops &stops, QPointF startCenter, double startRadius, QPointF endCenter,
                            double endRadius, int options);
    /// Runs any painting (a layer tree, text) through the drawing state: the painter is in user space, and the
    /// result is shadowed, masked, faded and blended as one picture. `bounds` (user space) is where the painting
    /// may reach, for the damage record; without it the whole clip counts as touched.
    void draw(const std::function<void(QPainter &)> &paint, const std::optional<QRectF> &bounds = std::nullopt);

    /// The painter in user space, for drawing the helpers above do not cover; it honours transform, clip, alpha
    /// and blend mode per primitive but no mask and no shadow.
    [[nodiscard]] QPainter &painter()
    {
        m_blank = false;
        noteDamage(std::nullopt);
        savePainterIfOwed();
        return m_painter;
    }

private:
    struct State
    {
        QTransform ctm;
        QColor fill{0, 0, 0};
        QColor stroke{0, 0, 0};
        double lineWidth = 1;
        Qt::PenCapStyle cap = Qt::FlatCap;
        Qt::PenJoinStyle join = Qt::MiterJoin;
        double miterLimit = 10;
        double dashPhase = 0;
        std::vector<double> dashes;
        BlendMode blend = BlendMode::Normal;
        double alpha = 1;
        QPointF shadowOffset;
        double shadowBlur = 0;
        QColor shadowColor;
        std::shared_ptr<const QImage> mask; // device pixels, alpha only
        QPainterPath clipInDevice;          // for the clip bounding box; empty: no clip
        bool clipped = false;
    };

    BitmapContext(QImage image, Format format);
    /// The painter's own state is saved for a level only once something is about to change it: most saved levels
    /// change colours and widths alone, and a QPainter save costs an allocation and a copy of its state.
    void savePainterIfOwed();
    void applyTransform();
    [[nodiscard]] QPen pen() const;
    [[nodiscard]] bool needsOffscreen() const;
    void paintOp(const std::function<void(QPainter &)> &op, const std::optional<QRectF> &bounds);
    /// `paintOp` for an operation that reaches no further than `bounds` and that Qt may fill through its thread
    /// pool: kept on this thread, band by band.
    void paintBandedOp(const std::function<void(QPainter &)> &op, const QRectF &bounds);
    void clipToDeviceArea(const QPainterPath &deviceArea);
    /// Records what an operation reaching `bounds` (user space; none: anywhere) may have touched.
    void noteDamage(const std::optional<QRectF> &bounds);
    void markAllDamaged();
    void markDamaged(const QRect &pixels, bool damaged);

    QImage m_image;
    Format m_format = Format::RGBA;
    QPainter m_painter;
    QTransform m_flip; // y-up pixels to the image's rows
    State m_state;
    std::vector<State> m_saved;
    std::vector<bool> m_painterSaved; // per saved level: whether m_painter.save() was called for it
    bool m_blank = true;
    int m_cellSide = 0; // 0: no damage record
    int m_cellColumns = 0;
    std::vector<uchar> m_damaged;             // per cell, rows from the top
    std::unique_ptr<RowBandPainters> m_bands; // over m_image's pixels; made at the first tall fill
};

} // namespace platform
