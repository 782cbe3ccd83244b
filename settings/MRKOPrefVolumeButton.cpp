/*
 * A 22-point speaker button that reads and sets, through the settings shell, the volume for its
 * tag; the slider's value goes straight to setSoundVolume as a float.
 */
#include "settings/MRKOPrefVolumeButton.h"

#include "foundation/NSImage+ImageNamedWithColor.h"
#include "settings/SettingsShell.h"

#include <QPainter>

MRKOPrefVolumeButton::MRKOPrefVolumeButton(qint64 tag, QWidget *parent) : HoverSliderButton(parent), m_tag(tag)
{
    setFixedSize(22, 22);
    setAccessibleName(QStringLiteral("Volume"));
}

double MRKOPrefVolumeButton::currentValue() const
{
    return double(inkora::settingsShell().soundVolume(m_tag));
}

void MRKOPrefVolumeButton::sliderAction(double value)
{
    inkora::settingsShell().setSoundVolume(float(value), m_tag);
}

void MRKOPrefVolumeButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The icon takes the text colour only when the button is enabled and in state 1; otherwise it
    // is drawn in the dimmer placeholder colour.
    const QColor colour = palette().color(isEnabled() && state() == 1 ? QPalette::Text : QPalette::PlaceholderText);
    const QImage image =
        ImageNamedWithColor::imageNamedWithColor(QStringLiteral("MRKOSpeakerUp"), colour, devicePixelRatioF());
    painter.drawImage(QRectF(2, 2, 17, 17), image);
}
