/*
 * The first-run quick tour: a window the size of the first screen, raised to its own level,
 * holding a tour view with Skip and Next buttons and a demo canvas the user can draw on. start()
 * backs up the snapshots, clears the canvases and builds the window once; next() then runs the
 * step at m_index and moves it on. Steps 0 to 19 each highlight one control, often of the active
 * tool bar, with a circle and a title and text from description(), and some also set the demo
 * canvas's tool. Running past step 19 calls theEnd, while skip() destroys the window and loads the
 * backed-up snapshots back. One shared tour exists at a time and is deleted by a post routine when
 * the application object goes.
 */
#include "app/MRKOQuickTour.h"

#include "app/AppDelegate.h"
#include "app/MRKOQuickTourView.h"
#include "canvas/CanvasMove.h"
#include "canvas/CanvasShapes.h"
#include "canvas/CanvasSnapshots.h"
#include "canvas/CanvasText.h"
#include "canvas/GestureMonitors.h"
#include "canvas/MRKODraw.h"
#include "canvas/MRKOScreensController.h"
#include "canvas/MRKOWindow.h"
#include "canvas/MRKOWindowController.h"
#include "foundation/InkoraLog.h"
#include "foundation/MRKOUtils.h"
#include "foundation/ShortcutHints.h"
#include "platform/Dispatch.h"
#include "platform/Geometry.h"
#include "platform/Popover.h"
#include "platform/Screens.h"
#include "platform/WindowStack.h"
#include "settings/MRKOOptionsController.h"
#include "snapshots/MRKOSnapshotManager.h"
#include "snapshots/MRKOSnapshotPanel.h"
#include "tools/KVPopover.h"
#include "tools/MRKOColorButton.h"
#include "tools/MRKODrawMan.h"
#include "tools/MRKOSmallButton.h"
#include "tools/MRKOSmallToggleButton.h"
#include "tools/MRKOThicknessButton.h"
#include "tools/MRKOToolButton.h"
#include "tools/MRKOToolChoseButton.h"
#include "tools/MRKOToolPanel.h"
#include "tools/MRKOTools.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// The tour that sharedQuickTour makes on first ask and resetShared deletes; existingQuickTour and
// shownDrawMan read it without making one.
MRKOQuickTour *s_shared = nullptr;

// showForView sets the demo canvas's dissolve mode to 0 and sets 1 again after this delay, so
// drawings of the past step fade while drawings made afterwards stay.
constexpr double kFreezeAgainDelay = 0.3; // seconds after a highlight
// Step 7 starts by opening the colour popover; its highlight comes 0.05 s later and the tool panel
// gets the keyboard 0.1 s after that, 0.15 s after the step began.
constexpr double kColorWheelDelay = 0.05; // seconds from opening the popover to its highlight
constexpr double kResignKeyDelay = 0.1;   // seconds after that highlight
// Given to the demo canvas's view layer in buildWindow.
constexpr int kDemoCanvasZPosition = 200; // above the veil

// May be null; every caller in this file checks it before use.
AppDelegate *delegate()
{
    return AppDelegate::shared();
}

// Null without a delegate or without an active tool bar; the steps then pass null targets, which
// rectOfView turns into an empty rect.
MRKOTools *activeToolBar()
{
    AppDelegate *app = delegate();
    return app ? app->activeToolBar() : nullptr;
}

/// Highlight states of the tool buttons; the tool bar's own tool does not change.
void setToolButtons(MRKOTools *toolBar, int brush, int arrow, int rectangle, int text)
{
    if (!toolBar)
        return;
    // A state below zero leaves that button as it is: step 2 calls setToolButtons(t, 0, 1, 0, -1),
    // which sets brush 0, arrow 1, rectangle 0 and leaves the button passed as text untouched.
    const auto set = [](MRKOButton *button, int state) {
        if (button && state >= 0)
            button->setState(state);
    };
    set(toolBar->brushButton(), brush);
    set(toolBar->arrowButton(), arrow);
    set(toolBar->rectangleButton(), rectangle);
    set(toolBar->lineButton(), text);
}

