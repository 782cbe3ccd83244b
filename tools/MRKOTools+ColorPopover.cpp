/*
 * Connects a tool bar to the one shared colour popover. Opening binds the popover's target and
 * action to this tool bar and loads the current tool colour. A colour picked there flows through
 * `makeNewColor` to the colour button, touch bar, delegate and remote, and its saturation and
 * brightness are saved. The popover's callbacks hold the tool bar through QPointer, so they do
 * nothing once it is destroyed. Showing is deferred to the main queue, after the event that asked
 * for it.
 */
#include "canvas/MRKODraw.h"
#include "foundation/ActionTarget.h"
#include "foundation/FoundationShell.h"
#include "foundation/LiveSettings.h"
#include "foundation/MRKOUtils.h"
#include "foundation/NSColor+OnOffColor.h"
#include "foundation/NSEvent+MouseEvent.h"
#include "platform/Defaults.h"
#include "platform/Dispatch.h"
#include "tools/KVPopover.h"
#include "tools/MRKOColorButton.h"
#include "tools/MRKOToolColor.h"
#include "tools/MRKOTools.h"
#include "tools/MRKOToolsDelegate.h"
#include "tools/MRKOTouchBarItems.h"
#include "tools/ToolBarRemote.h"
#include "tools/ToolsShell.h"

#include <QPointer>

void MRKOTools::prepareColorPopover()
{
    setTargetOnColorPopover();
    updateColorInColorPopover();
}

void MRKOTools::setTargetOnColorPopover()
{
    KVPopover &popover = KVPopover::sharedPopover();
    popover.setTarget(this);
    QPointer<MRKOTools> self(this);
    popover.setAction([self](KVPopover &sender) {
        if (self)
            self->makeNewColor(sender.color());
    });
}

void MRKOTools::updateColorInColorPopover()
{
    KVPopover::sharedPopover().setColor(MRKOToolColor::toolColor().color());
}

void MRKOTools::runColorPopoverForView(QWidget *view)
{
    QPointer<MRKOTools> self(this);
    QPointer<QWidget> anchor(view);
    // Shown on a later turn of the main queue; if the tool bar or the anchor is gone by then,
    // nothing happens.
    platform::DispatchQueue::main().async([self, anchor] {
        if (!self || !anchor)
            return;
        self->prepareColorPopover();
        KVPopover &popover = KVPopover::sharedPopover();
        popover.setDelegate(self, [self] {
            if (self)
                self->popoverWillClose();
        });
        // The whole anchor widget is the reference rectangle, and the popover opens toward its
        // right edge.
        popover.showRelativeToRect(QRectF(0, 0, anchor->width(), anchor->height()), anchor, platform::RectEdge::MaxX);
    });
}

void MRKOTools::colorPopover(MRKOButton *sender)
{
    if (!sender)
        sender = m_customColorButton;
    KVPopover &popover = KVPopover::sharedPopover();
    // A second click while this tool bar owns the shown popover closes it, sets the button state
    // to 1, and skips `colorTypeChanged`.
    if (popover.isShown() && popover.target() == this) {
        popover.close();
        m_customColorButton->setState(1);
        return;
    }
    if (!popover.isShown()) {
        // When a popover owned by another tool bar is shown, it moves here only while
        // `m_colorType` is 1; otherwise it stays where it is.
        runColorPopoverForView(sender);
    } else if (m_colorType == 1) {
        // Another tool bar holds it: it moves here.
        popover.close();
        runColorPopoverForView(sender);
    }
    colorTypeChanged(sender);
}

void MRKOTools::makeNewColor(const inkora::SrgbColor &color)
{
    const MRKODraw *canvas = inkora::toolsShell().drawViewForMouseLocation();
    // When the canvas under the pointer is at colour type 0, the command target first steps it to
    // the next colour type.
    if (inkora::ActionTarget *target = inkora::foundationShell().commandTarget();
        target && canvas && canvas->colorType() == 0)
        target->performAction(QStringLiteral("nextColorType:"), nullptr);
    m_customColorButton->setColor(color);
    if (m_colorWheelTouchBar)
        m_colorWheelTouchBar->setColor(color);
    if (m_delegate)
        m_delegate->colorDidChanged(color);
    if (inkora::ToolBarRemote &remote = inkora::toolBarRemote(); remote.isConnected())
        remote.sendHue();
    // A drag across the wheel stores its saturation and brightness once it ends; grey tones keep the last ones.
    if (MouseEvent::isCurrentAppEventTypeDragging() || OnOffColor::monochromeType(color) != 0)
        return;
    double hue = 0;
    double saturation = 0;
    double brightness = 0;
    // The hue is discarded; only saturation and brightness are kept, both live and in the
    // settings.
    inkora::srgbToHsb(color, &hue, &saturation, &brightness);
    inkora::LiveSettings &live = inkora::liveSettings();
    live.colorWheelSaturation = saturation;
    live.colorWheelBrightness = brightness;
    platform::Defaults &defaults = MRKOUtils::userDefaults();
    defaults.setDouble(saturation, QStringLiteral("ColorWheelSaturation"));
    defaults.setDouble(brightness, QStringLiteral("ColorWheelBrightness"));
}

// Unlike `makeNewColor`, only the button and the delegate are updated: no touch bar, remote or
// saved wheel values.
void MRKOTools::colorAction(const inkora::SrgbColor &color)
{
    m_customColorButton->setColor(color);
    if (m_delegate)
        m_delegate->colorDidChanged(color);
}

void MRKOTools::closePopoverIfShown()
{
    if (KVPopover *popover = KVPopover::existingPopover(); popover && popover->isShown())
        popover->close();
}

void MRKOTools::popoverWillClose()
{
    // Closing the popover returns the keyboard to the text being edited.
    if (MRKODraw::isTextEditing())
        MRKODraw::becomeTextViewAsFirstResponder();
}
