// The canvas's drawing list and its undoable changes: adding, removing and reordering drawings (kept by the layer
// order), content and model changes, and the redo flag that repeat-last-drawing reads.
#include "canvas/MRKODissolveMode.h"
#include "canvas/MRKODraw.h"
#include "canvas/MRKOHolder.h"
#include "canvas/MRKOLayerOrder.h"
#include "foundation/SharedUndo.h"
#include "objects/CALayer+OpaqueContent.h"
#include "objects/MRKOPill.h"
#include "objects/MRKOSelectedLayerControls.h"
#include "platform/EventQueue.h"
#include "platform/Transaction.h"
#include "platform/UndoManager.h"

// The hooks are how the order calls back into the canvas. Each captures this, and m_layerOrder
// owns the order, so the hooks never outlive the canvas.
void MRKODraw::makeLayerOrder()
{
    MRKOLayerOrder::Hooks hooks;
    hooks.isFadeMode = [this] { return m_dissolveMode == MRKODissolveModeFade; };
    hooks.fadeOutLayer = [this](const platform::LayerPtr &layer) { fadeOutLayerFullCleanUp(layer, true); };
    // After each change the text editor goes, the hover selection is redone with the event being
    // handled, if there is one, and the controls revalidate.
    hooks.didChange = [this] {
        removeTextViewAndUndoActionsIfNeeded();
        if (const platform::Event *current = platform::EventQueue::shared().currentEvent())
            selectWithEvent(*current);
        if (m_selectedLayerControls)
            m_selectedLayerControls->validateUI();
    };
    // Any removal ends the static selection, whichever layer is removed.
    hooks.willRemove = [this](const platform::Layer *) { removeStaticSelectionIfNeeded(); };
    hooks.holdLayer = [this](const platform::LayerPtr &layer) {
        MRKOHolder &holder = MRKOHolder::sharedHolder();
        holder.setDraw(this);
        holder.setLayer(layer);
    };
    // Calling this again replaces the previous order and the layer list it kept.
    m_layerOrder = std::make_unique<MRKOLayerOrder>(*m_layersContainer, inkora::sharedUndoManager(), std::move(hooks));
}

void MRKODraw::registerCanvasUndo(const QString &name, std::function<void()> action)
{
    // This canvas is the undo target; the step is named, and then the order's redo flag is
    // refreshed.
    platform::UndoManager &manager = inkora::sharedUndoManager();
    manager.registerUndo(static_cast<QObject *>(this), std::move(action));
    manager.setActionName(name);
    updateRedoFlag();
}

const std::vector<platform::LayerPtr> &MRKODraw::layers() const
{
    // An empty static list gives a reference that stays valid before any order exists.
    static const std::vector<platform::LayerPtr> kNone;
    return m_layerOrder ? m_layerOrder->layers() : kNone;
}

// Without a container (a canvas that never had a superview) there is nothing to add to or remove from.

void MRKODraw::undoAddLayerToIndex(const platform::LayerPtr &layer, size_t index)
{
    if (m_layerOrder)
        m_layerOrder->undoAddLayerToIndex(layer, index);
}

void MRKODraw::undoRemoveLayer(const platform::LayerPtr &layer)
{
    if (m_layerOrder)
        m_layerOrder->undoRemoveLayer(layer);
}

void MRKODraw::undoAddLayers(const std::vector<platform::LayerPtr> &layers)
{
    if (m_layerOrder)
        m_layerOrder->undoAddLayers(layers);
}

void MRKODraw::undoRemoveLayers(const std::vector<platform::LayerPtr> &layers)
{
    if (m_layerOrder)
        m_layerOrder->undoRemoveLayers(layers);
}

void MRKODraw::removeLayerFromCanvas(const platform::LayerPtr &layer)
{
    if (m_layerOrder && layer)
        m_layerOrder->removeLayerFromCanvas(layer);
}

bool MRKODraw::undoLayerUp(const platform::LayerPtr &layer)
{
    // These return false without an order, the same as when the order refuses the move.
    return m_layerOrder && m_layerOrder->undoLayerUp(layer);
}

bool MRKODraw::undoLayerDown(const platform::LayerPtr &layer)
{
    return m_layerOrder && m_layerOrder->undoLayerDown(layer);
}

bool MRKODraw::undoMoveLayerFromIndexToIndex(const platform::LayerPtr &layer, size_t from, size_t to)
{
    return m_layerOrder && m_layerOrder->undoMoveLayerFromIndexToIndex(layer, from, to);
}

bool MRKODraw::bringLayerFront(const platform::LayerPtr &layer)
{
    return m_layerOrder && m_layerOrder->bringLayerFront(layer);
}

bool MRKODraw::bringLayerBack(const platform::LayerPtr &layer)
{
    return m_layerOrder && m_layerOrder->bringLayerBack(layer);
}

bool MRKODraw::layerCanMoveUp(const platform::Layer *layer) const
{
    return m_layerOrder && m_layerOrder->layerCanMoveUp(layer);
}

bool MRKODraw::layerCanMoveDown(const platform::Layer *layer) const
{
    return m_layerOrder && m_layerOrder->layerCanMoveDown(layer);
}

bool MRKODraw::redoFlag() const
{
    return m_layerOrder && m_layerOrder->redoFlag();
}

void MRKODraw::updateRedoFlag()
{
    if (m_layerOrder)
        m_layerOrder->updateRedoFlag();
}

// Each call saves target's contents, frame and border colour in a fresh layer, registers itself
// with that layer as capsule, then copies capsule onto target, so undo and redo swap the two
// states. Example: target at frame A, capsule at B: target ends at B and undo holds A. Undoing
// sets A again and registers a step holding B.
void MRKODraw::undoLayerContentWithCapsuleLayer(const platform::LayerPtr &target, const platform::LayerPtr &capsule)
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
    registerCanvasUndo(QStringLiteral("Change Layer"),
                       [this, target, before] { undoLayerContentWithCapsuleLayer(target, before); });
    platform::TransactionScope transaction(true);
    target->setContents(capsule->contents());
    target->setFrame(capsule->frame());
    target->setBorderColor(capsule->borderColor());
    // Only the static selection's controls are refreshed; other layers change without a UI update.
    if (m_selectedLayerControls && target == staticSelectionLayer())
        m_selectedLayerControls->updateUI();
}

void MRKODraw::undoGraphicPillForLayer(const std::shared_ptr<MRKOPill> &pill, const platform::LayerPtr &layer)
{
    if (!layer)
        return;
    const std::shared_ptr<MRKOPill> current = OpaqueContent::pill(*layer);
    // The undo step holds current->copy() rather than current. It holds null when the layer had no
    // pill, and undo then sets no pill.
    const std::shared_ptr<MRKOPill> previous = current ? current->copy() : nullptr;
    registerCanvasUndo(QStringLiteral("Change Graphic Object"),
                       [this, previous, layer] { undoGraphicPillForLayer(previous, layer); });
    OpaqueContent::setPill(*layer, pill);
    // A text model is rendered by the text renderer; the shape renderer would leave the old picture over it.
    OpaqueContent::updatePillLayer(*layer);
    // The box takes the layer's frame after updatePillLayer, so it follows whatever frame the new
    // pill gives the layer.
    if (m_selectedLayerControls && layer == staticSelectionLayer())
        m_selectedLayerControls->setBoundingBoxFrame(layer->frame());
}
