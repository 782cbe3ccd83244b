#pragma once

#include <QString>
#include <QtGlobal>

#include <memory>

class AppDelegate;
class MRKOSnapshot;
namespace platform {
struct Event;
}

namespace inkora {

/// The handlers of the delegate's general commands (showing and hiding, undo and redo, clearing, freeze mode,
/// snapshots, text badges, the lower third) and their rows of the action table. Works on its delegate through a
/// reference; holds no state of its own.
class CommandHandlers final
{
public:
    explicit CommandHandlers(AppDelegate &app);
    ~CommandHandlers();
    CommandHandlers(const CommandHandlers &) = delete;
    CommandHandlers &operator=(const CommandHandlers &) = delete;

    /// Puts the command handlers into the action table.
    void registerCommandActions();
    void registerTextCommandActions();
    /// A numeral badge with the text on the canvas under the pointer.
    void textBadgeWithString(const QString &string);
    [[nodiscard]] static bool isUndoManagerUndoingOrRedoing();
    static void invokeUndoByDisablingUndoRegistration();
    void clearUndo();
    [[nodiscard]] bool shouldRegisterUndoForAction(const QString &actionName) const;
    void undoWithEvent(const platform::Event *sender);
    void redoWithEvent(const platform::Event *sender);
    /// Whether the quick tour is showing.
    [[nodiscard]] static bool quickTourIsShown();
    /// Puts away the screen loupe when it is up; else ends the quick tour when it runs; else hides the overlay.
    void closeWithEvent(const platform::Event *sender);
    /// After text or search editing ended: the tool bar takes the keyboard back, shown or kept invisibly.
    void updateToolbarKeyStatus();
    /// When typing starts while another program is in front: the hidden tool bar takes the keyboard for us.
    void forceBringAppOnFrontWithoutToolbarIfNeeded();
    void quitWithEvent(const platform::Event *sender);
    void dissolveModeWithEvent(const platform::Event *sender);
    /// Sets freeze (1) or fade (0) on every canvas; fade forgets the undo history.
    void changeDissolveMode(qint64 mode);
    [[nodiscard]] bool needToShowNotification() const;
    void clearCanvasWithEvent(const platform::Event *sender);
    void clearCanvasExlusionWithEvent(const platform::Event *sender);
    /// A snapshot of the canvas under the pointer into the roll; a beep when it has no drawings or is disabled.
    void takeASnapshotWithEvent(const platform::Event *sender);
    /// A DazadUdiz of the canvas under the pointer into the roll; a beep without a canvas there.
    void takeADazadUdizWithEvent(const platform::Event *sender);
    /// Slides the snapshot panel up, or away when it is up.
    void showSnapshotsWithEvent(const platform::Event *sender);
    /// Slides the snapshot panel up.
    void openSnapshots(const platform::Event *sender);
    /// The canvas of the snapshot's display loads it; the active canvas when that display is gone.
    void applySnapshot(const std::shared_ptr<MRKOSnapshot> &snapshot);
    /// Replays the settings window's preview while it is open; otherwise every canvas shows its lower third.
    void lowerThirdWithEvent(const platform::Event *sender);

private:
    AppDelegate &m_app; // the owner
};

} // namespace inkora
