#pragma once

#include <QtGlobal>

class AppDelegate;
class MRKODraw;
namespace platform {
struct Event;
}

namespace inkora {

/// The commands that step or pick tools, thickness and colours, move the selected drawing between levels and repeat
/// the last drawing, and their rows of the action table; each takes the key event that triggered it, or null.
/// Works on its delegate through a reference; holds no state of its own.
class ToolChoiceCommands final
{
public:
    explicit ToolChoiceCommands(AppDelegate &app);
    ~ToolChoiceCommands();
    ToolChoiceCommands(const ToolChoiceCommands &) = delete;
    ToolChoiceCommands &operator=(const ToolChoiceCommands &) = delete;

    void registerToolCommandActions();
    [[nodiscard]] MRKODraw *drawViewForMouseLocationRespectingQuickTour() const;
    /// Brush, Arrow, Rectangle, Text; then again Brush. With recent-tool switching, the group used before.
    void nextTool(const platform::Event *sender);
    /// The group's tool, or its other tool when the group's tool is the current one.
    void brushToolWithEvent(const platform::Event *sender);
    void arrowToolWithEvent(const platform::Event *sender);
    void rectangleToolWithEvent(const platform::Event *sender);
    void textToolWithEvent(const platform::Event *sender);
    /// Brush, arrow, rectangle or text command by `index & 3`.
    void selectToolWithSectionIndex(quint64 index);
    void nextThickness(const platform::Event *sender);
    void prevThickness(const platform::Event *sender);
    void nextColorType(const platform::Event *sender);
    /// The swatch's hue for the canvas under the pointer; a grey custom colour becomes that hue.
    void colorByShortCutWithColorHueIndex(quint64 index);
    /// Black, then white, then black: the other of the two, or black after a colour.
    void blackAndWhiteWithEvent(const platform::Event *sender);
    void repeatLastAction(const platform::Event *sender);
    /// The held drawing again on its canvas; a beep when none is held.
    void repeatLayer();
    void levelUpWithEvent(const platform::Event *sender);
    void levelDownWithEvent(const platform::Event *sender);
    void colorPickerWithEvent(const platform::Event *sender);
    void colorWheelWithEvent(const platform::Event *sender);
    /// Flips semi-transparent drawing, stores it and tells the tool bars.
    void semiTansparentWithEvent(const platform::Event *sender);

private:
    void selectToolFromGroup(quint64 plain, quint64 other, const platform::Event *sender);
    void moveSelectedLayer(bool up, const platform::Event *sender);

    AppDelegate &m_app; // the owner
};

} // namespace inkora
