/*
 * A colour button that shows a 17-point swatch child and swaps between two swatch images as the
 * pointer enters and leaves. A press toggles the shared popover: it closes the popover when it is
 * shown for this button, and otherwise opens it on the next turn of the main queue, anchored to
 * the button's left edge. Each colour the popover sends goes to the canvas's
 * applySelectedLayerColor. The flag behind actionFromButton is set only for the duration of that
 * call, so the controls can tell that the change came from here. updateImage rebuilds both images
 * from the controls' current colour.
 */
#include "objects/MRKOSelectedLayerColorButton.h"

#include "canvas/CanvasText.h"
#include "canvas/MRKODraw.h"
#include "foundation/MRKOImageUtils.h"
#include "objects/MRKOSelectedLayerColorSwatch.h"
#include "objects/MRKOSelectedLayerControls.h"
#include "platform/Dispatch.h"
#include "tools/KVPopover.h"

#include <QMouseEvent>
#include <QPointer>

#include <cmath>

namespace {

constexpr double kSwatchSide = 17; // points

} // namespace

MRKOSelectedLayerColorButton::MRKOSelectedLayerColorButton(MRKOSelectedLayerControls *controls, QWidget *parent)
    : QAbstractButton(parent), m_selectedLayerControls(controls)
{
    setFocusPolicy(Qt::NoFocus);
    setObjectName(QStringLiteral("SelectedLayerColor"));
    setUpButton();
}

void MRKOSelectedLayerColorButton::setUpButton()
{
    m_swatchView = new MRKOSelectedLayerColorSwatch(this);
    m_swatchView->resize(int(kSwatchSide), int(kSwatchSide));
}

// Paints nothing, so no button frame is drawn around the swatch.
void MRKOSelectedLayerColorButton::paintEvent(QPaintEvent *)
{
    // The swatch shows the colour.
}

void MRKOSelectedLayerColorButton::resizeEvent(QResizeEvent *)
{
    // The swatch stays centred with its origin on whole points (y up).
    const double x = std::ceil(width() / 2.0 - kSwatchSide / 2);
    // In a 30 x 30 button, x = ceil(15 - 8.5) = 7 and yUp = 7, so the swatch's widget top is 30 -
    // 7 - 17 = 6.
    const double yUp = std::ceil(height() / 2.0 - kSwatchSide / 2);
    m_swatchView->move(int(x), int(height() - yUp - kSwatchSide));
}

void MRKOSelectedLayerColorButton::mousePressEvent(QMouseEvent *event)
{
    // No button tracking: the press itself opens or closes the popover.
    event->accept();
    showHidePopover();
}

// Neither the press nor the release reaches QAbstractButton's own handling.
void MRKOSelectedLayerColorButton::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
}

void MRKOSelectedLayerColorButton::enterEvent(QEnterEvent *)
{
    m_swatchView->setImage(m_alternateImage);
}

void MRKOSelectedLayerColorButton::leaveEvent(QEvent *)
{
    m_swatchView->setImage(m_image);
}

void MRKOSelectedLayerColorButton::showHidePopover()
{
    // A second press while the popover shows for this button only closes it.
    if (KVPopover::sharedPopover().closeForButton(this))
        return;
    runColorPopoverForView(this);
}

void MRKOSelectedLayerColorButton::prepareColorPopover()
{
    KVPopover &popover = KVPopover::sharedPopover();
    popover.setColor(effectiveColor());
    popover.setTarget(this);
    // Every colour change in the popover calls back into this button.
    popover.setAction([this](KVPopover &sender) { colorPopoverChangesAColor(sender); });
}

void MRKOSelectedLayerColorButton::runColorPopoverForView(QWidget *view)
{
    // The popover opens later, so both pointers are guarded; if the button or the anchor is
    // deleted first, nothing opens.
    QPointer<MRKOSelectedLayerColorButton> button(this);
    QPointer<QWidget> anchor(view);
    platform::DispatchQueue::main().async([button, anchor] {
        if (!button || !anchor)
            return;
        button->prepareColorPopover();
        KVPopover &popover = KVPopover::sharedPopover();
        popover.setDelegate(button, [button] {
            if (button)
                button->popoverWillClose();
        });
        // The rect is in the anchor's own coordinates, and the popover sits on its MinX edge.
        popover.showRelativeToRect(QRectF(0, 0, anchor->width(), anchor->height()), anchor, platform::RectEdge::MinX);
    });
}

void MRKOSelectedLayerColorButton::colorPopoverChangesAColor(KVPopover &popover)
{
    // Sources below 2 set the hue-wheel flag, which colorTypeAccordingRainbowMode reads.
    m_colorChangedByHueWheel = popover.colorSource() < 2;
    m_colorActionByColorButton = true;
    if (MRKODraw *canvas = m_selectedLayerControls->parentDraw())
        canvas->applySelectedLayerColor(popover.opacityColor());
    m_colorActionByColorButton = false;
}

void MRKOSelectedLayerColorButton::popoverWillClose()
{
    // Gives keyboard focus back to the text view when text is being edited.
    if (inkora::CanvasText::isTextEditing())
        inkora::CanvasText::becomeTextViewAsFirstResponder();
}

inkora::SrgbColor MRKOSelectedLayerColorButton::effectiveColor() const
{
    return m_selectedLayerControls->actualColor();
}

void MRKOSelectedLayerColorButton::updateImage()
{
    m_image = colorSwatchImage();
    m_alternateImage = colorSwatchImageMouseOn();
    // Picks the hover image while the pointer is over the button, so a refresh keeps the hover
    // look.
    m_swatchView->setImage(underMouse() ? m_alternateImage : m_image);
}

QImage MRKOSelectedLayerColorButton::colorSwatchImage() const
{
    return MRKOImageUtils::colorSwatchImageWithSize(QSizeF(kSwatchSide, kSwatchSide), effectiveColor().toQColor(),
                                                    devicePixelRatioF());
}

QImage MRKOSelectedLayerColorButton::colorSwatchImageMouseOn() const
{
    return MRKOImageUtils::colorSwatchImageOnWithSize(QSizeF(kSwatchSide, kSwatchSide), effectiveColor().toQColor(),
                                                      devicePixelRatioF());
}
