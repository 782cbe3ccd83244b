#pragma once

#include "foundation/SrgbColor.h"
#include "objects/MRKOLowerThirdDelegate.h"
#include "objects/MRKOTextView.h"
#include "platform/DragMotion.h"
#include "platform/Event.h"
#include "platform/EventQueue.h"
#include "platform/Layer.h"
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
class MRKODrawBaseLayer;
class MRKODrawMan;
class MRKOEraserRingLayer;
class MRKOMagnifyG;
class MRKOPill;
class MRKOSelectedLayerControls;
class MRKOSnapshot;
class MRKOTextPill;
class MRKOWhiteBackController;
class MRKOWindowController;
namespace platform {
class BitmapContext;
class Path;
class ShapeLayer;
} // namespace platform
namespace inkora {
class ActionCursor;
class CanvasColors;
class CanvasMove;
class CanvasPainter;
class CanvasSelection;
class CanvasShapes;
class CanvasSnapshots;
class CanvasText;
class CanvasTracking;
class CanvasUndo;
class CircleMenus;
class DirectFrames;
class DrawingFinisher;
class Eraser;
class Flashlight;
class GestureMonitors;
class IdleMemoryRelease;
class Magnifier;
class MovedStroke;
class PointerBall;
class QuickArrowOverlay;
class RemotePointer;
class StaticSelection;
class StrokeRenderer;
class Whiteboard;
struct CanvasLayers;
struct CaptureDisplay;
struct StrokeState;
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
    static void removeTextViewAndUndoActionsIfNeeded();
    static void endTextEditingIfNeeded();
    [[nodiscard]] static bool isTextEditing();
    [[nodiscard]] static MRKOTextView *commonTextView();
    static void cleanUpTextViewUndoActions();
    static void becomeTextViewAsFirstResponder();
    [[nodiscard]] static bool shouldRegisterUndoForAddLayerAction();

    // ---- Text, badges and timers (CanvasText) ----
    void forceStartTextTyping();
    void showEmojiAndSymbols();
    void showTextBadgeWithString(const QString &string);
    void makeTextViewWithLayer(const platform::LayerPtr &layer);
    void updateTextAddEmoji(bool addEmoji);
    void revertCurrentTextPillToLayer();
    void concludeTextEditing();
    void removeTimersContainerIfNeeded();
    void removeTimersContainer();
    platform::LayerPtr timerLayerIfNeeded();
    void makeTextPillUndoIfNeededWithTextLayer(const platform::LayerPtr &layer);
    void undoTextPillForLayer(const std::shared_ptr<MRKOTextPill> &pill, const platform::LayerPtr &layer);
    void performTextColorChangeWithEvent(const platform::Event &event);
    void clearCanvasExclusion();
    void clearCanvasExclusionAuxillary();
    [[nodiscard]] bool textHasEdited() const;
    // MRKOTextViewClient
    void textDidChange() override;
    void textDidEndEditing() override;
    void textViewDidChangeSelection() override;
    [[nodiscard]] QRectF textViewClientBounds() const override;
    void textViewMenuDidClose() override;
    void textViewDidChangeColors() override;

    // Set-up
    void setUpView();
    void setUpLayer();
    void makeDrawBaseLayerIfNeeded();
    void updateDrawBaseLayerOrMakeBackingLayer();
    void viewWillMoveToSuperview(QWidget *superview);
    void enableOverallShadow();
    void disableOverallShadow();
    /// Takes the window's backing scale; a new one remakes the cache.
    void viewDidChangeBackingProperties();
    void updateFrameIfNeededWithNewFrame(const QRectF &frame);
    void drawViewDidAppear();
    /// Makes the canvas's lower third on first use and plays it unless it is showing (in MRKODraw.cpp).
    void showLowerThird();
    /// The lower third's show has ended (or null: end it now): it is cleaned up and dropped.
    void lowerThirdAnimationDidFinished(MRKOLowerThird *lowerThird) override;
    [[nodiscard]] MRKOLowerThird *lowerThird() const;
    /// Before quitting: the canvas's window goes away, the block runs and the pressure smoother stops.
    void cleanUpMonitorsAndQuit(const std::function<void()> &block);
    void dispatchDummyDrawAfterDelay();

