/*
 * Declares AppRemoteShell, which overrides the remote's requests to the application. It owns one
 * EditorTextView and lends it out through commonTextView.
 */
#pragma once

#include "remote/RemoteShell.h"

namespace inkora {

// Only forward-declared here, so the destructor must be defined in the source file, where the full
// class is visible to std::unique_ptr.
class EditorTextView;

/// What the remote asks of the application shell, answered by the application delegate (nothing while none exists),
/// the active tool bar, the canvases and their shared text editor.
class AppRemoteShell final : public RemoteShell
{
public:
    AppRemoteShell();
    ~AppRemoteShell() override;

    void toggleInkora() override;
    void undoWithEvent() override;
    void redoWithEvent() override;
    void repeatLayer() override;
    void nextThickness() override;
    void dissolveModeWithEvent() override;
    void makeNextScreenActive() override;
    void showHideToolbar() override;
    void nextColorType() override;
    [[nodiscard]] quint64 colorType() override;
    void setColorType(quint64 colorType) override;
    void clearCanvasWithEvent() override;
    [[nodiscard]] bool darkOverlayIsActive() override;
    void toggleDarkOverlay() override;
    void removeAllDarkOverlaysIfNeeded() override;
    void changeHue(float hue) override;
    [[nodiscard]] std::optional<QByteArray> inkoraState() override;
    [[nodiscard]] quint8 undoMask() override;
    [[nodiscard]] bool simulateArrowKeys() override;
    [[nodiscard]] bool hasActiveToolBar() override;
    void changeToolForced(quint64 toolType, bool forced) override;
    [[nodiscard]] double colorPopoverHue() override;
    [[nodiscard]] double canvasHue() override;
    [[nodiscard]] int screensCount() override;
    void openRemote() override;
    [[nodiscard]] bool isTextEditing() override;
    [[nodiscard]] RemoteTextView *commonTextView() override;
    void removeTextViewAndUndoActionsIfNeeded() override;
    void updateColorBallUnderPointer() override;

private:
    // Const, so the adapter is never reseated and the class cannot be copy- or move-assigned; the
    // pointer lent by commonTextView stays valid while this object lives.
    const std::unique_ptr<EditorTextView> m_textView;
};

} // namespace inkora
