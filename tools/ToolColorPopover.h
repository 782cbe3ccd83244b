#pragma once

#include "foundation/SrgbColor.h"

class MRKOButton;
class MRKOTools;
class QWidget;

namespace inkora {

/// A tool bar's side of the shared colour popover: opening it beside the custom colour button (or taking it over
/// from another tool bar), and the custom colour that it, the touch strip or a command picks.
class ToolColorPopover final
{
public:
    explicit ToolColorPopover(MRKOTools &tools);

    void prepareColorPopover();
    /// The popover's picks go to this tool bar from now on.
    void setTargetOnColorPopover();
    void updateColorInColorPopover();
    /// Opens the popover to the right of the view, on the main queue.
    void runColorPopoverForView(QWidget *view);
    /// The custom colour button's action: opens, closes or takes over the popover, and chooses the custom colour.
    void colorPopover(MRKOButton *sender);
    /// The popover's colour, or the touch strip's: chooses the custom colour over a rainbow canvas, goes to the
    /// delegate and is kept for the wheel.
    void makeNewColor(const SrgbColor &color);
    void colorAction(const SrgbColor &color);
    /// The overlay's colour changed: the custom colour button, the touch strip and the popover while it is open for
    /// this tool bar show it.
    void showOverlayColor();
    static void closePopoverIfShown();
    static void popoverWillClose();

private:
    MRKOTools &m_tools; // not owned; owns this
};

} // namespace inkora
