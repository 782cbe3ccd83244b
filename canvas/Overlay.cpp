/*
 * Keeps the overlay's window controllers, one per display, together with the shown flags and the
 * tool state, and turns each tool-state change into a signal that every followed canvas applies to
 * itself. A canvas is connected once, when its controller is added, so it receives only changes
 * made after that, not values stored earlier. The active controller is always the first one held,
 * and lookups by point or by pointer fall back to it. The tool colour is a single process-wide
 * object made on first use, and the overlay itself is reached through overlay() and setOverlay.
 */
#include "canvas/Overlay.h"

#include "canvas/MRKODraw.h"
#include "canvas/MRKOWindow.h"
#include "canvas/MRKOWindowController.h"
#include "foundation/LiveSettings.h"
#include "foundation/MRKOUtils.h"
#include "foundation/NSColor+OnOffColor.h"
#include "foundation/NSEvent+MouseEvent.h"
#include "foundation/ShellSlot.h"
#include "platform/Defaults.h"
#include "platform/Screens.h"
#include "tools/MRKOToolColor.h"

#include <QCursor>

namespace inkora {

Overlay::Overlay(QObject *parent) : QObject(parent) {}

Overlay::~Overlay() = default;

void Overlay::addWindowController(std::unique_ptr<MRKOWindowController> controller)
{
    // A null controller is ignored; a controller without a canvas is still kept, it just has
    // nothing that follows the tool state.
    if (!controller)
        return;
    if (MRKODraw *canvas = controller->drawView())
        follow(*canvas);
    m_windowControllers.push_back(std::move(controller));
}

void Overlay::follow(MRKODraw &canvas)
{
    // The canvas is the context: its connections go with it.
    MRKODraw *view = &canvas;
    connect(this, &Overlay::toolTypeChanged, view, [view](quint64 toolType) { view->setToolType(toolType); });
    connect(this, &Overlay::thicknessChanged, view, [view](quint64 thickness) { view->setThickness(thickness); });
    // A colour type change both stores the type on the canvas and refreshes its colour ball, which
    // takes its colour from the current type.
    connect(this, &Overlay::colorTypeChanged, view, [view](quint64 colorType) {
        view->setColorType(qint64(colorType));
        view->colorBallNeedUpdate();
    });
    connect(this, &Overlay::dissolveModeChanged, view, [view](qint64 mode) { view->setDissolveMode(mode); });
    connect(this, &Overlay::colorChanged, view, [view] { view->colorBallNeedUpdate(); });
}

void Overlay::clearWindowControllers()
{
    // Moved out first: a window that goes may still ask for the others.
    const std::vector<std::unique_ptr<MRKOWindowController>> gone = std::move(m_windowControllers);
    // Clearing puts the moved-from vector into a known empty state. Lookups made while `gone`
    // destroys the controllers at the end of this function therefore see no windows rather than
    // half-destroyed ones.
    m_windowControllers.clear();
}

// Raw pointers only: the overlay keeps ownership, so they stay valid until the controllers are
// cleared.
QList<MRKOWindowController *> Overlay::windowControllersArray() const
{
    QList<MRKOWindowController *> controllers;
    for (const auto &controller : m_windowControllers)
        controllers.append(controller.get());
    return controllers;
}

MRKOWindowController *Overlay::activeWindowController() const
{
    return m_windowControllers.empty() ? nullptr : m_windowControllers.front().get();
}

MRKODraw *Overlay::activeDrawView() const
{
    const MRKOWindowController *active = activeWindowController();
    return active ? active->drawView() : nullptr;
}

MRKOTools *Overlay::activeToolBar() const
{
    const MRKOWindowController *active = activeWindowController();
    return active ? active->toolsController() : nullptr;
}

MRKOToolPanel *Overlay::activeToolPanel() const
{
    const MRKOWindowController *active = activeWindowController();
    return active ? active->toolPanel() : nullptr;
}

std::vector<MRKODraw *> Overlay::drawViews() const
{
    std::vector<MRKODraw *> views;
    for (const auto &controller : m_windowControllers) {
        if (MRKODraw *view = controller->drawView())
            views.push_back(view);
    }
    return views;
}

MRKOWindowController *Overlay::windowControllerForPoint(QPointF point) const
{
    if (m_windowControllers.empty())
        return nullptr;
    MRKOWindowController *found = nullptr;
    // The loop does not stop at the first hit, so on a shared edge the later display in screen
    // order wins. For example, with a frame at x 0 and width 1440, right() is 1440, so x = 1440
    // counts for it and also for a display starting at 1440, which is then chosen.
    for (const auto &controller : m_windowControllers) {
        const QRectF frame = controller->window()->frame();
        // Inclusive of the top and right edges, where the pointer can rest on a display.
        if (point.x() >= frame.left() && point.x() <= frame.right() && point.y() >= frame.top() &&
            point.y() <= frame.bottom())
            found = controller.get();
    }
    // When no frame holds the point this falls back to the first controller.
    return found ? found : activeWindowController();
}

MRKOWindowController *Overlay::windowControllerForMouseLocation() const
{
    if (m_windowControllers.empty())
        return nullptr;
    // Qt's global cursor position, converted to the y-up points that the frames are compared in.
    return windowControllerForPoint(mouseLocation());
}

MRKODraw *Overlay::drawViewForMouseLocation() const
{
    const MRKOWindowController *controller = windowControllerForMouseLocation();
    return controller ? controller->drawView() : nullptr;
}

QPointF Overlay::mouseLocation()
{
    return platform::pointFromQt(QCursor::pos());
}

void Overlay::setActiveAndShown(bool shown)
{
    // Returning early on an equal value keeps shownChanged for real changes only, unlike the
    // change* setters, which always emit.
    if (m_shown == shown)
        return;
    m_shown = shown;
    emit shownChanged(shown);
}

void Overlay::changeToolType(quint64 toolType)
{
    m_toolState.toolType = toolType;
    emit toolTypeChanged(toolType);
}

void Overlay::changeThickness(quint64 thickness)
{
    m_toolState.thickness = thickness;
    emit thicknessChanged(thickness);
}

void Overlay::changeColorType(quint64 colorType)
{
    m_toolState.colorType = colorType;
    emit colorTypeChanged(colorType);
}

void Overlay::changeDissolveMode(qint64 mode)
{
    m_toolState.dissolveMode = mode;
    emit dissolveModeChanged(mode);
}

namespace {

std::unique_ptr<MRKOToolColor> &toolColorSlot()
{
    // A function-local static, shared by every Overlay because toolColor is static; it is built on
    // first use and lives until reset or process exit.
    static std::unique_ptr<MRKOToolColor> s_toolColor;
    return s_toolColor;
}

} // namespace

MRKOToolColor &Overlay::toolColor()
{
    std::unique_ptr<MRKOToolColor> &slot = toolColorSlot();
    // Made lazily, so the first call after resetToolColor builds a new one, which reads the
    // settings again.
    if (!slot)
        slot.reset(new MRKOToolColor);
    return *slot;
}

void Overlay::resetToolColor()
{
    toolColorSlot().reset();
}

void Overlay::changeColor(const SrgbColor &color)
{
    MRKOToolColor &toolColor = Overlay::toolColor();
    toolColor.setColor(color);
    // The colour is read back after setColor, so listeners get what the tool colour stored (none
    // becomes red), not necessarily the argument.
    emit customColorChanged(toolColor.color());
    emit colorChanged();
}

void Overlay::keepForColorWheel(const SrgbColor &color)
{
    // A drag across the wheel stores once it ends; grey tones keep the last ones.
    if (MouseEvent::isCurrentAppEventTypeDragging() || OnOffColor::monochromeType(color) != 0)
        return;
    double hue = 0;
    double saturation = 0;
    double brightness = 0;
    srgbToHsb(color, &hue, &saturation, &brightness);
    // Live settings serve the running process; the defaults are written so the wheel starts from
    // these values after a restart.
    LiveSettings &live = liveSettings();
    live.colorWheelSaturation = saturation;
    live.colorWheelBrightness = brightness;
    platform::Defaults &defaults = MRKOUtils::userDefaults();
    defaults.setDouble(saturation, QStringLiteral("ColorWheelSaturation"));
    defaults.setDouble(brightness, QStringLiteral("ColorWheelBrightness"));
}

void Overlay::changeHue(double hue)
{
    // The hue lives statically on MRKODraw and is shared by all canvases, so one store and one
    // signal reach every display.
    MRKODraw::setHue(hue);
    emit colorChanged();
}

void Overlay::colorNeedsUpdate()
{
    emit colorChanged();
}

// Instantiates ShellSlot for Overlay in this file, so its get and set are compiled here.
template class ShellSlot<Overlay>;

Overlay &overlay()
{
    return ShellSlot<Overlay>::get();
}

void setOverlay(Overlay *overlay)
{
    ShellSlot<Overlay>::set(overlay);
}

} // namespace inkora
