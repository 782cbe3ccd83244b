/*
 * Builds the floating tool bar: a fixed 60 by 446 point pane of buttons inside a split view, with
 * an options side panel that is attached to the split view only while open. A button press, or a
 * command from a shortcut or the remote, goes to an action handler. The handler stores the value
 * in the user defaults, updates the buttons and touch strip through a display setter, and then
 * tells the delegate. The display setters keep the shared state in m_toolType, m_colorType and
 * m_dissolveMode, which the overlay connections compare against so that echoes are ignored. The
 * constructor's order matters: the buttons exist before they are connected, and the options
 * controller exists before setUpView uses it.
 */
#include "tools/MRKOTools.h"

#include "canvas/MRKODraw.h"
#include "canvas/MRKOHolder.h"
#include "canvas/MRKOPreventOrderingView.h"
#include "canvas/Overlay.h"
#include "foundation/ActionTarget.h"
#include "foundation/FoundationShell.h"
#include "foundation/LiveSettings.h"
#include "foundation/MRKOUtils.h"
#include "foundation/NSColor+OnOffColor.h"
#include "foundation/NSEvent+MouseEvent.h"
#include "foundation/SharedUndo.h"
#include "platform/Animation.h"
#include "platform/Defaults.h"
#include "platform/Dispatch.h"
#include "platform/ImageLoader.h"
#include "platform/Layer.h"
#include "platform/LayerWidget.h"
#include "platform/Screens.h"
#include "platform/Transaction.h"
#include "platform/UndoManager.h"
#include "settings/MRKOOptionsController.h"
#include "settings/MRKOPrefOpacityButton.h"
#include "settings/OptionsSidebar.h"
#include "tools/MRKOColorButton.h"
#include "tools/MRKOSmallButton.h"
#include "tools/MRKOSmallToggleButton.h"
#include "tools/MRKOThicknessButton.h"
#include "tools/MRKOToolButton.h"
#include "tools/MRKOToolChoseButton.h"
#include "tools/MRKOToolColor.h"
#include "tools/MRKOToolPanel.h"
#include "tools/MRKOToolsDelegate.h"
#include "tools/MRKOVESplitView.h"
#include "tools/MRKOVEView.h"
#include "tools/SeparatorBox.h"
#include "tools/ToolBarRemote.h"
#include "tools/ToolPanelKeyHandler.h"
#include "tools/ToolsShell.h"

#include <memory>

namespace {

// User-defaults keys written by the action handlers, one per persisted choice.
const QString kToolTypeKey = QStringLiteral("ToolTypeKey");
const QString kColorTypeKey = QStringLiteral("ColorTypeKey");
const QString kDissolveModeKey = QStringLiteral("DissolveModeKey");
// Observed in the constructor; each post re-decides whether the opacity button exists.
const QString kMRKOUpdateSemiTransparentNotification = QStringLiteral("MRKOUpdateSemiTransparentNotification");
constexpr double kSpotHeight = 64;        // points of the flashlight indicator at the top of the pane
constexpr double kSpotFade = 0.1;         // seconds
constexpr double kOpacityButtonSize = 32; // points

// The pane's layout, points, y up in the 60 x 446 pane.
const QRectF kSeparators[] = {{10, 215, 40, 5}, {10, 170, 40, 5}, {10, 68, 40, 5}};
// Frames use a bottom-left origin, so the close button at y 428 reaches 442 of the pane's 446
// points and sits at the top.
const QRectF kCloseFrame(4, 428, 14, 14);
const QRectF kBrushFrame(10, 382, 40, 40);
const QRectF kArrowFrame(10, 342, 40, 40);
const QRectF kRectangleFrame(10, 302, 40, 40);
const QRectF kTextFrame(10, 262, 40, 40);
const QRectF kDissolveFrame(10, 222, 40, 40);
const QRectF kThicknessFrame(10, 175, 40, 40);
const QRectF kRainbowFrame(10, 124, 40, 40);
const QRectF kCustomColorFrame(10, 80, 40, 40);
// The undo, redo and repeat row splits the full 60-point width into three 20-point cells at x 0,
// 20 and 40; the row below does the same.
const QRectF kUndoFrame(0, 44, 20, 20);
const QRectF kRedoFrame(20, 44, 20, 20);
const QRectF kRepeatFrame(40, 44, 20, 20);
const QRectF kFlashlightFrame(0, 23, 20, 20);
const QRectF kScissorsFrame(20, 23, 20, 20);
const QRectF kHandFrame(40, 23, 20, 20);
// x 20 to 40 centres the options button in the bottom row.
const QRectF kOptionsFrame(20, 2, 20, 20);

// Returns the button it was given, so a button can be created and positioned in one assignment.
template <typename Button> Button *place(Button *button, const QRectF &frame)
{
    inkora::setFrameInParent(*button, frame);
    return button;
}

} // namespace

