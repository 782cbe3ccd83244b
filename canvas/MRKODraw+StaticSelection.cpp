// The static selection: one finished drawing, in freeze mode, framed by a box and handed to the selected-object
// controls until another press, command or change ends it.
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

// Selects the drawing under the pointer as the static selection and opens its text at the pointer.
// It returns false with nothing changed, since every refusal comes before the first change.
bool MRKODraw::tryToMakeStaticSelection()
{
    const QPointF pointer = mouseLocation();
    const LayerPtr layer = selectedLayerWithPointInLayer(pointer, m_layersContainer);
    // A missing layer, the layer already selected, or one whose timer is not inactive is refused,
    // so a repeat call never rebuilds the box and controls.
    if (!layer || layer == staticSelectionLayer() || !isTimerInactive(*layer))
        return false;
    // A canvas in MRKODissolveModeFade never takes a static selection.
    if (m_dissolveMode == MRKODissolveModeFade)
        return false;
    removeTextViewAndUndoActionsIfNeeded();
    setStaticSelectionLayer(layer);
    shouldAppearTextViewWithPoint(pointer); // a text opens for editing
    return true;
}

void MRKODraw::setStaticSelectionLayer(const LayerPtr &layer)
{
    // makeSelectedLayerContentUndoIfNeeded reads the selected layer and capsule from the current
    // controls, so it must run while they are still installed and before they are replaced below.
    if (m_selectedLayerControls) {
        // What the controls changed is recorded before they go.
        m_selectedLayerControls->closePopoverIfNeeded();
        makeSelectedLayerContentUndoIfNeeded();
    }
    m_staticSelectionLayer = layer;
    m_colorEventTarget = nullptr; // the first colour change of a new selection is a step of its own
    // A null layer ends the selection: the old box leaves the view layer, and the old controls
    // clean up their undo actions as null replaces them.
    if (!layer) {
        setStaticSelectionBoundingBox(nullptr);
        setSelectedLayerControls(nullptr);
        return;
    }
    // Every selection gets a new box; setStaticSelectionBoundingBox detaches the previous one
    // before adding this one.
    const LayerPtr box = platform::Layer::create();
    setStaticSelectionBoundingBox(box);
    {
        platform::TransactionScope transaction(true);
        box->setBorderColor(OnOffColor::iconOnColor());
        box->setBorderWidth(1.0);
        box->setCornerRadius(2.0);
    }
    auto controls = std::make_unique<MRKOSelectedLayerControls>(this, layer, box);
    // The raw pointer is taken before the move empties controls. The frame is set only after
    // setSelectedLayerControls has installed the controls and run loadView.
    MRKOSelectedLayerControls *installed = controls.get();
    setSelectedLayerControls(std::move(controls));
    installed->setBoundingBoxFrame(layer->frame());
}

void MRKODraw::removeStaticSelectionIfNeeded()
{
    // Either part alone is enough to clear, so controls left after their layer is gone are still
    // removed.
    if (m_selectedLayerControls || staticSelectionLayer())
        setStaticSelectionLayer(nullptr);
}

void MRKODraw::setStaticSelectionBoundingBox(const LayerPtr &box)
{
    platform::TransactionScope transaction(true);
    // The field is weak, so the old box is reached only while something else holds it. It is
    // detached before the new box is stored and added.
    if (const LayerPtr previous = m_staticSelectionBoundingBox.lock())
        previous->removeFromSuperlayer();
    m_staticSelectionBoundingBox = box;
    if (box)
        m_viewLayer->addSublayer(box);
}

void MRKODraw::setSelectedLayerControls(std::unique_ptr<MRKOSelectedLayerControls> controls)
{
    // The old controls drop their undo actions while still alive; the move assignment below
    // destroys them.
    if (m_selectedLayerControls)
        m_selectedLayerControls->cleanUpAllUndoActions();
    m_selectedLayerControls = std::move(controls);
    // loadView runs after the field is set, so the new controls are already the canvas's controls
    // while they load.
    if (m_selectedLayerControls)
        m_selectedLayerControls->loadView();
}

