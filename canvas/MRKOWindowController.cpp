/*
 * Drives one overlay window and, when that window lies on the first overlay display, either its
 * tool panel or the small sticker that stands in for the put-away panel. The controller owns the
 * window and links itself back to it. It builds the panel lazily, keeps the panel's frame relative
 * to the display in m_toolsFrame and in user defaults, and re-places the panel when the display
 * size changes. Tool-bar reports are passed on to the canvas shell. A window-level change installs
 * a filter on the application; on the next left press it restores the window level, brings the
 * panel forward and removes itself.
 */
#include "canvas/MRKOWindowController.h"

#include "canvas/CanvasShell.h"
#include "canvas/MRKODraw.h"
#include "canvas/MRKOScreensController.h"
#include "canvas/MRKOWindow.h"
#include "canvas/Overlay.h"
#include "canvas/ToolPanelPlacement.h"
#include "foundation/ActionTarget.h"
#include "foundation/FoundationShell.h"
#include "foundation/InkoraLog.h"
#include "foundation/MRKOUtils.h"
#include "platform/Defaults.h"
#include "platform/Dispatch.h"
#include "platform/Geometry.h"
#include "platform/Screens.h"
#include "platform/WindowStack.h"
#include "tools/MRKOSmallButton.h"
#include "tools/MRKOToolPanel.h"
#include "tools/MRKOTools.h"
#include "tools/ToolBarRemote.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QWindow>

#include <cmath>

namespace {

// The panel's fixed size in points, used for the default frame and for re-placing the panel after
// a resize.
constexpr double kToolPanelWidth = 60;   // points
constexpr double kToolPanelHeight = 446; // points
// Holds m_toolsFrame as a rect string, relative to the origin of the display it was saved on.
const QString kToolPanelFrameKey = QStringLiteral("ToolPanelFrameKey");
// The boolean written by showTools and hideTools.
const QString kActivateToolsKey = QStringLiteral("activateToolsKey");

/// Moves the panel wholly onto its display where it lies partly or wholly off it.
void keepPanelOnDisplay(MRKOToolPanel *panel, const QRectF &display)
{
    if (!panel)
        return;
    // toolFrameOnDisplay returns the frame moved onto the display; the panel is moved only when
    // that result differs from its frame.
    if (const QRectF frame = panel->frame(), kept = inkora::toolFrameOnDisplay(frame, display); kept != frame)
        panel->setFrame(kept);
}

} // namespace

// The local monitor of the window-level change: the first left press anywhere in the program puts the window back
// at its level before the press goes on to the window under the pointer.
class MRKOWindowController::LevelMonitor final : public QObject
{
public:
    explicit LevelMonitor(MRKOWindowController *controller) : m_controller(controller)
    {
        // Sees the events of every object in the application for as long as the monitor lives.
        qApp->installEventFilter(this);
    }
    ~LevelMonitor() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Every other event, and any press of another button, passes through untouched.
        if (event->type() != QEvent::MouseButtonPress || static_cast<QMouseEvent *>(event)->button() != Qt::LeftButton)
            return false;
        // Qt delivers the press to the widget under the pointer afterwards, which is where it would be re-sent.
        platform::DispatchQueue::main().async([controller = QPointer<MRKOWindowController>(m_controller)] {
            // The QPointer drops the call when the controller was destroyed before the queued
            // block ran.
            if (controller)
                controller->handleMouseDownEvent();
        });
        // The press is never consumed, so it still reaches its widget.
        return false;
    }

private:
    MRKOWindowController *m_controller = nullptr; // not owned; owns this monitor
};

// window must be non-null, since it is dereferenced at once.
MRKOWindowController::MRKOWindowController(std::unique_ptr<MRKOWindow> window) : m_window(std::move(window))
{
    m_window->setWindowController(this);
    // Without a native handle no screen-change link is made; MRKOWindow's constructor calls winId,
    // which creates the handle.
    if (QWindow *handle = m_window->windowHandle())
        connect(handle, &QWindow::screenChanged, this, &MRKOWindowController::drawWindowDidChangeScreen);
}

MRKOWindowController::~MRKOWindowController()
{
    // The application-wide filter is removed before anything else is torn down.
    m_mouseDownLocalMonitor.reset();
    if (m_toolSticker)
        delete m_toolSticker.data(); // a child window of the overlay window, gone with it anyway
    if (m_window)
        m_window->setWindowController(nullptr);
}

std::optional<platform::ScreenInfo> MRKOWindowController::firstScreen()
{
    const QList<platform::ScreenInfo> screens = inkora::canvasShell().overlayScreens();
    // With no overlay displays there is no first screen, and showWindow then makes no panel.
    if (screens.isEmpty())
        return std::nullopt;
    return screens.first();
}

