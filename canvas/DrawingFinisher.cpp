// Finishing a drawing, freeze and fade, and clearing: the part of the canvas between the end of a press and the
// drawings that stay, fade or go.
#include "canvas/DrawingFinisher.h"

#include "canvas/CanvasLayers.h"
#include "canvas/CanvasMove.h"
#include "canvas/CanvasSelection.h"
#include "canvas/CanvasShell.h"
#include "canvas/CanvasSnapshotPanel.h"
#include "canvas/CanvasText.h"
#include "canvas/CanvasUndo.h"
#include "canvas/MRKODissolveMode.h"
#include "canvas/MRKODraw.h"
#include "canvas/MRKOHolder.h"
#include "canvas/MRKOLayerOrder.h"
#include "canvas/MovedStroke.h"
#include "canvas/MultipleMove.h"
#include "canvas/Overlay.h"
#include "canvas/StaticSelection.h"
#include "canvas/StrokeState.h"
#include "foundation/InkoraLog.h"
#include "foundation/LiveSettings.h"
#include "foundation/MRKOUtils.h"
#include "foundation/SharedUndo.h"
#include "objects/CALayer+OpaqueContent.h"
#include "objects/MRKOPill.h"
#include "objects/MRKOSelectedLayerControls.h"
#include "objects/MRKOTextPill.h"
#include "platform/Animation.h"
#include "platform/BitmapContext.h"
#include "platform/EventQueue.h"
#include "platform/Geometry.h"
#include "platform/Services.h"
#include "platform/Transaction.h"
#include "platform/UndoManager.h"
#include "platform/WindowSystem.h"
#include "tools/MRKODrawMan.h"
#include "tools/MRKOToolButton.h"
#include "tools/MRKOTools.h"

#include <QPointer>

#include <cmath>

