// The eraser, which flattens the drawings its stroke meets into one bitmap with the painted area cut out, its
// size by scroll and pinch, and the scissors, which remove whole drawings.
#include "canvas/Eraser.h"

#include "canvas/ActionCursor.h"
#include "canvas/CanvasLayers.h"
#include "canvas/CanvasMove.h"
#include "canvas/CanvasSelection.h"
#include "canvas/CanvasShell.h"
#include "canvas/CanvasUndo.h"
#include "canvas/Flashlight.h"
#include "canvas/MRKOAuxAction.h"
#include "canvas/MRKODissolveMode.h"
#include "canvas/MRKODraw.h"
#include "canvas/MRKOFPSLimiter.h"
#include "canvas/StrokeCache.h"
#include "canvas/StrokeRenderer.h"
#include "canvas/StrokeState.h"
#include "foundation/InkoraLog.h"
#include "foundation/LayerCompositing.h"
#include "foundation/LiveSettings.h"
#include "foundation/MRKOUtils.h"
#include "foundation/NSCursor+Resize.h"
#include "foundation/NSEvent+MouseEvent.h"
#include "foundation/SharedUndo.h"
#include "objects/NSArray+VariFilters.h"
#include "platform/BitmapContext.h"
#include "platform/CursorStack.h"
#include "platform/Defaults.h"
#include "platform/EventQueue.h"
#include "platform/Geometry.h"
#include "platform/Keys.h"
#include "platform/NotificationCenter.h"
#include "platform/Services.h"
#include "platform/Transaction.h"
#include "platform/UndoManager.h"
#include "tools/MRKOColorType.h"

#include <QLineF>
#include <QPainterPath>

#include <cmath>

