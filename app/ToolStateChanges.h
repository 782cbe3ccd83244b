#pragma once

#include "foundation/SrgbColor.h"

#include <QtGlobal>

class AppDelegate;
class MRKOToolPanel;
class MRKOTools;
namespace platform {
struct Event;
}

namespace inkora {

class Overlay;

/// The tool bar's choices (tool, thickness, colour type, custom colour) handed to the overlay, whose canvases follow
/// them, and shown by the controls that show them, the tool bar's showing, and the numbered extra actions of the right
/// button and the single keys. Works on its delegate through a reference; the state it changes is the delegate's.
class ToolStateChanges final
{
public:
    explicit ToolStateChanges(AppDelegate &app);
    ~ToolStateChanges();
    ToolStateChanges(const ToolStateChanges &) = delete;
    ToolStateChanges &operator=(const ToolStateChanges &) = delete;

    /// The active display's tool bar and its panel; null while there is none.
    [[nodiscard]] MRKOTools *activeToolBar() const;
    [[nodiscard]] MRKOToolPanel *activeToolPanel() const;
    /// The active tool bar's hand and scissors buttons after a switch from `oldAction` to `newAction`.
    void showAuxActionOnToolbar(quint64 oldAction, quint64 newAction);
    void setColorType(quint64 colorType);
    void changeActivateTools(bool activate);
    void showHideToolbar(const platform::Event *sender);
    /// Whether the tool bar is out of sight: the overlay runs without it or it is minimised.
    [[nodiscard]] bool isToolbarHidden() const;
    /// "HueSavedKey"; 0 when it is not a number from 0 to 1.
    [[nodiscard]] static double savedHue();
    /// A tool bar's choices, applied to the canvas of every display.
    void changeToolType(quint64 toolType);
    void changeToolThickness(quint64 thickness);
    void changeColorType(quint64 colorType);
    /// A picked custom colour: the tool colour takes it, and the text being edited or the selected drawing.
    void changeColor(const inkora::SrgbColor &color);
    /// A colour picked outside the tool bar (the phone's hue, a tool of its own colour): as `changeColor`, and the
    /// wheel keeps it.
    void pickColor(const inkora::SrgbColor &color);
    void toolColorFormatChanged();
    /// Every canvas's colour ball, the quick tour's and the tool bar's colour controls show the colour now in use.
    void updateColorBallColorInAllDrawViews();
    /// The command's numbered action (0-49; above does nothing): YES when the number was handled.
    bool invokeExtraAction(quint64 action);

private:
    [[nodiscard]] Overlay &overlay() const;
    void updateColorBallColorInTour();

    AppDelegate &m_app; // the owner
};

} // namespace inkora
