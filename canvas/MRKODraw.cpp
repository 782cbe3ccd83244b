/*
 * Implements the drawing canvas widget. It builds helper objects that all share one StrokeState
 * and one CanvasLayers, sets up the layers and the stroke cache, turns Qt input into platform
 * events, routes them to the press, drag and right-button handlers, and paints the cached strokes.
 * Most members only forward to those helpers. An event is dispatched at once, or is posted while
 * the event queue holds input and then delivered only to a canvas still visible. Canvas points are
 * y-up, so widget rectangles and cursor positions are flipped with the height.
 */
#include "canvas/MRKODraw.h"

#include "canvas/ActionCursor.h"
#include "canvas/CanvasColors.h"
#include "canvas/CanvasLayers.h"
#include "canvas/CanvasMove.h"
#include "canvas/CanvasPainter.h"
#include "canvas/CanvasSelection.h"
#include "canvas/CanvasShapes.h"
#include "canvas/CanvasShell.h"
#include "canvas/CanvasSnapshotPanel.h"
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
#include "canvas/HueWrap.h"
#include "canvas/IdleMemoryRelease.h"
#include "canvas/MRKOAuxAction.h"
#include "canvas/MRKODissolveMode.h"
#include "canvas/MRKODrawBaseLayer.h"
#include "canvas/MRKOEraserRingLayer.h"
#include "canvas/MRKOLayerOrder.h"
#include "canvas/MRKOLowpassFilter.h"
#include "canvas/MRKOMagnifyG.h"
#include "canvas/MRKOWhiteBackController.h"
#include "canvas/MRKOWindowController.h"
#include "canvas/Magnifier.h"
#include "canvas/MovedStroke.h"
#include "canvas/PointerBall.h"
#include "canvas/PointerLoop.h"
#include "canvas/QuickArrowHead.h"
#include "canvas/QuickArrowOverlay.h"
#include "canvas/RemotePointer.h"
#include "canvas/StaticSelection.h"
#include "canvas/StrokeCache.h"
#include "canvas/StrokeRenderer.h"
#include "canvas/StrokeState.h"
#include "canvas/Whiteboard.h"
#include "foundation/InkoraLog.h"
#include "foundation/LayerCompositing.h"
#include "foundation/LiveSettings.h"
#include "foundation/MRKOToolType.h"
#include "foundation/MRKOUtils.h"
#include "foundation/NSColor+OnOffColor.h"
#include "foundation/NSCursor+Resize.h"
#include "objects/MRKOBallLayer.h"
#include "objects/MRKOLowerThird.h"
#include "objects/MRKOPill.h"
#include "objects/MRKOPillHandlesView.h"
#include "objects/MRKOSelectedLayerControls.h"
#include "objects/MRKOTextPill.h"
#include "platform/AnimationTicker.h"
#include "platform/Clock.h"
#include "platform/CursorStack.h"
#include "platform/Defaults.h"
#include "platform/Dispatch.h"
#include "platform/EventQueue.h"
#include "platform/Geometry.h"
#include "platform/LayerRenderer.h"
#include "platform/LocalEventMonitor.h"
#include "platform/ScratchBuffer.h"
#include "platform/Services.h"
#include "platform/SystemCursor.h"
#include "platform/Transaction.h"
#include "snapshots/MRKOSnapshot.h"
#include "snapshots/MRKOSnapshotManager.h"
#include "tools/KVPopover.h"
#include "tools/MRKOCircleMenuProtocol.h"
#include "tools/MRKOColorType.h"
#include "tools/MRKOThicknessPreset.h"
#include "tools/MRKOToolColor.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTabletEvent>

#include <algorithm>
#include <cmath>
#include <limits>
#include <typeinfo>

namespace {

// All canvases share this hue; saveSettingsIfNeeded stores it under HueSavedKey and setUpView
// reads it back.
double s_hue = 0; // the rainbow hue of every canvas

constexpr double kModifierTapInterval = 0.3; // seconds

double mediaTime()
{
    return platform::services().clock->now();
}

quint64 currentFlags()
{
    return platform::EventQueue::shared().currentModifierFlags();
}

// For tracking areas that only work while the program is the active application.
bool applicationIsActive()
{
    return QGuiApplication::applicationState() == Qt::ApplicationActive;
}

} // namespace

MRKODraw::MRKODraw(const QRectF &frame, double scale, QWidget *parent)
    : QWidget(parent), m_stroke(std::make_unique<inkora::StrokeState>()),
      m_idleRelease(std::make_unique<inkora::IdleMemoryRelease>([this] { releaseIdleMemory(); })),
      m_displayScale(scale), m_layers(std::make_unique<inkora::CanvasLayers>())
{
    // m_stroke and m_layers are built in the initializer list, so every helper made below can hold
    // references to them. m_painter exists before DirectFrames, whose callback paints through it.
    inkora::StrokeState &stroke = *m_stroke;
    inkora::CanvasLayers &layers = *m_layers;
    m_text = std::make_unique<inkora::CanvasText>(*this, stroke, layers);
    m_move = std::make_unique<inkora::CanvasMove>(*this, stroke, layers);
    m_selection = std::make_unique<inkora::CanvasSelection>(*this, stroke, layers);
    m_shapes = std::make_unique<inkora::CanvasShapes>(*this, stroke, layers);
    m_staticSelection = std::make_unique<inkora::StaticSelection>(*this, layers);
    m_finishing = std::make_unique<inkora::DrawingFinisher>(*this, stroke, layers);
    m_undo = std::make_unique<inkora::CanvasUndo>(*this, layers);
    m_whiteboard = std::make_unique<inkora::Whiteboard>(*this, layers);
    m_eraser = std::make_unique<inkora::Eraser>(*this, stroke, layers);
    m_circleMenus = std::make_unique<inkora::CircleMenus>(*this, layers);
    m_snapshots = std::make_unique<inkora::CanvasSnapshots>(*this, stroke, layers);
    m_colors = std::make_unique<inkora::CanvasColors>(*this, stroke, layers);
    m_pointerBall = std::make_unique<inkora::PointerBall>(*this, stroke, layers);
    m_remotePointer = std::make_unique<inkora::RemotePointer>(*this, stroke, layers);
    m_flashlight = std::make_unique<inkora::Flashlight>(*this, stroke, layers);
    m_gestures = std::make_unique<inkora::GestureMonitors>(*this);
    m_actionCursor = std::make_unique<inkora::ActionCursor>(*this, stroke, layers);
    m_tracking = std::make_unique<inkora::CanvasTracking>(*this);
    m_magnifier = std::make_unique<inkora::Magnifier>(*this, layers);
    m_renderer = std::make_unique<inkora::StrokeRenderer>(*this, stroke);
    m_arrowHead = std::make_unique<inkora::QuickArrowOverlay>(*this, stroke, layers);
    m_movedStroke = std::make_unique<inkora::MovedStroke>(*this, stroke, layers);
    m_painter = std::make_unique<inkora::CanvasPainter>(*this, stroke, layers);
    // The pacer hands it its frames.
    m_directFrames =
        std::make_unique<inkora::DirectFrames>(*this, [this](QPainter &p, const QRegion &region, const QTransform &t) {
            m_painter->paintFrame(p, region, t);
        });
    // The widget paints its own background: Qt neither fills it nor draws a system background
    // behind it.
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_AcceptTouchEvents);
    setMouseTracking(true); // the hover follows the pointer without a button
    setAutoFillBackground(false);
    // The pacer paints through DirectFrames and asks the event queue whether input is waiting.
    m_repaints.setFramePainter(m_directFrames.get());
    m_repaints.setInputWaiting([] { return platform::EventQueue::shared().count() > 0; });
    // The ticker reads the current roots on each tick and asks for a repaint of each changed area
    // in widget coordinates. rootAreaChanged, which the layer set-up passes as a callback, also
    // uses the ticker, so the ticker is made before setUpView.
    m_layers->animationTicker = std::make_unique<platform::AnimationTicker>(
        [this] { return m_layers->roots(); }, [this](const QRectF &area) { update(widgetRectForRect(area)); });
    // The frame is y-up within the parent, so its widget top is the parent height minus the
    // frame's top edge. Example: a parent 800 high and a frame at y 100, 200 high, give widget y
    // 500.
    if (parent)
        move(int(frame.x()), int(parent->height() - (frame.y() + frame.height())));
    resize(int(frame.width()), int(frame.height()));
    setUpView();
    // Without a parent, the drawings container waits for a ParentChange event, which calls
    // viewWillMoveToSuperview.
    if (parent)
        viewWillMoveToSuperview(parent);
}

