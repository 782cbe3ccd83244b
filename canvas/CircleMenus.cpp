// The right button: the action its modifier keys choose, and the radial tool and swatch menus it holds open.
#include "canvas/CircleMenus.h"

#include "canvas/ActionCursor.h"
#include "canvas/CanvasLayers.h"
#include "canvas/CanvasSelection.h"
#include "canvas/CanvasShell.h"
#include "canvas/CanvasText.h"
#include "canvas/CanvasTracking.h"
#include "canvas/Flashlight.h"
#include "canvas/MRKODraw.h"
#include "foundation/LiveSettings.h"
#include "objects/MRKOBallLayer.h"
#include "objects/MRKOTextView.h"
#include "platform/CursorStack.h"
#include "platform/ImageLoader.h"
#include "platform/Keys.h"
#include "platform/Services.h"
#include "platform/StatusItem.h"
#include "platform/Transaction.h"
#include "tools/MRKOCircleMenu.h"
#include "tools/MRKOColorHueController.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>

#include <array>
#include <cmath>

namespace inkora {

namespace {

constexpr double kMenuLength = 75.0; // points from the centre to the items
// Actions 19, 20 and 21 are run at the press (menu, tool circle, swatch circle); other non-zero
// actions run at the release.
constexpr quint64 kOpenMenuAction = 19;
constexpr quint64 kToolMenuAction = 20;
constexpr quint64 kSwatchMenuAction = 21;
// Notification modes saved and forced around a tool change from the circle menu.
constexpr qint64 kNotificationsAlways = 1;
constexpr qint64 kNotificationsNever = 2;

// The modifier keys held at the last right press, for its release.
struct RightPress
{
    bool down = false; // a press came: a release without one is no click (its press went to a tracking loop)
    bool command = false;
    bool option = false;
    bool control = false;
    bool textView = false; // the text editor took the press
};

// One press record shared by every canvas for the process; each release resets it.
RightPress &rightPress()
{
    static RightPress press;
    return press;
}

bool opensMenu(qint64 action)
{
    return action == kOpenMenuAction || action == kToolMenuAction || action == kSwatchMenuAction;
}

} // namespace

CircleMenus::CircleMenus(MRKODraw &canvas, CanvasLayers &layers) : m_canvas(canvas), m_layers(layers) {}

CircleMenus::~CircleMenus() = default;

// At the press, the first held modifier, in the order command, option, control, whose configured
// action opens a menu runs it now. Otherwise, any held modifier with a non-zero action defers to
// the release. Otherwise, a menu-opening plain action runs now, or an editing text view gets its
// context menu. Example: command held with action 5 and option held with action 20 opens the tool
// circle; command alone with action 5 does nothing until release.
void CircleMenus::rightMouseDown(const platform::Event &event)
{
    RightPress &press = rightPress();
    press.down = true;
    press.command = event.modifierFlags & platform::kCommandFlag;
    press.option = event.modifierFlags & platform::kOptionFlag;
    press.control = event.modifierFlags & platform::kControlFlag;
    // A right press never raises the overlay: nothing here asks the window system to.
    const inkora::LiveSettings &live = inkora::liveSettings();
    const std::array<std::pair<bool, qint64>, 3> held = {{{press.command, live.rightClickCommandAction},
                                                          {press.option, live.rightClickOptionAction},
                                                          {press.control, live.rightClickControlAction}}};
    for (const auto &[down, action] : held) {
        if (down && opensMenu(action)) {
            invokeMouseDownExtraAction(quint64(action));
            return;
        }
    }
    for (const auto &[down, action] : held) {
        if (down && action != 0)
            return; // its action runs at the release
    }
    if (opensMenu(live.rightClickExtraAction)) {
        invokeMouseDownExtraAction(quint64(live.rightClickExtraAction));
        return;
    }
    if (MRKOTextView *editor = CanvasText::isTextEditing() ? CanvasText::commonTextView() : nullptr) {
        // The editor's own menu opens at the pointer, as a right press on the editor would open it.
        press.textView = true;
        // The canvas point is flipped into widget coordinates (y down) before mapping to the
        // screen: with a height of 600, y 100 becomes 500.
        const QPointF point = m_canvas.convertPointFromWindow(event.locationInWindow);
        const QPoint global =
            m_canvas.mapToGlobal(QPoint(int(std::lround(point.x())), int(std::lround(m_canvas.height() - point.y()))));
        // A scroll area takes a pointer's menu request through its viewport.
        QWidget *target = editor->viewport();
        QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, target->mapFromGlobal(global), global);
        QApplication::sendEvent(target, &menuEvent);
    }
}

