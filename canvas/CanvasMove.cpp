// Dragging a drawing to a new place or off as a copy, also onto another display, and the multiple move that
// carries gathered drawings with the pointer until a click drops them, glues them into one, or is cancelled.
#include "canvas/CanvasMove.h"

#include "canvas/ActionCursor.h"
#include "canvas/CanvasLayers.h"
#include "canvas/CanvasSelection.h"
#include "canvas/CanvasShell.h"
#include "canvas/CanvasText.h"
#include "canvas/CanvasUndo.h"
#include "canvas/DrawingFinisher.h"
#include "canvas/Flashlight.h"
#include "canvas/MRKOAuxAction.h"
#include "canvas/MRKODraw.h"
#include "canvas/MRKOLayerOrder.h"
#include "canvas/MRKOTopUndoActionCutter.h"
#include "canvas/MultipleMove.h"
#include "canvas/Overlay.h"
#include "canvas/StaticSelection.h"
#include "canvas/StrokeState.h"
#include "foundation/InkoraLog.h"
#include "foundation/LayerCompositing.h"
#include "foundation/MRKOUtils.h"
#include "foundation/SharedUndo.h"
#include "objects/CALayer+OpaqueContent.h"
#include "objects/MRKOPill.h"
#include "objects/MRKOSelectedLayerControls.h"
#include "platform/CursorStack.h"
#include "platform/EventQueue.h"
#include "platform/Services.h"
#include "platform/Transaction.h"
#include "platform/UndoManager.h"

#include <QGuiApplication>
#include <QLineF>
#include <QPointer>
#include <QStyleHints>

#include <cmath>

using platform::EventType;
using platform::LayerPtr;

namespace {

// The drag loop reads only further drags and the release of the left button; every other event
// stays queued until the loop ends.
constexpr quint64 kMoveLoopMask =
    platform::eventMask(EventType::LeftMouseUp) | platform::eventMask(EventType::LeftMouseDragged);
static_assert(kMoveLoopMask == 68);

// From a press at (100, 100), a drag to (100.6, 100.6) is about 0.85 away and is ignored, while a
// drag to (101, 101) is about 1.41 away and starts the drag.
constexpr double kDragThreshold = 1.0; // points before a press becomes a drag

/// Seconds; a press held longer before the drag starts a rubber band instead.
double doubleClickInterval()
{
    return QGuiApplication::styleHints()->mouseDoubleClickInterval() / 1000.0;
}

QRectF roundedOrigin(const QRectF &frame)
{
    // Only the origin is rounded and the size is kept, so (10.4, 7.6) becomes (10, 8) and the
    // dropped drawing lands on whole points.
    return QRectF(std::round(frame.x()), std::round(frame.y()), frame.width(), frame.height());
}

/// One user gesture as one undo step, whatever else the current event registers.
template <typename Action> void asOneStep(Action &&action)
{
    platform::UndoManager &manager = inkora::sharedUndoManager();
    // Grouping by event is switched off so that only the explicit begin and end bound the group;
    // it is switched back on afterwards.
    manager.setGroupsByEvent(false);
    manager.beginUndoGrouping();
    action();
    manager.endUndoGrouping();
    manager.setGroupsByEvent(true);
}

/// Takes back the step that added a copy: undone and dropped while it is the latest step, else taken off the
/// stack directly, so that no later step (made meanwhile on another display) is undone with it.
void takeBackCopyStep(quint64 step)
{
    // Step 0 means no copy step was recorded, as when the drag made no copy.
    if (step == 0)
        return;
    platform::UndoManager &manager = inkora::sharedUndoManager();
    if (manager.currentStepId() == step)
        MRKOTopUndoActionCutter::cutter().cutAction();
    else
        manager.removeStep(step);
}

void removeFromSuperlayers(const std::vector<LayerPtr> &layers)
{
    // All removals happen in one transaction.
    platform::TransactionScope transaction(true);
    for (const LayerPtr &layer : layers)
        layer->removeFromSuperlayer();
}

} // namespace

