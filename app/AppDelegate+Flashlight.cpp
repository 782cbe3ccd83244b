/*
 * Toggles the dark flashlight overlay and its 2x magnifier across the canvases, and switches the
 * whiteboard on and off. The flashlight toggle removes every overlay when one is active; otherwise
 * it makes one on the canvas under the pointer. The magnifier toggle can switch the flashlight on
 * by itself. Two members record whether it did so and whether the canvas was already magnified, so
 * the next toggle undoes only what it added. Whiteboard validation re-enables the active canvas's
 * whiteboard when no canvas shows a white back, clearing that canvas's hidden flag in user
 * defaults.
 */
#include "app/AppDelegate.h"
#include "canvas/MRKODraw.h"
#include "canvas/MRKOWindowController.h"
#include "foundation/LiveSettings.h"
#include "foundation/MRKOUtils.h"
#include "platform/Defaults.h"
#include "platform/EventQueue.h"
#include "tools/MRKOTools.h"

void AppDelegate::registerFlashlightActions()
{
    // Captures the delegate and a member-function pointer, so each action name calls its own
    // handler with the event the action received.
    const auto bind = [this](const char *action, void (AppDelegate::*handler)(const platform::Event *)) {
        setActionHandler(QLatin1String(action),
                         [this, handler](const platform::Event *event) { (this->*handler)(event); });
    };
    bind("flashlightWithEvent:", &AppDelegate::flashlightWithEvent);
    bind("magnifyGWithEvent:", &AppDelegate::magnifyGWithEvent);
    bind("whiteboardWithEvent:", &AppDelegate::whiteboardWithEvent);
    bind("toggleWhiteboard:", &AppDelegate::toggleWhiteboard);
}

// ---------------------------------------------------------------------------------------------------------------
// Flashlight and magnifier

MRKODraw *AppDelegate::drawViewWithDarkOverlay() const
{
    // Goes through the controllers in order; the first canvas that has an overlay is returned, and
    // null when none has one.
    for (MRKOWindowController *controller : windowControllersArray()) {
        MRKODraw *canvas = controller->drawView();
        if (canvas && canvas->hasDarkOverlay())
            return canvas;
    }
    return nullptr;
}

MRKODraw *AppDelegate::drawViewWithDarkOverlayForceEnableIfNeeded()
{
    if (MRKODraw *canvas = drawViewWithDarkOverlay())
        return canvas;
    // This is only reached when no overlay exists, so the toggle creates one on the canvas under
    // the pointer, which is then returned; the result is null when no canvas is there.
    flashlightWithEvent(nullptr);
    return drawViewForMouseLocation();
}

void AppDelegate::removeAllDarkOverlaysIfNeeded()
{
    for (MRKODraw *canvas : drawViews()) {
        if (canvas->hasDarkOverlay())
            canvas->removeDarkOverlay();
    }
    // The tool bar's light indicator is switched off even when no overlay was removed.
    if (MRKOTools *toolBar = activeToolBar())
        toolBar->showLight(false);
}

void AppDelegate::toggleDarkOverlay()
{
    if (darkOverlayIsActive()) {
        removeAllDarkOverlaysIfNeeded();
        return;
    }
    if (MRKODraw *canvas = drawViewForMouseLocation())
        (void)canvas->makeDarkOverlayWithEvent(platform::EventQueue::shared().currentEvent());
}

// Returns whether the toggle took effect. Example: no overlay, magnifying enabled, canvas not
// magnified, so an overlay is made, 2x is turned on and the flags become (false, true); the next
// call finds the overlay and the shortcut flag, so it turns 2x off again, then the flashlight.
bool AppDelegate::toggleMagnifyGIfNeeded()
{
    MRKODraw *canvas = drawViewWithDarkOverlay();
    if (!canvas) {
        // Without this setting the magnifier key does nothing while no flashlight is on.
        if (!inkora::liveSettings().useMagnifying)
            return false;
        canvas = drawViewWithDarkOverlayForceEnableIfNeeded();
        if (!canvas)
            return false;
        // Recorded before any change so the teardown branch knows whether the magnification
        // belongs to this toggle.
        m_magFlashlightHasMagnification = canvas->hasMagnifyG();
        bool result = true;
        if (!m_magFlashlightHasMagnification)
            result = canvas->toggle2xMagnifying();
        m_magFlashlightEnabledByShortcut = true;
        return result;
    }
    // The flashlight was switched on by this toggle, so the second press removes it rather than
    // flipping the magnification.
    if (m_magFlashlightEnabledByShortcut) {
        // Takes back the magnification this toggle added, then the flashlight.
        if (canvas->hasMagnifyG() && !m_magFlashlightHasMagnification)
            (void)canvas->toggle2xMagnifying();
        flashlightWithEvent(nullptr);
        return true;
    }
    // The flashlight was switched on some other way: only the magnification flips.
    return canvas->toggle2xMagnifying();
}

void AppDelegate::flashlightWithEvent(const platform::Event *)
{
    toggleDarkOverlay();
}

void AppDelegate::magnifyGWithEvent(const platform::Event *)
{
    (void)toggleMagnifyGIfNeeded();
}

// ---------------------------------------------------------------------------------------------------------------
// Whiteboard

void AppDelegate::whiteboardWithEvent(const platform::Event *sender)
{
    // The shortcut path is ignored while the quick tour is shown; toggleWhiteboard itself is not
    // gated.
    if (!quickTourIsShown())
        toggleWhiteboard(sender);
}

void AppDelegate::toggleWhiteboard(const platform::Event *)
{
    setWhiteboard(!isWhiteboardOn());
}

void AppDelegate::validateAllWhiteboards()
{
    // If any canvas already shows a white back, nothing changes.
    for (MRKODraw *canvas : drawViews()) {
        if (canvas->hasWhiteBack())
            return;
    }
    MRKODraw *active = activeDrawView();
    if (!active)
        return;
    // The hidden flag is kept per canvas index, for example "wbHidden_1" for index 1; removing it
    // un-hides that canvas's whiteboard.
    MRKOUtils::userDefaults().removeObjectForKey(QStringLiteral("wbHidden_%1").arg(active->index()));
    active->enableWhiteboard();
    if (isWhiteboardOn())
        active->makeWhiteBack();
}

// Clears the hidden flag and enables the whiteboard on every controller's canvas, then starts the
// whiteboard once for all of them.
void AppDelegate::enableAllWhiteboards()
{
    for (MRKOWindowController *controller : windowControllersArray()) {
        if (MRKODraw *canvas = controller->drawView()) {
            MRKOUtils::userDefaults().removeObjectForKey(QStringLiteral("wbHidden_%1").arg(canvas->index()));
            canvas->enableWhiteboard();
        }
    }
    startWhiteboard();
}