QRectF MRKOWindowController::defaultToolPanelFrame(double screenHeight)
{
    // On a display 900 points high, ceil(112.5 + 446) = 559, so y = 900 − 559 = 341. The panel
    // then spans 341 to 787 from the bottom, 113 points below the top.
    return QRectF(0, screenHeight - std::ceil(0.125 * screenHeight + kToolPanelHeight), kToolPanelWidth,
                  kToolPanelHeight);
}

void MRKOWindowController::showWindow()
{
    m_window->orderFront();
    // The frame is read after ordering front, so later origin checks compare against the display
    // the window is on when shown.
    m_screenFrame = m_window->currentScreenFrame();
    const std::optional<platform::ScreenInfo> first = firstScreen();
    // Only the window whose display number matches the first overlay display carries the tools;
    // the others are just shown.
    if (!first || first->number != m_screenNumber)
        return;
    makeToolPanelIfNeeded();
    // Hidden tools take precedence over the activation setting; with tools active the panel
    // appears, otherwise the sticker is made.
    if (m_toolsHidden)
        keepTouchBarHideToolbarIfNeeded();
    else if (m_activateTools)
        appearToolPanel();
    else
        makeToolSticker();
}

bool MRKOWindowController::isScreenOriginsEqual() const
{
    // Only origins are compared, so a display resized in place still counts as equal.
    return m_window->currentScreenFrame().topLeft() == m_screenFrame.topLeft();
}

void MRKOWindowController::drawWindowDidChangeScreen()
{
    if (isScreenOriginsEqual())
        return;
    qCInfo(lcCanvas) << "Remove exceeded drawing surface. Screen frame origins are not equal.";
    // The window is only hidden; it is not moved onto its new display.
    m_window->orderOut();
}

void MRKOWindowController::updateWindowWithScreen(const platform::ScreenInfo &screen)
{
    // The old size is taken before m_screenFrame is replaced, because re-placing the panel needs
    // it.
    const QSizeF oldSize = m_screenFrame.size();
    m_screenFrame = screen.frame;
    m_screenNumber = screen.number;
    translateToolPanelWithOldFrameSize(oldSize);
    m_window->setFrame(m_screenFrame);
    // The draw view's frame has origin 0, because it is sized in the window's own coordinates.
    if (m_drawView)
        m_drawView->updateFrameIfNeededWithNewFrame(QRectF(QPointF(0, 0), m_screenFrame.size()));
}

// ---------------------------------------------------------------------------------------------------------------
// Tool panel

void MRKOWindowController::tryLoadToolFrame()
{
    const QRectF display = m_window->currentScreenFrame();
    const QString stored = MRKOUtils::userDefaults().stringForKey(kToolPanelFrameKey);
    // An empty string, an unparsable one or an empty rect falls through to the default frame.
    if (!stored.isEmpty()) {
        if (const auto frame = platform::rectFromString(stored); frame && *frame != QRectF()) {
            // Saved on a larger display, at another scale or on one that is gone: it comes back onto this one.
            m_toolsFrame = inkora::toolFrameOnDisplay(frame->translated(display.topLeft()), display)
                               .translated(-display.topLeft());
            return;
        }
    }
    m_toolsFrame = defaultToolPanelFrame(display.height());
}

void MRKOWindowController::saveToolFrame()
{
    if (!m_toolPanel)
        return;
    // On no display any more (its display was just removed): relative to the display it was shown on.
    QRectF display = m_toolPanel->screenFrame();
    if (display.isEmpty())
        display = m_screenFrame;
    // Stored relative to the display origin: a panel at global (1940, 300) on a display at (1920,
    // 0) is saved as (20, 300).
    m_toolsFrame = m_toolPanel->frame().translated(-display.topLeft());
    platform::Defaults &defaults = MRKOUtils::userDefaults();
    defaults.setObject(platform::rectToString(m_toolsFrame), kToolPanelFrameKey);
    defaults.synchronize();
}