    [[nodiscard]] QRectF bounds() const;
    [[nodiscard]] double displayScale() const;
    /// Whether this is a plain canvas, not a subclass.
    [[nodiscard]] bool isMainClass() const;
    /// This canvas when it is a demo canvas (the welcome page's or the quick tour's), else null.
    [[nodiscard]] virtual MRKODrawMan *drawMan();
    [[nodiscard]] qint64 index() const;
    void setIndex(qint64 index);
    [[nodiscard]] MRKOWindowController *windowController() const;
    void setWindowController(MRKOWindowController *controller);
    /// With a window controller: its tool-panel frame, the shared hue and the flashlight radius go to the settings.
    void saveSettingsIfNeeded();

    // Tool state
    [[nodiscard]] quint64 thickness() const;
    void setThickness(quint64 thickness);
    [[nodiscard]] double brushSize() const;
    [[nodiscard]] qint64 colorType() const;
    void setColorType(qint64 colorType);
    [[nodiscard]] qint64 dissolveMode() const;
    void setDissolveMode(qint64 mode);
    [[nodiscard]] quint64 auxAction() const;
    void setAuxAction(quint64 action);
    [[nodiscard]] quint64 quickAuxAction() const;
    void setQuickAuxAction(quint64 action);
    [[nodiscard]] quint64 currentToolType() const;
    /// The tool drawing uses.
    [[nodiscard]] quint64 toolType() const;
    void setToolType(quint64 toolType);
    [[nodiscard]] bool drawingInProgress() const;
    void setDrawingInProgress(bool inProgress);
    [[nodiscard]] bool needsEraserRings() const;
    /// Hue step per unit of pointer speed: 0.0025 for the brush, 0.005 for other tools.
    [[nodiscard]] double hueFactor() const;
    [[nodiscard]] bool toolTypeIsBrush() const;

    // Layers
    /// The canvas's own layer: the base layer when one is in use. Its content is drawRect's.
    [[nodiscard]] platform::Layer &viewLayer() const;
    [[nodiscard]] MRKODrawBaseLayer *drawBaseLayer() const;
    /// The finished drawings; made when the canvas first moves into a superview.
    [[nodiscard]] const platform::LayerPtr &layersContainer() const;

    // Stroke cache
    void createNewContext();
    void releaseContextAndCacheImageIfNeeded();
    void clearContextWithCurrentRectShouldDisplay(bool display);
    [[nodiscard]] QRectF bitmapContextRect() const;
    [[nodiscard]] QRectF currentCacheContextRect() const;
    /// Null when the cache could not be made.
    [[nodiscard]] platform::BitmapContext *currentCacheContext() const;
    /// The prepared chunk's pixels as one image; null when none is prepared.
    [[nodiscard]] QImage currentCroppedImage() const;
    [[nodiscard]] QRectF currentCroppedDrawRect() const;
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
    [[nodiscard]] const std::shared_ptr<MRKOBallLayer> &ballLayer() const;
    [[nodiscard]] const std::shared_ptr<MRKOEraserRingLayer> &eraserRingLayer() const;
    virtual void updateColorBall();
    virtual void colorBallNeedUpdate();
    void updateColorBallPosition();
    void updateColorBallThickness();
    void updateColorBallColor();
    virtual void setBallPosition(QPointF point);
    [[nodiscard]] bool ballIsHidden() const;
    [[nodiscard]] bool shouldShowColorBall() const;
    virtual bool showBall();
    virtual bool showBallIfNeeded();
    virtual void hideBall();
    bool showBigBallIfNeeded();
    void showBigBall();
    void hideBigBall();
    [[nodiscard]] bool bigBallIsOpaque() const;
    void updateBigBallIfNeeded();
    void makeEraserRingIfNeeded();

    // ---- Remote-pointer strokes (RemotePointer) ----
    virtual void simulateMouseDown();
    virtual void simulateMouseDragged();
    virtual void simulateMouseUp();
    void simulateUpdateColorBall();
    void drawADot();
    platform::LayerPtr dotRasterizedLayer();

    // ---- Click highlight (ClickHighlight) ----
    /// The mark "SplashMethod" chooses, where the pointer is now rather than where the event happened.
    virtual void blinkForEvent(const platform::Event &);
    void blinkForPoint(QPointF point);
    void blinkForPointCircle(QPointF point);

