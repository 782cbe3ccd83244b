#pragma once

#include "platform/Layer.h"

#include <QPointF>
#include <QRectF>

#include <functional>
#include <memory>
#include <vector>

class MRKODrawBaseLayer;
class MRKOLayerOrder;
class MRKOSelectedLayerControls;
namespace platform {
class AnimationTicker;
}

namespace inkora {

/// The layer trees of one canvas, bottom first: what lies under the drawings (`backRoot`), the finished drawings
/// (`drawingsRoot` holding `layersContainer`, in the order `layerOrder` keeps), the canvas's own layer and what lies
/// over it (`overlayRoot`); with the drawing that is selected among them and the flashlight's circle over them.
/// A canvas holds one and hands it to the helpers that change its layers. Main thread only.
struct CanvasLayers
{
    using Observer = std::function<void(const QRectF &)>;

    CanvasLayers();
    ~CanvasLayers();
    CanvasLayers(const CanvasLayers &) = delete;
    CanvasLayers &operator=(const CanvasLayers &) = delete;

    /// The roots whose trees the canvas paints, null ones included.
    [[nodiscard]] std::vector<const platform::Layer *> roots() const;
    /// The new view layer reports its changes to `observer`, the one it replaces no longer does.
    void installViewLayer(platform::LayerPtr layer, const QRectF &bounds, Observer observer);
    void dropViewLayer();
    /// The drawings' root and container over `bounds`, made once; false when they already exist.
    bool makeDrawingsContainer(const QRectF &bounds);
    /// The roots under the drawings and over the view layer, anew.
    void makeBackAndOverlayRoots(const QRectF &bounds, const Observer &observer);
    /// No root reports to the canvas any more.
    void stopObserving();

    platform::LayerPtr viewLayer;
    MRKODrawBaseLayer *drawBaseLayer = nullptr; // not owned; the view layer when the base layer is in use
    platform::LayerPtr drawingsRoot;            // holds the container, and a fading image of cleared drawings below it
    platform::LayerPtr layersContainer;
    std::unique_ptr<MRKOLayerOrder> layerOrder; // the finished drawings in z-order; made with the container
    std::vector<platform::LayerPtr> layersToFade;
    std::unique_ptr<platform::AnimationTicker> animationTicker; // the animations of every root layer
    // What the canvas shows above its own layer (magnifier glass of method 2, shade, feather) and below its
    // drawings (whiteboard, frozen back, magnifier glass of method 0), bottom first.
    platform::LayerPtr backRoot;    // below the drawings
    platform::LayerPtr overlayRoot; // above the canvas's own layer

    // Selection
    platform::LayerPtr selectedLayer; // under the pointer, highlighted for the next click
    std::weak_ptr<platform::Layer> staticSelectionLayer;
    std::weak_ptr<platform::Layer> staticSelectionBoundingBox;
    std::unique_ptr<MRKOSelectedLayerControls> selectedLayerControls;
    double colorEventDate = -1e300;         // media time of the last colour change of a text or selected drawing
    const void *colorEventTarget = nullptr; // identity only: the text or drawing that change went to

    // The flashlight's circle and the magnifier over the roots (view points)
    QPointF circlePoint;
    QRectF circleRect;
    bool cursorHidden = false;
    bool magnifyToggleFlag = false;
};

} // namespace inkora
