/*
 * Connects one tool bar to the single shared colour popover. colorPopover, the custom colour
 * button's action, either closes the popover, opens it here, or moves it here from another tool
 * bar. Opening goes through the main queue and first points the popover's target and action at
 * this tool bar and loads the current tool colour. Picked colours come back through makeNewColor,
 * which updates the custom button, the touch strip, the delegate and the wheel's kept colour.
 * showOverlayColor pushes overlay changes the other way, into a popover that is open for this tool
 * bar.
 */
#include "tools/ToolColorPopover.h"

#include "canvas/CanvasText.h"
#include "canvas/MRKODraw.h"
#include "canvas/Overlay.h"
#include "platform/Dispatch.h"
#include "tools/KVPopover.h"
#include "tools/MRKOColorButton.h"
#include "tools/MRKOColorType.h"
#include "tools/MRKOToolColor.h"
#include "tools/MRKOTools.h"
#include "tools/MRKOToolsDelegate.h"

#include <QPointer>

namespace inkora {

ToolColorPopover::ToolColorPopover(MRKOTools &tools) : m_tools(tools) {}

void ToolColorPopover::prepareColorPopover()
{
    setTargetOnColorPopover();
    updateColorInColorPopover();
}

void ToolColorPopover::setTargetOnColorPopover()
{
    KVPopover &popover = KVPopover::sharedPopover();
    popover.setTarget(&m_tools);
    // Held weakly, so a pick that arrives after the tool bar is gone does nothing.
    QPointer<MRKOTools> self(&m_tools);
    popover.setAction([self](KVPopover &sender) {
        if (self)
            self->makeNewColor(sender.color());
    });
}

void ToolColorPopover::updateColorInColorPopover()
{
    KVPopover::sharedPopover().setColor(MRKOToolColor::toolColor().color());
}

void ToolColorPopover::runColorPopoverForView(QWidget *view)
{
    QPointer<MRKOTools> self(&m_tools);
    QPointer<QWidget> anchor(view);
    // The block runs later, so both the tool bar and the anchor view are checked again; if either
    // was destroyed in between, nothing opens.
    platform::DispatchQueue::main().async([self, anchor] {
        if (!self || !anchor)
            return;
        // Target, action and colour are set before showing, so the popover opens already holding
        // this tool bar's colour.
        self->prepareColorPopover();
        KVPopover &popover = KVPopover::sharedPopover();
        popover.setDelegate(self, [self] {
            if (self)
                self->popoverWillClose();
        });
        popover.showRelativeToRect(QRectF(0, 0, anchor->width(), anchor->height()), anchor, platform::RectEdge::MaxX);
    });
}

void ToolColorPopover::colorPopover(MRKOButton *sender)
{
    if (!sender)
        sender = m_tools.customColorButton();
    KVPopover &popover = KVPopover::sharedPopover();
    // Clicking while the popover is open for this tool bar only closes it and leaves the colour
    // type alone. If the popover is closed, it opens here. If it is open for another tool bar, it
    // moves here only when this bar's colour type is 1, the custom one. In every case that does
    // not close it, colorTypeChanged then runs with the sender.
    if (popover.isShown() && popover.target() == &m_tools) {
        popover.close();
        m_tools.customColorButton()->setState(1);
        return;
    }
    if (!popover.isShown()) {
        runColorPopoverForView(sender);
    } else if (m_tools.colorType() == 1) {
        // Another tool bar holds it: it moves here.
        popover.close();
        runColorPopoverForView(sender);
    }
    m_tools.colorTypeChanged(sender);
}

void ToolColorPopover::makeNewColor(const SrgbColor &color)
{
    // A colour picked over a rainbow canvas chooses the custom colour first.
    if (const MRKODraw *canvas = overlay().drawViewForMouseLocation(); canvas && canvas->colorType() == 0)
        m_tools.changeColorType(MRKOColorTypeCustom);
    // When the colour type switches, it does so before the button, the strip and the delegate
    // receive the colour.
    m_tools.customColorButton()->setColor(color);
    m_tools.m_touchBar->showColor(color);
    if (MRKOToolsDelegate *delegate = m_tools.delegate())
        delegate->colorDidChanged(color);
    Overlay::keepForColorWheel(color);
}

void ToolColorPopover::colorAction(const SrgbColor &color)
{
    // Like makeNewColor, but without the rainbow check, the touch strip or the colour kept for the
    // wheel.
    m_tools.customColorButton()->setColor(color);
    if (MRKOToolsDelegate *delegate = m_tools.delegate())
        delegate->colorDidChanged(color);
}

void ToolColorPopover::showOverlayColor()
{
    m_tools.updateCustomColorButtonsIfNeeded();
    // An open popover of this tool bar shows the colour now in use.
    KVPopover *popover = KVPopover::existingPopover();
    // existingPopover may give null, and then there is nothing to update; the colour is pushed
    // only while this bar's colour type is 1.
    if (!popover || !popover->isShown() || popover->target() != &m_tools || m_tools.colorType() != 1)
        return;
    // Compared first, so an unchanged colour is not set again.
    if (const SrgbColor color = MRKOToolColor::toolColor().color(); popover->color() != color)
        popover->setColor(color);
}

void ToolColorPopover::closePopoverIfShown()
{
    if (KVPopover *popover = KVPopover::existingPopover(); popover && popover->isShown())
        popover->close();
}

void ToolColorPopover::popoverWillClose()
{
    // If text was being edited, the text view takes the keyboard back once the popover goes.
    if (inkora::CanvasText::isTextEditing())
        inkora::CanvasText::becomeTextViewAsFirstResponder();
}

} // namespace inkora