    // ---- Circle menus and the right button (CircleMenus) ----
    void rightMouseDown(const platform::Event &event);
    void rightMouseDragged(const platform::Event &event);
    virtual void rightMouseUp(const platform::Event &event);
    void invokeMouseDownExtraAction(quint64 action);
    void invokeOpenMenuAction();
    void invokeCircleMenuAction();
    void invokeCircleSwatchMenuAction();
    MRKOCircleMenuProtocol *circleMenu();
    MRKOCircleMenuProtocol *circleSwatchMenu();
    [[nodiscard]] MRKOCircleMenuProtocol *shownCircleMenu() const;
    void removeCircleMenuIfNeeded();
    void toolSelectedViaCircleMenu(MRKOCircleMenuProtocol &menu);
    void colorSwatchSelectedViaCircleMenu(MRKOCircleMenuProtocol &menu);
    [[nodiscard]] std::optional<QRectF> statusBarButton() const;
    void closeAllDrawable();
    // ---- end of the pointer's companions

    /// A location in the window (points, y up) in view points.
    [[nodiscard]] QPointF convertPointFromWindow(QPointF point) const;

    /// Runs a press: the nested loop until the button goes up, then the end of the stroke.
    virtual void mouseDown(const platform::Event &event);
    void mouseUp(const platform::Event &event);
    void mouseDragged(const platform::Event &event);
    virtual void mouseMoved(const platform::Event &event);
    /// Called for each drawn drag event of a press.
    virtual void mouseDraggedDuringDraw(const platform::Event &event);
    void drawingStart();
    void drawingEnd();
    /// Ends a running press as if the button went up.
    void stopDrawingByPostingMouseUp();
    [[nodiscard]] bool screenDisabled() const;
    void setScreenDisabled(bool disabled);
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
    void drawToCache();
    void cleanUpDrawnAreaAndResetInitialLocation();
    void collectNewPoint();
    void collectPointsForBrush();
    void collectPointToDiscardedArray();
    void collectPointAccordingFPSAction();
    void appendDiscardedPointsIfNeeded();
    void sortPointsBatch();
    void drawBrushV2ToCache();
    /// Draws the brush towards the point the rate limiter collected last without drawing it.
    void drawHeldBackBrushPoint();
    /// The simpler brush of the animated previews.
    void drawBrushToCache();

    // ---- Quick-arrow head (QuickArrowOverlay) ----
    [[nodiscard]] bool souldDrawArrowHead() const;
    void handleFlagChagedForBrush();
    void handleFlagChagedWhileMouseDown(const platform::Event &event);
    void updateArrowHeadStrokedPath(double width);
    void drawArrowOverlayInContext();
    void removeArrowOverlayIfNeeded();
    void removeArrowOverlayAndCleanUp();
    [[nodiscard]] const std::shared_ptr<platform::ShapeLayer> &arrowOverlay() const;

    // ---- A stroke moved while drawing (MovedStroke) ----
    /// Moves the stroke in progress out of the cache into a layer on the canvas's own layer.
    platform::LayerPtr makeMediumLayer();
    /// Renders such a layer back into the cache.
    void renderMediumLayer(const platform::LayerPtr &layer);
    [[nodiscard]] const platform::LayerPtr &moveClipping() const;

    virtual void finalizeDrawWithLayerOrNil(const platform::LayerPtr &layer);

    // ---- Finishing, freeze and fade, clearing (DrawingFinisher), layer order and undo (CanvasUndo)
    void addSublayerToContainerAllowAnim(const platform::LayerPtr &layer, bool allowAnim);
    void addSublayerToContainerAtIndex(const platform::LayerPtr &layer, size_t index);
    void repeatLayer(const platform::LayerPtr &layer);

    void fadeOutLayerFullCleanUp(const platform::LayerPtr &layer, bool fullCleanUp);
    void removeFadedLayerIfComplete(const platform::LayerPtr &layer);
    void animateLayersFade(const std::vector<platform::LayerPtr> &layers);
    [[nodiscard]] platform::LayerPtr compositeLayer(const std::vector<platform::LayerPtr> &layers);
    void makeCompositeAnimated(bool animated);
    void clearCanvas();
    void clearCanvasAuxillary();
    void forceClearCanvasAndCleanUpUndo();
    void removeAllTimersIfNeeded();
    void clearLayerContainerIfNeeded();
    void removeAllLayersFromLayerContainer();
    [[nodiscard]] bool shouldCancelClearAction();
    [[nodiscard]] bool hasLayers() const;
    [[nodiscard]] bool layerContainerHasLayers() const;
    [[nodiscard]] const platform::LayerPtr &drawingsContainer() const;
    [[nodiscard]] const std::vector<platform::LayerPtr> &layersToFade() const;