using inkora::ShortcutHints;
namespace Command = inkora::ShortcutCommands;

// The command list follows the order of the %n placeholders: kColor1 fills %1, kColor9 %2,
// kColor10 %3, kStartTextTyping %4 and kPlusBadge %5, so a new placeholder needs its command at
// the same place in the list.
QString stepFourDescription()
{
    // {alt}+Return is the editor's own key for a new line; the numbered keys are the user's shortcuts.
    return ShortcutHints::withKeys(
        QStringLiteral("Create and edit text using this tool.\nTo finish text editing press Return (↵).\n"
                       "Create new line by pressing {alt}+Return.\nAdjust text size using scroll.\n"
                       "Create text by click with fixed size.\nChange a color during edit by {alt}+Scroll\n"
                       "or by %1... %2, %3 shortcuts.\nStart typing while using any tool by pressing %4.\n"
                       " \nCreate Dynamic Numeral Badges by clicking with {alt} key.\n"
                       "(Create Text by Click should be enabled in Settings)\n"
                       "Create badges while using any tool by shortcuts (e.g. using %5)."),
        {Command::kColor1, Command::kColor9, Command::kColor10, Command::kStartTextTyping, Command::kPlusBadge});
}

// Steps 0 to 19 have texts; any other step gives an empty string. Steps 1 and 3 have no %n but
// still go through withKeys with an empty list, since their texts carry {alt} and {super}.
QString description(qint64 step)
{
    switch (step) {
    case 0:
        return QStringLiteral(
            "Let's get started!\nThis is toolbar containing all essential tools.\nDuring this tour you "
            "can draw with enabled Freeze Mode\nusing all tools that will randomly switch from one "
            "to another.");
    case 1:
        return ShortcutHints::withKeys(
            QStringLiteral("Main tool of Inkora.\nThis tool can draw with size depending on pressure\nwith Touch & "
                           "Pen Pressure option when you use devices\nthat support variable pressure.\n \nBy "
                           "pressing {alt} key while draw you can\nenable and disable Quick Arrow on the fly.\nEvery "
                           "press of the {alt} key creating a unique arrowhead.\nSlow movements will cause slight "
                           "changes in arrow angle."),
            {});
    case 2:
        return QStringLiteral("Create arrow or line by stretching it from point to point.\nTo switch from one shape to "
                              "another press the icon\nwhen the tool is already selected.\nYou can adjust an arrow "
                              "style in Settings.");
    case 3:
        return ShortcutHints::withKeys(
            QStringLiteral("Extra tool that can help you to show something\nwith rectangle or ellipse by dragging "
                           "from point to point.\nTo switch from one shape to another you need to press\non the "
                           "icon when the tool is already selected.\nTo fill the shape hold {super} key after the draw "
                           "has started."),
            {});
    case 4:
        return stepFourDescription();
    case 5:
        return QStringLiteral(
            "Adjust thickness of a tool.\nAlso the option will limit size of brush for drawing\nusing "
            "Touch & Pen Pressure option.");
    case 6:
        return ShortcutHints::withKeys(
            QStringLiteral("In this color mode hue of colors will change\nsmoothly from one hue to another during "
                           "drawing.\nSwitch color mode by %1 shortcut.\nChange a color hue using %2... %3, %4 "
                           "shortcuts."),
            {Command::kColorMode, Command::kColor1, Command::kColor9, Command::kColor10});
    case 7:
        return ShortcutHints::withKeys(
            QStringLiteral("Adjust color like you want with color wheel.\nOr you can pick a color from a certain place "
                           "on your screen.\nSwitch color mode by %1 shortcut.\nChange a color hue using %2... %3, %4 "
                           "shortcuts.\n%5 shortcut for Black/White color."),
            {Command::kColorMode, Command::kColor1, Command::kColor9, Command::kColor10, Command::kBlackAndWhite});
    case 8:
        return ShortcutHints::withKeys(
            QStringLiteral("When you turn on this option all your drawings\nwill stay on the screen until the option "
                           "will turned off.\nMove and delete figures with Hand and Scissors tools.\nClear screen "
                           "using %1 shortcut"),
            {Command::kClearCanvas});
    case 9:
        return ShortcutHints::withKeys(QStringLiteral("Undo last drawing action in Freeze Mode\nor using %1 shortcut"),
                                       {Command::kUndo});
    case 10:
        return ShortcutHints::withKeys(QStringLiteral("Redo drawing action in Freeze Mode.\nor using %1 shortcut"),
                                       {Command::kRedo});
    case 11:
        return ShortcutHints::withKeys(
            QStringLiteral(
                "Move your drawings using that auxiliary tool.\nTurn it on while holding {ctrl} key.\n"
                "Turn it on by %1 shortcut.\nCopy multiple drawings by selecting it with {ctrl}+{alt}.\n"
                "Multiple selected drawings could be glued by %2 shortcut.\nSelect single drawing layer by "
                "holding {ctrl} and double click on it.\nEdit selected layer by choosing a color or changing a "
                "layer order."),
            {Command::kHand, Command::kGroup});
    case 12:
        return ShortcutHints::withKeys(
            QStringLiteral("Remove your drawings selectively using that tool.\nDelete multiple drawings by selecting a "
                           "part of the screen.\nActivate it while holding {super} key.\nActivate it by %1 shortcut.\n"
                           "Erase drawings using Eraser by holding {super}+{alt}."),
            {Command::kScissors});
    case 13:
        return ShortcutHints::withKeys(QStringLiteral("You can repeat last drawing easily\nor using %1 shortcut"),
                                       {Command::kRepeat});
    case 14:
        return ShortcutHints::withKeys(
            QStringLiteral("Create a snapshot of drawings on the screen by %1.\nApply the snapshot to canvas by double "
                           "clicking on it.\nExport snapshots as PDF, PSD or PNG.\nOpen this panel using %2 "
                           "shortcut.\nSnapshots will keep even after you quit Inkora.\nDrag and drop to export "
                           "selected snapshots."),
            {Command::kSnapshot, Command::kShowSnapshots});
    case 15:
        return ShortcutHints::withKeys(
            QStringLiteral("Use this tool to highlight limited area of the screen.\nAlso you can activate it using "
                           "{shift} key.\nAdjust area size using scroll.\n \nUse magnifying to enlarge the area "
                           "highlighted by Flashlight.\nDouble-tap with two fingers or press %1 to turn on/off zoom.\n"
                           "Pinch with two fingers or {alt}+Scroll to zoom in and zoom out."),
            {Command::kMagnify});
    case 16:
        return QStringLiteral("Menu with extra options of Inkora\n such as Remote, Shortcuts, Settings, About,\n"
                              "Feedback.");
    case 17:
        return QStringLiteral("Use your phone as a remote to control\n Inkora and change slides\n of your presentation "
                              "program.");
    case 18:
        return QStringLiteral("Use shortcuts to faster your workflow.\nFor instance you can use it to activate\nInkora "
                              "or to change tools.");
    case 19:
        return QStringLiteral("Additional options and adjustments\nthat can be useful in certain situations.\nScroll "
                              "down to see all options.");
    default:
        return QString();
    }
}

