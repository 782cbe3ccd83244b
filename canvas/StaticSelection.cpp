// The static selection: one finished drawing, in freeze mode, framed by a box and handed to the selected-object
// controls until another press, command or change ends it.
#include "canvas/StaticSelection.h"

#include "canvas/CanvasLayers.h"
#include "canvas/CanvasSelection.h"
#include "canvas/CanvasText.h"
#include "canvas/CanvasUndo.h"
#include "canvas/MRKODissolveMode.h"
#include "canvas/MRKODraw.h"
#include "foundation/NSColor+OnOffColor.h"
#include "foundation/SharedUndo.h"
#include "objects/MRKOSelectedLayerControls.h"
#include "platform/EventQueue.h"
#include "platform/Keys.h"
#include "platform/Transaction.h"
#include "platform/UndoManager.h"

#include <QGuiApplication>

using platform::LayerPtr;

namespace inkora {

bool StaticSelection::tryToMakeStaticSelection()
{
    const QPointF pointer = m_canvas.mouseLocation();
    const LayerPtr layer = m_canvas.selection().selectedLayerWithPointInLayer(pointer, m_layers.layersContainer);
    // Nothing changes when no drawing is under the pointer, it already is the selection, or its
    // text timer is active; nor in fade dissolve mode.
    if (!layer || layer == m_canvas.staticSelectionLayer() || !CanvasText::isTimerInactive(*layer))
        return false;
    if (m_canvas.dissolveMode() == MRKODissolveModeFade)
        return false;
    // An open text view and its undo actions go before the selection changes.
    CanvasText::removeTextViewAndUndoActionsIfNeeded();
    setStaticSelectionLayer(layer);
    m_canvas.shouldAppearTextViewWithPoint(pointer); // a text opens for editing
    return true;
}

void StaticSelection::setStaticSelectionLayer(const LayerPtr &layer)
{
    if (m_layers.selectedLayerControls) {
        // What the controls changed is recorded before they go.
        m_layers.selectedLayerControls->closePopoverIfNeeded();
        makeSelectedLayerContentUndoIfNeeded();
    }
    m_layers.staticSelectionLayer = layer;
    m_layers.colorEventTarget = nullptr; // the first colour change of a new selection is a step of its own
    // A null layer removes both the box and the controls, ending the selection.
    if (!layer) {
        setStaticSelectionBoundingBox(nullptr);
        setSelectedLayerControls(nullptr);
        return;
    }
    const LayerPtr box = platform::Layer::create();
    setStaticSelectionBoundingBox(box);
    {
        platform::TransactionScope transaction(true);
        box->setBorderColor(OnOffColor::iconOnColor());
        box->setBorderWidth(1.0);
        box->setCornerRadius(2.0);
    }
    auto controls = std::make_unique<MRKOSelectedLayerControls>(&m_canvas, layer, box);
    // The raw pointer is kept because ownership moves into the layers; the controls are installed
    // and their view loaded before their box gets the layer's frame.
    MRKOSelectedLayerControls *installed = controls.get();
    setSelectedLayerControls(std::move(controls));
    installed->setBoundingBoxFrame(layer->frame());
}

void StaticSelection::removeStaticSelectionIfNeeded()
{
    // Either half of a selection left over is enough to clear both.
    if (m_layers.selectedLayerControls || m_canvas.staticSelectionLayer())
        setStaticSelectionLayer(nullptr);
}

void StaticSelection::setStaticSelectionBoundingBox(const LayerPtr &box)
{
    platform::TransactionScope transaction(true);
    // The box is held weakly; a previous box still alive is taken off its superlayer before the
    // new one is stored.
    if (const LayerPtr previous = m_layers.staticSelectionBoundingBox.lock())
        previous->removeFromSuperlayer();
    m_layers.staticSelectionBoundingBox = box;
    if (box)
        m_layers.viewLayer->addSublayer(box);
}

void StaticSelection::setSelectedLayerControls(std::unique_ptr<MRKOSelectedLayerControls> controls)
{
    // Outgoing controls drop all their undo actions before being replaced.
    if (m_layers.selectedLayerControls)
        m_layers.selectedLayerControls->cleanUpAllUndoActions();
    m_layers.selectedLayerControls = std::move(controls);
    if (m_layers.selectedLayerControls)
        m_layers.selectedLayerControls->loadView();
}

void StaticSelection::updateStaticSelectionUIIfNeeded()
{
    if (m_layers.selectedLayerControls)
        m_layers.selectedLayerControls->updateUI();
}

void StaticSelection::openColorPopoverForStaticSelection()
{
    if (m_layers.selectedLayerControls)
        m_layers.selectedLayerControls->forceShowHideColorPopover();
}

void StaticSelection::prepareColorPopoverForStaticSelection()
{
    if (m_layers.selectedLayerControls)
        m_layers.selectedLayerControls->prepareColorPopover();
}

void StaticSelection::makeSelectedLayerContentUndoIfNeeded()
{
    // Nothing is recorded unless the controls report a pending content change and still have a
    // layer.
    if (!m_layers.selectedLayerControls || !m_layers.selectedLayerControls->shouldMakeContentUndo())
        return;
    const LayerPtr target = m_layers.selectedLayerControls->selectedLayer();
    if (!target)
        return;
    const LayerPtr capsule = m_layers.selectedLayerControls->capsuleLayer();
    platform::UndoManager &manager = inkora::sharedUndoManager();
    // Event grouping is turned off around an explicit group for the registration, then back on, so
    // the change stands alone rather than joining the current event's group.
    manager.setGroupsByEvent(false);
    manager.beginUndoGrouping();
    // The closure holds the target and capsule layers for the undo, which hands both to
    // undoLayerContentWithCapsuleLayer.
    m_canvas.undo().registerCanvasUndo(QStringLiteral("Change Layer"), [this, target, capsule] {
        m_canvas.undo().undoLayerContentWithCapsuleLayer(target, capsule);
    });
    manager.endUndoGrouping();
    manager.setGroupsByEvent(true);
    inkora::postUpdateUndoRedo();
}

namespace {

/// Alt held now, by the event being handled or by the keyboard (a click on the panel comes from Qt directly).
bool optionIsDown()
{
    // The handled event's flags are OR-ed with the keyboard state Qt reports, so either source
    // counts.
    const quint64 flags = platform::EventQueue::shared().currentModifierFlags() |
                          platform::modifierFlagsFromQt(QGuiApplication::queryKeyboardModifiers());
    return flags & platform::kOptionFlag;
}

} // namespace

platform::LayerPtr StaticSelection::staticSelectionOrEditedTextLayer() const
{
    if (const LayerPtr layer = m_canvas.staticSelectionLayer())
        return layer;
    // Text counts only while editing, and only the text edited on this canvas.
    return CanvasText::isTextEditing() ? m_canvas.text().editedTextLayerHere() : nullptr;
}

bool StaticSelection::moveStaticSelectionLayerUp()
{
    // With Alt held the step becomes a move to the front; the same holds for the back below.
    if (optionIsDown())
        return moveStaticSelectionLayerFront();
    const LayerPtr target = staticSelectionOrEditedTextLayer();
    // No target, or an order that did not change, returns false without posting an undo/redo
    // update.
    if (!target || !m_canvas.undo().undoLayerUp(target))
        return false;
    // Posted only after a change, so the undo and redo state reflects the new step.
    inkora::postUpdateUndoRedo();
    return true;
}

bool StaticSelection::moveStaticSelectionLayerDown()
{
    if (optionIsDown())
        return moveStaticSelectionLayerBack();
    const LayerPtr target = staticSelectionOrEditedTextLayer();
    if (!target || !m_canvas.undo().undoLayerDown(target))
        return false;
    inkora::postUpdateUndoRedo();
    return true;
}

bool StaticSelection::moveStaticSelectionLayerFront()
{
    const LayerPtr target = staticSelectionOrEditedTextLayer();
    if (!target || !m_canvas.undo().bringLayerFront(target))
        return false;
    inkora::postUpdateUndoRedo();
    return true;
}

bool StaticSelection::moveStaticSelectionLayerBack()
{
    const LayerPtr target = staticSelectionOrEditedTextLayer();
    if (!target || !m_canvas.undo().bringLayerBack(target))
        return false;
    inkora::postUpdateUndoRedo();
    return true;
}

} // namespace inkora