    [[nodiscard]] const std::vector<platform::LayerPtr> &layers() const;
    void undoAddLayerToIndex(const platform::LayerPtr &layer, size_t index);
    void undoRemoveLayer(const platform::LayerPtr &layer);
    void undoAddLayers(const std::vector<platform::LayerPtr> &layers);
    void undoRemoveLayers(const std::vector<platform::LayerPtr> &layers);
    void removeLayerFromCanvas(const platform::LayerPtr &layer);
    bool undoLayerUp(const platform::LayerPtr &layer);
    bool undoLayerDown(const platform::LayerPtr &layer);
    bool undoMoveLayerFromIndexToIndex(const platform::LayerPtr &layer, size_t from, size_t to);
    bool bringLayerFront(const platform::LayerPtr &layer);
    bool bringLayerBack(const platform::LayerPtr &layer);
    [[nodiscard]] bool layerCanMoveUp(const platform::Layer *layer) const;
    [[nodiscard]] bool layerCanMoveDown(const platform::Layer *layer) const;
    [[nodiscard]] bool redoFlag() const;
    void updateRedoFlag();
    void undoLayerContentWithCapsuleLayer(const platform::LayerPtr &target, const platform::LayerPtr &capsule);
    void undoGraphicPillForLayer(const std::shared_ptr<MRKOPill> &pill, const platform::LayerPtr &layer);
    /// Model and text of a drawing in progress, as the shape and text tools leave them for finishing.
    void setWorkingPill(std::shared_ptr<MRKOPill> pill);
    [[nodiscard]] const std::shared_ptr<MRKOPill> &workingPill() const;
    // ---- end of finishing

    // The stroke in progress, as the renderers and finishing read it
    [[nodiscard]] QRectF currentRect() const;
    [[nodiscard]] QRectF prevRendRect() const;
    [[nodiscard]] QPointF mouseDownPoint() const;
    [[nodiscard]] const std::array<QPointF, 5> &pointBatch() const;
    [[nodiscard]] qint64 pointIndex() const;
    [[nodiscard]] const std::vector<QPointF> &discardedPoints() const;
    [[nodiscard]] const platform::Path &sharedPath() const;
    [[nodiscard]] double maxDragBrushSize() const;
    [[nodiscard]] inkora::SrgbColor hueColor() const;
    [[nodiscard]] double mouseDownHue() const;
    [[nodiscard]] bool isMouseDraggedEnough() const;
    [[nodiscard]] bool straighten() const;
    [[nodiscard]] bool filled() const;

    // ---- Snapshots of the canvas (CanvasSnapshots) ----
    [[nodiscard]] std::vector<platform::LayerPtr> activeLayersCopy() const;
    [[nodiscard]] std::shared_ptr<MRKOSnapshot> semiSnapshot() const;
    [[nodiscard]] std::shared_ptr<MRKOSnapshot> currentSnapshot() const;
    [[nodiscard]] std::shared_ptr<MRKOSnapshot> snapshot();
    [[nodiscard]] std::shared_ptr<MRKOSnapshot> quickTourSnapshot() const;
    [[nodiscard]] std::shared_ptr<MRKOSnapshot> dazadUdiz();
    void loadSnapshot(const std::shared_ptr<MRKOSnapshot> &snapshot);
    void prepareUndoSnapshot();
    void undoSnapshot(const std::shared_ptr<MRKOSnapshot> &snapshot);
    void applySnapshot(const std::shared_ptr<MRKOSnapshot> &snapshot);
    void applyWhiteBoardFromSnapshotIfNeeded(const std::shared_ptr<MRKOSnapshot> &snapshot);
    void fillHolderWithLastLayer();
    static void disableShadowOnLayer(platform::Layer &layer);
    // ---- end of snapshots

    // ---- Colour application (CanvasColors) ----
    /// The two colours a drawing carries.
    using ColorPair = std::pair<inkora::SrgbColor, inkora::SrgbColor>;
    [[nodiscard]] static ColorPair rainbowPairWithHue(double hue);
    void applyHue(double hue);
    void applyColor(const inkora::SrgbColor &color);
    void applyTextColor(const inkora::SrgbColor &color);
    void applyTextColorForceCustom(const inkora::SrgbColor &color);
    void applySelectedLayerColor(const inkora::SrgbColor &color);
    void undoColor1Color2ForLayerInModeRegisterUndo(const inkora::SrgbColor &color1, const inkora::SrgbColor &color2,
                                                    const platform::LayerPtr &layer, qint64 colorType,
                                                    bool registerUndo);
    [[nodiscard]] inkora::SrgbColor currentTextColor() const;
    bool shouldRegisterColorUndo(const void *target);
    // ---- end of colour application