// Built once on the first call, as a function-local static, and returned by reference. Each name
// is paired with the frame constant that buildButtons uses for that member.
const QList<MRKOTools::ButtonFrame> &MRKOTools::buttonFrames()
{
    static const QList<ButtonFrame> frames = {
        {"closeButton", kCloseFrame},
        {"brushButton", kBrushFrame},
        {"arrowButton", kArrowFrame},
        {"rectangleButton", kRectangleFrame},
        {"lineButton", kTextFrame},
        {"dissolveButton", kDissolveFrame},
        {"thicknessButton", kThicknessFrame},
        {"rainbowButton", kRainbowFrame},
        {"customColorButton", kCustomColorFrame},
        {"undoButton", kUndoFrame},
        {"redoButton", kRedoFrame},
        {"repeatButton", kRepeatFrame},
        {"flashlightButton", kFlashlightFrame},
        {"scissorsButton", kScissorsFrame},
        {"handButton", kHandFrame},
        {"openMenuButton", kOptionsFrame},
    };
    return frames;
}

MRKOTools::MRKOTools(QWidget *parent) : QWidget(parent)
{
    // Strong focus lets the panel's keys reach this widget, where the event filter below picks
    // them up.
    setFocusPolicy(Qt::StrongFocus);
    resize(int(kToolViewWidth), int(kToolViewHeight));
    // The split view covers the whole widget; openMenu and closeMenu resize both together.
    m_splitView = new MRKOVESplitView(this); // child
    m_splitView->setGeometry(rect());
    // The button pane is the split view's first subview; the options controller joins it only
    // while the menu is open.
    m_toolView = new MRKOVEView(m_splitView); // child
    m_toolView->setToolsController(this);
    m_toolView->resize(int(kToolViewWidth), int(kToolViewHeight));
    // The buttons must exist before the separators are stacked among them and before
    // connectButtons dereferences every button pointer.
    buildButtons();
    for (const QRectF &separator : kSeparators)
        inkora::makeSeparatorBox(*m_toolView, separator);
    connectButtons();
    // The panel's keys reach this view, which keeps the panel's focus.
    installEventFilter(
        new inkora::ToolPanelKeyHandler([this](const platform::Event &event) { return keyDown(event); }, this));
    // Created with no parent and sized to sidebar plus content width at full pane height; openMenu
    // reads this width to grow the tool bar.
    m_optionsController = std::make_unique<MRKOOptionsController>();
    m_optionsController->resize(int(MRKOOptionsController::kSidebarWidth + MRKOOptionsController::kContentWidth),
                                int(kToolViewHeight));
    // Needs both m_optionsController and m_openMenuButton, so it must come after both.
    setUpView();
    // Sets the initial enabled state synchronously; later refreshes go through the queued
    // updateUndoRedo.
    updateUndoRedoNow();
    followOverlay(inkora::overlay());
    // The observer callbacks capture a QPointer, so a notification that arrives after this widget
    // is destroyed does nothing.
    QPointer<MRKOTools> self(this);
    platform::NotificationCenter &center = platform::NotificationCenter::defaultCenter();
    m_undoRedoObserver = center.addObserver(kMRKOUpdateUndoRedoNotification, nullptr, [self](const auto &) {
        if (self)
            self->updateUndoRedo();
    });
    m_semiTransparentObserver =
        center.addObserver(kMRKOUpdateSemiTransparentNotification, nullptr, [self](const auto &) {
            if (self)
                self->updateOpacityButton();
        });
    // Applies the current setting once, because the notification only covers later changes.
    updateOpacityButton();
}

MRKOTools::~MRKOTools()
{
    // Clearing the parent keeps the controller out of the split view's child teardown, leaving the
    // unique_ptr, destroyed after this body, as its one owner.
    if (m_optionsController)
        m_optionsController->setParent(nullptr); // owned here, not by the split view
}

