/*
 * Shows the root layer: its frame follows the widget's size, changed areas become padded repaints
 * in widget coordinates, and each paint flips the painter to y up before rendering presentation
 * values.
 */
#include "platform/LayerWidget.h"

#include <QPaintEvent>
#include <QPainter>

namespace platform {

LayerWidget::LayerWidget(QWidget *parent)
    : QWidget(parent), m_root(Layer::create()),
      m_ticker([this] { return std::vector<const Layer *>{m_root.get()}; },
               [this](const QRectF &area) { update(toWidget(area.adjusted(-1, -1, 1, 1))); })
{
    // With the anchor at the origin, the frame's origin is the layer's corner, so root coordinates
    // are widget points.
    m_root->setAnchorPoint({0, 0});
    m_root->setFrame(QRectF(0, 0, width(), height()));
    m_root->setDisplayObserver([this](const QRectF &area) { areaChanged(area); });
}

LayerWidget::~LayerWidget()
{
    // Cleared so that the observer, which captures this, is not called after the widget is gone.
    m_root->setDisplayObserver({});
}

QRect LayerWidget::toWidget(const QRectF &area) const
{
    // Flips y: for a height of 100, an area at y 10 with height 20 becomes widget y 70.
    return QRectF(area.x(), height() - (area.y() + area.height()), area.width(), area.height()).toAlignedRect();
}

void LayerWidget::areaChanged(const QRectF &rootArea)
{
    update(toWidget(rootArea.adjusted(-1, -1, 1, 1)));
    m_ticker.treesChanged();
}

void LayerWidget::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.translate(0, height());
    painter.scale(1, -1);
    const QRect dirty = event->rect();
    const QRectF yUp(dirty.x(), height() - (dirty.y() + dirty.height()), dirty.width(), dirty.height());
    m_ticker.drawn();
    m_root->renderPresentationInContext(painter, yUp);
}

void LayerWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_root->setFrame(QRectF(0, 0, width(), height()));
}

} // namespace platform
