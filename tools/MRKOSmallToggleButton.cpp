/*
 * Draws the toggle's alternate icon when its state is 1 and the normal icon otherwise. A hovered
 * button is tinted bright, or pressed while held down; without hover, state 0 is tinted with the
 * off colour and any other state is bright.
 */
#include "tools/MRKOSmallToggleButton.h"

#include "foundation/NSColor+OnOffColor.h"
#include "foundation/NSImage+ImageNamedWithColor.h"
#include "tools/NSButtonCell+isMouseIn.h"

void MRKOSmallToggleButton::drawRect(QPainter &painter, const QRectF &rect)
{
    const QImage icon = state() == 1 ? alternateImage() : image();
    QColor tint;
    if (isMouseIn::isMouseIn(*this))
        tint = isHighlighted() ? OnOffColor::iconPressedOnDarkColor() : OnOffColor::iconOnDarkColor();
    else
        tint = state() == 0 ? OnOffColor::iconOffColor() : OnOffColor::iconOnDarkColor();
    ImageNamedWithColor::drawAlternateInRect(painter, icon, rect, tint);
}