MRKODraw::MRKODraw(const QRectF &frame, QWidget *parent) : MRKODraw(frame, 1.0, parent) {}

MRKODraw::~MRKODraw()
{
    // The pacer stops using the frame painter before the helpers it calls into are destroyed.
    m_repaints.setFramePainter(nullptr);
    m_gestures->removeGestureMonitorsIfNeeded();
    if (m_layers->cursorHidden)
        platform::services().systemCursor->show(); // hides and shows stay paired
    m_layers->stopObserving();
    m_stroke->releaseContextAndCacheImageIfNeeded();
}

// Thickness indexes the preset widths: 0 gives 2, 3 gives 15 and 5 gives 25; 6 and above fall back
// to 10.
double MRKODraw::valueWithThinckness(quint64 thickness)
{
    constexpr double kWidths[] = {2.0, 5.0, 10.0, 15.0, 20.0, 25.0};
    return thickness < 6 ? kWidths[thickness] : 10.0;
}

double MRKODraw::eraserSize()
{
    const qint64 size = inkora::liveSettings().eraserSize;
    // Odd sizes round up to the next even one: 7 gives 8, and 8 stays 8.
    return double(size % 2 != 0 ? size + 1 : size);
}

double MRKODraw::hue()
{
    return s_hue;
}

void MRKODraw::setHue(double hue)
{
    s_hue = hue;
}

// ---------------------------------------------------------------------------------------------------------------
// Set-up

void MRKODraw::setUpView()
{
    // A missing or out-of-range saved hue starts the rainbow at 0: 0.4 stays 0.4, and 1.5 becomes
    // 0.
    const double saved = MRKOUtils::userDefaults().doubleForKey(QStringLiteral("HueSavedKey"));
    s_hue = saved >= 0 && saved <= 1 ? saved : 0; // NaN fails both tests
    // The starting brush size equals the fallback width of valueWithThinckness.
    m_brushSize = 10;
    setUpLayer();
    createNewContext();
    // What lies under the drawings and over the canvas's own layer: whiteboard, magnifier glass, shade.
    m_layers->makeBackAndOverlayRoots(bounds(), [this](const QRectF &rect) { rootAreaChanged(rect); });
    m_gestures->setUpGestureMonitorsIfNeeded();
    m_tracking->updateTrackingAreas();
}

void MRKODraw::setUpLayer()
{
    // With the base-layer setting on a new enough system, the base layer becomes the view layer.
    // The plain layer below, with the canvas as delegate, is made only when no view layer exists
    // yet.
    if (MRKOUtils::sonomaOrLater() && inkora::liveSettings().allowDrawBaseLayer)
        makeDrawBaseLayerIfNeeded();
    if (!m_layers->viewLayer) {
        auto layer = platform::Layer::create();
        layer->setDelegate(this);
        installViewLayer(layer);
    }
    // An empty full-bounds layer: the view's layer never shows content of its own through it.
    auto empty = platform::Layer::create();
    // The empty layer covers the whole bounds as the view layer's first sublayer.
    empty->setFrame(bounds());
    m_layers->viewLayer->addSublayer(empty);
    m_pointerBall->makeBallLayer();
}

void MRKODraw::makeDrawBaseLayerIfNeeded()
{
    // An existing base layer is kept, so it is installed at most once while the field holds it.
    if (m_layers->drawBaseLayer)
        return;
    auto base = std::make_shared<MRKODrawBaseLayer>();
    base->setParentDrawView(this);
    base->setMasksToBounds(true);
    base->setContentsScale(m_displayScale);
    installViewLayer(base);
    // The field keeps a raw pointer to the layer that installViewLayer was given.
    m_layers->drawBaseLayer = base.get();
}

void MRKODraw::updateDrawBaseLayerOrMakeBackingLayer()
{
    // The view layer is dropped first, so setUpLayer builds a new one under the current settings;
    // the delayed dummy draw then starts a repaint.
    m_layers->dropViewLayer();
    setUpLayer();
    dispatchDummyDrawAfterDelay();
    update();
}

void MRKODraw::installViewLayer(platform::LayerPtr layer)
{
    m_layers->installViewLayer(std::move(layer), bounds(), [this](const QRectF &rect) { rootAreaChanged(rect); });
}

void MRKODraw::viewWillMoveToSuperview(QWidget *superview)
{
    // The drawings' container belongs beneath the canvas's own content. Made once and never moved; the canvas
    // paints it below its own layer.
    if (!superview || !m_layers->makeDrawingsContainer(bounds()))
        return;
    // Reached only with a superview and a newly made container, so the shadow, display observer
    // and layer order are set up once.
    if (inkora::liveSettings().overallShadow)
        m_snapshots->enableOverallShadow();
    m_layers->drawingsRoot->setDisplayObserver([this](const QRectF &rect) { rootAreaChanged(rect); });
    // The layer order is built over the container, so it is made only here.
    m_undo->makeLayerOrder();
}

void MRKODraw::viewDidChangeBackingProperties()
{
    const double scale = devicePixelRatioF();
    // Only a real change of device pixel ratio rebuilds the cache and rescales the base layer;
    // repeated notices with the same scale do nothing.
    if (scale == m_displayScale)
        return;
    m_displayScale = scale;
    createNewContext();
    if (m_layers->drawBaseLayer) {
        platform::TransactionScope transaction(true);
        m_layers->drawBaseLayer->setContentsScale(scale);
        m_layers->drawBaseLayer->setFrame(bounds());
    }
}

