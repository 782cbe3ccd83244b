/*
 * Implements the magnifier for one canvas. A repeating timer calls tick, which asks the target's
 * magnifier to refresh, and that refresh runs updateMangifyWithToggleFlag. Each refresh recomputes
 * the hole, the capture region and the glass frame. The glass then gets its contents either from a
 * capture made here or, once a worker exists, from worker results that arrive through
 * takeWorkerCapture and may be held until the next move. Zooms are transform animations whose
 * completions are guarded by weak pointers to the glass and to m_life. Every capture passes
 * mayCapture and framed, and still mode crops one lazily taken full-screen image instead.
 */
#include "canvas/MRKOMagnifyG.h"

#include "canvas/CanvasLayers.h"
#include "canvas/FlashlightSettings.h"
#include "canvas/MRKODraw.h"
#include "canvas/MRKOWindow.h"
#include "canvas/Magnifier.h"
#include "canvas/Whiteboard.h"
#include "foundation/InkoraLog.h"
#include "foundation/LiveSettings.h"
#include "platform/Animation.h"
#include "platform/BitmapContext.h"
#include "platform/Clock.h"
#include "platform/Geometry.h"
#include "platform/LayerRenderer.h"
#include "platform/LayerWidget.h"
#include "platform/ScreenGrabber.h"
#include "platform/Screens.h"
#include "platform/Services.h"
#include "platform/ShapeLayer.h"
#include "platform/Transaction.h"
#include "platform/WindowStack.h"
#include "platform/WindowSystem.h"

#include <QGuiApplication>
#include <QMatrix4x4>
#include <QPainter>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace {

// Both the timer period and the least gap between two refreshes in tick.
constexpr double kRefreshInterval = 1.0 / 30; // seconds
// Upper bound of the window in takeWorkerCapture during which a finished capture waits for the
// next move.
constexpr double kSlowestMoves = 0.1;         // seconds between moves of a hole that still counts as moving
constexpr double kZoomDuration = 0.2;         // seconds
// Slack that lets a timer tick arriving slightly early still refresh.
constexpr double kTickTolerance = 0.001;      // seconds
// Floor on each side of the capture region: a 10-point hole at scale 8 gives ceil(10/8) = 2,
// raised to 3.
constexpr double kMinCaptureSide = 3;         // points
// From this magnifyScale upwards the glass uses nearest-neighbour filtering instead of linear.
constexpr double kNearestFromScale = 6;       // pixels stay crisp when enlarged this much
// mayCapture refuses a capture whose pixel area exceeds four times the display's pixel area.
constexpr double kMaxCaptureToDisplay = 4;    // a capture this many displays large is refused

const QString kScaleUp = QStringLiteral("scaleUp");
const QString kScaleDown = QStringLiteral("scaleDown");

// Media time from the platform clock, used for refresh spacing, move timing and zoom durations.
double now()
{
    return platform::services().clock->now();
}

// Scales x and y only, leaving z at 1.
QMatrix4x4 scaleMatrix(double s)
{
    QMatrix4x4 m;
    m.scale(float(s), float(s), 1);
    return m;
}

// A null image becomes null contents, so callers can test the result to see whether a capture
// failed.
platform::ImagePtr shared(QImage image)
{
    return image.isNull() ? nullptr : platform::Contents::fromImage(std::move(image));
}

// The visible part of `rect` (points, y up) from `source`, placed in a black picture of the whole rectangle.
QImage framed(const QRectF &rect, const QRectF &bounds, double d, const std::function<QImage(const QRectF &)> &source)
{
    // Pixel size rounds up: 10.2 x 5 points at d = 2 gives 21 x 10 pixels.
    const QSize size{int(std::ceil(rect.width() * d)), int(std::ceil(rect.height() * d))};
    const QRectF visible = rect.intersected(bounds);
    // When the rectangle lies wholly on the display, the source's picture is returned as it is,
    // with no black frame.
    if (visible == rect)
        return source(rect);
    QImage picture(size, QImage::Format_RGB32);
    if (picture.isNull()) {
        qCWarning(lcCanvas) << "staticBitmapWithRect: CGContextRef Create Failed";
        return {};
    }
    picture.fill(Qt::black);
    // An empty intersection, or a null part below, leaves the whole picture black.
    if (!visible.isEmpty()) {
        const QImage part = source(visible);
        if (!part.isNull()) {
            // Both in y-down pixels from the rectangle's top-left corner.
            const QPointF at((visible.x() - rect.x()) * d, (platform::maxY(rect) - platform::maxY(visible)) * d);
            QPainter painter(&picture);
            painter.drawImage(QRectF(at, QSizeF(visible.width() * d, visible.height() * d)), part);
        }
    }
    return picture;
}

} // namespace

