// The commands that step or pick tools, thickness and colours, and the other handlers the shortcuts, menus, the
// remote and the tool bar's keys end in.

#include "app/AppDelegate.h"
#include "app/MRKOQuickTour.h"
#include "app/MRKORecentTools.h"
#include "canvas/MRKODraw.h"
#include "canvas/MRKOHolder.h"
#include "canvas/MRKOWindowController.h"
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

// Used as the saturation of both colours that blackAndWhiteWithEvent builds, and as its black's
// brightness; its white gets brightness 1.0 instead.
constexpr double kMonochromeSaturation = 0.001;

// Shows the ball and the big ball only when all three hold: the ball is hidden, the pointer is
// over this canvas and the canvas should draw; otherwise nothing changes.
void showColorBallIfHiddenForDrawView(MRKODraw &canvas)
{
    // A colour chosen by key shows on the ball at once, also where the ball had been hidden.
    if (canvas.ballIsHidden() && canvas.isMouseIn() && canvas.shouldDraw()) {
        canvas.showBall();
        canvas.showBigBall();
    }
}

} // namespace

// Fills the delegate's action table with the selector texts that the shortcuts, menus and remote
// send. setActionHandler replaces any entry under the same text, so a later registration of one of
// these names wins.
void AppDelegate::registerToolCommandActions()
{
    const auto bind = [this](const char *action, void (AppDelegate::*handler)(const platform::Event *)) {
        setActionHandler(QLatin1String(action),
                         [this, handler](const platform::Event *event) { (this->*handler)(event); });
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
    // One command per hue slot, with one-based names: i = 0 gives "color1WithEvent:" and hue index
    // 0, so the last name ends in kCount.
    for (quint64 i = 0; i < MRKOColorHueController::kCount; ++i) {
        setActionHandler(QStringLiteral("color%1WithEvent:").arg(i + 1), [this, i](const platform::Event *event) {
            colorByShortCutWithColorHueIndex(i);
            highlightStatusBarButtonWithEvent(event);
        });
    }
    bind("showHideToolbar:", &AppDelegate::showHideToolbar);
    bind("repeatLastAction:", &AppDelegate::repeatLastAction);
    bind("levelUpWithEvent:", &AppDelegate::levelUpWithEvent);
    bind("levelDownWithEvent:", &AppDelegate::levelDownWithEvent);
    bind("semiTansparentWithEvent:", &AppDelegate::semiTansparentWithEvent);
}

// Falls back to the canvas under the pointer when the tour is not shown or its demo canvas is
// null, and can still return null.
MRKODraw *AppDelegate::drawViewForMouseLocationRespectingQuickTour() const
{
    // The quick tour's demo canvas takes the commands while the tour is shown.
    if (quickTourIsShown()) {
        if (MRKODraw *demo = MRKOQuickTour::sharedQuickTour().drawMan())
            return demo;
    }
    return drawViewForMouseLocation();
}

// ---------------------------------------------------------------------------------------------------------------
// Tools

void AppDelegate::nextTool(const platform::Event *sender)
{
    MRKOTools *toolBar = activeToolBar();
    if (toolBar) {
        // With recent tools wanted, the bar switches to the tool the recent-tools list returns
        // instead of the next one in order.
        if (MRKORecentTools::wantsRecentTools()) {
            toolBar->changeToolForced(MRKORecentTools::recentTools().recentTool(), false);
        } else if (const MRKODraw *canvas = activeDrawView()) {
            // The & 3 keeps the result among tools 0 to 3. For example, 3 + 1 = 4 gives 0, and the
            // paired tools step back in as well: 4 gives 1, 5 gives 2 and 6 gives 3.
            toolBar->changeToolForced((canvas->toolType() + 1) & 3, false);
        }
    }
    highlightStatusBarButtonWithEvent(sender);
}

// Needs both a tool bar and an active canvas; with either missing, only the highlight runs. For
// the brush group (0, 4), tool 0 gives 4, and any other tool, 4 included, gives 0.
void AppDelegate::selectToolFromGroup(quint64 plain, quint64 other, const platform::Event *sender)
{
    MRKOTools *toolBar = activeToolBar();
    const MRKODraw *canvas = activeDrawView();
    if (toolBar && canvas) {
        // Pressed again on its group, the command gives the group's other tool.
        const quint64 toolType = canvas->toolType() == plain ? other : plain;
        MRKOButton *selected = toolBar->currentToolSelected();
        // Forced only when the button selected on the bar is the plain tool's own button; a null
        // selection passes false.
        toolBar->changeToolForced(toolType, selected && selected == toolBar->toolButtonWithType(plain));
    }
    highlightStatusBarButtonWithEvent(sender);
}

// Uses the group rule of selectToolFromGroup for tools 0 and 4; the arrow and rectangle commands
// do the same for 1 and 5 and for 2 and 6.
void AppDelegate::brushToolWithEvent(const platform::Event *sender)
{
    selectToolFromGroup(0, 4, sender);
}

void AppDelegate::arrowToolWithEvent(const platform::Event *sender)
{
    selectToolFromGroup(1, 5, sender);
}

void AppDelegate::rectangleToolWithEvent(const platform::Event *sender)
{
    selectToolFromGroup(2, 6, sender);
}

// Text has no pair: it always asks for tool 3, never forced, so pressing it again keeps tool 3.
void AppDelegate::textToolWithEvent(const platform::Event *sender)
{
    if (MRKOTools *toolBar = activeToolBar())
        toolBar->changeToolForced(3, false);
    highlightStatusBarButtonWithEvent(sender);
}

// Maps a section index onto the four commands; the & 3 wraps any index, so 5 gives 1, the arrow
// command. The queue's current event is passed as the sender.
void AppDelegate::selectToolWithSectionIndex(quint64 index)
{
    static constexpr std::array<void (AppDelegate::*)(const platform::Event *), 4> kCommands = {
        &AppDelegate::brushToolWithEvent, &AppDelegate::arrowToolWithEvent, &AppDelegate::rectangleToolWithEvent,
        &AppDelegate::textToolWithEvent};
    (this->*kCommands[index & 3])(platform::EventQueue::shared().currentEvent());
}

// ---------------------------------------------------------------------------------------------------------------
// Thickness and colour

void AppDelegate::nextThickness(const platform::Event *sender)
{
    // The canvas under the pointer goes first. When it widens its flashlight, the command ends
    // there, with no thickness change and no highlight.
    if (MRKODraw *canvas = drawViewForMouseLocation(); canvas && canvas->increaseFlashlightThickness())
        return;
    MRKOTools *toolBar = activeToolBar();
    if (const MRKODraw *active = activeDrawView(); toolBar && active)
        toolBar->changeThickness((active->thickness() + 1) % 6);
    highlightStatusBarButtonWithEvent(sender);
}

void AppDelegate::prevThickness(const platform::Event *sender)
{
    if (MRKODraw *canvas = drawViewForMouseLocation(); canvas && canvas->decreaseFlashlightThickness())
        return;
    MRKOTools *toolBar = activeToolBar();
    if (const MRKODraw *active = activeDrawView(); toolBar && active)
        toolBar->changeThickness(active->thickness() < 1 ? 5 : active->thickness() - 1);
    highlightStatusBarButtonWithEvent(sender);
}

void AppDelegate::nextColorType(const platform::Event *sender)
{
    MRKOTools *toolBar = activeToolBar();
    if (const MRKODraw *active = activeDrawView(); toolBar && active)
        toolBar->changeColorType(~quint64(active->colorType()) & 1);
    highlightStatusBarButtonWithEvent(sender);
}

// Colours one target, tried in order: the edited text, then a static selection, then the tool
// colour; the first target found takes the colour. The slot's own colour is used when valid;
// otherwise the rainbow colour at the slot's hue, with the live wheel saturation and brightness.
// Without a canvas nothing happens.
void AppDelegate::colorByShortCutWithColorHueIndex(quint64 index)
{
    MRKODraw *canvas = drawViewForMouseLocationRespectingQuickTour();
    if (!canvas)
        return;
    const inkora::LiveSettings &live = inkora::liveSettings();
    const inkora::SrgbColor own = MRKOColorHueController::sharedHueController().colorWithColorHueIndex(index);
    const double hue = MRKOColorHueController::hueWithColorHueIndex(index);
    const inkora::SrgbColor hueColor =
        OnOffColor::rainbowColorWithHueSaturationBrightness(hue, live.colorWheelSaturation, live.colorWheelBrightness);
    if (MRKODraw::isTextEditing()) {
        canvas->applyTextColor(own.isValid() ? own : hueColor);
        return;
    }
    if (MRKODraw *selected = drawViewWithStaticSelection()) {
        selected->applySelectedLayerColor(own.isValid() ? own : hueColor);
        return;
    }
    if (own.isValid()) {
        // An own colour needs colour type 1, so from type 0 the type is flipped first, with a null
        // sender.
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

// Sets black or white on the edited text or on the tool colour, records the choice in
// live.blackAndWhite and stores it under BlackAndWhite. Monochrome type 2 picks white and stores
// 1, and type 1 picks black and stores 2. Type 0 follows the stored value: 1 picks white and keeps
// 1, and anything else picks black and stores 2.
void AppDelegate::blackAndWhiteWithEvent(const platform::Event *sender)
{
    MRKODraw *canvas = drawViewForMouseLocationRespectingQuickTour();
    if (!canvas)
        return;
    const bool editing = MRKODraw::isTextEditing();
    const bool wasRainbow = canvas->colorType() == 0;
    // A rainbow tool colour is switched to the other colour type first, before the tool colour is
    // read below.
    if (!editing && wasRainbow)
        nextColorType(nullptr);
    const inkora::SrgbColor reference = editing ? canvas->currentTextColor() : MRKOToolColor::toolColor().color();
    double hue = 0;
    double saturation = 0;
    double brightness = 0;
    inkora::srgbToHsb(reference, &hue, &saturation, &brightness);
    const MRKOMonochromeType monochrome =
        editing || !wasRainbow ? OnOffColor::monochromeType(reference) : MRKOMonochromeType(0);
    const inkora::SrgbColor white = inkora::srgbColorWithHsb(hue, kMonochromeSaturation, 1.0, 1.0);
    const inkora::SrgbColor black = inkora::srgbColorWithHsb(hue, kMonochromeSaturation, kMonochromeSaturation, 1.0);
    inkora::LiveSettings &live = inkora::liveSettings();
    bool chooseWhite = false;
    if (monochrome == 2)
        chooseWhite = true;
    else if (monochrome == 1)
        chooseWhite = false;
    else
        chooseWhite = live.blackAndWhite == 1;
    if (monochrome != 0)
        live.blackAndWhite = chooseWhite ? 1 : 2;
    else if (live.blackAndWhite != 1)
        live.blackAndWhite = 2;
    const inkora::SrgbColor choice = chooseWhite ? white : black;
    if (editing) {
        // Text takes the colour as a forced custom one; the ball is only touched on the tool path.
        canvas->applyTextColorForceCustom(choice);
    } else {
        canvas->applyColor(choice);
        showColorBallIfHiddenForDrawView(*canvas);
    }
    platform::Defaults &defaults = MRKOUtils::userDefaults();
    defaults.setInteger(live.blackAndWhite, QStringLiteral("BlackAndWhite"));
    defaults.synchronize();
    highlightStatusBarButtonWithEvent(sender);
}

// ---------------------------------------------------------------------------------------------------------------
// Other commands

void AppDelegate::repeatLastAction(const platform::Event *)
{
    repeatLayer();
}

// Beeps when the holder has no canvas; otherwise the holder's layer is repeated on the holder's
// canvas.
void AppDelegate::repeatLayer()
{
    const MRKOHolder &holder = MRKOHolder::sharedHolder();
    if (MRKODraw *canvas = holder.draw())
        canvas->repeatLayer(holder.layer());
    else
        platform::beep();
}

// A move needs a canvas that has a static selection layer or is editing text. With no canvas, no
// selection or a move that returns false, the command beeps instead of highlighting.
void AppDelegate::moveSelectedLayer(bool up, const platform::Event *sender)
{
    MRKODraw *canvas = drawViewForMouseLocationRespectingQuickTour();
    bool moved = false;
    if (canvas && (canvas->hasStaticSelectionLayer() || MRKODraw::isTextEditing()))
        moved = up ? canvas->moveStaticSelectionLayerUp() : canvas->moveStaticSelectionLayerDown();
    if (moved)
        highlightStatusBarButtonWithEvent(sender);
    else
        platform::beep();
}

void AppDelegate::levelUpWithEvent(const platform::Event *sender)
{
    moveSelectedLayer(true, sender);
}

void AppDelegate::levelDownWithEvent(const platform::Event *sender)
{
    moveSelectedLayer(false, sender);
}

// Acts as a toggle: a running picker is stopped and nothing else happens.
void AppDelegate::colorPickerWithEvent(const platform::Event *)
{
    KVPopover &popover = KVPopover::sharedPopover();
    if (popover.isPicker()) {
        popover.killPicker();
        return;
    }
    // A global shortcut comes without a current event; the colour ball must leave the pointer all the same, or the
    // loupe samples it.
    const platform::Event *current = platform::EventQueue::shared().currentEvent();
    if (MRKODraw *canvas = drawViewForMouseLocation())
        canvas->mouseExited(current ? *current : platform::Event{});
    // The popover is prepared only when it is not shown yet: for a static selection if there is
    // one, otherwise for the tool bar.
    if (!popover.isShown()) {
        if (MRKODraw *selected = drawViewWithStaticSelection())
            selected->prepareColorPopoverForStaticSelection();
        else if (MRKOTools *toolBar = activeToolBar())
            toolBar->prepareColorPopover();
    }
    popover.activateColorPicker();
}

// Opens the colour popover for a static selection if there is one, otherwise from the tool bar's
// custom colour button; the highlight runs in every case.
void AppDelegate::colorWheelWithEvent(const platform::Event *sender)
{
    if (MRKODraw *selected = drawViewWithStaticSelection())
        selected->openColorPopoverForStaticSelection();
    else if (MRKOTools *toolBar = activeToolBar())
        toolBar->colorPopover(toolBar->customColorButton());
    highlightStatusBarButtonWithEvent(sender);
}

void AppDelegate::semiTansparentWithEvent(const platform::Event *sender)
{
    inkora::LiveSettings &live = inkora::liveSettings();
    // The live setting flips before the store and the notification, so observers of the
    // notification read the new value from it; the store keeps it as 1 or 0.
    live.needSemitransparent = !live.needSemitransparent;
    platform::Defaults &defaults = MRKOUtils::userDefaults();
    defaults.setInteger(live.needSemitransparent ? 1 : 0, QStringLiteral("SemitransparentDrawingKey"));
    defaults.synchronize();
    platform::NotificationCenter::defaultCenter().post(QStringLiteral("MRKOUpdateSemiTransparentNotification"));
    highlightStatusBarButtonWithEvent(sender);
}