/// The options side panel, whose open page the last three steps point at.
QWidget *optionsView(MRKOTools *toolBar)
{
    return toolBar ? toolBar->optionsController() : nullptr;
}

} // namespace

MRKOQuickTour::MRKOQuickTour() = default;

MRKOQuickTour::~MRKOQuickTour() = default;

MRKODrawMan *MRKOQuickTour::drawMan() const
{
    return m_drawMan;
}

MRKOQuickTourView *MRKOQuickTour::quickTourView() const
{
    return m_quickTourView;
}

// The lambda runs once per process, so resetShared is registered as a post routine only once; it
// then deletes whatever tour is shared when the application object is destroyed, including one
// made again after an earlier resetShared.
MRKOQuickTour &MRKOQuickTour::sharedQuickTour()
{
    static const bool releasedWhileTheApplicationExists = [] {
        qAddPostRoutine(resetShared);
        return true;
    }();
    (void)releasedWhileTheApplicationExists;
    if (!s_shared)
        s_shared = new MRKOQuickTour;
    return *s_shared;
}

void MRKOQuickTour::resetShared()
{
    delete std::exchange(s_shared, nullptr);
}

// Null unless a tour was made and not reset since; for callers that must not create one.
MRKOQuickTour *MRKOQuickTour::existingQuickTour()
{
    return s_shared;
}