void MRKOTools::buildButtons()
{
    MRKOVEView &view = *m_toolView;
    m_closeButton = place(new MRKOSmallButton(QStringLiteral("CloseToolbar"), &view), kCloseFrame);
    m_closeButton->setImageName(QStringLiteral("MRKOCloseToolbar"));
    // The three group buttons take their index at construction; toolTypeChanged reads the type
    // from each button's tag.
    m_brushButton = place(new MRKOToolChoseButton(QStringLiteral("Brush"), 0, &view), kBrushFrame);
    m_arrowButton = place(new MRKOToolChoseButton(QStringLiteral("Arrow"), 1, &view), kArrowFrame);
    m_rectangleButton = place(new MRKOToolChoseButton(QStringLiteral("Rectangle"), 2, &view), kRectangleFrame);
    m_lineButton = place(new MRKOToolButton(QStringLiteral("Text"), &view), kTextFrame);
    m_lineButton->setImageName(QStringLiteral("TextMedium"));
    // Tag 3 is the tool type toolTypeChanged sends when the text button is pressed.
    m_lineButton->setTag(3);
    m_dissolveButton = place(new MRKOToolButton(QStringLiteral("FreezeMode"), &view), kDissolveFrame);
    m_dissolveButton->setImageName(QStringLiteral("DissolveMedium"));
    m_dissolveButton->setAlternateImageName(QStringLiteral("DissolveOffMedium"));
    m_dissolveButton->setTag(2);
    m_thicknessButton = place(new MRKOThicknessButton(QStringLiteral("Thickness"), &view), kThicknessFrame);
    m_rainbowButton = place(new MRKOColorButton(QStringLiteral("Rainbow"), 0, &view), kRainbowFrame);
    m_customColorButton = place(new MRKOColorButton(QStringLiteral("ColorWheel"), 1, &view), kCustomColorFrame);
    m_undoButton = place(new MRKOSmallButton(QStringLiteral("Undo"), &view), kUndoFrame);
    m_undoButton->setImageName(QStringLiteral("MRKOUndo"));
    m_redoButton = place(new MRKOSmallButton(QStringLiteral("Redo"), &view), kRedoFrame);
    m_redoButton->setImageName(QStringLiteral("MRKORedo"));
    m_repeatButton = place(new MRKOSmallButton(QStringLiteral("Repeat"), &view), kRepeatFrame);
    m_repeatButton->setImageName(QStringLiteral("MRKORepeat"));
    m_flashlightButton = place(new MRKOSmallButton(QStringLiteral("Flashlight"), &view), kFlashlightFrame);
    m_flashlightButton->setImageName(QStringLiteral("MRKOFlashlight"));
    m_scissorsButton = place(new MRKOSmallToggleButton(QStringLiteral("Scissors"), &view), kScissorsFrame);
    m_scissorsButton->setImageName(QStringLiteral("MRKOScissors"));
    m_scissorsButton->setAlternateImageName(QStringLiteral("MRKOScissorsOn"));
    m_handButton = place(new MRKOSmallToggleButton(QStringLiteral("Hand"), &view), kHandFrame);
    m_handButton->setImageName(QStringLiteral("MRKOHand"));
    m_handButton->setAlternateImageName(QStringLiteral("MRKOHandOn"));
    m_openMenuButton = place(new MRKOSmallToggleButton(QStringLiteral("Options"), &view), kOptionsFrame);
    m_openMenuButton->setImageName(QStringLiteral("MRKOOptions"));

    // The pane's outlets, as the buttons find their controller through it.
    view.brushButton = m_brushButton;
    view.arrowButton = m_arrowButton;
    view.rectangleButton = m_rectangleButton;
    view.lineButton = m_lineButton;
    view.thicknessButton = m_thicknessButton;
    view.dissolveButton = m_dissolveButton;
    view.openMenuButton = m_openMenuButton;
    view.rainbowButton = m_rainbowButton;
    view.customColorButton = m_customColorButton;
    view.flashlightButton = m_flashlightButton;
    view.undoButton = m_undoButton;
    view.redoButton = m_redoButton;
    view.repeatButton = m_repeatButton;
    view.scissorsButton = m_scissorsButton;
    view.handButton = m_handButton;
}

void MRKOTools::connectButtons()
{
    // Only these eight buttons get this controller as their delegate; the small buttons report
    // only through actionSent.
    for (MRKOButton *button :
         std::initializer_list<MRKOButton *>{m_brushButton, m_arrowButton, m_rectangleButton, m_lineButton,
                                             m_dissolveButton, m_thicknessButton, m_rainbowButton, m_customColorButton})
        button->setDelegate(this);
    // The four group buttons share one handler, which tells them apart by the sender's tag.
    for (MRKOButton *group :
         std::initializer_list<MRKOButton *>{m_brushButton, m_arrowButton, m_rectangleButton, m_lineButton})
        connect(group, &MRKOButton::actionSent, this, &MRKOTools::toolTypeChanged);
    connect(m_dissolveButton, &MRKOButton::actionSent, this, &MRKOTools::toggleDissolve);
    connect(m_thicknessButton, &MRKOButton::actionSent, this,
            [this](MRKOButton *sender) { toolThicknessChanged(static_cast<MRKOThicknessButton *>(sender)); });
    connect(m_rainbowButton, &MRKOButton::actionSent, this, &MRKOTools::colorTypeChanged);
    connect(m_customColorButton, &MRKOButton::actionSent, this, &MRKOTools::colorPopover);
    // These handlers ignore the sender, so lambdas drop the signal's argument.
    connect(m_undoButton, &MRKOSmallButton::actionSent, this, [this] { undoAction(); });
    connect(m_redoButton, &MRKOSmallButton::actionSent, this, [this] { redoAction(); });
    connect(m_repeatButton, &MRKOSmallButton::actionSent, this, [this] { repeat(); });
    connect(m_flashlightButton, &MRKOSmallButton::actionSent, this, &MRKOTools::toggleSpot);
    connect(m_scissorsButton, &MRKOSmallButton::actionSent, this, &MRKOTools::toggleScissors);
    connect(m_handButton, &MRKOSmallButton::actionSent, this, &MRKOTools::toggleHand);
    connect(m_openMenuButton, &MRKOSmallButton::actionSent, this, [this] { additionalMenu(); });
    // The close button is the panel's minimise control: the tools give way to the small sticker.
    connect(m_closeButton, &MRKOSmallButton::actionSent, this, [this] { minimize(); });
}

