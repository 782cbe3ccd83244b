#pragma once

#include "canvas/ActionCursor.h"
#include "canvas/CanvasColors.h"
#include "canvas/CanvasMove.h"
#include "canvas/CanvasPainter.h"
#include "canvas/CanvasSelection.h"
#include "canvas/CanvasShapes.h"
#include "canvas/CanvasSnapshots.h"
#include "canvas/CanvasText.h"
#include "canvas/CanvasTracking.h"
#include "canvas/CanvasUndo.h"
#include "canvas/CircleMenus.h"
#include "canvas/ClickHighlight.h"
#include "canvas/DirectFrames.h"
#include "canvas/DrawingFinisher.h"
#include "canvas/Eraser.h"
#include "canvas/Flashlight.h"
#include "canvas/GestureMonitors.h"
#include "canvas/IdleMemoryRelease.h"
#include "canvas/Magnifier.h"
#include "canvas/MovedStroke.h"
#include "canvas/PointerBall.h"
#include "canvas/QuickArrowOverlay.h"
#include "canvas/RemotePointer.h"
#include "canvas/StaticSelection.h"
#include "canvas/StrokeRenderer.h"
#include "canvas/Whiteboard.h"
#include "foundation/LayerCompositing.h"
#include "foundation/SrgbColor.h"
#include "objects/AttributedString.h"
#include "objects/MRKOLowerThirdDelegate.h"
#include "objects/MRKOTextView.h"
#include "platform/DragMotion.h"
#include "platform/Event.h"
#include "platform/EventQueue.h"
#include "platform/Layer.h"
#include "platform/Path.h"
#include "platform/RepaintPacer.h"
#include "platform/TrackingArea.h"

#include <QImage>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class MRKOArrowPill;
class MRKOBallLayer;
class MRKOCircleMenuProtocol;
class MRKODrawMan;
class MRKOEraserRingLayer;
class MRKOSnapshot;
class MRKODrawBaseLayer;
class MRKOMagnifyG;
class MRKOWhiteBackController;
class MRKOLayerOrder;
class MRKOPill;
class MRKOPillHandlesView;
class MRKOSelectedLayerControls;
class MRKOTextPill;
class MRKOWindowController;
namespace platform {
class AnimationTicker;
class BitmapContext;
class ShapeLayer;
} // namespace platform
namespace inkora {
class PointerLoop;
class StrokeCache;
struct CaptureDisplay;
} // namespace inkora

