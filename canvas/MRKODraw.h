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

class MRKOCircleMenuProtocol;
class MRKODrawBaseLayer;
class MRKODrawMan;
class MRKOSelectedLayerControls;
class MRKOSnapshot;
class MRKOWindowController;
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
    void clearContextWithCurrentRectShouldDisplay(bool display);
    /// The prepared chunk's pixels as one image; null when none is prepared.
    [[nodiscard]] QImage currentCroppedImage() const;
    void prepareCroppedChunkWithRect(const QRectF &rect);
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

    // Colour ball (PointerBall) and remote-pointer strokes (RemotePointer); subclasses change them.
    virtual void updateColorBall();
    virtual void colorBallNeedUpdate();
    virtual void setBallPosition(QPointF point);
    virtual bool showBall();
    virtual bool showBallIfNeeded();
    virtual void hideBall();
    virtual void simulateMouseDown();
    virtual void simulateMouseDragged();
    virtual void simulateMouseUp();

    // Click highlight
    /// The mark "SplashMethod" chooses, where the pointer is now rather than where the event happened.
    virtual void blinkForEvent(const platform::Event &);
    void blinkForPoint(QPointF point);
    void blinkForPointCircle(QPointF point);

    // The right button (CircleMenus)
    void rightMouseDown(const platform::Event &event);
    void rightMouseDragged(const platform::Event &event);
    virtual void rightMouseUp(const platform::Event &event);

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

    virtual void finalizeDrawWithLayerOrNil(const platform::LayerPtr &layer);
    [[nodiscard]] bool hasLayers() const;
    [[nodiscard]] std::shared_ptr<MRKOSnapshot> currentSnapshot() const;

    // The stroke's colours
    [[nodiscard]] inkora::SrgbColor hueColor() const;
    [[nodiscard]] double mouseDownHue() const;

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

    // Shape previews (CanvasShapes)
    virtual void allAnimationsDidEnd();
    [[nodiscard]] bool arrowIsShowing() const;
    void setArrowShowing(bool showing);
    [[nodiscard]] bool showEllipse() const;

    // Flashlight (Flashlight), scroll and pinch (GestureMonitors)
    /// A drag with the flashlight on is in progress: the hole spans from the press point to the pointer.
    [[nodiscard]] bool selectiveFlashlight() const;
    void setSelectiveFlashlightFlag(bool on);
    void handleGesture(const platform::Event &event);

    // Tracking areas (CanvasTracking)
    [[nodiscard]] const platform::TrackingAreas &trackingAreas() const;
    virtual void mouseEntered(const platform::Event &event);
    virtual void mouseExited(const platform::Event &event);

    // Selection (CanvasSelection, StaticSelection)
    [[nodiscard]] bool hasSelection() const;
    [[nodiscard]] platform::LayerPtr staticSelectionLayer() const;
    [[nodiscard]] bool hasStaticSelectionLayer() const;
    [[nodiscard]] platform::LayerPtr staticSelectionBoundingBox() const;
    [[nodiscard]] MRKOSelectedLayerControls *selectedLayerControls() const;
    void setSelectedLayerControls(std::unique_ptr<MRKOSelectedLayerControls> controls);

    // The press and the text, as the helpers run them; subclasses change some.
    virtual void performFontSizeChangeWithEvent(const platform::Event &event);
    virtual void makeTextOrBadgeByClick();
    virtual bool shouldAppearTextViewWithPoint(QPointF point);
    virtual void drawTextToCache();
    virtual void invokeExtraAction(quint64 action);
    virtual void changeToolForced(quint64 toolType, bool forced);
    virtual void colorByShortCutWithColorHueIndex(quint64 index);
    [[nodiscard]] virtual std::unique_ptr<MRKOCircleMenuProtocol> makeCircleMenu(const QRectF &frame, bool swatches);
    [[nodiscard]] double backingScale() const;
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

    // The canvas's helpers, each doing one of its concerns
    [[nodiscard]] inkora::CanvasText &text() { return *m_text; }
    [[nodiscard]] inkora::CanvasMove &mover() { return *m_move; }
    [[nodiscard]] inkora::CanvasSelection &selection() { return *m_selection; }
    [[nodiscard]] inkora::CanvasShapes &shapes() { return *m_shapes; }
    [[nodiscard]] inkora::StaticSelection &staticSelection() { return *m_staticSelection; }
    [[nodiscard]] inkora::DrawingFinisher &finishing() { return *m_finishing; }
    [[nodiscard]] const inkora::DrawingFinisher &finishing() const { return *m_finishing; }
    [[nodiscard]] inkora::CanvasUndo &undo() { return *m_undo; }
    [[nodiscard]] inkora::Whiteboard &whiteboard() { return *m_whiteboard; }
    [[nodiscard]] const inkora::Whiteboard &whiteboard() const { return *m_whiteboard; }
    [[nodiscard]] inkora::Eraser &eraser() { return *m_eraser; }
    [[nodiscard]] inkora::CircleMenus &circleMenus() { return *m_circleMenus; }
    [[nodiscard]] inkora::CanvasSnapshots &snapshots() { return *m_snapshots; }
    [[nodiscard]] inkora::PointerBall &pointerBall() { return *m_pointerBall; }
    [[nodiscard]] inkora::RemotePointer &remotePointer() { return *m_remotePointer; }
    [[nodiscard]] inkora::Flashlight &flashlight() { return *m_flashlight; }
    [[nodiscard]] inkora::GestureMonitors &gestures() { return *m_gestures; }
    [[nodiscard]] inkora::ActionCursor &actionCursor() { return *m_actionCursor; }
    [[nodiscard]] inkora::CanvasTracking &tracking() { return *m_tracking; }
    [[nodiscard]] inkora::Magnifier &magnifier() { return *m_magnifier; }
    [[nodiscard]] inkora::StrokeRenderer &renderer() { return *m_renderer; }
    [[nodiscard]] inkora::QuickArrowOverlay &arrowHead() { return *m_arrowHead; }
    [[nodiscard]] inkora::MovedStroke &movedStroke() { return *m_movedStroke; }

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
    void dispatchEvent(const platform::Event &event);
    /// Converts, then posts or dispatches a Qt input event the canvas takes; false for one left to QWidget.
    bool handleInputEvent(QEvent *event);
    /// Hands an event to the canvas once the input before it is handled, unless the canvas is hidden by then.
    [[nodiscard]] std::function<void(const platform::Event &)> laterDelivery();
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