MRKOMagnifyG::MRKOMagnifyG(MRKODraw *target) : m_target(target), m_lastUpdate(now())
{
    // Only live mode (magnifyMode 0) refreshes on a timer; the other modes show the still image.
    if (inkora::liveSettings().magnifyMode == 0)
        startUpdates();
}

MRKOMagnifyG::~MRKOMagnifyG()
{
    // Also drops the worker and any held capture.
    stopUpdates();
}

// ---------------------------------------------------------------------------------------------------------------
// The glass window

QWidget *MRKOMagnifyG::magnifyWindow()
{
    // Made once and then returned even while hidden; null without a target.
    if (m_magnifyWindow || !m_target)
        return m_magnifyWindow.get();
    QWidget *overlay = m_target->window();
    m_magnifyWindow = std::make_unique<platform::LayerWidget>();
    QWidget &glass = *m_magnifyWindow;
    // The window takes no focus and passes input through, so pointer events still reach the
    // overlay beneath.
    glass.setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::NoDropShadowWindowHint |
                         Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput | Qt::X11BypassWindowManagerHint);
    glass.setAttribute(Qt::WA_TranslucentBackground);
    glass.setAttribute(Qt::WA_NoSystemBackground);
    glass.setAttribute(Qt::WA_ShowWithoutActivating);
    glass.setAttribute(Qt::WA_X11DoNotAcceptFocus);
    glass.setWindowTitle(QStringLiteral("Inkora Magnifier"));
    // Same geometry as the overlay, so the glass layers share the canvas's coordinates.
    glass.setGeometry(overlay->geometry());
    placeMagnifyWindowAtFirstChildInTarget();
    return m_magnifyWindow.get();
}

void MRKOMagnifyG::placeMagnifyWindowAtFirstChildInTarget()
{
    if (!m_magnifyWindow || !m_target)
        return;
    // At the overlay's level and raised above it: directly over the overlay, under the tool panel and every
    // window of a higher level.
    QWidget *overlay = m_target->window();
    auto &stack = platform::WindowStack::shared();
    // The geometry is applied again on each placement, so a re-shown window follows the overlay.
    m_magnifyWindow->setGeometry(overlay->geometry());
    stack.setLevelAbove(*m_magnifyWindow, *overlay, 0);
    m_magnifyWindow->show();
    stack.orderFront(*m_magnifyWindow);
}

bool MRKOMagnifyG::hasActiveMagnifyWindow() const
{
    return m_magnifyWindow && m_magnifyWindow->isVisible();
}

void MRKOMagnifyG::orderOutMagnifyWindowIfNeeded()
{
    // Hides the window and takes it out of the window stack; a window that is already hidden is
    // left alone.
    if (hasActiveMagnifyWindow()) {
        m_magnifyWindow->hide();
        platform::WindowStack::shared().remove(*m_magnifyWindow);
    }
}

void MRKOMagnifyG::orderFrontMagnifyWindowIfNeeded()
{
    // Only shows again a window that exists and is hidden; it never creates one.
    if (m_magnifyWindow && !m_magnifyWindow->isVisible())
        placeMagnifyWindowAtFirstChildInTarget();
}

void MRKOMagnifyG::insertLayer(const platform::LayerPtr &layer)
{
    // magnifyWindow creates the glass window on first use, so the first insertion brings the
    // window into being; the cast holds because the window is always made as a LayerWidget.
    auto *glass = static_cast<platform::LayerWidget *>(magnifyWindow());
    if (!glass || !layer)
        return;
    // The layer's first sublayer loses its contents before the layer is inserted.
    if (!layer->sublayers().empty())
        layer->sublayers().front()->setContents(nullptr);
    // Index 0 places the layer beneath the root's other sublayers.
    glass->rootLayer()->insertSublayer(layer, 0);
}