void MRKOWindowController::translateToolPanelWithOldFrameSize(const QSizeF &oldSize)
{
    // Needs a panel and an old size that is not empty; the size check also keeps the division
    // below away from zero.
    if (!m_toolPanel || oldSize.isEmpty())
        return;
    const QRectF frame = m_toolsFrame;
    const double newHeight = m_screenFrame.height();
    // fromTop is the share of the old height that lies between the panel's top and the display's
    // top.
    const double fromTop = (oldSize.height() - (frame.y() + frame.height())) / oldSize.height();
    // With an old height of 900, y 341 and height 446, fromTop = 113/900 ≈ 0.1256. On a 1200-point
    // display, y = 1200 − (floor(150.7) + 446) = 604, which keeps the same share above the panel.
    m_toolsFrame = QRectF(frame.x(), newHeight - (std::floor(fromTop * newHeight) + kToolPanelHeight), frame.width(),
                          frame.height());
    m_toolPanel->setFrame(m_toolsFrame.translated(m_screenFrame.topLeft()));
    // The result can still hang off a narrower display, so it is clamped and then saved.
    keepPanelOnDisplay(m_toolPanel, m_screenFrame);
    saveToolFrame();
    qCInfo(lcCanvas) << "adjustToolFrameOriginWithOldFrameSize";
}

void MRKOWindowController::makeToolPanelIfNeeded()
{
    // Built once per controller; m_toolsController marks that the panel exists.
    if (m_toolsController)
        return;
    tryLoadToolFrame();
    // The saved frame is relative to the display's origin.
    const QRectF displayFrame = m_window->currentScreenFrame();
    auto made = std::make_unique<MRKOTools>(); // owned by the panel once it is its content
    MRKOTools *tools = made.get();
    tools->setDelegate(this);
    // The panel shows as it is made: it is made at its content's size, which may differ from the saved one, and
    // wholly on the display, where the default place of a low display or a saved place may not lie.
    const QRectF frame = inkora::toolFrameOnDisplay(
        QRectF(m_toolsFrame.translated(displayFrame.topLeft()).topLeft(), QSizeF(tools->size())), displayFrame);
    auto *panel = new MRKOToolPanel(frame, *m_window); // child window
    // Ownership of the tools passes to the panel here, and tools stays only as a plain pointer.
    panel->setContentViewController(made.release());
    m_toolPanel = panel;
    keepPanelOnDisplay(panel, displayFrame);
    tools->setDrawView(m_drawView);
    // Without a draw view the tools keep their own settings. With one, they copy its tool, colour
    // and dissolve mode, and the view learns its controller.
    if (m_drawView) {
        m_drawView->setWindowController(this);
        tools->setToolType(m_drawView->toolType());
        tools->setColorType(quint64(m_drawView->colorType()));
        tools->setDissolveMode(quint64(m_drawView->dissolveMode()));
    }
    m_toolsController = tools;
}

void MRKOWindowController::bringToolPanelOnFrontIfNeeded()
{
    // The panel comes to the front and takes the keyboard only while the tools are active and not
    // hidden.
    if (m_activateTools && !m_toolsHidden && m_toolPanel) {
        m_toolPanel->orderFront();
        m_toolPanel->makeKeyWindow();
        m_toolPanel->makeContentViewAsFirstResponder();
    } else {
        keepTouchBarHideToolbarIfNeeded();
    }
}

void MRKOWindowController::appearToolPanel()
{
    if (!m_toolPanel)
        return;
    m_toolPanel->setAlphaValue(1.0);
    // The panel takes the keyboard only when keepTouchBarWToolbar holds.
    if (inkora::canvasShell().keepTouchBarWToolbar())
        activateToolPanel();
    updatePreventOrderingOverlay();
}

void MRKOWindowController::activateToolPanel()
{
    if (!m_toolPanel)
        return;
    m_toolPanel->makeKeyWindow();
    m_toolPanel->makeContentViewAsFirstResponder();
}

void MRKOWindowController::disableMouseForToolPanel()
{
    if (m_toolPanel)
        m_toolPanel->setIgnoresMouseEvents(true);
}

void MRKOWindowController::enableMouseForToolPanel()
{
    if (m_toolPanel)
        m_toolPanel->setIgnoresMouseEvents(false);
}

void MRKOWindowController::updatePreventOrderingOverlay()
{
    if (!m_toolsController)
        return;
    // The same flag decides whether the tools remove the prevent-ordering overlay or lay it.
    if (inkora::canvasShell().keepTouchBarWToolbar())
        m_toolsController->removePreventOrderingOverlayIfNeeded();
    else
        m_toolsController->makePreventOrderingOverlay();
}

void MRKOWindowController::disappearToolPanel()
{
    if (m_toolPanel)
        m_toolPanel->setAlphaValue(0.0);
}

void MRKOWindowController::keepTouchBarHideToolbarIfNeeded()
{
    if (inkora::canvasShell().keepTouchBarWOToolbar())
        keepTouchBarHideToolbar();
}

