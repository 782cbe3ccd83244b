#pragma once

#include "platform/Event.h"

#include <QCursor>

#include <optional>

class MRKODraw;

namespace inkora {

struct StrokeState;
struct CanvasLayers;

/// The canvas between presses: pointer motion carries the hover and a multiple move, and the cursor shows what a
/// click on the drawing under the pointer would do.
class ActionCursor final
{
public:
    ActionCursor(MRKODraw &canvas, StrokeState &stroke, CanvasLayers &layers);
    ActionCursor(const ActionCursor &) = delete;
    ActionCursor &operator=(const ActionCursor &) = delete;

    /// Whether the eraser end of a tablet pen is near; one for the whole program.
    [[nodiscard]] static bool penEraserFlag();
    /// Forgets the pen's eraser and an action cursor on the cursor stack, as a new process starts with neither; for
    /// test fixtures, whose cursor stack is new.
    static void resetProcessState();
    void mouseMoved(const platform::Event &event);
    /// The brush cursor over the canvas, unless an action cursor is up or another program is in front.
    void updateWorkingCursorIfNeeded();
    void updateCursorRectsAndTracking();
    /// The hover's action; the eraser ring comes or goes with the eraser.
    void setQuickAuxAction(quint64 action);
    void updateCursorForAction(quint64 action);
    void pushOpenHandIfNeeded();
    void supressOpenHandIfNeeded();

private:
    MRKODraw &m_canvas;                 // not owned; owns this
    StrokeState &m_stroke;              // not owned; the canvas's
    CanvasLayers &m_layers;             // not owned; the canvas's
    std::optional<QCursor> m_auxCursor; // the current action's cursor
};

} // namespace inkora
