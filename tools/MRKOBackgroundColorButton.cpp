/*
 * Shows a button with a 17-point colour swatch read from user defaults under its identifier and
 * toggles the shared colour popover on a left press. Picks from the popover are stored back to
 * defaults and announced by `actionSent`. A tag of 1 means the opaque tool colour; any other tag
 * opens the popover with the opacity slider and mouse-up reporting and falls back to the
 * background default.
 */
#include "tools/MRKOBackgroundColorButton.h"

#include "foundation/MRKOImageUtils.h"
#include "foundation/MRKOUtils.h"
#include "foundation/NSUserDefaults+ShortcutEncode.h"
#include "platform/Defaults.h"
#include "platform/Dispatch.h"
#include "tools/KVPopover.h"
#include "tools/MRKOToolColor.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPointer>

#include <cmath>

namespace {

constexpr double kSwatchSide = 17; // points

} // namespace

MRKOBackgroundColorButton::MRKOBackgroundColorButton(const QString &identifier, qint64 tag, QWidget *parent)
    : QPushButton(parent), m_identifier(identifier), m_tag(tag)
{
    resize(30, 22);
    setUpButton();
}

void MRKOBackgroundColorButton::setUpButton()
{
    m_purpose = m_tag;
    m_swatchView = new QLabel(this); // child
    // Clicks pass through the swatch to the button.
    m_swatchView->setAttribute(Qt::WA_TransparentForMouseEvents);
    placeSwatch();
    updateColor();
}

void MRKOBackgroundColorButton::placeSwatch()
{
    // The swatch's origin is the centre minus 8.5 points, rounded up (y up).
    const double x = std::ceil(width() / 2.0 - kSwatchSide / 2);
    const double yUp = std::ceil(height() / 2.0 - kSwatchSide / 2);
    m_swatchView->setGeometry(int(x), int(height() - yUp - kSwatchSide), int(kSwatchSide), int(kSwatchSide));
}

void MRKOBackgroundColorButton::updateColor()
{
    const inkora::SrgbColor stored = ShortcutEncode::srgbColorForKey(MRKOUtils::userDefaults(), m_identifier);
    // Without a valid stored colour, the default for the purpose is shown and nothing is written.
    if (stored.isValid())
        setColor(stored);
    else
        setColor(m_purpose == 1 ? MRKOToolColor::defaultColor() : MRKOToolColor::defaultBackgroundColor());
}

void MRKOBackgroundColorButton::setColor(const inkora::SrgbColor &color)
{
    m_color = color;
    updateImage();
}

void MRKOBackgroundColorButton::updateImage()
{
    // Both images are built at the current pixel ratio, and only again when the colour is set.
    const double scale = devicePixelRatioF();
    const QSizeF size(kSwatchSide, kSwatchSide);
    m_imageOff = MRKOImageUtils::colorSwatchImageWithSize(size, m_color.toQColor(), scale);
    m_imageOn = MRKOImageUtils::colorSwatchImageOnWithSize(size, m_color.toQColor(), scale);
    m_swatchView->setPixmap(QPixmap::fromImage(underMouse() ? m_imageOn : m_imageOff));
}

void MRKOBackgroundColorButton::showHidePopover()
{
    // True means the popover was already showing for this button, so the click only hides it.
    if (KVPopover::sharedPopover().closeForButton(this))
        return;
    runColorPopoverForView(this);
}

void MRKOBackgroundColorButton::runColorPopoverForView(QWidget *view)
{
    QPointer<MRKOBackgroundColorButton> self(this);
    QPointer<QWidget> anchor(view);
    // Deferred to the main queue; the QPointers drop the call if the button or the anchor is gone
    // by then.
    platform::DispatchQueue::main().async([self, anchor] {
        if (!self || !anchor)
            return;
        KVPopover &popover = KVPopover::sharedPopover();
        const bool translucent = self->m_purpose != 1;
        popover.setWantsOpacity(translucent);
        popover.setSendActionOnMouseUp(translucent);
        popover.setColor(self->effectiveColor());
        // Setting the target lets `closeForButton` recognise this button on the next click.
        popover.setTarget(self);
        popover.setAction([self](KVPopover &) {
            if (self)
                self->colorPopoverChangesAColor();
        });
        popover.setDelegate(self, {});
        // The anchor's whole bounds in its own coordinates, with the popover on the right-hand
        // edge.
        popover.showRelativeToRect(QRectF(0, 0, anchor->width(), anchor->height()), anchor, platform::RectEdge::MaxX);
    });
}

void MRKOBackgroundColorButton::colorPopoverChangesAColor()
{
    // With the slider, this colour carries the chosen opacity.
    setColor(KVPopover::sharedPopover().opacityColor());
    platform::Defaults &defaults = MRKOUtils::userDefaults();
    ShortcutEncode::setSRGBColorForKey(defaults, m_color, m_identifier);
    defaults.synchronize();
    emit actionSent(this);
}

void MRKOBackgroundColorButton::mousePressEvent(QMouseEvent *event)
{
    // The base handler is not called, so the button never takes the pressed state or emits
    // `clicked`.
    if (event->button() == Qt::LeftButton)
        showHidePopover();
}

void MRKOBackgroundColorButton::enterEvent(QEnterEvent *event)
{
    QPushButton::enterEvent(event);
    // The swatch's hovered image is swapped in on enter and out on leave.
    m_swatchView->setPixmap(QPixmap::fromImage(m_imageOn));
}

void MRKOBackgroundColorButton::leaveEvent(QEvent *event)
{
    QPushButton::leaveEvent(event);
    m_swatchView->setPixmap(QPixmap::fromImage(m_imageOff));
}

// Left empty so the button's own frame is never drawn.
void MRKOBackgroundColorButton::paintEvent(QPaintEvent *)
{
    // The swatch view carries the picture.
}

void MRKOBackgroundColorButton::resizeEvent(QResizeEvent *event)
{
    QPushButton::resizeEvent(event);
    // Re-centres the swatch for the new size.
    placeSwatch();
}