// The arrow cursor is pushed only when a circle menu exists, which balances the pop in
// removeCircleMenuIfNeeded.
void CircleMenus::invokeMouseDownExtraAction(quint64 action)
{
    switch (action) {
    case kOpenMenuAction:
        invokeOpenMenuAction();
        break;
    case kToolMenuAction:
        invokeCircleMenuAction();
        if (m_circleMenu)
            platform::services().cursorStack->push(QCursor(Qt::ArrowCursor));
        break;
    case kSwatchMenuAction:
        invokeCircleSwatchMenuAction();
        if (m_circleMenu)
            platform::services().cursorStack->push(QCursor(Qt::ArrowCursor));
        break;
    default:
        break;
    }
}

void CircleMenus::invokeOpenMenuAction()
{
    const QPointF pointer = m_canvas.mouseLocation();
    // A 1×1 frame 10 points left of and 10 above the pointer; a non-zero rectangle keeps the menu
    // from opening under the status item.
    m_canvas.tracking().showMenuWithCustomFrame(QRectF(pointer.x() - 10, pointer.y() + 10, 1, 1));
}

void CircleMenus::invokeCircleMenuAction()
{
    if (MRKOCircleMenuProtocol *menu = circleMenu())
        menu->updateDownPoint();
}

void CircleMenus::invokeCircleSwatchMenuAction()
{
    if (MRKOCircleMenuProtocol *menu = circleSwatchMenu())
        menu->updateDownPoint();
}

// The menu reads the pointer through the canvas, so it follows the pointer as it moves.
std::unique_ptr<MRKOCircleMenuProtocol> CircleMenus::makeCircleMenu(const QRectF &frame, bool swatches)
{
    std::unique_ptr<MRKOCircleMenu> menu =
        swatches ? std::make_unique<MRKOCircleSwatchMenu>(frame) : std::make_unique<MRKOCircleMenu>(frame);
    menu->setMouseLocationProvider([this] { return m_canvas.mouseLocation(); });
    return menu;
}

// Returns whichever circle menu is shown, tool or swatch; otherwise builds one through the canvas
// in a 200×200 frame centred on the floored pointer: pointer (350.7, 220.2) gives origin (250,
// 120). The canvas may return none, and then nothing is shown.
MRKOCircleMenuProtocol *CircleMenus::circleMenu()
{
    if (m_circleMenu)
        return m_circleMenu.get();
    const QPointF pointer = m_canvas.mouseLocation();
    const QRectF frame(std::floor(pointer.x()) - 100, std::floor(pointer.y()) - 100, 200, 200);
    std::unique_ptr<MRKOCircleMenuProtocol> menu = m_canvas.makeCircleMenu(frame, false);
    if (!menu)
        return nullptr;
    // Seven tool images, in the order the menu lays them out.
    static constexpr std::array<const char *, 7> kImages = {"BrushMedium", "QuickArrowMedium", "ArrowMedium",
                                                            "LineMedium",  "RectangleMedium",  "EllipseMedium",
                                                            "TextMedium"};
    QList<QImage> images;
    for (const char *name : kImages)
        images.append(platform::ImageLoader::namedImage(QLatin1String(name), m_canvas.displayScale()));
    menu->setMenuImages(images, kMenuLength, m_canvas.displayScale(), &m_canvas,
                        [this](MRKOCircleMenuProtocol &chosen) { toolSelectedViaCircleMenu(chosen); });
    m_circleMenu = std::move(menu);
    // Shown by adding its layer to the view layer inside a transaction scope.
    platform::TransactionScope transaction(true);
    m_layers.viewLayer->addSublayer(m_circleMenu->layer());
    return m_circleMenu.get();
}

// Same frame and reuse rule as circleMenu, but with the hue controller's swatches as the items.
MRKOCircleMenuProtocol *CircleMenus::circleSwatchMenu()
{
    if (m_circleMenu)
        return m_circleMenu.get();
    const QPointF pointer = m_canvas.mouseLocation();
    const QRectF frame(std::floor(pointer.x()) - 100, std::floor(pointer.y()) - 100, 200, 200);
    std::unique_ptr<MRKOCircleMenuProtocol> menu = m_canvas.makeCircleMenu(frame, true);
    if (!menu)
        return nullptr;
    menu->setMenuImages(MRKOColorHueController::sharedHueController().allSwatches(m_canvas.displayScale()), kMenuLength,
                        m_canvas.displayScale(), &m_canvas,
                        [this](MRKOCircleMenuProtocol &chosen) { colorSwatchSelectedViaCircleMenu(chosen); });
    m_circleMenu = std::move(menu);
    platform::TransactionScope transaction(true);
    m_layers.viewLayer->addSublayer(m_circleMenu->layer());
    return m_circleMenu.get();
}