// The demo canvas only while the tour shows; null both without a tour and with a tour that is not
// shown.
MRKODrawMan *MRKOQuickTour::shownDrawMan()
{
    return s_shared && s_shared->isTourShown() ? s_shared->drawMan() : nullptr;
}

void MRKOQuickTour::startIfNeeded()
{
    MRKOQuickTour &tour = sharedQuickTour();
    if (!tour.isTourShown())
        tour.start();
}

// The order matters: the snapshots are backed up before the canvases are cleared, and skip() loads
// that backup back. m_index goes to 0 so that the next() at the end runs step 0 and leaves it at
// 1.
void MRKOQuickTour::start()
{
    // A second start while the tour shows leaves the step and the window as they are.
    if (isTourShown()) {
        qCInfo(lcApp) << "Quick Tour is already shown. return;";
        return;
    }
    AppDelegate *app = delegate();
    MRKOSnapshotManager::sharedSnapshotManager().createSnapshotsBackupIfNeeded();
    // The canvases are cleared directly: a shown snapshot browser with a selection must not take the clear as a
    // request to bin its snapshots.
    inkora::CanvasText::removeTextViewAndUndoActionsIfNeeded();
    if (app)
        app->clearDrawViews(false);
    m_index = 0;

    // With no screens the frame is empty, so a new window gets a zero size and the tool panel is
    // placed from the origin.
    const QList<platform::ScreenInfo> screens = MRKOScreensController::screens();
    const platform::ScreenInfo screen = screens.isEmpty() ? platform::ScreenInfo() : screens.first();
    const QRectF frame = screens.isEmpty() ? QRectF() : screen.frame;
    MRKOTools *toolBar = activeToolBar();
    MRKOToolPanel *panel = app ? app->activeToolPanel() : nullptr;
    if (toolBar)
        toolBar->changeToolForced(0, false);
    // Only a demo canvas made by an earlier start gets its gesture monitors here; when the window
    // is new, buildWindow below makes the canvas.
    if (m_drawMan)
        m_drawMan->gestures().setUpGestureMonitorsIfNeeded();
    // Built once and kept until skip() resets it; the scale comes from the tool panel's device
    // pixel ratio, or from the first screen's backing scale when there is no panel.
    if (!m_window) {
        const double scale = panel ? panel->devicePixelRatioF() : screen.backingScale;
        m_window = std::make_unique<MRKOWindow>(QRectF(QPointF(0, 0), frame.size()), screen);
        m_window->setLevel(kWindowLevel);
        m_window->setWindowTitle(QStringLiteral("Inkora Quick Tour"));
        buildWindow(QRectF(QPointF(0, 0), frame.size()), scale);
    }
    m_window->orderFront(); // it never takes the keyboard: the tool panel keeps it
    // The tool panel is moved to its default place on the first screen, the screen whose size the
    // tour window takes.
    if (panel) {
        const QRectF defaultFrame = MRKOWindowController::defaultToolPanelFrame(frame.height());
        panel->setFrameOrigin(frame.topLeft() + defaultFrame.topLeft());
    }
    // Step 16 also closes the menu and steps 17 to 19 open it again.
    if (toolBar && toolBar->menuIsOpen())
        toolBar->closeMenu();
    next();
}

