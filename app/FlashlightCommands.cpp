#include "app/FlashlightCommands.h"

#include "app/AppDelegate.h"
#include "canvas/Flashlight.h"
#include "canvas/MRKODraw.h"
#include "canvas/MRKOWindowController.h"
#include "canvas/Magnifier.h"
#include "canvas/Whiteboard.h"
#include "foundation/LiveSettings.h"
#include "foundation/MRKOUtils.h"
#include "platform/Defaults.h"
#include "platform/EventQueue.h"
#include "tools/MRKOTools.h"

namespace inkora {

FlashlightCommands::FlashlightCommands(AppDelegate &app) : m_app(app) {}

FlashlightCommands::~FlashlightCommands() = default;

void FlashlightCommands::registerFlashlightActions()
{
    const auto bind = [this](const char *action, void (AppDelegate::*handler)(const platform::Event *)) {
        m_app.setActionHandler(QLatin1String(action),
                               [this, handler](const platform::Event *event) { (m_app.*handler)(event); });
    };
    bind("flashlightWithEvent:", &AppDelegate::flashlightWithEvent);
    bind("magnifyGWithEvent:", &AppDelegate::magnifyGWithEvent);
    bind("whiteboardWithEvent:", &AppDelegate::whiteboardWithEvent);
    bind("toggleWhiteboard:", &AppDelegate::toggleWhiteboard);
}

// ---------------------------------------------------------------------------------------------------------------
// Flashlight and magnifier

MRKODraw *FlashlightCommands::drawViewWithDarkOverlay() const
{
    for (MRKOWindowController *controller : m_app.windowControllersArray()) {
        MRKODraw *canvas = controller->drawView();
        if (canvas && canvas->flashlight().hasDarkOverlay())
            return canvas;
    }
    return nullptr;
}

MRKODraw *FlashlightCommands::drawViewWithDarkOverlayForceEnableIfNeeded()
{
    if (MRKODraw *canvas = drawViewWithDarkOverlay())
        return canvas;
    flashlightWithEvent(nullptr);
    return m_app.drawViewForMouseLocation();
}

void FlashlightCommands::removeAllDarkOverlaysIfNeeded()
{
    for (MRKODraw *canvas : m_app.drawViews()) {
        if (canvas->flashlight().hasDarkOverlay())
            canvas->flashlight().removeDarkOverlay();
    }
    if (MRKOTools *toolBar = m_app.activeToolBar())
        toolBar->showLight(false);
}

void FlashlightCommands::toggleDarkOverlay()
{
    if (m_app.darkOverlayIsActive()) {
        removeAllDarkOverlaysIfNeeded();
        return;
    }
    if (MRKODraw *canvas = m_app.drawViewForMouseLocation())
        (void)canvas->flashlight().makeDarkOverlayWithEvent(platform::EventQueue::shared().currentEvent());
}

bool FlashlightCommands::toggleMagnifyGIfNeeded()
{
    MRKODraw *canvas = drawViewWithDarkOverlay();
    if (!canvas) {
        if (!inkora::liveSettings().useMagnifying)
            return false;
        canvas = drawViewWithDarkOverlayForceEnableIfNeeded();
        if (!canvas)
            return false;
        m_magFlashlightHasMagnification = canvas->magnifier().hasMagnifyG();
        bool result = true;
        if (!m_magFlashlightHasMagnification)
            result = canvas->magnifier().toggle2xMagnifying();
        m_magFlashlightEnabledByShortcut = true;
        return result;
    }
    if (m_magFlashlightEnabledByShortcut) {
        // Takes back the magnification this toggle added, then the flashlight.
        if (canvas->magnifier().hasMagnifyG() && !m_magFlashlightHasMagnification)
            (void)canvas->magnifier().toggle2xMagnifying();
        flashlightWithEvent(nullptr);
        return true;
    }
    return canvas->magnifier().toggle2xMagnifying();
}

void FlashlightCommands::flashlightWithEvent(const platform::Event *)
{
    toggleDarkOverlay();
}

void FlashlightCommands::magnifyGWithEvent(const platform::Event *)
{
    (void)m_app.toggleMagnifyGIfNeeded();
}

// ---------------------------------------------------------------------------------------------------------------
// Whiteboard

void FlashlightCommands::whiteboardWithEvent(const platform::Event *sender)
{
    if (!AppDelegate::quickTourIsShown())
        toggleWhiteboard(sender);
}

void FlashlightCommands::toggleWhiteboard(const platform::Event *)
{
    m_app.setWhiteboard(!m_app.isWhiteboardOn());
}

void FlashlightCommands::validateAllWhiteboards()
{
    for (MRKODraw *canvas : m_app.drawViews()) {
        if (canvas->whiteboard().hasWhiteBack())
            return;
    }
    MRKODraw *active = m_app.activeDrawView();
    if (!active)
        return;
    MRKOUtils::userDefaults().removeObjectForKey(QStringLiteral("wbHidden_%1").arg(active->index()));
    active->whiteboard().enableWhiteboard();
    if (m_app.isWhiteboardOn())
        active->whiteboard().makeWhiteBack();
}

void FlashlightCommands::enableAllWhiteboards()
{
    for (MRKOWindowController *controller : m_app.windowControllersArray()) {
        if (MRKODraw *canvas = controller->drawView()) {
            MRKOUtils::userDefaults().removeObjectForKey(QStringLiteral("wbHidden_%1").arg(canvas->index()));
            canvas->whiteboard().enableWhiteboard();
        }
    }
    m_app.startWhiteboard();
}

} // namespace inkora