    // --- Shape tools and animated previews (CanvasShapes) ---
    void drawArrowToCache();
    void drawLineToCache();
    void drawRoundedRectangleToCache();
    void drawCircleToChache();
    void drawArrowToCacheWithStyle(quint64 style, quint64 type);
    void drawRectangleToCacheWithType(quint64 type);
    void populateArrowPillExtras(MRKOArrowPill &pill) const;
    void drawWorkingPillToCache(const std::shared_ptr<MRKOPill> &pill);
    void showArrow();
    void showRectangle();
    void showArrowStyles();
    void showFromPoint(QPointF a, QPointF b, bool wantToClear);
    void showArrowFromPoint(QPointF a, QPointF b);
    [[nodiscard]] QPointF ellipticPointForItemAtIndex(int index) const;
    [[nodiscard]] QPointF ellipticSecPointForItemAtIndex(int index) const;
    static void applyScaleAnimationToLayer(platform::Layer &layer);
    void afterShow();
    virtual void allAnimationsDidEnd();
    [[nodiscard]] bool arrowIsShowing() const;
    void setArrowShowing(bool showing);
    [[nodiscard]] bool showEllipse() const;
    // --- end of shape tools ---

    // ---- Flashlight (Flashlight), scroll and pinch (GestureMonitors) ----
    bool makeDarkOverlayWithEvent(const platform::Event *event);
    void removeDarkOverlay();
    [[nodiscard]] bool hasDarkOverlay() const;
    /// A drag with the flashlight on is in progress: the hole spans from the press point to the pointer.
    [[nodiscard]] bool selectiveFlashlight() const;
    void setSelectiveFlashlightFlag(bool on);
    void updateFlashlight();
    void updateFlashlightIfNeeded();
    void saveAndUpdateFlashlight();
    bool increaseFlashlightThickness();
    bool decreaseFlashlightThickness();
    [[nodiscard]] QPainterPath flashlightBezierPath(bool oval) const;
    void updateFlashlightColorIfNeeded();
    void showCircleAtPoint(QPointF p, QPointF q, bool animated);
    void simulateUpdateFlashlightWithPoint(QPointF point);
    void setUpGestureMonitors();
    void setUpGestureMonitorsIfNeeded();
    void removeGestureMonitorsIfNeeded();
    [[nodiscard]] bool hasGestureMonitors() const;
    void handleGesture(const platform::Event &event);
    [[nodiscard]] const platform::LayerPtr &darkBack() const;
    [[nodiscard]] const std::shared_ptr<platform::ShapeLayer> &circleLayer() const;
    [[nodiscard]] const platform::LayerPtr &featherLayer() const;
    [[nodiscard]] QRectF circleRect() const;
    [[nodiscard]] QPointF circlePoint() const;
    [[nodiscard]] bool cursorHidden() const;
    [[nodiscard]] bool magnifyToggleFlag() const;
    /// What the canvas shows above its own layer (magnifier glass of method 2, shade, feather) and below its
    /// drawings (whiteboard, frozen back, magnifier glass of method 0), bottom first.
    [[nodiscard]] const platform::LayerPtr &overlayRoot() const;
    [[nodiscard]] const platform::LayerPtr &backRoot() const;

    // ---- Magnifier (Magnifier) ----
    [[nodiscard]] bool shouldUseMagnify() const;
    void makeMagnifyLayerIfNeeded();
    void insertMagnifyLayerDependingOnMethod();
    void magnifyModeChanged();
    void updateMagnifyIfNeeded();
    void removeMagnifyLayerIfNeeded();
    void removeMagnifyLayer();
    [[nodiscard]] bool hasMagnifyG() const;
    [[nodiscard]] bool hasMagnifyGWithWidnow() const;
    bool toggle2xMagnifying();
    [[nodiscard]] const platform::LayerPtr &magLayer() const;
    [[nodiscard]] const platform::LayerPtr &magnifyGlassLayer() const;
    [[nodiscard]] MRKOMagnifyG *magnifyG() const;

