#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

namespace platform {
class UndoManager;
}

namespace inkora {

/// The shared text view of the canvases as the phone types into it. Positions and lengths count UTF-16 units.
class RemoteTextView
{
public:
    virtual ~RemoteTextView() = default;
    /// The location of the selected range (the caret when nothing is selected).
    [[nodiscard]] virtual qsizetype selectedLocation() const = 0;
    [[nodiscard]] virtual QString string() const = 0;
    /// Replaces the range with the text, registering the change on the view's undo manager.
    virtual void replaceCharactersInRangeWithString(qsizetype location, qsizetype length, const QString &text) = 0;
    [[nodiscard]] virtual platform::UndoManager &undoManager() = 0;
};

/// What the remote asks of the application shell, the tool bar, the canvases and the text editor; whether the
/// overlay is shown comes from `inkora::overlay()`. Each operation stands for the one of the same name. The shell hands
/// over the ones that ask the real shell, tool bar, canvases and editor; without them every operation does nothing and
/// answers as written here.
class RemoteShell
{
public:
    virtual ~RemoteShell() = default;

    // -[AppDelegate ...]
    virtual void toggleInkora() {}
    virtual void undoWithEvent() {}
    virtual void redoWithEvent() {}
    virtual void repeatLayer() {}
    virtual void nextThickness() {}
    virtual void dissolveModeWithEvent() {}
    virtual void makeNextScreenActive() {}
    virtual void showHideToolbar() {}
    virtual void nextColorType() {}
    [[nodiscard]] virtual quint64 colorType() { return 0; }
    virtual void setColorType(quint64) {}
    virtual void clearCanvasWithEvent() {}
    [[nodiscard]] virtual bool darkOverlayIsActive() { return false; }
    virtual void toggleDarkOverlay() {}
    virtual void removeAllDarkOverlaysIfNeeded() {}
    virtual void changeHue(float) {}
    /// `-[AppDelegate inkoraState]` as its 20 bytes; nothing without an application delegate.
    [[nodiscard]] virtual std::optional<QByteArray> inkoraState() { return std::nullopt; }
    [[nodiscard]] virtual quint8 undoMask() { return 0; }
    /// The live "SimulateArrowKeys".
    [[nodiscard]] virtual bool simulateArrowKeys() { return false; }
    /// `-[AppDelegate activeToolBar]` is not nil.
    [[nodiscard]] virtual bool hasActiveToolBar() { return false; }
    /// `-[[AppDelegate activeToolBar] changeTool:forced:]`.
    virtual void changeToolForced(quint64, bool) {}
    /// `-[[KVPopover sharedPopover] color]`'s hue component.
    [[nodiscard]] virtual double colorPopoverHue() { return 0; }
    /// The canvases' rainbow hue.
    [[nodiscard]] virtual double canvasHue() { return 0; }
    /// The number of displays.
    [[nodiscard]] virtual int screensCount() { return 0; }
    /// `-[AppDelegate openRemote:]`: brings the remote pane up.
    virtual void openRemote() {}

    // +[MRKODraw ...]
    [[nodiscard]] virtual bool isTextEditing() { return false; }
    /// The text view every canvas shares (`CanvasText::commonTextView`); null while no text view exists.
    [[nodiscard]] virtual RemoteTextView *commonTextView() { return nullptr; }
    virtual void removeTextViewAndUndoActionsIfNeeded() {}

    /// The colour ball of the canvas under the pointer shows the tracking state again.
    virtual void updateColorBallUnderPointer() {}
};

/// The one in use: a test's installed one, else the one the application shell handed over.
[[nodiscard]] RemoteShell &remoteShell();
/// Replaces the one in use; null brings the application shell's back. For tests.
void installRemoteShell(std::unique_ptr<RemoteShell> shell);
/// The application shell hands its own over (not owned; it must outlive its use); null takes it back.
void setRemoteShell(RemoteShell *shell);

} // namespace inkora
