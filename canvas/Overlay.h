#pragma once

#include "foundation/SrgbColor.h"

#include <QList>
#include <QObject>
#include <QPointF>

#include <memory>
#include <vector>

class MRKODraw;
class MRKOToolColor;
class MRKOToolPanel;
class MRKOTools;
class MRKOWindowController;

namespace inkora {

/// The tool bar's choices that the canvases draw with; the custom colour is the tool colour's.
struct ToolState
{
    quint64 toolType = 0;
    quint64 thickness = 0;
    quint64 colorType = 0; // `MRKOColorType`
    qint64 dissolveMode = 0;
};

/// The overlay as every folder sees it: its windows, one per display in screen order (the first is the active one),
/// whether it is shown, in ghost mode (pinned on top) or a whiteboard, and the tool state. A change of the tool state
/// or of the colour is announced: the canvases of its windows, the tool bars, the colour popover and the phone follow
/// it by themselves.
class Overlay final : public QObject
{
    Q_OBJECT
public:
    explicit Overlay(QObject *parent = nullptr);
    ~Overlay() override;

    // Windows
    /// Takes the window of the next display; its canvas follows the tool state from now on.
    void addWindowController(std::unique_ptr<MRKOWindowController> controller);
    /// Drops every window.
    void clearWindowControllers();
    [[nodiscard]] const std::vector<std::unique_ptr<MRKOWindowController>> &windowControllers() const
    {
        return m_windowControllers;
    }
    [[nodiscard]] QList<MRKOWindowController *> windowControllersArray() const;
    [[nodiscard]] MRKOWindowController *activeWindowController() const;
    [[nodiscard]] MRKODraw *activeDrawView() const;
    /// The active display's tool bar and its panel; null while there is none.
    [[nodiscard]] MRKOTools *activeToolBar() const;
    [[nodiscard]] MRKOToolPanel *activeToolPanel() const;
    /// The canvas of every display.
    [[nodiscard]] std::vector<MRKODraw *> drawViews() const;
    /// `point` in global points, y up; the active window when no display holds it.
    [[nodiscard]] MRKOWindowController *windowControllerForPoint(QPointF point) const;
    [[nodiscard]] MRKOWindowController *windowControllerForMouseLocation() const;
    [[nodiscard]] MRKODraw *drawViewForMouseLocation() const;
    /// The pointer in global points, y up.
    [[nodiscard]] static QPointF mouseLocation();

    // Flags
    [[nodiscard]] bool isActiveAndShown() const { return m_shown; }
    /// Announced when it changes.
    void setActiveAndShown(bool shown);
    [[nodiscard]] bool isPinnedOnTop() const { return m_pinnedOnTop; }
    void setPinnedOnTop(bool pinned) { m_pinnedOnTop = pinned; }
    [[nodiscard]] bool isWhiteboardOn() const { return m_whiteboard; }
    void setWhiteboardOn(bool on) { m_whiteboard = on; }

    // Tool state: a change* call stores and announces, also the value held already, since each canvas read its
    // own from the settings when it was built; a set* call only stores.
    [[nodiscard]] const ToolState &toolState() const { return m_toolState; }
    [[nodiscard]] quint64 colorType() const { return m_toolState.colorType; }
    void setColorType(quint64 colorType) { m_toolState.colorType = colorType; }
    void changeToolType(quint64 toolType);
    void changeThickness(quint64 thickness);
    void changeColorType(quint64 colorType);
    void changeDissolveMode(qint64 mode);
    /// The custom colour, kept per tool or group as the settings say. One for every overlay: its slots mirror the
    /// settings, so the empty overlay and the shell's agree.
    [[nodiscard]] static MRKOToolColor &toolColor();
    /// Reads the tool colour from the settings again at the next use, as a new process does; for test fixtures.
    static void resetToolColor();
    /// The colour becomes the tool colour of the current slot (none becomes red) and is announced.
    void changeColor(const SrgbColor &color);
    /// A colour the user picked on the wheel or with the phone: the wheel starts from its saturation and brightness
    /// next time ("ColorWheelSaturation", "ColorWheelBrightness"), unless it is a grey or the wheel is still being
    /// dragged.
    static void keepForColorWheel(const SrgbColor &color);
    /// The rainbow hue (0 ... 1) the canvases draw with, announced as a colour change.
    void changeHue(double hue);
    /// Announces the colour again, after the tool colour changed its format.
    void colorNeedsUpdate();

signals:
    void shownChanged(bool shown);
    void toolTypeChanged(quint64 toolType);
    void thicknessChanged(quint64 thickness);
    void colorTypeChanged(quint64 colorType);
    void dissolveModeChanged(qint64 mode);
    /// The tool colour or the rainbow hue changed; read them where needed.
    void colorChanged();
    /// The tool colour was set (announced before `colorChanged`).
    void customColorChanged(const inkora::SrgbColor &color);

private:
    void follow(MRKODraw &canvas);

    std::vector<std::unique_ptr<MRKOWindowController>> m_windowControllers; // one per display, in screen order
    ToolState m_toolState;
    bool m_shown = false;
    bool m_pinnedOnTop = false;
    bool m_whiteboard = false;
};

/// The overlay the shell handed over, else an empty one: no windows, hidden, as if no shell existed.
[[nodiscard]] Overlay &overlay();
/// Hands the shell's overlay over (not owned; it must outlive its use); null takes it back.
void setOverlay(Overlay *overlay);

} // namespace inkora
