// The commands that step or pick tools, thickness and colours, and the other handlers the shortcuts, menus, the
// remote and the tool bar's keys end in.

#include "app/ToolChoiceCommands.h"

#include "app/AppDelegate.h"
#include "app/MRKOQuickTour.h"
#include "app/MRKORecentTools.h"
#include "canvas/CanvasText.h"
#include "canvas/CanvasTracking.h"
#include "canvas/DrawingFinisher.h"
#include "canvas/Flashlight.h"
#include "canvas/MRKODraw.h"
#include "canvas/MRKOHolder.h"
#include "canvas/MRKOWindowController.h"
#include "canvas/PointerBall.h"
#include "canvas/StaticSelection.h"
#include "foundation/LiveSettings.h"
#include "foundation/MRKOUtils.h"
#include "foundation/NSColor+OnOffColor.h"
#include "platform/Alerts.h"
#include "platform/Defaults.h"
#include "platform/EventQueue.h"
#include "platform/NotificationCenter.h"
#include "tools/KVPopover.h"
#include "tools/MRKOButton.h"
#include "tools/MRKOColorButton.h"
#include "tools/MRKOColorHueController.h"
#include "tools/MRKODrawMan.h"
#include "tools/MRKOToolColor.h"
#include "tools/MRKOTools.h"

#include <array>

namespace {

constexpr double kMonochromeSaturation = 0.001;

// Shows the ball only when all three hold: it is hidden, the pointer is inside the canvas, and the
// canvas should draw. It then shows both the ball and the big ball.
void showColorBallIfHiddenForDrawView(MRKODraw &canvas)
{
    // A colour chosen by key shows on the ball at once, also where the ball had been hidden.
    if (canvas.pointerBall().ballIsHidden() && canvas.tracking().isMouseIn() && canvas.shouldDraw()) {
        canvas.showBall();
        canvas.pointerBall().showBigBall();
    }
}

} // namespace

