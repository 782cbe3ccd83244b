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
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_AcceptTouchEvents);
    setMouseTracking(true); // the hover follows the pointer without a button
    setAutoFillBackground(false);
    m_repaints.setFramePainter(m_directFrames.get());
    m_repaints.setInputWaiting([] { return platform::EventQueue::shared().count() > 0; });
    m_layers->animationTicker = std::make_unique<platform::AnimationTicker>(
        [this] { return m_layers->roots(); }, [this](const QRectF &area) { update(widgetRectForRect(area)); });
    if (parent)
        move(int(frame.x()), int(parent->height() - (frame.y() + frame.height())));
    resize(int(frame.width()), int(frame.height()));
    setUpView();
    if (parent)
        viewWillMoveToSuperview(parent);
}

MRKODraw::MRKODraw(const QRectF &frame, QWidget *parent) : MRKODraw(frame, 1.0, parent) {}

MRKODraw::~MRKODraw()
{
    m_repaints.setFramePainter(nullptr);
    removeGestureMonitorsIfNeeded();
    if (m_layers->cursorHidden)
        platform::services().systemCursor->show(); // hides and shows stay paired
    m_layers->stopObserving();
    releaseContextAndCacheImageIfNeeded();
}

double MRKODraw::valueWithThinckness(quint64 thickness)
{
    constexpr double kWidths[] = {2.0, 5.0, 10.0, 15.0, 20.0, 25.0};
    return thickness < 6 ? kWidths[thickness] : 10.0;
}

double MRKODraw::eraserSize()
{
    const qint64 size = inkora::liveSettings().eraserSize;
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
    const double saved = MRKOUtils::userDefaults().doubleForKey(QStringLiteral("HueSavedKey"));
    s_hue = saved >= 0 && saved <= 1 ? saved : 0; // NaN fails both tests
    m_brushSize = 10;
    setUpLayer();
    createNewContext();
    // What lies under the drawings and over the canvas's own layer: whiteboard, magnifier glass, shade.
    m_layers->makeBackAndOverlayRoots(bounds(), [this](const QRectF &rect) { rootAreaChanged(rect); });
    setUpGestureMonitorsIfNeeded();
    updateTrackingAreas();
}

void MRKODraw::setUpLayer()
{
    if (MRKOUtils::sonomaOrLater() && inkora::liveSettings().allowDrawBaseLayer)
        makeDrawBaseLayerIfNeeded();
    if (!m_layers->viewLayer) {
        auto layer = platform::Layer::create();
        layer->setDelegate(this);
        installViewLayer(layer);
    }
    // An empty full-bounds layer: the view's layer never shows content of its own through it.
    auto empty = platform::Layer::create();
    empty->setFrame(bounds());
    m_layers->viewLayer->addSublayer(empty);
    makeBallLayer();
}

void MRKODraw::makeDrawBaseLayerIfNeeded()
{
    if (m_layers->drawBaseLayer)
        return;
    auto base = std::make_shared<MRKODrawBaseLayer>();
    base->setParentDrawView(this);
    base->setMasksToBounds(true);
    base->setContentsScale(m_displayScale);
    installViewLayer(base);
    m_layers->drawBaseLayer = base.get();
}

void MRKODraw::updateDrawBaseLayerOrMakeBackingLayer()
{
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
    if (inkora::liveSettings().overallShadow)
        enableOverallShadow();
    m_layers->drawingsRoot->setDisplayObserver([this](const QRectF &rect) { rootAreaChanged(rect); });
    makeLayerOrder();
}

void MRKODraw::viewDidChangeBackingProperties()
{
    const double scale = devicePixelRatioF();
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
    const QRect geometry(int(frame.x()), parent ? int(parent->height() - (frame.y() + frame.height())) : y(),
                         int(frame.width()), int(frame.height()));
    if (geometry == this->geometry())
        return;
    setGeometry(geometry);
    platform::TransactionScope transaction(true);
    m_layers->backRoot->setFrame(bounds());
    m_layers->overlayRoot->setFrame(bounds());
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
    platform::DispatchQueue::main().async([dropped] {});
}

void MRKODraw::cleanUpMonitorsAndQuit(const std::function<void()> &block)
{
    removeGestureMonitorsIfNeeded();
    window()->hide();
    if (block)
        block();
    MRKOLowpassFilter::sharedFilter().stopFilter();
    lowerThirdAnimationDidFinished(nullptr);
}

void MRKODraw::dispatchDummyDrawAfterDelay()
{
    QPointer<MRKODraw> self(this);
    platform::DispatchQueue::main().after(0.1, [self] {
        if (self)
            self->setNeedsDisplayInRect(QRectF(0, 0, 10, 10));
    });
}

void MRKODraw::saveSettingsIfNeeded()
{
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
    return typeid(*this) == typeid(MRKODraw);
}

void MRKODraw::setThickness(quint64 thickness)
{
    m_thickness = thickness;
    m_brushSize = valueWithThinckness(thickness);
    updateColorBallThickness();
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
    return m_toolType == MRKOToolTypeBrush ? 0.0025 : 0.005;
}

// ---------------------------------------------------------------------------------------------------------------
// Stroke cache and painting

void MRKODraw::createNewContext()
{
    if (!m_stroke->makeCache(bounds(), m_displayScale))
        qCWarning(lcCanvas) << "createNewContext: CGContextRef Create Failed";
}

void MRKODraw::releaseContextAndCacheImageIfNeeded()
{
    m_stroke->releaseCache();
}

void MRKODraw::releaseIdleMemory()
{
    if (m_stroke->cache)
        m_stroke->cache->releaseClearedMemory();
    // The repaint of the whole stroke composed a picture its size; between presses only small repaints come.
    platform::ScratchBuffer::releaseSpares();
}

platform::BitmapContext *MRKODraw::currentCacheContext() const
{
    return m_stroke->cacheContext();
}

void MRKODraw::clearContextWithCurrentRectShouldDisplay(bool display)
{
    if (m_stroke->currentRect == QRectF(0, 0, 0, 0))
        return;
    if (m_stroke->cache) {
        m_stroke->cache->clearRect(m_stroke->currentRect);
        m_idleRelease->strokeEnded();
    }
    if (display)
        setNeedsDisplayInRect(m_stroke->currentRect);
}

double MRKODraw::backingScale() const
{
    return screen() ? m_displayScale : 0.0;
}

void MRKODraw::rootAreaChanged(const QRectF &rect)
{
    m_repaints.update(widgetRectForRect(rect));
    m_layers->animationTicker->treesChanged();
}

QRect MRKODraw::widgetRectForRect(const QRectF &rect) const
{
    return platform::flipY(rect, height()).toAlignedRect();
}

void MRKODraw::setNeedsDisplayInRect(const QRectF &rect)
{
    if (m_layers->drawBaseLayer && inkora::liveSettings().drawCroppedChunks)
        prepareCroppedChunkWithRect(rect);
    m_repaints.update(widgetRectForRect(rect));
}

void MRKODraw::prepareCroppedChunkWithRect(const QRectF &rect)
{
    m_stroke->prepareCroppedChunk(rect, bounds(), backingScale());
}

void MRKODraw::removeCroppedChunkIfNeeded()
{
    m_stroke->removeCroppedChunk();
}