namespace inkora {

size_t CanvasMove::indexOfLayer(const platform::Layer *layer) const
{
    // Until the drawings' container and its order exist, every layer counts as not found.
    return m_layers.layerOrder ? m_layers.layerOrder->indexOfLayer(layer) : MRKOLayerOrder::kNotFound;
}

void CanvasMove::setFrameToLayer(const QRectF &frame, const LayerPtr &layer)
{
    if (!layer)
        return;
    // The pill model is shifted before the frame is set, because the delta is taken from the old
    // frame. A frame moved from (10, 10) to (25, 5) shifts the pill by (15, -5).
    if (const std::shared_ptr<MRKOPill> pill = OpaqueContent::pill(*layer))
        pill->moveOriginWithDelta(frame.topLeft() - layer->frame().topLeft());
    {
        platform::TransactionScope transaction(true);
        layer->setFrame(frame);
    }
    // The bounding box of the selection controls follows only when the moved drawing is the static
    // selection.
    if (m_layers.selectedLayerControls && layer == m_canvas.staticSelectionLayer())
        m_layers.selectedLayerControls->setBoundingBoxFrame(frame);
}

void CanvasMove::undoMoveLayerToOrigin(const LayerPtr &layer, QPointF origin)
{
    if (!layer)
        return;
    CanvasText::removeTextViewAndUndoActionsIfNeeded();
    const QPointF current = layer->frame().topLeft();
    // The way back to the drawing's present origin is registered before the move, so undo and redo
    // alternate between the two origins.
    m_canvas.undo().registerCanvasUndo(QStringLiteral("Move Layer"),
                                       [this, layer, current] { undoMoveLayerToOrigin(layer, current); });
    setFrameToLayer(QRectF(origin, layer->frame().size()), layer);
    // The drawing under the pointer may have changed, so the hover is worked out again from the
    // current event.
    if (const platform::Event *event = platform::EventQueue::shared().currentEvent())
        m_canvas.selection().selectWithEvent(*event);
}

void CanvasMove::undoMultipleMoveLayersToOrigins(const std::vector<LayerPtr> &layers,
                                                 const std::vector<QPointF> &origins)
{
    CanvasText::removeTextViewAndUndoActionsIfNeeded();
    const std::vector<QPointF> current = OpaqueContent::originsOfLayers(layers);
    m_canvas.undo().registerCanvasUndo(QStringLiteral("Multiple Move Layers"),
                                       [this, layers, current] { undoMultipleMoveLayersToOrigins(layers, current); });
    // Origins pair with layers by index; entries beyond the shorter list are left alone.
    for (size_t i = 0; i < layers.size() && i < origins.size(); ++i)
        setFrameToLayer(QRectF(origins[i], layers[i]->frame().size()), layers[i]);
    if (const platform::Event *event = platform::EventQueue::shared().currentEvent())
        m_canvas.selection().selectWithEvent(*event);
}

// ---------------------------------------------------------------------------------------------------------------
// One drawing

void CanvasMove::handleMoveCopyLayerWithEvent(const LayerPtr &layer, const platform::Event &event)
{
    handleMoveLayerWithEventCopy(layer, event, true);
}

void CanvasMove::handleMoveLayerWithEventCopy(const LayerPtr &source, const platform::Event &event, bool copy)
{
    if (!source)
        return;
    const QPointF pressPoint = m_canvas.convertPointFromWindow(event.locationInWindow);
    if (event.type == EventType::LeftMouseDown && event.clickCount == 2) {
        m_canvas.shouldAppearTextViewWithPoint(pressPoint); // a double click opens a text for editing
        return;
    }
    platform::CursorStack &cursors = *platform::services().cursorStack;
    // The closed hand is pushed for the drag, and the pop after the loop pairs with it.
    cursors.push(QCursor(Qt::ClosedHandCursor));
    LayerPtr layer = source; // the copy, once a copy drag has started
    const QRectF startFrame = layer->frame();
    // Reset so that the threshold is tested anew for this press.
    m_stroke.isMouseDraggedEnough = false;
    const double interval = doubleClickInterval();
    QPointF last = pressPoint;
    bool started = false;
    quint64 copyStep = 0;
    LayerPtr visitor; // the drawing as shown on another display
    QPointer<MRKODraw> visiting;
    // Ends as the last event the loop read, usually the release, and is used to work out the hover
    // afterwards.
    platform::Event up = event;
    platform::EventQueue &queue = platform::EventQueue::shared();
    {
        platform::EventQueue::TrackingScope tracking;
        for (;;) {
            const std::optional<platform::Event> next = queue.nextEventMatchingMask(kMoveLoopMask);
            // When no event comes, the loop ends and the drag is finished with what it has so far.
            if (!next)
                break;
            up = *next;
            if (next->type == EventType::LeftMouseUp)
                break;
            const QPointF point = m_canvas.convertPointFromWindow(next->locationInWindow);
            if (!m_stroke.isMouseDraggedEnough) {
                if (QLineF(pressPoint, point).length() <= kDragThreshold)
                    continue;
                m_stroke.isMouseDraggedEnough = true;
            }
            if (!started) {
                // A press counts as held when the first drag past the threshold comes more than
                // one interval after it. With 0.5 s, a press at 10.0 s dragged at 10.7 s gathers
                // drawings, and one dragged at 10.3 s moves the drawing.
                if (next->timestamp - event.timestamp > interval) {
                    // A press held before dragging gathers drawings instead.
                    MRKOUtils::hapticFeedbackGeneric();
                    m_canvas.selection().selectingWithEvent(event, point, copy ? MRKOAuxActionCopy : MRKOAuxActionMove);
                    return;
                }
                // A copy drag makes its copy only at the first real move and adds it as a finished
                // drawing. The step that is current right after is remembered, so it can be taken
                // back if the copy lands on another display.
                if (copy) {
                    layer = OpaqueContent::layerCopyWithPill(*source);
                    addMovedDrawing(layer);
                    copyStep = inkora::sharedUndoManager().currentStepId();
                }
            }
            // The delta is taken from the previous point, not from the press, so the frame follows
            // the pointer step by step.
            const QPointF delta = point - last;
            const QRectF frame = layer->frame().translated(delta);
            // The pointer counts as outside only beyond a margin of one point around the bounds.
            if (!m_canvas.bounds().adjusted(-1, -1, 1, 1).contains(point)) {
                MRKODraw *other = inkora::overlay().drawViewForMouseLocation();
                // A copy is shown on another display only when that display is not the one already
                // visited; a copy on an earlier display is removed first.
                if (other && other != &m_canvas && !(visitor && visiting == other)) {
                    if (visitor) {
                        platform::TransactionScope transaction(true);
                        visitor->removeFromSuperlayer();
                    }
                    // The drawing is leaving this canvas, so its static selection is dropped.
                    if (layer == m_canvas.staticSelectionLayer())
                        m_canvas.staticSelection().removeStaticSelectionIfNeeded();
                    visitor = OpaqueContent::layerCopyWithPill(*layer);
                    // The copy keeps the pointer's offset to the drawing's corner. With the corner
                    // at (50, 40) and the last point at (60, 45) the offset is (-10, -5), and the
                    // other display's pointer at (200, 300) puts the copy at (190, 295).
                    const QPointF origin = other->mouseLocation() + (layer->frame().topLeft() - last);
                    other->mover().setFrameToLayer(QRectF(origin, visitor->frame().size()), visitor);
                    {
                        platform::TransactionScope transaction(true);
                        // The copy takes the other display's scale and sits on its view layer, not
                        // among its drawings.
                        visitor->setContentsScale(other->displayScale());
                        other->viewLayer().addSublayer(visitor);
                    }
                    OpaqueContent::updatePillLayer(*visitor);
                    visiting = other;
                } else if (other && visitor && visiting) {
                    visiting->mover().setFrameToLayer(visitor->frame().translated(delta), visitor);
                }
            } else if (visitor) {
                platform::TransactionScope transaction(true);
                visitor->removeFromSuperlayer();
                visitor.reset();
                visiting.clear();
            }
            // The drawing follows the pointer here also while it is shown on another display.
            setFrameToLayer(frame, layer);
            m_canvas.updateColorBall();
            started = true;
            m_canvas.flashlight().updateFlashlightIfNeeded();
            last = point;
        }
    }
    // The rest of this drag goes; a press read along with its release starts its own action once this one is over.
    queue.discardEventsMatchingMaskBefore(kMoveLoopMask, EventType::LeftMouseDown);
    cursors.pop();

    // A press that never passed the threshold changes no drawing; only the cursor and the hover
    // are updated.
    if (m_stroke.isMouseDraggedEnough) {
        if (!visitor) {
            // A drawing dropped here lands on whole points. A plain move registers its way back to
            // the start origin, and a copy registers nothing more at this point.
            setFrameToLayer(roundedOrigin(layer->frame()), layer);
            if (!copy) {
                const QPointF origin = startFrame.topLeft();
                m_canvas.undo().registerCanvasUndo(QStringLiteral("Move Layer"),
                                                   [this, layer, origin] { undoMoveLayerToOrigin(layer, origin); });
            }
        } else {
            dropOnOtherDisplay(layer, startFrame, copy, copyStep, visitor, visiting);
        }
    }
    // The cursor is worked out again for where the pointer ended.
    m_canvas.actionCursor().updateCursorRectsAndTracking();
    m_canvas.selection().selectWithEvent(up);
    inkora::postUpdateUndoRedo();
}

void CanvasMove::dropOnOtherDisplay(const LayerPtr &layer, const QRectF &startFrame, bool copy, quint64 copyStep,
                                    const LayerPtr &visitor, const QPointer<MRKODraw> &visiting)
{
    if (copy) {
        // A copy that lands elsewhere is not kept here: its step is taken back and the copy is
        // removed from this canvas.
        takeBackCopyStep(copyStep);
        m_canvas.undo().removeLayerFromCanvas(layer);
    }
    // Leaving this display and arriving on the other are one step.
    asOneStep([&] {
        if (!copy) {
            setFrameToLayer(startFrame, layer); // undo brings it back where it was
            m_canvas.undo().undoRemoveLayer(layer);
        }
        // If the other canvas is gone, only the source's removal remains in the step.
        if (!visiting)
            return;
        // On a display whose screen is disabled, the copy fades out instead of being kept.
        if (visiting->screenDisabled()) {
            visiting->finishing().fadeOutLayerFullCleanUp(visitor, false);
            return;
        }
        // Otherwise the copy lands on whole points and is added there as a finished drawing.
        visiting->mover().setFrameToLayer(roundedOrigin(visitor->frame()), visitor);
        visiting->mover().addMovedDrawing(visitor);
    });
}

void CanvasMove::addMovedDrawing(const LayerPtr &layer)
{
    // Finishing gives a drawing the colour of the stroke just drawn; a moved drawing keeps its own.
    const QColor color = layer->borderColor();
    m_canvas.finalizeDrawWithLayerOrNil(layer);
    platform::TransactionScope transaction(true);
    layer->setBorderColor(color);
}

// ---------------------------------------------------------------------------------------------------------------
// The multiple move

void CanvasMove::moveMultipleLayersWithEvent(const platform::Event &event)
{
    inkora::MultipleMove &move = inkora::multipleMove();
    // Nothing happens while no multiple move exists.
    if (!move.exists())
        return;
    const QPointF point = m_canvas.convertPointFromWindow(event.locationInWindow);
    QPointF delta = point - move.lastPointer;
    // On the owning canvas, only a return from travelling changes anything before the shift.
    if (move.owner == &m_canvas) {
        if (move.isTravelling()) {
            // Back home: the copies go, the sources that kept in step are what moves again.
            removeFromSuperlayers(move.moving);
            // The sources were shifted with every event while away, so they are already under the
            // pointer and become the moving set again. This event's delta is dropped.
            move.moving = move.leftBehind;
            move.leftBehind.clear();
            move.visiting.clear();
            m_canvas.selection().makeSelectionBoundingBoxForLayers(move.moving);
            delta = QPointF();
        }
    } else if (!(move.isTravelling() && move.visiting == &m_canvas)) {
        // Coming from the owner, the sources are kept in leftBehind. Coming from a third display,
        // that display's copies are removed and leftBehind already holds the sources.
        if (move.isTravelling())
            removeFromSuperlayers(move.moving); // copies on a third display
        else
            move.leftBehind = move.moving;
        move.visiting = &m_canvas;
        std::vector<LayerPtr> copies;
        copies.reserve(move.moving.size());
        for (const LayerPtr &layer : move.moving) {
            const LayerPtr copy = OpaqueContent::layerCopyWithPill(*layer);
            const QPointF origin = point + (layer->frame().topLeft() - move.lastPointer);
            setFrameToLayer(QRectF(origin, copy->frame().size()), copy);
            {
                platform::TransactionScope transaction(true);
                copy->setContentsScale(m_canvas.displayScale());
                m_layers.viewLayer->addSublayer(copy);
            }
            OpaqueContent::updatePillLayer(*copy);
            copies.push_back(copy);
        }
        move.moving = copies;
        m_canvas.selection().makeSelectionBoundingBoxForLayers(move.moving);
        delta = QPointF();
    }
    // Both sets move by the same delta on every event, so the sources keep in step with the copies
    // and can take over again on return.
    for (const LayerPtr &layer : move.moving)
        setFrameToLayer(layer->frame().translated(delta), layer);
    for (const LayerPtr &layer : move.leftBehind)
        setFrameToLayer(layer->frame().translated(delta), layer);
    if (move.boundingBox) {
        platform::TransactionScope transaction(true);
        move.boundingBox->setFrame(move.boundingBox->frame().translated(delta));
    }
    // The next event's delta is measured from this point.
    move.lastPointer = point;
}

void CanvasMove::finalizeMultipleMove()
{
    inkora::MultipleMove &move = inkora::multipleMove();
    if (!move.exists())
        return;
    // Every moving drawing lands on whole points.
    for (const LayerPtr &layer : move.moving)
        setFrameToLayer(roundedOrigin(layer->frame()), layer);
    const QPointer<MRKODraw> owner = move.owner;
    if (move.isTravelling()) {
        // For a travelling copy, the copy step is taken back and the copies made on the owner are
        // removed there; the copies here become drawings.
        if (move.copy) {
            takeBackCopyStep(move.copyStep);
            if (owner)
                for (const LayerPtr &layer : move.leftBehind)
                    owner->undo().removeLayerFromCanvas(layer);
        }
        // Leaving the owner and arriving here are one step.
        asOneStep([&] {
            // For a travelling move, the sources go back to their start origins before their
            // removal is registered, so undo restores them where the move began. The copies are
            // added here in the same step.
            if (!move.copy && owner) {
                for (size_t i = 0; i < move.leftBehind.size() && i < move.origins.size(); ++i)
                    owner->mover().setFrameToLayer(QRectF(move.origins[i], move.leftBehind[i]->frame().size()),
                                                   move.leftBehind[i]);
                owner->undo().undoRemoveLayers(move.leftBehind);
            }
            if (m_canvas.screenDisabled()) {
                for (const LayerPtr &layer : move.moving)
                    m_canvas.finishing().fadeOutLayerFullCleanUp(layer, false);
            } else {
                removeFromSuperlayers(move.moving); // from the canvas's own layer into its drawings
                m_canvas.undo().undoAddLayers(move.moving);
            }
        });
    } else if (!move.copy) {
        MRKODraw *canvas = owner ? owner.data() : &m_canvas;
        const std::vector<LayerPtr> layers = move.moving;
        const std::vector<QPointF> origins = move.origins;
        canvas->undo().registerCanvasUndo(QStringLiteral("Multiple Move Layers"), [canvas, layers, origins] {
            canvas->mover().undoMultipleMoveLayersToOrigins(layers, origins);
        });
    }
    resetMultipleMoveExtras();
}

bool CanvasMove::cancelMultipleMoveIfNeeded()
{
    inkora::MultipleMove &move = inkora::multipleMove();
    if (!move.exists())
        return false;
    // A travelling move first drops the copies on the visited display and takes the sources back
    // as the moving set.
    if (move.isTravelling()) {
        removeFromSuperlayers(move.moving);
        move.moving = move.leftBehind;
    }
    const QPointer<MRKODraw> owner = move.owner;
    // A copy is undone by taking back its step and removing its drawings from the owner. A move
    // puts each source back at its start origin without an undo step.
    if (move.copy) {
        takeBackCopyStep(move.copyStep);
        if (owner)
            for (const LayerPtr &layer : move.moving)
                owner->undo().removeLayerFromCanvas(layer);
    } else if (owner) {
        for (size_t i = 0; i < move.moving.size() && i < move.origins.size(); ++i)
            owner->mover().setFrameToLayer(QRectF(move.origins[i], move.moving[i]->frame().size()), move.moving[i]);
    }
    resetMultipleMoveExtras();
    return true;
}

void CanvasMove::resetMultipleMoveExtras()
{
    inkora::multipleMove().reset();
    // The undo and redo state is refreshed after the move's steps have changed.
    inkora::postUpdateUndoRedo();
}

bool CanvasMove::canGlueLayers()
{
    const inkora::MultipleMove &move = inkora::multipleMove();
    // Gluing needs a living owner and at least two moving drawings.
    return move.owner && move.moving.size() >= 2;
}

bool CanvasMove::createGlueLayer()
{
    const inkora::MultipleMove &move = inkora::multipleMove();
    // Gluing runs on the owner's mover, whichever canvas asks for it.
    return move.owner && move.owner->mover().glueLayersOutOfMultipleMove();
}

bool CanvasMove::glueLayersOutOfMultipleMove()
{
    if (!canGlueLayers())
        return false;
    inkora::MultipleMove &move = inkora::multipleMove();
    // A move is glued from its sources, where they were; a copy from its copies, where they are.
    const std::vector<LayerPtr> layers = !move.copy && move.isTravelling() ? move.leftBehind : move.moving;
    // The glued drawing goes to the visited display only for a travelling copy; in every other
    // case it goes to this canvas.
    MRKODraw *target = move.copy && move.isTravelling() && move.visiting ? move.visiting.data() : &m_canvas;
    // The current positions are kept so that a failed composite can put the drawings back.
    const std::vector<QPointF> current = OpaqueContent::originsOfLayers(layers);
    // A move is glued at the start origins, so the sources are put back there before compositing.
    if (!move.copy)
        for (size_t i = 0; i < layers.size() && i < move.origins.size(); ++i)
            target->mover().setFrameToLayer(QRectF(move.origins[i], layers[i]->frame().size()), layers[i]);
    // The glued drawing takes the z-order place of the first drawing.
    const size_t index = target->mover().indexOfLayer(layers.front().get());
    const LayerPtr composite = inkora::compositeOfLayers(layers, nullptr);
    if (!composite) {
        // The multiple move goes on as it was.
        if (!move.copy)
            for (size_t i = 0; i < layers.size(); ++i)
                target->mover().setFrameToLayer(QRectF(current[i], layers[i]->frame().size()), layers[i]);
        return false;
    }
    // For a travelling move, the copies on the other display are removed and the glued drawing
    // replaces the sources.
    if (!move.copy && move.isTravelling())
        removeFromSuperlayers(move.moving);
    // For a copy, the copy step is taken back and the copies on this canvas are removed. The glued
    // drawing is then added at the index as its own step, or faded out when the target's screen is
    // disabled.
    if (move.copy) {
        takeBackCopyStep(move.copyStep);
        for (const LayerPtr &layer : move.isTravelling() ? move.leftBehind : move.moving)
            m_canvas.undo().removeLayerFromCanvas(layer);
        if (target->screenDisabled()) {
            target->finishing().addSublayerToContainerAllowAnim(composite, false);
            target->finishing().fadeOutLayerFullCleanUp(composite, false);
        } else {
            asOneStep([&] { target->undo().undoAddLayerToIndex(composite, index); });
        }
    } else {
        // For a move, removing the sources and adding the glued drawing in their place make one
        // undo step.
        asOneStep([&] {
            m_canvas.undo().undoRemoveLayers(layers);
            m_canvas.undo().undoAddLayerToIndex(composite, index);
        });
    }
    resetMultipleMoveExtras();
    return true;
}

} // namespace inkora
