// Which drawing lies under the pointer, the hover highlight that marks it for the next click, the action the
// modifier keys choose, and the rubber band and select all that gather drawings into a multiple move.
#include "canvas/CanvasSelection.h"

#include "canvas/ActionCursor.h"
#include "canvas/CanvasLayers.h"
#include "canvas/CanvasMove.h"
#include "canvas/CanvasShell.h"
#include "canvas/CanvasText.h"
#include "canvas/CanvasUndo.h"
#include "canvas/Flashlight.h"
#include "canvas/MRKOAuxAction.h"
#include "canvas/MRKODraw.h"
#include "canvas/MRKOLayerOrder.h"
#include "canvas/MultipleMove.h"
#include "canvas/PointerBall.h"
#include "canvas/StaticSelection.h"
#include "canvas/StrokeState.h"
#include "foundation/NSColor+OnOffColor.h"
#include "foundation/NSCursor+Resize.h"
#include "foundation/SharedUndo.h"
#include "objects/CALayer+OpaqueContent.h"
#include "platform/Animation.h"
#include "platform/CursorStack.h"
#include "platform/EventQueue.h"
#include "platform/Geometry.h"
#include "platform/Keys.h"
#include "platform/Services.h"
#include "platform/Transaction.h"
#include "platform/UndoManager.h"

#include <algorithm>

using platform::EventType;
using platform::LayerPtr;

namespace {

// The events the band's tracking loop reads: drags reshape the band, the release ends it, and key
// presses are read only so that Escape can cancel; any other key is skipped.
constexpr quint64 kRubberBandMask = platform::eventMask(EventType::LeftMouseUp) |
                                    platform::eventMask(EventType::LeftMouseDragged) |
                                    platform::eventMask(EventType::KeyDown);
// Pins the combined mask, so a change in how eventMask builds its bits fails the build instead of
// silently changing which events the band reads.
static_assert(kRubberBandMask == 1092);

// How long a drawing's shadow takes to fade in when the hover highlights it.
constexpr double kHighlightFadeIn = 0.15; // seconds
// How long the rubber band's overlay takes to fade out before its completion block removes it.
constexpr double kOverlayFadeOut = 0.3;   // seconds

/// The first rule that matches wins: the pen's eraser end and Super+Alt erase, Super cuts, Ctrl+Alt copies, Ctrl
/// moves, Shift leaves the pointer to drawing; without those the tool bar's action, which Alt turns from moving
/// into copying and from cutting into erasing.
quint64 actionForModifierFlags(quint64 flags, quint64 auxAction, bool penEraser)
{
    // Example: control and option without command match the first rule and erase; with command
    // added, the first two rules fail and, without shift, the third gives copy. Option alone turns
    // a tool bar move into a copy.
    const bool shift = flags & platform::kShiftFlag;
    const bool control = flags & platform::kControlFlag;
    const bool option = flags & platform::kOptionFlag;
    const bool command = flags & platform::kCommandFlag;
    if (penEraser || (control && option && !command))
        return MRKOAuxActionEraser;
    if (control && !command)
        return MRKOAuxActionScissors;
    if (option && command && !shift)
        return MRKOAuxActionCopy;
    if (command && !shift)
        return MRKOAuxActionMove;
    // Any shift that got this far, even with command, gives none, which makes
    // selectObjectForAction drop the hover.
    if (shift)
        return MRKOAuxActionNone;
    if (option && auxAction == MRKOAuxActionMove)
        return MRKOAuxActionCopy;
    if (option && auxAction == MRKOAuxActionScissors)
        return MRKOAuxActionEraser;
    return auxAction;
}

// The cursor shown for the whole band: scissors for cutting, drag-copy for copying, the open hand
// for every other action, eraser included.
QCursor cursorForBandAction(quint64 action)
{
    switch (action) {
    case MRKOAuxActionScissors:
        return Resize::scissorsCut();
    case MRKOAuxActionCopy:
        return QCursor(Qt::DragCopyCursor);
    default:
        return QCursor(Qt::OpenHandCursor);
    }
}

/// Whether two rectangles share a point; edges that touch count.
bool meets(const QRectF &a, const QRectF &b)
{
    // Closed intervals on both axes, so a band of zero width or height, as on a press without a
    // drag, still gathers a frame it lies on.
    return a.left() <= b.right() && b.left() <= a.right() && a.top() <= b.bottom() && b.top() <= a.bottom();
}

bool contains(const std::vector<LayerPtr> &layers, const LayerPtr &layer)
{
    return std::find(layers.begin(), layers.end(), layer) != layers.end();
}

} // namespace

