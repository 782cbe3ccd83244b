/*
 * Draws the handles of a selected drawing over the canvas and runs the drag that reshapes it. The
 * view lets mouse events pass through, so the canvas asks hitTest first and calls mouseDown only
 * for a press on a handle. mouseDown puts a copy of the model on the layer and pulls drag events
 * from the shared queue until the release. It reshapes the copy by tool kind and keeps the
 * controls' box in step; if anything changed, the old model is registered as the undo step. The
 * controls fade out through ControlsFade for the drag, which animates the panel's opacity effect
 * and the box layer together, and fade back in afterwards.
 */
#include "objects/MRKOPillHandlesView.h"

#include "canvas/CanvasUndo.h"
#include "canvas/Flashlight.h"
#include "canvas/MRKODraw.h"
#include "foundation/SharedUndo.h"
#include "foundation/StepAnimation.h"
#include "objects/CALayer+OpaqueContent.h"
#include "objects/MRKORectanglePill.h"
#include "objects/MRKOSelectedLayerControls.h"
#include "platform/EventQueue.h"
#include "platform/Geometry.h"
#include "platform/Transaction.h"
#include "platform/UndoManager.h"

#include <QGraphicsOpacityEffect>
#include <QPainter>

#include <cmath>

namespace {

constexpr double kFadeDuration = 0.3;  // seconds
// The test is "no more than", so a move of exactly one point is still not a drag.
constexpr double kDragThreshold = 1.0; // points the pointer must leave the press point by
// Only left-button drags and the release are taken from the queue while a handle is dragged.
constexpr quint64 kHandleLoopMask =
    platform::eventMask(platform::EventType::LeftMouseDragged) | platform::eventMask(platform::EventType::LeftMouseUp);

/// Fades the panel (through an opacity effect) and the box layer of the controls together.
class ControlsFade final : public inkora::StepAnimation
{
public:
    // Adds an opacity effect to the panel when it has none, so every step finds one to drive. The
    // start value is read from that effect, so a fade that replaces another begins where the first
    // stopped; without a panel it stays 1.
    ControlsFade(MRKOSelectedLayerControls &controls, double toOpacity)
        : StepAnimation(kFadeDuration, Curve::EaseInOut), m_controls(&controls), m_to(toOpacity)
    {
        if (QWidget *panel = controls.view()) {
            auto *effect = qobject_cast<QGraphicsOpacityEffect *>(panel->graphicsEffect());
            if (!effect) {
                effect = new QGraphicsOpacityEffect(panel);
                panel->setGraphicsEffect(effect); // the panel owns it
            }
            m_from = effect->opacity();
        }
    }

    // Each step interpolates on the eased value: fading out from 1 with an eased value of 0.25
    // gives 0.75. Once the controls are gone, only the base progress advances.
    void setCurrentProgress(double progress) override
    {
        StepAnimation::setCurrentProgress(progress);
        if (!m_controls)
            return;
        const double opacity = m_from + (m_to - m_from) * currentValue();
        if (QWidget *panel = m_controls->view()) {
            if (auto *effect = qobject_cast<QGraphicsOpacityEffect *>(panel->graphicsEffect()))
                effect->setOpacity(opacity);
        }
        if (const platform::LayerPtr box = m_controls->boundingBoxLayer()) {
            platform::TransactionScope transaction(true);
            box->setOpacity(opacity);
        }
    }

private:
    // Guarded, so a fade that outlives the controls finds null instead of a deleted object.
    QPointer<MRKOSelectedLayerControls> m_controls;
    double m_from = 1.0;
    double m_to = 1.0;
};

} // namespace

MRKOPillHandlesView::MRKOPillHandlesView(const QRectF &frame, MRKODraw *draw, const platform::LayerPtr &layer)
    : QWidget(draw), m_parentDraw(draw), m_selectedLayer(layer)
{
    setObjectName(QStringLiteral("MRKOPillHandlesView"));
    // Presses reach the canvas, which hands those on a handle to this view.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Lets the canvas show between the handles.
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    setFrameInCanvas(frame);
}

MRKOPillHandlesView::~MRKOPillHandlesView() = default;

// Null when the layer has gone or carries no model; the weak pointer keeps the view from holding
// the layer alive.
std::shared_ptr<MRKOPill> MRKOPillHandlesView::pill() const
{
    const platform::LayerPtr layer = m_selectedLayer.lock();
    return layer ? OpaqueContent::pill(*layer) : nullptr;
}

void MRKOPillHandlesView::setFrameInCanvas(const QRectF &frame)
{
    m_frame = frame;
    if (m_parentDraw)
        setGeometry(platform::flipY(frame, m_parentDraw->height()).toAlignedRect());
    update();
}

bool MRKOPillHandlesView::hitTest(QPointF point) const
{
    const std::shared_ptr<MRKOPill> model = pill();
    // The point must lie in the view's frame and on a handle, measured against the handles frame
    // derived from that view frame.
    return model && m_frame.contains(point) &&
           model->handleAtPoint(point, MRKOPill::handlesFrameFromHandlesViewFrame(m_frame)) != MRKOPillHandleNone;
}

