#include "platform/LayerRenderer.h"

#include "platform/CoverageMask.h"
#include "platform/ImageEnlarger.h"
#include "platform/LargeBufferAllocator.h"
#include "platform/Layer.h"
#include "platform/RoundedOutline.h"
#include "platform/ScratchBuffer.h"
#include "platform/ShadowImage.h"
#include "platform/ShapeLayer.h"

#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <typeinfo>

namespace platform {

namespace {

constexpr double kWholePixel = 1e-6; // a device coordinate this near a whole pixel is on it

struct Pass
{
    const LayerRenderer::Options &options;
    std::optional<QRectF> dirtyDevice; // the dirty rectangle in device pixels
    bool clippedToDirty = false;       // the painter's clip lies within it (not so in a picture composed apart)
};

// The state a layer is drawn with. Only an animated layer's presentation differs from its model, so the model is read
// in place otherwise: a frame walks every layer of the trees it paints.
class DrawnState
{
public:
    DrawnState(const Layer &layer, bool presentation)
    {
        if (presentation && layer.hasAnimations())
            m_animated = layer.presentationState();
        m_state = m_animated ? &*m_animated : &layer.modelState();
    }
    DrawnState(const DrawnState &) = delete;
    DrawnState &operator=(const DrawnState &) = delete;
    const Layer::State &operator*() const { return *m_state; }

private:
    std::optional<Layer::State> m_animated;
    const Layer::State *m_state = nullptr;
};

// The pixels a rectangle of the device covers, when it lies on whole pixels.
std::optional<QRect> wholePixels(const QRectF &device)
{
    const QRect pixels = device.toRect();
    const bool whole = std::abs(device.x() - pixels.x()) < kWholePixel &&
                       std::abs(device.y() - pixels.y()) < kWholePixel &&
                       std::abs(device.width() - pixels.width()) < kWholePixel &&
                       std::abs(device.height() - pixels.height()) < kWholePixel;
    return whole ? std::optional<QRect>(pixels) : std::nullopt;
}

QRectF gravityRect(Layer::ContentsGravity gravity, const QRectF &b, QSizeF natural)
{
    using G = Layer::ContentsGravity;
    switch (gravity) {
    case G::Resize:
        return b;
    case G::ResizeAspect:
    case G::ResizeAspectFill: {
        if (natural.isEmpty())
            return b;
        const double sx = b.width() / natural.width();
        const double sy = b.height() / natural.height();
        const double s = gravity == G::ResizeAspect ? std::min(sx, sy) : std::max(sx, sy);
        const QSizeF size = natural * s;
        return {b.center().x() - size.width() / 2, b.center().y() - size.height() / 2, size.width(), size.height()};
    }
    default:
        break;
    }
    // y up: "top" is the bounds' maximum y.
    const double w = natural.width(), h = natural.height();
    double x = b.center().x() - w / 2;
    double y = b.center().y() - h / 2;
    if (gravity == G::Left || gravity == G::TopLeft || gravity == G::BottomLeft)
        x = b.left();
    if (gravity == G::Right || gravity == G::TopRight || gravity == G::BottomRight)
        x = b.right() - w;
    if (gravity == G::Top || gravity == G::TopLeft || gravity == G::TopRight)
        y = b.bottom() - h;
    if (gravity == G::Bottom || gravity == G::BottomLeft || gravity == G::BottomRight)
        y = b.top();
    return {x, y, w, h};
}

// Where the layer's contents land in its bounds.
QRectF contentsTarget(const Layer &layer, const Contents &image, const QRectF &bounds)
{
    const double scale = layer.contentsScale() > 0 ? layer.contentsScale() : 1.0;
    return gravityRect(layer.contentsGravity(), bounds, QSizeF(image.width() / scale, image.height() / scale));
}

void drawContents(const Layer &layer, QPainter &painter, const QRectF &bounds)
{
    const ImagePtr &image = layer.contents();
    if (!image || image->isNull())
        return;
    const QRectF target = contentsTarget(layer, *image, bounds);
    // Device pixels per image pixel decide between the magnification and the minification filter.
    const QTransform t = painter.deviceTransform();
    const double deviceScale = std::sqrt(std::abs(t.determinant()));
    const double ratio = target.width() * deviceScale / image->width();
    const Layer::Filter filter = ratio > 1.0 ? layer.magnificationFilter() : layer.minificationFilter();
    const bool smooth = filter != Layer::Filter::Nearest;
    const bool wasSmooth = painter.testRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
    LayerRenderer::drawContentsUpright(painter, target, *image);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, wasSmooth);
}

void renderTree(const Layer &layer, QPainter &painter, const Pass &pass, bool top);

bool shows(const QColor &c)
{
    return c.isValid() && c.alpha() > 0;
}

// Whether the layer is drawn with a shadow, the same wherever the renderer asks.
bool castsShadow(const Layer::State &s)
{
    return s.shadowOpacity > 0 && s.shadowColor.alpha() > 0;
}

// Whether the painter's clip lies within the rectangle, half a pixel in from its edges, so that a clip to the
// rectangle (on whole pixels, rounded) would keep every pixel it keeps.
bool clipLiesWithin(const QRectF &rect, const QPainter &painter, const Pass &pass)
{
    if (!pass.clippedToDirty || !pass.dirtyDevice)
        return false;
    const QTransform &t = painter.deviceTransform();
    return t.type() <= QTransform::TxScale &&
           t.mapRect(rect).adjusted(0.5, 0.5, -0.5, -0.5).contains(*pass.dirtyDevice);
}

// Everything of the layer except shadow, opacity and mask, in its own coordinates. `restoredAfter`: the caller
// restores the painter's state right after, so what the body changes needs no undoing of its own unless a border
// is drawn over it.
void renderBody(const Layer &layer, const Layer::State &s, QPainter &painter, const Pass &pass, bool restoredAfter)
{
    painter.setRenderHint(QPainter::Antialiasing, true);
    if (shows(s.backgroundColor))
        painter.fillPath(RoundedOutline::of(s.bounds, s.cornerRadius), s.backgroundColor);

    const bool bordered = s.borderWidth > 0 && shows(s.borderColor);
    const bool keepsState = bordered || !restoredAfter;
    if (keepsState)
        painter.save();
    if (layer.masksToBounds()) {
        // A rectangle clips the same pixels as a path of it, without making one; none is needed where the clip
        // already lies well within it (the canvas's full-screen layer, repainted in small areas).
        if (s.cornerRadius > 0)
            painter.setClipPath(RoundedOutline::of(s.bounds, s.cornerRadius), Qt::IntersectClip);
        else if (!clipLiesWithin(s.bounds, painter, pass))
            painter.setClipRect(s.bounds, Qt::IntersectClip);
    }
    drawContents(layer, painter, s.bounds);
    layer.drawInContext(painter, pass.options.presentation);
    if (const auto &sublayers = layer.sublayers(); !sublayers.empty()) {
        if (layer.isGeometryFlipped())
            painter.setTransform(Layer::flipForBounds(s.bounds), true);
        if (layer.sublayersAreInDrawingOrder(pass.options.presentation)) {
            // By index: nothing is allocated for the usual case of siblings at one zPosition.
            for (size_t i = 0; i < sublayers.size(); ++i)
                renderTree(*sublayers[i], painter, pass, false);
        } else {
            for (const Layer *sublayer : layer.sublayersInDrawingOrder(pass.options.presentation))
                renderTree(*sublayer, painter, pass, false);
        }
    }
    if (keepsState)
        painter.restore();

    if (bordered) {
        const double w = s.borderWidth;
        const QRectF inner = s.bounds.adjusted(w / 2, w / 2, -w / 2, -w / 2);
        QPen pen(s.borderColor, w);
        pen.setJoinStyle(Qt::MiterJoin);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(RoundedOutline::of(inner, std::max(0.0, s.cornerRadius - w / 2)));
        painter.setPen(Qt::NoPen);
    }
}

// Offscreen pictures are made in device pixels: beneath the painter's world transform may lie a display's pixel ratio
// or the offset of QWidget::render, and a picture made in world units would be enlarged, blurred and slow to draw.
QTransform worldToDevice(const QPainter &painter)
{
    bool invertible = false;
    const QTransform base = painter.transform().inverted(&invertible) * painter.deviceTransform();
    return invertible ? base : QTransform();
}

// Sets the world transform so that coordinates are the device's pixels.
void useDevicePixels(QPainter &painter)
{
    painter.setTransform(worldToDevice(painter).inverted());
}

QRectF deviceBounds(const QPainter &painter)
{
    return worldToDevice(painter).mapRect(QRectF(painter.window()));
}

// Offscreen pictures of large layers are made every frame that draws them: their memory is kept for the next.
QImage newBuffer(QSize size)
{
    QImage image = allocateLargeImage(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

void renderShadow(const Layer &layer, const Layer::State &s, QPainter &painter, const QImage &body,
                  const QRect &bodyRect, double opacity)
{
    const QTransform t = painter.deviceTransform();
    const double deviceScale = std::sqrt(std::abs(t.determinant()));
    const double blur = s.shadowRadius * deviceScale;
    const QColor color = s.shadowColor.isValid() ? s.shadowColor : QColor(Qt::black);
    ShadowImage shadow;
    if (layer.shadowPath()) {
        // The path may reach past the layer's picture, as far as its blur shows.
        const int margin = int(std::ceil(blur * 1.5)) + 1;
        QImage caster = newBuffer(bodyRect.size() + QSize(2 * margin, 2 * margin));
        {
            QPainter p(&caster);
            p.setRenderHint(QPainter::Antialiasing, true);
            p.setTransform(t * QTransform::fromTranslate(margin - bodyRect.x(), margin - bodyRect.y()));
            p.fillPath(*layer.shadowPath(), Qt::black);
        }
        shadow = castShadow(caster, color, blur);
        shadow.origin -= QPoint(margin, margin);
    } else {
        shadow = castShadow(body, color, blur);
    }
    if (shadow.image.isNull())
        return;
    const QPointF offset = t.map(s.shadowOffset) - t.map(QPointF(0, 0));
    painter.save();
    useDevicePixels(painter);
    painter.setOpacity(painter.opacity() * opacity * std::clamp(s.shadowOpacity, 0.0, 1.0));
    painter.drawImage(
        QPointF(bodyRect.x() + shadow.origin.x() + offset.x(), bodyRect.y() + shadow.origin.y() + offset.y()),
        shadow.image);
    painter.restore();
}

QRectF localContentRect(const Layer &layer, const Layer::State &s, bool presentation)
{
    QRectF rect = s.bounds;
    if (!layer.masksToBounds()) {
        QTransform flip;
        if (layer.isGeometryFlipped())
            flip = Layer::flipForBounds(s.bounds);
        // In the sublayers' space, then through this layer's flip, as they are drawn.
        for (const auto &sub : layer.sublayers()) {
            const DrawnState drawn(*sub, presentation);
            rect |= flip.mapRect(Layer::transformForState(*drawn).mapRect(sub->visualRectInSelf(*drawn, presentation)));
        }
    }
    return rect.adjusted(-1, -1, 1, 1);
}

// A mask that is one filled shape and nothing else: its path in device pixels and the share of the layer it lets
// through. Such a mask needs no picture of its own: the layer is filled through the path.
struct ShapeMask
{
    QPainterPath device;
    double share = 0;
};

std::optional<ShapeMask> shapeMask(const Layer &mask, const QTransform &t, bool presentation)
{
    if (typeid(mask) != typeid(ShapeLayer) || mask.delegate() || mask.contents() || !mask.sublayers().empty() ||
        mask.mask() || mask.masksToBounds())
        return std::nullopt;
    const DrawnState drawn(mask, presentation);
    const Layer::State &s = *drawn;
    const auto shows = [](const QColor &c) { return c.isValid() && c.alpha() > 0; };
    if (shows(s.backgroundColor) || (s.borderWidth > 0 && shows(s.borderColor)) ||
        (s.shadowOpacity > 0 && shows(s.shadowColor)))
        return std::nullopt;
    const auto &shape = static_cast<const ShapeLayer &>(mask);
    const auto value = [&shape, presentation](const QString &key) {
        return presentation ? shape.presentationValue(key) : shape.modelValue(key);
    };
    const auto stroke = value(QStringLiteral("strokeColor")).value<QColor>();
    if (shows(stroke) && value(QStringLiteral("lineWidth")).toDouble() > 0)
        return std::nullopt;
    const auto fill = value(QStringLiteral("fillColor")).value<QColor>();
    ShapeMask result;
    if (!s.hidden && shows(fill)) {
        auto path = value(QStringLiteral("path")).value<QPainterPath>();
        path.setFillRule(shape.fillRule() == ShapeLayer::FillRule::EvenOdd ? Qt::OddEvenFill : Qt::WindingFill);
        result.device = (Layer::transformForState(s) * t).map(path);
        result.share = std::clamp(s.opacity, 0.0, 1.0) * fill.alphaF();
    }
    return result;
}

// Whether the outside of the path is the rectangle around it less the path under the even-odd rule: so for an
// even-odd path, and for a winding one drawn as one outline (an ellipse, a rounded rectangle).
bool outsideIsEvenOdd(const QPainterPath &path)
{
    if (path.fillRule() == Qt::OddEvenFill)
        return true;
    int outlines = 0;
    for (int i = 0; i < path.elementCount(); ++i)
        outlines += path.elementAt(i).isMoveTo() ? 1 : 0;
    return outlines == 1;
}

// Whether the layer shows only its background colour, square-cornered: nothing drawn, no contents, no sublayers.
bool showsOnlyBackground(const Layer &layer, const Layer::State &s)
{
    return typeid(layer) == typeid(Layer) && !layer.delegate() && !layer.contents() && layer.sublayers().empty() &&
           s.cornerRadius <= 0 && !(s.borderWidth > 0 && s.borderColor.isValid() && s.borderColor.alpha() > 0);
}

bool showsBackgroundOrBorder(const Layer::State &s)
{
    const auto shows = [](const QColor &c) { return c.isValid() && c.alpha() > 0; };
    return shows(s.backgroundColor) || (s.borderWidth > 0 && shows(s.borderColor));
}

// Where the one picture the layer shows lands, in device pixels, when that is all the layer shows: the contents of
// its only sublayer, which shows nothing else, fully opaque, upright (the magnifier's glass).
std::optional<QRectF> onePictureTarget(const Layer &layer, const Layer::State &s, const QTransform &t,
                                       bool presentation)
{
    if (typeid(layer) != typeid(Layer) || layer.delegate() || layer.contents() || layer.masksToBounds() ||
        showsBackgroundOrBorder(s) || layer.sublayers().size() != 1)
        return std::nullopt;
    const Layer &picture = *layer.sublayers().front();
    if (typeid(picture) != typeid(Layer) || picture.delegate() || !picture.contents() || picture.contents()->isNull() ||
        picture.masksToBounds() || picture.mask() || !picture.sublayers().empty())
        return std::nullopt;
    const DrawnState drawn(picture, presentation);
    const Layer::State &p = *drawn;
    if (p.hidden || p.opacity < 1 || showsBackgroundOrBorder(p) ||
        (p.shadowOpacity > 0 && p.shadowColor.isValid() && p.shadowColor.alpha() > 0))
        return std::nullopt;
    const QTransform flip = layer.isGeometryFlipped() ? Layer::flipForBounds(s.bounds) : QTransform();
    const QTransform m = Layer::transformForState(p) * flip * t;
    if (m.type() > QTransform::TxScale || m.m11() <= 0 || m.m22() >= 0)
        return std::nullopt;
    return m.mapRect(contentsTarget(picture, *picture.contents(), p.bounds));
}

// The painter's clip in its device's pixels, with the system's (a widget's repainted region): none where the
// painter's own clip is not one rectangle on whole pixels.
std::optional<QRegion> deviceClip(QPainter &painter, const QRect &deviceRect)
{
    QRegion clip(deviceRect);
    const QRegion system = painter.paintEngine()->systemClip();
    if (!system.isEmpty())
        clip &= system;
    if (!painter.hasClipping())
        return clip;
    // The clip's outline tells its shape; it lies a pixel off the pixels the clip keeps, which its bounding
    // rectangle gives.
    const QPolygonF polygon = painter.clipPath().toFillPolygon(painter.deviceTransform());
    const QRectF box = polygon.boundingRect();
    const auto near = [](double a, double b) { return std::abs(a - b) < kWholePixel; };
    for (const QPointF &p : polygon) {
        if (!(near(p.x(), box.left()) || near(p.x(), box.right())) ||
            !(near(p.y(), box.top()) || near(p.y(), box.bottom())))
            return std::nullopt;
    }
    const std::optional<QRect> pixels = wholePixels(painter.deviceTransform().mapRect(painter.clipBoundingRect()));
    if (!pixels || polygon.size() > 5)
        return std::nullopt;
    return clip & *pixels;
}

// The picture a painter draws on, where this program may lay pixels itself: a raster image in the screen's format,
// composed "source over", not shared with a copy (that would be copied first, away from where the painter writes).
QImage *ownPixels(QPainter &painter)
{
    if (painter.compositionMode() != QPainter::CompositionMode_SourceOver)
        return nullptr;
    QPaintEngine *engine = painter.paintEngine();
    QPaintDevice *device = engine ? engine->paintDevice() : nullptr;
    if (!engine || engine->type() != QPaintEngine::Raster || !device || device->devType() != QInternal::Image)
        return nullptr;
    auto *target = static_cast<QImage *>(device);
    const QImage::Format format = target->format();
    const bool screenFormat = format == QImage::Format_ARGB32_Premultiplied || format == QImage::Format_RGB32;
    return screenFormat && target->isDetached() ? target : nullptr;
}

// One picture through a filled shape (the magnifier's glass), enlarged by its zoom, onto a painter over a picture of
// its own (a window's backing store): enlarged straight onto the painter's pixels as far as the shape covers, in one
// pass, the same pixels as QPainter draws. Composed apart it took a cleared buffer, the shape filled in it, the
// picture laid "source in" and the buffer laid on: four passes over millions of pixels a frame, at a large hole more
// than the frame's time. False where this does not apply.
bool enlargeThroughShape(const Layer &layer, const Layer::State &s, QPainter &painter, const ShapeMask &shape,
                         const QRectF &picture, const QRect &rect)
{
    const Layer &content = *layer.sublayers().front();
    const Contents &contents = *content.contents();
    if (contents.isTiled())
        return false;
    QImage *target = ownPixels(painter);
    if (!target)
        return false;
    const QImage image = contents.toImage();
    if (!ImageEnlarger::enlargesOnto(image, picture))
        return false;
    // The filter drawContents picks: the magnification filter where the picture is made larger.
    const Layer::Filter filter =
        picture.width() > image.width() ? content.magnificationFilter() : content.minificationFilter();
    const bool smooth = filter != Layer::Filter::Nearest;
    const std::optional<QRect> whole = wholePixels(picture);
    const bool twice = whole && smooth && ImageEnlarger::enlargesTo(image, whole->size());
    const std::optional<QRegion> clip = deviceClip(painter, target->rect());
    if (!clip)
        return false;
    const int opacity = int(std::lround(255 * std::clamp(painter.opacity() * s.opacity * shape.share, 0.0, 1.0)));
    const QRect part = picture.toAlignedRect() & rect;
    if (part.isEmpty() || opacity == 0)
        return true;
    const CoverageMask mask = CoverageMask::of(shape.device);
    if (mask.isNull())
        return false;
    const QRegion areas = *clip & part;
    for (const QRect &area : areas) {
        if (twice)
            ImageEnlarger::enlargeOver(image, whole->topLeft(), *target, area, mask, opacity);
        else // composed apart, the picture was drawn into a buffer of `rect`, each row of samples from its left edge
            ImageEnlarger::enlargeOntoOver(image, picture, smooth, *target, area, mask, opacity, rect.left());
    }
    return true;
}

// A path that is a rectangle on whole pixels with holes in it under the even-odd rule (the flashlight's shade): the
// rectangle and the holes.
std::optional<std::pair<QRect, QPainterPath>> rectangleWithHoles(const QPainterPath &path)
{
    const int count = path.elementCount();
    if (path.fillRule() != Qt::OddEvenFill || count < 6 || !path.elementAt(0).isMoveTo())
        return std::nullopt;
    QPolygonF corners{QPointF(path.elementAt(0))};
    int i = 1;
    for (; i < count && path.elementAt(i).isLineTo(); ++i)
        corners << QPointF(path.elementAt(i));
    if (corners.size() == 5 && corners.back() == corners.front())
        corners.removeLast();
    if (corners.size() != 4)
        return std::nullopt;
    for (int k = 0; k < 4; ++k) {
        const QPointF a = corners[k], b = corners[(k + 1) % 4];
        if ((a.x() == b.x()) == (a.y() == b.y()))
            return std::nullopt; // not along an axis
    }
    const std::optional<QRect> box = wholePixels(corners.boundingRect());
    if (!box)
        return std::nullopt;
    QPainterPath holes;
    holes.setFillRule(Qt::OddEvenFill);
    for (; i < count; ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.isMoveTo()) {
            holes.moveTo(e);
        } else if (e.isLineTo()) {
            holes.lineTo(e);
        } else if (e.isCurveTo() && i + 2 < count) {
            holes.cubicTo(e, path.elementAt(i + 1), path.elementAt(i + 2));
            i += 2;
        } else {
            return std::nullopt;
        }
    }
    if (holes.isEmpty())
        return std::nullopt;
    return std::make_pair(*box, holes);
}

// A shade with a hole, the colour laid straight onto the painter's pixels around the hole's mask (kept from the
// last repaint while the hole only moves): the pixels of the hole are not touched at all, and no picture is made.
// False where this does not apply.
bool shadeAroundHoles(const Layer::State &s, QPainter &painter, const ShapeMask &shape, const QRect &rect,
                      const QTransform &t)
{
    if (t.type() > QTransform::TxScale)
        return false;
    QImage *target = ownPixels(painter);
    const std::optional<QRect> bounds = wholePixels(t.mapRect(s.bounds));
    if (!target || !bounds)
        return false;
    // Beyond the rectangle the holes would be filled: none of that may lie within the layer.
    const auto shade = rectangleWithHoles(shape.device);
    if (!shade || !QRectF(shade->first).contains(shade->second.boundingRect() & QRectF(*bounds)))
        return false;
    const std::optional<QRegion> clip = deviceClip(painter, target->rect());
    if (!clip)
        return false;
    const QColor colour = s.backgroundColor;
    const double share = painter.opacity() * s.opacity * shape.share * colour.alphaF();
    const int opacity = int(std::lround(255 * std::clamp(share, 0.0, 1.0)));
    const QRect part = rect & *bounds & shade->first;
    if (part.isEmpty() || opacity == 0)
        return true;
    const CoverageMask holes = CoverageMask::of(shade->second);
    if (holes.isNull())
        return false;
    const QRegion areas = *clip & part;
    for (const QRect &area : areas)
        holes.layColourOutside(*target, area, colour.rgb(), opacity);
    return true;
}

void renderLayerContent(const Layer &layer, const Layer::State &s, QPainter &painter, const Pass &pass)
{
    const bool hasShadow = castsShadow(s);
    const bool groupOpacity = s.opacity < 1 && !layer.sublayers().empty();
    if (!layer.mask() && !hasShadow && !groupOpacity) {
        painter.setOpacity(painter.opacity() * s.opacity);
        renderBody(layer, s, painter, pass, true);
        return;
    }

    const QTransform t = painter.deviceTransform();
    const std::optional<ShapeMask> shape =
        layer.mask() && !hasShadow ? shapeMask(*layer.mask(), t, pass.options.presentation) : std::nullopt;
    if (shape && shape->share <= 0)
        return; // the mask lets nothing through
    // Offscreen: the layer is composited as one picture (masks, shadows and group opacity need it).
    QRectF device = t.mapRect(localContentRect(layer, s, pass.options.presentation)) & deviceBounds(painter);
    // Only the dirty area reaches the screen: the picture need not be bigger (a masked display-sized layer would
    // otherwise cost two display-sized buffers per repaint). Nor beyond a shape that masks it.
    if (pass.dirtyDevice)
        device &= pass.dirtyDevice->adjusted(-1, -1, 1, 1);
    if (shape)
        device &= shape->device.boundingRect().adjusted(-1, -1, 1, 1);
    double grow = 0;
    if (hasShadow) {
        // The shadow may come from parts of the layer outside the visible area; keep a margin for them.
        grow = (s.shadowRadius * 3 + std::hypot(s.shadowOffset.x(), s.shadowOffset.y())) *
               std::sqrt(std::abs(t.determinant()));
        device = t.mapRect(localContentRect(layer, s, pass.options.presentation)) &
                 deviceBounds(painter).adjusted(-grow, -grow, grow, grow);
    }
    const QRect rect = device.toAlignedRect();
    if (rect.isEmpty())
        return;
    const QTransform toBuffer = t * QTransform::fromTranslate(-rect.x(), -rect.y());

    if (shape && showsOnlyBackground(layer, s)) {
        // A shade with a hole: the shape filled once in the opaque colour, laid down at the colour's alpha. An
        // opaque fill is what the rasteriser does fastest; a translucent one blends every span.
        const QColor colour = s.backgroundColor;
        if (!colour.isValid() || colour.alpha() == 0 || shadeAroundHoles(s, painter, *shape, rect, t))
            return;
        ScratchBuffer cover(rect.size());
        if (cover.image().isNull())
            return;
        {
            // Within the layer's bounds only.
            QPainterPath area = shape->device;
            QPainter p(&cover.image());
            p.setRenderHint(QPainter::Antialiasing, true);
            if (t.type() > QTransform::TxScale) {
                QPainterPath bounds;
                bounds.addPolygon(t.map(QPolygonF(s.bounds)));
                area = area.intersected(bounds);
            } else if (!t.mapRect(s.bounds).contains(area.boundingRect())) {
                p.setClipRect(toBuffer.mapRect(s.bounds), Qt::IntersectClip);
            }
            p.translate(-rect.x(), -rect.y());
            QColor opaque = colour;
            opaque.setAlpha(255);
            p.fillPath(area, opaque);
        }
        painter.save();
        useDevicePixels(painter);
        painter.setOpacity(painter.opacity() * s.opacity * shape->share * colour.alphaF());
        painter.drawImage(rect.topLeft(), cover.image());
        painter.restore();
        return;
    }

    const std::optional<QRectF> pictureTarget =
        shape && !hasShadow ? onePictureTarget(layer, s, t, pass.options.presentation) : std::nullopt;
    if (pictureTarget && enlargeThroughShape(layer, s, painter, *shape, *pictureTarget, rect))
        return;
    const std::optional<QRect> picture = pictureTarget ? wholePixels(*pictureTarget) : std::nullopt;
    ScratchBuffer body(rect.size());
    if (body.image().isNull())
        return;
    // The dirty area in the picture's pixels: sublayers are culled against it there, as far as a shadow reaches
    // into it from beside it.
    const Pass inPicture{
        pass.options, pass.dirtyDevice
                          ? std::optional<QRectF>(
                                pass.dirtyDevice->adjusted(-grow, -grow, grow, grow).translated(-rect.x(), -rect.y()))
                          : std::nullopt};
    if (picture) {
        // One picture through a filled shape (the magnifier's glass): the shape filled opaque where the picture
        // lands, then the picture laid "source in", which keeps it only as far as the shape covers. An opaque fill
        // and one pass over the picture, instead of clearing the outside of the shape along an antialiased edge.
        QPainter p(&body.image());
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setClipRect(picture->translated(-rect.topLeft()));
        p.translate(-rect.x(), -rect.y());
        p.fillPath(shape->device, Qt::black);
        p.setClipping(false);
        p.setRenderHints(painter.renderHints());
        p.setTransform(toBuffer);
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        renderBody(layer, s, p, inPicture, false);
        p.end();
        painter.save();
        useDevicePixels(painter);
        painter.setOpacity(painter.opacity() * s.opacity * shape->share);
        painter.drawImage(rect.topLeft(), body.image());
        painter.restore();
        return;
    }
    const bool clearsOutsideShape = shape && !shape->device.isEmpty() && outsideIsEvenOdd(shape->device);
    {
        QPainter p(&body.image());
        p.setRenderHints(painter.renderHints());
        p.setTransform(toBuffer);
        renderBody(layer, s, p, inPicture, false);
        if (clearsOutsideShape) {
            // What lies outside the shape is cleared along an antialiased edge, and what it covers keeps its
            // pixels: the same as a picture of the mask laid on with DestinationIn, without making that picture
            // (for the magnifier's glass, two passes over millions of pixels a frame fewer).
            QPainterPath outside;
            outside.setFillRule(Qt::OddEvenFill);
            outside.addRect(QRectF(-1, -1, rect.width() + 2, rect.height() + 2));
            outside.addPath(shape->device.translated(-rect.x(), -rect.y()));
            p.resetTransform();
            p.setRenderHint(QPainter::Antialiasing, true);
            p.setCompositionMode(QPainter::CompositionMode_DestinationOut);
            p.fillPath(outside, Qt::black);
        } else if (const LayerPtr &mask = layer.mask()) {
            ScratchBuffer maskImage(rect.size());
            if (!maskImage.image().isNull()) {
                QPainter m(&maskImage.image());
                m.setRenderHints(painter.renderHints());
                m.setTransform(toBuffer);
                renderTree(*mask, m, Pass{pass.options, std::nullopt}, false);
            }
            p.resetTransform();
            p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            p.drawImage(0, 0, maskImage.image());
        }
    }
    if (hasShadow)
        renderShadow(layer, s, painter, body.image(), rect, s.opacity);
    painter.save();
    useDevicePixels(painter);
    painter.setOpacity(painter.opacity() * s.opacity * (clearsOutsideShape ? shape->share : 1.0));
    painter.drawImage(rect.topLeft(), body.image());
    painter.restore();
}

// Whether the layer shows nothing but its sublayers, each drawn as it is: then each of them is culled against the
// dirty area on its own, and the layer's whole area need not be gathered from all of them first (a container of
// drawings would walk every drawing twice a frame).
bool showsOnlyItsSublayers(const Layer &layer, const Layer::State &s)
{
    return !layer.paintsItself(s) && !layer.masksToBounds() && !layer.mask() && !castsShadow(s) &&
           !(s.opacity < 1 && !layer.sublayers().empty());
}

// Whether drawing the layer changes nothing of the painter but its transform, its opacity and its antialiasing: a
// plain layer with nothing beneath it, drawn straight onto the painter, with no border (a drawing's tiles).
bool changesOnlyPlaceOpacityAndSmoothing(const Layer &layer, const Layer::State &s)
{
    return typeid(layer) == typeid(Layer) && !layer.delegate() && layer.sublayers().empty() && !layer.masksToBounds() &&
           !layer.mask() && !castsShadow(s) && !(s.borderWidth > 0 && shows(s.borderColor));
}

void renderTree(const Layer &layer, QPainter &painter, const Pass &pass, bool top)
{
    const DrawnState drawn(layer, pass.options.presentation);
    const Layer::State &s = *drawn;
    if (s.hidden || s.opacity <= 0)
        return;
    if (top) {
        painter.save();
        renderLayerContent(layer, s, painter, pass);
        painter.restore();
        return;
    }
    const QTransform toSuperlayer = Layer::transformForState(s);
    // The painter is in the superlayer's sublayer space already (after its flip). A layer that misses the dirty
    // area costs no state.
    if (pass.dirtyDevice && !showsOnlyItsSublayers(layer, s)) {
        const QRectF inSuperlayer = toSuperlayer.mapRect(layer.visualRectInSelf(s, pass.options.presentation));
        if (!painter.deviceTransform().mapRect(inSuperlayer).intersects(*pass.dirtyDevice))
            return;
    }
    if (changesOnlyPlaceOpacityAndSmoothing(layer, s) && painter.worldMatrixEnabled()) {
        // Put back by hand: a frame draws a few drawings this way, and a saved state is a copy of the whole of it.
        const QTransform world = painter.worldTransform();
        const double opacity = painter.opacity();
        const bool antialiased = painter.testRenderHint(QPainter::Antialiasing);
        painter.setTransform(toSuperlayer, true);
        renderLayerContent(layer, s, painter, pass);
        painter.setWorldTransform(world);
        painter.setOpacity(opacity);
        if (!antialiased)
            painter.setRenderHint(QPainter::Antialiasing, false);
        return;
    }
    painter.save();
    painter.setTransform(toSuperlayer, true);
    renderLayerContent(layer, s, painter, pass);
    painter.restore();
}

// A picture enlarged twice onto whole pixels, apart from QPainter's filter: straight into the picture painted on
// where the painter lays it "source in" unclipped, else as a picture of the part that shows, laid on as it is.
void drawEnlarged(QPainter &painter, const QRect &pixels, const QImage &image)
{
    QRect area = pixels & deviceBounds(painter).toAlignedRect();
    if (painter.hasClipping())
        area &= painter.deviceTransform().mapRect(painter.clipBoundingRect()).toAlignedRect();
    if (area.isEmpty())
        return;
    QPaintDevice *device = painter.device();
    auto *target = device && device->devType() == QInternal::Image ? static_cast<QImage *>(device) : nullptr;
    if (target && target->format() == QImage::Format_ARGB32_Premultiplied &&
        painter.compositionMode() == QPainter::CompositionMode_SourceIn && !painter.hasClipping() &&
        painter.opacity() >= 1) {
        ImageEnlarger::enlarge(image, pixels.topLeft(), *target, area, ImageEnlarger::Mode::SourceIn);
        return;
    }
    ScratchBuffer part(area.size());
    if (part.image().isNull())
        return;
    if (!image.hasAlphaChannel())
        part.image().reinterpretAsFormat(QImage::Format_RGB32); // opaque: laid on as a copy
    ImageEnlarger::enlarge(image, pixels.topLeft() - area.topLeft(), part.image(), part.image().rect(),
                           ImageEnlarger::Mode::Replace);
    painter.save();
    useDevicePixels(painter);
    painter.drawImage(area.topLeft(), part.image());
    painter.restore();
}

} // namespace

void LayerRenderer::render(const Layer &layer, QPainter &painter, const Options &options)
{
    Pass pass{options, std::nullopt};
    painter.save();
    if (options.dirtyRect) {
        painter.setClipRect(*options.dirtyRect, Qt::IntersectClip);
        pass.dirtyDevice = painter.deviceTransform().mapRect(*options.dirtyRect);
        pass.clippedToDirty = true;
    }
    renderTree(layer, painter, pass, true);
    painter.restore();
}

void LayerRenderer::drawContentsUpright(QPainter &painter, const QRectF &rect, const Contents &contents)
{
    const QTransform t = painter.transform();
    if (contents.isTiled() && t.type() <= QTransform::TxScale && t.m11() > 0 && t.m22() < 0) {
        // Tiles change nothing of the painter but its transform: that alone is put back, unless a view transform
        // or a disabled world transform asks for the whole state.
        const bool keepsWorld = painter.worldMatrixEnabled() && !painter.viewTransformEnabled();
        if (keepsWorld) {
            painter.setWorldTransform(QTransform());
        } else {
            painter.save();
            painter.resetTransform();
        }
        const bool drawn = contents.drawTilesOneToOne(painter, t.mapRect(rect));
        if (keepsWorld)
            painter.setWorldTransform(t);
        else
            painter.restore();
        if (drawn)
            return;
    }
    const QTransform d = painter.deviceTransform();
    if (!contents.isTiled() && d.type() <= QTransform::TxScale && d.m11() > 0 && d.m22() < 0) {
        // Stretched over whole pixels again and again: the picture is scaled once and then copied.
        const std::optional<QRect> onWhole = wholePixels(d.mapRect(rect));
        const bool whole = onWhole.has_value();
        const QRect pixels = onWhole.value_or(QRect());
        const bool smooth = painter.testRenderHint(QPainter::SmoothPixmapTransform);
        if (whole && smooth && ImageEnlarger::enlargesTo(contents.toImage(), pixels.size())) {
            drawEnlarged(painter, pixels, contents.toImage());
            return;
        }
        if (whole && pixels.size() != contents.size()) {
            const QImage scaled = contents.scaledOnRepeat(pixels.size(), smooth);
            if (!scaled.isNull()) {
                painter.save();
                useDevicePixels(painter);
                painter.drawImage(pixels.topLeft(), scaled);
                painter.restore();
                return;
            }
        }
    }
    drawImageUpright(painter, rect, contents.toImage());
}

void LayerRenderer::drawImageUpright(QPainter &painter, const QRectF &rect, const QImage &image,
                                     const QRectF &sourceRect)
{
    const QTransform t = painter.transform();
    if (t.type() <= QTransform::TxScale && t.m11() > 0 && t.m22() < 0) {
        // The usual y-up painter over y-down pixels: the picture lands upright as it is, so draw it untransformed
        // and let Qt blit or scale it instead of running its general transformed path.
        painter.save();
        painter.resetTransform();
        const QRectF device = t.mapRect(rect);
        if (sourceRect.isValid())
            painter.drawImage(device, image, sourceRect);
        else
            painter.drawImage(device, image);
        painter.restore();
        return;
    }
    painter.save();
    painter.translate(rect.left(), rect.top() + rect.height());
    painter.scale(1, -1);
    const QRectF target(0, 0, rect.width(), rect.height());
    if (sourceRect.isValid())
        painter.drawImage(target, image, sourceRect);
    else
        painter.drawImage(target, image);
    painter.restore();
}

} // namespace platform
