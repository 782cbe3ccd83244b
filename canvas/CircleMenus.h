#pragma once

#include "platform/Event.h"
#include "tools/MRKOCircleMenuProtocol.h"

#include <QRectF>

#include <memory>

class MRKODraw;

namespace inkora {

struct CanvasLayers;

/// The right button: the action its modifier keys choose, and the radial tool and swatch menus it holds open.
class CircleMenus final
{
public:
    CircleMenus(MRKODraw &canvas, CanvasLayers &layers);
    ~CircleMenus();
    CircleMenus(const CircleMenus &) = delete;
    CircleMenus &operator=(const CircleMenus &) = delete;

    void rightMouseDown(const platform::Event &event);
    void invokeMouseDownExtraAction(quint64 action);
    void invokeOpenMenuAction();
    void invokeCircleMenuAction();
    void invokeCircleSwatchMenuAction();
    /// A radial menu at the frame (view points): the swatch menu or the tool menu.
    [[nodiscard]] std::unique_ptr<MRKOCircleMenuProtocol> makeCircleMenu(const QRectF &frame, bool swatches);
    /// The radial tool or swatch menu under the pointer, made on first use; the one shown when there is one.
    MRKOCircleMenuProtocol *circleMenu();
    MRKOCircleMenuProtocol *circleSwatchMenu();
    void removeCircleMenuIfNeeded();
    void rightMouseDragged(const platform::Event &event);
    void rightMouseUp(const platform::Event &event);
    void toolSelectedViaCircleMenu(MRKOCircleMenuProtocol &menu);
    /// The application runs the command numbered `action`; the right button's release sends it.
    void invokeExtraAction(quint64 action);
    /// The tool bar selects the tool as if its button were used.
    void changeToolForced(quint64 toolType, bool forced);
    void colorSwatchSelectedViaCircleMenu(MRKOCircleMenuProtocol &menu);
    /// The application applies swatch colour 0...9.
    void colorByShortCutWithColorHueIndex(quint64 index);
    /// The tray icon's place on the screen (points, y up); null when the tray gives none.
    [[nodiscard]] std::optional<QRectF> statusBarButton() const;
    void closeAllDrawable();

    [[nodiscard]] MRKOCircleMenuProtocol *shownCircleMenu() const { return m_circleMenu.get(); }

private:
    MRKODraw &m_canvas;                                   // not owned; owns this
    CanvasLayers &m_layers;                               // not owned; the canvas's
    std::unique_ptr<MRKOCircleMenuProtocol> m_circleMenu; // while the right button holds a radial menu
};

} // namespace inkora
