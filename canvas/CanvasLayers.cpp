/*
 * Builds and tears down the root layers held in CanvasLayers: the view layer, the drawings' root
 * with its container, and the roots under the drawings and over the view layer. Every frame is set
 * inside a transaction scope. A root that is replaced, dropped or no longer wanted has its display
 * observer cleared first, so it stops reporting to the canvas.
 */
#include "canvas/CanvasLayers.h"

#include "canvas/MRKODraw.h"
#include "canvas/MRKODrawBaseLayer.h"
#include "canvas/MRKOLayerOrder.h"
#include "objects/MRKOSelectedLayerControls.h"
#include "platform/AnimationTicker.h"
#include "platform/Transaction.h"

namespace inkora {

CanvasLayers::CanvasLayers() = default;

CanvasLayers::~CanvasLayers() = default;

std::vector<const platform::Layer *> CanvasLayers::roots() const
{
    return {viewLayer.get(), drawingsRoot.get(), backRoot.get(), overlayRoot.get()};
}

void CanvasLayers::installViewLayer(platform::LayerPtr layer, const QRectF &bounds, Observer observer)
{
    // The outgoing view layer stops reporting before it is replaced.
    if (viewLayer)
        viewLayer->setDisplayObserver({});
    viewLayer = std::move(layer);
    platform::TransactionScope transaction(true);
    viewLayer->setFrame(bounds);
    viewLayer->setDisplayObserver(std::move(observer));
}

void CanvasLayers::dropViewLayer()
{
    if (viewLayer)
        viewLayer->setDisplayObserver({});
    viewLayer.reset();
    // The base-layer pointer refers to the view layer, so it is cleared along with it.
    drawBaseLayer = nullptr;
}

bool CanvasLayers::makeDrawingsContainer(const QRectF &bounds)
{
    // The container's existence guards the step, so a second call builds nothing.
    if (layersContainer)
        return false;
    drawingsRoot = platform::Layer::create();
    layersContainer = platform::Layer::create();
    {
        platform::TransactionScope transaction(true);
        drawingsRoot->setFrame(bounds);
        layersContainer->setFrame(bounds);
        drawingsRoot->addSublayer(layersContainer);
    }
    return true;
}

void CanvasLayers::makeBackAndOverlayRoots(const QRectF &bounds, const Observer &observer)
{
    // Each call makes both roots anew, and every new root reports to the same observer.
    for (platform::LayerPtr *root : {&backRoot, &overlayRoot}) {
        *root = platform::Layer::create();
        platform::TransactionScope transaction(true);
        (*root)->setFrame(bounds);
        (*root)->setDisplayObserver(observer);
    }
}

void CanvasLayers::stopObserving()
{
    for (const platform::LayerPtr &root : {backRoot, overlayRoot, viewLayer, drawingsRoot}) {
        if (root)
            root->setDisplayObserver({});
    }
}

} // namespace inkora
