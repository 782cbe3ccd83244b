/*
 * Turns scroll, pinch and smart-magnify gestures into changes of flashlight radius, magnification,
 * eraser size, font size or hue for one canvas. setUpGestureMonitors installs a local monitor for
 * all three event types and a raw-input monitor for scroll wheels only; both feed handleGesture.
 * handleGesture first decides whether the event belongs to this canvas, then takes the first
 * matching case: flashlight on, eraser rings, text editing, smart magnify, and hue by scroll. The
 * two monitors are installed and released together.
 */
#include "canvas/GestureMonitors.h"

#include "canvas/ActionCursor.h"
#include "canvas/CanvasShell.h"
#include "canvas/CanvasText.h"
#include "canvas/Eraser.h"
#include "canvas/Flashlight.h"
#include "canvas/FlashlightSettings.h"
#include "canvas/HueWrap.h"
#include "canvas/MRKODraw.h"
#include "canvas/Magnifier.h"
#include "canvas/Overlay.h"
#include "foundation/LiveSettings.h"
#include "foundation/NSColor+OnOffColor.h"
#include "foundation/NSEvent+MouseEvent.h"
#include "platform/LocalEventMonitor.h"
#include "platform/Screens.h"
#include "platform/Services.h"
#include "tools/KVPopover.h"
#include "tools/MRKOColorType.h"
#include "tools/MRKOToolColor.h"
#include "tools/MRKOTools.h"

#include <algorithm>
#include <cmath>