void CircleMenus::removeCircleMenuIfNeeded()
{
    if (!m_circleMenu)
        return;
    // Taken out first: the menu's action may change the tool, which asks for the menu again.
    std::unique_ptr<MRKOCircleMenuProtocol> menu = std::move(m_circleMenu);
    // The menu's release runs its chosen callback, and the cursor pushed at the press is popped
    // afterwards.
    menu->mouseUpped();
    {
        platform::TransactionScope transaction(true);
        menu->layer()->removeFromSuperlayer();
    }
    platform::services().cursorStack->pop();
}

void CircleMenus::rightMouseDragged(const platform::Event &event)
{
    if (m_circleMenu)
        m_circleMenu->mouseMoved(event);
}

void CircleMenus::rightMouseUp(const platform::Event &event)
{
    // These refreshes run on every release, even one with no recorded press.
    removeCircleMenuIfNeeded();
    m_canvas.actionCursor().updateCursorRectsAndTracking();
    m_canvas.selection().selectWithEvent(event);
    m_canvas.updateColorBall();
    m_canvas.flashlight().updateFlashlightIfNeeded();
    RightPress &press = rightPress();
    if (!press.down || press.textView) {
        press = RightPress(); // no press of ours, or the editor's menu had the click
        return;
    }
    const inkora::LiveSettings &live = inkora::liveSettings();
    // The release's action: command, then option, then control, each only if its action is
    // non-zero, else the plain action. Example: command with 0 and option with 7 runs 7. An action
    // of 0 blinks the canvas instead.
    qint64 action = live.rightClickExtraAction;
    if (press.command && live.rightClickCommandAction != 0)
        action = live.rightClickCommandAction;
    else if (press.option && live.rightClickOptionAction != 0)
        action = live.rightClickOptionAction;
    else if (press.control && live.rightClickControlAction != 0)
        action = live.rightClickControlAction;
    if (action != 0)
        m_canvas.invokeExtraAction(quint64(action));
    else
        m_canvas.blinkForEvent(event);
    press = RightPress();
}

// Does nothing without an application delegate. Unless notifications are set to always (1), they
// are set to never (2) for the tool change and then restored to the saved mode.
void CircleMenus::toolSelectedViaCircleMenu(MRKOCircleMenuProtocol &menu)
{
    inkora::CanvasShell &shell = inkora::canvasShell();
    if (!shell.hasApplicationDelegate())
        return;
    const qint64 mode = shell.notifications();
    if (mode != kNotificationsAlways)
        shell.setNotifications(kNotificationsNever);
    m_canvas.changeToolForced(menu.toolType(), true);
    shell.setNotifications(mode);
}

void CircleMenus::invokeExtraAction(quint64 action)
{
    (void)inkora::canvasShell().invokeExtraAction(action);
}

void CircleMenus::changeToolForced(quint64 toolType, bool forced)
{
    inkora::canvasShell().changeToolForcedOnActiveToolBar(toolType, forced);
}

void CircleMenus::colorSwatchSelectedViaCircleMenu(MRKOCircleMenuProtocol &menu)
{
    // Swatch indices 0 to 9 are colours; anything above means the release was outside every
    // swatch.
    const quint64 index = menu.rawSelection();
    if (index > 9)
        return; // released outside every swatch
    m_canvas.colorByShortCutWithColorHueIndex(index);
}

void CircleMenus::colorByShortCutWithColorHueIndex(quint64 index)
{
    inkora::canvasShell().colorByShortCutWithColorHueIndex(index);
}

std::optional<QRectF> CircleMenus::statusBarButton() const
{
    // Null when there is no status item or its geometry is empty.
    const platform::StatusItem *item = platform::services().statusItem.get();
    if (!item || item->geometry().isEmpty())
        return std::nullopt;
    return item->geometry();
}

void CircleMenus::closeAllDrawable()
{
    inkora::canvasShell().closeAllDrawableScreens();
}

} // namespace inkora