void MRKODraw::updateFrameIfNeededWithNewFrame(const QRectF &frame)
{
    const QWidget *parent = parentWidget();
    // The new frame is y-up like the constructor's; without a parent, the current y is kept.
    const QRect geometry(int(frame.x()), parent ? int(parent->height() - (frame.y() + frame.height())) : y(),
                         int(frame.width()), int(frame.height()));
    // The comparison is made in widget coordinates, so an unchanged frame returns before any layer
    // or cache work.
    if (geometry == this->geometry())
        return;
    setGeometry(geometry);
    platform::TransactionScope transaction(true);
    m_layers->backRoot->setFrame(bounds());
    m_layers->overlayRoot->setFrame(bounds());
    // The drawings root and container exist only once a superview was seen.
    if (m_layers->layersContainer) {
        m_layers->drawingsRoot->setFrame(bounds());
        m_layers->layersContainer->setFrame(bounds());
    }
    m_layers->viewLayer->setFrame(bounds());
    createNewContext();
}

void MRKODraw::drawViewDidAppear()
{
    dispatchDummyDrawAfterDelay();
    if (inkora::liveSettings().lowerThirdOnAppear)
        showLowerThird();
}

void MRKODraw::showLowerThird()
{
    if (!m_lowerThird) {
        m_lowerThird = MRKOLowerThird::lowerThirdWithDrawView(this);
        m_lowerThird->setDelegate(this);
    }
    m_lowerThird->animateIfNeeded();
}

void MRKODraw::lowerThirdAnimationDidFinished(MRKOLowerThird *)
{
    if (!m_lowerThird)
        return;
    m_lowerThird->cleanUp();
    // The lower third may be the caller: it goes once the call has returned.
    std::shared_ptr<MRKOLowerThird> dropped(std::move(m_lowerThird));
    // The lambda's copy of the pointer is the last owner, released when the queued block runs.
    platform::DispatchQueue::main().async([dropped] {});
}

void MRKODraw::cleanUpMonitorsAndQuit(const std::function<void()> &block)
{
    // The window is hidden before block runs; lowerThirdAnimationDidFinished ignores its argument,
    // so null only drops the lower third.
    m_gestures->removeGestureMonitorsIfNeeded();
    window()->hide();
    if (block)
        block();
    MRKOLowpassFilter::sharedFilter().stopFilter();
    lowerThirdAnimationDidFinished(nullptr);
}

void MRKODraw::dispatchDummyDrawAfterDelay()
{
    // QPointer becomes null if the canvas is destroyed within the 0.1 s, and the block then does
    // nothing.
    QPointer<MRKODraw> self(this);
    platform::DispatchQueue::main().after(0.1, [self] {
        if (self)
            self->setNeedsDisplayInRect(QRectF(0, 0, 10, 10));
    });
}

void MRKODraw::saveSettingsIfNeeded()
{
    // A canvas without a window controller saves nothing, hue included.
    if (!m_windowController)
        return;
    m_windowController->saveToolFrame();
    platform::Defaults &defaults = MRKOUtils::userDefaults();
    defaults.setDouble(s_hue, QStringLiteral("HueSavedKey"));
    defaults.setDouble(inkora::liveSettings().flashlightRadius, QStringLiteral("FlashLightRadius"));
}

void MRKODraw::setSelectedLayerControls(std::unique_ptr<MRKOSelectedLayerControls> controls)
{
    m_staticSelection->setSelectedLayerControls(std::move(controls)); // out of line: the controls' type is needed
}

bool MRKODraw::isMainClass() const
{
    // True only when the dynamic type is exactly MRKODraw, not a subclass.
    return typeid(*this) == typeid(MRKODraw);
}

void MRKODraw::setThickness(quint64 thickness)
{
    // The brush size follows the preset width, and the ball is resized to match.
    m_thickness = thickness;
    m_brushSize = valueWithThinckness(thickness);
    m_pointerBall->updateColorBallThickness();
}

void MRKODraw::setToolType(quint64 toolType)
{
    m_toolType = toolType;
    m_currentToolType = toolType;
}

void MRKODraw::setDrawingInProgress(bool inProgress)
{
    m_drawingInProgress = inProgress;
    inkora::canvasShell().setDrawingInProgress(inProgress);
}

bool MRKODraw::needsEraserRings() const
{
    return m_stroke->quickAuxAction == MRKOAuxActionEraser;
}

double MRKODraw::hueFactor() const
{
    // Brushes get half the hue factor of other tools.
    return m_toolType == MRKOToolTypeBrush ? 0.0025 : 0.005;
}

// ---------------------------------------------------------------------------------------------------------------
// Stroke cache and painting

void MRKODraw::createNewContext()
{
    if (!m_stroke->makeCache(bounds(), m_displayScale))
        qCWarning(lcCanvas) << "createNewContext: CGContextRef Create Failed";
}

// IdleMemoryRelease calls this, as set up in the constructor.
void MRKODraw::releaseIdleMemory()
{
    if (m_stroke->cache)
        m_stroke->cache->releaseClearedMemory();
    // The repaint of the whole stroke composed a picture its size; between presses only small repaints come.
    platform::ScratchBuffer::releaseSpares();
}

void MRKODraw::clearContextWithCurrentRectShouldDisplay(bool display)
{
    if (m_stroke->currentRect == QRectF(0, 0, 0, 0))
        return;
    // Clearing cache content tells the idle release that a stroke ended.
    if (m_stroke->cache) {
        m_stroke->cache->clearRect(m_stroke->currentRect);
        m_idleRelease->strokeEnded();
    }
    if (display)
        setNeedsDisplayInRect(m_stroke->currentRect);
}

double MRKODraw::backingScale() const
{
    // Zero while the widget has no screen.
    return screen() ? m_displayScale : 0.0;
}

void MRKODraw::rootAreaChanged(const QRectF &rect)
{
    // Layer trees report areas in canvas coordinates; they are flipped into widget coordinates for
    // the repaint, and the ticker learns that the trees changed.
    m_repaints.update(widgetRectForRect(rect));
    m_layers->animationTicker->treesChanged();
}

QRect MRKODraw::widgetRectForRect(const QRectF &rect) const
{
    // Flips y by the widget height, then rounds outward to whole pixels.
    return platform::flipY(rect, height()).toAlignedRect();
}

void MRKODraw::setNeedsDisplayInRect(const QRectF &rect)
{
    // With a base layer and cropped chunks on, a chunk for this rect is prepared before the
    // repaint. drawRect uses it only if its rect equals the clipped dirty rect.
    if (m_layers->drawBaseLayer && inkora::liveSettings().drawCroppedChunks)
        prepareCroppedChunkWithRect(rect);
    m_repaints.update(widgetRectForRect(rect));
}

void MRKODraw::prepareCroppedChunkWithRect(const QRectF &rect)
{
    m_stroke->prepareCroppedChunk(rect, bounds(), backingScale());
}