    // ---- Whiteboard (Whiteboard) ----
    [[nodiscard]] QRectF whiteBackCloseButtonRect() const;
    [[nodiscard]] QRectF whiteBackMenuRect() const;
    [[nodiscard]] QRectF whiteBackOptionsRect() const;
    void whiteBackSemiTransparent();
    void whiteBackFullOpaque();
    [[nodiscard]] bool whiteboardIsHidden() const;
    void enableWhiteboard();
    void disableWhiteboard();
    [[nodiscard]] qint64 whiteboardLayout() const;
    void updateWhiteboardSettings();
    void makeWhiteBack();
    void removeWhiteBack();
    [[nodiscard]] bool hasWhiteBack() const;
    [[nodiscard]] QRectF whiteBackFrame() const;
    void updateWhiteBackFrame();
    void updateWhiteBackColor();
    void updateWhiteBackLayout();
    void whiteBoardLayoutSelected(qint64 tag);
    void hideWhiteBoardSelected();
    void showAllWhiteBoards();
    void whiteBoardColorSelected(qint64 tag);
    void makeFrozenBack();
    void removeFrozenBack();
    [[nodiscard]] bool hasFrozenBack() const;
    [[nodiscard]] const platform::LayerPtr &whiteBack() const;
    [[nodiscard]] MRKOWhiteBackController *wbController() const;
    [[nodiscard]] const platform::LayerPtr &frozenBack() const;
    bool whiteboardButtonsTakePress(QPointF point);
    [[nodiscard]] inkora::CaptureDisplay captureDisplay() const;

    // ---- Tracking areas and canvas menus (CanvasTracking) ----
    void updateTrackingAreas();
    void updateWhiteBackTrackingAreas();
    [[nodiscard]] const platform::TrackingAreas &trackingAreas() const;
    [[nodiscard]] bool isMouseIn() const;
    virtual void mouseEntered(const platform::Event &event);
    virtual void mouseExited(const platform::Event &event);
    void showMenuWithCustomFrame(const QRectF &frame);
    [[nodiscard]] bool pressIsOnStatusBarButton(const platform::Event &press) const;
    void showWhiteboardMenuWithCustomFrame(const QRectF &frame);
    // ---- end of flashlight, magnifier and whiteboard ----

    // --- Hit testing, hover and rubber band (CanvasSelection) ---
    [[nodiscard]] platform::LayerPtr selectedLayerWithPoint(QPointF point);
    [[nodiscard]] platform::LayerPtr selectedLayerWithPointInLayer(QPointF point, const platform::LayerPtr &container);
    void selectWithEvent(const platform::Event &event);
    void selectObjectForAction(quint64 action);
    void updateSelection();
    void deselectObject();
    void resetSelectionLayer();
    static double prepareLayerForSelection(platform::Layer &layer);
    static void selectLayersAnimated(const std::vector<platform::LayerPtr> &layers, bool animated);
    static void deselectLayersAnimated(const std::vector<platform::LayerPtr> &layers, bool animated);
    [[nodiscard]] bool hasSelection() const;
    [[nodiscard]] const platform::LayerPtr &selectedLayer() const;
    void selectingWithEvent(const platform::Event &event, QPointF actualPoint, quint64 action);
    [[nodiscard]] static QRectF rectWithPoint1Point2(QPointF point1, QPointF point2);
    [[nodiscard]] std::vector<platform::LayerPtr> selectedLayersWithRect(const QRectF &rect) const;
    /// Bottom first, by the drawing list; drawings not in it last.
    [[nodiscard]] std::vector<platform::LayerPtr>
    sortedLayersArrayAscending(const std::vector<platform::LayerPtr> &layers) const;
    static void removeSelectionOverlayAnimated(const platform::LayerPtr &overlay);
    void selectAllLayers();
    void prepareMultipleSelectionWithAction(quint64 action);
    void makeSelectionBoundingBoxForLayers(const std::vector<platform::LayerPtr> &layers);
    void makeSelectionBoundingBoxWithRect(const QRectF &rect);
    [[nodiscard]] static bool hasMultipleMove();
    [[nodiscard]] const platform::LayerPtr &timersContainer();
    [[nodiscard]] static bool isTimerInactive(const platform::Layer &layer);

    // --- Static selection (StaticSelection) ---
    [[nodiscard]] platform::LayerPtr staticSelectionLayer() const;
    [[nodiscard]] bool hasStaticSelectionLayer() const;
    void setStaticSelectionLayer(const platform::LayerPtr &layer);
    void removeStaticSelectionIfNeeded();
    bool tryToMakeStaticSelection();
    [[nodiscard]] platform::LayerPtr staticSelectionBoundingBox() const;
    void setStaticSelectionBoundingBox(const platform::LayerPtr &box);
    [[nodiscard]] MRKOSelectedLayerControls *selectedLayerControls() const;
    void setSelectedLayerControls(std::unique_ptr<MRKOSelectedLayerControls> controls);
    void updateStaticSelectionUIIfNeeded();
    void openColorPopoverForStaticSelection();
    void prepareColorPopoverForStaticSelection();
    void makeSelectedLayerContentUndoIfNeeded();
    bool moveStaticSelectionLayerUp();
    bool moveStaticSelectionLayerDown();
    bool moveStaticSelectionLayerFront();
    bool moveStaticSelectionLayerBack();
    [[nodiscard]] platform::LayerPtr staticSelectionOrEditedTextLayer() const;

