#pragma once

class MRKODraw;

namespace inkora {

struct StrokeState;

/// Renders the stroke in progress into the canvas's stroke cache, sample by sample: the tool's renderer for each
/// one, and for the brush the batch of pointer points it draws a curve through, with the points the pointer-rate
/// limit set aside. Works on the canvas's stroke state, which a press shares.
class StrokeRenderer final
{
public:
    StrokeRenderer(MRKODraw &canvas, StrokeState &stroke);
    StrokeRenderer(const StrokeRenderer &) = delete;
    StrokeRenderer &operator=(const StrokeRenderer &) = delete;

    /// Whether a brush segment of the stroke in progress was drawn; one stroke at a time over every canvas.
    [[nodiscard]] static bool segmentDrawn() { return s_segmentDrawn; }
    /// The end of a press: the next stroke starts without a segment.
    static void forgetSegment() { s_segmentDrawn = false; }

    void drawToCache();
    void cleanUpDrawnAreaAndResetInitialLocation();
    void collectNewPoint();
    void collectPointsForBrush();
    void collectPointToDiscardedArray();
    void collectPointAccordingFPSAction();
    void appendDiscardedPointsIfNeeded();
    void sortPointsBatch();
    void drawBrushV2ToCache();
    /// Draws the brush towards the point the rate limiter collected last without drawing it.
    void drawHeldBackBrushPoint();
    /// The simpler brush of the animated previews.
    void drawBrushToCache();

    /// The width of the brush's last segment, points.
    [[nodiscard]] double lastDragBrushSize() const { return m_lastDragBrushSize; }

private:
    static inline bool s_segmentDrawn = false;
    MRKODraw &m_canvas;    // not owned; owns this
    StrokeState &m_stroke; // not owned; the canvas's
    double m_lastDragBrushSize = 0;
};

} // namespace inkora
