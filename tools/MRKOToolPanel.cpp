/*
 * Runs the floating tool bar window. It follows its overlay's visibility, turns alpha and
 * mouse-ignoring into input transparency, and moves itself under the pointer. Pointer events of
 * its native window reach `eventFilter` before any button and are routed through `sendEvent`. A
 * press records the grab point and whether the spot may move the panel; left-button moves go to
 * `snapToEdge`, plain moves are forwarded to the canvas below, and the release ends the drag. The
 * display the panel lies on is chosen by overlap area. A drag that ends on another display saves
 * that display as preferred and rebuilds the screens afterwards. Frames are in global points with
 * y up and are converted to Qt geometry only in `setFrame`.
 */
#include "tools/MRKOToolPanel.h"

#include "canvas/CanvasText.h"
#include "canvas/MRKODraw.h"
#include "canvas/MRKOScreensController.h"
#include "canvas/MRKOWindow.h"
#include "canvas/MRKOWindowController.h"
#include "canvas/Overlay.h"
#include "foundation/MRKOUtils.h"
#include "platform/Defaults.h"
#include "platform/Dispatch.h"
#include "platform/EventQueue.h"
#include "platform/Geometry.h"
#include "platform/Screens.h"
#include "platform/Services.h"
#include "platform/WindowStack.h"
#include "platform/WindowSystem.h"
#include "tools/KVPopover.h"
#include "tools/MRKOColorButton.h"
#include "tools/MRKOTools.h"
#include "tools/MRKOVEView.h"
#include "tools/ToolsShell.h"

#include <QAbstractButton>
#include <QMouseEvent>
#include <QWindow>

#include <cmath>

namespace {

const QString kPreferedScreenIndexKey = QStringLiteral("PreferedScreenIndex");

// An empty intersection is not valid and gives 0. For example, 100x50 at (0,0) and 100x50 at
// (80,0) overlap in 20x50, which gives 1000.
double overlapArea(const QRectF &a, const QRectF &b)
{
    const QRectF both = a.intersected(b);
    return both.isValid() ? both.width() * both.height() : 0;
}

} // namespace

// The tool, frameless, stay-on-top and bypass flags make a borderless floating window; the overlay
// as parent makes it a child window.
MRKOToolPanel::MRKOToolPanel(const QRectF &contentRect, MRKOWindow &overlay)
    : QWidget(&overlay, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint),
      m_overlay(&overlay)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setMouseTracking(true);
    setFrame(contentRect);
    // Opacity starts at 0 to match `m_alpha`, so `followOverlay` shows the panel only where a
    // compositing manager can draw it transparent.
    setWindowOpacity(0);
    // Creating the native window now gives a handle for the event filter and the screen-change
    // connection below.
    create();
    if (QWindow *handle = windowHandle()) {
        handle->installEventFilter(this);
        connect(handle, &QWindow::screenChanged, this, &MRKOToolPanel::windowDidChangeScreen);
    }
    // Watching the overlay lets its Show and Hide events drive `followOverlay`.
    overlay.installEventFilter(this);
    platform::WindowStack::shared().setLevelAbove(*this, overlay, 1);
    followOverlay();
}

MRKOToolPanel::~MRKOToolPanel()
{
    platform::WindowStack::shared().remove(*this);
}

void MRKOToolPanel::setContentViewController(MRKOTools *tools)
{
    m_tools = tools;
    if (!tools)
        return;
    // The panel takes the size of its new content: a saved frame may still be as wide as the options side panel
    // that was open when it was saved, which a new tool bar starts without.
    tools->setParent(this);
    setContentSize(QSizeF(tools->size()));
    tools->setPanel(this);
    tools->show();
}

QRectF MRKOToolPanel::frame() const
{
    return platform::frameFromQt(geometry());
}

void MRKOToolPanel::setFrame(const QRectF &frame)
{
    setGeometry(platform::qtFromFrame(frame));
    // The content view always fills the panel, so every frame change resizes it as well.
    if (m_tools)
        m_tools->setGeometry(rect());
}

void MRKOToolPanel::setFrameOrigin(QPointF origin)
{
    setFrame(QRectF(origin, frame().size()));
}

void MRKOToolPanel::setContentSize(QSizeF size)
{
    setFrame(QRectF(frame().topLeft(), size));
}