void MRKODraw::drawRect(const QRectF &dirtyRect, QPainter &painter)
{
    // Only the view is ever shown: a rectangle reaching past it must not read past the cache.
    const QRectF rect = dirtyRect.intersects(bounds()) ? dirtyRect.intersected(bounds()) : QRectF();
    if (rect.isEmpty())
        return;
    const inkora::LiveSettings &live = inkora::liveSettings();
    if (live.drawCroppedChunks && m_stroke->croppedChunk && m_stroke->croppedChunkRect == rect) {
        painter.save();
        painter.setCompositionMode(m_stroke->viewLiesOverDrawings ? QPainter::CompositionMode_SourceOver
                                                                  : QPainter::CompositionMode_Source);
        if (live.needSemitransparent)
            painter.setOpacity(live.drawingOpacity);
        painter.setClipRect(m_stroke->croppedChunkRect, Qt::IntersectClip);
        platform::LayerRenderer::drawContentsUpright(painter, m_stroke->croppedChunkRect, *m_stroke->croppedChunk);
        painter.restore();
        removeCroppedChunkIfNeeded();
        return;
    }
    if (!m_stroke->cache)
        return;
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
    drawRect(painter.hasClipping() ? painter.clipBoundingRect() : bounds(), painter);
}

void MRKODraw::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    platform::TransactionScope transaction(true);
    m_layers->viewLayer->setFrame(bounds());
    m_layers->backRoot->setFrame(bounds());
    m_layers->overlayRoot->setFrame(bounds());
    updateTrackingAreas();
    if (m_layers->layersContainer) {
        m_layers->drawingsRoot->setFrame(bounds());
        m_layers->layersContainer->setFrame(bounds());
    }
    if (m_stroke->contextRect != inkora::StrokeCache::cacheRectForBounds(bounds()))
        createNewContext();
}

void MRKODraw::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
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
        viewWillMoveToSuperview(parentWidget());
        break;
    case QEvent::Leave: {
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
    if (!converted && !dynamic_cast<QTabletEvent *>(event))
        return QWidget::event(event);
    // Every tablet event is taken, so Qt never turns pen input into coarser mouse events.
    event->accept();
    if (!converted)
        return true;
    if (queue.holdsInput())
        queue.postEvent(*converted, laterDelivery());
    else
        dispatchEvent(*converted);
    return true;
}

std::function<void(const platform::Event &)> MRKODraw::laterDelivery()
{
    return [self = QPointer<MRKODraw>(this)](const platform::Event &left) {
        // A canvas hidden meanwhile takes no more input.
        if (self && self->isVisible())
            self->dispatchEvent(left);
    };
}

void MRKODraw::dispatchEvent(const platform::Event &event)
{
    platform::EventQueue::shared().setCurrentEvent(event);
    switch (event.type) {
    case platform::EventType::LeftMouseDown:
        mouseDown(event);
        break;
    case platform::EventType::LeftMouseUp:
        mouseUp(event);
        break;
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
    default:
        break;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Pointer

QPointF MRKODraw::mouseLocation() const
{
    if (m_stroke->dragPointer)
        return *m_stroke->dragPointer;
    const QPointF local = mapFromGlobal(QCursor::pos());
    return QPointF(local.x(), height() - local.y());
}

QPointF MRKODraw::remoteTrackingMouseLocation() const
{
    if (!ballLayer())
        return {};
    const QRectF frame = ballLayer()->frame();
    return frame.topLeft() + QPointF(frame.width() / 2, frame.width() / 2); // the ball is a circle
}

QPointF MRKODraw::convertPointFromWindow(QPointF point) const
{
    const QWidget *w = window();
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
    platform::EventQueue::shared().postEvent(MRKOUtils::mouseUpCenteredInView(*this), true);
}

bool MRKODraw::shouldDraw() const
{
    if (screenDisabled())
        return false;
    return inkora::liveSettings().drawingDuringFlashlight || !flashlightShown();
}

inkora::SrgbColor MRKODraw::colorForCurrentType() const
{
    if (m_colorType == MRKOColorTypeCustom)
        return MRKOToolColor::toolColor().drawingColor();
    return OnOffColor::rainbowColorWithHue(s_hue);
}

void MRKODraw::makeColorsAccordingType()
{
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
    m_stroke->maxDragBrushSize = valueWithThinckness(MRKOThicknessPresetUltralight);
}

void MRKODraw::initialModifierKeyValidation()
{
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
            if (now - pressingTime < kModifierTapInterval)
                pressingTime = distantPast;
            if (!mode) {
                mode = true;
                pressingTime = now;
            }
        } else if (pressed && now - pressingTime > kModifierTapInterval) {
            mode = false;
        }
    };
    track(platform::kShiftFlag, m_stroke->shftPressed, m_stroke->shftPressingTime, m_stroke->straighten);
    track(platform::kControlFlag, m_stroke->ctrlPressed, m_stroke->ctrlPressingTime, m_stroke->filled);
}

void MRKODraw::mouseMovementFlagChangedWithEvent(const platform::Event &event)
{
    const quint64 flags = currentFlags();
    if (m_stroke->selectiveFlashlightFlag && (flags & platform::kOptionFlag) &&
        inkora::canvasShell().toggleMagnifyGIfNeeded())
        return;
    validateShiftKeyWithEvent(event);
    if (shouldDraw() && m_stroke->isMouseDraggedEnough && !m_stroke->moveFlag)
        handleFlagChagedWhileMouseDown(event);
    m_stroke->shftPressed = flags & platform::kShiftFlag;
    m_stroke->ctrlPressed = flags & platform::kControlFlag;
}

void MRKODraw::translateDrawOriginsUsingDelta(double dx, double dy)
{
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
    const double fx = std::floor(frame.x());
    const double fy = std::floor(frame.y());
    translateDrawOriginsUsingDelta(-(frame.x() - fx), -(frame.y() - fy));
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
    const bool wanted = live.takeDazadUdizBySelecting || live.takeCopyDazadUdizToClipboard || live.takeDazadUdizByClick;
    if (hasDarkOverlay() && wanted) {
        const bool byClick = isClick && live.takeDazadUdizByClick;
        const std::shared_ptr<MRKOSnapshot> shot = dazadUdiz();
        if (shot && ((withShot && (live.takeDazadUdizBySelecting || byClick)) || (!withShot && byClick)))
            MRKOSnapshotManager::sharedSnapshotManager().addDazadUdiz(shot);
    }
    m_stroke->selectiveFlashlightFlag = false;
}

void MRKODraw::cleanUpAfterMouseDown()
{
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
    if (m_stroke->isEraser)
        return eraserSize();
    MRKOLowpassFilter &filter = MRKOLowpassFilter::sharedFilter();
    const platform::Event *current = platform::EventQueue::shared().currentEvent();
    double smoothed = filter.lastPressure();
    if (!inkora::liveSettings().penPressure)
        return m_brushSize;
    if (current &&
        (current->type == platform::EventType::LeftMouseDragged || current->type == platform::EventType::Pressure)) {
        const double held = filter.pressureHolder();
        filter.setPressure(held != MRKOLowpassFilter::kNothingHeld ? held : current->pressure);
        smoothed = filter.lastPressure();
    }
    if (std::isnan(smoothed))
        smoothed = 0;
    return (m_brushSize - 1) * std::clamp(smoothed, 0.0, 1.0) + 1;
}

bool MRKODraw::isCurrentRectHasSize() const
{
    return m_stroke->currentRectHasSize();
}

