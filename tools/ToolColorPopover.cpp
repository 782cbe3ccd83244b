#include "tools/ToolColorPopover.h"

#include "canvas/CanvasText.h"
#include "canvas/MRKODraw.h"
#include "canvas/Overlay.h"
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
#include "tools/ToolBarRemote.h"
#include "tools/ToolsShell.h"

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
    platform::DispatchQueue::main().async([self, anchor] {
        if (!self || !anchor)
            return;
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
    const MRKODraw *canvas = inkora::overlay().drawViewForMouseLocation();
    if (ActionTarget *target = foundationShell().commandTarget(); target && canvas && canvas->colorType() == 0)
        target->performAction(QStringLiteral("nextColorType:"), nullptr);
    m_tools.customColorButton()->setColor(color);
    m_tools.m_touchBar->showColor(color);
    if (MRKOToolsDelegate *delegate = m_tools.delegate())
        delegate->colorDidChanged(color);
    if (ToolBarRemote &remote = toolBarRemote(); remote.isConnected())
        remote.sendHue();
    // A drag across the wheel stores its saturation and brightness once it ends; grey tones keep the last ones.
    if (MouseEvent::isCurrentAppEventTypeDragging() || OnOffColor::monochromeType(color) != 0)
        return;
    double hue = 0;
    double saturation = 0;
    double brightness = 0;
    srgbToHsb(color, &hue, &saturation, &brightness);
    LiveSettings &live = liveSettings();
    live.colorWheelSaturation = saturation;
    live.colorWheelBrightness = brightness;
    platform::Defaults &defaults = MRKOUtils::userDefaults();
    defaults.setDouble(saturation, QStringLiteral("ColorWheelSaturation"));
    defaults.setDouble(brightness, QStringLiteral("ColorWheelBrightness"));
}

void ToolColorPopover::colorAction(const SrgbColor &color)
{
    m_tools.customColorButton()->setColor(color);
    if (MRKOToolsDelegate *delegate = m_tools.delegate())
        delegate->colorDidChanged(color);
}

void ToolColorPopover::closePopoverIfShown()
{
    if (KVPopover *popover = KVPopover::existingPopover(); popover && popover->isShown())
        popover->close();
}

void ToolColorPopover::popoverWillClose()
{
    if (inkora::CanvasText::isTextEditing())
        inkora::CanvasText::becomeTextViewAsFirstResponder();
}

} // namespace inkora