void MRKODraw::updateStaticSelectionUIIfNeeded()
{
    if (m_selectedLayerControls)
        m_selectedLayerControls->updateUI();
}

void MRKODraw::openColorPopoverForStaticSelection()
{
    if (m_selectedLayerControls)
        m_selectedLayerControls->forceShowHideColorPopover();
}

void MRKODraw::prepareColorPopoverForStaticSelection()
{
    if (m_selectedLayerControls)
        m_selectedLayerControls->prepareColorPopover();
}

void MRKODraw::makeSelectedLayerContentUndoIfNeeded()
{
    if (!m_selectedLayerControls || !m_selectedLayerControls->shouldMakeContentUndo())
        return;
    const LayerPtr target = m_selectedLayerControls->selectedLayer();
    if (!target)
        return;
    const LayerPtr capsule = m_selectedLayerControls->capsuleLayer();
    platform::UndoManager &manager = inkora::sharedUndoManager();
    // Event grouping is switched off so the step gets a group of its own, then switched back on
    // unconditionally.
    manager.setGroupsByEvent(false);
    manager.beginUndoGrouping();
    // The step keeps target and capsule alive through shared pointers, so undo still works after
    // the controls are gone. undoLayerContentWithCapsuleLayer then registers the opposite step.
    registerCanvasUndo(QStringLiteral("Change Layer"),
                       [this, target, capsule] { undoLayerContentWithCapsuleLayer(target, capsule); });
    manager.endUndoGrouping();
    manager.setGroupsByEvent(true);
    inkora::postUpdateUndoRedo();
}

namespace {

/// Alt held now, by the event being handled or by the keyboard (a click on the panel comes from Qt directly).
bool optionIsDown()
{
    // Flags from the queue's current event and from the live keyboard are ORed, so Alt counts if
    // either source reports it.
    const quint64 flags = platform::EventQueue::shared().currentModifierFlags() |
                          platform::modifierFlagsFromQt(QGuiApplication::queryKeyboardModifiers());
    return flags & platform::kOptionFlag;
}

} // namespace

platform::LayerPtr MRKODraw::staticSelectionOrEditedTextLayer() const
{
    // The static selection wins; the edited text is used only while editing, and the result is
    // null otherwise.
    if (const LayerPtr layer = staticSelectionLayer())
        return layer;
    return isTextEditing() ? editedTextLayerHere() : nullptr;
}

bool MRKODraw::moveStaticSelectionLayerUp()
{
    // With Alt held, up goes to the front and down goes to the back.
    if (optionIsDown())
        return moveStaticSelectionLayerFront();
    const LayerPtr target = staticSelectionOrEditedTextLayer();
    // Nothing is posted when there is no target or undoLayerUp returns false.
    if (!target || !undoLayerUp(target))
        return false;
    inkora::postUpdateUndoRedo();
    return true;
}

bool MRKODraw::moveStaticSelectionLayerDown()
{
    if (optionIsDown())
        return moveStaticSelectionLayerBack();
    const LayerPtr target = staticSelectionOrEditedTextLayer();
    if (!target || !undoLayerDown(target))
        return false;
    inkora::postUpdateUndoRedo();
    return true;
}

bool MRKODraw::moveStaticSelectionLayerFront()
{
    // Front and back ignore Alt and act on the same target as the single steps.
    const LayerPtr target = staticSelectionOrEditedTextLayer();
    if (!target || !bringLayerFront(target))
        return false;
    inkora::postUpdateUndoRedo();
    return true;
}

bool MRKODraw::moveStaticSelectionLayerBack()
{
    const LayerPtr target = staticSelectionOrEditedTextLayer();
    if (!target || !bringLayerBack(target))
        return false;
    inkora::postUpdateUndoRedo();
    return true;
}