MRKODraw *MRKOTools::drawView() const
{
    return m_drawView;
}

void MRKOTools::setDrawView(MRKODraw *drawView)
{
    m_drawView = drawView;
    // Refreshes the custom colour button from the shared tool colour whatever the colour type is,
    // unlike updateCustomColorButtonsIfNeeded.
    m_customColorButton->setColor(MRKOToolColor::toolColor().color());
}

MRKOButton *MRKOTools::currentToolSelected() const
{
    return m_currentToolSelected;
}

MRKOButton *MRKOTools::currentColorTypeSelected() const
{
    return m_currentColorTypeSelected;
}

MRKOButton *MRKOTools::toolButtonWithType(quint64 toolType) const
{
    // Type n and n + 4 share one group button; for example, 5 gives the arrow. Types 0 and 4, and
    // any value not listed such as 8, give the brush.
    switch (toolType) {
    case 1:
    case 5:
        return m_arrowButton;
    case 2:
    case 6:
        return m_rectangleButton;
    case 3:
    case 7:
        return m_lineButton;
    default:
        return m_brushButton;
    }
}

QRectF MRKOTools::buttonRectForToolType(quint64 toolType) const
{
    // Types above 7 and a tool bar with no panel give the null rectangle, before any mapping is
    // done.
    if (toolType > 7 || !m_panel)
        return {};
    const MRKOButton *button = toolButtonWithType(toolType);
    // The button's top-left in global Qt coordinates, with the button's own size.
    const QRect global(button->mapToGlobal(QPoint(0, 0)), button->size());
    const QRectF display = m_panel->screenFrame();
    // A null screen frame means the panel lies on no display.
    if (display.isNull())
        return {};
    // Converts to the platform frame, then makes it relative to the display origin; for example, a
    // button at global x 1450 on a display starting at x 1440 ends at x 10.
    return platform::frameFromQt(global).translated(-display.topLeft());
}

void MRKOTools::setUpView()
{
    // The options side panel closes by this button, and its header icon takes the current colours.
    m_optionsController->setOpenMenu(m_openMenuButton);
}

void MRKOTools::updateView()
{
    // Reattaches the open-menu button to the options controller before the repaint.
    setUpView();
    for (QWidget *button :
         std::initializer_list<QWidget *>{m_brushButton, m_arrowButton, m_rectangleButton, m_lineButton,
                                          m_dissolveButton, m_openMenuButton, m_customColorButton})
        button->update();
    // The strip is dropped here and rebuilt when next asked for, so it picks up the redrawn state.
    resetTouchBarIfAvailable();
}

// ---------------------------------------------------------------------------------------------------------------
// Display setters

void MRKOTools::setToolType(quint64 toolType)
{
    // The old button is cleared before the new one is set, so reselecting the same group leaves it
    // at state 1.
    if (m_currentToolSelected)
        m_currentToolSelected->setState(0);
    m_currentToolSelected = nullptr;
    m_toolType = toolType;
    // The touch strip is told every type, including those that select no button below.
    m_touchBar->showToolType(toolType);
    // Only the low two bits are recorded; for example, 6 gives 2 and 4 gives 0.
    inkora::toolsShell().setRecentToolType(toolType & 3);
    switch (toolType) {
    case 0:
    case 4:
        m_currentToolSelected = m_brushButton;
        m_brushButton->setState(1);
        touchBarUpdateIconForBrushToolGroup();
        break;
    case 1:
    case 5:
        m_currentToolSelected = m_arrowButton;
        m_arrowButton->setState(1);
        touchBarUpdateIconForArrowToolGroup();
        break;
    case 2:
    case 6:
        m_currentToolSelected = m_rectangleButton;
        m_rectangleButton->setState(1);
        touchBarUpdateIconForRectangleToolGroup();
        break;
    // Only 3 selects the text button. 7 and any higher type fall to default, leaving
    // m_currentToolSelected null and no button highlighted.
    case 3:
        m_currentToolSelected = m_lineButton;
        m_lineButton->setState(1);
        break;
    default:
        break;
    }
}