namespace inkora {

// ---------------------------------------------------------------------------------------------------------------
// Hit testing

LayerPtr CanvasSelection::selectedLayerWithPoint(QPointF point)
{
    // Timers, when their container exists, are tested first, so a timer over a drawing wins the
    // hit.
    if (const LayerPtr &timers = m_canvas.text().existingTimersContainer())
        if (LayerPtr timer = selectedLayerWithPointInLayer(point, timers))
            return timer;
    return selectedLayerWithPointInLayer(point, m_layers.layersContainer);
}

LayerPtr CanvasSelection::selectedLayerWithPointInLayer(QPointF point, const LayerPtr &container)
{
    if (!container)
        return nullptr;
    const std::vector<LayerPtr> &drawings = container->sublayers();
    // From the last sublayer back, the topmost drawing with an opaque pixel at the point wins; its
    // transparent pixels let drawings beneath be hit.
    for (auto it = drawings.rbegin(); it != drawings.rend(); ++it) {
        const QPointF local = (*it)->convertPointFromLayer(point, nullptr);
        if (OpaqueContent::isContentHasOpaquePixelAtPoint(**it, local))
            return *it;
    }
    // A selected drawing stays selected anywhere inside its frame; only when nothing is selected does a frame
    // alone select.
    if (m_layers.selectedLayer) {
        // The superlayer check keeps a selected drawing that has been removed from being returned.
        // This branch runs for whichever container is passed, so the timers' test can already
        // return the selected drawing.
        if (m_layers.selectedLayer->superlayer() && m_layers.selectedLayer->frame().contains(point))
            return m_layers.selectedLayer;
        return nullptr;
    }
    // The hit may land on a nested sublayer; it is walked up to the container's direct child. A
    // chain that never reaches the container ends on a layer that is not among the drawings, and
    // the final search gives null.
    platform::Layer *hit = container->hitTest(point);
    while (hit && hit->superlayer() && hit->superlayer() != container.get())
        hit = hit->superlayer();
    if (!hit || hit == container.get())
        return nullptr;
    const auto found =
        std::find_if(drawings.begin(), drawings.end(), [hit](const LayerPtr &layer) { return layer.get() == hit; });
    return found == drawings.end() ? nullptr : *found;
}

// ---------------------------------------------------------------------------------------------------------------
// Hover

void CanvasSelection::selectWithEvent(const platform::Event &event)
{
    if (hasMultipleMove())
        return; // the gathered drawings follow the pointer; nothing else is selected meanwhile
    selectObjectForAction(
        actionForModifierFlags(event.modifierFlags, m_stroke.auxAction, ActionCursor::penEraserFlag()));
}

void CanvasSelection::selectObjectForAction(quint64 action)
{
    // The quick action is stored before any branch, so it holds even when the eraser or none
    // returns early.
    m_canvas.setQuickAuxAction(action);
    // The eraser highlights no drawing: any hover highlight is dropped and only the cursor
    // changes.
    if (action == MRKOAuxActionEraser) {
        if (m_layers.selectedLayer)
            resetSelectionLayer();
        m_canvas.actionCursor().updateCursorForAction(action);
        return;
    }
    // deselectObject, unlike resetSelectionLayer, also lets the action cursor suppress its open
    // hand.
    if (action == MRKOAuxActionNone) {
        deselectObject();
        return;
    }
    const LayerPtr hit = selectedLayerWithPoint(m_canvas.mouseLocation());
    // Only a change of drawing restyles shadows; moving within the same drawing just refreshes the
    // cursor.
    if (hit != m_layers.selectedLayer) {
        if (m_layers.selectedLayer)
            resetSelectionLayer();
        m_layers.selectedLayer = hit;
        if (hit) {
            double opacity = 0;
            {
                platform::TransactionScope transaction(true);
                opacity = prepareLayerForSelection(*hit);
            }
            platform::Transaction::begin();
            platform::Transaction::setAnimationDuration(kHighlightFadeIn);
            hit->setShadowOpacity(opacity);
            platform::Transaction::commit();
        }
    }
    m_canvas.actionCursor().updateCursorForAction(action);
}

void CanvasSelection::updateSelection()
{
    // Drops the hover and reselects from the event being handled, if any, so highlight and cursor
    // follow changed modifiers or drawings without waiting for the pointer to move.
    deselectObject();
    if (const platform::Event *current = platform::EventQueue::shared().currentEvent())
        selectWithEvent(*current);
}

void CanvasSelection::deselectObject()
{
    if (m_layers.selectedLayer) {
        platform::TransactionScope transaction(true);
        m_layers.selectedLayer->setShadowOpacity(0);
    }
    m_layers.selectedLayer.reset();
    m_canvas.actionCursor().supressOpenHandIfNeeded();
}

// Same as deselectObject but leaves the cursor alone; both callers in selectObjectForAction update
// the cursor right after.
void CanvasSelection::resetSelectionLayer()
{
    if (m_layers.selectedLayer) {
        platform::TransactionScope transaction(true);
        m_layers.selectedLayer->setShadowOpacity(0);
    }
    m_layers.selectedLayer.reset();
}

double CanvasSelection::prepareLayerForSelection(platform::Layer &layer)
{
    layer.setShadowColor(Qt::black);
    layer.setShadowOffset(QPointF(0, -1));
    layer.setShadowRadius(2.0);
    // A drawing with a shadow path gets half opacity, others full; the caller applies the returned
    // value in whatever transaction it chooses.
    return layer.shadowPath() ? 0.5 : 1.0;
}

void CanvasSelection::selectLayersAnimated(const std::vector<LayerPtr> &layers, bool animated)
{
    // selectLayersAnimated and deselectLayersAnimated pass !animated, so a true scope means no
    // animation, and all the layers change in one transaction.
    platform::TransactionScope transaction(!animated);
    for (const LayerPtr &layer : layers)
        layer->setShadowOpacity(prepareLayerForSelection(*layer));
}

void CanvasSelection::deselectLayersAnimated(const std::vector<LayerPtr> &layers, bool animated)
{
    platform::TransactionScope transaction(!animated);
    for (const LayerPtr &layer : layers)
        layer->setShadowOpacity(0);
}

// ---------------------------------------------------------------------------------------------------------------
// Rubber band

QRectF CanvasSelection::rectWithPoint1Point2(QPointF point1, QPointF point2)
{
    // Single precision, as the band's rectangle always was.
    const float x1 = float(point1.x()), y1 = float(point1.y());
    const float x2 = float(point2.x()), y2 = float(point2.y());
    const float width = std::abs(x2 - x1), height = std::abs(y2 - y1);
    // Shift is read from the queue's current modifiers, not from an event. Without it the band
    // spans both points: (10,40) and (30,20) give x 10, y 20, 20 by 20.
    if (!(platform::EventQueue::shared().currentModifierFlags() & platform::kShiftFlag))
        return QRectF(std::min(x1, x2), std::min(y1, y2), width, height);
    // With Shift the band is a square of the longer side, growing from point1 toward point2:
    // (10,10) to (4,30) gives sides 6 and 20, side 20, and since x2 < x1 the square starts at x
    // -10, y 10.
    const float side = std::max(width, height);
    return QRectF(x2 < x1 ? x1 - side : x1, y2 < y1 ? y1 - side : y1, side, side);
}

std::vector<LayerPtr> CanvasSelection::selectedLayersWithRect(const QRectF &rect) const
{
    std::vector<LayerPtr> hits;
    if (!m_layers.layersContainer)
        return hits;
    const std::vector<LayerPtr> &drawings = m_layers.layersContainer->sublayers();
    // Topmost first, as in hit testing; the whole frame counts here, not the opaque pixels.
    for (auto it = drawings.rbegin(); it != drawings.rend(); ++it)
        if (meets((*it)->frame(), rect))
            hits.push_back(*it);
    return hits;
}

std::vector<LayerPtr> CanvasSelection::sortedLayersArrayAscending(const std::vector<LayerPtr> &layers) const
{
    std::vector<LayerPtr> sorted = layers;
    // Puts the drawings into stacking order, bottom first; the stable sort keeps drawings absent
    // from the order in the order they were given.
    std::stable_sort(sorted.begin(), sorted.end(), [this](const LayerPtr &a, const LayerPtr &b) {
        return m_canvas.mover().indexOfLayer(a.get()) <
               m_canvas.mover().indexOfLayer(b.get()); // absent ones have the largest index
    });
    return sorted;
}

void CanvasSelection::removeSelectionOverlayAnimated(const LayerPtr &overlay)
{
    // A null overlay does nothing.
    if (!overlay)
        return;
    platform::Transaction::begin();
    // Weak: the overlay's own animation keeps this block, so a strong hold would keep both forever.
    platform::Transaction::setCompletionBlock([weak = std::weak_ptr<platform::Layer>(overlay)] {
        if (const LayerPtr faded = weak.lock()) {
            platform::TransactionScope transaction(true);
            faded->removeFromSuperlayer();
        }
    });
    platform::BasicAnimation fade(QStringLiteral("opacity"));
    fade.setFromValue(1.0);
    fade.setToValue(0.0);
    fade.setDuration(kOverlayFadeOut);
    fade.setFillMode(platform::Animation::FillMode::Forwards);
    // Filling forwards and kept at its end, the fade leaves the overlay transparent until the
    // completion block removes it, instead of showing it again at full opacity.
    fade.setRemovedOnCompletion(false);
    overlay->addAnimation(fade, QStringLiteral("fadeOut"));
    platform::Transaction::commit();
}

void CanvasSelection::selectingWithEvent(const platform::Event &event, QPointF actualPoint, quint64 action)
{
    platform::CursorStack &cursors = *platform::services().cursorStack;
    m_canvas.staticSelection().removeStaticSelectionIfNeeded();
    cursors.pop(); // what the press pushed
    m_canvas.actionCursor().updateCursorRectsAndTracking();
    // This push is popped either at Escape or after the loop, so each way out pops it once.
    cursors.push(cursorForBandAction(action));

    // The overlay's first frame spans the press point to actualPoint, before any drag is read.
    const QPointF start = m_canvas.convertPointFromWindow(event.locationInWindow);
    const LayerPtr overlay = platform::Layer::create();
    {
        platform::TransactionScope transaction(true);
        overlay->setBackgroundColor(QColor::fromRgbF(0.8f, 0.8f, 0.8f, 0.15f));
        overlay->setBorderWidth(1.0);
        overlay->setBorderColor(QColor::fromRgbF(1, 1, 1, 0.5f));
        // The overlay is snapped to whole points, while the band used for hit testing stays
        // fractional.
        overlay->setFrame(platform::integralRect(rectWithPoint1Point2(start, actualPoint)));
        m_layers.viewLayer->addSublayer(overlay);
    }

    std::vector<LayerPtr> selected;
    platform::Event last = event;
    platform::EventQueue &queue = platform::EventQueue::shared();
    {
        platform::EventQueue::TrackingScope tracking;
        for (;;) {
            // No further event ends the loop as a release would, with last as the final event
            // read.
            const std::optional<platform::Event> next = queue.nextEventMatchingMask(kRubberBandMask);
            if (!next)
                break;
            last = *next;
            if (next->type == EventType::LeftMouseUp)
                break;
            if (next->type == EventType::KeyDown) {
                // Any key but Escape is skipped and the band goes on.
                if (next->keyCode != platform::kKeyEscape)
                    continue;
                // Escape leaves everything as it was, and the rest of the band goes with it.
                queue.discardEventsMatchingMaskBefore(kRubberBandMask, EventType::LeftMouseDown);
                // The gathered drawings lose their highlight at once, the band's cursor is popped,
                // and the hover is reselected from the Escape event; no multiple move is made.
                deselectLayersAnimated(selected, false);
                cursors.pop();
                m_canvas.actionCursor().updateCursorRectsAndTracking();
                selectWithEvent(*next);
                removeSelectionOverlayAnimated(overlay);
                return;
            }
            if ((next->modifierFlags & platform::kShiftFlag) && !m_canvas.flashlightShown())
                inkora::canvasShell().setShiftWasPressdDuringDraw(true);
            const QPointF point = m_canvas.convertPointFromWindow(next->locationInWindow);
            const QRectF band = rectWithPoint1Point2(start, point);
            {
                platform::TransactionScope transaction(true);
                overlay->setFrame(platform::integralRect(band));
            }
            const std::vector<LayerPtr> hits = selectedLayersWithRect(band);
            std::vector<LayerPtr> toSelect, toDeselect;
            // Only the difference from the last step is restyled: drawings newly in the band gain
            // the highlight, those now outside lose it, and those that stay are not touched again.
            for (const LayerPtr &hit : hits)
                if (!contains(selected, hit))
                    toSelect.push_back(hit);
            for (const LayerPtr &layer : selected)
                if (!contains(hits, layer))
                    toDeselect.push_back(layer);
            selected = hits;
            deselectLayersAnimated(toDeselect, false);
            selectLayersAnimated(toSelect, false);
            m_canvas.flashlight().updateFlashlightIfNeeded();
        }
    }
    // A press read along with the release starts its own action once this band is over.
    queue.discardEventsMatchingMaskBefore(kRubberBandMask, EventType::LeftMouseDown);

    // The highlight comes off after the band. Scissors remove the gathered drawings through undo;
    // any other action makes them the program's multiple move, with their origins recorded and the
    // release point as the pointer the next step starts from.
    if (!selected.empty()) {
        deselectLayersAnimated(selected, false);
        const std::vector<LayerPtr> sorted = sortedLayersArrayAscending(selected);
        if (action == MRKOAuxActionScissors) {
            m_canvas.undo().undoRemoveLayers(sorted);
        } else {
            inkora::MultipleMove &move = inkora::multipleMove();
            move.moving = sorted;
            move.origins = OpaqueContent::originsOfLayers(sorted);
            move.lastPointer = m_canvas.convertPointFromWindow(last.locationInWindow);
        }
    }
    cursors.pop();
    m_canvas.actionCursor().updateCursorRectsAndTracking();
    // selectWithEvent returns at once while a multiple move exists, so the hover stays off while
    // drawings travel.
    selectWithEvent(last);
    inkora::postUpdateUndoRedo();
    m_canvas.showBallIfNeeded();
    m_canvas.pointerBall().showBigBall();
    // When no multiple move exists, as after a band that gathered nothing or a cut, this returns
    // at once.
    prepareMultipleSelectionWithAction(action);
    removeSelectionOverlayAnimated(overlay);
}

// ---------------------------------------------------------------------------------------------------------------
// Select all and the multiple selection

bool CanvasSelection::hasMultipleMove()
{
    // The move is shared by the whole program, so this is true even when another canvas owns it.
    return inkora::multipleMove().exists();
}

void CanvasSelection::selectAllLayers()
{
    // An empty canvas does nothing here, and does not cancel a running multiple move either.
    if (!m_canvas.hasLayers())
        return;
    if (hasMultipleMove()) {
        CanvasMove::cancelMultipleMoveIfNeeded(); // the command toggles
        return;
    }
    m_canvas.staticSelection().removeStaticSelectionIfNeeded();
    CanvasText::removeTextViewAndUndoActionsIfNeeded();
    deselectObject(); // the hover gives way to the multiple move
    inkora::MultipleMove &move = inkora::multipleMove();
    // Every drawing in the container, bottom first, becomes the move, with the pointer's present
    // place as where the first step starts.
    move.moving = m_layers.layersContainer->sublayers();
    move.origins = OpaqueContent::originsOfLayers(move.moving);
    move.lastPointer = m_canvas.mouseLocation();
    deselectLayersAnimated(move.moving, false);
    prepareMultipleSelectionWithAction(MRKOAuxActionMove);
}

void CanvasSelection::prepareMultipleSelectionWithAction(quint64 action)
{
    inkora::MultipleMove &move = inkora::multipleMove();
    if (!move.exists())
        return;
    // The canvas that prepares the move becomes its owner, whether the move came from a band or
    // from select all.
    move.owner = &m_canvas;
    if (action != MRKOAuxActionCopy) {
        move.copy = false;
        makeSelectionBoundingBoxForLayers(move.moving);
        return;
    }
    // The copies lie over their sources until the pointer moves; they are what travels.
    move.moving = OpaqueContent::layersCopyFromArray(move.moving);
    move.copy = true;
    // Without a layer order the copies are still made and travel, but no undo step adds them and
    // copyStep is not set; with one, copyStep is read inside the user action, so it is that
    // action's step.
    if (m_layers.layerOrder) {
        m_layers.layerOrder->performUserAction(QStringLiteral("Add Layers"), [this, &move] {
            move.copyStep = inkora::sharedUndoManager().currentStepId();
            m_canvas.undo().undoAddLayers(move.moving);
        });
    }
    makeSelectionBoundingBoxForLayers(move.moving);
}

void CanvasSelection::makeSelectionBoundingBoxForLayers(const std::vector<LayerPtr> &layers)
{
    if (layers.empty())
        return;
    // Union of all frames, starting from the first; an empty list makes no box.
    QRectF united = layers.front()->frame();
    for (const LayerPtr &layer : layers)
        united = united.united(layer->frame());
    makeSelectionBoundingBoxWithRect(platform::floorOriginCeilSize(united));
}

void CanvasSelection::makeSelectionBoundingBoxWithRect(const QRectF &rect)
{
    inkora::MultipleMove &move = inkora::multipleMove();
    platform::TransactionScope transaction(true);
    // Any earlier box is removed first, so a move never shows two; the new one goes onto the
    // canvas's view layer with animation off.
    if (move.boundingBox)
        move.boundingBox->removeFromSuperlayer();
    move.boundingBox = platform::Layer::create();
    move.boundingBox->setBorderColor(OnOffColor::iconOnColor());
    move.boundingBox->setBorderWidth(1.0);
    move.boundingBox->setCornerRadius(2.0);
    move.boundingBox->setFrame(rect);
    m_layers.viewLayer->addSublayer(move.boundingBox);
}

} // namespace inkora