void MRKODraw::drawRect(const QRectF &dirtyRect, QPainter &painter)
{
    // Only the view is ever shown: a rectangle reaching past it must not read past the cache.
    const QRectF rect = dirtyRect.intersects(bounds()) ? dirtyRect.intersected(bounds()) : QRectF();
    if (rect.isEmpty())
        return;
    const inkora::LiveSettings &live = inkora::liveSettings();
    // The prepared chunk is drawn only when its rect matches exactly; any other rect falls through
    // to the full cache.
    if (live.drawCroppedChunks && m_stroke->croppedChunk && m_stroke->croppedChunkRect == rect) {
        painter.save();
        // Over the drawings the chunk blends with what lies beneath; otherwise it replaces it.
        painter.setCompositionMode(m_stroke->viewLiesOverDrawings ? QPainter::CompositionMode_SourceOver
                                                                  : QPainter::CompositionMode_Source);
        if (live.needSemitransparent)
            painter.setOpacity(live.drawingOpacity);
        painter.setClipRect(m_stroke->croppedChunkRect, Qt::IntersectClip);
        platform::LayerRenderer::drawContentsUpright(painter, m_stroke->croppedChunkRect, *m_stroke->croppedChunk);
        painter.restore();
        m_stroke->removeCroppedChunkIfNeeded();
        return;
    }
    if (!m_stroke->cache)
        return;
    // The cache path takes the same opacity, blending and scale settings as the chunk path.
    inkora::StrokeCache::ScreenOptions options;
    options.method = live.drawToScreenMethod;
    options.semitransparent = live.needSemitransparent;
    options.opacity = live.drawingOpacity;
    options.backingScale = backingScale();
    options.over = m_stroke->viewLiesOverDrawings;
    m_stroke->cache->drawToScreen(painter, rect, options);
}

void MRKODraw::drawLayerInContext(platform::Layer &layer, QPainter &painter)
{
    // The colour ball and the eraser ring have the canvas as delegate only to find the pointer: the strokes in the
    // cache belong to the view's layer alone, and drawn in another layer's place they would show shifted.
    if (&layer != m_layers->viewLayer.get())
        return;
    // With a clip set, only the clip's bounding box is redrawn; without one, the whole bounds are.
    drawRect(painter.hasClipping() ? painter.clipBoundingRect() : bounds(), painter);
}

void MRKODraw::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    platform::TransactionScope transaction(true);
    m_layers->viewLayer->setFrame(bounds());
    m_layers->backRoot->setFrame(bounds());
    m_layers->overlayRoot->setFrame(bounds());
    // The canvas tracking area is rebuilt for the new bounds.
    m_tracking->updateTrackingAreas();
    if (m_layers->layersContainer) {
        m_layers->drawingsRoot->setFrame(bounds());
        m_layers->layersContainer->setFrame(bounds());
    }
    // The cache is rebuilt only when the rect it needs for the new bounds differs from the one it
    // has, so other resizes reuse it.
    if (m_stroke->contextRect != inkora::StrokeCache::cacheRectForBounds(bounds()))
        createNewContext();
}

void MRKODraw::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Made on show when missing and dropped on hide, so uncompressed input lasts only while the
    // canvas is shown.
    if (!m_uncompressedInput)
        m_uncompressedInput = std::make_unique<platform::EventQueue::UncompressedInput>();
    platform::DragMotion *dragMotion = platform::services().dragMotion.get();
    if (!m_dragMotion && dragMotion) {
        // A drag's motion comes from the window system, always posted: it is read while Qt still holds the
        // presses, releases and keys read before it, which the queue then keeps it behind.
        m_dragMotion = dragMotion->addView(*this, [this](const platform::Event &motion) {
            platform::EventQueue::shared().postEvent(motion, laterDelivery());
        });
    }
}

void MRKODraw::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_uncompressedInput.reset();
    m_dragMotion.reset();
}

bool MRKODraw::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
        // With drag motion on, the mouse event goes to it first and reaches handleInputEvent only
        // through the callback. result stays true when the callback never runs.
        if (m_dragMotion) {
            bool result = true;
            event->accept(); // unless handled: a repeat of motion already taken
            m_dragMotion->handleQtMouseEvent(*static_cast<QMouseEvent *>(event),
                                             [&] { result = handleInputEvent(event); });
            return result;
        }
        return handleInputEvent(event);
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove:
    case QEvent::TabletEnterProximity:
    case QEvent::TabletLeaveProximity:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        return handleInputEvent(event);
    case QEvent::ParentChange:
        // A new parent may be the first superview, which creates the drawings container.
        viewWillMoveToSuperview(parentWidget());
        break;
    case QEvent::Leave: {
        // Qt's Leave becomes a synthetic exit event carrying the window number, so the tracking
        // areas can report mouseExited.
        platform::Event left;
        left.type = platform::EventType::MouseExited;
        left.windowNumber = qint64(window()->effectiveWinId());
        m_trackingAreas.pointerLeft(left);
        break;
    }
    default:
        break;
    }
    return QWidget::event(event);
}

bool MRKODraw::handleInputEvent(QEvent *event)
{
    platform::EventQueue &queue = platform::EventQueue::shared();
    const auto converted = queue.eventFromQtEvent(*event, *this);
    // Events the queue cannot convert go to QWidget, except tablet events, which are kept even
    // then.
    if (!converted && !dynamic_cast<QTabletEvent *>(event))
        return QWidget::event(event);
    // Every tablet event is taken, so Qt never turns pen input into coarser mouse events.
    event->accept();
    // A tablet event with no converted form is accepted and dropped.
    if (!converted)
        return true;
    // While the queue holds input, the event waits behind it and arrives through laterDelivery;
    // otherwise it runs now.
    if (queue.holdsInput())
        queue.postEvent(*converted, laterDelivery());
    else
        dispatchEvent(*converted);
    return true;
}

std::function<void(const platform::Event &)> MRKODraw::laterDelivery()
{
    // The QPointer drops the posted event if the canvas is destroyed before delivery.
    return [self = QPointer<MRKODraw>(this)](const platform::Event &left) {
        // A canvas hidden meanwhile takes no more input.
        if (self && self->isVisible())
            self->dispatchEvent(left);
    };
}

