#pragma once

#include "platform/Screens.h"

#include <QList>
#include <QObject>
#include <QPointF>
#include <QPointer>

#include <memory>
#include <vector>

class AppDelegate;
class MRKODraw;
class MRKOWindowController;
class QWidget;
namespace platform {
struct Event;
}

namespace inkora {

class ClickThroughKeyboard;
class KeyboardKeeper;
class Overlay;

/// The overlay's windows, one per display, and their showing and hiding, ghost mode (the overlay lets clicks through),
/// the whiteboard and the per-display switches; answers which window or canvas is where. Works on its delegate
/// through a reference; calls the delegate's virtual methods through it, so that a delegate's overrides take part.
class OverlayActivation final
{
public:
    explicit OverlayActivation(AppDelegate &app);
    ~OverlayActivation();
    OverlayActivation(const OverlayActivation &) = delete;
    OverlayActivation &operator=(const OverlayActivation &) = delete;

    /// Hides the overlay when shown, else shows it with its tool bar.
    void runInkora(const platform::Event *sender);
    void runInkoraWithoutToolbar(const platform::Event *sender);
    void activateInkora();
    void activateInkoraWithToolbarIfNeeded();
    /// Shows the overlay on every display, with or without the tool bar.
    void activateInkoraNoToolbar(bool noToolbar);
    void activateWithGhostMode();
    /// Hides the overlay.
    void closeAllDrawableScreens();
    /// While hidden: the keyboard goes back to the other program's window that the last hiding gave it to, if it lies
    /// in a window of ours or in none (after a panel that was open across the hiding).
    void returnKeyboardAfterHiding();
    /// Whether `modal` (a save panel, an alert) was up as the overlay last hid: focus that goes to it is the user
    /// answering it, not coming back to the overlay.
    [[nodiscard]] bool wasUpAsTheOverlayHid(const QWidget *modal) const;
    void forceRemoveAllWindowControllers();
    void setIsShownToYES();
    void setIsShownToNO();
    /// Builds the window, controller and canvas of one display.
    void makeScreenDrawableShow(const platform::ScreenInfo &screen, bool show);
    /// Hides every window of the program (freeze mode keeps them for the next showing).
    void hideApplication();
    /// The displays in building order.
    [[nodiscard]] QList<platform::ScreenInfo> overlayScreens() const;
    void setPinOnTop(bool pinOnTop);
    void togglePinOnTop();
    void startPinOnTop();
    void endPinOnTop();
    void inkraApplicationDidBecomeActive();
    void inkraApplicationDidResignActive();
    void setWhiteboard(bool whiteboard);
    void startWhiteboard();
    void endWhiteboard();
    void useScreenToDraw(qint64 index);
    void enableDrawingOnAllScreens();
    void setScreenDisabledAtIndex(bool disabled, qint64 index);
    void validateDisabledScreens();
    void useScreenForWhiteboard(qint64 index);
    void updateDrawBaseLayerInAllControllers();
    [[nodiscard]] bool canReceiveMouseActions() const;
    [[nodiscard]] QList<MRKOWindowController *> windowControllersArray() const;
    [[nodiscard]] MRKOWindowController *activeWindowController() const;
    [[nodiscard]] MRKODraw *activeDrawView() const;
    [[nodiscard]] QList<MRKOWindowController *> windowControllersWithoutWhiteboards() const;
    /// `point` in global points, y up.
    [[nodiscard]] MRKOWindowController *windowControllerForPoint(QPointF point) const;
    [[nodiscard]] MRKOWindowController *windowControllerForMouseLocation() const;
    [[nodiscard]] MRKOWindowController *windowControllerForView(const QWidget *view) const;
    [[nodiscard]] MRKODraw *drawViewForMouseLocation() const;
    /// Whether the canvas under the pointer has an auxiliary action (the hand, the scissors) on.
    [[nodiscard]] bool hasAuxActions() const;
    [[nodiscard]] MRKODraw *drawViewWithDrawingInProgress() const;
    /// The first canvas, in controller order, that holds a statically selected drawing.
    [[nodiscard]] MRKODraw *drawViewWithStaticSelection() const;
    [[nodiscard]] bool shouldRemoveAllWindowsToPerformScreenChanges() const;
    /// The pointer in global points, y up.
    [[nodiscard]] static QPointF mouseLocation();
    /// The canvas of every display.
    [[nodiscard]] std::vector<MRKODraw *> drawViews() const;
    /// Clears every canvas, with or without the kept kinds of drawings.
    void clearDrawViews(bool exclusion);
    /// Rebuilds the overlay on the new display arrangement; the screens controller calls it once the changes have
    /// settled.
    void didChangeScreenParameters();
    /// Puts showing, hiding, ghost mode and quitting into the action table.
    void registerActivationActions();

    [[nodiscard]] bool wasActiveAndShown() const { return m_wasShown; }
    [[nodiscard]] bool isPinnedOnTop() const;
    [[nodiscard]] bool isWhiteboardOn() const;
    /// The windows, flags and tool state that every folder sees.
    [[nodiscard]] Overlay &overlay() const { return *m_overlay; }
    /// Drops every window without the work of hiding; the launch starts from none.
    void clearWindowControllers();

private:
    AppDelegate &m_app;                       // the owner
    const std::unique_ptr<Overlay> m_overlay; // handed over to every folder while it lives
    std::unique_ptr<QObject> m_ghostModeObserver;
    quint64 m_keyboardOwner = 0;       // another program's window that had the keyboard as the overlay showed
    quint64 m_keyboardAfterHiding = 0; // the window the last hiding gave the keyboard back to
    QPointer<QWidget> m_modalAsHidden; // the modal window up as the overlay last hid
    std::unique_ptr<KeyboardKeeper> m_keyboardKeeper;             // while shown
    std::unique_ptr<ClickThroughKeyboard> m_clickThroughKeyboard; // while shown
    bool m_wasShown = false;
};

} // namespace inkora