void MRKOToolPanel::setAlphaValue(double alpha)
{
    m_alpha = alpha;
    setWindowOpacity(alpha);
    // Alpha drives both input and visibility: at 0 the pointer passes through, and without a
    // compositing manager the panel is hidden.
    applyInputTransparency();
    followOverlay();
}

void MRKOToolPanel::setIgnoresMouseEvents(bool ignores)
{
    m_ignoresMouseEvents = ignores;
    applyInputTransparency();
}

void MRKOToolPanel::applyInputTransparency()
{
    // An invisible panel lets the pointer through as well.
    QWindow *handle = windowHandle();
    if (!handle)
        return;
    // The old flag is read first, because the input shape is cleared only on the change from
    // pass-through to receiving.
    const bool wasThrough = handle->flags().testFlag(Qt::WindowTransparentForInput);
    const bool through = m_ignoresMouseEvents || m_alpha <= 0;
    handle->setFlag(Qt::WindowTransparentForInput, through);
    // The panel grows by its options side panel later: an input shape kept from now would stay this narrow.
    if (wasThrough && !through)
        platform::services().windowSystem->removeInputShape(*this);
}

void MRKOToolPanel::orderFront()
{
    const MRKOWindow *window = overlay();
    // Nothing happens for a hidden panel or for one whose overlay is being destroyed.
    if (!isVisible() || !window)
        return;
    platform::WindowStack::shared().setLevelAbove(*this, *window, 1);
    platform::WindowStack::shared().orderFront(*this);
}

MRKOWindow *MRKOToolPanel::overlay() const
{
    // Once the MRKOWindow part of the overlay is gone, the cast fails even though the QPointer
    // still holds the QWidget base.
    return qobject_cast<MRKOWindow *>(m_overlay.data());
}

void MRKOToolPanel::followOverlay()
{
    // A child window goes and comes with its overlay. Without a compositing manager an invisible panel would show
    // opaque, so it is taken off the screen instead.
    const MRKOWindow *window = overlay();
    const bool overlayShown = window && window->isVisible();
    const bool visible = overlayShown && (m_alpha > 0 || platform::services().windowSystem->hasCompositingManager());
    // Only a change of visibility acts, so repeated calls from `setAlphaValue` and overlay events
    // do not reorder the window.
    if (visible == isVisible())
        return;
    setVisible(visible);
    if (visible) {
        // Level and order are set again each time the panel reappears, since hiding can lose its
        // place above the overlay.
        platform::services().windowSystem->prepareFloatingWindow(*this);
        platform::WindowStack::shared().setLevelAbove(*this, *window, 1);
        platform::WindowStack::shared().orderFront(*this);
    }
}

bool MRKOToolPanel::canBecomeKeyWindow() const
{
    // Outside text editing, or with no active tool bar, any press may take the keyboard.
    if (!inkora::CanvasText::isTextEditing())
        return true;
    const MRKOTools *active = inkora::overlay().activeToolBar();
    if (!active)
        return true;
    const QPoint pointer = QCursor::pos();
    // Each colour button tests the global pointer in its own coordinates; a missing or hidden
    // button is skipped.
    for (const QWidget *button : {static_cast<const QWidget *>(active->customColorButton()),
                                  static_cast<const QWidget *>(active->rainbowButton())}) {
        if (button && button->isVisible() && button->rect().contains(button->mapFromGlobal(pointer)))
            return false;
    }
    return true;
}

void MRKOToolPanel::makeKeyWindow()
{
    if (!isVisible())
        return;
    platform::services().windowSystem->activateWindow(*this);
}

void MRKOToolPanel::makeContentViewAsFirstResponder()
{
    if (m_tools)
        m_tools->setFocus(Qt::OtherFocusReason);
    resetTouchBarIfAvailable();
}

void MRKOToolPanel::resetTouchBarIfAvailable()
{
    if (m_tools)
        m_tools->resetTouchBarIfAvailable();
}

// ---------------------------------------------------------------------------------------------------------------
// Moving