// ---------------------------------------------------------------------------------------------------------------
// Refresh

void MRKOMagnifyG::startUpdates()
{
    // Calling this again while a timer exists does nothing.
    if (m_timer)
        return;
    // Default mode only: during a press the flashlight refreshes the glass with every drag.
    m_timer = platform::RunLoop::main().schedule(
        kRefreshInterval, [this] { tick(); }, platform::RunLoop::DefaultMode, kRefreshInterval);
}

void MRKOMagnifyG::stopUpdates()
{
    // The worker and held capture go even when no timer runs, as when switching to still mode.
    m_worker.reset();
    m_heldCapture.reset();
    if (!m_timer)
        return;
    platform::RunLoop::main().cancel(m_timer);
    // Zero marks "no timer" for isUpdating and for the check in startUpdates.
    m_timer = 0;
}

void MRKOMagnifyG::tick()
{
    // A tick that comes a hair early still counts: the timer runs at the same rate, so every tick may refresh.
    if (now() - m_lastUpdate < kRefreshInterval - kTickTolerance)
        return;
    // The time is stamped before the target is called, because that call may destroy this object.
    m_lastUpdate = now();
    if (m_target)
        m_target->magnifier().updateMagnifyIfNeeded(); // may remove this magnifier: nothing may follow
}

