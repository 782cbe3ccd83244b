#include "canvas/MRKODraw.h"

#include "canvas/CanvasShell.h"
#include "canvas/HueWrap.h"
#include "canvas/MRKOAuxAction.h"
#include "canvas/MRKODissolveMode.h"
#include "canvas/MRKODrawBaseLayer.h"
#include "canvas/MRKOEraserRingLayer.h"
#include "canvas/MRKOLayerOrder.h"
#include "canvas/MRKOLowpassFilter.h"
#include "canvas/MRKOMagnifyG.h"
#include "canvas/MRKOWhiteBackController.h"
#include "canvas/MRKOWindowController.h"
#include "canvas/PointerLoop.h"
#include "canvas/QuickArrowHead.h"
#include "canvas/SnapshotPanelLink.h"
#include "canvas/StrokeCache.h"
#include "foundation/InkoraLog.h"
#include "foundation/LiveSettings.h"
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
#include "tools/MRKOToolType.h"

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

MRKODraw::MRKODraw(const QRectF &frame, double scale, QWidget *parent) : QWidget(parent), m_displayScale(scale)
{
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_AcceptTouchEvents);
    setMouseTracking(true); // the hover follows the pointer without a button
    setAutoFillBackground(false);
    m_repaints.setFramePainter(m_directFrames.get());
    m_repaints.setInputWaiting([] { return platform::EventQueue::shared().count() > 0; });
    m_animationTicker = std::make_unique<platform::AnimationTicker>(
        [this] {
            return std::vector<const platform::Layer *>{m_viewLayer.get(), m_drawingsRoot.get(), m_backRoot.get(),
                                                        m_overlayRoot.get()};
        },
        [this](const QRectF &area) { update(widgetRectForRect(area)); });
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
    if (m_cursorHidden)
        platform::services().systemCursor->show(); // hides and shows stay paired
    for (const platform::LayerPtr &root : {m_backRoot, m_overlayRoot}) {
        if (root)
            root->setDisplayObserver({});
    }
    releaseContextAndCacheImageIfNeeded();
    if (m_viewLayer)
        m_viewLayer->setDisplayObserver({});
    if (m_drawingsRoot)
        m_drawingsRoot->setDisplayObserver({});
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
    for (platform::LayerPtr *root : {&m_backRoot, &m_overlayRoot}) {
        *root = platform::Layer::create();
        platform::TransactionScope transaction(true);
        (*root)->setFrame(bounds());
        (*root)->setDisplayObserver([this](const QRectF &rect) { rootAreaChanged(rect); });
    }
    setUpGestureMonitorsIfNeeded();
    updateTrackingAreas();
}

void MRKODraw::setUpLayer()
{
    if (MRKOUtils::sonomaOrLater() && inkora::liveSettings().allowDrawBaseLayer)
        makeDrawBaseLayerIfNeeded();
    if (!m_viewLayer) {
        auto layer = platform::Layer::create();
        layer->setDelegate(this);
        installViewLayer(layer);
    }
    // An empty full-bounds layer: the view's layer never shows content of its own through it.
    auto empty = platform::Layer::create();
    empty->setFrame(bounds());
    m_viewLayer->addSublayer(empty);
    makeBallLayer();
}

void MRKODraw::makeDrawBaseLayerIfNeeded()
{
    if (m_drawBaseLayer)
        return;
    auto base = std::make_shared<MRKODrawBaseLayer>();
    base->setParentDrawView(this);
    base->setMasksToBounds(true);
    base->setContentsScale(m_displayScale);
    installViewLayer(base);
    m_drawBaseLayer = base.get();
}

void MRKODraw::updateDrawBaseLayerOrMakeBackingLayer()
{
    if (m_viewLayer)
        m_viewLayer->setDisplayObserver({});
    m_viewLayer.reset();
    m_drawBaseLayer = nullptr;
    setUpLayer();
    dispatchDummyDrawAfterDelay();
    update();
}

void MRKODraw::installViewLayer(platform::LayerPtr layer)
{
    if (m_viewLayer)
        m_viewLayer->setDisplayObserver({});
    m_viewLayer = std::move(layer);
    platform::TransactionScope transaction(true);
    m_viewLayer->setFrame(bounds());
    m_viewLayer->setDisplayObserver([this](const QRectF &rect) { rootAreaChanged(rect); });
}

