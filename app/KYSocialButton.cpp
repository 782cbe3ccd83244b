#include "app/KYSocialButton.h"

#include "foundation/NSColor+OnOffColor.h"
#include "foundation/NSImage+ImageNamedWithColor.h"
#include "platform/ImageLoader.h"

#include <QPainter>

KYSocialButton::KYSocialButton(QWidget *parent) : QPushButton(parent)
{
    setFlat(true);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
}

void KYSocialButton::setDarkUI(bool dark)
{
    m_darkUI = dark;
    update();
}

void KYSocialButton::setImageName(const QString &name)
{
    m_imageName = name;
    update();
}

QColor KYSocialButton::currentTint() const
{
    const QColor on = m_darkUI ? QColor::fromRgbF(0.85f, 0.85f, 0.85f, 1.0f) : OnOffColor::iconOnColor();
    const QColor rollover = m_darkUI ? QColor(Qt::white) : OnOffColor::iconRolloverColor();
    return m_mouseIn && !isDown() ? rollover : on;
}

void KYSocialButton::paintEvent(QPaintEvent *)
{
    if (m_imageName.isEmpty())
        return;
    const QImage image = platform::ImageLoader::namedImage(m_imageName, devicePixelRatioF());
    if (image.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    ImageNamedWithColor::drawAlternateInRect(painter, image, QRectF(rect()), currentTint());
}

void KYSocialButton::enterEvent(QEnterEvent *event)
{
    QPushButton::enterEvent(event);
    m_mouseIn = true;
    update();
}

void KYSocialButton::leaveEvent(QEvent *event)
{
    QPushButton::leaveEvent(event);
    m_mouseIn = false;
    update();
}