void MRKOWindowController::keepTouchBarHideToolbar()
{
    if (!m_toolPanel)
        return;
    // The panel becomes invisible but still takes the keyboard, unless the overlay is pinned on
    // top or there is no application delegate.
    m_toolPanel->setAlphaValue(0.0);
    if (const inkora::CanvasShell &shell = inkora::canvasShell();
        shell.hasApplicationDelegate() && !inkora::overlay().isPinnedOnTop())
        activateToolPanel();
}

void MRKOWindowController::renewToolbarKeyStatus()
{
    // Full opacity counts as shown; any other alpha takes the hidden path.
    if (m_toolPanel && m_toolPanel->alphaValue() == 1.0)
        appearToolPanel();
    else
        keepTouchBarHideToolbar();
}

void MRKOWindowController::makeToolSticker()
{
    // The frame is loaded even when a sticker already exists, so m_toolsFrame stays current.
    tryLoadToolFrame();
    if (m_toolSticker)
        return;
    // A small tab at the left edge, beside where the panel was; a click restores the panel.
    auto *sticker = new QWidget(m_window.get(), Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                                                    Qt::WindowDoesNotAcceptFocus |
                                                    Qt::X11BypassWindowManagerHint); // child window of the overlay
    sticker->setAttribute(Qt::WA_ShowWithoutActivating);
    sticker->setStyleSheet(QStringLiteral("background: rgba(40, 40, 40, 220);"));
    // With panel y 341 and height 446, y = 341 + 223 − 20 = 544, the bottom of a 40-point tab
    // centred on the panel.
    const double y = m_toolsFrame.y() + m_toolsFrame.height() * 0.5 - 20; // points from the display's bottom
    const QRect overlay = m_window->geometry();
    // Converted to Qt's top-down coordinates: on an overlay 900 high with its top at 0, the tab's
    // top is 900 − (544 + 40) = 316.
    sticker->setGeometry(QRect(overlay.x(), int(overlay.y() + overlay.height() - (y + 40)), 19, 40));
    auto *button = new MRKOSmallButton(QString(), sticker); // child
    button->setImageName(QStringLiteral("MRKOMiniRight"));
    button->setGeometry(0, 0, 20, 40);
    // Later on the main queue: restoring the panel closes the sticker, with the button whose release is still
    // being handled.
    connect(button, &MRKOSmallButton::actionSent, this, [self = QPointer<MRKOWindowController>(this)] {
        platform::DispatchQueue::main().async([self] {
            if (self)
                self->showTools();
        });
    });
    m_toolSticker = sticker;
    // Stacked one level above the overlay window.
    platform::WindowStack::shared().setLevelAbove(*sticker, *m_window, 1);
    // A hidden overlay leaves the sticker hidden as well.
    if (m_window->isVisible()) {
        sticker->show();
        platform::WindowStack::shared().orderFront(*sticker);
    }
}

void MRKOWindowController::showTools()
{
    platform::Defaults &defaults = MRKOUtils::userDefaults();
    // The setting is saved before the shell is told, and the sticker is removed before the panel
    // is made or shown.
    defaults.setBool(true, kActivateToolsKey);
    m_activateTools = true;
    defaults.synchronize();
    updateActivateTools();
    if (m_toolSticker) {
        m_toolSticker->hide();
        // Deleting through the QPointer also sets m_toolSticker to null.
        delete m_toolSticker.data();
    }
    makeToolPanelIfNeeded();
    appearToolPanel();
}

void MRKOWindowController::hideTools()
{
    platform::Defaults &defaults = MRKOUtils::userDefaults();
    defaults.setBool(false, kActivateToolsKey);
    m_activateTools = false;
    defaults.synchronize();
    updateActivateTools();
    // Saved while the panel still holds its place, before it fades out.
    saveToolFrame();
    disappearToolPanel();
    // The overlay comes to the front before the sticker is made over it.
    m_window->orderFront();
    makeToolSticker();
}

void MRKOWindowController::updateActivateTools()
{
    inkora::canvasShell().changeActivateTools(m_activateTools);
}

void MRKOWindowController::resetCurrentCursor()
{
    if (m_drawView)
        m_drawView->update();
}

void MRKOWindowController::setToolsHidden(bool hidden)
{
    m_toolsHidden = hidden;
    // A sticker means the tools were put away; any call then restores the panel, even when hidden
    // is true.
    if (m_toolSticker) {
        showTools();
    } else if (m_toolPanel) {
        if (hidden) {
            if (inkora::canvasShell().keepTouchBarWOToolbar()) {
                keepTouchBarHideToolbar();
            } else {
                disappearToolPanel();
                m_window->orderFront();
            }
        } else {
            appearToolPanel();
        }
        resetCurrentCursor();
    }
    // Runs 0.2 s later, whichever branch was taken.
    platform::DispatchQueue::main().after(0.2, [] { inkora::foundationShell().updateFrontmostApp(); });
    // A connected remote tool bar is told the new state.
    if (inkora::ToolBarRemote &remote = inkora::toolBarRemote(); remote.isConnected())
        remote.sendToolBarHidden(hidden);
}