void MRKODraw::viewWillMoveToSuperview(QWidget *superview)
{
    if (!superview || m_layersContainer)
        return;
    // The drawings' container belongs beneath the canvas's own content. Made once and never moved; the canvas
    // paints it below its own layer.
    m_drawingsRoot = platform::Layer::create();
    m_layersContainer = platform::Layer::create();
    {
        platform::TransactionScope transaction(true);
        m_drawingsRoot->setFrame(bounds());
        m_layersContainer->setFrame(bounds());
        m_drawingsRoot->addSublayer(m_layersContainer);
    }
    if (inkora::liveSettings().overallShadow)
        enableOverallShadow();
    m_drawingsRoot->setDisplayObserver([this](const QRectF &rect) { rootAreaChanged(rect); });
    makeLayerOrder();
}

void MRKODraw::viewDidChangeBackingProperties()
{
    const double scale = devicePixelRatioF();
    if (scale == m_displayScale)
        return;
    m_displayScale = scale;
    createNewContext();
    if (m_drawBaseLayer) {
        platform::TransactionScope transaction(true);
        m_drawBaseLayer->setContentsScale(scale);
        m_drawBaseLayer->setFrame(bounds());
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
    m_backRoot->setFrame(bounds());
    m_overlayRoot->setFrame(bounds());
    if (m_layersContainer) {
        m_drawingsRoot->setFrame(bounds());
        m_layersContainer->setFrame(bounds());
    }
    m_viewLayer->setFrame(bounds());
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
    return m_quickAuxAction == MRKOAuxActionEraser;
}

double MRKODraw::hueFactor() const
{
    return m_toolType == MRKOToolTypeBrush ? 0.0025 : 0.005;
}

// ---------------------------------------------------------------------------------------------------------------
// Stroke cache and painting

void MRKODraw::createNewContext()
{
    releaseContextAndCacheImageIfNeeded();
    m_contextRect = inkora::StrokeCache::cacheRectForBounds(bounds());
    m_cache = inkora::StrokeCache::create(bounds(), m_displayScale);
    if (!m_cache)
        qCWarning(lcCanvas) << "createNewContext: CGContextRef Create Failed";
}

void MRKODraw::releaseContextAndCacheImageIfNeeded()
{
    m_cache.reset();
    removeCroppedChunkIfNeeded();
}

void MRKODraw::releaseIdleMemory()
{
    if (m_cache)
        m_cache->releaseClearedMemory();
    // The repaint of the whole stroke composed a picture its size; between presses only small repaints come.
    platform::ScratchBuffer::releaseSpares();
}

platform::BitmapContext *MRKODraw::currentCacheContext() const
{
    return m_cache ? &m_cache->context() : nullptr;
}

void MRKODraw::clearContextWithCurrentRectShouldDisplay(bool display)
{
    if (m_currentRect == QRectF(0, 0, 0, 0))
        return;
    if (m_cache) {
        m_cache->clearRect(m_currentRect);
        m_idleRelease.strokeEnded();
    }
    if (display)
        setNeedsDisplayInRect(m_currentRect);
}

double MRKODraw::backingScale() const
{
    return screen() ? m_displayScale : 0.0;
}

void MRKODraw::rootAreaChanged(const QRectF &rect)
{
    m_repaints.update(widgetRectForRect(rect));
    m_animationTicker->treesChanged();
}

QRect MRKODraw::widgetRectForRect(const QRectF &rect) const
{
    return platform::flipY(rect, height()).toAlignedRect();
}

void MRKODraw::setNeedsDisplayInRect(const QRectF &rect)
{
    if (m_drawBaseLayer && inkora::liveSettings().drawCroppedChunks)
        prepareCroppedChunkWithRect(rect);
    m_repaints.update(widgetRectForRect(rect));
}

void MRKODraw::prepareCroppedChunkWithRect(const QRectF &rect)
{
    removeCroppedChunkIfNeeded();
    const QRectF clipped = rect.intersects(bounds()) ? rect.intersected(bounds()) : QRectF();
    m_croppedChunkRect = clipped;
    if (clipped.isEmpty() || !m_cache)
        return;
    // A small chunk is one copy; a large one (the whole stroke, at its end) is cut where the stroke drew.
    constexpr double kWholeCopyPixels = 4.0 * platform::Contents::kTileSide * platform::Contents::kTileSide;
    const double scale = backingScale();
    if (clipped.width() * scale * clipped.height() * scale <= kWholeCopyPixels)
        m_croppedChunk = platform::Contents::fromImage(m_cache->copyOfRect(clipped, scale));
    else
        m_croppedChunk = m_cache->contentsOfRect(clipped, scale);
    if (m_croppedChunk && m_croppedChunk->isNull())
        m_croppedChunk.reset();
}

void MRKODraw::removeCroppedChunkIfNeeded()
{
    m_croppedChunk.reset();
    m_croppedChunkRect = QRectF();
}

void MRKODraw::drawRect(const QRectF &dirtyRect, QPainter &painter)
{
    // Only the view is ever shown: a rectangle reaching past it must not read past the cache.
    const QRectF rect = dirtyRect.intersects(bounds()) ? dirtyRect.intersected(bounds()) : QRectF();
    if (rect.isEmpty())
        return;
    const inkora::LiveSettings &live = inkora::liveSettings();
    if (live.drawCroppedChunks && m_croppedChunk && m_croppedChunkRect == rect) {
        painter.save();
        painter.setCompositionMode(m_viewLiesOverDrawings ? QPainter::CompositionMode_SourceOver
                                                          : QPainter::CompositionMode_Source);
        if (live.needSemitransparent)
            painter.setOpacity(live.drawingOpacity);
        painter.setClipRect(m_croppedChunkRect, Qt::IntersectClip);
        platform::LayerRenderer::drawContentsUpright(painter, m_croppedChunkRect, *m_croppedChunk);
        painter.restore();
        removeCroppedChunkIfNeeded();
        return;
    }
    if (!m_cache)
        return;
    inkora::StrokeCache::ScreenOptions options;
    options.method = live.drawToScreenMethod;
    options.semitransparent = live.needSemitransparent;
    options.opacity = live.drawingOpacity;
    options.backingScale = backingScale();
    options.over = m_viewLiesOverDrawings;
    m_cache->drawToScreen(painter, rect, options);
}

void MRKODraw::drawLayerInContext(platform::Layer &layer, QPainter &painter)
{
    // The colour ball and the eraser ring have the canvas as delegate only to find the pointer: the strokes in the
    // cache belong to the view's layer alone, and drawn in another layer's place they would show shifted.
    if (&layer != m_viewLayer.get())
        return;
    drawRect(painter.hasClipping() ? painter.clipBoundingRect() : bounds(), painter);
}

void MRKODraw::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    platform::TransactionScope transaction(true);
    m_viewLayer->setFrame(bounds());
    m_backRoot->setFrame(bounds());
    m_overlayRoot->setFrame(bounds());
    updateTrackingAreas();
    if (m_layersContainer) {
        m_drawingsRoot->setFrame(bounds());
        m_layersContainer->setFrame(bounds());
    }
    if (m_contextRect != inkora::StrokeCache::cacheRectForBounds(bounds()))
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
    if (m_dragPointer)
        return *m_dragPointer;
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
        m_hueColor = MRKOToolColor::toolColor().drawingColor();
        m_hueFirstColor = m_hueColor;
        return;
    }
    m_hueColor = OnOffColor::rainbowColorWithHue(s_hue);
    m_hueFirstColor = OnOffColor::rainbowColorWithHue(m_mouseDownHue);
}