void MRKODraw::dispatchEvent(const platform::Event &event)
{
    // The event is made current first, since handlers such as brushSizeUsingPressure read the
    // queue's current event.
    platform::EventQueue::shared().setCurrentEvent(event);
    switch (event.type) {
    case platform::EventType::LeftMouseDown:
        mouseDown(event);
        break;
    case platform::EventType::LeftMouseUp:
        mouseUp(event);
        break;
    // Each move and drag runs inside a pacer sample; the tracking areas see the point in canvas
    // coordinates and the application state before the canvas's own handler runs.
    case platform::EventType::LeftMouseDragged: {
        const platform::RepaintPacer::Sample sample(m_repaints);
        m_trackingAreas.pointerMoved(event, convertPointFromWindow(event.locationInWindow), applicationIsActive());
        mouseDragged(event);
        break;
    }
    case platform::EventType::MouseMoved: {
        const platform::RepaintPacer::Sample sample(m_repaints);
        m_trackingAreas.pointerMoved(event, convertPointFromWindow(event.locationInWindow), applicationIsActive());
        mouseMoved(event);
        break;
    }
    case platform::EventType::RightMouseDown:
        rightMouseDown(event);
        break;
    case platform::EventType::RightMouseDragged: {
        const platform::RepaintPacer::Sample sample(m_repaints);
        m_trackingAreas.pointerMoved(event, convertPointFromWindow(event.locationInWindow), applicationIsActive());
        rightMouseDragged(event);
        break;
    }
    case platform::EventType::RightMouseUp:
        rightMouseUp(event);
        break;
    // Other event types are ignored here.
    default:
        break;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Pointer

QPointF MRKODraw::mouseLocation() const
{
    // During the press's hover pass, the stored press point stands in for the live cursor.
    if (m_stroke->dragPointer)
        return *m_stroke->dragPointer;
    const QPointF local = mapFromGlobal(QCursor::pos());
    // The cursor's widget position is flipped to y-up: in a canvas 600 high, widget y 100 gives
    // 500.
    return QPointF(local.x(), height() - local.y());
}

QPointF MRKODraw::remoteTrackingMouseLocation() const
{
    // Without a ball layer, the origin is returned.
    if (!m_pointerBall->ballLayer())
        return {};
    const QRectF frame = m_pointerBall->ballLayer()->frame();
    return frame.topLeft() + QPointF(frame.width() / 2, frame.width() / 2); // the ball is a circle
}

QPointF MRKODraw::convertPointFromWindow(QPointF point) const
{
    const QWidget *w = window();
    // Window points are y-up from the window's bottom edge. The canvas's bottom lies at the window
    // height minus its top offset and its height. Example: a window 800 high and a canvas at
    // widget origin (0, 100), 400 high, put the bottom at 300, so window point (50, 350) becomes
    // (50, 50).
    if (w == this)
        return point;
    const QPoint origin = mapTo(w, QPoint(0, 0));
    return point - QPointF(origin.x(), w->height() - (origin.y() + height()));
}

void MRKODraw::mouseUp(const platform::Event &)
{
    // The press's own loop takes the real button-up.
}

void MRKODraw::mouseDragged(const platform::Event &event)
{
    mouseMoved(event);
}

void MRKODraw::mouseDraggedDuringDraw(const platform::Event &) {}

void MRKODraw::stopDrawingByPostingMouseUp()
{
    // A mouse-up centred in the canvas is posted, so the running press loop ends as if the button
    // were released there.
    platform::EventQueue::shared().postEvent(MRKOUtils::mouseUpCenteredInView(*this), true);
}

bool MRKODraw::shouldDraw() const
{
    // A disabled screen never draws; with the flashlight shown, drawing depends on
    // drawingDuringFlashlight.
    if (screenDisabled())
        return false;
    return inkora::liveSettings().drawingDuringFlashlight || !flashlightShown();
}

inkora::SrgbColor MRKODraw::colorForCurrentType() const
{
    // The custom colour type takes the tool colour; every other type takes the rainbow at the
    // shared hue.
    if (m_colorType == MRKOColorTypeCustom)
        return MRKOToolColor::toolColor().drawingColor();
    return OnOffColor::rainbowColorWithHue(s_hue);
}

void MRKODraw::makeColorsAccordingType()
{
    // For custom colour both stroke colours are the same. For rainbow the first colour comes from
    // the hue at the press and the running colour from the current hue, so the two differ once the
    // hue moves after the press.
    if (m_colorType == MRKOColorTypeCustom) {
        m_stroke->hueColor = MRKOToolColor::toolColor().drawingColor();
        m_stroke->hueFirstColor = m_stroke->hueColor;
        return;
    }
    m_stroke->hueColor = OnOffColor::rainbowColorWithHue(s_hue);
    m_stroke->hueFirstColor = OnOffColor::rainbowColorWithHue(m_stroke->mouseDownHue);
}

void MRKODraw::resetPointsAndRectsWithCurrentLocation(QPointF point)
{
    // The point (-1, -1) marks the three earlier points as unset; only point3 and the first batch
    // slot hold the press.
    m_stroke->point0 = m_stroke->point1 = m_stroke->point2 = QPointF(-1, -1);
    m_stroke->point3 = point;
    m_stroke->mouseDownPoint = point;
    m_stroke->pointIndex = 0;
    m_stroke->pointBatch = {point, QPointF(), QPointF(), QPointF(), QPointF()};
    m_stroke->hasInitialBrushSegment = false;
    if (MRKOUtils::cachedLogToDocuments())
        qCInfo(lcCanvas).noquote() << "Eraser Start RAW coordinates:" << platform::pointToString(point);
    m_stroke->currentRect = QRectF(point, QSizeF(0, 0));
    m_stroke->prevRendRect = m_stroke->currentRect;
    // The largest drag size starts at the ultralight preset's width.
    m_stroke->maxDragBrushSize = valueWithThinckness(MRKOThicknessPresetUltralight);
}

void MRKODraw::initialModifierKeyValidation()
{
    // Shift at the press turns on straightening and Control turns on filling. Each stamps its
    // press time, so validateShiftKeyWithEvent can tell a tap from a hold.
    const quint64 flags = currentFlags();
    m_stroke->straighten = flags & platform::kShiftFlag;
    m_stroke->filled = flags & platform::kControlFlag;
    if (m_stroke->straighten) {
        m_stroke->shftPressed = true;
        m_stroke->shftPressingTime = mediaTime();
    }
    if (m_stroke->filled) {
        m_stroke->ctrlPressed = true;
        m_stroke->ctrlPressingTime = mediaTime();
    }
}

void MRKODraw::validateShiftKeyWithEvent(const platform::Event &)
{
    // A quick tap keeps the mode for the rest of the stroke, a longer hold only while held, a second tap
    // within the interval ends it at the release.
    const quint64 flags = currentFlags();
    const double now = mediaTime();
    const double distantPast = -std::numeric_limits<double>::infinity();
    auto track = [&](quint64 flag, bool pressed, double &pressingTime, bool &mode) {
        if (flags & flag) {
            // A key still down within the interval of its stamp gets the stamp minus infinity, so
            // its next release ends the mode whenever it comes.
            if (now - pressingTime < kModifierTapInterval)
                pressingTime = distantPast;
            if (!mode) {
                mode = true;
                pressingTime = now;
            }
        } else if (pressed && now - pressingTime > kModifierTapInterval) {
            // pressed is the state from the previous event, since
            // mouseMovementFlagChangedWithEvent updates it only after this call, so a release is
            // acted on once.
            mode = false;
        }
    };
    track(platform::kShiftFlag, m_stroke->shftPressed, m_stroke->shftPressingTime, m_stroke->straighten);
    track(platform::kControlFlag, m_stroke->ctrlPressed, m_stroke->ctrlPressingTime, m_stroke->filled);
}

void MRKODraw::mouseMovementFlagChangedWithEvent(const platform::Event &event)
{
    const quint64 flags = currentFlags();
    // With the selective flashlight on, Alt goes first to the magnify toggle; when that toggles,
    // no other key handling runs for this event.
    if (m_stroke->selectiveFlashlightFlag && (flags & platform::kOptionFlag) &&
        inkora::canvasShell().toggleMagnifyGIfNeeded())
        return;
    validateShiftKeyWithEvent(event);
    if (shouldDraw() && m_stroke->isMouseDraggedEnough && !m_stroke->moveFlag)
        m_arrowHead->handleFlagChagedWhileMouseDown(event);
    // The pressed flags are updated last, after validation has read their previous values.
    m_stroke->shftPressed = flags & platform::kShiftFlag;
    m_stroke->ctrlPressed = flags & platform::kControlFlag;
}

void MRKODraw::translateDrawOriginsUsingDelta(double dx, double dy)
{
    // Every stored stroke coordinate, the path, the quick arrow head and the working pill move by
    // the same delta, so a stroke in progress keeps its shape relative to the moved origin.
    const QPointF delta(dx, dy);
    m_stroke->point0 += delta;
    m_stroke->point1 += delta;
    m_stroke->point2 += delta;
    m_stroke->point3 += delta;
    for (QPointF &point : m_stroke->pointBatch)
        point += delta;
    m_stroke->mouseDownPoint += delta;
    m_stroke->currentRect.translate(delta);
    m_stroke->prevRendRect.translate(delta);
    m_stroke->sharedPath = m_stroke->sharedPath.transformed(QTransform::fromTranslate(dx, dy));
    inkora::QuickArrowHead::shared().translate(delta);
    if (m_stroke->workingPill)
        m_stroke->workingPill->moveOriginWithDelta(delta);
}

void MRKODraw::adoptMoveLayerToPixelGrid(const QRectF &frame, const platform::LayerPtr &moveLayer)
{
    // The frame's origin snaps down to whole points, and the stroke state moves by the fraction
    // removed. Example: x 10.4 and y 20.75 become 10 and 20, and the points move by (-0.4, -0.75).
    const double fx = std::floor(frame.x());
    const double fy = std::floor(frame.y());
    translateDrawOriginsUsingDelta(-(frame.x() - fx), -(frame.y() - fy));
    // The stroke points move even when there is no layer to place.
    if (!moveLayer)
        return;
    platform::TransactionScope transaction(true);
    moveLayer->setFrame(QRectF(fx, fy, frame.width(), frame.height()));
}

void MRKODraw::turnOffSelectiveFlashlightWithDazadUdiz(bool withShot, bool isClick)
{
    if (!m_stroke->selectiveFlashlightFlag)
        return;
    const inkora::LiveSettings &live = inkora::liveSettings();
    // A shot is considered only when a dark overlay is shown and at least one of the three
    // snapshot settings is on.
    const bool wanted = live.takeDazadUdizBySelecting || live.takeCopyDazadUdizToClipboard || live.takeDazadUdizByClick;
    if (m_flashlight->hasDarkOverlay() && wanted) {
        const bool byClick = isClick && live.takeDazadUdizByClick;
        const std::shared_ptr<MRKOSnapshot> shot = m_snapshots->dazadUdiz();
        // With withShot, the shot is added when take-by-selecting is on or a click meets
        // take-by-click; without it, only such a click adds it.
        if (shot && ((withShot && (live.takeDazadUdizBySelecting || byClick)) || (!withShot && byClick)))
            MRKOSnapshotManager::sharedSnapshotManager().addDazadUdiz(shot);
    }
    // The flag is cleared whether or not a shot was added.
    m_stroke->selectiveFlashlightFlag = false;
}

void MRKODraw::cleanUpAfterMouseDown()
{
    // Per-stroke modes are reset, so the next press starts without straightening, filling or
    // eraser.
    m_stroke->discardedPoints.clear();
    inkora::StrokeRenderer::forgetSegment();
    m_stroke->straighten = false;
    m_stroke->filled = false;
    m_stroke->isEraser = false;
    m_stroke->sharedPath = platform::Path();
    m_arrowHead->forgetPath();
}

double MRKODraw::brushSizeUsingPressure()
{
    // The eraser's size ignores pressure.
    if (m_stroke->isEraser)
        return eraserSize();
    MRKOLowpassFilter &filter = MRKOLowpassFilter::sharedFilter();
    const platform::Event *current = platform::EventQueue::shared().currentEvent();
    double smoothed = filter.lastPressure();
    // With pen pressure off, the plain brush size is used.
    if (!inkora::liveSettings().penPressure)
        return m_brushSize;
    // Only drags and pressure events feed the filter; a held value, when there is one, is used in
    // place of the event's pressure.
    if (current &&
        (current->type == platform::EventType::LeftMouseDragged || current->type == platform::EventType::Pressure)) {
        const double held = filter.pressureHolder();
        filter.setPressure(held != MRKOLowpassFilter::kNothingHeld ? held : current->pressure);
        smoothed = filter.lastPressure();
    }
    if (std::isnan(smoothed))
        smoothed = 0;
    // Pressure maps linearly from 1 at zero to the full size at one: size 10 at pressure 0.5 gives
    // 9 × 0.5 + 1 = 5.5. Out-of-range pressure is clamped, and NaN counts as 0.
    return (m_brushSize - 1) * std::clamp(smoothed, 0.0, 1.0) + 1;
}

void MRKODraw::mouseDown(const platform::Event &event)
{
    // The presenter's press ends the phone's stroke, wherever it is open: the two never share stroke points.
    inkora::RemotePointer::endOpenStroke();
    m_idleRelease->drawingBegins();
    // The press is made current here as well, so reads of the current event below see it even when
    // mouseDown is reached without dispatchEvent.
    platform::EventQueue::shared().setCurrentEvent(event);
    const QPointF pressPoint = convertPointFromWindow(event.locationInWindow);
    // A press on a handle of the selected drawing is the handles' drag.
    if (m_layers->selectedLayerControls) {
        if (MRKOPillHandlesView *handles = m_layers->selectedLayerControls->pillHandlesView();
            handles && handles->hitTest(pressPoint)) {
            handles->mouseDown(event);
            return;
        }
    }

    // A press inside the selected drawing keeps its static selection; any other press ends it.
    const platform::LayerPtr staticSelection = staticSelectionLayer();
    // The selection must also be the hovered layer, so a press inside its frame with another
    // drawing under the pointer ends it.
    if (!staticSelection || staticSelection != m_layers->selectedLayer ||
        !staticSelection->frame().contains(pressPoint))
        m_staticSelection->removeStaticSelectionIfNeeded();
    // A press elsewhere ends the edit as the editor's own keys do, then the editor goes.
    inkora::CanvasText::endTextEditingIfNeeded();
    inkora::CanvasText::removeTextViewAndUndoActionsIfNeeded();
    inkora::resetSnapshotPanelFirstResponderIfNeeded();
    m_circleMenus->removeCircleMenuIfNeeded();
    // Any press on the canvas closes an open picker popover.
    if (KVPopover *popover = KVPopover::existingPopover(); popover && popover->isShown() && popover->isPicker())
        popover->killPicker();
    // Whiteboard buttons take the press before the status bar item and any drawing handling.
    if (m_whiteboard->whiteboardButtonsTakePress(pressPoint))
        return;
    // The overlay lies over the desktop's tray: a press on the item's place opens the menu as the item would, unless
    // a whiteboard covers the place.
    if (!(m_whiteboard->whiteBack() && m_whiteboard->whiteBack()->frame().contains(pressPoint)) &&
        m_tracking->pressIsOnStatusBarButton(event)) {
        m_tracking->showMenuWithCustomFrame(QRectF());
        return;
    }

    // A pending multiple move is finished by this press, which does nothing else.
    if (inkora::CanvasSelection::hasMultipleMove()) {
        m_move->finalizeMultipleMove();
        return;
    }
    // The hover is done again with the keys the press carries, at its own place: a program running behind may have
    // handled a later release of Ctrl from the raw key stream, or read a later pointer position, before the press.
    m_stroke->dragPointer = pressPoint;
    m_selection->selectWithEvent(event);
    // The stored point is dropped right after, so mouseLocation follows the live cursor again.
    m_stroke->dragPointer.reset();
    // A quick action, when set, overrides the chosen action.
    const quint64 action = m_stroke->quickAuxAction != 0 ? m_stroke->quickAuxAction : m_stroke->auxAction;
    if (action == MRKOAuxActionNone) {
        inkora::PointerLoop(*this, *m_stroke, event).run();
        return;
    }
    if (action == MRKOAuxActionEraser) {
        m_eraser->eraserWithEvent(event);
        return;
    }
    // Without a drawing under the pointer, move and copy start selectingWithEvent with the balls
    // hidden, scissors pushes its cursor first, and any other action draws.
    if (!m_layers->selectedLayer) {
        switch (action) {
        case MRKOAuxActionMove:
        case MRKOAuxActionCopy:
            m_pointerBall->hideBigBall();
            hideBall();
            m_selection->selectingWithEvent(event, pressPoint, action);
            return;
        case MRKOAuxActionScissors:
            platform::services().cursorStack->push(Resize::scissorsCut());
            m_selection->selectingWithEvent(event, pressPoint, action);
            return;
        default:
            inkora::PointerLoop(*this, *m_stroke, event).run();
            return;
        }
    }
    const platform::LayerPtr layer = m_layers->selectedLayer;
    // A double click with move, in freeze mode, on a drawing whose timer is inactive and that is
    // not already selected makes it the static selection.
    if (event.clickCount == 2 && action == MRKOAuxActionMove && m_dissolveMode == MRKODissolveModeFreeze &&
        inkora::CanvasText::isTimerInactive(*layer) && layer != staticSelection) {
        m_staticSelection->setStaticSelectionLayer(layer);
        // A short grab shows that the drawing was taken.
        platform::services().cursorStack->push(QCursor(Qt::ClosedHandCursor));
        // The pop after 0.4 s pairs with the push above.
        platform::DispatchQueue::main().after(0.4, [] { platform::services().cursorStack->pop(); });
        shouldAppearTextViewWithPoint(pressPoint);
        return;
    }
    // A single press on a drawing moves it, copies it or deletes it, as the action says.
    switch (action) {
    case MRKOAuxActionMove:
        m_move->handleMoveLayerWithEventCopy(layer, event, false);
        break;
    case MRKOAuxActionCopy:
        m_move->handleMoveCopyLayerWithEvent(layer, event);
        break;
    case MRKOAuxActionScissors:
        m_eraser->handleDeleteLayerWithEvent(layer, event);
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Forwarders to the helpers and the state

void MRKODraw::textDidChange()
{
    m_text->textDidChange();
}

void MRKODraw::textDidEndEditing()
{
    m_text->textDidEndEditing();
}

void MRKODraw::textViewDidChangeSelection()
{
    m_text->textViewDidChangeSelection();
}

QRectF MRKODraw::textViewClientBounds() const
{
    // The text view is bounded by the whole canvas.
    return bounds();
}

void MRKODraw::textViewMenuDidClose()
{
    m_text->textViewMenuDidClose();
}

void MRKODraw::textViewDidChangeColors()
{
    m_text->textViewDidChangeColors();
}

MRKOLowerThird *MRKODraw::lowerThird() const
{
    return m_lowerThird.get();
}

QRectF MRKODraw::bounds() const
{
    return QRectF(0, 0, width(), height());
}

double MRKODraw::displayScale() const
{
    return m_displayScale;
}

MRKODrawMan *MRKODraw::drawMan()
{
    // The base canvas returns null here.
    return nullptr;
}

qint64 MRKODraw::index() const
{
    return m_index;
}

void MRKODraw::setIndex(qint64 index)
{
    m_index = index;
}

MRKOWindowController *MRKODraw::windowController() const
{
    return m_windowController;
}

void MRKODraw::setWindowController(MRKOWindowController *controller)
{
    m_windowController = controller;
}

quint64 MRKODraw::thickness() const
{
    return m_thickness;
}

double MRKODraw::brushSize() const
{
    return m_brushSize;
}

qint64 MRKODraw::colorType() const
{
    return m_colorType;
}

void MRKODraw::setColorType(qint64 colorType)
{
    m_colorType = colorType;
}

qint64 MRKODraw::dissolveMode() const
{
    return m_dissolveMode;
}

void MRKODraw::setDissolveMode(qint64 mode)
{
    // The finisher takes the change; no field is set here directly.
    m_finishing->setDissolveMode(mode);
}

quint64 MRKODraw::auxAction() const
{
    return m_stroke->auxAction;
}

void MRKODraw::setAuxAction(quint64 action)
{
    m_stroke->auxAction = action;
}

quint64 MRKODraw::quickAuxAction() const
{
    return m_stroke->quickAuxAction;
}

void MRKODraw::setQuickAuxAction(quint64 action)
{
    // Goes through the action cursor, unlike setAuxAction, which writes the stroke state directly.
    m_actionCursor->setQuickAuxAction(action);
}

quint64 MRKODraw::currentToolType() const
{
    return m_currentToolType;
}

quint64 MRKODraw::toolType() const
{
    return m_toolType;
}

bool MRKODraw::drawingInProgress() const
{
    return m_drawingInProgress;
}

bool MRKODraw::toolTypeIsBrush() const
{
    // A brush is any tool type whose two low bits are both 0: 4 is a brush, 5 is not.
    return (m_toolType & 3) == 0;
}

platform::Layer &MRKODraw::viewLayer() const
{
    return *m_layers->viewLayer;
}

MRKODrawBaseLayer *MRKODraw::drawBaseLayer() const
{
    return m_layers->drawBaseLayer;
}

const platform::LayerPtr &MRKODraw::layersContainer() const
{
    return m_layers->layersContainer;
}

QImage MRKODraw::currentCroppedImage() const
{
    return m_stroke->croppedChunk ? m_stroke->croppedChunk->toImage() : QImage();
}

void MRKODraw::updateColorBall()
{
    m_pointerBall->updateColorBall();
}

void MRKODraw::colorBallNeedUpdate()
{
    m_pointerBall->colorBallNeedUpdate();
}

void MRKODraw::setBallPosition(QPointF point)
{
    m_pointerBall->setBallPosition(point);
}

bool MRKODraw::showBall()
{
    return m_pointerBall->showBall();
}

bool MRKODraw::showBallIfNeeded()
{
    return m_pointerBall->showBallIfNeeded();
}

void MRKODraw::hideBall()
{
    m_pointerBall->hideBall();
}

void MRKODraw::simulateMouseDown()
{
    m_remotePointer->simulateMouseDown();
}

void MRKODraw::simulateMouseDragged()
{
    m_remotePointer->simulateMouseDragged();
}

void MRKODraw::simulateMouseUp()
{
    m_remotePointer->simulateMouseUp();
}

void MRKODraw::blinkForEvent(const platform::Event &)
{
    // The click mark, ray burst and growing ring all take the colour of the current type, drawn in
    // the view layer.
    inkora::addClickMark(viewLayer(), mouseLocation(), colorForCurrentType().toQColor());
}

void MRKODraw::blinkForPoint(QPointF point)
{
    inkora::addRayBurst(viewLayer(), point, colorForCurrentType().toQColor());
}

void MRKODraw::blinkForPointCircle(QPointF point)
{
    inkora::addGrowingRing(viewLayer(), point, colorForCurrentType().toQColor());
}

void MRKODraw::rightMouseDown(const platform::Event &event)
{
    m_circleMenus->rightMouseDown(event);
}

void MRKODraw::rightMouseDragged(const platform::Event &event)
{
    m_circleMenus->rightMouseDragged(event);
}

void MRKODraw::rightMouseUp(const platform::Event &event)
{
    m_circleMenus->rightMouseUp(event);
}

void MRKODraw::mouseMoved(const platform::Event &event)
{
    m_actionCursor->mouseMoved(event);
}

void MRKODraw::drawingStart()
{
    setDrawingInProgress(true);
}

void MRKODraw::drawingEnd()
{
    setDrawingInProgress(false);
}

bool MRKODraw::screenDisabled() const
{
    return m_stroke->screenDisabled;
}

void MRKODraw::setScreenDisabled(bool disabled)
{
    m_stroke->screenDisabled = disabled;
}

void MRKODraw::finalizeDrawWithLayerOrNil(const platform::LayerPtr &layer)
{
    m_finishing->finalizeDrawWithLayerOrNil(layer);
}

bool MRKODraw::hasLayers() const
{
    return !m_undo->layers().empty();
}

inkora::SrgbColor MRKODraw::hueColor() const
{
    return m_stroke->hueColor;
}

double MRKODraw::mouseDownHue() const
{
    return m_stroke->mouseDownHue;
}

std::shared_ptr<MRKOSnapshot> MRKODraw::currentSnapshot() const
{
    return m_snapshots->semiSnapshot();
}

MRKODraw::ColorPair MRKODraw::rainbowPairWithHue(double hue)
{
    return inkora::CanvasColors::rainbowPairWithHue(hue);
}

void MRKODraw::applyHue(double hue)
{
    m_colors->applyHue(hue);
}

void MRKODraw::applyColor(const inkora::SrgbColor &color)
{
    m_colors->applyColor(color);
}

void MRKODraw::applyTextColor(const inkora::SrgbColor &color)
{
    m_colors->applyTextColor(color);
}

void MRKODraw::applyTextColorForceCustom(const inkora::SrgbColor &color)
{
    m_colors->applyTextColorForceCustom(color);
}

void MRKODraw::applySelectedLayerColor(const inkora::SrgbColor &color)
{
    m_colors->applySelectedLayerColor(color);
}

void MRKODraw::undoColor1Color2ForLayerInModeRegisterUndo(const inkora::SrgbColor &color1,
                                                          const inkora::SrgbColor &color2,
                                                          const platform::LayerPtr &layer, qint64 colorType,
                                                          bool registerUndo)
{
    m_colors->undoColor1Color2ForLayerInModeRegisterUndo(color1, color2, layer, colorType, registerUndo);
}

inkora::SrgbColor MRKODraw::currentTextColor() const
{
    return m_colors->currentTextColor();
}

bool MRKODraw::shouldRegisterColorUndo(const void *target)
{
    return m_colors->shouldRegisterColorUndo(target);
}

void MRKODraw::allAnimationsDidEnd() {}

bool MRKODraw::arrowIsShowing() const
{
    return m_isArrowShowing;
}

void MRKODraw::setArrowShowing(bool showing)
{
    m_isArrowShowing = showing;
}

bool MRKODraw::showEllipse() const
{
    return m_showEllipse;
}

bool MRKODraw::selectiveFlashlight() const
{
    return m_stroke->selectiveFlashlightFlag;
}

void MRKODraw::setSelectiveFlashlightFlag(bool on)
{
    m_stroke->selectiveFlashlightFlag = on;
}

void MRKODraw::handleGesture(const platform::Event &event)
{
    m_gestures->handleGesture(event);
}

const platform::TrackingAreas &MRKODraw::trackingAreas() const
{
    return m_trackingAreas;
}

void MRKODraw::mouseEntered(const platform::Event &event)
{
    m_tracking->mouseEntered(event);
}

void MRKODraw::mouseExited(const platform::Event &event)
{
    m_tracking->mouseExited(event);
}

bool MRKODraw::hasSelection() const
{
    return m_layers->selectedLayer != nullptr;
}

platform::LayerPtr MRKODraw::staticSelectionLayer() const
{
    // The selection is held weakly, so this is null once the layer is gone.
    return m_layers->staticSelectionLayer.lock();
}

bool MRKODraw::hasStaticSelectionLayer() const
{
    return staticSelectionLayer() != nullptr;
}

platform::LayerPtr MRKODraw::staticSelectionBoundingBox() const
{
    // The box is held weakly as well; the view layer holds it as a sublayer.
    return m_layers->staticSelectionBoundingBox.lock();
}

MRKOSelectedLayerControls *MRKODraw::selectedLayerControls() const
{
    return m_layers->selectedLayerControls.get();
}

void MRKODraw::performFontSizeChangeWithEvent(const platform::Event &event)
{
    m_text->performFontSizeChangeWithEvent(event);
}

void MRKODraw::makeTextOrBadgeByClick()
{
    m_text->makeTextOrBadgeByClick();
}

bool MRKODraw::shouldAppearTextViewWithPoint(QPointF point)
{
    return m_text->shouldAppearTextViewWithPoint(point);
}

void MRKODraw::drawTextToCache()
{
    m_text->drawTextToCache();
}

void MRKODraw::invokeExtraAction(quint64 action)
{
    m_circleMenus->invokeExtraAction(action);
}

void MRKODraw::changeToolForced(quint64 toolType, bool forced)
{
    m_circleMenus->changeToolForced(toolType, forced);
}

void MRKODraw::colorByShortCutWithColorHueIndex(quint64 index)
{
    m_circleMenus->colorByShortCutWithColorHueIndex(index);
}

std::unique_ptr<MRKOCircleMenuProtocol> MRKODraw::makeCircleMenu(const QRectF &frame, bool swatches)
{
    return m_circleMenus->makeCircleMenu(frame, swatches);
}

void MRKODraw::paintEvent(QPaintEvent *event)
{
    m_painter->paintEvent(*event);
}

bool MRKODraw::backingStoreComesCleared() const
{
    return m_painter->backingStoreComesCleared();
}

bool MRKODraw::flashlightShown() const
{
    return m_flashlight->hasDarkOverlay();
}