namespace inkora {

using platform::EventType;
using platform::LayerPtr;

namespace {

// The erase loop ends on release through its default case, ignores a right press, ends the stroke
// on a plain move and acts on Escape only.
constexpr quint64 kEraserLoopMask =
    platform::eventMask(EventType::LeftMouseUp) | platform::eventMask(EventType::RightMouseDown) |
    platform::eventMask(EventType::MouseMoved) | platform::eventMask(EventType::LeftMouseDragged) |
    platform::eventMask(EventType::KeyDown);
static_assert(kEraserLoopMask == 1132);

// The scissors loop waits only for a drag or the release.
constexpr quint64 kScissorsLoopMask =
    platform::eventMask(EventType::LeftMouseUp) | platform::eventMask(EventType::LeftMouseDragged);

// Above this, the press becomes a rubber band; below, it stays a scissors cut on release.
constexpr double kScissorsDragDistance = 4.0;  // points before a scissors press becomes a rubber band
// A pinch of 0.1 changes the eraser size by 15 points.
constexpr double kMagnificationFactor = 150.0; // eraser points per unit of pinch
constexpr qint64 kMinEraserSize = 2;
constexpr qint64 kMaxEraserSize = 400;

// The name of a composite with nothing left; such a result is not added back.
const QString kEmptyCompositeName = QStringLiteral("Empty");

// The colour the stroke is painted in the cache; what is painted there becomes the mask cut out of
// the drawings.
constexpr inkora::SrgbColor kEraserColor(1.0, 0.0, 0.3, 1.0);

} // namespace

Eraser::Eraser(MRKODraw &canvas, StrokeState &stroke, CanvasLayers &layers)
    : m_canvas(canvas), m_stroke(stroke), m_layers(layers)
{}

void Eraser::eraserWithEvent(const platform::Event &event)
{
    inkora::LiveSettings &live = inkora::liveSettings();
    m_stroke.isEraser = true;
    m_canvas.selection().resetSelectionLayer();
    // The stroke shows in a plain colour at the drawing opacity.
    const qint64 savedColorType = m_canvas.colorType();
    const bool savedSemitransparent = live.needSemitransparent;
    m_canvas.setColorType(MRKOColorTypeCustom);
    live.needSemitransparent = true;
    // Puts them back, clears the stroke context and ends the press; each of the four exits below
    // calls it.
    auto cleanUp = [&] {
        m_canvas.setColorType(savedColorType);
        live.needSemitransparent = savedSemitransparent;
        m_canvas.clearContextWithCurrentRectShouldDisplay(true);
        m_canvas.cleanUpAfterMouseDown();
        m_canvas.updateColorBall();
    };

    const QPointF start = m_canvas.convertPointFromWindow(event.locationInWindow);
    m_canvas.resetPointsAndRectsWithCurrentLocation(start);
    // The first dot is the brush under the current pressure, centred on the press: diameter 10 at
    // (50,50) fills the ellipse in (45,45,10,10).
    const double diameter = m_canvas.brushSizeUsingPressure();
    m_stroke.hueColor = kEraserColor;
    m_stroke.hueFirstColor = m_stroke.hueColor;
    const QRectF dot(start - QPointF(diameter / 2, diameter / 2), QSizeF(diameter, diameter));
    if (m_stroke.cache) {
        platform::BitmapContext &context = m_stroke.cache->context();
        context.saveGState();
        context.setFillColor(m_stroke.hueColor.toQColor());
        QPainterPath ellipse;
        ellipse.addEllipse(dot);
        context.fillPath(ellipse);
        context.restoreGState();
    }
    // Rounded outward, it is both the first area to redisplay and the stroke's currentRect.
    const QRectF dirty = platform::alignedRect(dot, platform::EdgeAlignment::Outward);
    m_canvas.setNeedsDisplayInRect(dirty);
    m_stroke.currentRect = dirty;
    // With limitMouseFPS set, a drag that comes too soon has its point collected instead of being
    // drawn.
    const std::unique_ptr<MRKOFPSLimiter> limiter =
        live.limitMouseFPS ? MRKOFPSLimiter::limiterWithFPS(live.mouseFPSRate) : nullptr;

    platform::EventQueue &queue = platform::EventQueue::shared();
    platform::Event last = event;
    {
        // Events are read in a tracking scope until the release, a stray move, Escape or an empty
        // queue.
        platform::EventQueue::TrackingScope tracking;
        bool running = true;
        while (running) {
            const std::optional<platform::Event> next = queue.nextEventMatchingMask(kEraserLoopMask);
            if (!next)
                break;
            last = *next;
            switch (next->type) {
            case EventType::LeftMouseDragged: {
                if ((next->modifierFlags & platform::kShiftFlag) && !m_canvas.flashlightShown())
                    inkora::canvasShell().setShiftWasPressdDuringDraw(true);
                // The four points shift by one: the newest location goes to point3 and the oldest
                // drops off point0.
                m_stroke.point0 = m_stroke.point1;
                m_stroke.point1 = m_stroke.point2;
                m_stroke.point2 = m_stroke.point3;
                m_stroke.point3 = m_canvas.convertPointFromWindow(next->locationInWindow);
                m_canvas.updateColorBall();
                const bool tooFast = limiter && limiter->shouldStopWithBlock(
                                                    [this] { m_canvas.renderer().collectPointAccordingFPSAction(); });
                // Discarded points are cleared only after a frame has been drawn.
                if (!tooFast) {
                    m_canvas.renderer().drawBrushV2ToCache();
                    m_canvas.flashlight().updateFlashlightIfNeeded();
                    m_stroke.discardedPoints.clear();
                }
                break;
            }
            case EventType::RightMouseDown:
                qCInfo(lcCanvas) << "Right Mouse Down in MouseDown cycle. Ignore it";
                break;
            case EventType::MouseMoved:
                qCInfo(lcCanvas)
                    << "Incorrect Behavior: Mouse was Moved instead of Dragged in MouseDown cycle. Force End Draw";
                running = false;
                break;
            case EventType::KeyDown:
                if (next->keyCode == platform::kKeyEscape) {
                    // Abandoned: nothing is erased, and the rest of the stroke goes with it.
                    queue.discardEventsMatchingMaskBefore(kEraserLoopMask, EventType::LeftMouseDown);
                    m_canvas.actionCursor().updateCursorRectsAndTracking();
                    inkora::postUpdateUndoRedo();
                    cleanUp();
                    return;
                }
                break;
            default:
                running = false; // the button went up
                break;
            }
        }
    }
    // A press read along with the release starts its own action once this stroke is over.
    queue.discardEventsMatchingMaskBefore(kEraserLoopMask, EventType::LeftMouseDown);
    if (MRKOUtils::cachedLogToDocuments())
        qCInfo(lcCanvas).noquote() << "Eraser End RAW coordinates:"
                                   << platform::pointToString(m_canvas.convertPointFromWindow(last.locationInWindow));

    // Every drawing whose frame the stroke's rectangle meets is flattened, painted over or not.
    std::vector<LayerPtr> touched;
    // In fade mode no drawing is picked, so the stroke ends as though it had met nothing.
    if (m_canvas.dissolveMode() != MRKODissolveModeFade)
        touched = m_canvas.selection().selectedLayersWithRect(m_stroke.currentRect);
    // With any preserve setting on, the touched drawings are filtered by tool group; if none are
    // left, the stroke ends below.
    if (!touched.empty() && shouldFilterLayersForEraser())
        touched = VariFilters::filteredLayersWithExcludedToolGroups(touched);
    if (touched.empty()) {
        m_canvas.actionCursor().updateCursorRectsAndTracking();
        inkora::postUpdateUndoRedo();
        cleanUp();
        return;
    }
    CanvasSelection::deselectLayersAnimated(touched, false);
    const std::vector<LayerPtr> sorted = m_canvas.selection().sortedLayersArrayAscending(touched);
    // The result goes in at the mover's index of the first drawing in sorted order.
    const size_t insertionIndex = m_canvas.mover().indexOfLayer(sorted.front().get());
    const QRectF integral = platform::integralRect(m_stroke.currentRect);
    // The stroke's rectangle in whole points, clipped to the context; with no overlap it becomes a
    // zero-size rectangle and the stroke ends.
    const QRectF maskRect = integral.intersects(m_stroke.contextRect) ? integral.intersected(m_stroke.contextRect)
                                                                      : QRectF(integral.topLeft(), QSizeF());
    if (maskRect.width() == 0 && maskRect.height() == 0) {
        cleanUp();
        return;
    }
    const LayerPtr mask = platform::Layer::create();
    {
        platform::TransactionScope transaction(true);
        mask->setFrame(maskRect);
        mask->setContentsScale(m_canvas.displayScale());
        // The mask's contents are the cache's pixels inside maskRect, at display scale.
        if (m_stroke.cache)
            mask->setContents(m_stroke.cache->contentsOfRect(maskRect, m_canvas.displayScale()));
    }
    // The composite first: when it cannot be made, every drawing stays as it was and nothing is registered.
    const LayerPtr result = inkora::compositeOfLayers(sorted, mask);
    if (result) {
        // Removal and re-adding share one undo group, so a single undo brings back every touched
        // drawing and takes the result away.
        platform::UndoManager &manager = inkora::sharedUndoManager();
        manager.setGroupsByEvent(false);
        manager.beginUndoGrouping();
        m_canvas.undo().undoRemoveLayers(sorted);
        // An "Empty" result means nothing is left: the drawings are only removed.
        if (result->name() != kEmptyCompositeName)
            m_canvas.undo().undoAddLayerToIndex(result, insertionIndex);
        manager.endUndoGrouping();
        manager.setGroupsByEvent(true);
    }
    m_canvas.actionCursor().updateCursorRectsAndTracking();
    inkora::postUpdateUndoRedo();
    cleanUp();
}

bool Eraser::shouldFilterLayersForEraser()
{
    const inkora::LiveSettings &live = inkora::liveSettings();
    return live.eraserPreserveText || live.eraserPreserveArrowLine || live.eraserPreserveRectEllipse;
}

void Eraser::performEraserSizeChangeWithEvent(const platform::Event &event)
{
    double delta = 0;
    // Scroll deltas come from MouseEvent's helper and a pinch is scaled by kMagnificationFactor;
    // any other event adds nothing but still saves the size.
    if (event.type == EventType::ScrollWheel)
        delta = MouseEvent::scrollingDeltaForEraserSize(event);
    else if (event.type == EventType::Magnify)
        delta = event.magnification * kMagnificationFactor;
    // Truncated toward zero and then clamped: 20 with a delta of -2.7 gives 17, a result of 1 or 2
    // gives 2, and 401 gives 400.
    const double size = std::trunc(double(inkora::liveSettings().eraserSize) + delta);
    if (!std::isfinite(size)) {
        qCWarning(lcCanvas) << "performEraserSizeChangeWithEvent: the gesture's delta is not a finite number; eraser "
                               "size kept";
        return;
    }
    // Clamped as a double, so that no size out of an integer's range is ever converted.
    inkora::liveSettings().eraserSize = size < kMinEraserSize + 1 ? kMinEraserSize
                                        : size > kMaxEraserSize   ? kMaxEraserSize
                                                                  : qint64(size);
    m_canvas.updateColorBall();
    // Every change is saved and announced, so the size slider follows it.
    saveEraserSize();
}

void Eraser::saveEraserSize()
{
    // Stored under "EraserSize", then the slider notification is posted.
    MRKOUtils::userDefaults().setInteger(inkora::liveSettings().eraserSize, QStringLiteral("EraserSize"));
    platform::NotificationCenter::defaultCenter().post(QStringLiteral("MRKOUpdateEraserSizeSliderNotification"));
}

void Eraser::handleDeleteLayerWithEvent(const LayerPtr &layer, const platform::Event &event)
{
    if (!layer)
        return;
    platform::CursorStack &cursors = *platform::services().cursorStack;
    // Popped on release or when the queue runs dry; a press that becomes a band does not pop it
    // here.
    cursors.push(Resize::scissorsCut());
    const QPointF start = m_canvas.convertPointFromWindow(event.locationInWindow);
    platform::EventQueue &queue = platform::EventQueue::shared();
    std::optional<QPointF> bandPoint;
    {
        platform::EventQueue::TrackingScope tracking;
        for (;;) {
            const std::optional<platform::Event> next = queue.nextEventMatchingMask(kScissorsLoopMask);
            if (!next)
                break;
            if (next->type == EventType::LeftMouseDragged) {
                const QPointF point = m_canvas.convertPointFromWindow(next->locationInWindow);
                // More than 4 points from the press turns it into a band: (start.x + 3, start.y +
                // 3) lies 4.24 away and qualifies, while (3, 2) lies 3.6 away and does not.
                if (QLineF(start, point).length() > kScissorsDragDistance) {
                    m_canvas.selection().resetSelectionLayer();
                    bandPoint = point;
                    break;
                }
                m_canvas.flashlight().updateFlashlightIfNeeded();
                continue;
            }
            // Anything else is the release: the drawing is removed and the selection follows the
            // release.
            queue.discardEventsMatchingMaskBefore(kScissorsLoopMask, EventType::LeftMouseDown);
            cursors.pop();
            m_canvas.selection().resetSelectionLayer();
            m_canvas.undo().undoRemoveLayer(layer);
            m_canvas.actionCursor().updateCursorRectsAndTracking();
            m_canvas.selection().selectWithEvent(*next);
            inkora::postUpdateUndoRedo();
            return;
        }
    }
    // The band starts from the press itself, with the point that passed the threshold, in scissors
    // mode.
    if (bandPoint)
        m_canvas.selection().selectingWithEvent(event, *bandPoint, MRKOAuxActionScissors);
    else
        cursors.pop(); // no button-up can come any more
}

void Eraser::removeSelectedLayerWithEvent(const platform::Event &event)
{
    // Without a selected drawing nothing happens.
    if (m_layers.selectedLayer)
        handleDeleteLayerWithEvent(m_layers.selectedLayer, event);
}

} // namespace inkora