// The tour view is a child of the window and the demo canvas a child of the view, so destroying
// the window in skip() deletes both. The demo starts in freeze mode (dissolve mode 1) with
// thickness 3, tool type 1 and the tour flag set.
void MRKOQuickTour::buildWindow(const QRectF &bounds, double scale)
{
    auto *view = new MRKOQuickTourView(bounds, m_window.get()); // child
    m_quickTourView = view;
    auto *demo = new MRKODrawMan(bounds, scale, view); // child, below the buttons
    MRKOTools *toolBar = activeToolBar();
    demo->setToolType(1);
    demo->setThickness(3);
    demo->setDissolveMode(1);
    demo->setToolsViewController(toolBar);
    if (toolBar)
        demo->setWindowController(dynamic_cast<MRKOWindowController *>(toolBar->delegate()));
    demo->setStartTool(0);
    demo->setTour(true);
    demo->viewLayer().setZPosition(kDemoCanvasZPosition);
    // The demo is made after the view's buttons and would lie above them; it is put under Next and
    // both buttons are raised so they stay clickable over the canvas.
    demo->stackUnder(view->nextButton());
    view->skipButton()->raise();
    view->nextButton()->raise();
    demo->show();
    m_drawMan = demo;
}

// Runs the step at m_index: while step k shows, m_index is k + 1. From step 5 on the demo canvas
// moves on to its next tool each time, the tool icon is refreshed on every call, and the layers
// present after the step are recorded so hasDrawingsOfTheUser counts only later ones. Example:
// m_index 3 runs step 3 and leaves 4.
void MRKOQuickTour::next()
{
    const qint64 step = m_index;
    const bool continues = performStep(step);
    if (continues && step >= 5 && m_drawMan)
        m_drawMan->updateNextTool();
    if (m_drawMan)
        m_drawMan->updateToolIcon();
    if (continues) {
        m_index = step + 1;
        rememberWhatTheStepShows();
    }
}

// Going back one step means running m_index − 2: while step 5 shows, m_index is 6, so prev sets 4
// and next() runs step 4 and leaves 5. Below 2, step 0 shows or nothing ran yet, and nothing
// happens.
void MRKOQuickTour::prev()
{
    if (m_index < 2)
        return;
    m_index -= 2;
    next();
}

