#pragma once

#include "foundation/SrgbColor.h"
#include "platform/Layer.h"

#include <utility>

class MRKODraw;

namespace inkora {

struct StrokeState;
struct CanvasLayers;

/// Where a colour goes: the next stroke, the text being edited or the statically selected drawing; rapid changes of
/// one target, such as a drag across the colour wheel, make one undo step.
class CanvasColors final
{
public:
    /// The two colours a drawing carries.
    using ColorPair = std::pair<SrgbColor, SrgbColor>;

    CanvasColors(MRKODraw &canvas, StrokeState &stroke, CanvasLayers &layers);
    CanvasColors(const CanvasColors &) = delete;
    CanvasColors &operator=(const CanvasColors &) = delete;

    /// The rainbow pair of a hue: the hue and the hue + 0.1, each brought back into 0...1.
    [[nodiscard]] static ColorPair rainbowPairWithHue(double hue);
    /// The rainbow hue (clamped to 0...1, NaN 0); on a custom-colour canvas the tool colour turned to that hue.
    void applyHue(double hue);
    /// The colour of the next stroke: the custom colour, or its hue on a rainbow canvas. Nothing for no colour or
    /// a colour that is not finite.
    void applyColor(const inkora::SrgbColor &color);
    /// Whether a colour change of `target` makes a step of its own: a change of another target does, and so does
    /// one that is no drag and comes at least a double-click interval after the last change.
    bool shouldRegisterColorUndo(const void *target);
    /// The text being edited takes the colour (or its rainbow pair), undoable as "Change Text Color".
    void applyTextColor(const inkora::SrgbColor &color);
    void applyTextColorForceCustom(const inkora::SrgbColor &color);
    /// The statically selected drawing takes the colour, undoable as "Change Layer Color".
    void applySelectedLayerColor(const inkora::SrgbColor &color);
    /// The drawing's model takes the colours and colour type and is rendered again; the reverse is registered when
    /// asked.
    void undoColor1Color2ForLayerInModeRegisterUndo(const inkora::SrgbColor &color1, const inkora::SrgbColor &color2,
                                                    const platform::LayerPtr &layer, qint64 colorType,
                                                    bool registerUndo);
    /// The first colour of the text being edited; no colour when none is.
    [[nodiscard]] inkora::SrgbColor currentTextColor() const;

private:
    MRKODraw &m_canvas;     // not owned; owns this
    StrokeState &m_stroke;  // not owned; the canvas's
    CanvasLayers &m_layers; // not owned; the canvas's
};

} // namespace inkora
