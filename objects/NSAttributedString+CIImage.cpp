/*
 * Turns an attributed text into a glyph outline and draws a text object's background and text into
 * a bitmap context whose clip is the layer bounds. pathTopFloatInFitRect() is the shared step: it
 * lays out the text, or the editor's placeholder when the text is empty, at the fit-rect width and
 * outlines it. drawInContext() and drawCutOutInContext() then fill that outline with a solid
 * colour or a gradient, or knock it out of the background. Two other functions paint the text
 * white into a 72 dpi sRGB image, one through the text layout and one through a label. The
 * rounded-rectangle builders at the end supply the background shapes.
 */
#include "foundation/InkoraLog.h"
#include "foundation/LiveSettings.h"
#include "objects/MRKOFontUtils.h"
#include "objects/MRKOTextPill.h"
#include "objects/MRKOTextView.h"
#include "objects/NSAttributedString+CIImage.h"
#include "objects/TextLayout.h"
#include "objects/TextLayoutCache.h"
#include "platform/BitmapContext.h"
#include "platform/FilterImage.h"
#include "platform/Path.h"

#include <QAbstractTextDocumentLayout>
#include <QColorSpace>
#include <QLabel>
#include <QPainter>
#include <QTextDocument>

#include <algorithm>
#include <cmath>