void MRKOPillHandlesView::paintEvent(QPaintEvent *)
{
    const std::shared_ptr<MRKOPill> model = pill();
    if (!model)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The handles are drawn in the view's own points, y up.
    painter.translate(0, height());
    painter.scale(1, -1);
    // The surface carries the canvas frame, the device pixel ratio and the y-flipped painter.
    const inkora::HandlesSurface surface{m_frame, devicePixelRatioF(), &painter};
    model->drawHandlesInView(&surface);
}

void MRKOPillHandlesView::mouseDown(const platform::Event &event)
{
    const platform::LayerPtr layer = m_selectedLayer.lock();
    const std::shared_ptr<MRKOPill> old = pill();
    MRKODraw *canvas = m_parentDraw;
    // Any of the three gone means no drag, and the controls are left as they are.
    if (!layer || !old || !canvas)
        return;
    const QPointF pressPoint = canvas->convertPointFromWindow(event.locationInWindow);
    const MRKOPillHandle handle = old->handleAtPoint(pressPoint, MRKOPill::handlesFrameFromHandlesViewFrame(m_frame));
    if (handle == MRKOPillHandleNone)
        return;
    // The colour popover opened from this panel is closed before the drag starts.
    if (m_controls)
        m_controls->closePopoverIfNeeded();
    hideControls();

    // Every change of the drag goes to a copy; the model as it was becomes the undo step.
    const std::shared_ptr<MRKOPill> working = old->copy();
    OpaqueContent::setPill(*layer, working);
    // Taken once, so a rectangle resize always measures from the frame at the press rather than
    // from the growing one.
    const QRectF startFrame = layer->frame();
    // counting turns true on the first event beyond the threshold and stays true, so later moves
    // back near the press point still count.
    bool counting = false;
    bool changed = false;
    platform::EventQueue &queue = platform::EventQueue::shared();
    {
        platform::EventQueue::TrackingScope tracking;
        while (true) {
            const std::optional<platform::Event> next = queue.nextEventMatchingMask(kHandleLoopMask);
            if (!next || next->type == platform::EventType::LeftMouseUp)
                break;
            const QPointF point = canvas->convertPointFromWindow(next->locationInWindow);
            // Press at (10, 10): a move to (10.6, 10.8) is 1.0 away and is skipped; one to (11,
            // 10.8) is about 1.28 away and starts the drag.
            if (!counting && std::hypot(point.x() - pressPoint.x(), point.y() - pressPoint.y()) <= kDragThreshold)
                continue;
            counting = true;
            // A text drawing resizes only through its bottom-right handle, and it does so as a
            // font size change on the canvas.
            if (working->toolKindIsText()) {
                if (handle == MRKOPillHandleBottomRight)
                    canvas->performFontSizeChangeWithEvent(*next);
            } else if (working->toolKindIsRectangle()) {
                // The cast relies on a rectangle tool kind meaning the copy is an
                // MRKORectanglePill.
                auto *rectangle = static_cast<MRKORectanglePill *>(working.get());
                rectangle->setRect(rectangle->resizeRect(startFrame, handle, point));
                OpaqueContent::updateGraphicLayer(*layer);
            } else if (working->toolKindIsArrow()) {
                (void)working->resizeRect(QRectF(), handle, point); // moves one end of the model
                OpaqueContent::updateGraphicLayer(*layer);
            } else {
                OpaqueContent::updateGraphicLayer(*layer);
            }
            // The box follows the layer's new frame; setBoundingBoxFrame also moves the handles
            // view and the panel.
            if (m_controls)
                m_controls->setBoundingBoxFrame(layer->frame());
            canvas->updateColorBall();
            canvas->flashlight().updateFlashlightIfNeeded();
            changed = true;
        }
    }
    queue.discardEventsMatchingMask(platform::EventQueue::kAnyEventMask);
    // A click on a handle with no counted movement registers no undo step, though the layer keeps
    // the copy.
    if (changed) {
        platform::UndoManager &manager = inkora::sharedUndoManager();
        QPointer<MRKODraw> target(canvas);
        // The undo target is the canvas. The closure holds the old model and the layer by shared
        // pointer, and skips the restore if the canvas has been deleted.
        manager.registerUndo(static_cast<QObject *>(canvas), [target, old, layer] {
            if (target)
                target->undo().undoGraphicPillForLayer(old, layer);
        });
        manager.setActionName(QStringLiteral("Change Graphic Object"));
        inkora::postUpdateUndoRedo();
    }
    // Refreshed again after the release, whether or not anything changed.
    canvas->updateColorBall();
    canvas->flashlight().updateFlashlightIfNeeded();
    showControls();
}

void MRKOPillHandlesView::hideControls()
{
    fadeControls(0.0);
}

void MRKOPillHandlesView::showControls()
{
    fadeControls(1.0);
}

void MRKOPillHandlesView::fadeControls(double toOpacity)
{
    if (!m_controls)
        return;
    // Stops the running fade before replacing it, so only one fade drives the panel at a time.
    if (m_fade)
        m_fade->stopAnimation();
    m_fade = std::make_unique<ControlsFade>(*m_controls, toOpacity);
    m_fade->startAnimation();
}