// Returns false only for steps above 19, after theEnd; next() then leaves m_index. Each case
// passes the control to highlight, null without a tool bar. A positive scale multiplies the circle
// around the control's centre, a negative one grows the circle around its rect.
bool MRKOQuickTour::performStep(qint64 step)
{
    MRKOTools *t = activeToolBar();
    MRKOQuickTourView *view = m_quickTourView;
    const auto show = [&](QWidget *target, const QString &title, double scale) {
        showForView(target, title, description(step), scale);
    };
    switch (step) {
    case 0:
        show(t, QStringLiteral("Toolbar"), 0.5);
        break;
    case 1:
        show(t ? t->brushButton() : nullptr, QStringLiteral("Brush & Quick Arrow Tool"), 1.0);
        if (m_drawMan)
            m_drawMan->setForceTool(0);
        setToolButtons(t, 1, 0, 0, 0);
        break;
    case 2:
        // Steps 2 to 5 first keep what the user drew during the previous step as a snapshot,
        // before the step puts its own shapes on the demo canvas.
        takeASnapshotIfNeeded();
        setToolButtons(t, 0, 1, 0, -1);
        show(t ? t->arrowButton() : nullptr, QStringLiteral("Arrow & Line Tool"), 1.0);
        if (m_drawMan)
            m_drawMan->setForceTool(1);
        showStyles();
        break;
    case 3:
        takeASnapshotIfNeeded();
        setToolButtons(t, -1, 0, 1, 0);
        show(t ? t->rectangleButton() : nullptr, QStringLiteral("Rectangle & Ellipse Tool"), 1.0);
        if (m_drawMan)
            m_drawMan->setForceTool(2);
        showRect();
        break;
    case 4:
        takeASnapshotIfNeeded();
        setToolButtons(t, 0, -1, 0, 1);
        show(t ? t->lineButton() : nullptr, QStringLiteral("Text Tool"), 1.0);
        if (m_drawMan)
            m_drawMan->setForceTool(3);
        showRect();
        break;
    case 5:
        takeASnapshotIfNeeded();
        setToolButtons(t, 1, -1, -1, 0);
        show(t ? t->thicknessButton() : nullptr, QStringLiteral("Thickness"), 1.0);
        // From here the demo canvas's tool is no longer forced, and next() moves it on at each
        // step.
        if (m_drawMan)
            m_drawMan->resetForceTool();
        break;
    case 6:
        changeColorTypeToRainbowIfNeeded();
        show(t ? t->rainbowButton() : nullptr, QStringLiteral("Rainbow Colors"), 1.0);
        break;
    case 7: {
        if (t)
            t->colorPopover(t->customColorButton());
        if (m_drawMan)
            m_drawMan->setColorType(1);
        // The popover and its content exist only once it shows, so the highlight waits; the
        // QPointers let the callbacks end quietly when the tour, or the tool bar, is gone or the
        // tour no longer shows.
        QPointer<MRKOQuickTour> self(this);
        QPointer<MRKOTools> toolBar(t);
        platform::DispatchQueue::main().after(kColorWheelDelay, [self, toolBar] {
            if (!self || !self->isTourShown())
                return;
            KVPopover *popover = KVPopover::existingPopover();
            QWidget *content = popover ? popover->popover().contentWidget() : nullptr;
            // Without popover content the custom colour button itself is highlighted.
            QWidget *target = content ? content : (toolBar ? toolBar->customColorButton() : nullptr);
            // At −1.18 the content's rect grows by 0.18 of its width and height on each side.
            self->showForView(target, QStringLiteral("Color Wheel"), description(7), -1.18);
            platform::DispatchQueue::main().after(kResignKeyDelay, [self] {
                // The popover gives the keyboard back to the tool panel, which steps the tour.
                AppDelegate *app = delegate();
                if (self && self->isTourShown() && app && app->activeToolPanel())
                    app->activeToolPanel()->makeKeyWindow();
            });
        });
        break;
    }
    case 8:
        // After step 7 the panel takes the keyboard again, the colour type goes back to rainbow
        // and the popover closes.
        forceReEnableToolPanel();
        changeColorTypeToRainbowIfNeeded();
        show(t ? t->dissolveButton() : nullptr, QStringLiteral("Freeze/Fade Mode"), 1.0);
        break;
    case 9:
        show(t ? t->undoButton() : nullptr, QStringLiteral("Undo"), 1.2);
        break;
    case 10:
        show(t ? t->redoButton() : nullptr, QStringLiteral("Redo"), 1.2);
        break;
    case 11:
        show(t ? t->handButton() : nullptr, QStringLiteral("Hand Tool - Move. Copy. Select."), 1.2);
        break;
    case 12:
        closeSnapshotsIfNeeded();
        show(t ? t->scissorsButton() : nullptr, QStringLiteral("Scissors Tool - Remove or Erase"), 1.2);
        break;
    case 13:
        show(t ? t->repeatButton() : nullptr, QStringLiteral("Repeat"), 1.2);
        break;
    case 14: {
        forceOpenSnapshots();
        if (view)
            view->snapTextToRightEdge();
        // A stand-in of the open panel's size at the display's lower left corner, where the panel slides up.
        const QSizeF size = MRKOSnapshotPanel::openedFrameWithFrame(MRKOSnapshotPanel::firstScreenFrame()).size();
        // Only its geometry is read: showForView takes its place on screen before the widget is
        // destroyed at the end of the case. Without a window its height counts as 0.
        auto placeholder = std::make_unique<QWidget>(m_window.get());
        const int height = m_window ? m_window->height() : 0;
        placeholder->setGeometry(0, height - int(size.height()), int(size.width()), int(size.height()));
        show(placeholder.get(), QStringLiteral("Snapshots"), -1.18);
        break;
    }
    case 15:
        // Closes the snapshot panel that step 14 opened.
        closeSnapshotsIfNeeded();
        show(t ? t->flashlightButton() : nullptr, QStringLiteral("Flashlight"), 1.2);
        break;
    case 16:
        if (t)
            t->closeMenuIfNeeded();
        show(t ? t->openMenuButton() : nullptr, QStringLiteral("Options"), 1.2);
        break;
    case 17:
        if (t) {
            t->openMenuIfNeeded();
            t->forceSelectRemoteRow();
        }
        show(optionsView(t), QStringLiteral("Remote"), 0.68);
        break;
    case 18:
        if (t)
            t->forceSelectShortcutRow();
        show(optionsView(t), QStringLiteral("Shortcuts"), 0.68);
        break;
    case 19:
        if (t)
            t->forceSelectPrefRow();
        show(optionsView(t), QStringLiteral("Settings"), 0.68);
        // The ending page is built here; the next press runs step 20, the default case, and ends
        // the tour.
        if (view)
            view->makeEndingPage();
        break;
    default:
        theEnd();
        return false;
    }
    return true;
}