void MRKOTools::setColorType(quint64 colorType)
{
    if (m_currentColorTypeSelected)
        m_currentColorTypeSelected->setState(0);
    m_currentColorTypeSelected = nullptr;
    m_colorType = colorType;
    // 1 selects the custom colour and 0 the rainbow; any other value highlights neither button.
    if (colorType == 1) {
        m_currentColorTypeSelected = m_customColorButton;
    } else if (colorType == 0) {
        m_currentColorTypeSelected = m_rainbowButton;
    }
    m_touchBar->showColorType(colorType);
    if (m_currentColorTypeSelected)
        m_currentColorTypeSelected->setState(1);
    // Runs last, after m_colorType is set, because it only acts when the type is 1.
    updateCustomColorButtonsIfNeeded();
}

void MRKOTools::setDissolveMode(quint64 mode)
{
    m_dissolveMode = mode;
    // Any nonzero mode shows the button as on.
    m_dissolveButton->setState(mode != 0 ? 1 : 0);
    m_touchBar->showDissolveMode(mode);
}

void MRKOTools::followOverlay(inkora::Overlay &overlay)
{
    // This tool bar is the context: the connections go with it. Its own choices come back unchanged.
    connect(&overlay, &inkora::Overlay::toolTypeChanged, this, [this](quint64 toolType) {
        if (toolType != m_toolType)
            setToolType(toolType);
    });
    connect(&overlay, &inkora::Overlay::colorTypeChanged, this, [this](quint64 colorType) {
        if (colorType != m_colorType)
            setColorType(colorType);
    });
    // Colour changes always reach the popover, with no comparison.
    connect(&overlay, &inkora::Overlay::colorChanged, this, [this] { m_colorPopover->showOverlayColor(); });
}

void MRKOTools::updateCustomColorButtonsIfNeeded()
{
    // Only while the custom colour type is selected; otherwise neither the button nor the strip
    // changes.
    if (!wantsToUpdateCustomColorButton())
        return;
    const inkora::SrgbColor color = MRKOToolColor::toolColor().color();
    // The button is set only when its colour differs, but the strip is always sent the colour.
    if (!(m_customColorButton->color() == color))
        m_customColorButton->setColor(color);
    m_touchBar->showColor(color);
}

// ---------------------------------------------------------------------------------------------------------------
// Button actions

void MRKOTools::toolTypeChanged(MRKOButton *sender)
{
    // The tag carries the type. The value is stored first, then the buttons are updated, and the
    // delegate is told last.
    const quint64 toolType = quint64(sender->tag());
    platform::Defaults &defaults = MRKOUtils::userDefaults();
    defaults.setInteger(qint64(toolType), kToolTypeKey);
    // Flushes the defaults right away instead of waiting for a periodic save.
    defaults.synchronize();
    setToolType(toolType);
    if (m_delegate)
        m_delegate->toolTypeChanged(toolType);
}

void MRKOTools::colorTypeChanged(MRKOButton *sender)
{
    const quint64 colorType = quint64(sender->tag());
    platform::Defaults &defaults = MRKOUtils::userDefaults();
    // As with the tool type: the value is stored, the display updated, then the delegate told.
    defaults.setInteger(qint64(colorType), kColorTypeKey);
    defaults.synchronize();
    setColorType(colorType);
    if (m_delegate)
        m_delegate->colorTypeChanged(colorType);
}

void MRKOTools::toggleDissolve(MRKOButton *sender)
{
    // Reads the state after the button's own toggle; any state other than 1 counts as off.
    const quint64 mode = sender->state() == 1 ? 1 : 0;
    setDissolveMode(mode);
    platform::Defaults &defaults = MRKOUtils::userDefaults();
    defaults.setInteger(qint64(mode), kDissolveModeKey);
    defaults.synchronize();
    // m_dissolveMode now equals mode, since setDissolveMode has just stored it.
    if (m_delegate)
        m_delegate->dissolveModeChanged(m_dissolveMode);
}

void MRKOTools::toolThicknessChanged(MRKOThicknessButton *sender)
{
    // The strip and the delegate both read the thickness from the sender's current value.
    m_touchBar->showThickness(sender->thickness());
    if (m_delegate)
        m_delegate->toolThicknessChanged(sender->thickness());
}

void MRKOTools::additionalMenu()
{
    // One handler serves the options button as a toggle on m_isMenuOpen.
    if (m_isMenuOpen)
        closeMenu();
    else
        openMenu();
}

void MRKOTools::toggleSpot(MRKOSmallButton *sender)
{
    // Without a command target the whole action is skipped, tooltip included.
    inkora::ActionTarget *target = inkora::foundationShell().commandTarget();
    if (!target)
        return;
    // In ghost mode the program comes forward first, so that the light takes the pointer.
    if (sender && sender->state() == 0 && inkora::overlay().isPinnedOnTop())
        (void)inkora::foundationShell().makeFrontmostIfNeeded();
    // The flashlight is asked for by action name with no event; this widget only shows the light
    // when showLight is called.
    target->performAction(QStringLiteral("flashlightWithEvent:"), nullptr);
    MRKOUtils::flashLightToolTipWithView(sender);
}