namespace inkora {

ToolChoiceCommands::ToolChoiceCommands(AppDelegate &app) : m_app(app) {}

ToolChoiceCommands::~ToolChoiceCommands() = default;

void ToolChoiceCommands::registerToolCommandActions()
{
    // Each action name is bound to the AppDelegate member given with it, called through the
    // reference. So these commands go through the delegate, not straight to this object.
    const auto bind = [this](const char *action, void (AppDelegate::*handler)(const platform::Event *)) {
        m_app.setActionHandler(QLatin1String(action),
                               [this, handler](const platform::Event *event) { (m_app.*handler)(event); });
    };
    bind("nextTool:", &AppDelegate::nextTool);
    bind("brushToolWithEvent:", &AppDelegate::brushToolWithEvent);
    bind("arrowToolWithEvent:", &AppDelegate::arrowToolWithEvent);
    bind("rectangleToolWithEvent:", &AppDelegate::rectangleToolWithEvent);
    bind("textToolWithEvent:", &AppDelegate::textToolWithEvent);
    bind("nextThickness:", &AppDelegate::nextThickness);
    bind("prevThickness:", &AppDelegate::prevThickness);
    bind("nextColorType:", &AppDelegate::nextColorType);
    bind("blackAndWhiteWithEvent:", &AppDelegate::blackAndWhiteWithEvent);
    // One action per hue index, numbered from 1. Index 0 is "color1WithEvent:", and the last is
    // "color<kCount>WithEvent:". Unlike the bound names, these call this object directly and then
    // flash the status item themselves.
    for (quint64 i = 0; i < MRKOColorHueController::kCount; ++i) {
        m_app.setActionHandler(QStringLiteral("color%1WithEvent:").arg(i + 1), [this, i](const platform::Event *event) {
            colorByShortCutWithColorHueIndex(i);
            m_app.highlightStatusBarButtonWithEvent(event);
        });
    }
    bind("showHideToolbar:", &AppDelegate::showHideToolbar);
    bind("repeatLastAction:", &AppDelegate::repeatLastAction);
    bind("levelUpWithEvent:", &AppDelegate::levelUpWithEvent);
    bind("levelDownWithEvent:", &AppDelegate::levelDownWithEvent);
    bind("semiTansparentWithEvent:", &AppDelegate::semiTansparentWithEvent);
}

// If the tour is shown but has no demo canvas, this falls back to the canvas under the pointer.
MRKODraw *ToolChoiceCommands::drawViewForMouseLocationRespectingQuickTour() const
{
    // The quick tour's demo canvas takes the commands while the tour is shown.
    if (AppDelegate::quickTourIsShown()) {
        if (MRKODraw *demo = MRKOQuickTour::sharedQuickTour().drawMan())
            return demo;
    }
    return m_app.drawViewForMouseLocation();
}

// ---------------------------------------------------------------------------------------------------------------
// Tools

void ToolChoiceCommands::nextTool(const platform::Event *sender)
{
    MRKOTools *toolBar = m_app.activeToolBar();
    if (toolBar) {
        // With recent tools wanted, the recent tool is chosen. Otherwise the next one comes from
        // (toolType + 1) & 3, which wraps within 0 to 3: 3 gives 0, and a group's other tool such
        // as 5 gives 6 & 3 = 2. The status item flashes even when there is no tool bar.
        if (MRKORecentTools::wantsRecentTools()) {
            toolBar->changeToolForced(MRKORecentTools::recentTools().recentTool(), false);
        } else if (const MRKODraw *canvas = m_app.activeDrawView()) {
            toolBar->changeToolForced((canvas->toolType() + 1) & 3, false);
        }
    }
    m_app.highlightStatusBarButtonWithEvent(sender);
}

void ToolChoiceCommands::selectToolFromGroup(quint64 plain, quint64 other, const platform::Event *sender)
{
    MRKOTools *toolBar = m_app.activeToolBar();
    const MRKODraw *canvas = m_app.activeDrawView();
    if (toolBar && canvas) {
        // Pressed again on its group, the command gives the group's other tool.
        const quint64 toolType = canvas->toolType() == plain ? other : plain;
        MRKOButton *selected = toolBar->currentToolSelected();
        // The forced flag is true only when the selected button is the plain tool's own button.
        // Example for brush (0, 4): tool 0 gives 4, and any other tool gives 0.
        toolBar->changeToolForced(toolType, selected && selected == toolBar->toolButtonWithType(plain));
    }
    m_app.highlightStatusBarButtonWithEvent(sender);
}

void ToolChoiceCommands::brushToolWithEvent(const platform::Event *sender)
{
    // Groups pair each plain tool with its other tool at plain + 4: brush 0/4, arrow 1/5,
    // rectangle 2/6.
    selectToolFromGroup(0, 4, sender);
}

void ToolChoiceCommands::arrowToolWithEvent(const platform::Event *sender)
{
    selectToolFromGroup(1, 5, sender);
}

void ToolChoiceCommands::rectangleToolWithEvent(const platform::Event *sender)
{
    selectToolFromGroup(2, 6, sender);
}

void ToolChoiceCommands::textToolWithEvent(const platform::Event *sender)
{
    // Text has no group, so it always selects tool 3.
    if (MRKOTools *toolBar = m_app.activeToolBar())
        toolBar->changeToolForced(3, false);
    m_app.highlightStatusBarButtonWithEvent(sender);
}

void ToolChoiceCommands::selectToolWithSectionIndex(quint64 index)
{
    static constexpr std::array<void (AppDelegate::*)(const platform::Event *), 4> kCommands = {
        &AppDelegate::brushToolWithEvent, &AppDelegate::arrowToolWithEvent, &AppDelegate::rectangleToolWithEvent,
        &AppDelegate::textToolWithEvent};
    (m_app.*kCommands[index & 3])(platform::EventQueue::shared().currentEvent());
}

// ---------------------------------------------------------------------------------------------------------------
// Thickness and colour

void ToolChoiceCommands::nextThickness(const platform::Event *sender)
{
    // Over a canvas, the flashlight takes the step first. If it changed its thickness, the command
    // ends with no tool change and no flash.
    if (MRKODraw *canvas = m_app.drawViewForMouseLocation();
        canvas && canvas->flashlight().increaseFlashlightThickness())
        return;
    MRKOTools *toolBar = m_app.activeToolBar();
    if (const MRKODraw *active = m_app.activeDrawView(); toolBar && active)
        toolBar->changeThickness((active->thickness() + 1) % 6);
    m_app.highlightStatusBarButtonWithEvent(sender);
}

void ToolChoiceCommands::prevThickness(const platform::Event *sender)
{
    if (MRKODraw *canvas = m_app.drawViewForMouseLocation();
        canvas && canvas->flashlight().decreaseFlashlightThickness())
        return;
    MRKOTools *toolBar = m_app.activeToolBar();
    if (const MRKODraw *active = m_app.activeDrawView(); toolBar && active)
        toolBar->changeThickness(active->thickness() < 1 ? 5 : active->thickness() - 1);
    m_app.highlightStatusBarButtonWithEvent(sender);
}

void ToolChoiceCommands::nextColorType(const platform::Event *sender)
{
    MRKOTools *toolBar = m_app.activeToolBar();
    if (const MRKODraw *active = m_app.activeDrawView(); toolBar && active)
        toolBar->changeColorType(~quint64(active->colorType()) & 1);
    m_app.highlightStatusBarButtonWithEvent(sender);
}

void ToolChoiceCommands::colorByShortCutWithColorHueIndex(quint64 index)
{
    // The precedence is text being edited, then a canvas with a static selection, then the canvas
    // itself. The two earlier cases return before the ball is shown. Flashing is left to the
    // registered handler.
    MRKODraw *canvas = drawViewForMouseLocationRespectingQuickTour();
    if (!canvas)
        return;
    const inkora::LiveSettings &live = inkora::liveSettings();
    // A valid own colour for the index wins over the rainbow colour built from the hue with the
    // live wheel saturation and brightness.
    const inkora::SrgbColor own = MRKOColorHueController::sharedHueController().colorWithColorHueIndex(index);
    const double hue = MRKOColorHueController::hueWithColorHueIndex(index);
    const inkora::SrgbColor hueColor =
        OnOffColor::rainbowColorWithHueSaturationBrightness(hue, live.colorWheelSaturation, live.colorWheelBrightness);
    if (inkora::CanvasText::isTextEditing()) {
        canvas->applyTextColor(own.isValid() ? own : hueColor);
        return;
    }
    if (MRKODraw *selected = m_app.drawViewWithStaticSelection()) {
        selected->applySelectedLayerColor(own.isValid() ? own : hueColor);
        return;
    }
    if (own.isValid()) {
        // A rainbow canvas is switched to type 1 first. The null sender keeps nextColorType from
        // flashing, and it acts on the active canvas's tool bar, not necessarily on this canvas.
        if (canvas->colorType() == 0)
            nextColorType(nullptr);
        canvas->applyColor(own);
    } else if (canvas->colorType() == 1 && OnOffColor::monochromeType(MRKOToolColor::toolColor().color()) != 0) {
        canvas->applyColor(hueColor);
    } else {
        canvas->applyHue(hue);
    }
    showColorBallIfHiddenForDrawView(*canvas);
}

void ToolChoiceCommands::blackAndWhiteWithEvent(const platform::Event *sender)
{
    MRKODraw *canvas = drawViewForMouseLocationRespectingQuickTour();
    if (!canvas)
        return;
    const bool editing = inkora::CanvasText::isTextEditing();
    const bool wasRainbow = canvas->colorType() == 0;
    // Leaving rainbow happens before the tool colour is read below, so the reference is the colour
    // after the switch.
    if (!editing && wasRainbow)
        nextColorType(nullptr);
    const inkora::SrgbColor reference = editing ? canvas->currentTextColor() : MRKOToolColor::toolColor().color();
    double hue = 0;
    double saturation = 0;
    double brightness = 0;
    inkora::srgbToHsb(reference, &hue, &saturation, &brightness);
    // Only text being edited or a canvas already in type 1 has its monochrome type consulted.
    // Coming from rainbow counts as type 0.
    const MRKOMonochromeType monochrome =
        editing || !wasRainbow ? OnOffColor::monochromeType(reference) : MRKOMonochromeType(0);
    // Both colours keep the reference's hue. White has brightness 1, and black has brightness
    // kMonochromeSaturation.
    const inkora::SrgbColor white = inkora::srgbColorWithHsb(hue, kMonochromeSaturation, 1.0, 1.0);
    const inkora::SrgbColor black = inkora::srgbColorWithHsb(hue, kMonochromeSaturation, kMonochromeSaturation, 1.0);
    inkora::LiveSettings &live = inkora::liveSettings();
    bool chooseWhite = false;
    // Type 2 gives white and type 1 gives black. Otherwise the stored setting decides: 1 gives
    // white, and any other value gives black.
    if (monochrome == 2)
        chooseWhite = true;
    else if (monochrome == 1)
        chooseWhite = false;
    else
        chooseWhite = live.blackAndWhite == 1;
    // A monochrome reference stores its choice (white 1, black 2). Otherwise a stored 1 stays, and
    // any other value becomes 2. For example, a stored 0 picks black and is saved as 2.
    if (monochrome != 0)
        live.blackAndWhite = chooseWhite ? 1 : 2;
    else if (live.blackAndWhite != 1)
        live.blackAndWhite = 2;
    const inkora::SrgbColor choice = chooseWhite ? white : black;
    if (editing) {
        canvas->applyTextColorForceCustom(choice);
    } else {
        canvas->applyColor(choice);
        showColorBallIfHiddenForDrawView(*canvas);
    }
    // The setting is saved and synchronized on every use. When there is no canvas, the early
    // return skips both the save and the flash.
    platform::Defaults &defaults = MRKOUtils::userDefaults();
    defaults.setInteger(live.blackAndWhite, QStringLiteral("BlackAndWhite"));
    defaults.synchronize();
    m_app.highlightStatusBarButtonWithEvent(sender);
}

// ---------------------------------------------------------------------------------------------------------------
// Other commands

void ToolChoiceCommands::repeatLastAction(const platform::Event *)
{
    // The sender is ignored, so this command never flashes the status item.
    repeatLayer();
}

void ToolChoiceCommands::repeatLayer()
{
    const MRKOHolder &holder = MRKOHolder::sharedHolder();
    // Repeats the holder's layer on the holder's canvas. With no canvas held, it beeps.
    if (MRKODraw *canvas = holder.draw())
        canvas->finishing().repeatLayer(holder.layer());
    else
        platform::beep();
}

void ToolChoiceCommands::moveSelectedLayer(bool up, const platform::Event *sender)
{
    MRKODraw *canvas = drawViewForMouseLocationRespectingQuickTour();
    bool moved = false;
    // Moves only a static selection layer, or while text is edited. The item flashes only when a
    // layer moved; otherwise it beeps.
    if (canvas && (canvas->hasStaticSelectionLayer() || inkora::CanvasText::isTextEditing()))
        moved = up ? canvas->staticSelection().moveStaticSelectionLayerUp()
                   : canvas->staticSelection().moveStaticSelectionLayerDown();
    if (moved)
        m_app.highlightStatusBarButtonWithEvent(sender);
    else
        platform::beep();
}

void ToolChoiceCommands::levelUpWithEvent(const platform::Event *sender)
{
    moveSelectedLayer(true, sender);
}

void ToolChoiceCommands::levelDownWithEvent(const platform::Event *sender)
{
    moveSelectedLayer(false, sender);
}

void ToolChoiceCommands::colorPickerWithEvent(const platform::Event *)
{
    KVPopover &popover = KVPopover::sharedPopover();
    // A second press while the picker is active ends it, and nothing else happens.
    if (popover.isPicker()) {
        popover.killPicker();
        return;
    }
    // A global shortcut comes without a current event; the colour ball must leave the pointer all the same, or the
    // loupe samples it.
    const platform::Event *current = platform::EventQueue::shared().currentEvent();
    if (MRKODraw *canvas = m_app.drawViewForMouseLocation())
        canvas->mouseExited(current ? *current : platform::Event{});
    // The popover is prepared only when it is not already shown. A static selection's preparation
    // is used before the tool bar's.
    if (!popover.isShown()) {
        if (MRKODraw *selected = m_app.drawViewWithStaticSelection())
            selected->staticSelection().prepareColorPopoverForStaticSelection();
        else if (MRKOTools *toolBar = m_app.activeToolBar())
            toolBar->prepareColorPopover();
    }
    popover.activateColorPicker();
}

void ToolChoiceCommands::colorWheelWithEvent(const platform::Event *sender)
{
    // A canvas with a static selection opens its own popover. Otherwise the tool bar opens it at
    // its custom colour button.
    if (MRKODraw *selected = m_app.drawViewWithStaticSelection())
        selected->staticSelection().openColorPopoverForStaticSelection();
    else if (MRKOTools *toolBar = m_app.activeToolBar())
        toolBar->colorPopover(toolBar->customColorButton());
    m_app.highlightStatusBarButtonWithEvent(sender);
}

void ToolChoiceCommands::semiTansparentWithEvent(const platform::Event *sender)
{
    inkora::LiveSettings &live = inkora::liveSettings();
    // Toggles the setting, stores it as 1 or 0, synchronizes, then posts the update notification.
    live.needSemitransparent = !live.needSemitransparent;
    platform::Defaults &defaults = MRKOUtils::userDefaults();
    defaults.setInteger(live.needSemitransparent ? 1 : 0, QStringLiteral("SemitransparentDrawingKey"));
    defaults.synchronize();
    platform::NotificationCenter::defaultCenter().post(QStringLiteral("MRKOUpdateSemiTransparentNotification"));
    m_app.highlightStatusBarButtonWithEvent(sender);
}

} // namespace inkora