// The window goes with its tour view and demo canvas, and only afterwards are the backed-up
// snapshots loaded back. The QPointer becomes null when the demo canvas was deleted with the
// window, and the gesture-monitor removal is skipped then.
void MRKOQuickTour::skip()
{
    AppDelegate *app = delegate();
    if (app)
        app->clearUndo();
    closeSnapshotsIfNeeded();
    if (MRKOTools *toolBar = activeToolBar()) {
        toolBar->changeToolForced(0, false);
        setToolButtons(toolBar, 1, 0, 0, 0);
    }
    m_index = 0;
    QPointer<MRKODrawMan> demo = m_drawMan;
    if (m_window) {
        m_window->orderOut();
        m_window.reset(); // the tour view and the demo canvas go with it
    }
    MRKOUtils::statusBarIndicationToolTip();
    MRKOSnapshotManager::sharedSnapshotManager().loadBackedUpSnapshotsToCanvasIfNeeded();
    if (demo)
        demo->gestures().removeGestureMonitorsIfNeeded();
}

// A scale of 0 counts as 1. A negative scale grows the view's rect by (|scale| − 1) of its size on
// each side: −1.18 turns a 100 × 50 rect into 136 × 68. A positive scale multiplies the width
// pointWithRadiusOfView gives, 1.2 times the view's height: a 30-point-high button at 1.2 gives
// 43.2. A null view gives an empty rect at the origin.
void MRKOQuickTour::showForView(QWidget *view, const QString &text, const QString &description, double scale)
{
    if (scale == 0)
        scale = 1;
    if (m_drawMan) {
        // What was drawn during the last step fades away; freeze mode comes back for the next drawings.
        m_drawMan->setDissolveMode(0);
        QPointer<MRKODrawMan> demo = m_drawMan;
        platform::DispatchQueue::main().after(kFreezeAgainDelay, [demo] {
            if (demo)
                demo->setDissolveMode(1);
        });
    }
    if (m_quickTourView) {
        if (scale < 0) {
            const QRectF r = rectOfView(view);
            const double dx = (std::abs(scale) - 1) * r.width();
            const double dy = (std::abs(scale) - 1) * r.height();
            m_quickTourView->showCircleWithRect(r.adjusted(-dx, -dy, dx, dy), true);
        } else {
            const QRectF centre = pointWithRadiusOfView(view);
            m_quickTourView->showCircleAtPoint(centre.x(), centre.y(), centre.width() * scale, true);
        }
        m_quickTourView->showText(text, description);
    }
}

// The view's global rect is converted by platform::frameFromQt and then made relative to the
// top-left of the frame of the screen its window is on. A null view gives an empty rect; without a
// screen the rect stays unshifted.
QRectF MRKOQuickTour::rectOfView(const QWidget *view)
{
    if (!view)
        return QRectF();
    const QWidget *window = view->window();
    const QRect global(view->mapToGlobal(QPoint(0, 0)), view->size());
    const QRectF onScreen = platform::frameFromQt(global);
    const QScreen *screen = window ? window->screen() : nullptr;
    const QRectF screenFrame = screen ? MRKOWindow::frameOfScreen(screen) : QRectF();
    return onScreen.translated(-screenFrame.topLeft());
}

