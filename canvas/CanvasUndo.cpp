// The canvas's drawing list and its undoable changes: adding, removing and reordering drawings (kept by the layer
// order), content and model changes, and the redo flag that repeat-last-drawing reads.
#include "canvas/CanvasUndo.h"

#include "canvas/CanvasLayers.h"
#include "canvas/CanvasSelection.h"
#include "canvas/CanvasText.h"
#include "canvas/DrawingFinisher.h"
#include "canvas/MRKODissolveMode.h"
#include "canvas/MRKODraw.h"
#include "canvas/MRKOHolder.h"
#include "canvas/MRKOLayerOrder.h"
#include "canvas/StaticSelection.h"
#include "foundation/SharedUndo.h"
#include "objects/CALayer+OpaqueContent.h"
#include "objects/MRKOPill.h"
#include "objects/MRKOSelectedLayerControls.h"
#include "platform/EventQueue.h"
#include "platform/Transaction.h"
#include "platform/UndoManager.h"

namespace inkora {

// Holds references only; nothing here works on the layer order until makeLayerOrder has built it.
CanvasUndo::CanvasUndo(MRKODraw &canvas, CanvasLayers &layers) : m_canvas(canvas), m_layers(layers) {}

// Builds the layer order over the layers container with the shared undo manager and hooks that
// call back into the canvas; the container is dereferenced, so it must exist first. Until this
// runs, each forwarding method below does nothing or returns false or an empty list.
void CanvasUndo::makeLayerOrder()
{
    MRKOLayerOrder::Hooks hooks;
    // The order asks this when it removes a layer; in fade mode it hands the layer to the finisher
    // for a fading, full clean-up removal.
    hooks.isFadeMode = [this] { return m_canvas.dissolveMode() == MRKODissolveModeFade; };
    hooks.fadeOutLayer = [this](const platform::LayerPtr &layer) {
        m_canvas.finishing().fadeOutLayerFullCleanUp(layer, true);
    };
    // After each change, any text editor and its undo actions are dropped if needed, the selection
    // is re-evaluated against the event being handled (no current event leaves it as it is), and
    // the selected-layer controls are revalidated.
    hooks.didChange = [this] {
        CanvasText::removeTextViewAndUndoActionsIfNeeded();
        if (const platform::Event *current = platform::EventQueue::shared().currentEvent())
            m_canvas.selection().selectWithEvent(*current);
        if (m_layers.selectedLayerControls)
            m_layers.selectedLayerControls->validateUI();
    };
    // The static selection is cleared if needed before a layer goes; the layer passed in is not
    // examined.
    hooks.willRemove = [this](const platform::Layer *) { m_canvas.staticSelection().removeStaticSelectionIfNeeded(); };
    // The shared holder is pointed at this canvas and the given layer.
    hooks.holdLayer = [this](const platform::LayerPtr &layer) {
        MRKOHolder &holder = MRKOHolder::sharedHolder();
        holder.setDraw(&m_canvas);
        holder.setLayer(layer);
    };
    m_layers.layerOrder =
        std::make_unique<MRKOLayerOrder>(*m_layers.layersContainer, inkora::sharedUndoManager(), std::move(hooks));
}

// Registers with the canvas as the undo target, so the entries are tied to this canvas, then names
// the step and refreshes the redo flag so repeat-last-drawing reads the state after this
// registration.
void CanvasUndo::registerCanvasUndo(const QString &name, std::function<void()> action)
{
    platform::UndoManager &manager = inkora::sharedUndoManager();
    manager.registerUndo(static_cast<QObject *>(&m_canvas), std::move(action));
    manager.setActionName(name);
    updateRedoFlag();
}

const std::vector<platform::LayerPtr> &CanvasUndo::layers() const
{
    // A static empty list keeps the returned reference valid when no layer order exists.
    static const std::vector<platform::LayerPtr> kNone;
    return m_layers.layerOrder ? m_layers.layerOrder->layers() : kNone;
}

// Without a container (a canvas that never had a superview) there is nothing to add to or remove from.

void CanvasUndo::undoAddLayerToIndex(const platform::LayerPtr &layer, size_t index)
{
    if (m_layers.layerOrder)
        m_layers.layerOrder->undoAddLayerToIndex(layer, index);
}

void CanvasUndo::undoRemoveLayer(const platform::LayerPtr &layer)
{
    if (m_layers.layerOrder)
        m_layers.layerOrder->undoRemoveLayer(layer);
}

void CanvasUndo::undoAddLayers(const std::vector<platform::LayerPtr> &layers)
{
    if (m_layers.layerOrder)
        m_layers.layerOrder->undoAddLayers(layers);
}

void CanvasUndo::undoRemoveLayers(const std::vector<platform::LayerPtr> &layers)
{
    if (m_layers.layerOrder)
        m_layers.layerOrder->undoRemoveLayers(layers);
}

void CanvasUndo::removeLayerFromCanvas(const platform::LayerPtr &layer)
{
    // A null layer is dropped here, while the other forwarders pass what they get to the order.
    if (m_layers.layerOrder && layer)
        m_layers.layerOrder->removeLayerFromCanvas(layer);
}

bool CanvasUndo::undoLayerUp(const platform::LayerPtr &layer)
{
    // Short-circuits to false when there is no layer order, so callers cannot tell "no order" from
    // "could not move".
    return m_layers.layerOrder && m_layers.layerOrder->undoLayerUp(layer);
}

bool CanvasUndo::undoLayerDown(const platform::LayerPtr &layer)
{
    return m_layers.layerOrder && m_layers.layerOrder->undoLayerDown(layer);
}

bool CanvasUndo::undoMoveLayerFromIndexToIndex(const platform::LayerPtr &layer, size_t from, size_t to)
{
    return m_layers.layerOrder && m_layers.layerOrder->undoMoveLayerFromIndexToIndex(layer, from, to);
}

bool CanvasUndo::bringLayerFront(const platform::LayerPtr &layer)
{
    return m_layers.layerOrder && m_layers.layerOrder->bringLayerFront(layer);
}

bool CanvasUndo::bringLayerBack(const platform::LayerPtr &layer)
{
    return m_layers.layerOrder && m_layers.layerOrder->bringLayerBack(layer);
}

bool CanvasUndo::layerCanMoveUp(const platform::Layer *layer) const
{
    return m_layers.layerOrder && m_layers.layerOrder->layerCanMoveUp(layer);
}

bool CanvasUndo::layerCanMoveDown(const platform::Layer *layer) const
{
    return m_layers.layerOrder && m_layers.layerOrder->layerCanMoveDown(layer);
}

bool CanvasUndo::redoFlag() const
{
    return m_layers.layerOrder && m_layers.layerOrder->redoFlag();
}

void CanvasUndo::updateRedoFlag()
{
    if (m_layers.layerOrder)
        m_layers.layerOrder->updateRedoFlag();
}

// Swaps by snapshot: the target's contents, frame and border colour are copied into a fresh layer,
// and the registered undo calls this same method with that snapshot as the capsule, so undoing
// registers the opposite swap in turn and redo works. Example: target at frame A with capsule at B
// ends at B; undo puts it back at A and registers B again.
void CanvasUndo::undoLayerContentWithCapsuleLayer(const platform::LayerPtr &target, const platform::LayerPtr &capsule)
{
    if (!target || !capsule)
        return;
    const platform::LayerPtr before = platform::Layer::create();
    {
        platform::TransactionScope transaction(true);
        before->setContents(target->contents());
        before->setFrame(target->frame());
        before->setBorderColor(target->borderColor());
    }
    // The undo is registered before the target changes, so the snapshot holds the old values.
    registerCanvasUndo(QStringLiteral("Change Layer"),
                       [this, target, before] { undoLayerContentWithCapsuleLayer(target, before); });
    platform::TransactionScope transaction(true);
    target->setContents(capsule->contents());
    target->setFrame(capsule->frame());
    target->setBorderColor(capsule->borderColor());
    // The controls redraw only when the changed layer is the static selection's layer.
    if (m_layers.selectedLayerControls && target == m_canvas.staticSelectionLayer())
        m_layers.selectedLayerControls->updateUI();
}

// The undo keeps the result of copy() on the layer's current model, not the model the layer holds;
// a layer without a model gets an undo that restores no model.
void CanvasUndo::undoGraphicPillForLayer(const std::shared_ptr<MRKOPill> &pill, const platform::LayerPtr &layer)
{
    if (!layer)
        return;
    const std::shared_ptr<MRKOPill> current = OpaqueContent::pill(*layer);
    const std::shared_ptr<MRKOPill> previous = current ? current->copy() : nullptr;
    registerCanvasUndo(QStringLiteral("Change Graphic Object"),
                       [this, previous, layer] { undoGraphicPillForLayer(previous, layer); });
    OpaqueContent::setPill(*layer, pill);
    // A text model is rendered by the text renderer; the shape renderer would leave the old picture over it.
    OpaqueContent::updatePillLayer(*layer);
    // For the static selection's layer, the bounding box is reset to the layer's frame after it is
    // rendered from the new model.
    if (m_layers.selectedLayerControls && layer == m_canvas.staticSelectionLayer())
        m_layers.selectedLayerControls->setBoundingBoxFrame(layer->frame());
}

} // namespace inkora
