#pragma once

class AppDelegate;
namespace platform {
struct Event;
}

namespace inkora {

/// The selection commands of the canvas under the pointer (select all, select one, group, copy) and the hand and
/// scissors switches of every canvas, with their rows of the action table. Works on its delegate through a
/// reference; holds no state of its own.
class SelectionCommands final
{
public:
    explicit SelectionCommands(AppDelegate &app);
    ~SelectionCommands();
    SelectionCommands(const SelectionCommands &) = delete;
    SelectionCommands &operator=(const SelectionCommands &) = delete;

    void registerSelectionActions();
    /// The canvas under the pointer gathers all its drawings into a multiple move, or ends the one under way.
    void selectAllWithEvent(const platform::Event *sender);
    /// The drawing under the pointer becomes the static selection.
    void selectLayerWithEvent(const platform::Event *sender);
    /// The drawings of the multiple move become one.
    void groupWithEvent(const platform::Event *sender);
    void scissorsCutWithEvent(const platform::Event *sender);
    void handWithEvent(const platform::Event *sender);
    /// Every canvas switches between the scissors (or the hand) and drawing.
    void toggleScissors();
    void toggleHand();
    void removeAuxAction();
    void removeAuxActionIfNeeded();

private:
    AppDelegate &m_app; // the owner
};

} // namespace inkora