void MRKODraw::mouseDown(const platform::Event &event)
{
    // The presenter's press ends the phone's stroke, wherever it is open: the two never share stroke points.
    inkora::RemotePointer::endOpenStroke();
    m_idleRelease->drawingBegins();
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
    if (!staticSelection || staticSelection != m_layers->selectedLayer ||
        !staticSelection->frame().contains(pressPoint))
        removeStaticSelectionIfNeeded();
    // A press elsewhere ends the edit as the editor's own keys do, then the editor goes.
    endTextEditingIfNeeded();
    removeTextViewAndUndoActionsIfNeeded();
    inkora::resetSnapshotPanelFirstResponderIfNeeded();
    removeCircleMenuIfNeeded();
    if (KVPopover *popover = KVPopover::existingPopover(); popover && popover->isShown() && popover->isPicker())
        popover->killPicker();
    if (whiteboardButtonsTakePress(pressPoint))
        return;
    // The overlay lies over the desktop's tray: a press on the item's place opens the menu as the item would, unless
    // a whiteboard covers the place.
    if (!(whiteBack() && whiteBack()->frame().contains(pressPoint)) && pressIsOnStatusBarButton(event)) {
        showMenuWithCustomFrame(QRectF());
        return;
    }

    if (hasMultipleMove()) {
        finalizeMultipleMove();
        return;
    }
    // The hover is done again with the keys the press carries, at its own place: a program running behind may have
    // handled a later release of Ctrl from the raw key stream, or read a later pointer position, before the press.
    m_stroke->dragPointer = pressPoint;
    selectWithEvent(event);
    m_stroke->dragPointer.reset();
    const quint64 action = m_stroke->quickAuxAction != 0 ? m_stroke->quickAuxAction : m_stroke->auxAction;
    if (action == MRKOAuxActionNone) {
        inkora::PointerLoop(*this, *m_stroke, event).run();
        return;
    }
    if (action == MRKOAuxActionEraser) {
        eraserWithEvent(event);
        return;
    }
    if (!m_layers->selectedLayer) {
        switch (action) {
        case MRKOAuxActionMove:
        case MRKOAuxActionCopy:
            hideBigBall();
            hideBall();
            selectingWithEvent(event, pressPoint, action);
            return;
        case MRKOAuxActionScissors:
            platform::services().cursorStack->push(Resize::scissorsCut());
            selectingWithEvent(event, pressPoint, action);
            return;
        default:
            inkora::PointerLoop(*this, *m_stroke, event).run();
            return;
        }
    }
    const platform::LayerPtr layer = m_layers->selectedLayer;
    if (event.clickCount == 2 && action == MRKOAuxActionMove && m_dissolveMode == MRKODissolveModeFreeze &&
        isTimerInactive(*layer) && layer != staticSelection) {
        setStaticSelectionLayer(layer);
        // A short grab shows that the drawing was taken.
        platform::services().cursorStack->push(QCursor(Qt::ClosedHandCursor));
        platform::DispatchQueue::main().after(0.4, [] { platform::services().cursorStack->pop(); });
        shouldAppearTextViewWithPoint(pressPoint);
        return;
    }
    switch (action) {
    case MRKOAuxActionMove:
        handleMoveLayerWithEventCopy(layer, event, false);
        break;
    case MRKOAuxActionCopy:
        handleMoveCopyLayerWithEvent(layer, event);
        break;
    case MRKOAuxActionScissors:
        handleDeleteLayerWithEvent(layer, event);
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Forwarders to the helpers and the state

void MRKODraw::removeTextViewAndUndoActionsIfNeeded()
{
    inkora::CanvasText::removeTextViewAndUndoActionsIfNeeded();
}

void MRKODraw::endTextEditingIfNeeded()
{
    inkora::CanvasText::endTextEditingIfNeeded();
}

bool MRKODraw::isTextEditing()
{
    return inkora::CanvasText::isTextEditing();
}

MRKOTextView *MRKODraw::commonTextView()
{
    return inkora::CanvasText::commonTextView();
}

void MRKODraw::cleanUpTextViewUndoActions()
{
    inkora::CanvasText::cleanUpTextViewUndoActions();
}

void MRKODraw::becomeTextViewAsFirstResponder()
{
    inkora::CanvasText::becomeTextViewAsFirstResponder();
}

bool MRKODraw::shouldRegisterUndoForAddLayerAction()
{
    return inkora::CanvasText::shouldRegisterUndoForAddLayerAction();
}

void MRKODraw::forceStartTextTyping()
{
    m_text->forceStartTextTyping();
}

void MRKODraw::showEmojiAndSymbols()
{
    m_text->showEmojiAndSymbols();
}

void MRKODraw::showTextBadgeWithString(const QString &string)
{
    m_text->showTextBadgeWithString(string);
}

void MRKODraw::makeTextViewWithLayer(const platform::LayerPtr &layer)
{
    m_text->makeTextViewWithLayer(layer);
}

void MRKODraw::updateTextAddEmoji(bool addEmoji)
{
    m_text->updateTextAddEmoji(addEmoji);
}

void MRKODraw::revertCurrentTextPillToLayer()
{
    m_text->revertCurrentTextPillToLayer();
}

void MRKODraw::concludeTextEditing()
{
    m_text->concludeTextEditing();
}

void MRKODraw::removeTimersContainerIfNeeded()
{
    m_text->removeTimersContainerIfNeeded();
}

void MRKODraw::removeTimersContainer()
{
    m_text->removeTimersContainer();
}

platform::LayerPtr MRKODraw::timerLayerIfNeeded()
{
    return m_text->timerLayerIfNeeded();
}

void MRKODraw::makeTextPillUndoIfNeededWithTextLayer(const platform::LayerPtr &layer)
{
    m_text->makeTextPillUndoIfNeededWithTextLayer(layer);
}

void MRKODraw::undoTextPillForLayer(const std::shared_ptr<MRKOTextPill> &pill, const platform::LayerPtr &layer)
{
    m_text->undoTextPillForLayer(pill, layer);
}

void MRKODraw::performTextColorChangeWithEvent(const platform::Event &event)
{
    m_text->performTextColorChangeWithEvent(event);
}

void MRKODraw::clearCanvasExclusion()
{
    m_text->clearCanvasExclusion();
}

void MRKODraw::clearCanvasExclusionAuxillary()
{
    m_text->clearCanvasExclusionAuxillary();
}

bool MRKODraw::textHasEdited() const
{
    return m_stroke->textHasEdited;
}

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

void MRKODraw::enableOverallShadow()
{
    m_snapshots->enableOverallShadow();
}

void MRKODraw::disableOverallShadow()
{
    m_snapshots->disableOverallShadow();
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

QRectF MRKODraw::bitmapContextRect() const
{
    return m_stroke->contextRect;
}

QRectF MRKODraw::currentCacheContextRect() const
{
    return m_stroke->contextRect;
}

QImage MRKODraw::currentCroppedImage() const
{
    return m_stroke->croppedChunk ? m_stroke->croppedChunk->toImage() : QImage();
}

QRectF MRKODraw::currentCroppedDrawRect() const
{
    return m_stroke->croppedChunkRect;
}

const std::shared_ptr<MRKOBallLayer> &MRKODraw::ballLayer() const
{
    return m_pointerBall->ballLayer();
}

const std::shared_ptr<MRKOEraserRingLayer> &MRKODraw::eraserRingLayer() const
{
    return m_pointerBall->eraserRingLayer();
}

void MRKODraw::updateColorBall()
{
    m_pointerBall->updateColorBall();
}

void MRKODraw::colorBallNeedUpdate()
{
    m_pointerBall->colorBallNeedUpdate();
}

void MRKODraw::updateColorBallPosition()
{
    m_pointerBall->updateColorBallPosition();
}

void MRKODraw::updateColorBallThickness()
{
    m_pointerBall->updateColorBallThickness();
}

void MRKODraw::updateColorBallColor()
{
    m_pointerBall->updateColorBallColor();
}

void MRKODraw::setBallPosition(QPointF point)
{
    m_pointerBall->setBallPosition(point);
}

bool MRKODraw::ballIsHidden() const
{
    return m_pointerBall->ballIsHidden();
}

bool MRKODraw::shouldShowColorBall() const
{
    return m_pointerBall->shouldShowColorBall();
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

bool MRKODraw::showBigBallIfNeeded()
{
    return m_pointerBall->showBigBallIfNeeded();
}

void MRKODraw::showBigBall()
{
    m_pointerBall->showBigBall();
}

void MRKODraw::hideBigBall()
{
    m_pointerBall->hideBigBall();
}

bool MRKODraw::bigBallIsOpaque() const
{
    return m_pointerBall->bigBallIsOpaque();
}

void MRKODraw::updateBigBallIfNeeded()
{
    m_pointerBall->updateBigBallIfNeeded();
}

void MRKODraw::makeEraserRingIfNeeded()
{
    m_pointerBall->makeEraserRingIfNeeded();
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

void MRKODraw::simulateUpdateColorBall()
{
    m_pointerBall->simulateUpdateColorBall();
}

void MRKODraw::drawADot()
{
    m_remotePointer->drawADot();
}

platform::LayerPtr MRKODraw::dotRasterizedLayer()
{
    return m_remotePointer->dotRasterizedLayer();
}

void MRKODraw::blinkForEvent(const platform::Event &)
{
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

void MRKODraw::invokeMouseDownExtraAction(quint64 action)
{
    m_circleMenus->invokeMouseDownExtraAction(action);
}

void MRKODraw::invokeOpenMenuAction()
{
    m_circleMenus->invokeOpenMenuAction();
}

void MRKODraw::invokeCircleMenuAction()
{
    m_circleMenus->invokeCircleMenuAction();
}

void MRKODraw::invokeCircleSwatchMenuAction()
{
    m_circleMenus->invokeCircleSwatchMenuAction();
}

MRKOCircleMenuProtocol *MRKODraw::circleMenu()
{
    return m_circleMenus->circleMenu();
}

MRKOCircleMenuProtocol *MRKODraw::circleSwatchMenu()
{
    return m_circleMenus->circleSwatchMenu();
}

MRKOCircleMenuProtocol *MRKODraw::shownCircleMenu() const
{
    return m_circleMenus->shownCircleMenu();
}

void MRKODraw::removeCircleMenuIfNeeded()
{
    m_circleMenus->removeCircleMenuIfNeeded();
}

void MRKODraw::toolSelectedViaCircleMenu(MRKOCircleMenuProtocol &menu)
{
    m_circleMenus->toolSelectedViaCircleMenu(menu);
}

void MRKODraw::colorSwatchSelectedViaCircleMenu(MRKOCircleMenuProtocol &menu)
{
    m_circleMenus->colorSwatchSelectedViaCircleMenu(menu);
}

std::optional<QRectF> MRKODraw::statusBarButton() const
{
    return m_circleMenus->statusBarButton();
}

void MRKODraw::closeAllDrawable()
{
    m_circleMenus->closeAllDrawable();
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

void MRKODraw::drawToCache()
{
    m_renderer->drawToCache();
}

void MRKODraw::cleanUpDrawnAreaAndResetInitialLocation()
{
    m_renderer->cleanUpDrawnAreaAndResetInitialLocation();
}

void MRKODraw::collectNewPoint()
{
    m_renderer->collectNewPoint();
}

void MRKODraw::collectPointsForBrush()
{
    m_renderer->collectPointsForBrush();
}

void MRKODraw::collectPointToDiscardedArray()
{
    m_renderer->collectPointToDiscardedArray();
}

void MRKODraw::collectPointAccordingFPSAction()
{
    m_renderer->collectPointAccordingFPSAction();
}

void MRKODraw::appendDiscardedPointsIfNeeded()
{
    m_renderer->appendDiscardedPointsIfNeeded();
}

void MRKODraw::sortPointsBatch()
{
    m_renderer->sortPointsBatch();
}

void MRKODraw::drawBrushV2ToCache()
{
    m_renderer->drawBrushV2ToCache();
}

void MRKODraw::drawHeldBackBrushPoint()
{
    m_renderer->drawHeldBackBrushPoint();
}

void MRKODraw::drawBrushToCache()
{
    m_renderer->drawBrushToCache();
}

bool MRKODraw::souldDrawArrowHead() const
{
    return m_arrowHead->souldDrawArrowHead();
}

void MRKODraw::handleFlagChagedForBrush()
{
    m_arrowHead->handleFlagChagedForBrush();
}

void MRKODraw::handleFlagChagedWhileMouseDown(const platform::Event &event)
{
    m_arrowHead->handleFlagChagedWhileMouseDown(event);
}

void MRKODraw::updateArrowHeadStrokedPath(double width)
{
    m_arrowHead->updateArrowHeadStrokedPath(width);
}

void MRKODraw::drawArrowOverlayInContext()
{
    m_arrowHead->drawArrowOverlayInContext();
}

void MRKODraw::removeArrowOverlayIfNeeded()
{
    m_arrowHead->removeArrowOverlayIfNeeded();
}

void MRKODraw::removeArrowOverlayAndCleanUp()
{
    m_arrowHead->removeArrowOverlayAndCleanUp();
}

const std::shared_ptr<platform::ShapeLayer> &MRKODraw::arrowOverlay() const
{
    return m_arrowHead->arrowOverlay();
}

platform::LayerPtr MRKODraw::makeMediumLayer()
{
    return m_movedStroke->makeMediumLayer();
}

void MRKODraw::renderMediumLayer(const platform::LayerPtr &layer)
{
    m_movedStroke->renderMediumLayer(layer);
}

const platform::LayerPtr &MRKODraw::moveClipping() const
{
    return m_movedStroke->moveClipping();
}

void MRKODraw::finalizeDrawWithLayerOrNil(const platform::LayerPtr &layer)
{
    m_finishing->finalizeDrawWithLayerOrNil(layer);
}

void MRKODraw::addSublayerToContainerAllowAnim(const platform::LayerPtr &layer, bool allowAnim)
{
    m_finishing->addSublayerToContainerAllowAnim(layer, allowAnim);
}

void MRKODraw::addSublayerToContainerAtIndex(const platform::LayerPtr &layer, size_t index)
{
    m_finishing->addSublayerToContainerAtIndex(layer, index);
}

void MRKODraw::repeatLayer(const platform::LayerPtr &layer)
{
    m_finishing->repeatLayer(layer);
}

void MRKODraw::fadeOutLayerFullCleanUp(const platform::LayerPtr &layer, bool fullCleanUp)
{
    m_finishing->fadeOutLayerFullCleanUp(layer, fullCleanUp);
}

void MRKODraw::removeFadedLayerIfComplete(const platform::LayerPtr &layer)
{
    m_finishing->removeFadedLayerIfComplete(layer);
}

void MRKODraw::animateLayersFade(const std::vector<platform::LayerPtr> &layers)
{
    m_finishing->animateLayersFade(layers);
}

platform::LayerPtr MRKODraw::compositeLayer(const std::vector<platform::LayerPtr> &layers)
{
    return m_finishing->compositeLayer(layers);
}

void MRKODraw::makeCompositeAnimated(bool animated)
{
    m_finishing->makeCompositeAnimated(animated);
}

void MRKODraw::clearCanvas()
{
    m_finishing->clearCanvas();
}

void MRKODraw::clearCanvasAuxillary()
{
    m_finishing->clearCanvasAuxillary();
}

void MRKODraw::forceClearCanvasAndCleanUpUndo()
{
    m_finishing->forceClearCanvasAndCleanUpUndo();
}

void MRKODraw::removeAllTimersIfNeeded()
{
    m_text->removeAllTimersIfNeeded();
}

void MRKODraw::clearLayerContainerIfNeeded()
{
    m_finishing->clearLayerContainerIfNeeded();
}

void MRKODraw::removeAllLayersFromLayerContainer()
{
    m_finishing->removeAllLayersFromLayerContainer();
}

bool MRKODraw::shouldCancelClearAction()
{
    return m_finishing->shouldCancelClearAction();
}

bool MRKODraw::hasLayers() const
{
    return !layers().empty();
}

bool MRKODraw::layerContainerHasLayers() const
{
    return m_finishing->layerContainerHasLayers();
}

const platform::LayerPtr &MRKODraw::drawingsContainer() const
{
    return m_layers->layersContainer;
}

const std::vector<platform::LayerPtr> &MRKODraw::layersToFade() const
{
    return m_layers->layersToFade;
}

const std::vector<platform::LayerPtr> &MRKODraw::layers() const
{
    return m_undo->layers();
}

void MRKODraw::undoAddLayerToIndex(const platform::LayerPtr &layer, size_t index)
{
    m_undo->undoAddLayerToIndex(layer, index);
}

void MRKODraw::undoRemoveLayer(const platform::LayerPtr &layer)
{
    m_undo->undoRemoveLayer(layer);
}

void MRKODraw::undoAddLayers(const std::vector<platform::LayerPtr> &layers)
{
    m_undo->undoAddLayers(layers);
}

void MRKODraw::undoRemoveLayers(const std::vector<platform::LayerPtr> &layers)
{
    m_undo->undoRemoveLayers(layers);
}

void MRKODraw::removeLayerFromCanvas(const platform::LayerPtr &layer)
{
    m_undo->removeLayerFromCanvas(layer);
}

bool MRKODraw::undoLayerUp(const platform::LayerPtr &layer)
{
    return m_undo->undoLayerUp(layer);
}

bool MRKODraw::undoLayerDown(const platform::LayerPtr &layer)
{
    return m_undo->undoLayerDown(layer);
}

bool MRKODraw::undoMoveLayerFromIndexToIndex(const platform::LayerPtr &layer, size_t from, size_t to)
{
    return m_undo->undoMoveLayerFromIndexToIndex(layer, from, to);
}

bool MRKODraw::bringLayerFront(const platform::LayerPtr &layer)
{
    return m_undo->bringLayerFront(layer);
}

bool MRKODraw::bringLayerBack(const platform::LayerPtr &layer)
{
    return m_undo->bringLayerBack(layer);
}

bool MRKODraw::layerCanMoveUp(const platform::Layer *layer) const
{
    return m_undo->layerCanMoveUp(layer);
}

bool MRKODraw::layerCanMoveDown(const platform::Layer *layer) const
{
    return m_undo->layerCanMoveDown(layer);
}

bool MRKODraw::redoFlag() const
{
    return m_undo->redoFlag();
}

void MRKODraw::updateRedoFlag()
{
    m_undo->updateRedoFlag();
}

void MRKODraw::undoLayerContentWithCapsuleLayer(const platform::LayerPtr &target, const platform::LayerPtr &capsule)
{
    m_undo->undoLayerContentWithCapsuleLayer(target, capsule);
}

void MRKODraw::undoGraphicPillForLayer(const std::shared_ptr<MRKOPill> &pill, const platform::LayerPtr &layer)
{
    m_undo->undoGraphicPillForLayer(pill, layer);
}

void MRKODraw::setWorkingPill(std::shared_ptr<MRKOPill> pill)
{
    m_stroke->workingPill = std::move(pill);
}

const std::shared_ptr<MRKOPill> &MRKODraw::workingPill() const
{
    return m_stroke->workingPill;
}

QRectF MRKODraw::currentRect() const
{
    return m_stroke->currentRect;
}

QRectF MRKODraw::prevRendRect() const
{
    return m_stroke->prevRendRect;
}

QPointF MRKODraw::mouseDownPoint() const
{
    return m_stroke->mouseDownPoint;
}

const std::array<QPointF, 5> &MRKODraw::pointBatch() const
{
    return m_stroke->pointBatch;
}

qint64 MRKODraw::pointIndex() const
{
    return m_stroke->pointIndex;
}

const std::vector<QPointF> &MRKODraw::discardedPoints() const
{
    return m_stroke->discardedPoints;
}

const platform::Path &MRKODraw::sharedPath() const
{
    return m_stroke->sharedPath;
}

double MRKODraw::maxDragBrushSize() const
{
    return m_stroke->maxDragBrushSize;
}

inkora::SrgbColor MRKODraw::hueColor() const
{
    return m_stroke->hueColor;
}

double MRKODraw::mouseDownHue() const
{
    return m_stroke->mouseDownHue;
}

bool MRKODraw::isMouseDraggedEnough() const
{
    return m_stroke->isMouseDraggedEnough;
}

bool MRKODraw::straighten() const
{
    return m_stroke->straighten;
}

bool MRKODraw::filled() const
{
    return m_stroke->filled;
}

std::vector<platform::LayerPtr> MRKODraw::activeLayersCopy() const
{
    return m_snapshots->activeLayersCopy();
}

std::shared_ptr<MRKOSnapshot> MRKODraw::semiSnapshot() const
{
    return m_snapshots->semiSnapshot();
}

std::shared_ptr<MRKOSnapshot> MRKODraw::currentSnapshot() const
{
    return semiSnapshot();
}

std::shared_ptr<MRKOSnapshot> MRKODraw::snapshot()
{
    return m_snapshots->snapshot();
}

std::shared_ptr<MRKOSnapshot> MRKODraw::quickTourSnapshot() const
{
    return m_snapshots->quickTourSnapshot();
}

std::shared_ptr<MRKOSnapshot> MRKODraw::dazadUdiz()
{
    return m_snapshots->dazadUdiz();
}

void MRKODraw::loadSnapshot(const std::shared_ptr<MRKOSnapshot> &snapshot)
{
    m_snapshots->loadSnapshot(snapshot);
}

void MRKODraw::prepareUndoSnapshot()
{
    m_snapshots->prepareUndoSnapshot();
}

void MRKODraw::undoSnapshot(const std::shared_ptr<MRKOSnapshot> &snapshot)
{
    m_snapshots->undoSnapshot(snapshot);
}

void MRKODraw::applySnapshot(const std::shared_ptr<MRKOSnapshot> &snapshot)
{
    m_snapshots->applySnapshot(snapshot);
}

void MRKODraw::applyWhiteBoardFromSnapshotIfNeeded(const std::shared_ptr<MRKOSnapshot> &snapshot)
{
    m_snapshots->applyWhiteBoardFromSnapshotIfNeeded(snapshot);
}

void MRKODraw::fillHolderWithLastLayer()
{
    m_snapshots->fillHolderWithLastLayer();
}

void MRKODraw::disableShadowOnLayer(platform::Layer &layer)
{
    inkora::CanvasSnapshots::disableShadowOnLayer(layer);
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

void MRKODraw::drawArrowToCache()
{
    m_shapes->drawArrowToCache();
}

void MRKODraw::drawLineToCache()
{
    m_shapes->drawLineToCache();
}

void MRKODraw::drawRoundedRectangleToCache()
{
    m_shapes->drawRoundedRectangleToCache();
}

void MRKODraw::drawCircleToChache()
{
    m_shapes->drawCircleToChache();
}

void MRKODraw::drawArrowToCacheWithStyle(quint64 style, quint64 type)
{
    m_shapes->drawArrowToCacheWithStyle(style, type);
}

void MRKODraw::drawRectangleToCacheWithType(quint64 type)
{
    m_shapes->drawRectangleToCacheWithType(type);
}

void MRKODraw::populateArrowPillExtras(MRKOArrowPill &pill) const
{
    m_shapes->populateArrowPillExtras(pill);
}

void MRKODraw::drawWorkingPillToCache(const std::shared_ptr<MRKOPill> &pill)
{
    m_shapes->drawWorkingPillToCache(pill);
}

void MRKODraw::showArrow()
{
    m_shapes->showArrow();
}

void MRKODraw::showRectangle()
{
    m_shapes->showRectangle();
}

void MRKODraw::showArrowStyles()
{
    m_shapes->showArrowStyles();
}

void MRKODraw::showFromPoint(QPointF a, QPointF b, bool wantToClear)
{
    m_shapes->showFromPoint(a, b, wantToClear);
}

void MRKODraw::showArrowFromPoint(QPointF a, QPointF b)
{
    m_shapes->showArrowFromPoint(a, b);
}

QPointF MRKODraw::ellipticPointForItemAtIndex(int index) const
{
    return m_shapes->ellipticPointForItemAtIndex(index);
}

QPointF MRKODraw::ellipticSecPointForItemAtIndex(int index) const
{
    return m_shapes->ellipticSecPointForItemAtIndex(index);
}

void MRKODraw::applyScaleAnimationToLayer(platform::Layer &layer)
{
    inkora::CanvasShapes::applyScaleAnimationToLayer(layer);
}

void MRKODraw::afterShow()
{
    m_shapes->afterShow();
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

bool MRKODraw::makeDarkOverlayWithEvent(const platform::Event *event)
{
    return m_flashlight->makeDarkOverlayWithEvent(event);
}

void MRKODraw::removeDarkOverlay()
{
    m_flashlight->removeDarkOverlay();
}

bool MRKODraw::hasDarkOverlay() const
{
    return m_flashlight->hasDarkOverlay();
}

bool MRKODraw::selectiveFlashlight() const
{
    return m_stroke->selectiveFlashlightFlag;
}

void MRKODraw::setSelectiveFlashlightFlag(bool on)
{
    m_stroke->selectiveFlashlightFlag = on;
}

void MRKODraw::updateFlashlight()
{
    m_flashlight->updateFlashlight();
}

void MRKODraw::updateFlashlightIfNeeded()
{
    m_flashlight->updateFlashlightIfNeeded();
}

void MRKODraw::saveAndUpdateFlashlight()
{
    m_flashlight->saveAndUpdateFlashlight();
}

bool MRKODraw::increaseFlashlightThickness()
{
    return m_flashlight->increaseFlashlightThickness();
}

bool MRKODraw::decreaseFlashlightThickness()
{
    return m_flashlight->decreaseFlashlightThickness();
}

QPainterPath MRKODraw::flashlightBezierPath(bool oval) const
{
    return m_flashlight->flashlightBezierPath(oval);
}

void MRKODraw::updateFlashlightColorIfNeeded()
{
    m_flashlight->updateFlashlightColorIfNeeded();
}

void MRKODraw::showCircleAtPoint(QPointF p, QPointF q, bool animated)
{
    m_flashlight->showCircleAtPoint(p, q, animated);
}

void MRKODraw::simulateUpdateFlashlightWithPoint(QPointF point)
{
    m_flashlight->simulateUpdateFlashlightWithPoint(point);
}

void MRKODraw::setUpGestureMonitors()
{
    m_gestures->setUpGestureMonitors();
}

void MRKODraw::setUpGestureMonitorsIfNeeded()
{
    m_gestures->setUpGestureMonitorsIfNeeded();
}

void MRKODraw::removeGestureMonitorsIfNeeded()
{
    m_gestures->removeGestureMonitorsIfNeeded();
}

bool MRKODraw::hasGestureMonitors() const
{
    return m_gestures->hasGestureMonitors();
}

void MRKODraw::handleGesture(const platform::Event &event)
{
    m_gestures->handleGesture(event);
}

const platform::LayerPtr &MRKODraw::darkBack() const
{
    return m_flashlight->darkBack();
}

const std::shared_ptr<platform::ShapeLayer> &MRKODraw::circleLayer() const
{
    return m_flashlight->circleLayer();
}

const platform::LayerPtr &MRKODraw::featherLayer() const
{
    return m_flashlight->featherLayer();
}

QRectF MRKODraw::circleRect() const
{
    return m_layers->circleRect;
}

QPointF MRKODraw::circlePoint() const
{
    return m_layers->circlePoint;
}

bool MRKODraw::cursorHidden() const
{
    return m_layers->cursorHidden;
}

bool MRKODraw::magnifyToggleFlag() const
{
    return m_layers->magnifyToggleFlag;
}

const platform::LayerPtr &MRKODraw::overlayRoot() const
{
    return m_layers->overlayRoot;
}

const platform::LayerPtr &MRKODraw::backRoot() const
{
    return m_layers->backRoot;
}

bool MRKODraw::shouldUseMagnify() const
{
    return m_magnifier->shouldUseMagnify();
}

void MRKODraw::makeMagnifyLayerIfNeeded()
{
    m_magnifier->makeMagnifyLayerIfNeeded();
}

void MRKODraw::insertMagnifyLayerDependingOnMethod()
{
    m_magnifier->insertMagnifyLayerDependingOnMethod();
}

void MRKODraw::magnifyModeChanged()
{
    m_magnifier->magnifyModeChanged();
}

void MRKODraw::updateMagnifyIfNeeded()
{
    m_magnifier->updateMagnifyIfNeeded();
}

void MRKODraw::removeMagnifyLayerIfNeeded()
{
    m_magnifier->removeMagnifyLayerIfNeeded();
}

void MRKODraw::removeMagnifyLayer()
{
    m_magnifier->removeMagnifyLayer();
}

bool MRKODraw::hasMagnifyG() const
{
    return m_magnifier->hasMagnifyG();
}

bool MRKODraw::hasMagnifyGWithWidnow() const
{
    return m_magnifier->hasMagnifyGWithWidnow();
}

bool MRKODraw::toggle2xMagnifying()
{
    return m_magnifier->toggle2xMagnifying();
}

const platform::LayerPtr &MRKODraw::magLayer() const
{
    return m_magnifier->magLayer();
}

const platform::LayerPtr &MRKODraw::magnifyGlassLayer() const
{
    return m_magnifier->magnifyGlassLayer();
}

MRKOMagnifyG *MRKODraw::magnifyG() const
{
    return m_magnifier->magnifyG();
}

QRectF MRKODraw::whiteBackCloseButtonRect() const
{
    return m_whiteboard->whiteBackCloseButtonRect();
}

QRectF MRKODraw::whiteBackMenuRect() const
{
    return m_whiteboard->whiteBackMenuRect();
}

QRectF MRKODraw::whiteBackOptionsRect() const
{
    return m_whiteboard->whiteBackOptionsRect();
}

void MRKODraw::whiteBackSemiTransparent()
{
    m_whiteboard->whiteBackSemiTransparent();
}

void MRKODraw::whiteBackFullOpaque()
{
    m_whiteboard->whiteBackFullOpaque();
}

bool MRKODraw::whiteboardIsHidden() const
{
    return m_whiteboard->whiteboardIsHidden();
}

void MRKODraw::enableWhiteboard()
{
    m_whiteboard->enableWhiteboard();
}

void MRKODraw::disableWhiteboard()
{
    m_whiteboard->disableWhiteboard();
}

qint64 MRKODraw::whiteboardLayout() const
{
    return m_whiteboard->whiteboardLayout();
}

void MRKODraw::updateWhiteboardSettings()
{
    m_whiteboard->updateWhiteboardSettings();
}

void MRKODraw::makeWhiteBack()
{
    m_whiteboard->makeWhiteBack();
}

void MRKODraw::removeWhiteBack()
{
    m_whiteboard->removeWhiteBack();
}

bool MRKODraw::hasWhiteBack() const
{
    return m_whiteboard->hasWhiteBack();
}

QRectF MRKODraw::whiteBackFrame() const
{
    return m_whiteboard->whiteBackFrame();
}

void MRKODraw::updateWhiteBackFrame()
{
    m_whiteboard->updateWhiteBackFrame();
}

void MRKODraw::updateWhiteBackColor()
{
    m_whiteboard->updateWhiteBackColor();
}

void MRKODraw::updateWhiteBackLayout()
{
    m_whiteboard->updateWhiteBackLayout();
}

void MRKODraw::whiteBoardLayoutSelected(qint64 tag)
{
    m_whiteboard->whiteBoardLayoutSelected(tag);
}

void MRKODraw::hideWhiteBoardSelected()
{
    m_whiteboard->hideWhiteBoardSelected();
}

void MRKODraw::showAllWhiteBoards()
{
    m_whiteboard->showAllWhiteBoards();
}

void MRKODraw::whiteBoardColorSelected(qint64 tag)
{
    m_whiteboard->whiteBoardColorSelected(tag);
}

void MRKODraw::makeFrozenBack()
{
    m_whiteboard->makeFrozenBack();
}

void MRKODraw::removeFrozenBack()
{
    m_whiteboard->removeFrozenBack();
}

bool MRKODraw::hasFrozenBack() const
{
    return m_whiteboard->hasFrozenBack();
}

const platform::LayerPtr &MRKODraw::whiteBack() const
{
    return m_whiteboard->whiteBack();
}

MRKOWhiteBackController *MRKODraw::wbController() const
{
    return m_whiteboard->wbController();
}

const platform::LayerPtr &MRKODraw::frozenBack() const
{
    return m_whiteboard->frozenBack();
}

bool MRKODraw::whiteboardButtonsTakePress(QPointF point)
{
    return m_whiteboard->whiteboardButtonsTakePress(point);
}

inkora::CaptureDisplay MRKODraw::captureDisplay() const
{
    return m_whiteboard->captureDisplay();
}

void MRKODraw::updateTrackingAreas()
{
    m_tracking->updateTrackingAreas();
}

void MRKODraw::updateWhiteBackTrackingAreas()
{
    m_tracking->updateWhiteBackTrackingAreas();
}

const platform::TrackingAreas &MRKODraw::trackingAreas() const
{
    return m_trackingAreas;
}

bool MRKODraw::isMouseIn() const
{
    return m_tracking->isMouseIn();
}

void MRKODraw::mouseEntered(const platform::Event &event)
{
    m_tracking->mouseEntered(event);
}

void MRKODraw::mouseExited(const platform::Event &event)
{
    m_tracking->mouseExited(event);
}

void MRKODraw::showMenuWithCustomFrame(const QRectF &frame)
{
    m_tracking->showMenuWithCustomFrame(frame);
}

bool MRKODraw::pressIsOnStatusBarButton(const platform::Event &press) const
{
    return m_tracking->pressIsOnStatusBarButton(press);
}

void MRKODraw::showWhiteboardMenuWithCustomFrame(const QRectF &frame)
{
    m_tracking->showWhiteboardMenuWithCustomFrame(frame);
}

platform::LayerPtr MRKODraw::selectedLayerWithPoint(QPointF point)
{
    return m_selection->selectedLayerWithPoint(point);
}

platform::LayerPtr MRKODraw::selectedLayerWithPointInLayer(QPointF point, const platform::LayerPtr &container)
{
    return m_selection->selectedLayerWithPointInLayer(point, container);
}

void MRKODraw::selectWithEvent(const platform::Event &event)
{
    m_selection->selectWithEvent(event);
}

void MRKODraw::selectObjectForAction(quint64 action)
{
    m_selection->selectObjectForAction(action);
}

void MRKODraw::updateSelection()
{
    m_selection->updateSelection();
}

void MRKODraw::deselectObject()
{
    m_selection->deselectObject();
}

void MRKODraw::resetSelectionLayer()
{
    m_selection->resetSelectionLayer();
}

double MRKODraw::prepareLayerForSelection(platform::Layer &layer)
{
    return inkora::CanvasSelection::prepareLayerForSelection(layer);
}

void MRKODraw::selectLayersAnimated(const std::vector<platform::LayerPtr> &layers, bool animated)
{
    inkora::CanvasSelection::selectLayersAnimated(layers, animated);
}

void MRKODraw::deselectLayersAnimated(const std::vector<platform::LayerPtr> &layers, bool animated)
{
    inkora::CanvasSelection::deselectLayersAnimated(layers, animated);
}

bool MRKODraw::hasSelection() const
{
    return m_layers->selectedLayer != nullptr;
}

const platform::LayerPtr &MRKODraw::selectedLayer() const
{
    return m_layers->selectedLayer;
}

void MRKODraw::selectingWithEvent(const platform::Event &event, QPointF actualPoint, quint64 action)
{
    m_selection->selectingWithEvent(event, actualPoint, action);
}

QRectF MRKODraw::rectWithPoint1Point2(QPointF point1, QPointF point2)
{
    return inkora::CanvasSelection::rectWithPoint1Point2(point1, point2);
}

std::vector<platform::LayerPtr> MRKODraw::selectedLayersWithRect(const QRectF &rect) const
{
    return m_selection->selectedLayersWithRect(rect);
}

std::vector<platform::LayerPtr>
MRKODraw::sortedLayersArrayAscending(const std::vector<platform::LayerPtr> &layers) const
{
    return m_selection->sortedLayersArrayAscending(layers);
}

void MRKODraw::removeSelectionOverlayAnimated(const platform::LayerPtr &overlay)
{
    inkora::CanvasSelection::removeSelectionOverlayAnimated(overlay);
}

void MRKODraw::selectAllLayers()
{
    m_selection->selectAllLayers();
}

void MRKODraw::prepareMultipleSelectionWithAction(quint64 action)
{
    m_selection->prepareMultipleSelectionWithAction(action);
}

void MRKODraw::makeSelectionBoundingBoxForLayers(const std::vector<platform::LayerPtr> &layers)
{
    m_selection->makeSelectionBoundingBoxForLayers(layers);
}

void MRKODraw::makeSelectionBoundingBoxWithRect(const QRectF &rect)
{
    m_selection->makeSelectionBoundingBoxWithRect(rect);
}

bool MRKODraw::hasMultipleMove()
{
    return inkora::CanvasSelection::hasMultipleMove();
}

const platform::LayerPtr &MRKODraw::timersContainer()
{
    return m_text->timersContainer();
}

bool MRKODraw::isTimerInactive(const platform::Layer &layer)
{
    return inkora::CanvasText::isTimerInactive(layer);
}

platform::LayerPtr MRKODraw::staticSelectionLayer() const
{
    return m_layers->staticSelectionLayer.lock();
}

bool MRKODraw::hasStaticSelectionLayer() const
{
    return staticSelectionLayer() != nullptr;
}

void MRKODraw::setStaticSelectionLayer(const platform::LayerPtr &layer)
{
    m_staticSelection->setStaticSelectionLayer(layer);
}

void MRKODraw::removeStaticSelectionIfNeeded()
{
    m_staticSelection->removeStaticSelectionIfNeeded();
}

bool MRKODraw::tryToMakeStaticSelection()
{
    return m_staticSelection->tryToMakeStaticSelection();
}

platform::LayerPtr MRKODraw::staticSelectionBoundingBox() const
{
    return m_layers->staticSelectionBoundingBox.lock();
}

void MRKODraw::setStaticSelectionBoundingBox(const platform::LayerPtr &box)
{
    m_staticSelection->setStaticSelectionBoundingBox(box);
}

MRKOSelectedLayerControls *MRKODraw::selectedLayerControls() const
{
    return m_layers->selectedLayerControls.get();
}

void MRKODraw::updateStaticSelectionUIIfNeeded()
{
    m_staticSelection->updateStaticSelectionUIIfNeeded();
}

void MRKODraw::openColorPopoverForStaticSelection()
{
    m_staticSelection->openColorPopoverForStaticSelection();
}

void MRKODraw::prepareColorPopoverForStaticSelection()
{
    m_staticSelection->prepareColorPopoverForStaticSelection();
}

void MRKODraw::makeSelectedLayerContentUndoIfNeeded()
{
    m_staticSelection->makeSelectedLayerContentUndoIfNeeded();
}

bool MRKODraw::moveStaticSelectionLayerUp()
{
    return m_staticSelection->moveStaticSelectionLayerUp();
}

bool MRKODraw::moveStaticSelectionLayerDown()
{
    return m_staticSelection->moveStaticSelectionLayerDown();
}

bool MRKODraw::moveStaticSelectionLayerFront()
{
    return m_staticSelection->moveStaticSelectionLayerFront();
}

bool MRKODraw::moveStaticSelectionLayerBack()
{
    return m_staticSelection->moveStaticSelectionLayerBack();
}

platform::LayerPtr MRKODraw::staticSelectionOrEditedTextLayer() const
{
    return m_staticSelection->staticSelectionOrEditedTextLayer();
}

void MRKODraw::eraserWithEvent(const platform::Event &event)
{
    m_eraser->eraserWithEvent(event);
}

bool MRKODraw::shouldFilterLayersForEraser()
{
    return inkora::Eraser::shouldFilterLayersForEraser();
}

void MRKODraw::performEraserSizeChangeWithEvent(const platform::Event &event)
{
    m_eraser->performEraserSizeChangeWithEvent(event);
}

void MRKODraw::saveEraserSize()
{
    inkora::Eraser::saveEraserSize();
}

void MRKODraw::handleDeleteLayerWithEvent(const platform::LayerPtr &layer, const platform::Event &event)
{
    m_eraser->handleDeleteLayerWithEvent(layer, event);
}

void MRKODraw::removeSelectedLayerWithEvent(const platform::Event &event)
{
    m_eraser->removeSelectedLayerWithEvent(event);
}

void MRKODraw::handleMoveLayerWithEventCopy(const platform::LayerPtr &layer, const platform::Event &event, bool copy)
{
    m_move->handleMoveLayerWithEventCopy(layer, event, copy);
}

void MRKODraw::handleMoveCopyLayerWithEvent(const platform::LayerPtr &layer, const platform::Event &event)
{
    m_move->handleMoveCopyLayerWithEvent(layer, event);
}

void MRKODraw::setFrameToLayer(const QRectF &frame, const platform::LayerPtr &layer)
{
    m_move->setFrameToLayer(frame, layer);
}

void MRKODraw::undoMoveLayerToOrigin(const platform::LayerPtr &layer, QPointF origin)
{
    m_move->undoMoveLayerToOrigin(layer, origin);
}

void MRKODraw::moveMultipleLayersWithEvent(const platform::Event &event)
{
    m_move->moveMultipleLayersWithEvent(event);
}

void MRKODraw::finalizeMultipleMove()
{
    m_move->finalizeMultipleMove();
}

void MRKODraw::undoMultipleMoveLayersToOrigins(const std::vector<platform::LayerPtr> &layers,
                                               const std::vector<QPointF> &origins)
{
    m_move->undoMultipleMoveLayersToOrigins(layers, origins);
}

bool MRKODraw::cancelMultipleMoveIfNeeded()
{
    return inkora::CanvasMove::cancelMultipleMoveIfNeeded();
}

void MRKODraw::resetMultipleMoveExtras()
{
    inkora::CanvasMove::resetMultipleMoveExtras();
}

bool MRKODraw::canGlueLayers()
{
    return inkora::CanvasMove::canGlueLayers();
}

bool MRKODraw::createGlueLayer()
{
    return inkora::CanvasMove::createGlueLayer();
}

bool MRKODraw::glueLayersOutOfMultipleMove()
{
    return m_move->glueLayersOutOfMultipleMove();
}

size_t MRKODraw::indexOfLayer(const platform::Layer *layer) const
{
    return m_move->indexOfLayer(layer);
}

bool MRKODraw::penEraserFlag()
{
    return inkora::ActionCursor::penEraserFlag();
}

void MRKODraw::updateCursorForAction(quint64 action)
{
    m_actionCursor->updateCursorForAction(action);
}

void MRKODraw::updateWorkingCursorIfNeeded()
{
    m_actionCursor->updateWorkingCursorIfNeeded();
}

void MRKODraw::updateCursorRectsAndTracking()
{
    m_actionCursor->updateCursorRectsAndTracking();
}

void MRKODraw::pushOpenHandIfNeeded()
{
    m_actionCursor->pushOpenHandIfNeeded();
}

void MRKODraw::supressOpenHandIfNeeded()
{
    m_actionCursor->supressOpenHandIfNeeded();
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

bool MRKODraw::finalizeTextLayerByClick()
{
    return m_text->finalizeTextLayerByClick();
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

void MRKODraw::makeBallLayer()
{
    m_pointerBall->makeBallLayer();
}

bool MRKODraw::textViewFrameContainsPointer() const
{
    return m_text->textViewFrameContainsPointer();
}

platform::LayerPtr MRKODraw::editedTextLayerHere() const
{
    return m_text->editedTextLayerHere();
}

void MRKODraw::applyColorsToEditedText(const inkora::SrgbColor &color1, const inkora::SrgbColor &color2,
                                       bool registerUndo)
{
    m_text->applyColorsToEditedText(color1, color2, registerUndo);
}

platform::LayerPtr MRKODraw::layerCutFromCache(bool finishing)
{
    return m_movedStroke->layerCutFromCache(finishing);
}

void MRKODraw::makeLayerOrder()
{
    m_undo->makeLayerOrder();
}

void MRKODraw::registerCanvasUndo(const QString &name, std::function<void()> action)
{
    m_undo->registerCanvasUndo(name, std::move(action));
}

void MRKODraw::addMovedDrawing(const platform::LayerPtr &layer)
{
    m_move->addMovedDrawing(layer);
}

bool MRKODraw::flashlightShown() const
{
    return hasDarkOverlay();
}

platform::LayerPtr MRKODraw::existingTimersContainer() const
{
    return m_text->existingTimersContainer();
}

void MRKODraw::dropMoveClipping()
{
    m_movedStroke->dropMoveClipping();
}