/// The drawing canvas of one display. It shows the finished drawings (`layersContainer`) and renders the stroke in
/// progress into an off-screen stroke cache, of which it paints only the dirty rectangles it is asked for.
/// Coordinates are view points with y up; the conversion to Qt happens in painting and event handling only.
/// A press runs a nested loop over the shared event queue until the button goes up. Main thread only.
class MRKODraw : public QWidget,
                 public platform::LayerDelegate,
                 public MRKOLowerThirdDelegate,
                 public MRKOTextViewClient
{
    Q_OBJECT
public:
    /// `frame` in the superview's points (y up); `scale` is the display's backing scale.
    MRKODraw(const QRectF &frame, double scale, QWidget *parent = nullptr);
    explicit MRKODraw(const QRectF &frame, QWidget *parent = nullptr);
    ~MRKODraw() override;

    /// Stroke width in points of a thickness preset: 2, 5, 10, 15, 20, 25; 10 for any other value.
    [[nodiscard]] static double valueWithThinckness(quint64 thickness);
    /// The live eraser size rounded up to an even number of points.
    [[nodiscard]] static double eraserSize();
    /// The rainbow hue shared by every canvas, 0...1.
    [[nodiscard]] static double hue();
    static void setHue(double hue);
    static void removeTextViewAndUndoActionsIfNeeded() { inkora::CanvasText::removeTextViewAndUndoActionsIfNeeded(); }
    static void endTextEditingIfNeeded() { inkora::CanvasText::endTextEditingIfNeeded(); }
    [[nodiscard]] static bool isTextEditing() { return inkora::CanvasText::isTextEditing(); }
    [[nodiscard]] static MRKOTextView *commonTextView() { return inkora::CanvasText::commonTextView(); }
    static void cleanUpTextViewUndoActions() { inkora::CanvasText::cleanUpTextViewUndoActions(); }
    static void becomeTextViewAsFirstResponder() { inkora::CanvasText::becomeTextViewAsFirstResponder(); }
    [[nodiscard]] static bool shouldRegisterUndoForAddLayerAction()
    {
        return inkora::CanvasText::shouldRegisterUndoForAddLayerAction();
    }

    // ---- Text, badges and timers (CanvasText) ----
    void forceStartTextTyping() { m_text->forceStartTextTyping(); }
    void showEmojiAndSymbols() { m_text->showEmojiAndSymbols(); }
    void showTextBadgeWithString(const QString &string) { m_text->showTextBadgeWithString(string); }
    void makeTextViewWithLayer(const platform::LayerPtr &layer) { m_text->makeTextViewWithLayer(layer); }
    void updateTextAddEmoji(bool addEmoji) { m_text->updateTextAddEmoji(addEmoji); }
    void revertCurrentTextPillToLayer() { m_text->revertCurrentTextPillToLayer(); }
    void concludeTextEditing() { m_text->concludeTextEditing(); }
    void removeTimersContainerIfNeeded() { m_text->removeTimersContainerIfNeeded(); }
    void removeTimersContainer() { m_text->removeTimersContainer(); }
    platform::LayerPtr timerLayerIfNeeded() { return m_text->timerLayerIfNeeded(); }
    void makeTextPillUndoIfNeededWithTextLayer(const platform::LayerPtr &layer)
    {
        m_text->makeTextPillUndoIfNeededWithTextLayer(layer);
    }
    void undoTextPillForLayer(const std::shared_ptr<MRKOTextPill> &pill, const platform::LayerPtr &layer)
    {
        m_text->undoTextPillForLayer(pill, layer);
    }
    void performTextColorChangeWithEvent(const platform::Event &event)
    {
        m_text->performTextColorChangeWithEvent(event);
    }
    void clearCanvasExclusion() { m_text->clearCanvasExclusion(); }
    void clearCanvasExclusionAuxillary() { m_text->clearCanvasExclusionAuxillary(); }
    [[nodiscard]] bool textHasEdited() const { return m_textHasEdited; }
    // MRKOTextViewClient
    void textDidChange() override { m_text->textDidChange(); }
    void textDidEndEditing() override { m_text->textDidEndEditing(); }
    void textViewDidChangeSelection() override { m_text->textViewDidChangeSelection(); }
    [[nodiscard]] QRectF textViewClientBounds() const override { return bounds(); }
    void textViewMenuDidClose() override { m_text->textViewMenuDidClose(); }
    void textViewDidChangeColors() override { m_text->textViewDidChangeColors(); }

    // Set-up
    void setUpView();
    void setUpLayer();
    void makeDrawBaseLayerIfNeeded();
    void updateDrawBaseLayerOrMakeBackingLayer();
    void viewWillMoveToSuperview(QWidget *superview);
    void enableOverallShadow() { m_snapshots->enableOverallShadow(); }
    void disableOverallShadow() { m_snapshots->disableOverallShadow(); }
    /// Takes the window's backing scale; a new one remakes the cache.
    void viewDidChangeBackingProperties();
    void updateFrameIfNeededWithNewFrame(const QRectF &frame);
    void drawViewDidAppear();
    /// Makes the canvas's lower third on first use and plays it unless it is showing (in MRKODraw.cpp).
    void showLowerThird();
    /// The lower third's show has ended (or null: end it now): it is cleaned up and dropped.
    void lowerThirdAnimationDidFinished(MRKOLowerThird *lowerThird) override;
    [[nodiscard]] MRKOLowerThird *lowerThird() const { return m_lowerThird.get(); }
    /// Before quitting: the canvas's window goes away, the block runs and the pressure smoother stops.
    void cleanUpMonitorsAndQuit(const std::function<void()> &block);
    void dispatchDummyDrawAfterDelay();

    [[nodiscard]] QRectF bounds() const { return QRectF(0, 0, width(), height()); }
    [[nodiscard]] double displayScale() const { return m_displayScale; }
    /// Whether this is a plain canvas, not a subclass.
    [[nodiscard]] bool isMainClass() const;
    /// This canvas when it is a demo canvas (the welcome page's or the quick tour's), else null.
    [[nodiscard]] virtual MRKODrawMan *drawMan() { return nullptr; }
    [[nodiscard]] qint64 index() const { return m_index; }
    void setIndex(qint64 index) { m_index = index; }
    [[nodiscard]] MRKOWindowController *windowController() const { return m_windowController; }
    void setWindowController(MRKOWindowController *controller) { m_windowController = controller; }
    /// With a window controller: its tool-panel frame, the shared hue and the flashlight radius go to the settings.
    void saveSettingsIfNeeded();

    // Tool state
    [[nodiscard]] quint64 thickness() const { return m_thickness; }
    void setThickness(quint64 thickness);
    [[nodiscard]] double brushSize() const { return m_brushSize; }
    [[nodiscard]] qint64 colorType() const { return m_colorType; }
    void setColorType(qint64 colorType) { m_colorType = colorType; }
    [[nodiscard]] qint64 dissolveMode() const { return m_dissolveMode; }
    void setDissolveMode(qint64 mode) { m_finishing->setDissolveMode(mode); }
    [[nodiscard]] quint64 auxAction() const { return m_auxAction; }
    void setAuxAction(quint64 action) { m_auxAction = action; }
    [[nodiscard]] quint64 quickAuxAction() const { return m_quickAuxAction; }
    void setQuickAuxAction(quint64 action) { m_actionCursor->setQuickAuxAction(action); }
    [[nodiscard]] quint64 currentToolType() const { return m_currentToolType; }
    /// The tool drawing uses.
    [[nodiscard]] quint64 toolType() const { return m_toolType; }
    void setToolType(quint64 toolType);
    [[nodiscard]] bool drawingInProgress() const { return m_drawingInProgress; }
    void setDrawingInProgress(bool inProgress);
    [[nodiscard]] bool needsEraserRings() const;
    /// Hue step per unit of pointer speed: 0.0025 for the brush, 0.005 for other tools.
    [[nodiscard]] double hueFactor() const;
    [[nodiscard]] bool toolTypeIsBrush() const { return (m_toolType & 3) == 0; }

    // Layers
    /// The canvas's own layer: the base layer when one is in use. Its content is drawRect's.
    [[nodiscard]] platform::Layer &viewLayer() const { return *m_viewLayer; }
    [[nodiscard]] MRKODrawBaseLayer *drawBaseLayer() const { return m_drawBaseLayer; }
    /// The finished drawings; made when the canvas first moves into a superview.
    [[nodiscard]] const platform::LayerPtr &layersContainer() const { return m_layersContainer; }

    // Stroke cache
    void createNewContext();
    void releaseContextAndCacheImageIfNeeded();
    void clearContextWithCurrentRectShouldDisplay(bool display);
    [[nodiscard]] QRectF bitmapContextRect() const { return m_contextRect; }
    [[nodiscard]] QRectF currentCacheContextRect() const { return m_contextRect; }
    /// Null when the cache could not be made.
    [[nodiscard]] platform::BitmapContext *currentCacheContext() const;
    /// The prepared chunk's pixels as one image; null when none is prepared.
    [[nodiscard]] QImage currentCroppedImage() const { return m_croppedChunk ? m_croppedChunk->toImage() : QImage(); }
    [[nodiscard]] QRectF currentCroppedDrawRect() const { return m_croppedChunkRect; }
    void prepareCroppedChunkWithRect(const QRectF &rect);
    void removeCroppedChunkIfNeeded();
    /// Asks for the rectangle (view points) to be painted again.
    void setNeedsDisplayInRect(const QRectF &rect);
    /// Copies the cache under the dirty rectangle (view points, clipped to the view) into a painter in view
    /// points, replacing what was there.
    void drawRect(const QRectF &dirtyRect, QPainter &painter);

    // Pointer
    /// The pointer's position in view points; while a press handles a drag, the drag's own.
    [[nodiscard]] QPointF mouseLocation() const;
    /// The centre of the colour ball that the remote's air pointer moves; zero without a ball.
    [[nodiscard]] QPointF remoteTrackingMouseLocation() const;

    // ---- Colour ball, eraser ring and halo (PointerBall) ----
    [[nodiscard]] const std::shared_ptr<MRKOBallLayer> &ballLayer() const { return m_pointerBall->ballLayer(); }
    [[nodiscard]] const std::shared_ptr<MRKOEraserRingLayer> &eraserRingLayer() const
    {
        return m_pointerBall->eraserRingLayer();
    }
    virtual void updateColorBall() { m_pointerBall->updateColorBall(); }
    virtual void colorBallNeedUpdate() { m_pointerBall->colorBallNeedUpdate(); }
    void updateColorBallPosition() { m_pointerBall->updateColorBallPosition(); }
    void updateColorBallThickness() { m_pointerBall->updateColorBallThickness(); }
    void updateColorBallColor() { m_pointerBall->updateColorBallColor(); }
    virtual void setBallPosition(QPointF point) { m_pointerBall->setBallPosition(point); }
    [[nodiscard]] bool ballIsHidden() const { return m_pointerBall->ballIsHidden(); }
    [[nodiscard]] bool shouldShowColorBall() const { return m_pointerBall->shouldShowColorBall(); }
    virtual bool showBall() { return m_pointerBall->showBall(); }
    virtual bool showBallIfNeeded() { return m_pointerBall->showBallIfNeeded(); }
    virtual void hideBall() { m_pointerBall->hideBall(); }
    bool showBigBallIfNeeded() { return m_pointerBall->showBigBallIfNeeded(); }
    void showBigBall() { m_pointerBall->showBigBall(); }
    void hideBigBall() { m_pointerBall->hideBigBall(); }
    [[nodiscard]] bool bigBallIsOpaque() const { return m_pointerBall->bigBallIsOpaque(); }
    void updateBigBallIfNeeded() { m_pointerBall->updateBigBallIfNeeded(); }
    void makeEraserRingIfNeeded() { m_pointerBall->makeEraserRingIfNeeded(); }

    // ---- Remote-pointer strokes (RemotePointer) ----
    virtual void simulateMouseDown() { m_remotePointer->simulateMouseDown(); }
    virtual void simulateMouseDragged() { m_remotePointer->simulateMouseDragged(); }
    virtual void simulateMouseUp() { m_remotePointer->simulateMouseUp(); }
    void simulateUpdateColorBall() { m_pointerBall->simulateUpdateColorBall(); }
    void drawADot() { m_remotePointer->drawADot(); }
    platform::LayerPtr dotRasterizedLayer() { return m_remotePointer->dotRasterizedLayer(); }

    // ---- Click highlight (ClickHighlight) ----
    /// The mark "SplashMethod" chooses, where the pointer is now rather than where the event happened.
    virtual void blinkForEvent(const platform::Event &)
    {
        inkora::addClickMark(viewLayer(), mouseLocation(), colorForCurrentType().toQColor());
    }
    void blinkForPoint(QPointF point) { inkora::addRayBurst(viewLayer(), point, colorForCurrentType().toQColor()); }
    void blinkForPointCircle(QPointF point)
    {
        inkora::addGrowingRing(viewLayer(), point, colorForCurrentType().toQColor());
    }

    // ---- Circle menus and the right button (CircleMenus) ----
    void rightMouseDown(const platform::Event &event) { m_circleMenus->rightMouseDown(event); }
    void rightMouseDragged(const platform::Event &event) { m_circleMenus->rightMouseDragged(event); }
    virtual void rightMouseUp(const platform::Event &event) { m_circleMenus->rightMouseUp(event); }
    void invokeMouseDownExtraAction(quint64 action) { m_circleMenus->invokeMouseDownExtraAction(action); }
    void invokeOpenMenuAction() { m_circleMenus->invokeOpenMenuAction(); }
    void invokeCircleMenuAction() { m_circleMenus->invokeCircleMenuAction(); }
    void invokeCircleSwatchMenuAction() { m_circleMenus->invokeCircleSwatchMenuAction(); }
    MRKOCircleMenuProtocol *circleMenu() { return m_circleMenus->circleMenu(); }
    MRKOCircleMenuProtocol *circleSwatchMenu() { return m_circleMenus->circleSwatchMenu(); }
    [[nodiscard]] MRKOCircleMenuProtocol *shownCircleMenu() const { return m_circleMenus->shownCircleMenu(); }
    void removeCircleMenuIfNeeded() { m_circleMenus->removeCircleMenuIfNeeded(); }
    void toolSelectedViaCircleMenu(MRKOCircleMenuProtocol &menu) { m_circleMenus->toolSelectedViaCircleMenu(menu); }
    void colorSwatchSelectedViaCircleMenu(MRKOCircleMenuProtocol &menu)
    {
        m_circleMenus->colorSwatchSelectedViaCircleMenu(menu);
    }
    [[nodiscard]] std::optional<QRectF> statusBarButton() const { return m_circleMenus->statusBarButton(); }
    void closeAllDrawable() { m_circleMenus->closeAllDrawable(); }
    // ---- end of the pointer's companions

    /// A location in the window (points, y up) in view points.
    [[nodiscard]] QPointF convertPointFromWindow(QPointF point) const;

    /// Runs a press: the nested loop until the button goes up, then the end of the stroke.
    virtual void mouseDown(const platform::Event &event);
    void mouseUp(const platform::Event &event);
    void mouseDragged(const platform::Event &event);
    virtual void mouseMoved(const platform::Event &event) { m_actionCursor->mouseMoved(event); }
    /// Called for each drawn drag event of a press.
    virtual void mouseDraggedDuringDraw(const platform::Event &event);
    void drawingStart() { setDrawingInProgress(true); }
    void drawingEnd() { setDrawingInProgress(false); }
    /// Ends a running press as if the button went up.
    void stopDrawingByPostingMouseUp();
    [[nodiscard]] bool screenDisabled() const { return m_screenDisabled; }
    void setScreenDisabled(bool disabled) { m_screenDisabled = disabled; }
    [[nodiscard]] virtual bool shouldDraw() const;
    [[nodiscard]] inkora::SrgbColor colorForCurrentType() const;
    void makeColorsAccordingType();
    void resetPointsAndRectsWithCurrentLocation(QPointF point);
    void initialModifierKeyValidation();
    void validateShiftKeyWithEvent(const platform::Event &event);
    void mouseMovementFlagChangedWithEvent(const platform::Event &event);
    void translateDrawOriginsUsingDelta(double dx, double dy);
    void adoptMoveLayerToPixelGrid(const QRectF &frame, const platform::LayerPtr &moveLayer);
    void turnOffSelectiveFlashlightWithDazadUdiz(bool withShot, bool isClick);
    void cleanUpAfterMouseDown();
    /// Width in points of the segment being rendered: with pen pressure between 1 and the preset's width.
    double brushSizeUsingPressure();

    // ---- Rendering into the cache (StrokeRenderer) ----
    void drawToCache() { m_renderer->drawToCache(); }
    void cleanUpDrawnAreaAndResetInitialLocation() { m_renderer->cleanUpDrawnAreaAndResetInitialLocation(); }
    void collectNewPoint() { m_renderer->collectNewPoint(); }
    void collectPointsForBrush() { m_renderer->collectPointsForBrush(); }
    void collectPointToDiscardedArray() { m_renderer->collectPointToDiscardedArray(); }
    void collectPointAccordingFPSAction() { m_renderer->collectPointAccordingFPSAction(); }
    void appendDiscardedPointsIfNeeded() { m_renderer->appendDiscardedPointsIfNeeded(); }
    void sortPointsBatch() { m_renderer->sortPointsBatch(); }
    void drawBrushV2ToCache() { m_renderer->drawBrushV2ToCache(); }
    /// Draws the brush towards the point the rate limiter collected last without drawing it.
    void drawHeldBackBrushPoint() { m_renderer->drawHeldBackBrushPoint(); }
    /// The simpler brush of the animated previews.
    void drawBrushToCache() { m_renderer->drawBrushToCache(); }

    // ---- Quick-arrow head (QuickArrowOverlay) ----
    [[nodiscard]] bool souldDrawArrowHead() const { return m_arrowHead->souldDrawArrowHead(); }
    void handleFlagChagedForBrush() { m_arrowHead->handleFlagChagedForBrush(); }
    void handleFlagChagedWhileMouseDown(const platform::Event &event)
    {
        m_arrowHead->handleFlagChagedWhileMouseDown(event);
    }
    void updateArrowHeadStrokedPath(double width) { m_arrowHead->updateArrowHeadStrokedPath(width); }
    void drawArrowOverlayInContext() { m_arrowHead->drawArrowOverlayInContext(); }
    void removeArrowOverlayIfNeeded() { m_arrowHead->removeArrowOverlayIfNeeded(); }
    void removeArrowOverlayAndCleanUp() { m_arrowHead->removeArrowOverlayAndCleanUp(); }
    [[nodiscard]] const std::shared_ptr<platform::ShapeLayer> &arrowOverlay() const
    {
        return m_arrowHead->arrowOverlay();
    }

    // ---- A stroke moved while drawing (MovedStroke) ----
    /// Moves the stroke in progress out of the cache into a layer on the canvas's own layer.
    platform::LayerPtr makeMediumLayer() { return m_movedStroke->makeMediumLayer(); }
    /// Renders such a layer back into the cache.
    void renderMediumLayer(const platform::LayerPtr &layer) { m_movedStroke->renderMediumLayer(layer); }
    [[nodiscard]] const platform::LayerPtr &moveClipping() const { return m_movedStroke->moveClipping(); }

    virtual void finalizeDrawWithLayerOrNil(const platform::LayerPtr &layer)
    {
        m_finishing->finalizeDrawWithLayerOrNil(layer);
    }

    // ---- Finishing, freeze and fade, clearing (DrawingFinisher), layer order and undo (CanvasUndo)
    void addSublayerToContainerAllowAnim(const platform::LayerPtr &layer, bool allowAnim)
    {
        m_finishing->addSublayerToContainerAllowAnim(layer, allowAnim);
    }
    void addSublayerToContainerAtIndex(const platform::LayerPtr &layer, size_t index)
    {
        m_finishing->addSublayerToContainerAtIndex(layer, index);
    }
    void repeatLayer(const platform::LayerPtr &layer) { m_finishing->repeatLayer(layer); }

    void fadeOutLayerFullCleanUp(const platform::LayerPtr &layer, bool fullCleanUp)
    {
        m_finishing->fadeOutLayerFullCleanUp(layer, fullCleanUp);
    }
    void removeFadedLayerIfComplete(const platform::LayerPtr &layer) { m_finishing->removeFadedLayerIfComplete(layer); }
    void animateLayersFade(const std::vector<platform::LayerPtr> &layers) { m_finishing->animateLayersFade(layers); }
    [[nodiscard]] platform::LayerPtr compositeLayer(const std::vector<platform::LayerPtr> &layers)
    {
        return m_finishing->compositeLayer(layers);
    }
    void makeCompositeAnimated(bool animated) { m_finishing->makeCompositeAnimated(animated); }
    void clearCanvas() { m_finishing->clearCanvas(); }
    void clearCanvasAuxillary() { m_finishing->clearCanvasAuxillary(); }
    void forceClearCanvasAndCleanUpUndo() { m_finishing->forceClearCanvasAndCleanUpUndo(); }
    void removeAllTimersIfNeeded() { m_text->removeAllTimersIfNeeded(); }
    void clearLayerContainerIfNeeded() { m_finishing->clearLayerContainerIfNeeded(); }
    void removeAllLayersFromLayerContainer() { m_finishing->removeAllLayersFromLayerContainer(); }
    [[nodiscard]] bool shouldCancelClearAction() { return m_finishing->shouldCancelClearAction(); }
    [[nodiscard]] bool hasLayers() const { return !layers().empty(); }
    [[nodiscard]] bool layerContainerHasLayers() const { return m_finishing->layerContainerHasLayers(); }
    [[nodiscard]] const platform::LayerPtr &drawingsContainer() const { return m_layersContainer; }
    [[nodiscard]] const std::vector<platform::LayerPtr> &layersToFade() const { return m_layersToFade; }

    [[nodiscard]] const std::vector<platform::LayerPtr> &layers() const { return m_undo->layers(); }
    void undoAddLayerToIndex(const platform::LayerPtr &layer, size_t index)
    {
        m_undo->undoAddLayerToIndex(layer, index);
    }
    void undoRemoveLayer(const platform::LayerPtr &layer) { m_undo->undoRemoveLayer(layer); }
    void undoAddLayers(const std::vector<platform::LayerPtr> &layers) { m_undo->undoAddLayers(layers); }
    void undoRemoveLayers(const std::vector<platform::LayerPtr> &layers) { m_undo->undoRemoveLayers(layers); }
    void removeLayerFromCanvas(const platform::LayerPtr &layer) { m_undo->removeLayerFromCanvas(layer); }
    bool undoLayerUp(const platform::LayerPtr &layer) { return m_undo->undoLayerUp(layer); }
    bool undoLayerDown(const platform::LayerPtr &layer) { return m_undo->undoLayerDown(layer); }
    bool undoMoveLayerFromIndexToIndex(const platform::LayerPtr &layer, size_t from, size_t to)
    {
        return m_undo->undoMoveLayerFromIndexToIndex(layer, from, to);
    }
    bool bringLayerFront(const platform::LayerPtr &layer) { return m_undo->bringLayerFront(layer); }
    bool bringLayerBack(const platform::LayerPtr &layer) { return m_undo->bringLayerBack(layer); }
    [[nodiscard]] bool layerCanMoveUp(const platform::Layer *layer) const { return m_undo->layerCanMoveUp(layer); }
    [[nodiscard]] bool layerCanMoveDown(const platform::Layer *layer) const { return m_undo->layerCanMoveDown(layer); }
    [[nodiscard]] bool redoFlag() const { return m_undo->redoFlag(); }
    void updateRedoFlag() { m_undo->updateRedoFlag(); }
    void undoLayerContentWithCapsuleLayer(const platform::LayerPtr &target, const platform::LayerPtr &capsule)
    {
        m_undo->undoLayerContentWithCapsuleLayer(target, capsule);
    }
    void undoGraphicPillForLayer(const std::shared_ptr<MRKOPill> &pill, const platform::LayerPtr &layer)
    {
        m_undo->undoGraphicPillForLayer(pill, layer);
    }
    /// Model and text of a drawing in progress, as the shape and text tools leave them for finishing.
    void setWorkingPill(std::shared_ptr<MRKOPill> pill) { m_workingPill = std::move(pill); }
    [[nodiscard]] const std::shared_ptr<MRKOPill> &workingPill() const { return m_workingPill; }
    // ---- end of finishing

    // The stroke in progress, as the renderers and finishing read it
    [[nodiscard]] QRectF currentRect() const { return m_currentRect; }
    [[nodiscard]] QRectF prevRendRect() const { return m_prevRendRect; }
    [[nodiscard]] QPointF mouseDownPoint() const { return m_mouseDownPoint; }
    [[nodiscard]] const std::array<QPointF, 5> &pointBatch() const { return m_pointBatch; }
    [[nodiscard]] qint64 pointIndex() const { return m_pointIndex; }
    [[nodiscard]] const std::vector<QPointF> &discardedPoints() const { return m_discardedPoints; }
    [[nodiscard]] const platform::Path &sharedPath() const { return m_sharedPath; }
    [[nodiscard]] double maxDragBrushSize() const { return m_maxDragBrushSize; }
    [[nodiscard]] inkora::SrgbColor hueColor() const { return m_hueColor; }
    [[nodiscard]] double mouseDownHue() const { return m_mouseDownHue; }
    [[nodiscard]] bool isMouseDraggedEnough() const { return m_isMouseDraggedEnough; }
    [[nodiscard]] bool straighten() const { return m_straighten; }
    [[nodiscard]] bool filled() const { return m_filled; }

    // ---- Snapshots of the canvas (CanvasSnapshots) ----
    [[nodiscard]] std::vector<platform::LayerPtr> activeLayersCopy() const { return m_snapshots->activeLayersCopy(); }
    [[nodiscard]] std::shared_ptr<MRKOSnapshot> semiSnapshot() const { return m_snapshots->semiSnapshot(); }
    [[nodiscard]] std::shared_ptr<MRKOSnapshot> currentSnapshot() const { return semiSnapshot(); }
    [[nodiscard]] std::shared_ptr<MRKOSnapshot> snapshot() { return m_snapshots->snapshot(); }
    [[nodiscard]] std::shared_ptr<MRKOSnapshot> quickTourSnapshot() const { return m_snapshots->quickTourSnapshot(); }
    [[nodiscard]] std::shared_ptr<MRKOSnapshot> dazadUdiz() { return m_snapshots->dazadUdiz(); }
    void loadSnapshot(const std::shared_ptr<MRKOSnapshot> &snapshot) { m_snapshots->loadSnapshot(snapshot); }
    void prepareUndoSnapshot() { m_snapshots->prepareUndoSnapshot(); }
    void undoSnapshot(const std::shared_ptr<MRKOSnapshot> &snapshot) { m_snapshots->undoSnapshot(snapshot); }
    void applySnapshot(const std::shared_ptr<MRKOSnapshot> &snapshot) { m_snapshots->applySnapshot(snapshot); }
    void applyWhiteBoardFromSnapshotIfNeeded(const std::shared_ptr<MRKOSnapshot> &snapshot)
    {
        m_snapshots->applyWhiteBoardFromSnapshotIfNeeded(snapshot);
    }
    void fillHolderWithLastLayer() { m_snapshots->fillHolderWithLastLayer(); }
    using Shadow = inkora::CanvasSnapshots::Shadow;
    static void enableShadowOnLayerScale(const std::optional<Shadow> &shadow, platform::Layer &layer, double scale)
    {
        inkora::CanvasSnapshots::enableShadowOnLayerScale(shadow, layer, scale);
    }
    static void disableShadowOnLayer(platform::Layer &layer) { inkora::CanvasSnapshots::disableShadowOnLayer(layer); }
    // ---- end of snapshots

    // ---- Colour application (CanvasColors) ----
    /// The two colours a drawing carries.
    using ColorPair = inkora::CanvasColors::ColorPair;
    [[nodiscard]] static ColorPair rainbowPairWithHue(double hue)
    {
        return inkora::CanvasColors::rainbowPairWithHue(hue);
    }
    void applyHue(double hue) { m_colors->applyHue(hue); }
    void applyColor(const inkora::SrgbColor &color) { m_colors->applyColor(color); }
    void applyTextColor(const inkora::SrgbColor &color) { m_colors->applyTextColor(color); }
    void applyTextColorForceCustom(const inkora::SrgbColor &color) { m_colors->applyTextColorForceCustom(color); }
    void applySelectedLayerColor(const inkora::SrgbColor &color) { m_colors->applySelectedLayerColor(color); }
    void undoColor1Color2ForLayerInModeRegisterUndo(const inkora::SrgbColor &color1, const inkora::SrgbColor &color2,
                                                    const platform::LayerPtr &layer, qint64 colorType,
                                                    bool registerUndo)
    {
        m_colors->undoColor1Color2ForLayerInModeRegisterUndo(color1, color2, layer, colorType, registerUndo);
    }
    [[nodiscard]] inkora::SrgbColor currentTextColor() const { return m_colors->currentTextColor(); }
    bool shouldRegisterColorUndo(const void *target) { return m_colors->shouldRegisterColorUndo(target); }
    // ---- end of colour application

    // --- Shape tools and animated previews (CanvasShapes) ---
    void drawArrowToCache() { m_shapes->drawArrowToCache(); }
    void drawLineToCache() { m_shapes->drawLineToCache(); }
    void drawRoundedRectangleToCache() { m_shapes->drawRoundedRectangleToCache(); }
    void drawCircleToChache() { m_shapes->drawCircleToChache(); }
    void drawArrowToCacheWithStyle(quint64 style, quint64 type) { m_shapes->drawArrowToCacheWithStyle(style, type); }
    void drawRectangleToCacheWithType(quint64 type) { m_shapes->drawRectangleToCacheWithType(type); }
    void populateArrowPillExtras(MRKOArrowPill &pill) const { m_shapes->populateArrowPillExtras(pill); }
    void drawWorkingPillToCache(const std::shared_ptr<MRKOPill> &pill) { m_shapes->drawWorkingPillToCache(pill); }
    void showArrow() { m_shapes->showArrow(); }
    void showRectangle() { m_shapes->showRectangle(); }
    void showArrowStyles() { m_shapes->showArrowStyles(); }
    void showFromPoint(QPointF a, QPointF b, bool wantToClear) { m_shapes->showFromPoint(a, b, wantToClear); }
    void showArrowFromPoint(QPointF a, QPointF b) { m_shapes->showArrowFromPoint(a, b); }
    [[nodiscard]] QPointF ellipticPointForItemAtIndex(int index) const
    {
        return m_shapes->ellipticPointForItemAtIndex(index);
    }
    [[nodiscard]] QPointF ellipticSecPointForItemAtIndex(int index) const
    {
        return m_shapes->ellipticSecPointForItemAtIndex(index);
    }
    static void applyScaleAnimationToLayer(platform::Layer &layer)
    {
        inkora::CanvasShapes::applyScaleAnimationToLayer(layer);
    }
    void afterShow() { m_shapes->afterShow(); }
    virtual void allAnimationsDidEnd() {}
    [[nodiscard]] bool arrowIsShowing() const { return m_isArrowShowing; }
    void setArrowShowing(bool showing) { m_isArrowShowing = showing; }
    [[nodiscard]] bool showEllipse() const { return m_showEllipse; }
    // --- end of shape tools ---

    // ---- Flashlight (Flashlight), scroll and pinch (GestureMonitors) ----
    bool makeDarkOverlayWithEvent(const platform::Event *event)
    {
        return m_flashlight->makeDarkOverlayWithEvent(event);
    }
    void removeDarkOverlay() { m_flashlight->removeDarkOverlay(); }
    [[nodiscard]] bool hasDarkOverlay() const { return m_flashlight->hasDarkOverlay(); }
    /// A drag with the flashlight on is in progress: the hole spans from the press point to the pointer.
    [[nodiscard]] bool selectiveFlashlight() const { return m_selectiveFlashlightFlag; }
    void setSelectiveFlashlightFlag(bool on) { m_selectiveFlashlightFlag = on; }
    void updateFlashlight() { m_flashlight->updateFlashlight(); }
    void updateFlashlightIfNeeded() { m_flashlight->updateFlashlightIfNeeded(); }
    void saveAndUpdateFlashlight() { m_flashlight->saveAndUpdateFlashlight(); }
    bool increaseFlashlightThickness() { return m_flashlight->increaseFlashlightThickness(); }
    bool decreaseFlashlightThickness() { return m_flashlight->decreaseFlashlightThickness(); }
    [[nodiscard]] QPainterPath flashlightBezierPath(bool oval) const
    {
        return m_flashlight->flashlightBezierPath(oval);
    }
    void updateFlashlightColorIfNeeded() { m_flashlight->updateFlashlightColorIfNeeded(); }
    void showCircleAtPoint(QPointF p, QPointF q, bool animated) { m_flashlight->showCircleAtPoint(p, q, animated); }
    void simulateUpdateFlashlightWithPoint(QPointF point) { m_flashlight->simulateUpdateFlashlightWithPoint(point); }
    void setUpGestureMonitors() { m_gestures->setUpGestureMonitors(); }
    void setUpGestureMonitorsIfNeeded() { m_gestures->setUpGestureMonitorsIfNeeded(); }
    void removeGestureMonitorsIfNeeded() { m_gestures->removeGestureMonitorsIfNeeded(); }
    [[nodiscard]] bool hasGestureMonitors() const { return m_gestures->hasGestureMonitors(); }
    void handleGesture(const platform::Event &event) { m_gestures->handleGesture(event); }
    [[nodiscard]] const platform::LayerPtr &darkBack() const { return m_flashlight->darkBack(); }
    [[nodiscard]] const std::shared_ptr<platform::ShapeLayer> &circleLayer() const
    {
        return m_flashlight->circleLayer();
    }
    [[nodiscard]] const platform::LayerPtr &featherLayer() const { return m_flashlight->featherLayer(); }
    [[nodiscard]] QRectF circleRect() const { return m_circleRect; }
    [[nodiscard]] QPointF circlePoint() const { return m_circlePoint; }
    [[nodiscard]] bool cursorHidden() const { return m_cursorHidden; }
    [[nodiscard]] bool magnifyToggleFlag() const { return m_magnifyToggleFlag; }
    /// What the canvas shows above its own layer (magnifier glass of method 2, shade, feather) and below its
    /// drawings (whiteboard, frozen back, magnifier glass of method 0), bottom first.
    [[nodiscard]] const platform::LayerPtr &overlayRoot() const { return m_overlayRoot; }
    [[nodiscard]] const platform::LayerPtr &backRoot() const { return m_backRoot; }

    // ---- Magnifier (Magnifier) ----
    [[nodiscard]] bool shouldUseMagnify() const { return m_magnifier->shouldUseMagnify(); }
    void makeMagnifyLayerIfNeeded() { m_magnifier->makeMagnifyLayerIfNeeded(); }
    void insertMagnifyLayerDependingOnMethod() { m_magnifier->insertMagnifyLayerDependingOnMethod(); }
    void magnifyModeChanged() { m_magnifier->magnifyModeChanged(); }
    void updateMagnifyIfNeeded() { m_magnifier->updateMagnifyIfNeeded(); }
    void removeMagnifyLayerIfNeeded() { m_magnifier->removeMagnifyLayerIfNeeded(); }
    void removeMagnifyLayer() { m_magnifier->removeMagnifyLayer(); }
    [[nodiscard]] bool hasMagnifyG() const { return m_magnifier->hasMagnifyG(); }
    [[nodiscard]] bool hasMagnifyGWithWidnow() const { return m_magnifier->hasMagnifyGWithWidnow(); }
    bool toggle2xMagnifying() { return m_magnifier->toggle2xMagnifying(); }
    [[nodiscard]] const platform::LayerPtr &magLayer() const { return m_magnifier->magLayer(); }
    [[nodiscard]] const platform::LayerPtr &magnifyGlassLayer() const { return m_magnifier->magnifyGlassLayer(); }
    [[nodiscard]] MRKOMagnifyG *magnifyG() const { return m_magnifier->magnifyG(); }

    // ---- Whiteboard (Whiteboard) ----
    [[nodiscard]] QRectF whiteBackCloseButtonRect() const { return m_whiteboard->whiteBackCloseButtonRect(); }
    [[nodiscard]] QRectF whiteBackMenuRect() const { return m_whiteboard->whiteBackMenuRect(); }
    [[nodiscard]] QRectF whiteBackOptionsRect() const { return m_whiteboard->whiteBackOptionsRect(); }
    void whiteBackSemiTransparent() { m_whiteboard->whiteBackSemiTransparent(); }
    void whiteBackFullOpaque() { m_whiteboard->whiteBackFullOpaque(); }
    [[nodiscard]] bool whiteboardIsHidden() const { return m_whiteboard->whiteboardIsHidden(); }
    void enableWhiteboard() { m_whiteboard->enableWhiteboard(); }
    void disableWhiteboard() { m_whiteboard->disableWhiteboard(); }
    [[nodiscard]] qint64 whiteboardLayout() const { return m_whiteboard->whiteboardLayout(); }
    void updateWhiteboardSettings() { m_whiteboard->updateWhiteboardSettings(); }
    void makeWhiteBack() { m_whiteboard->makeWhiteBack(); }
    void removeWhiteBack() { m_whiteboard->removeWhiteBack(); }
    [[nodiscard]] bool hasWhiteBack() const { return m_whiteboard->hasWhiteBack(); }
    [[nodiscard]] QRectF whiteBackFrame() const { return m_whiteboard->whiteBackFrame(); }
    void updateWhiteBackFrame() { m_whiteboard->updateWhiteBackFrame(); }
    void updateWhiteBackColor() { m_whiteboard->updateWhiteBackColor(); }
    void updateWhiteBackLayout() { m_whiteboard->updateWhiteBackLayout(); }
    void whiteBoardLayoutSelected(qint64 tag) { m_whiteboard->whiteBoardLayoutSelected(tag); }
    void hideWhiteBoardSelected() { m_whiteboard->hideWhiteBoardSelected(); }
    void showAllWhiteBoards() { m_whiteboard->showAllWhiteBoards(); }
    void whiteBoardColorSelected(qint64 tag) { m_whiteboard->whiteBoardColorSelected(tag); }
    void makeFrozenBack() { m_whiteboard->makeFrozenBack(); }
    void removeFrozenBack() { m_whiteboard->removeFrozenBack(); }
    [[nodiscard]] bool hasFrozenBack() const { return m_whiteboard->hasFrozenBack(); }
    [[nodiscard]] const platform::LayerPtr &whiteBack() const { return m_whiteboard->whiteBack(); }
    [[nodiscard]] MRKOWhiteBackController *wbController() const { return m_whiteboard->wbController(); }
    [[nodiscard]] const platform::LayerPtr &frozenBack() const { return m_whiteboard->frozenBack(); }
    bool whiteboardButtonsTakePress(QPointF point) { return m_whiteboard->whiteboardButtonsTakePress(point); }
    [[nodiscard]] inkora::CaptureDisplay captureDisplay() const { return m_whiteboard->captureDisplay(); }

    // ---- Tracking areas and canvas menus (CanvasTracking) ----
    void updateTrackingAreas() { m_tracking->updateTrackingAreas(); }
    void updateWhiteBackTrackingAreas() { m_tracking->updateWhiteBackTrackingAreas(); }
    [[nodiscard]] const platform::TrackingAreas &trackingAreas() const { return m_trackingAreas; }
    [[nodiscard]] bool isMouseIn() const { return m_tracking->isMouseIn(); }
    virtual void mouseEntered(const platform::Event &event) { m_tracking->mouseEntered(event); }
    virtual void mouseExited(const platform::Event &event) { m_tracking->mouseExited(event); }
    void showMenuWithCustomFrame(const QRectF &frame) { m_tracking->showMenuWithCustomFrame(frame); }
    [[nodiscard]] bool pressIsOnStatusBarButton(const platform::Event &press) const
    {
        return m_tracking->pressIsOnStatusBarButton(press);
    }
    void showWhiteboardMenuWithCustomFrame(const QRectF &frame)
    {
        m_tracking->showWhiteboardMenuWithCustomFrame(frame);
    }
    // ---- end of flashlight, magnifier and whiteboard ----

    // --- Hit testing, hover and rubber band (CanvasSelection) ---
    [[nodiscard]] platform::LayerPtr selectedLayerWithPoint(QPointF point)
    {
        return m_selection->selectedLayerWithPoint(point);
    }
    [[nodiscard]] platform::LayerPtr selectedLayerWithPointInLayer(QPointF point, const platform::LayerPtr &container)
    {
        return m_selection->selectedLayerWithPointInLayer(point, container);
    }
    void selectWithEvent(const platform::Event &event) { m_selection->selectWithEvent(event); }
    void selectObjectForAction(quint64 action) { m_selection->selectObjectForAction(action); }
    void updateSelection() { m_selection->updateSelection(); }
    void deselectObject() { m_selection->deselectObject(); }
    void resetSelectionLayer() { m_selection->resetSelectionLayer(); }
    static double prepareLayerForSelection(platform::Layer &layer)
    {
        return inkora::CanvasSelection::prepareLayerForSelection(layer);
    }
    static void selectLayersAnimated(const std::vector<platform::LayerPtr> &layers, bool animated)
    {
        inkora::CanvasSelection::selectLayersAnimated(layers, animated);
    }
    static void deselectLayersAnimated(const std::vector<platform::LayerPtr> &layers, bool animated)
    {
        inkora::CanvasSelection::deselectLayersAnimated(layers, animated);
    }
    [[nodiscard]] bool hasSelection() const { return m_selectedLayer != nullptr; }
    [[nodiscard]] const platform::LayerPtr &selectedLayer() const { return m_selectedLayer; }
    void selectingWithEvent(const platform::Event &event, QPointF actualPoint, quint64 action)
    {
        m_selection->selectingWithEvent(event, actualPoint, action);
    }
    [[nodiscard]] static QRectF rectWithPoint1Point2(QPointF point1, QPointF point2)
    {
        return inkora::CanvasSelection::rectWithPoint1Point2(point1, point2);
    }
    [[nodiscard]] std::vector<platform::LayerPtr> selectedLayersWithRect(const QRectF &rect) const
    {
        return m_selection->selectedLayersWithRect(rect);
    }
    /// Bottom first, by the drawing list; drawings not in it last.
    [[nodiscard]] std::vector<platform::LayerPtr>
    sortedLayersArrayAscending(const std::vector<platform::LayerPtr> &layers) const
    {
        return m_selection->sortedLayersArrayAscending(layers);
    }
    static void removeSelectionOverlayAnimated(const platform::LayerPtr &overlay)
    {
        inkora::CanvasSelection::removeSelectionOverlayAnimated(overlay);
    }
    void selectAllLayers() { m_selection->selectAllLayers(); }
    void prepareMultipleSelectionWithAction(quint64 action) { m_selection->prepareMultipleSelectionWithAction(action); }
    void makeSelectionBoundingBoxForLayers(const std::vector<platform::LayerPtr> &layers)
    {
        m_selection->makeSelectionBoundingBoxForLayers(layers);
    }
    void makeSelectionBoundingBoxWithRect(const QRectF &rect) { m_selection->makeSelectionBoundingBoxWithRect(rect); }
    [[nodiscard]] static bool hasMultipleMove() { return inkora::CanvasSelection::hasMultipleMove(); }
    [[nodiscard]] const platform::LayerPtr &timersContainer() { return m_text->timersContainer(); }
    [[nodiscard]] static bool isTimerInactive(const platform::Layer &layer)
    {
        return inkora::CanvasText::isTimerInactive(layer);
    }

    // --- Static selection (StaticSelection) ---
    [[nodiscard]] platform::LayerPtr staticSelectionLayer() const { return m_staticSelectionLayer.lock(); }
    [[nodiscard]] bool hasStaticSelectionLayer() const { return staticSelectionLayer() != nullptr; }
    void setStaticSelectionLayer(const platform::LayerPtr &layer) { m_staticSelection->setStaticSelectionLayer(layer); }
    void removeStaticSelectionIfNeeded() { m_staticSelection->removeStaticSelectionIfNeeded(); }
    bool tryToMakeStaticSelection() { return m_staticSelection->tryToMakeStaticSelection(); }
    [[nodiscard]] platform::LayerPtr staticSelectionBoundingBox() const { return m_staticSelectionBoundingBox.lock(); }
    void setStaticSelectionBoundingBox(const platform::LayerPtr &box)
    {
        m_staticSelection->setStaticSelectionBoundingBox(box);
    }
    [[nodiscard]] MRKOSelectedLayerControls *selectedLayerControls() const { return m_selectedLayerControls.get(); }
    void setSelectedLayerControls(std::unique_ptr<MRKOSelectedLayerControls> controls);
    void updateStaticSelectionUIIfNeeded() { m_staticSelection->updateStaticSelectionUIIfNeeded(); }
    void openColorPopoverForStaticSelection() { m_staticSelection->openColorPopoverForStaticSelection(); }
    void prepareColorPopoverForStaticSelection() { m_staticSelection->prepareColorPopoverForStaticSelection(); }
    void makeSelectedLayerContentUndoIfNeeded() { m_staticSelection->makeSelectedLayerContentUndoIfNeeded(); }
    bool moveStaticSelectionLayerUp() { return m_staticSelection->moveStaticSelectionLayerUp(); }
    bool moveStaticSelectionLayerDown() { return m_staticSelection->moveStaticSelectionLayerDown(); }
    bool moveStaticSelectionLayerFront() { return m_staticSelection->moveStaticSelectionLayerFront(); }
    bool moveStaticSelectionLayerBack() { return m_staticSelection->moveStaticSelectionLayerBack(); }
    [[nodiscard]] platform::LayerPtr staticSelectionOrEditedTextLayer() const
    {
        return m_staticSelection->staticSelectionOrEditedTextLayer();
    }

    // --- Eraser and scissors (Eraser) ---
    void eraserWithEvent(const platform::Event &event) { m_eraser->eraserWithEvent(event); }
    [[nodiscard]] static bool shouldFilterLayersForEraser() { return inkora::Eraser::shouldFilterLayersForEraser(); }
    void performEraserSizeChangeWithEvent(const platform::Event &event)
    {
        m_eraser->performEraserSizeChangeWithEvent(event);
    }
    static void saveEraserSize() { inkora::Eraser::saveEraserSize(); }
    void handleDeleteLayerWithEvent(const platform::LayerPtr &layer, const platform::Event &event)
    {
        m_eraser->handleDeleteLayerWithEvent(layer, event);
    }
    void removeSelectedLayerWithEvent(const platform::Event &event) { m_eraser->removeSelectedLayerWithEvent(event); }

    // --- Moving, copying and the multiple move (CanvasMove) ---
    void handleMoveLayerWithEventCopy(const platform::LayerPtr &layer, const platform::Event &event, bool copy)
    {
        m_move->handleMoveLayerWithEventCopy(layer, event, copy);
    }
    void handleMoveCopyLayerWithEvent(const platform::LayerPtr &layer, const platform::Event &event)
    {
        m_move->handleMoveCopyLayerWithEvent(layer, event);
    }
    void setFrameToLayer(const QRectF &frame, const platform::LayerPtr &layer)
    {
        m_move->setFrameToLayer(frame, layer);
    }
    void undoMoveLayerToOrigin(const platform::LayerPtr &layer, QPointF origin)
    {
        m_move->undoMoveLayerToOrigin(layer, origin);
    }
    void moveMultipleLayersWithEvent(const platform::Event &event) { m_move->moveMultipleLayersWithEvent(event); }
    void finalizeMultipleMove() { m_move->finalizeMultipleMove(); }
    void undoMultipleMoveLayersToOrigins(const std::vector<platform::LayerPtr> &layers,
                                         const std::vector<QPointF> &origins)
    {
        m_move->undoMultipleMoveLayersToOrigins(layers, origins);
    }
    static bool cancelMultipleMoveIfNeeded() { return inkora::CanvasMove::cancelMultipleMoveIfNeeded(); }
    static void resetMultipleMoveExtras() { inkora::CanvasMove::resetMultipleMoveExtras(); }
    [[nodiscard]] static bool canGlueLayers() { return inkora::CanvasMove::canGlueLayers(); }
    static bool createGlueLayer() { return inkora::CanvasMove::createGlueLayer(); }
    bool glueLayersOutOfMultipleMove() { return m_move->glueLayersOutOfMultipleMove(); }
    [[nodiscard]] size_t indexOfLayer(const platform::Layer *layer) const { return m_move->indexOfLayer(layer); }

    // --- Action cursor (ActionCursor) ---
    [[nodiscard]] static bool penEraserFlag() { return inkora::ActionCursor::penEraserFlag(); }
    void updateCursorForAction(quint64 action) { m_actionCursor->updateCursorForAction(action); }
    void updateWorkingCursorIfNeeded() { m_actionCursor->updateWorkingCursorIfNeeded(); }
    void updateCursorRectsAndTracking() { m_actionCursor->updateCursorRectsAndTracking(); }
    void pushOpenHandIfNeeded() { m_actionCursor->pushOpenHandIfNeeded(); }
    void supressOpenHandIfNeeded() { m_actionCursor->supressOpenHandIfNeeded(); }
    // --- end of selection ---

protected:
    virtual void performFontSizeChangeWithEvent(const platform::Event &event)
    {
        m_text->performFontSizeChangeWithEvent(event);
    }
    virtual void makeTextOrBadgeByClick() { m_text->makeTextOrBadgeByClick(); }
    virtual bool shouldAppearTextViewWithPoint(QPointF point) { return m_text->shouldAppearTextViewWithPoint(point); }
    virtual void drawTextToCache() { m_text->drawTextToCache(); }
    bool finalizeTextLayerByClick() { return m_text->finalizeTextLayerByClick(); }
    virtual void invokeExtraAction(quint64 action) { m_circleMenus->invokeExtraAction(action); }
    virtual void changeToolForced(quint64 toolType, bool forced) { m_circleMenus->changeToolForced(toolType, forced); }
    virtual void colorByShortCutWithColorHueIndex(quint64 index)
    {
        m_circleMenus->colorByShortCutWithColorHueIndex(index);
    }
    [[nodiscard]] virtual std::unique_ptr<MRKOCircleMenuProtocol> makeCircleMenu(const QRectF &frame, bool swatches)
    {
        return m_circleMenus->makeCircleMenu(frame, swatches);
    }

    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override { m_painter->paintEvent(*event); }
    /// Whether what the canvas repaints comes cleared from the backing store, so that painting need not clear it.
    [[nodiscard]] bool backingStoreComesCleared() const { return m_painter->backingStoreComesCleared(); }
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void drawLayerInContext(platform::Layer &layer, QPainter &painter) override;

private:
    friend class inkora::PointerLoop; // a press works on the stroke state directly
    // Helpers that each hold one concern of the canvas and work on its stroke and layer state.
    friend class inkora::CanvasMove;
    friend class inkora::CanvasSelection;
    friend class inkora::CanvasShapes;
    friend class inkora::StaticSelection;
    friend class inkora::CanvasText;
    friend class MRKOPillHandlesView; // a text's size handle changes its font as a scroll would

    void installViewLayer(platform::LayerPtr layer);
    /// Once drawing has been idle: the cleared cache's pages and the repaint's spare buffers go back.
    void releaseIdleMemory();
    void makeBallLayer() { m_pointerBall->makeBallLayer(); }
    [[nodiscard]] bool textViewFrameContainsPointer() const { return m_text->textViewFrameContainsPointer(); }
    [[nodiscard]] platform::LayerPtr editedTextLayerHere() const { return m_text->editedTextLayerHere(); }
    void applyColorsToEditedText(const inkora::SrgbColor &color1, const inkora::SrgbColor &color2, bool registerUndo)
    {
        m_text->applyColorsToEditedText(color1, color2, registerUndo);
    }
    void dispatchEvent(const platform::Event &event);
    /// Converts, then posts or dispatches a Qt input event the canvas takes; false for one left to QWidget.
    bool handleInputEvent(QEvent *event);
    /// Hands an event to the canvas once the input before it is handled, unless the canvas is hidden by then.
    [[nodiscard]] std::function<void(const platform::Event &)> laterDelivery();
    /// Cuts the stroke in progress out of the cache into a new layer; null when nothing was drawn.
    platform::LayerPtr layerCutFromCache(bool finishing = false) { return m_movedStroke->layerCutFromCache(finishing); }
    void makeLayerOrder() { m_undo->makeLayerOrder(); }
    void registerCanvasUndo(const QString &name, std::function<void()> action)
    {
        m_undo->registerCanvasUndo(name, std::move(action));
    }
    void addMovedDrawing(const platform::LayerPtr &layer) { m_move->addMovedDrawing(layer); }
    [[nodiscard]] double backingScale() const;
    [[nodiscard]] bool isCurrentRectHasSize() const;
    [[nodiscard]] bool flashlightShown() const { return hasDarkOverlay(); }
    [[nodiscard]] QRect widgetRectForRect(const QRectF &rect) const;
    /// What a root layer reports changed: repainted, and its animations ticked while they run.
    void rootAreaChanged(const QRectF &rect);

    // Pointer and stroke geometry (view points)
    QPointF m_point0, m_point1, m_point2, m_point3; // the last four pointer positions, oldest first
    QPointF m_mouseDownPoint;
    std::array<QPointF, 5> m_pointBatch{};
    qint64 m_pointIndex = 0;
    bool m_hasInitialBrushSegment = false;
    QRectF m_currentRect;  // the area the stroke in progress touched
    QRectF m_prevRendRect; // the area rendered last
    double m_maxDragBrushSize = 2;
    std::vector<QPointF> m_discardedPoints; // set aside by the pointer-rate limit
    platform::Path m_sharedPath;            // centre line of the stroke in progress
    std::shared_ptr<MRKOPill> m_workingPill;
    std::shared_ptr<MRKOTextPill> m_workingTextPill;
    std::optional<inkora::AttributedString> m_currentString; // the text box of a text drag
    bool m_textHasEdited = false;
    quint64 m_drawnToolType = 0;

    // Colour and size
    double m_brushSize = 10; // points
    quint64 m_thickness = 0;
    inkora::SrgbColor m_hueColor, m_prevHueColor, m_hueFirstColor;
    double m_mouseDownHue = 0;
    qint64 m_colorType = 0;
    qint64 m_dissolveMode = 0;
    quint64 m_auxAction = 0;
    quint64 m_quickAuxAction = 0;
    quint64 m_currentToolType = 0;
    quint64 m_toolType = 0;

    // Cache
    std::unique_ptr<inkora::StrokeCache> m_cache;
    QRectF m_contextRect; // what the cache covers, view points
    platform::ImagePtr m_croppedChunk;
    QRectF m_croppedChunkRect;
    bool m_viewLiesOverDrawings = false; // while painted over drawings: the cache goes over them, not in their place
    // After m_cache: it goes first, with its pending release.
    inkora::IdleMemoryRelease m_idleRelease{[this] { releaseIdleMemory(); }};
    platform::RepaintPacer m_repaints{*this}; // one paint per display frame while samples come faster
    double m_displayScale = 1;

    // Layers
    platform::LayerPtr m_viewLayer;
    MRKODrawBaseLayer *m_drawBaseLayer = nullptr; // not owned; the view layer when the base layer is in use
    platform::LayerPtr m_drawingsRoot; // holds the container, and a fading image of cleared drawings below it
    platform::LayerPtr m_layersContainer;
    std::unique_ptr<MRKOLayerOrder> m_layerOrder; // the finished drawings in z-order; made with the container
    std::vector<platform::LayerPtr> m_layersToFade;
    std::unique_ptr<platform::AnimationTicker> m_animationTicker; // the animations of every root layer

    // Pointer loop state
    // Where the press or drag being handled put the pointer: asking the window system costs a round trip per sample,
    // and a program running behind would read where the pointer went on to.
    std::optional<QPointF> m_dragPointer;
    bool m_isMouseDraggedEnough = false;
    bool m_moveFlag = false;
    bool m_straighten = false;
    bool m_filled = false;
    bool m_shftPressed = false;
    bool m_ctrlPressed = false;
    bool m_isEraser = false;
    bool m_selectiveFlashlightFlag = false;
    bool m_fullScreenDazadUdizByShortcut = false;
    double m_shftPressingTime = 0; // media time
    double m_ctrlPressingTime = 0;
    bool m_drawingInProgress = false;
    bool m_screenDisabled = false;

    // Flashlight, magnifier, whiteboard (view points)
    platform::LayerPtr m_backRoot;    // below the drawings
    platform::LayerPtr m_overlayRoot; // above the canvas's own layer
    QPointF m_circlePoint;
    QRectF m_circleRect;
    bool m_cursorHidden = false;
    bool m_magnifyToggleFlag = false;
    std::unique_ptr<MRKOLowerThird> m_lowerThird;
    platform::TrackingAreas m_trackingAreas;

    // Selection
    platform::LayerPtr m_selectedLayer; // under the pointer, highlighted for the next click
    std::weak_ptr<platform::Layer> m_staticSelectionLayer;
    std::weak_ptr<platform::Layer> m_staticSelectionBoundingBox;
    std::unique_ptr<MRKOSelectedLayerControls> m_selectedLayerControls;
    double m_colorEventDate = -1e300;         // media time of the last colour change of a text or selected drawing
    const void *m_colorEventTarget = nullptr; // identity only: the text or drawing that change went to

    // The canvas's concerns, each in a helper of its own.
    std::unique_ptr<inkora::CanvasText> m_text = std::make_unique<inkora::CanvasText>(*this);
    std::unique_ptr<inkora::CanvasMove> m_move = std::make_unique<inkora::CanvasMove>(*this);
    std::unique_ptr<inkora::CanvasSelection> m_selection = std::make_unique<inkora::CanvasSelection>(*this);
    std::unique_ptr<inkora::CanvasShapes> m_shapes = std::make_unique<inkora::CanvasShapes>(*this);
    std::unique_ptr<inkora::StaticSelection> m_staticSelection = std::make_unique<inkora::StaticSelection>(*this);

    qint64 m_index = 0;
    bool m_isArrowShowing = false; // shape previews
    bool m_showEllipse = false;
    MRKOWindowController *m_windowController = nullptr; // not owned; owns the window that owns this canvas
    std::unique_ptr<platform::EventQueue::UncompressedInput> m_uncompressedInput; // while shown
    std::unique_ptr<platform::DragMotion::View> m_dragMotion;                     // while shown, where offered

    // Helpers, each with one concern of the canvas; they work on its state as a press does.
    friend class inkora::DrawingFinisher;
    std::unique_ptr<inkora::DrawingFinisher> m_finishing = std::make_unique<inkora::DrawingFinisher>(*this);
    friend class inkora::CanvasUndo;
    std::unique_ptr<inkora::CanvasUndo> m_undo = std::make_unique<inkora::CanvasUndo>(*this);
    friend class inkora::Whiteboard;
    std::unique_ptr<inkora::Whiteboard> m_whiteboard = std::make_unique<inkora::Whiteboard>(*this);
    friend class inkora::Eraser;
    std::unique_ptr<inkora::Eraser> m_eraser = std::make_unique<inkora::Eraser>(*this);
    friend class inkora::CircleMenus;
    std::unique_ptr<inkora::CircleMenus> m_circleMenus = std::make_unique<inkora::CircleMenus>(*this);
    friend class inkora::CanvasSnapshots;
    std::unique_ptr<inkora::CanvasSnapshots> m_snapshots = std::make_unique<inkora::CanvasSnapshots>(*this);
    friend class inkora::CanvasColors;
    std::unique_ptr<inkora::CanvasColors> m_colors = std::make_unique<inkora::CanvasColors>(*this);
    friend class inkora::PointerBall;
    std::unique_ptr<inkora::PointerBall> m_pointerBall = std::make_unique<inkora::PointerBall>(*this);
    friend class inkora::RemotePointer;
    std::unique_ptr<inkora::RemotePointer> m_remotePointer = std::make_unique<inkora::RemotePointer>(*this);
    friend class inkora::Flashlight;
    std::unique_ptr<inkora::Flashlight> m_flashlight = std::make_unique<inkora::Flashlight>(*this);
    friend class inkora::GestureMonitors;
    std::unique_ptr<inkora::GestureMonitors> m_gestures = std::make_unique<inkora::GestureMonitors>(*this);
    friend class inkora::ActionCursor;
    std::unique_ptr<inkora::ActionCursor> m_actionCursor = std::make_unique<inkora::ActionCursor>(*this);
    friend class inkora::CanvasTracking;
    std::unique_ptr<inkora::CanvasTracking> m_tracking = std::make_unique<inkora::CanvasTracking>(*this);
    friend class inkora::Magnifier;
    std::unique_ptr<inkora::Magnifier> m_magnifier = std::make_unique<inkora::Magnifier>(*this);
    friend class inkora::StrokeRenderer;
    std::unique_ptr<inkora::StrokeRenderer> m_renderer = std::make_unique<inkora::StrokeRenderer>(*this);
    friend class inkora::QuickArrowOverlay;
    std::unique_ptr<inkora::QuickArrowOverlay> m_arrowHead = std::make_unique<inkora::QuickArrowOverlay>(*this);
    friend class inkora::MovedStroke;
    std::unique_ptr<inkora::MovedStroke> m_movedStroke = std::make_unique<inkora::MovedStroke>(*this);
    friend class inkora::CanvasPainter;
    std::unique_ptr<inkora::CanvasPainter> m_painter = std::make_unique<inkora::CanvasPainter>(*this);
    // A stroke's frames straight to the window; the pacer hands it its frames.
    std::unique_ptr<inkora::DirectFrames> m_directFrames =
        std::make_unique<inkora::DirectFrames>(*this, [this](QPainter &p, const QRegion &region, const QTransform &t) {
            m_painter->paintFrame(p, region, t);
        });
    // End of the helpers.
};