void MRKOMagnifyG::magnifyModeChanged()
{
    if (inkora::liveSettings().magnifyMode == 0) {
        // Returning to live mode drops the still image, so a later still mode takes a fresh one.
        m_staticScreenShot = QImage();
        startUpdates();
    } else {
        stopUpdates();
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Geometry

void MRKOMagnifyG::setMagLayer(const platform::LayerPtr &layer)
{
    m_magLayer = layer;
    // A new mask shape is made on every call, even for a null layer, so updateCircleShape always
    // has a shape to work on.
    m_shapeCircle = platform::ShapeLayer::create();
    m_shapeCircle->setFillColor(QColor(0, 0, 0));
    if (layer)
        layer->setMask(m_shapeCircle);
}

void MRKOMagnifyG::updateMagnifyRect()
{
    if (m_target && m_target->selectiveFlashlight()) {
        // A selective flashlight's hole is used as given, made integral.
        m_magnifyRect = platform::integralRect(m_circleRect);
        return;
    }
    // Otherwise the hole surrounds the floored pointer: r = 50 and k = 2 at (100.7, 200.2) give x
    // 75, y 100, size 50 x 200.
    const double r = std::ceil(inkora::flashlightRadius());
    const double k = inkora::flashlightRatio();
    const double cx = std::floor(m_circlePoint.x()), cy = std::floor(m_circlePoint.y());
    m_magnifyRect = platform::integralRect(QRectF(cx - r / k, cy - r * k, 2 * r / k, 2 * r * k));
}

QRectF MRKOMagnifyG::bitmapRect() const
{
    const double s = inkora::magnifyScale();
    // A 100 x 60 hole at scale 4 gives a 25 x 15 region, inset by 37.5 and 22.5 about the hole's
    // centre and then made integral.
    const double w = std::ceil(m_magnifyRect.width()), h = std::ceil(m_magnifyRect.height());
    const double cw = std::max(kMinCaptureSide, std::ceil(w / s));
    const double ch = std::max(kMinCaptureSide, std::ceil(h / s));
    return platform::integralRect(platform::insetRect(m_magnifyRect, (w - cw) / 2, (h - ch) / 2));
}

QRectF MRKOMagnifyG::layerRect() const
{
    const double s = inkora::magnifyScale();
    // The centre comes from the region asked for now, but the size from the capture shown last, so
    // older contents still sit centred on the hole; a 25 x 15 capture at scale 4 gives a 100 x 60
    // frame.
    const QPointF c = platform::centre(bitmapRect());
    const double w = m_currentBitmapRect.width() * s, h = m_currentBitmapRect.height() * s;
    return QRectF(c.x() - w / 2, c.y() - h / 2, w, h);
}

void MRKOMagnifyG::updateCircleShape()
{
    if (!m_shapeCircle || !m_target)
        return;
    const inkora::LiveSettings &live = inkora::liveSettings();
    // A selective hole follows the circle-selection setting; otherwise the hole is oval unless the
    // rectangle shape is set.
    const bool oval = m_target->selectiveFlashlight() ? live.flashLightCircleSelection : !live.flashlightRectShape;
    QPainterPath path;
    // The path is in the shape layer's own coordinates, starting at its origin.
    const QRectF shape(0, 0, m_circleRect.width(), m_circleRect.height());
    if (oval)
        path.addEllipse(shape);
    else
        path.addRect(shape);
    platform::TransactionScope transaction(true);
    // Frame and path change inside one transaction.
    m_shapeCircle->setFrame(m_circleRect);
    m_shapeCircle->setPath(path);
}

// ---------------------------------------------------------------------------------------------------------------
// Updating and zooming

void MRKOMagnifyG::updateMangifyWithToggleFlag(bool toggle)
{
    // The glass is held weakly; once it is gone, nothing is done.
    const platform::LayerPtr glass = m_magnifyGlassLayer.lock();
    if (!glass)
        return;
    platform::TransactionScope transaction(true);
    updateMagnifyRect();
    // After a worker returned nothing, this refresh captures here instead, and the worker may be
    // made again below.
    if (m_workerFailed) {
        m_worker.reset();
        m_workerFailed = false;
    }
    const platform::Layer::Filter filter = inkora::magnifyScale() >= kNearestFromScale
                                               ? platform::Layer::Filter::Nearest
                                               : platform::Layer::Filter::Linear;
    // The worker path needs a worker, no toggle, no running zoom and live mode; every other case
    // captures here.
    if (m_worker && !toggle && !glass->hasRunningAnimations() && inkora::liveSettings().magnifyMode == 0) {
        // The newest capture moves along with the hole until the one asked for now comes.
        if (m_heldCapture) {
            // The held capture is shown before the new request, so the glass shows the newest
            // finished capture.
            showCapture(m_heldCapture->first, m_heldCapture->second);
            m_heldCapture.reset();
        }
        const QRectF rect = bitmapRect();
        // The capture closure holds only values; its result comes back through takeWorkerCapture.
        m_worker->request(rect, liveCapture(rect));
        // Moving the frame now keeps the current contents following the hole until the new capture
        // arrives.
        glass->setFrame(layerRect());
        glass->setMagnificationFilter(filter);
        updateCircleShape();
        return;
    }
    // image also sets m_currentBitmapRect and m_cachedImage.
    const platform::ImagePtr magnified = image();
    m_heldCapture.reset(); // older than this one
    glass->setFrame(layerRect());
    glass->setMagnificationFilter(filter);
    if (toggle)
        scaleUpMagnifyLayerAnimated();
    else
        glass->setContents(glass->hasRunningAnimations() ? image1x() : magnified);
    updateCircleShape();
    // A worker is sought only after a live capture succeeded; when none can be made, m_noWorker
    // stops further attempts.
    if (!m_worker && !m_noWorker && magnified && !stillMode()) {
        m_worker = MagnifierCaptureWorker::create(
            *platform::services().screenGrabber,
            [this](const QImage &image, const QRectF &rect) { takeWorkerCapture(image, rect); });
        m_noWorker = !m_worker;
    }
}

void MRKOMagnifyG::takeWorkerCapture(const QImage &image, const QRectF &rect)
{
    // Failed captures are counted too.
    ++m_workerCaptures;
    m_heldCapture.reset();
    if (image.isNull()) {
        m_workerFailed = true; // the next refresh captures here, and says why when it cannot
        return;
    }
    // A moving hole repaints with its next move anyway: one repaint, not two, shows this capture. The next move
    // comes within the refresh interval, or within about the last interval between moves where frames take longer
    // (a slow display server): repainting twice would make each of them slower still. A hole that stops shows it at
    // the next refresh.
    const double moving = std::clamp(1.5 * m_moveInterval, kRefreshInterval, kSlowestMoves);
    if (now() - m_lastMove < moving)
        m_heldCapture.emplace(image, rect);
    else
        showCapture(image, rect);
}

void MRKOMagnifyG::showCapture(const QImage &image, const QRectF &rect)
{
    const platform::LayerPtr glass = m_magnifyGlassLayer.lock();
    // During a zoom the capture is dropped, not kept for later.
    if (!glass || glass->hasRunningAnimations())
        return;
    // The capture's own region becomes current, so layerRect sizes the frame to this capture.
    m_currentBitmapRect = rect;
    m_cachedImage = shared(image);
    platform::TransactionScope transaction(true);
    glass->setFrame(layerRect());
    glass->setContents(m_cachedImage);
}

void MRKOMagnifyG::removeIfNeededWithToggleFlag(bool toggle)
{
    const platform::LayerPtr glass = m_magnifyGlassLayer.lock();
    // A toggle zooms out with animation; otherwise the glass is removed now if it is gone or at
    // rest and a target exists; in any other case the glass keeps updating while its zoom runs.
    if (toggle)
        removeMagnifyLayerAnimated();
    else if ((!glass || !glass->hasRunningAnimations()) && m_target)
        m_target->magnifier().removeMagnifyLayer();
    else
        updateMagnifyWhileRemoveAnimation();
}

void MRKOMagnifyG::updateMagnifyWhileRemoveAnimation()
{
    const platform::LayerPtr glass = m_magnifyGlassLayer.lock();
    if (!glass)
        return;
    updateMagnifyRect();
    // The region asked for now becomes current, so layerRect spans the whole hole for the
    // unmagnified image.
    m_currentBitmapRect = bitmapRect();
    platform::TransactionScope transaction(true);
    glass->setContents(image1x());
    glass->setFrame(layerRect());
    updateCircleShape();
}

void MRKOMagnifyG::scaleUpMagnifyLayerAnimated()
{
    // Zooms from identity to the magnify scale; on completion, unless a zoom out started
    // meanwhile, the glass returns to identity holding the magnified cached image.
    zoomGlassAnimated(kScaleUp, kScaleDown, scaleMatrix(inkora::magnifyScale()), QMatrix4x4(),
                      [this](platform::Layer &glass) {
                          platform::TransactionScope transaction(true);
                          glass.removeAnimation(kScaleUp);
                          if (!glass.animationForKey(kScaleDown)) {
                              glass.setTransform(QMatrix4x4());
                              glass.setContents(m_cachedImage);
                          }
                      });
}

void MRKOMagnifyG::removeMagnifyLayerAnimated()
{
    // Zooms from the toggle scale down to identity; on completion the glass is removed unless a
    // zoom in started, the mag layer or target went, or magnifying is on at a scale other than 1.
    zoomGlassAnimated(kScaleDown, kScaleUp, QMatrix4x4(), scaleMatrix(inkora::liveSettings().magnifyToggleScale),
                      [this](platform::Layer &glass) {
                          glass.removeAnimation(kScaleDown);
                          if (glass.animationForKey(kScaleUp) || m_magLayer.expired() || !m_target)
                              return;
                          const inkora::LiveSettings &live = inkora::liveSettings();
                          // A zoom in came meanwhile: the glass stays.
                          if (live.useMagnifying && inkora::magnifyScale() != 1)
                              return;
                          m_target->magnifier().removeMagnifyLayer(); // destroys this magnifier: nothing may follow
                      });
}

void MRKOMagnifyG::zoomGlassAnimated(const QString &key, const QString &opposite, const QMatrix4x4 &to,
                                     const QMatrix4x4 &fromAtRest, std::function<void(platform::Layer &)> completion)
{
    const platform::LayerPtr glass = m_magnifyGlassLayer.lock();
    if (!glass)
        return;
    // Read before the new animation is added, to tell whether it reverses a running zoom.
    const bool running = glass->hasRunningAnimations();
    {
        platform::TransactionScope transaction(true);
        // The unmagnified contents are committed in their own transaction before the zoom's
        // transaction begins.
        glass->setContents(image1x());
    }
    // An explicit transaction ties the completion block to this zoom.
    platform::Transaction::begin();
    std::weak_ptr<platform::Layer> weakGlass = glass;
    // m_life dies with this object, so a completion firing later finds it expired and does
    // nothing.
    std::weak_ptr<int> life = m_life;
    platform::Transaction::setCompletionBlock([weakGlass, life, completion = std::move(completion)] {
        const platform::LayerPtr g = weakGlass.lock();
        if (!g || life.expired())
            return;
        completion(*g);
    });
    platform::BasicAnimation zoom(QStringLiteral("transform"));
    zoom.setToValue(QVariant::fromValue(to));
    const double t = now();
    if (running) {
        // From where the other zoom stands, for no longer than it has run.
        zoom.setFromValue(glass->presentationValue(QStringLiteral("transform")));
        // If a zoom in ran 0.05 s before a zoom out arrives, the new zoom starts from the
        // presented transform and lasts 0.05 s, not 0.2 s.
        zoom.setDuration(std::min(kZoomDuration, t - m_glassBegin));
    } else {
        zoom.setFromValue(QVariant::fromValue(fromAtRest));
        zoom.setDuration(kZoomDuration);
    }
    // Kept after its end with a forwards fill, so the glass holds the final transform until the
    // completion removes the animation.
    zoom.setRemovedOnCompletion(false);
    zoom.setTimingFunction(platform::TimingFunction::named(platform::TimingFunction::EaseInEaseOut));
    zoom.setFillMode(platform::Animation::FillMode::Forwards);
    // The start time a later reversing zoom measures against.
    m_glassBegin = t;
    glass->addAnimation(zoom, key);
    // The opposite zoom goes only after the new one is added, so the rest transform never shows in
    // between.
    if (running)
        glass->removeAnimation(opposite);
    platform::Transaction::commit();
}

// ---------------------------------------------------------------------------------------------------------------
// Captures

bool MRKOMagnifyG::stillMode()
{
    if (inkora::liveSettings().magnifyMode != 0)
        return true;
    // Without a compositing manager a capture below our windows hides them for a moment: once is bearable,
    // thirty times a second is not.
    if (!platform::services().windowSystem->hasCompositingManager()) {
        // The reason is logged once per magnifier, but still mode is reported on every call.
        if (!m_loggedStill)
            qCInfo(lcCanvas) << "image: no compositing manager; the magnifier shows one still image";
        m_loggedStill = true;
        return true;
    }
    return false;
}

platform::ImagePtr MRKOMagnifyG::image()
{
    // The region is updated even when the capture fails; the cached image is then null.
    m_currentBitmapRect = bitmapRect();
    m_cachedImage =
        shared(stillMode() ? staticBitmapWithRect(m_currentBitmapRect) : bitmapWithRect(m_currentBitmapRect));
    return m_cachedImage;
}

platform::ImagePtr MRKOMagnifyG::image1x()
{
    // Covers the whole hole and is not cached.
    return shared(stillMode() ? staticBitmapWithRect(m_magnifyRect) : bitmapWithRect(m_magnifyRect));
}

bool MRKOMagnifyG::mayCapture(const QRectF &rect) const
{
    if (!m_target || rect.isEmpty())
        return false;
    const double d = m_target->displayScale();
    const QRectF bounds = m_target->bounds();
    const double w = std::ceil(rect.width() * d), h = std::ceil(rect.height() * d);
    // A 1440 x 900 point display at d = 2 allows up to 4 * 1440 * 900 * 4 = 20,736,000 pixels; the
    // negated form also refuses NaN sizes.
    if (!(w * h <= kMaxCaptureToDisplay * bounds.width() * bounds.height() * d * d)) {
        qCWarning(lcCanvas) << "bitmapWithRect: the region is many times the display; the glass stays empty";
        return false;
    }
    return true;
}

QImage MRKOMagnifyG::framedCapture(const QRectF &rect, const std::function<QImage(const QRectF &)> &source)
{
    return mayCapture(rect) ? framed(rect, m_target->bounds(), m_target->displayScale(), source) : QImage();
}

MagnifierCaptureWorker::Capture MRKOMagnifyG::liveCapture(const QRectF &rect) const
{
    if (!mayCapture(rect))
        return [](platform::ScreenGrabber &) { return QImage(); };
    // Everything the closure needs is copied here, so it never touches the target.
    const inkora::CaptureDisplay display = m_target->whiteboard().captureDisplay();
    const QRectF bounds = m_target->bounds();
    const double d = m_target->displayScale();
    const bool includeWindow = inkora::liveSettings().magnifyMethod == 1;
    const auto window = quint64(m_target->window()->winId());
    return [=](platform::ScreenGrabber &grabber) {
        // The inner lambda refers to the grabber only for the length of this call.
        return framed(rect, bounds, d, [&](const QRectF &part) {
            return grabber.grabBelowWindow(window, includeWindow, inkora::capturePixels(part, display));
        });
    };
}

QImage MRKOMagnifyG::bitmapWithRect(const QRectF &rect)
{
    // The same closure the worker would run, run here at once.
    return liveCapture(rect)(*platform::services().screenGrabber);
}

QImage MRKOMagnifyG::staticBitmapWithRect(const QRectF &rect)
{
    return framedCapture(rect, [this](const QRectF &part) -> QImage {
        const QImage &still = staticScreenShot();
        if (still.isNull())
            return {};
        const double d = m_target->displayScale();
        const double screenHeight = m_target->bounds().height();
        // Points with y up become pixels with y down: screen height 900, part y 100 with height 50
        // at d = 2 gives a top of (900 - 150) * 2 = 1500 and a height of 100, clipped to the still
        // image.
        const QRect pixels =
            QRectF(part.x() * d, (screenHeight - part.y() - part.height()) * d, part.width() * d, part.height() * d)
                .toAlignedRect() &
            still.rect();
        // An empty crop yields null, which framed leaves black.
        return pixels.isEmpty() ? QImage() : still.copy(pixels);
    });
}

const QImage &MRKOMagnifyG::staticScreenShot()
{
    // Taken once and reused until magnifyModeChanged clears it; a null result is tried again on
    // the next call.
    if (m_staticScreenShot.isNull() && m_target) {
        m_staticScreenShot = inkora::fullScreenRepWithWindowID(quint64(m_target->window()->winId()),
                                                               m_target->whiteboard().captureDisplay(), false);
        if (inkora::liveSettings().magnifyMethod == 1)
            m_staticScreenShot = mergedBitmap();
    }
    return m_staticScreenShot;
}

QImage MRKOMagnifyG::mergedBitmap()
{
    if (!m_target)
        return {};
    // The target's whole bounds serve as the bitmap rectangle, so the merge covers the full
    // screen.
    const QImage merged = mergeImage(m_staticScreenShot, *m_target->layerTrees().layersContainer, m_target->bounds(),
                                     m_target->displayScale());
    if (merged.isNull())
        qCWarning(lcCanvas) << "mergedBitmap CGContextRef Create Failed";
    return merged;
}

QImage MRKOMagnifyG::mergeImage(const QImage &image, const platform::Layer &layers, const QRectF &bitmapRect,
                                double displayScale)
{
    // Pixel sizes truncate rather than round.
    const QSize size(int(bitmapRect.width() * displayScale), int(bitmapRect.height() * displayScale));
    // Empty sizes and sizes over 2^28 pixels are refused before any allocation.
    if (size.isEmpty() || double(size.width()) * size.height() > double(1 << 28)) {
        qCWarning(lcCanvas) << "mergeImage: CGContextRef Create Failed";
        return {};
    }
    QImage merged(size, QImage::Format_RGBA8888_Premultiplied);
    if (merged.isNull()) {
        qCWarning(lcCanvas) << "mergeImage: CGContextRef Create Failed";
        return {};
    }
    merged.fill(Qt::transparent);
    QPainter painter(&merged);
    // The image is stretched over the whole bitmap.
    painter.drawImage(QRectF(QPointF(0, 0), QSizeF(size)), image);
    // y up, the rectangle's origin at the bottom left.
    painter.setTransform(QTransform(displayScale, 0, 0, -displayScale, -bitmapRect.x() * displayScale,
                                    (bitmapRect.y() + bitmapRect.height()) * displayScale));
    layers.renderInContext(painter);
    return merged;
}