namespace inkora {

namespace {

constexpr quint64 kGestureTypes = platform::eventMask(platform::EventType::ScrollWheel) |
                                  platform::eventMask(platform::EventType::Magnify) |
                                  platform::eventMask(platform::EventType::SmartMagnify);

// The scale grows in proportion above 2, so that each step feels alike at any magnification.
double scaleStep(double scale, double delta)
{
    // A scale of 4 with a delta of 0.1 grows by 0.4; a scale of 1.5 with the same delta grows by
    // 0.1.
    return scale > 2 ? delta * scale : delta;
}

} // namespace

GestureMonitors::GestureMonitors(MRKODraw &canvas) : m_canvas(canvas) {}

GestureMonitors::~GestureMonitors() = default;

void GestureMonitors::setUpGestureMonitors()
{
    m_gestureLocalMonitor = std::make_unique<platform::LocalEventMonitor>(kGestureTypes, [this](const auto &event) {
        handleGesture(event);
        return false;
    });
    // Raw input has wheel notches only; pinches exist over our own windows alone. Input that lands on one of our
    // windows reaches the local monitor, so the raw stream leaves it.
    m_gestureGlobalMonitor = platform::services().rawInput->addMonitor(
        platform::eventMask(platform::EventType::ScrollWheel), [this](const platform::Event &event) {
            // Scrolls over one of our own windows are skipped here, since the local monitor
            // already receives them; otherwise they would be handled twice.
            if (!platform::LocalEventMonitor::ownWindowTakesPointerAt(
                    platform::qtFromPoint(event.locationInWindow).toPoint()))
                handleGesture(event);
        });
}

void GestureMonitors::setUpGestureMonitorsIfNeeded()
{
    // Only the local monitor is checked, because setUpGestureMonitors always creates both.
    if (!m_gestureLocalMonitor)
        setUpGestureMonitors();
}

void GestureMonitors::removeGestureMonitorsIfNeeded()
{
    m_gestureLocalMonitor.reset();
    m_gestureGlobalMonitor.reset();
}

void GestureMonitors::handleGesture(const platform::Event &event)
{
    using platform::EventType;
    // Events of another of our windows are that window's; input from elsewhere (no window) belongs to the canvas
    // of the display under the pointer.
    const QWidget *own = m_canvas.window();
    // A nonzero window number marks an event of one of our windows; only this canvas's own window
    // is accepted.
    if (event.windowNumber != 0) {
        if (!own || event.windowNumber != qint64(own->effectiveWinId()))
            return;
    } else {
        // Input with no window counts only when its location falls inside this canvas.
        const QPointF local = m_canvas.mapFromGlobal(platform::qtFromPoint(event.locationInWindow));
        if (!m_canvas.rect().contains(local.toPoint()))
            return;
    }
    inkora::CanvasShell &shell = inkora::canvasShell();
    const quint64 flags = event.modifierFlags;
    const bool option = flags & platform::kOptionFlag;
    inkora::LiveSettings &live = inkora::liveSettings();

    if (m_canvas.flashlight().hasDarkOverlay()) {
        // While the flashlight is on, gestures are ignored when the shell cannot take mouse
        // actions, unless Option is held.
        if (!shell.canReceiveMouseActions() && !option)
            return;
        // Both values start clamped, so a change is applied to a value within range.
        double radius = inkora::flashlightRadius();
        double scale = inkora::magnifyScale();
        switch (event.type) {
        case EventType::ScrollWheel:
            // Scrolling changes the radius, and Option-scrolling changes the magnification.
            if (!option)
                radius += MouseEvent::scrollingDeltaForFlashlightRadius(event);
            else
                scale += scaleStep(scale, MouseEvent::scrollingDeltaForMagnifyScale(event));
            break;
        case EventType::Magnify:
            // A pinch of 0.05 adds 5 points to the radius when magnifying is off.
            if (!live.useMagnifying)
                radius += event.magnification * 100;
            else
                scale += scaleStep(scale, event.magnification);
            break;
        case EventType::SmartMagnify:
            // Smart magnify only toggles magnifying and returns before anything is stored.
            if (shell.magFlashlightEnabledByShortcut())
                shell.magnifyGWithEvent(nullptr);
            else
                m_canvas.magnifier().toggle2xMagnifying();
            return;
        default:
            return;
        }
        // A NaN falls back to the minimum; both values are stored before saveAndUpdateFlashlight
        // redraws and saves them.
        live.magnifyScale = std::isnan(scale) ? inkora::kMinMagnifyScale
                                              : std::clamp(scale, inkora::kMinMagnifyScale, inkora::kMaxMagnifyScale);
        live.flashlightRadius = std::isnan(radius)
                                    ? inkora::kMinFlashlightRadius
                                    : std::clamp(radius, inkora::kMinFlashlightRadius, inkora::kMaxFlashlightRadius);
        m_canvas.flashlight().saveAndUpdateFlashlight();
        return;
    }

    // A canvas that is not the main class reacts only while the pointer is inside its bounds.
    if (!m_canvas.isMainClass() && !m_canvas.bounds().contains(m_canvas.mouseLocation()))
        return;
    if (!inkora::overlay().isActiveAndShown())
        return;
    const bool function = flags & platform::kFunctionFlag;
    // The Function key must match the overlay's pinned state, or the gesture is left alone.
    if (inkora::overlay().isPinnedOnTop() != function)
        return;
    // With eraser rings showing, gestures size the eraser and nothing else.
    if (m_canvas.needsEraserRings()) {
        m_canvas.eraser().performEraserSizeChangeWithEvent(event);
        return;
    }
    if (CanvasText::isTextEditing()) {
        m_canvas.performFontSizeChangeWithEvent(event);
        if (live.brushCursor)
            m_canvas.actionCursor().updateWorkingCursorIfNeeded();
        return;
    }
    if (event.type == EventType::SmartMagnify) {
        shell.magnifyGWithEvent(nullptr);
        return;
    }
    // Hue changes come only from scroll wheels, and only when hue-by-scroll is enabled.
    if (!live.hueByScroll || event.type != EventType::ScrollWheel)
        return;
    const double delta = MouseEvent::scrollingDeltaForColorHue(event);
    if (m_canvas.colorType() == MRKOColorTypeCustom) {
        const QColor current = MRKOToolColor::toolColor().color().toQColor().toHsv();
        // A grey colour reports a hue of -1, taken as 0 before the delta is added.
        const double hue = inkora::wrapHue(std::max(0.0, double(current.hsvHueF())) + delta); // grey has no hue: -1
        MRKODraw::setHue(hue);
        const inkora::SrgbColor color =
            OnOffColor::rainbowColorWithHueSaturationBrightness(hue, current.hsvSaturationF(), current.valueF());
        KVPopover::sharedPopover().setColor(color);
        // The new colour goes to the active toolbar when one exists, or else to the shell.
        if (MRKOTools *toolBar = inkora::overlay().activeToolBar())
            toolBar->makeNewColor(color);
        else
            shell.changeColor(color);
    } else if (m_canvas.colorType() == MRKOColorTypeRainbow) {
        // For rainbow colour only the shared hue moves; the colour ball is redrawn to match.
        MRKODraw::setHue(inkora::wrapHue(MRKODraw::hue() + delta));
        m_canvas.updateColorBall();
    }
}

} // namespace inkora
