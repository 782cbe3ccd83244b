#include "app/QuickTourFading.h"

#include "app/MRKOQuickTourView.h"
#include "platform/Geometry.h"
#include "platform/LargeBufferAllocator.h"
#include "platform/ShapeLayer.h"
#include "platform/TextLayer.h"

#include <QPaintEvent>
#include <QPainter>

#include <cmath>

namespace {

// Where the hole is: the path is the veil's rectangle followed by the hole's ellipse.
QRectF holeRect(const QPainterPath &veil)
{
    const QList<QPolygonF> parts = veil.toSubpathPolygons();
    return parts.size() > 1 ? parts.last().boundingRect() : QRectF();
}

// The dark back where its mask, the even-odd path of the circle layer, lets it show, with `alpha`; the painter draws
// in root coordinates. The same as composing the masked layer, without two offscreen pictures of its size.
void fillVeil(QPainter &painter, const platform::ShapeLayer &circle, const platform::Layer &back, double alpha)
{
    const platform::Layer::State state = back.presentationState();
    if (state.hidden)
        return;
    painter.save();
    painter.setTransform(circle.transformToRoot(true), true);
    QPainterPath veil = circle.path();
    veil.setFillRule(Qt::OddEvenFill);
    QColor colour = state.backgroundColor;
    colour.setAlphaF(float(colour.alphaF() * state.opacity * alpha));
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.fillPath(veil, colour);
    painter.restore();
}

} // namespace

namespace inkora {

QuickTourFading::QuickTourFading(MRKOQuickTourView &view) : m_view(view) {}

bool QuickTourFading::TextsPicture::operator==(const TextsPicture &other) const
{
    return area == other.area && scale == other.scale && hole == other.hole && title == other.title &&
           description == other.description && titleFrame == other.titleFrame &&
           descriptionFrame == other.descriptionFrame && rightAligned == other.rightAligned;
}

bool QuickTourFading::paintEvent(QPaintEvent &event)
{
    const platform::Layer &container = *m_view.container();
    const double fade = container.presentationState().opacity;
    if (fade <= 0 || fade >= 1) {
        m_textsPicture = {};
        return false;
    }
    // Fading in, the container is one picture drawn with the frame's alpha. Composing it offscreen at the size of
    // the display, text shadows included, would take far longer than a frame. Away from the texts that picture is
    // only the veil, filled here straight with the frame's alpha; around the texts it is composed once and drawn
    // with that alpha until the texts change or the hole moves through them.
    const QTransform containerToRoot = container.transformToRoot(true);
    const QRectF textsInRoot = containerToRoot.mapRect(m_view.textLayer()->visualRectInSuperlayer(true) |
                                                       m_view.descriptionLayer()->visualRectInSuperlayer(true));
    const QRect texts = platform::flipY(textsInRoot, m_view.height()).toAlignedRect() & m_view.rect();

    QPainter painter(&m_view);
    const QRegion veilOnly = event.region() - texts;
    if (!veilOnly.isEmpty()) {
        painter.save();
        painter.setClipRegion(veilOnly); // widget pixels, set before the y-up transform
        painter.translate(0, m_view.height());
        painter.scale(1, -1);
        fillVeil(painter, *m_view.circleLayer(), *m_view.darkBack(), fade);
        painter.restore();
    }
    if (texts.isEmpty() || !event.region().intersects(texts))
        return true;
    // The device's pixels per point: the painter may draw elsewhere than this widget's own screen (a capture).
    composeTexts(texts, std::sqrt(std::abs(painter.deviceTransform().determinant())));
    painter.setClipRegion(event.region());
    painter.setOpacity(fade);
    painter.drawImage(texts.topLeft(), m_textsPicture.picture);
    return true;
}

void QuickTourFading::composeTexts(const QRect &area, double scale)
{
    const platform::Layer &container = *m_view.container();
    const platform::Layer &darkBack = *m_view.darkBack();
    const platform::ShapeLayer &circle = *m_view.circleLayer();
    const platform::TextLayer &title = *m_view.textLayer();
    const platform::TextLayer &description = *m_view.descriptionLayer();
    TextsPicture key;
    key.area = area;
    key.scale = scale;
    const QRectF hole = holeRect(circle.transformToRoot(true).map(circle.path()));
    if (hole.intersects(platform::flipY(QRectF(area), m_view.height())))
        key.hole = circle.path();
    key.title = title.string();
    key.description = description.string();
    key.titleFrame = title.frame();
    key.descriptionFrame = description.frame();
    key.rightAligned = title.alignmentMode() == platform::TextLayer::Alignment::Right;
    if (key == m_textsPicture && !m_textsPicture.picture.isNull())
        return;

    key.picture =
        platform::allocateLargeImage((QSizeF(area.size()) * key.scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    key.picture.setDevicePixelRatio(key.scale);
    key.picture.fill(Qt::transparent);
    {
        QPainter painter(&key.picture);
        painter.translate(-area.x(), m_view.height() - area.y());
        painter.scale(1, -1);
        fillVeil(painter, circle, darkBack, 1); // the bottom sublayer
        painter.setTransform(container.transformToRoot(true), true);
        for (const platform::Layer *layer : container.sublayersInDrawingOrder(true)) {
            if (layer == &darkBack)
                continue;
            painter.save();
            painter.setTransform(layer->transformToSuperlayer(true), true);
            layer->renderPresentationInContext(painter);
            painter.restore();
        }
    }
    m_textsPicture = std::move(key);
}

} // namespace inkora