void MRKOToolPanel::mouseDown(QPointF locationInWindow, QPointF mouse, bool canMoveWindow)
{
    m_locInWindow = locationInWindow;
    m_lastLoc = mouse;
    m_mouseIsDown = canMoveWindow;
    // The display at the press is remembered, so `snapToEdge` can notice a change of display
    // without Qt's signal.
    m_dragScreenIndex = screenIndex();
}

void MRKOToolPanel::mouseDragged(QPointF mouse)
{
    m_mouseIsDragging = true;
    if (m_mouseIsDown)
        snapToEdge(mouse);
}

void MRKOToolPanel::snapToEdge(QPointF mouse)
{
    m_lastLoc = mouse;
    // The edges come from the display the panel currently overlaps most, so after crossing it
    // snaps to the new display's edges.
    setFrameOrigin(snappedOrigin(frame(), screenFrame(), mouse, m_locInWindow));
    // Qt tells of a new screen only for its own screens; the display list decides here too.
    if (const qint64 index = screenIndex(); index != m_dragScreenIndex) {
        m_dragScreenIndex = index;
        windowDidChangeScreen();
    }
}

QPointF MRKOToolPanel::snappedOrigin(const QRectF &frame, const QRectF &screen, QPointF mouse, QPointF locationInWindow)
{
    // For example, with a display from x 0 to 1440 and a 300-wide panel, a proposed x of 12
    // becomes 0, and 1125 becomes 1140 because its right side was 15 from the edge.
    const QPointF proposed = mouse - locationInWindow;
    double x = proposed.x();
    if (std::abs(proposed.x() - screen.x()) < kSnapDistance)
        x = screen.x();
    const double right = screen.x() + screen.width();
    if (std::abs(right - (x + frame.width())) < kSnapDistance)
        x = right - frame.width();
    return QPointF(x, proposed.y());
}

void MRKOToolPanel::cleanUpMouseUp()
{
    if (!m_mouseIsDown)
        platform::EventQueue::shared().discardEventsMatchingMask(platform::EventQueue::kAnyEventMask);
    // Read before the fields are cleared, so the preferred display is updated only after a drag
    // that crossed displays, and with the drag state already idle.
    const bool changed = m_screenChangedDuringDrag;
    m_mouseIsDragging = false;
    m_mouseIsDown = false;
    m_screenChangedDuringDrag = false;
    if (changed)
        updateScreenIndexIfNeeded();
}

void MRKOToolPanel::windowDidChangeScreen()
{
    // Outside a drag a change is ignored; during one it is only noted and acted on at the release.
    if (m_mouseIsDragging)
        m_screenChangedDuringDrag = true;
}

qint64 MRKOToolPanel::screenIndex() const
{
    const QList<platform::ScreenInfo> screens = platform::services().screens->screens();
    const QRectF mine = frame();
    qint64 best = -1;
    double bestArea = 0;
    // The strict comparison keeps the first display on a tie, and a panel that overlaps nothing
    // keeps -1.
    for (qsizetype i = 0; i < screens.size(); ++i) {
        const double area = overlapArea(mine, screens.at(i).frame);
        if (area > bestArea) {
            bestArea = area;
            best = i;
        }
    }
    return best;
}

QRectF MRKOToolPanel::screenFrame() const
{
    const qint64 index = screenIndex();
    if (index < 0)
        return {};
    return platform::services().screens->screens().at(index).frame;
}

void MRKOToolPanel::updateScreenIndexIfNeeded()
{
    // A panel that lies on no display counts as display 0.
    const qint64 index = std::max<qint64>(screenIndex(), 0);
    // Nothing is written or rebuilt when the display is already the preferred one.
    if (index == MRKOScreensController::preferedScreenIndex())
        return;
    platform::Defaults &defaults = MRKOUtils::userDefaults();
    defaults.setInteger(index, kPreferedScreenIndexKey);
    defaults.synchronize();
    MRKOScreensController::updatePreferedScreenIndex();
    // The rebuild replaces this panel: it runs once the release that asked for it has been handled.
    platform::DispatchQueue::main().async([] { MRKOScreensController::forceReactivate(); });
}

// ---------------------------------------------------------------------------------------------------------------
// Event dispatch

bool MRKOToolPanel::eventFilter(QObject *watched, QEvent *event)
{
    // Every branch returns false, so each event still reaches its normal receiver and the buttons
    // keep their presses.
    if (watched == m_overlay.data()) {
        if (event->type() == QEvent::Show || event->type() == QEvent::Hide)
            followOverlay();
        return false;
    }
    if (watched == windowHandle())
        sendEvent(event);
    return false;
}