namespace CIImage {

namespace {

// Letters of the dashed placeholder: dash and gap as fractions of the point size.
constexpr double kPlaceholderDash = 0.05;
constexpr double kPlaceholderGap = 0.02;

bool holdsNothingButOneMove(const QPainterPath &path)
{
    return path.isEmpty() || (path.elementCount() == 1 && path.elementAt(0).isMoveTo());
}

QPainterPath placeholderLine()
{
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    // A one-point horizontal line from (-3,-3) to (-4,-3), so callers get a path with something in
    // it.
    path.moveTo(-3, -3);
    path.lineTo(-4, -3);
    return path;
}

QRectF fitRectOf(const QRectF &bounds, const MRKOTextPill &pill)
{
    const inkora::EdgeInsets &in = pill.textContainerInsets();
    // Y is up, so the bottom inset moves the origin. Example: bounds (0, 0, 100, 40) with insets
    // left 4, right 4, top 2 and bottom 6 give (4, 6, 92, 32).
    return {bounds.x() + in.left, bounds.y() + in.bottom, bounds.width() - in.left - in.right,
            bounds.height() - in.top - in.bottom};
}

QGradientStops stopsOf(const MRKOTextPill &pill)
{
    return {{0.0, pill.color1().toQColor()}, {1.0, pill.color2().toQColor()}};
}

// A clear sRGB bitmap of one pixel per point: 72 dots per inch, the resolution the text is laid out at.
QImage textBitmap(QSize pixels)
{
    // Empty sizes and sizes above the filter-image pixel limit give a null image, which callers
    // pass back unchanged.
    if (pixels.isEmpty() || qint64(pixels.width()) * pixels.height() > platform::FilterImage::kMaxPixels)
        return {};
    QImage bitmap(pixels, QImage::Format_RGBA8888_Premultiplied);
    if (bitmap.isNull())
        return {};
    bitmap.fill(Qt::transparent);
    bitmap.setColorSpace(QColorSpace(QColorSpace::SRgb));
    constexpr int kDotsPerMeter = 2835; // 72 dots per inch
    bitmap.setDotsPerMeterX(kDotsPerMeter);
    bitmap.setDotsPerMeterY(kDotsPerMeter);
    return bitmap;
}

// The top of the fit rect lowered by the first font's descent, from the bitmap's top row down.
double topOfLoweredFit(const inkora::AttributedString &string, QSize pixels, const QRectF &fit)
{
    const double descent =
        inkora::TextMetrics::shared().measuresOfFont(string.fontAtIndex(0).value_or(QFont())).descent;
    // Converts the y-up fit rect into a row counted from the top. Example: a bitmap 100 rows high
    // with fit y 10, height 30 and descent 5 gives 100 - (10 - 5 + 30) = 65.
    return pixels.height() - (fit.y() - descent + fit.height());
}

} // namespace

QFont effectiveFont(const inkora::AttributedString &string)
{
    const double defaultSize = inkora::liveSettings().fontSize;
    if (string.isEmpty())
        return MRKOFontUtils::systemFontOfSize(defaultSize);
    std::optional<QFont> font = string.fontAtIndex(0);
    // The first run whose font is not the emoji font wins. If every run uses the emoji font, the
    // font at index 0 stays and is replaced below.
    for (const inkora::TextRun &run : string.runs()) {
        if (!MRKOFontUtils::isEmojiFont(run.font)) {
            font = run.font;
            break;
        }
    }
    if (!font)
        return MRKOFontUtils::systemFontOfSize(defaultSize);
    // Text set only in the emoji font gets the system font at that font's point size.
    if (MRKOFontUtils::isEmojiFont(*font))
        return MRKOFontUtils::systemFontOfSize(font->pointSizeF());
    return *font;
}

QPainterPath pathTopFloatInFitRect(const inkora::AttributedString &string, const QRectF &fit,
                                   inkora::TextLayoutCache *layouts)
{
    inkora::AttributedString laidOut = string;
    bool placeholder = false;
    if (laidOut.isEmpty()) {
        // With no shared editor, the empty text is laid out as it is.
        if (const MRKOTextView *editor = MRKOTextView::commonTextView()) {
            laidOut = editor->matchedPlaceholderString();
            placeholder = true;
        }
    }
    // The cache, when given, supplies the layout for this text and width; otherwise a layout is
    // built for this call only.
    QPainterPath path = layouts ? layouts->layout(laidOut, fit.width()).outlineInFitRect(fit)
                                : inkora::TextLayout(laidOut, fit.width()).outlineInFitRect(fit);
    if (placeholder && !path.isEmpty()) {
        const double size = laidOut.fontAtIndex(0).value_or(QFont()).pointSizeF();
        // Dash and gap scale with the font and round up to whole points. At 20 pt both are 1 (1.0
        // and 0.4 rounded up); at 40 pt they are 2 and 1.
        const std::vector<double> dashes = {std::ceil(kPlaceholderDash * size), std::ceil(kPlaceholderGap * size)};
        // The placeholder glyphs become a 1-point dashed outline of their own shape, so the
        // placeholder shows as dashed letters instead of solid ones.
        path = platform::Path::fromPainterPath(path)
                   .strokedOutline(1.0, Qt::FlatCap, Qt::MiterJoin, 10, dashes, 0)
                   .toPainterPath();
    }
    if (holdsNothingButOneMove(path)) {
        qCWarning(lcObjects) << "BezierPath Is Empty. Make a placeholder path.";
        return placeholderLine();
    }
    return path;
}

QPainterPath createPathWithFitRect(const inkora::AttributedString &string, const QRectF &fit)
{
    return pathTopFloatInFitRect(string, fit);
}

std::pair<qsizetype, qsizetype> makeFullRange(const inkora::AttributedString &string)
{
    return {0, string.length()};
}

QImage bitmapInRect(const inkora::AttributedString &string, QSize pixels, const QRectF &fit)
{
    QImage bitmap = textBitmap(pixels);
    // Empty text yields the clear bitmap, and a null bitmap is passed back as it is.
    if (bitmap.isNull() || string.isEmpty())
        return bitmap;
    const inkora::TextLayout layout(string, fit.width());
    QPainter painter(&bitmap);
    // Moves the layout's origin to the fit rect's left edge and to the row from topOfLoweredFit(),
    // since the bitmap's rows run downward.
    painter.translate(fit.x(), topOfLoweredFit(string, pixels, fit));
    QAbstractTextDocumentLayout::PaintContext context;
    // Text without a colour of its own is drawn in the palette's Text colour, which is set to
    // white here.
    context.palette.setColor(QPalette::Text, Qt::white);
    layout.document().documentLayout()->draw(&painter, context);
    return bitmap;
}

QImage repWithTextFieldInRect(const inkora::AttributedString &string, QSize pixels, const QRectF &fit)
{
    QImage bitmap = textBitmap(pixels);
    if (bitmap.isNull() || string.isEmpty())
        return bitmap;
    QLabel field(string.string());
    // A size in pixels: one pixel is one point on this bitmap, whatever the screen's resolution.
    QFont font = string.fontAtIndex(0).value_or(QFont());
    // The point size is rounded to whole pixels, with a minimum of 1. Example: 13.6 pt becomes 14
    // px.
    font.setPixelSize(std::max(1, int(std::lround(font.pointSizeF()))));
    field.setFont(font);
    const qint64 alignment = string.alignmentAtIndex(0);
    // Alignment 2 centres the text, 1 aligns it right, and any other value aligns it left; the
    // text always starts at the top.
    field.setAlignment(Qt::AlignTop | (alignment == 2   ? Qt::AlignHCenter
                                       : alignment == 1 ? Qt::AlignRight
                                                        : Qt::AlignLeft));
    field.setWordWrap(true);
    field.setContentsMargins(0, 0, 0, 0);
    field.setMargin(0);
    QPalette palette = field.palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    field.setPalette(palette);
    field.resize(int(std::ceil(fit.width())), int(std::ceil(fit.height())));
    QPainter painter(&bitmap);
    // Without DrawWindowBackground, only the label's contents are drawn, so the bitmap stays clear
    // around the text.
    field.render(&painter, QPoint(int(std::lround(fit.x())), int(std::lround(topOfLoweredFit(string, pixels, fit)))),
                 QRegion(), QWidget::DrawChildren);
    return bitmap;
}

void drawInContext(platform::BitmapContext &context, const inkora::AttributedString &string, const MRKOTextPill &pill,
                   inkora::TextLayoutCache *layouts)
{
    if (pill.wantsCutOutBackground()) {
        drawCutOutInContext(context, string, pill, layouts);
        return;
    }
    const QRectF bounds = context.clipBoundingBox();
    if (pill.wantsBackground()) {
        // Saving and restoring around the background fill keeps its colour from carrying over into
        // the text fill.
        context.saveGState();
        QPainterPath background;
        inkora::addTextBackgroundPath(background, bounds, pill.needsSharpCorners() ? 0 : pill.cornerRadius());
        context.setFillColor(pill.backgroundColor().toQColor());
        context.fillPath(background);
        context.restoreGState();
    }
    const QPainterPath outline = pathTopFloatInFitRect(string, fitRectOf(bounds, pill), layouts);
    const QRectF glyphs = outline.boundingRect();
    context.saveGState();
    if (pill.colorType() == 1) {
        context.setFillColor(pill.color1().toQColor());
        context.fillPath(outline);
    } else {
        // The gradient's end points come from the glyph bounds, so it spans the text rather than
        // the whole layer.
        context.fillPathWithLinearGradient(outline, stopsOf(pill), pill.startPointWithRect(glyphs),
                                           pill.endPointWithRect(glyphs));
    }
    context.restoreGState();
}

void drawCutOutInContext(platform::BitmapContext &context, const inkora::AttributedString &string,
                         const MRKOTextPill &pill, inkora::TextLayoutCache *layouts)
{
    const QRectF bounds = context.clipBoundingBox();
    QPainterPath background;
    // The reversed winding still encloses the rounded rectangle, so the clip keeps everything
    // inside the background.
    inkora::addTextBackgroundPathReversed(background, bounds, pill.needsSharpCorners() ? 0 : pill.cornerRadius());
    // Left clipped on purpose: the rest of this drawing stays inside the background.
    context.clipToPath(background);
    if (pill.colorType() == 1) {
        context.setFillColor(pill.color1().toQColor());
        context.fillRect(bounds);
    } else {
        // Drawing beyond both ends fills the parts of the clip outside the span between the two
        // points with the end colours.
        context.drawLinearGradient(stopsOf(pill), pill.startPointWithRect(bounds), pill.endPointWithRect(bounds),
                                   platform::BitmapContext::DrawsBeyondBothEnds);
    }
    const QPainterPath outline = pathTopFloatInFitRect(string, fitRectOf(bounds, pill), layouts);
    // DestinationOut erases wherever the outline is filled, since the fill colour only supplies
    // alpha. The text becomes transparent holes in the background.
    context.setBlendMode(platform::BitmapContext::BlendMode::DestinationOut);
    context.setFillColor(Qt::black);
    context.fillPath(outline);
}

} // namespace CIImage

