#pragma once

#include "foundation/ShellSlot.h"
#include "foundation/SrgbColor.h"
#include "platform/Screens.h"

#include <QList>
#include <QRectF>

#include <memory>

class KQShortCut;
class MRKODraw;
namespace platform {
struct Event;
}

namespace inkora {

/// What the canvases, their windows and the screens controller ask of the application shell: showing and hiding,
/// the whiteboard command, the tool and colour changes with their side effects, the menus, the quick tour. Which
/// windows, canvases and tool bar there are and the overlay's flags come from `inkora::overlay()`. The shell hands
/// its implementation over when it starts; until then every question gets the answer written here, as if no
/// application delegate existed.
class CanvasShell
{
public:
    virtual ~CanvasShell() = default;

    /// Whether an application delegate exists: some work is done only for the one the shell runs.
    [[nodiscard]] virtual bool hasApplicationDelegate() const { return false; }

    // The overlay and its state
    [[nodiscard]] virtual bool canReceiveMouseActions() const { return true; }
    virtual void setWhiteboard(bool) {}
    virtual void whiteboardWithEvent(const platform::Event *) {}
    virtual void enableAllWhiteboards() {}
    virtual void setDrawingInProgress(bool) {}
    virtual void setShiftWasPressdDuringDraw(bool) {}
    [[nodiscard]] virtual bool shouldShowColorBall() const { return true; }
    [[nodiscard]] virtual bool wantsCursorHaloToShowInGhostMode() const { return false; }
    [[nodiscard]] virtual bool keepTouchBarWToolbar() const { return false; }
    [[nodiscard]] virtual bool keepTouchBarWOToolbar() const { return false; }
    virtual void activateInkora() {}
    virtual void setIsShownToNO() {}
    virtual void closeAllDrawableScreens() {}
    virtual void showHideToolbar(const platform::Event *) {}
    virtual void changeActivateTools(bool) {}
    /// The displays in building order: without a delegate, the screens controller's.
    [[nodiscard]] virtual QList<platform::ScreenInfo> overlayScreens() const;
    virtual void forceRemoveAllWindowControllers() {}
    [[nodiscard]] virtual bool shouldRemoveAllWindowsToPerformScreenChanges() const { return false; }
    virtual void didChangeScreenParameters() {}
    [[nodiscard]] virtual bool isToolbarHidden() const { return false; }

    // Tools, colours and commands
    virtual void changeToolType(quint64) {}
    virtual void changeToolThickness(quint64) {}
    virtual void changeColorType(quint64) {}
    virtual void changeDissolveMode(qint64) {}
    virtual void changeColor(const SrgbColor &) {}
    virtual void changeToolForcedOnActiveToolBar(quint64, bool) {}
    virtual void colorByShortCutWithColorHueIndex(quint64) {}
    /// Whether the numbered command was handled.
    virtual bool invokeExtraAction(quint64) { return false; }
    /// `MRKOToolNotificationMode`: 0 only without the tool bar, 1 always, 2 never.
    [[nodiscard]] virtual qint64 notifications() const { return 0; }
    virtual void setNotifications(qint64) {}
    virtual void undoWithEvent(const platform::Event *) {}
    virtual void redoWithEvent(const platform::Event *) {}
    /// The DazadUdiz command's shortcut; null until the shortcuts are registered.
    [[nodiscard]] virtual std::shared_ptr<KQShortCut> dazadUdizShortCut() const { return nullptr; }
    virtual void handleFlagsChangedWithCurrentEvent() {}
    /// The application's menus at a canvas's control (`frame` in the canvas's points).
    virtual void showAdditionalMenuForView(MRKODraw *, const QRectF &) {}
    virtual void showWhiteboardLayoutMenuForView(MRKODraw *, const QRectF &) {}

    // The flashlight's magnifier
    /// Whether it acted on an Option press during the selective flashlight.
    virtual bool toggleMagnifyGIfNeeded() { return false; }
    virtual void magnifyGWithEvent(const platform::Event *) {}
    [[nodiscard]] virtual bool magFlashlightEnabledByShortcut() const { return false; }
    virtual void setMagFlashlightEnabledByShortcut(bool) {}
    /// The quick tour's own canvas follows the flashlight while the tour is shown.
    virtual void setQuickTourFlashlight(bool) {}

    // Text editing
    /// The tool bar takes the keyboard back once an edit ends, so that single keys reach it at once.
    virtual void updateToolbarKeyStatus() {}
    virtual void forceBringAppOnFrontWithoutToolbarIfNeeded() {}

    // Drawings kept across quits
    virtual void resetCounterOnProxyDoc() {}
    virtual void markProxyDocAsEditedIfNeeded() {}
    virtual void undoManagerDidSomeAction() {}
};

extern template class ShellSlot<CanvasShell>;

/// The shell's implementation once handed over, else one that answers as above.
[[nodiscard]] inline CanvasShell &canvasShell()
{
    return ShellSlot<CanvasShell>::get();
}
/// Hands an implementation over (not owned; it must outlive its use); null takes it back.
inline void setCanvasShell(CanvasShell *shell)
{
    ShellSlot<CanvasShell>::set(shell);
}

} // namespace inkora