void MRKODraw::resetPointsAndRectsWithCurrentLocation(QPointF point)
{
    m_point0 = m_point1 = m_point2 = QPointF(-1, -1);
    m_point3 = point;
    m_mouseDownPoint = point;
    m_pointIndex = 0;
    m_pointBatch = {point, QPointF(), QPointF(), QPointF(), QPointF()};
    m_hasInitialBrushSegment = false;
    if (MRKOUtils::cachedLogToDocuments())
        qCInfo(lcCanvas).noquote() << "Eraser Start RAW coordinates:" << platform::pointToString(point);
    m_currentRect = QRectF(point, QSizeF(0, 0));
    m_prevRendRect = m_currentRect;
    m_maxDragBrushSize = valueWithThinckness(MRKOThicknessPresetUltralight);
}

void MRKODraw::initialModifierKeyValidation()
{
    const quint64 flags = currentFlags();
    m_straighten = flags & platform::kShiftFlag;
    m_filled = flags & platform::kControlFlag;
    if (m_straighten) {
        m_shftPressed = true;
        m_shftPressingTime = mediaTime();
    }
    if (m_filled) {
        m_ctrlPressed = true;
        m_ctrlPressingTime = mediaTime();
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
    track(platform::kShiftFlag, m_shftPressed, m_shftPressingTime, m_straighten);
    track(platform::kControlFlag, m_ctrlPressed, m_ctrlPressingTime, m_filled);
}

void MRKODraw::mouseMovementFlagChangedWithEvent(const platform::Event &event)
{
    const quint64 flags = currentFlags();
    if (m_selectiveFlashlightFlag && (flags & platform::kOptionFlag) && inkora::canvasShell().toggleMagnifyGIfNeeded())
        return;
    validateShiftKeyWithEvent(event);
    if (shouldDraw() && m_isMouseDraggedEnough && !m_moveFlag)
        handleFlagChagedWhileMouseDown(event);
    m_shftPressed = flags & platform::kShiftFlag;
    m_ctrlPressed = flags & platform::kControlFlag;
}

void MRKODraw::translateDrawOriginsUsingDelta(double dx, double dy)
{
    const QPointF delta(dx, dy);
    m_point0 += delta;
    m_point1 += delta;
    m_point2 += delta;
    m_point3 += delta;
    for (QPointF &point : m_pointBatch)
        point += delta;
    m_mouseDownPoint += delta;
    m_currentRect.translate(delta);
    m_prevRendRect.translate(delta);
    m_sharedPath = m_sharedPath.transformed(QTransform::fromTranslate(dx, dy));
    inkora::QuickArrowHead::shared().translate(delta);
    if (m_workingPill)
        m_workingPill->moveOriginWithDelta(delta);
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
    if (!m_selectiveFlashlightFlag)
        return;
    const inkora::LiveSettings &live = inkora::liveSettings();
    const bool wanted = live.takeDazadUdizBySelecting || live.takeCopyDazadUdizToClipboard || live.takeDazadUdizByClick;
    if (hasDarkOverlay() && wanted) {
        const bool byClick = isClick && live.takeDazadUdizByClick;
        const std::shared_ptr<MRKOSnapshot> shot = dazadUdiz();
        if (shot && ((withShot && (live.takeDazadUdizBySelecting || byClick)) || (!withShot && byClick)))
            MRKOSnapshotManager::sharedSnapshotManager().addDazadUdiz(shot);
    }
    m_selectiveFlashlightFlag = false;
}

void MRKODraw::cleanUpAfterMouseDown()
{
    m_discardedPoints.clear();
    inkora::StrokeRenderer::forgetSegment();
    m_straighten = false;
    m_filled = false;
    m_isEraser = false;
    m_sharedPath = platform::Path();
    m_arrowHead->forgetPath();
}

double MRKODraw::brushSizeUsingPressure()
{
    if (m_isEraser)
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
    // A width that is not a number counts as a size.
    return m_currentRect.width() != 0 || m_currentRect.height() != 0;
}

void MRKODraw::mouseDown(const platform::Event &event)
{
    m_idleRelease.drawingBegins();
    platform::EventQueue::shared().setCurrentEvent(event);
    const QPointF pressPoint = convertPointFromWindow(event.locationInWindow);
    // A press on a handle of the selected drawing is the handles' drag.
    if (m_selectedLayerControls) {
        if (MRKOPillHandlesView *handles = m_selectedLayerControls->pillHandlesView();
            handles && handles->hitTest(pressPoint)) {
            handles->mouseDown(event);
            return;
        }
    }

    // A press inside the selected drawing keeps its static selection; any other press ends it.
    const platform::LayerPtr staticSelection = staticSelectionLayer();
    if (!staticSelection || staticSelection != m_selectedLayer || !staticSelection->frame().contains(pressPoint))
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
    m_dragPointer = pressPoint;
    selectWithEvent(event);
    m_dragPointer.reset();
    const quint64 action = m_quickAuxAction != 0 ? m_quickAuxAction : m_auxAction;
    if (action == MRKOAuxActionNone) {
        inkora::PointerLoop(*this, event).run();
        return;
    }
    if (action == MRKOAuxActionEraser) {
        eraserWithEvent(event);
        return;
    }
    if (!m_selectedLayer) {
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
            inkora::PointerLoop(*this, event).run();
            return;
        }
    }
    const platform::LayerPtr layer = m_selectedLayer;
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