namespace inkora {

// The canvas owns this finisher; stroke and layers are the canvas's own state, shared with its
// other parts.
DrawingFinisher::DrawingFinisher(MRKODraw &canvas, StrokeState &stroke, CanvasLayers &layers)
    : m_canvas(canvas), m_stroke(stroke), m_layers(layers)
{}

namespace {

constexpr double kFadedOpacity = 0.001; // a fade that got this far has finished

// The key every fade is added under.
const QString kFadeOutKey = QStringLiteral("fadeOut");

} // namespace

void DrawingFinisher::addSublayerToContainerAllowAnim(const platform::LayerPtr &layer, bool allowAnim)
{
    if (!layer || !m_layers.layersContainer)
        return;
    // With allowAnim false the scope is opened with true, which keeps the z position and the
    // insertion from animating.
    platform::TransactionScope transaction(!allowAnim);
    // Every drawing in the container sits at zPosition -1, as compositeLayer's result does too.
    layer->setZPosition(-1);
    m_layers.layersContainer->addSublayer(layer);
}

void DrawingFinisher::addSublayerToContainerAtIndex(const platform::LayerPtr &layer, size_t index)
{
    if (!layer || !m_layers.layersContainer)
        return;
    platform::TransactionScope transaction(true);
    layer->setZPosition(-1);
    // The index travels as an unsigned 32-bit value; anything past the end appends.
    m_layers.layersContainer->insertSublayer(layer, size_t(quint32(index)));
}

// Two entries: with no layer the stroke is cut from the cache, and a null cut means nothing was
// drawn, so no model, holder or undo step is touched; with a layer given, only the move clipping
// is dropped.
void DrawingFinisher::finalizeDrawWithLayerOrNil(const platform::LayerPtr &given)
{
    platform::LayerPtr layer = given;
    if (!layer) {
        layer = m_canvas.movedStroke().layerCutFromCache(true);
        if (!layer)
            return; // nothing was drawn: no layer, no step, the cache as it is
    } else {
        m_canvas.movedStroke().dropMoveClipping();
    }
    // The pill model moves from the stroke onto the layer, so the next stroke starts without one.
    if (m_stroke.workingPill) {
        OpaqueContent::setPill(*layer, m_stroke.workingPill);
        m_stroke.workingPill.reset();
    }
    // Taken before the text pill is reset: text keeps its drawing below even in fade mode.
    const bool isText = m_stroke.workingTextPill != nullptr;
    if (isText) {
        layer->setName(QStringLiteral("MRKOTypeText"));
        OpaqueContent::setTextPill(*layer, m_stroke.workingTextPill);
        m_stroke.workingTextPill.reset();
        m_stroke.currentString.reset();
        // The quick tour's canvas edits its texts as an overlay's does; the welcome page's keeps them as made.
        if (m_canvas.isMainClass() || (m_canvas.drawMan() && m_canvas.drawMan()->tour()))
            m_canvas.text().makeTextViewWithLayer(layer);
    }
    {
        platform::TransactionScope transaction(true);
        layer->setZPosition(-1);
        layer->setBorderColor(m_stroke.hueFirstColor.toQColor());
    }
    addSublayerToContainerAllowAnim(layer, false);
    // setDissolveMode later reads both to decide whether this canvas may make the drawing
    // recoverable.
    MRKOHolder &holder = MRKOHolder::sharedHolder();
    holder.setLayer(layer);
    holder.setDraw(&m_canvas);

    // Kept drawings (text, or freeze mode) join the layer order with an "Add Layer" step whose
    // undo removes them; in fade mode the drawing gets no step and never enters the order.
    if (isText || m_canvas.dissolveMode() == MRKODissolveModeFreeze) {
        if (m_layers.layerOrder) {
            m_layers.layerOrder->appendLayer(layer);
            m_layers.layerOrder->performUserAction(QStringLiteral("Add Layer"), [this, layer] {
                m_canvas.undo().registerCanvasUndo(QStringLiteral("Add Layer"),
                                                   [this, layer] { m_canvas.undo().undoRemoveLayer(layer); });
            });
        }
    } else {
        // fullCleanUp is false: this drawing was not appended to the layer order, so there is
        // nothing to forget.
        fadeOutLayerFullCleanUp(layer, false);
        const inkora::LiveSettings &live = inkora::liveSettings();
        const inkora::CanvasShell &shell = inkora::canvasShell();
        const MRKOTools *toolBar = inkora::overlay().activeToolBar();
        // The dissolve button flashes in the current colour only with the setting on, a toolbar
        // active and the toolbar shown.
        if (live.freezeModeHighlighting && toolBar && !shell.isToolbarHidden())
            toolBar->dissolveButton()->animateFadeWithColor(m_canvas.colorForCurrentType());
    }
    inkora::postUpdateUndoRedo();
    // A drawing finished while another stays selected (the phone's pointer, a dot by the right button) may have
    // come on top of it.
    if (m_layers.selectedLayerControls)
        m_layers.selectedLayerControls->validateUI();
    // The stroke's context is cleared last, once the drawing is in the container.
    m_canvas.clearContextWithCurrentRectShouldDisplay(true);
}

void DrawingFinisher::repeatLayer(const platform::LayerPtr &layer)
{
    if (!layer)
        return;
    // Any text view and its undo actions end before the toggle or the replay.
    CanvasText::removeTextViewAndUndoActionsIfNeeded();
    layer->removeAllAnimations();
    if (m_canvas.dissolveMode() == MRKODissolveModeFreeze) {
        // Toggles the last drawing: back after an undo, away otherwise.
        platform::UndoManager &manager = inkora::sharedUndoManager();
        // Redo only when one is available and the canvas's redo flag is not set; every other case
        // undoes.
        if (manager.canRedo() && !m_canvas.undo().redoFlag())
            manager.redo();
        else
            manager.undo();
        inkora::postUpdateUndoRedo();
        return;
    }
    // Fade mode: the same layer goes back into the container and fades again; removeAllAnimations
    // above has dropped its earlier fade.
    addSublayerToContainerAllowAnim(layer, false);
    fadeOutLayerFullCleanUp(layer, false);
}

// ---------------------------------------------------------------------------------------------------------------
// Fading

void DrawingFinisher::fadeOutLayerFullCleanUp(const platform::LayerPtr &layer, bool fullCleanUp)
{
    if (!layer)
        return;
    // Weak, so a layer that goes away before its fade ends is not kept alive by its own completion.
    const std::weak_ptr<platform::Layer> weak = layer;
    const QPointer<MRKODraw> self(&m_canvas);
    // Begin, completion block, animation, commit: the block belongs to the same transaction as
    // this fade.
    platform::Transaction::begin();
    platform::Transaction::setCompletionBlock([self, weak, fullCleanUp] {
        const platform::LayerPtr faded = weak.lock();
        if (!self || !faded)
            return;
        // Reached through the QPointer rather than this: the canvas owns this finisher and may be
        // gone with it.
        self->finishing().removeFadedLayerIfComplete(faded);
        // With fullCleanUp the layer order forgets the drawing only after the fade, and only if
        // the canvas still has an order.
        if (fullCleanUp && self->layerTrees().layerOrder)
            self->layerTrees().layerOrder->forgetLayer(faded.get());
    });
    // Without a compositing manager partial alpha shows opaque, premultiplied: fading ink would darken to black.
    // There it stays as it is and goes at the end of the fade.
    platform::KeyframeAnimation fade(QStringLiteral("opacity"));
    if (platform::services().windowSystem->hasCompositingManager()) {
        fade.setValues({1.0, 0.0});
    } else {
        // Key times 0, 1, 1: the opacity holds at 1 for the whole duration and drops to 0 at its
        // very end.
        fade.setValues({1.0, 1.0, 0.0});
        fade.setKeyTimes({0, 1, 1});
    }
    // The duration is read from the live settings each time a fade starts.
    fade.setDuration(inkora::liveSettings().fadeTime);
    // Forwards fill and no removal keep the end value, so presentationOpacity reads 0 in
    // removeFadedLayerIfComplete instead of going back to 1.
    fade.setFillMode(platform::Animation::FillMode::Forwards);
    fade.setRemovedOnCompletion(false);
    layer->addAnimation(fade, kFadeOutKey);
    platform::Transaction::commit();
}

// Both fade curves end at 0, below kFadedOpacity, so a fade that ran to its end passes; with
// blinkingRepeat set, the layer goes whatever its opacity.
void DrawingFinisher::removeFadedLayerIfComplete(const platform::LayerPtr &layer)
{
    // An interrupted fade (repeat, undo) leaves the drawing where it is.
    if (inkora::liveSettings().blinkingRepeat || layer->presentationOpacity() < kFadedOpacity) {
        platform::TransactionScope transaction(true);
        layer->removeFromSuperlayer();
    }
    // The selection is worked out again from the event being handled, if there is one, as the
    // drawing under the pointer may have gone.
    if (const platform::Event *current = platform::EventQueue::shared().currentEvent())
        m_canvas.selection().selectWithEvent(*current);
}

void DrawingFinisher::animateLayersFade(const std::vector<platform::LayerPtr> &layers)
{
    if (layers.empty() || !m_layers.drawingsRoot)
        return;
    // One flattened image, so a single fade covers every layer; when nothing can be composited,
    // nothing fades.
    const platform::LayerPtr image = MRKOUtils::compositeOfLayers(layers);
    if (!image)
        return;
    {
        platform::TransactionScope transaction(true);
        image->setZPosition(0);
        // Placed under the drawings root just below the container, and faded without cleanup since
        // it never joined the layer order.
        m_layers.drawingsRoot->insertSublayerBelow(image, m_layers.layersContainer.get());
    }
    fadeOutLayerFullCleanUp(image, false);
}

// ---------------------------------------------------------------------------------------------------------------
// Freeze and fade

void DrawingFinisher::setDissolveMode(qint64 mode)
{
    // Any static selection and text view end before the mode changes.
    m_canvas.staticSelection().removeStaticSelectionIfNeeded();
    CanvasText::removeTextViewAndUndoActionsIfNeeded();
    m_canvas.storeDissolveMode(mode);
    // To fade with drawings present: they become one composite that fades out, and the holder
    // branch below is skipped.
    if (mode == MRKODissolveModeFade && m_canvas.hasLayers()) {
        makeCompositeAnimated(true);
        return;
    }
    MRKOHolder &holder = MRKOHolder::sharedHolder();
    const platform::LayerPtr last = holder.layer();
    // Only the canvas that holds the last drawing makes it recoverable; every canvas is switched in turn.
    if (mode == MRKODissolveModeFreeze && last && holder.draw() == &m_canvas &&
        !OpaqueContent::isCompositeLayer(*last)) {
        // Named as a composite, so switching to freeze again does not register these steps a
        // second time for the same drawing.
        OpaqueContent::assingCompositeName(*last);
        platform::UndoManager &manager = inkora::sharedUndoManager();
        // Grouping by event is off so each step gets its own group. The top of the undo stack is
        // "Remove Layer", so the first undo brings the drawing back and the next takes it away
        // again.
        manager.setGroupsByEvent(false);
        manager.beginUndoGrouping();
        m_canvas.undo().registerCanvasUndo(QStringLiteral("Add Layer"),
                                           [this, last] { m_canvas.undo().undoRemoveLayer(last); });
        manager.endUndoGrouping();
        manager.beginUndoGrouping();
        m_canvas.undo().registerCanvasUndo(QStringLiteral("Remove Layer"), [this, last] {
            m_canvas.undo().undoAddLayerToIndex(last, MRKOLayerOrder::kNotFound);
        });
        manager.endUndoGrouping();
        manager.setGroupsByEvent(true);
    }
    inkora::postUpdateUndoRedo();
}

void DrawingFinisher::makeCompositeAnimated(bool animated)
{
    if (!m_layers.layerOrder)
        return;
    // The canvas's drawings, read through its undo part.
    const std::vector<platform::LayerPtr> drawings = m_canvas.undo().layers();
    // The composite comes first: without it the drawings stay as they are.
    const platform::LayerPtr composite = compositeLayer(drawings);
    if (!composite) {
        inkora::postUpdateUndoRedo();
        return;
    }
    // The drawings leave the layer order only once the composite exists.
    for (const platform::LayerPtr &layer : drawings)
        m_layers.layerOrder->forgetLayer(layer.get());
    inkora::canvasShell().resetCounterOnProxyDoc();

    // The same two groups as in setDissolveMode: the first undo brings the composite back, the
    // next removes it.
    platform::UndoManager &manager = inkora::sharedUndoManager();
    manager.setGroupsByEvent(false);
    manager.beginUndoGrouping();
    m_canvas.undo().registerCanvasUndo(QStringLiteral("Add Layer"),
                                       [this, composite] { m_canvas.undo().undoRemoveLayer(composite); });
    manager.endUndoGrouping();
    manager.beginUndoGrouping();
    m_canvas.undo().registerCanvasUndo(QStringLiteral("Remove Layer"), [this, composite] {
        m_canvas.undo().undoAddLayerToIndex(composite, MRKOLayerOrder::kNotFound);
    });
    manager.endUndoGrouping();
    manager.setGroupsByEvent(true);

    // The composite becomes the last drawing, so repeat and a later switch work on it.
    MRKOHolder &holder = MRKOHolder::sharedHolder();
    holder.setLayer(composite);
    holder.setDraw(&m_canvas);
    // Animated: the composite joins the container and fades; otherwise it is only detached,
    // without animation.
    if (animated) {
        addSublayerToContainerAllowAnim(composite, false);
        fadeOutLayerFullCleanUp(composite, false);
    } else {
        platform::TransactionScope transaction(true);
        composite->removeFromSuperlayer();
    }
    inkora::postUpdateUndoRedo();
}

platform::LayerPtr DrawingFinisher::compositeLayer(const std::vector<platform::LayerPtr> &layers)
{
    if (layers.empty())
        return nullptr;
    // A single drawing already named composite is returned as it is, with nothing flattened again.
    if (layers.size() == 1 && OpaqueContent::isCompositeLayer(*layers.front())) {
        qCDebug(lcCanvas) << "compositeLayer: Layer already is composite";
        return layers.front();
    }
    // Union of every frame, starting from the first one.
    QRectF united = layers.front()->frame();
    for (const platform::LayerPtr &layer : layers)
        united = united.united(layer->frame());
    const QRectF rect = platform::floorOriginCeilSize(united);
    const double scale = m_canvas.displayScale();
    // Pixel size at display scale, rounded up: a width of 100.5 at scale 2 gives 201, and 10.3 at
    // scale 2 gives 21.
    const double width = std::ceil(rect.width() * scale), height = std::ceil(rect.height() * scale);
    // The bitmap first: when it cannot be made the drawings have not moved yet.
    std::unique_ptr<platform::BitmapContext> context;
    // An empty union or one past INT_MAX makes no bitmap, so null comes back before any drawing
    // has moved.
    if (width >= 1 && height >= 1 && width <= INT_MAX && height <= INT_MAX)
        context = platform::BitmapContext::create(int(width), int(height));
    if (!context) {
        qCWarning(lcCanvas) << "compositeLayer: CGContextRef Create Failed";
        return nullptr;
    }
    const platform::LayerPtr composite = platform::Layer::create();
    platform::TransactionScope transaction(true);
    composite->setFrame(rect);
    composite->setContentsScale(scale);
    // The drawings become sublayers of the composite so that a single renderInContext draws them
    // all.
    for (const platform::LayerPtr &layer : layers) {
        composite->addSublayer(layer);
        layer->removeAllAnimations();
    }
    // Scale then translate: a point at (rect.x + 1, rect.y) lands on bitmap pixel (scale, 0).
    context->scaleCTM(scale, scale);
    context->translateCTM(-rect.x(), -rect.y());
    context->draw([&composite](QPainter &painter) { composite->renderInContext(painter); });
    // The rendered bitmap becomes the composite's contents and its sublayers are dropped: from
    // here the drawings exist only as pixels.
    composite->setContents(platform::Contents::tiledFromImage(context->image()));
    composite->setSublayers({});
    composite->setZPosition(-1);
    OpaqueContent::assingCompositeName(*composite);
    return composite;
}

// ---------------------------------------------------------------------------------------------------------------
// Clearing

bool DrawingFinisher::layerContainerHasLayers() const
{
    return m_layers.layersContainer && !m_layers.layersContainer->sublayers().empty();
}

bool DrawingFinisher::shouldCancelClearAction()
{
    // A static selection is removed instead of clearing the canvas, and the clear stops.
    if (const platform::LayerPtr selected = m_canvas.staticSelectionLayer()) {
        m_canvas.undo().undoRemoveLayer(selected);
        return true;
    }
    inkora::MultipleMove &move = inkora::multipleMove();
    // Only a multiple move that this canvas owns stops the clear.
    if (!move.exists() || move.owner != &m_canvas)
        return false;
    if (move.isTravelling()) {
        // The sources come home first; a copy's copies just go.
        const std::vector<platform::LayerPtr> sources = move.copy ? std::vector<platform::LayerPtr>() : move.leftBehind;
        CanvasMove::cancelMultipleMoveIfNeeded();
        if (!sources.empty())
            m_canvas.undo().undoRemoveLayers(sources);
        return true;
    }
    // A move at rest: its moved drawings are removed and the move is finalized.
    m_canvas.undo().undoRemoveLayers(move.moving);
    m_canvas.mover().finalizeMultipleMove();
    return true;
}

void DrawingFinisher::clearCanvas()
{
    if (shouldCancelClearAction())
        return;
    const inkora::LiveSettings &live = inkora::liveSettings();
    // The snapshot is taken before anything is removed.
    if (m_canvas.hasLayers() && live.takeSnapshotOnClearCanvas)
        inkora::addSnapshotOfCanvasBeforeClear(m_canvas);
    if (m_canvas.dissolveMode() == MRKODissolveModeFreeze && m_canvas.hasLayers()) {
        if (live.fadeClearScreenInFreezeMode) {
            // Copies fade: of layersToFade, or of every container sublayer when that list is
            // empty, while the drawings themselves are removed below.
            const std::vector<platform::LayerPtr> source =
                m_layers.layersToFade.empty() ? m_layers.layersContainer->sublayers() : m_layers.layersToFade;
            animateLayersFade(OpaqueContent::layersCopyFromArray(source));
            // Emptied, so the next clear falls back to the container.
            m_layers.layersToFade.clear();
        }
        // The drawings that stay; one still fading from fade mode goes by itself.
        const std::vector<platform::LayerPtr> drawings = m_canvas.undo().layers();
        // Every drawing the canvas lists is removed in one "Remove Layers" user action.
        m_layers.layerOrder->performUserAction(QStringLiteral("Remove Layers"),
                                               [this, &drawings] { m_canvas.undo().undoRemoveLayers(drawings); });
    } else if (m_canvas.dissolveMode() == MRKODissolveModeFade) {
        // Fade mode: the container is emptied and the order forgets the drawings, with no step
        // registered here.
        clearLayerContainerIfNeeded();
    }
    // The selection follows the current event once the canvas is cleared.
    if (const platform::Event *current = platform::EventQueue::shared().currentEvent())
        m_canvas.selection().selectWithEvent(*current);
}

void DrawingFinisher::clearCanvasAuxillary()
{
    // Text timers go only when the setting asks for it.
    if (inkora::liveSettings().removeTimersWhenClearCanvas)
        m_canvas.text().removeAllTimersIfNeeded();
}

void DrawingFinisher::clearLayerContainerIfNeeded()
{
    // The container's sublayers are detached first, then the layer order forgets each drawing the
    // canvas lists.
    if (layerContainerHasLayers())
        removeAllLayersFromLayerContainer();
    if (m_canvas.hasLayers()) {
        qCDebug(lcCanvas) << "m_canvas.m_layers removeAllObjects";
        const std::vector<platform::LayerPtr> drawings = m_canvas.undo().layers();
        for (const platform::LayerPtr &layer : drawings)
            m_layers.layerOrder->forgetLayer(layer.get());
    }
}

void DrawingFinisher::removeAllLayersFromLayerContainer()
{
    if (!m_layers.layersContainer)
        return;
    // Copied first, since each removeFromSuperlayer changes the container's list while it is being
    // walked.
    const std::vector<platform::LayerPtr> all = m_layers.layersContainer->sublayers();
    platform::TransactionScope transaction(true);
    for (const platform::LayerPtr &layer : all)
        layer->removeFromSuperlayer();
}

void DrawingFinisher::forceClearCanvasAndCleanUpUndo()
{
    // A selection only ends first here: the display is going, so everything on it goes too.
    (void)shouldCancelClearAction();
    clearCanvas();
    clearCanvasAuxillary();
    platform::UndoManager &manager = inkora::sharedUndoManager();
    const QPointer<MRKODraw> self(&m_canvas);
    // Removes every undo action aimed at the canvas or its layer order, through a QPointer so that
    // a run after the canvas has gone does nothing.
    auto removeActions = [self] {
        if (!self)
            return;
        inkora::sharedUndoManager().removeAllActionsWithTarget(static_cast<QObject *>(self.data()));
        if (self->layerTrees().layerOrder)
            inkora::sharedUndoManager().removeAllActionsWithTarget(
                static_cast<const void *>(self->layerTrees().layerOrder.get()));
    };
    // Removing actions from a group that is still open would unbalance it: wait until it has closed.
    if (manager.groupingLevel() == 0)
        removeActions();
    else
        platform::RunLoop::main().performAfterDelay(&m_canvas, QStringLiteral("removeAllActionsWithTarget"), 0,
                                                    removeActions);
}

} // namespace inkora
