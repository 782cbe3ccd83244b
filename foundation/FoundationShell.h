#pragma once

#include "foundation/ShellSlot.h"

#include <QList>
#include <QRectF>
#include <QtGlobal>

#include <memory>

class QWidget;

namespace inkora {

class ActionTarget;

/// What the utilities ask of the application shell. The shell hands its implementation over when it starts; until
/// then every question gets the answer written here, as if no shell existed.
class FoundationShell
{
public:
    virtual ~FoundationShell() = default;

    /// The receiver of the commands that shortcuts name; null without a shell.
    [[nodiscard]] virtual ActionTarget *commandTarget() { return nullptr; }
    [[nodiscard]] virtual bool isActiveAndShown() const { return false; }
    /// Hides the overlay.
    virtual void closeAllDrawableScreens() {}
    /// Whether a text view of the key overlay window has the keyboard.
    [[nodiscard]] virtual bool isFirstResponderTextInput() const { return false; }
    /// Rereads "KeepTouchBarKey".
    virtual void updateKeepTouchBar() {}
    [[nodiscard]] virtual bool quickTourIsShown() const { return false; }
    /// The process and window of the last other program that was frontmost, where forwarded keys go.
    [[nodiscard]] virtual qint32 prevAppProcessID() const { return 0; }
    [[nodiscard]] virtual quint64 prevAppWindowID() const { return 0; }
    /// Whether that window went (closed, unmapped, its program ended) and nobody chose another since: its id may name
    /// another program's window by now.
    [[nodiscard]] virtual bool prevAppWindowWent() const { return false; }
    /// Weighs the window in front once more before a key goes: its program may have named itself since it came up, and
    /// the user's click that chose it may not have been read yet.
    virtual void updatePrevApp() {}
    [[nodiscard]] virtual bool prevAppIsKeynote() const { return false; }
    /// The window level of the overlay windows; panels that float over the canvases stand above it.
    [[nodiscard]] virtual int appLevel() const { return 0; }
    /// Keeps a window of ours `offset` levels above the overlays' level, wherever that level moves.
    virtual void keepAbove(QWidget &, int) {}
    /// Refreshes the frontmost program and answers whether it is this program or its helper.
    [[nodiscard]] virtual bool isSelfAppEffective() { return false; }
    /// Brings this program to the front unless it is there already: whether it had to.
    virtual bool makeFrontmostIfNeeded() { return false; }
    /// Refreshes the frontmost program.
    virtual void updateFrontmostApp() {}
    /// Around a save or open panel: the overlay steps down so that the panel stays usable, and back up after.
    virtual void beginSaveOperation() {}
    virtual void endSaveOperation() {}
    /// The status icon's explanation that its first-time tip shows; null without a shell.
    [[nodiscard]] virtual std::unique_ptr<QWidget> makeStatusBarIconDescription();
    /// The frames of the tool bars on screen, in global points (y up): what a window by the status item keeps clear of.
    [[nodiscard]] virtual QList<QRectF> toolBarFrames() const { return {}; }
};

/// How far our floating windows stand above the overlays' level (keepAbove): the caption of a lower third over the
/// tool bar, the snapshot panel over the caption, the snapshot preview over the panel.
inline constexpr int kLowerThirdAboveOverlays = 2;
inline constexpr int kSnapshotPanelAboveOverlays = 3;
inline constexpr int kSnapshotPreviewAboveOverlays = 4;

extern template class ShellSlot<FoundationShell>;

/// The shell's implementation once handed over, else one that answers as above.
[[nodiscard]] inline FoundationShell &foundationShell()
{
    return ShellSlot<FoundationShell>::get();
}
/// Hands an implementation over (not owned; it must outlive its use); null takes it back.
inline void setFoundationShell(FoundationShell *shell)
{
    ShellSlot<FoundationShell>::set(shell);
}

} // namespace inkora