void MRKOToolPanel::sendEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseMove: {
        const auto &move = *static_cast<QMouseEvent *>(event);
        const QPointF mouse = platform::pointFromQt(move.globalPosition());
        // With the left button held a move counts as a drag, armed or not; otherwise it is a
        // hover.
        if (move.buttons() & Qt::LeftButton)
            mouseDragged(mouse);
        else
            mouseMoved(move, mouse);
        break;
    }
    case QEvent::MouseButtonPress: {
        const auto &press = *static_cast<QMouseEvent *>(event);
        // Other buttons neither arm a drag nor take the keyboard.
        if (press.button() != Qt::LeftButton)
            break;
        const QPointF local = press.position();
        // The grab point is flipped to y-up using the panel height, matching the frame that
        // `snappedOrigin` subtracts it from.
        mouseDown(platform::flipY(local, height()), platform::pointFromQt(press.globalPosition()),
                  hitCanMoveWindow(local));
        if (m_tools && m_tools->toolView())
            m_tools->toolView()->hitTest();
        // A colour popover that another tool bar, a selected drawing or a text opened goes; the active tool bar's
        // own stays for its colour button to toggle.
        if (KVPopover *popover = KVPopover::existingPopover();
            popover && popover->isShown() && popover->target() != inkora::overlay().activeToolBar())
            popover->close();
        // Checked after the popover step, so a press on a colour button during text editing leaves
        // the keyboard with the text.
        if (canBecomeKeyWindow())
            makeKeyWindow();
        break;
    }
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
            cleanUpMouseUp();
        break;
    case QEvent::Leave:
        m_pointerInside = false;
        if (m_tools && m_tools->toolView())
            m_tools->toolView()->mouseExited();
        break;
    default:
        break;
    }
}

void MRKOToolPanel::mouseMoved(const QMouseEvent &event, QPointF mouse)
{
    // Both the frame and `mouse` are global y-up points, so hovering outside the panel does
    // nothing.
    if (!frame().contains(mouse))
        return;
    if (m_tools && m_tools->toolView()) {
        MRKOVEView *view = m_tools->toolView();
        const QPointF inView = platform::flipY(view->mapFrom(this, event.position()), view->height());
        // The first move after a Leave, or the first ever, is sent as an entry; later moves are
        // sent as moves.
        if (!m_pointerInside)
            view->mouseEntered(inView);
        else
            view->mouseMoved(inView);
    }
    m_pointerInside = true;
    // The canvas underneath keeps its pointer decorations going while the pointer is over the panel.
    MRKOWindowController *controller = inkora::overlay().windowControllerForMouseLocation();
    MRKODraw *canvas = controller ? controller->drawView() : nullptr;
    if (!canvas)
        return;
    // A synthetic move in the canvas window's coordinates: the pointer minus that window's origin,
    // carrying the current modifiers.
    platform::Event moved;
    moved.type = platform::EventType::MouseMoved;
    const QRectF windowFrame = controller->window()->frame();
    moved.locationInWindow = mouse - windowFrame.topLeft();
    moved.windowNumber = controller->window()->windowNumber();
    moved.modifierFlags = platform::EventQueue::shared().currentModifierFlags();
    canvas->mouseMoved(moved);
}

bool MRKOToolPanel::hitCanMoveWindow(QPointF qtLocation) const
{
    if (!rect().contains(qtLocation.toPoint()))
        return false;
    // Buttons keep their presses; the background, the split view and the button pane move the panel. A view
    // that says whether it moves the window (the options area and its drag strip) decides for what lies in it.
    const QWidget *hit = childAt(qtLocation.toPoint());
    // The walk goes from the deepest child up to the panel, and the first button or the first
    // widget with the property decides; with neither, the spot moves the panel.
    for (const QWidget *w = hit; w && w != this; w = w->parentWidget()) {
        if (qobject_cast<const QAbstractButton *>(w))
            return false;
        if (const QVariant moves = w->property("mouseDownCanMoveWindow"); moves.isValid())
            return moves.toBool();
    }
    return true;
}
