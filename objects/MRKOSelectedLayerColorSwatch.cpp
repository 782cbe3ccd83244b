/*
 * A passive image view: it ignores mouse events so clicks land on the parent button, scales its
 * image to fill its rect, and paints nothing for a null image.
 */
#include "objects/MRKOSelectedLayerColorSwatch.h"

#include <QPainter>

MRKOSelectedLayerColorSwatch::MRKOSelectedLayerColorSwatch(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

void MRKOSelectedLayerColorSwatch::setImage(const QImage &image)
{
    m_image = image;
    update();
}

void MRKOSelectedLayerColorSwatch::paintEvent(QPaintEvent *)
{
    if (m_image.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(rect()), m_image);
}