    // --- Eraser and scissors (Eraser) ---
    void eraserWithEvent(const platform::Event &event);
    [[nodiscard]] static bool shouldFilterLayersForEraser();
    void performEraserSizeChangeWithEvent(const platform::Event &event);
    static void saveEraserSize();
    void handleDeleteLayerWithEvent(const platform::LayerPtr &layer, const platform::Event &event);
    void removeSelectedLayerWithEvent(const platform::Event &event);

    // --- Moving, copying and the multiple move (CanvasMove) ---
    void handleMoveLayerWithEventCopy(const platform::LayerPtr &layer, const platform::Event &event, bool copy);
    void handleMoveCopyLayerWithEvent(const platform::LayerPtr &layer, const platform::Event &event);
    void setFrameToLayer(const QRectF &frame, const platform::LayerPtr &layer);
    void undoMoveLayerToOrigin(const platform::LayerPtr &layer, QPointF origin);
    void moveMultipleLayersWithEvent(const platform::Event &event);
    void finalizeMultipleMove();
    void undoMultipleMoveLayersToOrigins(const std::vector<platform::LayerPtr> &layers,
                                         const std::vector<QPointF> &origins);
    static bool cancelMultipleMoveIfNeeded();
    static void resetMultipleMoveExtras();
    [[nodiscard]] static bool canGlueLayers();
    static bool createGlueLayer();
    bool glueLayersOutOfMultipleMove();
    [[nodiscard]] size_t indexOfLayer(const platform::Layer *layer) const;

    // --- Action cursor (ActionCursor) ---
    [[nodiscard]] static bool penEraserFlag();
    void updateCursorForAction(quint64 action);
    void updateWorkingCursorIfNeeded();
    void updateCursorRectsAndTracking();
    void pushOpenHandIfNeeded();
    void supressOpenHandIfNeeded();
    // --- end of selection ---

    // The press and the text, as the helpers run them; subclasses change some.
    virtual void performFontSizeChangeWithEvent(const platform::Event &event);
    virtual void makeTextOrBadgeByClick();
    virtual bool shouldAppearTextViewWithPoint(QPointF point);
    virtual void drawTextToCache();
    bool finalizeTextLayerByClick();
    virtual void invokeExtraAction(quint64 action);
    virtual void changeToolForced(quint64 toolType, bool forced);
    virtual void colorByShortCutWithColorHueIndex(quint64 index);
    [[nodiscard]] virtual std::unique_ptr<MRKOCircleMenuProtocol> makeCircleMenu(const QRectF &frame, bool swatches);
    [[nodiscard]] bool textViewFrameContainsPointer() const;
    [[nodiscard]] platform::LayerPtr editedTextLayerHere() const;
    [[nodiscard]] platform::LayerPtr existingTimersContainer() const;
    void applyColorsToEditedText(const inkora::SrgbColor &color1, const inkora::SrgbColor &color2, bool registerUndo);
    /// Cuts the stroke in progress out of the cache into a new layer; null when nothing was drawn.
    platform::LayerPtr layerCutFromCache(bool finishing = false);
    void dropMoveClipping();
    void registerCanvasUndo(const QString &name, std::function<void()> action);
    void addMovedDrawing(const platform::LayerPtr &layer);
    [[nodiscard]] double backingScale() const;
    [[nodiscard]] bool isCurrentRectHasSize() const;
    [[nodiscard]] bool flashlightShown() const;
    /// Only the tool drawing uses; the chosen one stays.
    void storeDrawingToolType(quint64 toolType) { m_toolType = toolType; }
    /// Only the value: what a change of dissolve mode does is the finisher's.
    void storeDissolveMode(qint64 mode) { m_dissolveMode = mode; }
    void setShowEllipse(bool show) { m_showEllipse = show; }
    [[nodiscard]] platform::TrackingAreas &trackingAreas() { return m_trackingAreas; }
    [[nodiscard]] platform::RepaintPacer &repaints() { return m_repaints; }
    [[nodiscard]] inkora::DirectFrames &directFrames() { return *m_directFrames; }