namespace inkora {

void addTextBackgroundPath(QPainterPath &path, const QRectF &rect, double r)
{
    const double minX = rect.left(), maxX = rect.right(), minY = rect.top(), maxY = rect.bottom();
    if (r == 0) {
        path.moveTo(minX, minY);
        path.lineTo(maxX, minY);
        path.lineTo(maxX, maxY);
        path.lineTo(minX, maxY);
        path.closeSubpath();
        return;
    }
    // Each corner is a quadratic curve whose control point is the corner itself. Example: rect (0,
    // 0, 100, 40) with r 8 starts at (8, 0), runs to (92, 0) and curves through control point
    // (100, 0) to (100, 8).
    path.moveTo(minX + r, minY);
    path.lineTo(maxX - r, minY);
    path.quadTo(maxX, minY, maxX, minY + r);
    path.lineTo(maxX, maxY - r);
    path.quadTo(maxX, maxY, maxX - r, maxY);
    path.lineTo(minX + r, maxY);
    path.quadTo(minX, maxY, minX, maxY - r);
    path.lineTo(minX, minY + r);
    path.quadTo(minX, minY, minX + r, minY);
    path.closeSubpath();
}

void addTextBackgroundPathReversed(QPainterPath &path, const QRectF &rect, double r)
{
    const double minX = rect.left(), maxX = rect.right(), minY = rect.top(), maxY = rect.bottom();
    if (r == 0) {
        // Same shape traced in the opposite order, starting on the maxY edge.
        path.moveTo(minX, maxY);
        path.lineTo(maxX, maxY);
        path.lineTo(maxX, minY);
        path.lineTo(minX, minY);
        path.closeSubpath();
        return;
    }
    path.moveTo(minX + r, maxY);
    path.lineTo(maxX - r, maxY);
    path.quadTo(maxX, maxY, maxX, maxY - r);
    path.lineTo(maxX, minY + r);
    path.quadTo(maxX, minY, maxX - r, minY);
    path.lineTo(minX + r, minY);
    path.quadTo(minX, minY, minX, minY + r);
    path.lineTo(minX, maxY - r);
    path.quadTo(minX, maxY, minX + r, maxY);
    path.closeSubpath();
}

} // namespace inkora