void MRKOWindowController::setScreenDisabled(bool disabled)
{
    m_screenDisabled = disabled;
    if (m_drawView)
        m_drawView->setScreenDisabled(disabled);
    // Disabling makes the window let the pointer through; enabling it again lets the window take
    // the mouse.
    m_window->setIgnoresMouseEvents(disabled);
}

MRKODraw *MRKOWindowController::drawView() const
{
    return m_drawView;
}

void MRKOWindowController::setDrawView(MRKODraw *drawView)
{
    m_drawView = drawView;
    // A null view is stored, and nothing else happens.
    if (!drawView)
        return;
    const platform::Defaults &defaults = MRKOUtils::userDefaults();
    // The view takes its tool settings from user defaults and its disabled state from the
    // controller.
    drawView->setToolType(quint64(defaults.integerForKey(QStringLiteral("ToolTypeKey"))));
    drawView->setDissolveMode(defaults.integerForKey(QStringLiteral("DissolveModeKey")));
    drawView->setColorType(defaults.integerForKey(QStringLiteral("ColorTypeKey")));
    drawView->setThickness(quint64(defaults.integerForKey(QStringLiteral("AllToolsThicknessKey"))));
    drawView->setScreenDisabled(m_screenDisabled);
}

MRKOToolPanel *MRKOWindowController::toolPanel() const
{
    return m_toolPanel;
}

MRKOTools *MRKOWindowController::toolsController() const
{
    return m_toolsController;
}

// ---------------------------------------------------------------------------------------------------------------
// The tool bar's reports

void MRKOWindowController::toolTypeChanged(quint64 toolType)
{
    inkora::canvasShell().changeToolType(toolType);
}

void MRKOWindowController::colorTypeChanged(quint64 colorType)
{
    inkora::canvasShell().changeColorType(colorType);
}

void MRKOWindowController::toolThicknessChanged(quint64 thickness)
{
    inkora::canvasShell().changeToolThickness(thickness);
}

void MRKOWindowController::dissolveModeChanged(quint64 mode)
{
    inkora::canvasShell().changeDissolveMode(qint64(mode));
}

void MRKOWindowController::colorDidChanged(const inkora::SrgbColor &color)
{
    inkora::canvasShell().changeColor(color);
}

void MRKOWindowController::hideTools(const QObject *)
{
    hideTools();
}

void MRKOWindowController::undo(const QObject *)
{
    // No event is passed to the shell.
    inkora::canvasShell().undoWithEvent(nullptr);
}

void MRKOWindowController::redo(const QObject *)
{
    inkora::canvasShell().redoWithEvent(nullptr);
}

void MRKOWindowController::repeat(const QObject *)
{
    inkora::ActionTarget *target = inkora::foundationShell().commandTarget();
    // The action runs only when the command target answers to it.
    if (target && target->respondsToAction(QStringLiteral("repeatLastAction:")))
        target->performAction(QStringLiteral("repeatLastAction:"), nullptr);
}

void MRKOWindowController::closeApp(const QObject *sender)
{
    // A call without a sender closes all drawable screens; any sender calls showHideToolbar
    // instead.
    if (!sender)
        inkora::canvasShell().closeAllDrawableScreens();
    else
        inkora::canvasShell().showHideToolbar(nullptr);
}

// ---------------------------------------------------------------------------------------------------------------
// Window level

void MRKOWindowController::preperaToChangeWindowLevel()
{
    setUpMonitors();
}

void MRKOWindowController::setUpMonitors()
{
    // Any earlier monitor is removed first, so each controller has at most one filter installed.
    removeMonitors();
    m_mouseDownLocalMonitor = std::make_unique<LevelMonitor>(this);
}

void MRKOWindowController::removeMonitors()
{
    m_mouseDownLocalMonitor.reset();
}

void MRKOWindowController::handleMouseDownEvent()
{
    updateWindowLevel();
}

void MRKOWindowController::updateWindowLevel()
{
    m_window->setLevel(inkora::foundationShell().appLevel());
    bringToolPanelOnFrontIfNeeded();
    // The monitor is dropped after the first press, so later presses no longer reach this
    // controller.
    removeMonitors();
}