// The rect's centre with both sizes set to 1.2 times the view's height; 0 for a null view.
QRectF MRKOQuickTour::pointWithRadiusOfView(const QWidget *view)
{
    const QRectF r = rectOfView(view);
    const double radius = view ? 1.2 * view->height() : 0;
    return QRectF(r.center(), QSizeF(radius, radius));
}

// Only drawings beyond those recorded after the last step count. A multiple move under way is
// cancelled first, its result ignored.
void MRKOQuickTour::takeASnapshotIfNeeded()
{
    if (!m_drawMan || !hasDrawingsOfTheUser())
        return;
    (void)inkora::CanvasMove::cancelMultipleMoveIfNeeded();
    MRKOSnapshotManager::sharedSnapshotManager().addSnapshot(m_drawMan->snapshots().quickTourSnapshot());
}

void MRKOQuickTour::changeColorTypeToRainbowIfNeeded()
{
    MRKOTools *toolBar = activeToolBar();
    // Colour type 1 is the one step 7 sets on the demo canvas; pressing the rainbow button on the
    // tool bar leaves it, and the demo is set to 0 to match. The popover closes in either case.
    if (toolBar && toolBar->colorType() == 1) {
        toolBar->colorTypeChanged(toolBar->rainbowButton());
        if (m_drawMan)
            m_drawMan->setColorType(0);
    }
    if (KVPopover *popover = KVPopover::existingPopover(); popover && popover->isShown())
        popover->close();
}

void MRKOQuickTour::forceReEnableToolPanel()
{
    AppDelegate *app = delegate();
    MRKOWindowController *controller = app ? app->activeWindowController() : nullptr;
    MRKOToolPanel *panel = controller ? controller->toolPanel() : nullptr;
    if (!panel)
        return;
    // The panel stays mapped: unmapping the window that has the input focus would hand the keyboard to whatever
    // lies beneath, and the tour is stepped from the panel's keys.
    panel->makeKeyWindow();
    panel->orderFront();
}

void MRKOQuickTour::showRect()
{
    if (m_drawMan)
        m_drawMan->shapes().showRectangle();
}

void MRKOQuickTour::showStyles()
{
    if (m_drawMan)
        m_drawMan->shapes().showArrowStyles();
}

// Weak pointers, so layers removed from the canvas later are not kept alive by this list.
void MRKOQuickTour::rememberWhatTheStepShows()
{
    m_shownByTheStep.clear();
    if (const platform::Layer *container = m_drawMan ? m_drawMan->layersContainer().get() : nullptr) {
        for (const platform::LayerPtr &layer : container->sublayers())
            m_shownByTheStep.push_back(layer);
    }
}

// True when any current sublayer is not among those recorded: with A and B recorded after a step,
// a layer C the user drew makes it true. A recorded layer that expired locks to null and matches
// no current layer.
bool MRKOQuickTour::hasDrawingsOfTheUser() const
{
    const platform::Layer *container = m_drawMan ? m_drawMan->layersContainer().get() : nullptr;
    if (!container)
        return false;
    const std::vector<platform::LayerPtr> drawings = container->sublayers();
    return std::any_of(drawings.begin(), drawings.end(), [this](const platform::LayerPtr &layer) {
        return std::none_of(m_shownByTheStep.begin(), m_shownByTheStep.end(),
                            [&layer](const std::weak_ptr<platform::Layer> &shown) { return shown.lock() == layer; });
    });
}

void MRKOQuickTour::forceOpenSnapshots()
{
    MRKOSnapshotManager::showPanel();
}

void MRKOQuickTour::closeSnapshotsIfNeeded()
{
    MRKOSnapshotManager::hidePanelIfNeeded();
}