    // The canvas's state, as the helpers work on it
    [[nodiscard]] inkora::StrokeState &stroke() { return *m_stroke; }
    [[nodiscard]] const inkora::StrokeState &stroke() const { return *m_stroke; }
    [[nodiscard]] inkora::CanvasLayers &layerTrees() { return *m_layers; }
    [[nodiscard]] const inkora::CanvasLayers &layerTrees() const { return *m_layers; }

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    /// Whether what the canvas repaints comes cleared from the backing store, so that painting need not clear it.
    [[nodiscard]] bool backingStoreComesCleared() const;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void drawLayerInContext(platform::Layer &layer, QPainter &painter) override;

private:
    void installViewLayer(platform::LayerPtr layer);
    /// Once drawing has been idle: the cleared cache's pages and the repaint's spare buffers go back.
    void releaseIdleMemory();
    void makeBallLayer();
    void dispatchEvent(const platform::Event &event);
    /// Converts, then posts or dispatches a Qt input event the canvas takes; false for one left to QWidget.
    bool handleInputEvent(QEvent *event);
    /// Hands an event to the canvas once the input before it is handled, unless the canvas is hidden by then.
    [[nodiscard]] std::function<void(const platform::Event &)> laterDelivery();
    void makeLayerOrder();
    [[nodiscard]] QRect widgetRectForRect(const QRectF &rect) const;
    /// What a root layer reports changed: repainted, and its animations ticked while they run.
    void rootAreaChanged(const QRectF &rect);

    // Tool state
    double m_brushSize = 10; // points
    quint64 m_thickness = 0;
    qint64 m_colorType = 0;
    qint64 m_dissolveMode = 0;
    quint64 m_currentToolType = 0;
    quint64 m_toolType = 0;

    std::unique_ptr<inkora::StrokeState> m_stroke; // with the cache
    // After m_stroke: it goes first, with its pending release.
    std::unique_ptr<inkora::IdleMemoryRelease> m_idleRelease;
    platform::RepaintPacer m_repaints{*this}; // one paint per display frame while samples come faster
    double m_displayScale = 1;
    std::unique_ptr<inkora::CanvasLayers> m_layers;
    bool m_drawingInProgress = false;
    std::unique_ptr<MRKOLowerThird> m_lowerThird;
    platform::TrackingAreas m_trackingAreas;
    qint64 m_index = 0;
    bool m_isArrowShowing = false; // shape previews
    bool m_showEllipse = false;
    MRKOWindowController *m_windowController = nullptr; // not owned; owns the window that owns this canvas
    std::unique_ptr<platform::EventQueue::UncompressedInput> m_uncompressedInput; // while shown
    std::unique_ptr<platform::DragMotion::View> m_dragMotion;                     // while shown, where offered

    // The canvas's concerns, each in a helper of its own, made in this order.
    std::unique_ptr<inkora::CanvasText> m_text;
    std::unique_ptr<inkora::CanvasMove> m_move;
    std::unique_ptr<inkora::CanvasSelection> m_selection;
    std::unique_ptr<inkora::CanvasShapes> m_shapes;
    std::unique_ptr<inkora::StaticSelection> m_staticSelection;
    std::unique_ptr<inkora::DrawingFinisher> m_finishing;
    std::unique_ptr<inkora::CanvasUndo> m_undo;
    std::unique_ptr<inkora::Whiteboard> m_whiteboard;
    std::unique_ptr<inkora::Eraser> m_eraser;
    std::unique_ptr<inkora::CircleMenus> m_circleMenus;
    std::unique_ptr<inkora::CanvasSnapshots> m_snapshots;
    std::unique_ptr<inkora::CanvasColors> m_colors;
    std::unique_ptr<inkora::PointerBall> m_pointerBall;
    std::unique_ptr<inkora::RemotePointer> m_remotePointer;
    std::unique_ptr<inkora::Flashlight> m_flashlight;
    std::unique_ptr<inkora::GestureMonitors> m_gestures;
    std::unique_ptr<inkora::ActionCursor> m_actionCursor;
    std::unique_ptr<inkora::CanvasTracking> m_tracking;
    std::unique_ptr<inkora::Magnifier> m_magnifier;
    std::unique_ptr<inkora::StrokeRenderer> m_renderer;
    std::unique_ptr<inkora::QuickArrowOverlay> m_arrowHead;
    std::unique_ptr<inkora::MovedStroke> m_movedStroke;
    std::unique_ptr<inkora::CanvasPainter> m_painter;
    std::unique_ptr<inkora::DirectFrames> m_directFrames; // a stroke's frames straight to the window
};