void MRKOTools::toggleScissors(MRKOSmallButton *sender)
{
    // The shell owns the scissors state; the button only anchors the tooltip that follows.
    inkora::toolsShell().toggleScissors();
    MRKOUtils::scissorsToolTipWithView(sender);
}

void MRKOTools::toggleHand(MRKOSmallButton *sender)
{
    // As with the scissors: the shell toggles the hand, then the tooltip is shown at the button.
    inkora::toolsShell().toggleHand();
    MRKOUtils::handToolTipWithView(sender);
}

void MRKOTools::undoAction()
{
    // Each forwarding action passes this tool bar and does nothing while no delegate is set.
    if (m_delegate)
        m_delegate->undo(this);
}

void MRKOTools::redoAction()
{
    if (m_delegate)
        m_delegate->redo(this);
}

void MRKOTools::repeat()
{
    if (m_delegate)
        m_delegate->repeat(this);
}

void MRKOTools::closeApp()
{
    if (m_delegate)
        m_delegate->closeApp(this);
}

void MRKOTools::minimize()
{
    // Minimising is left to the delegate's hideTools.
    if (m_delegate)
        m_delegate->hideTools(this);
}

// ---------------------------------------------------------------------------------------------------------------
// Commands

void MRKOTools::changeToolForced(quint64 toolType, bool forced)
{
    inkora::ToolsShell &shell = inkora::toolsShell();
    // When forced and a hand or scissors action is pending, the call only cancels it and returns;
    // the tool stays unchanged until the next call.
    if (forced && shell.hasAuxActions()) {
        // A forced switch first only cancels the hand or the scissors.
        shell.removeAuxActionIfNeeded();
        return;
    }
    // Types above 6 are ignored, so 7 never reaches the group buttons from here.
    if (toolType > 6)
        return;
    MRKOButton *button = toolButtonWithType(toolType);
    // The button is lit before toolTypeChanged, which clears the previous selection and sets this
    // one again.
    button->setState(1);
    // Forced: the group's tag becomes the exact variant, so, for example, 5 makes the arrow send 5
    // and remember it. Not forced: the tag stays, so asking for 5 while the arrow holds 1 selects
    // 1.
    if (toolType != 3 && forced) {
        // Every type 0 to 6 other than 3 maps to a group button, which makes this cast hold.
        auto *group = static_cast<MRKOToolChoseButton *>(button);
        group->setTag(qint64(toolType));
        group->saveTool();
    }
    toolTypeChanged(button);
}

void MRKOTools::changeColorType(quint64 colorType)
{
    // Any nonzero value picks the custom button, and the type sent is that button's tag, not the
    // argument; for example, 5 acts as custom.
    colorTypeChanged(colorType != 0 ? m_customColorButton : m_rainbowButton);
}

void MRKOTools::changeThickness(quint64 preset)
{
    m_thicknessButton->changeThickness(preset);
}

void MRKOTools::changeDissolve()
{
    // Flips the state by hand, then takes the click path: mode 0 gives state 1, and state 1 gives
    // mode 1.
    m_dissolveButton->setState(m_dissolveMode == 0 ? 1 : 0);
    toggleDissolve(m_dissolveButton);
}

void MRKOTools::validateAuxAction()
{
    // Acts only when the selected group button is an MRKOToolButton; qobject_cast gives null
    // otherwise.
    if (auto *button = qobject_cast<MRKOToolButton *>(selectedToolButton()))
        button->setWantToCheckAuxAction(true);
}

void MRKOTools::showLight(bool on)
{
    // The indicator is built once, on the first call, and reused after that.
    if (!m_spotImageView) {
        auto *spot = new platform::LayerWidget(m_toolView); // child
        spot->setObjectName(QStringLiteral("spotImageView"));
        spot->setAttribute(Qt::WA_TransparentForMouseEvents); // clicks pass through to the pane
        // With y up, the strip spans y 382 to 446 across the full 60 points, that is the top 64
        // points of the pane.
        inkora::setFrameInParent(*spot, QRectF(0, kToolViewHeight - kSpotHeight, kToolViewWidth, kSpotHeight));
        // Stacked under the brush button, so the buttons draw over the light.
        spot->stackUnder(m_brushButton);
        const platform::LayerPtr image = platform::Layer::create();
        {
            // Frame, contents and zero opacity are set inside this scope, before any fade is
            // added.
            platform::TransactionScope noActions(true);
            // The image is loaded at the device pixel ratio, and the layer's contents scale is set
            // to the same ratio.
            const double scale = devicePixelRatioF();
            image->setFrame(QRectF(0, 0, kToolViewWidth, kSpotHeight));
            image->setContents(
                std::make_shared<QImage>(platform::ImageLoader::namedImage(QStringLiteral("MRKOSpotLight"), scale)));
            image->setContentsScale(scale);
            // Starts invisible, so the first call with on fades in from 0.
            image->setOpacity(0);
            spot->rootLayer()->addSublayer(image);
        }
        spot->show();
        m_spotImageView = spot;
    }
    // The front sublayer is the one image added when the view was built.
    const platform::LayerPtr image = m_spotImageView->rootLayer()->sublayers().front();
    const double target = on ? 1.0 : 0.0;
    platform::Transaction::begin();
    // The animation only sets an end value. The model opacity is set right after it, so the layer
    // keeps the target once the 0.1-second fade ends.
    platform::BasicAnimation fade(QStringLiteral("opacity"));
    fade.setToValue(target);
    fade.setDuration(kSpotFade);
    image->addAnimation(fade, QStringLiteral("opacity"));
    image->setOpacity(target);
    platform::Transaction::commit();
    m_flashlightButton->setState(on ? 1 : 0);
}

