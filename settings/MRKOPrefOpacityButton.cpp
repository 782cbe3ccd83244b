/*
 * A round hover button for the drawing opacity: sliderAction clamps the value and writes it to the
 * live settings and to user defaults under "DrawingOpacity", and storedOpacity reads it back
 * through the same clamp. setDisableDraw stops the painting and lets presses pass through to the
 * widgets below.
 */
#include "settings/MRKOPrefOpacityButton.h"

#include "foundation/LiveSettings.h"
#include "foundation/MRKOUtils.h"
#include "platform/Defaults.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

const QString kDrawingOpacityKey = QStringLiteral("DrawingOpacity");

double clampedOpacity(double value)
{
    // Keeps opacity between 0.05 and 1.0 and turns NaN into 0.05; for example, 1.4 becomes 1.0 and
    // 0 becomes 0.05.
    return std::isnan(value) ? 0.05 : std::clamp(value, 0.05, 1.0);
}

} // namespace

MRKOPrefOpacityButton::MRKOPrefOpacityButton(QWidget *parent) : HoverSliderButton(parent)
{
    resize(32, 32);
}

MRKOPrefOpacityButton::~MRKOPrefOpacityButton()
{
    // The popover goes before the button leaves its superview.
    hideVolumePop();
}

void MRKOPrefOpacityButton::setDisableDraw(bool disable)
{
    m_disableDraw = disable;
    // The buttons under it take the presses; the tool bar passes the pointer's moves on for the hover.
    setAttribute(Qt::WA_TransparentForMouseEvents, disable);
    update();
}

double MRKOPrefOpacityButton::storedOpacity()
{
    return clampedOpacity(double(MRKOUtils::userDefaults().floatForKey(kDrawingOpacityKey)));
}

void MRKOPrefOpacityButton::sliderAction(double value)
{
    const double opacity = clampedOpacity(value);
    inkora::liveSettings().drawingOpacity = opacity;
    platform::Defaults &defaults = MRKOUtils::userDefaults();
    defaults.setFloat(float(opacity), kDrawingOpacityKey);
    defaults.synchronize();
}

void MRKOPrefOpacityButton::paintEvent(QPaintEvent *)
{
    if (m_disableDraw)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // State 1 paints a brighter disc (alpha 90 instead of 40). The disc is inset 6 on every side,
    // so it is 20 across in the 32-point button.
    painter.setBrush(QColor(255, 255, 255, state() == 1 ? 90 : 40));
    painter.drawEllipse(QRectF(rect()).adjusted(6, 6, -6, -6));
}
