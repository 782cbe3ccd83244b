#pragma once

#include "platform/Layer.h"

#include <memory>

class MRKODraw;
class MRKOMagnifyG;

namespace inkora {

struct CanvasLayers;

/// The flashlight's magnifier on one canvas: its layer and glass, where they go by the magnify method, and the
/// switch between scale 1 and the remembered scale.
class Magnifier final
{
public:
    /// The first-time tip of the magnifying flashlight, at the active tool bar.
    static void showMagnifyFlashlightToolTip();
    Magnifier(MRKODraw &canvas, CanvasLayers &layers);
    ~Magnifier();
    Magnifier(const Magnifier &) = delete;
    Magnifier &operator=(const Magnifier &) = delete;

    [[nodiscard]] bool shouldUseMagnify() const;
    void makeMagnifyLayerIfNeeded();
    void insertMagnifyLayerDependingOnMethod();
    void magnifyModeChanged();
    void updateMagnifyIfNeeded();
    void removeMagnifyLayerIfNeeded();
    void removeMagnifyLayer();
    [[nodiscard]] bool hasMagnifyGWithWidnow() const;
    /// Between scale 1 and the remembered scale; false unless the flashlight is on and may magnify.
    bool toggle2xMagnifying();

    [[nodiscard]] bool hasMagnifyG() const { return m_magLayer != nullptr; }
    [[nodiscard]] const platform::LayerPtr &magLayer() const { return m_magLayer; }
    [[nodiscard]] const platform::LayerPtr &magnifyGlassLayer() const { return m_magnifyGlassLayer; }
    [[nodiscard]] MRKOMagnifyG *magnifyG() const { return m_magnifyG.get(); }

private:
    MRKODraw &m_canvas;     // not owned; owns this
    CanvasLayers &m_layers; // not owned; the canvas's
    platform::LayerPtr m_magLayer;
    platform::LayerPtr m_magnifyGlassLayer;
    std::unique_ptr<MRKOMagnifyG> m_magnifyG;
};

} // namespace inkora