// ---------------------------------------------------------------------------------------------------------------
// Undo, redo, repeat

void MRKOTools::updateUndoRedo()
{
    QPointer<MRKOTools> self(this);
    // Deferred to the main queue so the refresh runs after the current event; the QPointer skips
    // it if the tool bar is gone by then.
    platform::DispatchQueue::main().async([self] {
        if (self)
            self->updateUndoRedoNow();
    });
}

void MRKOTools::updateUndoRedoNow()
{
    platform::UndoManager &undo = inkora::sharedUndoManager();
    m_undoButton->setEnabled(undo.canUndo());
    m_redoButton->setEnabled(undo.canRedo());
    const MRKOHolder &holder = MRKOHolder::sharedHolder();
    // Repeat needs both a held layer and a held draw; the strip gets the same test.
    m_repeatButton->setEnabled(holder.layer() && holder.draw());
    m_touchBar->showRepeatEnabled(holder.layer() && holder.draw());
    // The undo mask is sent only while the remote reports a connection.
    if (inkora::ToolBarRemote &remote = inkora::toolBarRemote(); remote.isConnected())
        remote.sendUndoMask();
}

// ---------------------------------------------------------------------------------------------------------------
// Opacity button and click catcher

void MRKOTools::updateOpacityButton()
{
    if (inkora::liveSettings().needSemitransparent)
        makeOpacityButton();
    else
        removeOpacityButtonIfNeeded();
}

void MRKOTools::makeOpacityButton()
{
    // At most one opacity button exists; repeated calls do nothing.
    if (m_prefOpacityButton)
        return;
    auto *button = new MRKOPrefOpacityButton(m_toolView); // child
    // With the colour frames at y 124 to 164 and 80 to 120, the union spans 80 to 164 with its
    // centre at 122. The button therefore sits at x 28, y 106, 32 points square, against the right
    // edge.
    const QRectF colors = inkora::frameInParent(*m_rainbowButton).united(inkora::frameInParent(*m_customColorButton));
    inkora::setFrameInParent(*button,
                             QRectF(kToolViewWidth - kOpacityButtonSize, colors.center().y() - kOpacityButtonSize / 2,
                                    kOpacityButtonSize, kOpacityButtonSize));
    button->setState(1);
    button->setDisableDraw(true);
    // Stacked under the rainbow button, which it overlaps.
    button->stackUnder(m_rainbowButton);
    button->show();
    m_prefOpacityButton = button;
}

void MRKOTools::removeOpacityButtonIfNeeded()
{
    if (!m_prefOpacityButton)
        return;
    m_prefOpacityButton->hide();
    // Destruction waits for the event loop, while the pointer is cleared now so makeOpacityButton
    // can make a new button at once.
    m_prefOpacityButton->deleteLater();
    m_prefOpacityButton = nullptr;
}

MRKOPrefOpacityButton *MRKOTools::prefOpacityButton() const
{
    return m_prefOpacityButton;
}

void MRKOTools::makePreventOrderingOverlay()
{
    // As with the opacity button, at most one overlay exists at a time.
    if (m_preventOrderingOverlay)
        return;
    auto *overlay = new MRKOPreventOrderingView(m_toolView); // child
    // It keeps the panel from coming forward; the buttons under it still take their presses.
    overlay->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Covers the whole pane at its current size.
    overlay->setGeometry(m_toolView->rect());
    overlay->show();
    m_preventOrderingOverlay = overlay;
}

void MRKOTools::removePreventOrderingOverlayIfNeeded()
{
    if (!m_preventOrderingOverlay)
        return;
    // Hidden at once and deleted later, with the pointer cleared so a new overlay can be made
    // right away.
    m_preventOrderingOverlay->hide();
    m_preventOrderingOverlay->deleteLater();
    m_preventOrderingOverlay = nullptr;
}

