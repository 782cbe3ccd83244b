#pragma once

#include "platform/Layer.h"

#include <QPointF>

#include <memory>
#include <optional>
#include <vector>

class MRKODraw;
class MRKOSnapshot;

namespace inkora {

struct StrokeState;
struct CanvasLayers;

/// What the canvas hands to the snapshot roll and what it does when a snapshot comes back, and the drawings' drop
/// shadow.
class CanvasSnapshots final
{
public:
    /// A drop shadow's blur radius and offset (points, y up).
    struct Shadow
    {
        double blurRadius = 0;
        QPointF offset;
    };

    CanvasSnapshots(MRKODraw &canvas, StrokeState &stroke, CanvasLayers &layers);
    CanvasSnapshots(const CanvasSnapshots &) = delete;
    CanvasSnapshots &operator=(const CanvasSnapshots &) = delete;

    /// Copies of the drawings with their models, bottom first.
    [[nodiscard]] std::vector<platform::LayerPtr> activeLayersCopy() const;
    /// The drawings themselves (the same layer objects), the bounds and the index; no screen image.
    [[nodiscard]] std::shared_ptr<MRKOSnapshot> semiSnapshot() const;
    /// Copies of the drawings over the screen below the canvas's window, with the whiteboard's state when one shows.
    [[nodiscard]] std::shared_ptr<MRKOSnapshot> snapshot();
    /// Copies of the drawings over a plain bitmap of the canvas's size in pixels.
    [[nodiscard]] std::shared_ptr<MRKOSnapshot> quickTourSnapshot() const;
    /// The whole screen with the drawings, or the selective flashlight's portion of it; a copy goes to the
    /// clipboard when the settings ask. Null when the portion is at most a point wide or high, or when the screen
    /// cannot be captured.
    [[nodiscard]] std::shared_ptr<MRKOSnapshot> dazadUdiz();
    /// Puts a stored snapshot's drawings on this canvas when it was taken here: undoable as "Apply Snapshot" in
    /// freeze mode, fading like fresh drawings in fade mode.
    void loadSnapshot(const std::shared_ptr<MRKOSnapshot> &snapshot);
    /// Nothing when the snapshot shows what is on the canvas; otherwise replaces the drawings, undoably.
    void undoSnapshot(const std::shared_ptr<MRKOSnapshot> &snapshot);
    /// Takes the drawings off the canvas and registers putting them back as "Apply Snapshot".
    void prepareUndoSnapshot();
    /// Replaces the drawings: copies of a stored snapshot's, or the very layers of a snapshot without a screen image
    /// (the canvas's own, coming back by undo, redo or after a display change).
    void applySnapshot(const std::shared_ptr<MRKOSnapshot> &snapshot);
    /// With "apply with whiteboard" on: the whiteboard as the snapshot recorded it, or none when it had none.
    void applyWhiteBoardFromSnapshotIfNeeded(const std::shared_ptr<MRKOSnapshot> &snapshot);
    /// The top drawing and this canvas become the repeat command's.
    void fillHolderWithLastLayer();
    /// The drawings' drop shadow: black, opacity 1, the shadow's radius and offset times the scale, or without
    /// one radius 2 x scale and offset (0, -scale); a scale not above 0 counts as 1.
    static void enableShadowOnLayerScale(const std::optional<Shadow> &shadow, platform::Layer &layer, double scale);
    static void disableShadowOnLayer(platform::Layer &layer);
    /// The drop shadow under the finished drawings ("OverallShadow"), on their container.
    void enableOverallShadow();
    void disableOverallShadow();

private:
    MRKODraw &m_canvas;     // not owned; owns this
    StrokeState &m_stroke;  // not owned; the canvas's
    CanvasLayers &m_layers; // not owned; the canvas's
};

} // namespace inkora