QWidget *MRKOTools::preventOrderingOverlay() const
{
    return m_preventOrderingOverlay;
}

// ---------------------------------------------------------------------------------------------------------------
// The options side panel

QWidget *MRKOTools::optionsView() const
{
    // Returns the controller whether or not it is attached, so it may have no parent.
    return m_optionsController.get();
}

void MRKOTools::openMenu()
{
    // Reparenting into the split view comes before adjustSubviews, which lays the controller
    // beside the pane.
    m_optionsController->setToolsViewController(this);
    m_optionsController->setParent(m_splitView);
    m_optionsController->show();
    m_splitView->adjustSubviews();
    // The width is the controller's sidebar plus content width, set in the constructor, plus the
    // pane's 60, at the pane's 446 height.
    const QSizeF size(m_optionsController->width() + kToolViewWidth, kToolViewHeight);
    resize(size.toSize());
    m_splitView->resize(size.toSize());
    if (m_panel)
        m_panel->setContentSize(size);
    // Selects a row only when none is selected, keeping an earlier choice.
    selectFirstRowIfNeeded();
    m_isMenuOpen = true;
    // The state is written only when it differs, so a press that already lit the button is not
    // changed.
    if (m_openMenuButton->state() != 1)
        m_openMenuButton->setState(1);
}

void MRKOTools::closeMenu()
{
    // Hidden and unparented before the relayout, so the split view is left with the pane alone.
    m_optionsController->hide();
    m_optionsController->setParent(nullptr);
    m_splitView->adjustSubviews();
    const QSizeF size(kToolViewWidth, kToolViewHeight);
    resize(size.toSize());
    m_splitView->resize(size.toSize());
    if (m_panel) {
        m_panel->setContentSize(size);
        // Returns keyboard focus to the panel's content once the side panel is gone.
        m_panel->makeContentViewAsFirstResponder();
    }
    m_isMenuOpen = false;
    if (m_openMenuButton->state() == 1)
        m_openMenuButton->setState(0);
}

void MRKOTools::openMenuIfNeeded()
{
    if (!m_isMenuOpen)
        openMenu();
}

void MRKOTools::closeMenuIfNeeded()
{
    if (m_isMenuOpen)
        closeMenu();
}

qint64 MRKOTools::selectedRow() const
{
    return m_optionsController->selectedRow();
}

void MRKOTools::selectFirstRowIfNeeded()
{
    // -1 means no row is selected.
    if (selectedRow() == -1)
        selectFirstRow();
}

void MRKOTools::selectFirstRow()
{
    // A saved selection wins; the first row is the fallback when loadSelection reports none.
    if (!m_optionsController->loadSelection())
        m_optionsController->selectRow(MRKOOptionsController::kFirstRow);
}

void MRKOTools::forceSelectFirstRow()
{
    m_optionsController->selectRow(MRKOOptionsController::kFirstRow);
}

void MRKOTools::forceSelectRemoteRow()
{
    m_optionsController->selectRow(MRKOOptionsController::kRemoteRow);
}

void MRKOTools::forceSelectShortcutRow()
{
    m_optionsController->selectRow(MRKOOptionsController::kShortcutsRow);
}

void MRKOTools::forceSelectPrefRow()
{
    m_optionsController->selectRow(MRKOOptionsController::kPreferencesRow);
}

void MRKOTools::forceSelectFeedbackRow()
{
    m_optionsController->selectRow(MRKOOptionsController::kFeedbackRow);
}

void MRKOTools::forceMakeSidebarFirstResponder()
{
    // Gives the sidebar keyboard focus directly, whatever row is selected.
    m_optionsController->sidebar()->setFocus(Qt::OtherFocusReason);
}

QWidget *MRKOTools::shortcutsController() const
{
    return m_optionsController->shortcutsViewController();
}

// The panel becomes key and this widget takes focus before the menu opens. The chosen select runs
// last, so it overrides any first row that openMenu picked.
void MRKOTools::openSidePanelWithRow(void (MRKOTools::*select)())
{
    if (m_panel)
        m_panel->makeKeyWindow();
    setFocus(Qt::OtherFocusReason);
    openMenuIfNeeded();
    (this->*select)();
}

void MRKOTools::openFirstView()
{
    // Each open command selects its own row through openSidePanelWithRow.
    openSidePanelWithRow(&MRKOTools::forceSelectFirstRow);
}

void MRKOTools::openRemote()
{
    openSidePanelWithRow(&MRKOTools::forceSelectRemoteRow);
}

void MRKOTools::openShortcuts()
{
    openSidePanelWithRow(&MRKOTools::forceSelectShortcutRow);
}

void MRKOTools::openPreferences()
{
    openSidePanelWithRow(&MRKOTools::forceSelectPrefRow);
}

void MRKOTools::openFeedback()
{
    openSidePanelWithRow(&MRKOTools::forceSelectFeedbackRow);
}
