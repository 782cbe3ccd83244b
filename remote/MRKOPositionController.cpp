/*
 * Turns the phone's pitch and yaw into a pointer on one MRKODraw canvas and opens and closes
 * strokes there. setPitchAndYaw only stores the newest angles; a repeating main run-loop timer
 * started by startUpdates calls timerTick, which smooths them, maps them into the view and queues
 * at most one ball move on the main dispatch queue. drawStart and drawEndIfNeeded send simulated
 * mouse down and up to the view, and each command that acts on the document ends an open stroke
 * first. The shared instance is created on first use and lives until resetShared.
 */
#include "remote/MRKOPositionController.h"

#include "canvas/MRKODraw.h"
#include "foundation/InkoraLog.h"
#include "platform/Clock.h"
#include "platform/Services.h"
#include "remote/RemoteShell.h"

#include <QWidget>

#include <cmath>
#include <numbers>
#include <utility>

namespace {

// With the 0.01 s interval each tick moves the filter by alpha = 0.01 / (0.05 + 0.01), about
// 0.167, of the way to the new target.
constexpr double kTimeConstant = 0.05; // seconds of the low-pass filter
constexpr double kPitchScale = 6.0;
constexpr double kYawScale = -4.0; // negative: the phone turning right moves the pointer right on screen
// A phone that sends nothing for this long (seconds) has gone: its draw end may never come. It sends its motion
// about a hundred times a second while it points.
constexpr double kSilentPhone = 3.0;

double now()
{
    return platform::services().clock->now();
}

} // namespace

namespace {
MRKOPositionController *s_shared = nullptr; // lives for the process; main thread only
}

MRKOPositionController &MRKOPositionController::sharedController()
{
    if (!s_shared)
        s_shared = new MRKOPositionController;
    return *s_shared;
}

void MRKOPositionController::resetShared()
{
    delete std::exchange(s_shared, nullptr);
}

MRKOPositionController::MRKOPositionController() = default;

MRKOPositionController::~MRKOPositionController()
{
    platform::RunLoop::main().cancel(m_timer);
}

void MRKOPositionController::setPitchAndYaw(double pitch, double yaw)
{
    m_pitch = pitch;
    m_yaw = yaw;
}

void MRKOPositionController::heardFromPhone()
{
    m_lastHeard = now();
}

void MRKOPositionController::startUpdates()
{
    // Restarting ends the old timer and any open stroke before a new timer is scheduled, so only
    // one timer drives the ticks.
    if (m_isTracking)
        stopUpdates();
    m_isTracking = true;
    m_timer = platform::RunLoop::main().schedule(
        m_updateInterval,
        [self = QPointer<MRKOPositionController>(this)] {
            if (self)
                self->timerTick();
        },
        platform::RunLoop::DefaultMode, m_updateInterval);
}

void MRKOPositionController::stopUpdates()
{
    m_isTracking = false;
    platform::RunLoop::main().cancel(m_timer);
    m_timer = 0;
    drawEndIfNeeded();
}

MRKODraw *MRKOPositionController::view() const
{
    return m_view;
}

void MRKOPositionController::setView(MRKODraw *view)
{
    // Ending the stroke before the view changes sends the mouse up to the canvas that had the
    // mouse down.
    if (view != m_view)
        drawEndIfNeeded(); // the stroke stays on its canvas
    if (m_isTracking && m_view)
        m_view->hideBall();
    m_view = view;
    if (!view)
        return;
    view->colorBallNeedUpdate();
    view->showBall();
}

QPointF MRKOPositionController::pointForView(const QWidget *view) const
{
    const double width = view ? view->width() : 0;
    const double height = view ? view->height() : 0;
    // Maps radians in [-π/2, π/2] linearly onto the view: yaw 0 on an 800-point-wide view gives x
    // = 400, yaw -π/2 gives 0.
    return {(m_lastYaw + std::numbers::pi / 2) * width / std::numbers::pi,
            (m_lastPitch + std::numbers::pi / 2) * height / std::numbers::pi};
}

void MRKOPositionController::drawStart()
{
    // A second draw start closes the open stroke first, so mouse downs never nest; the silence
    // clock restarts with the new stroke.
    drawEndIfNeeded();
    if (!m_isTracking)
        return;
    m_isDrawing = true;
    heardFromPhone();
    if (m_view)
        m_view->simulateMouseDown();
}

void MRKOPositionController::drawEndIfNeeded()
{
    if (!m_isDrawing)
        return;
    m_isDrawing = false;
    if (m_view)
        m_view->simulateMouseUp();
}

void MRKOPositionController::undo()
{
    drawEndIfNeeded();
    inkora::remoteShell().undoWithEvent();
}

void MRKOPositionController::redo()
{
    drawEndIfNeeded();
    inkora::remoteShell().redoWithEvent();
}

void MRKOPositionController::toggleInkora()
{
    drawEndIfNeeded();
    inkora::remoteShell().toggleInkora();
}

void MRKOPositionController::repeat()
{
    drawEndIfNeeded();
    inkora::remoteShell().repeatLayer();
}

void MRKOPositionController::timerTick()
{
    // m_lastHeard is refreshed only through heardFromPhone, so a stroke whose phone stopped
    // sending ends after three seconds even without a draw end.
    if (m_isDrawing && now() - m_lastHeard >= kSilentPhone) {
        qCInfo(lcRemote).noquote()
            << QStringLiteral("timerTick: nothing from the phone for %1 s; its stroke ends").arg(kSilentPhone);
        drawEndIfNeeded();
    }
    const double dt = m_updateInterval;
    const double alpha = dt / (kTimeConstant + dt);
    const double p = m_pitch * kPitchScale;
    // The raw angles are scaled before filtering: a phone yaw of 0.1 rad becomes a target of -0.4,
    // a pitch of 0.1 a target of 0.6.
    const double q = m_yaw * kYawScale;
    const double lastPitch = float(m_lastPitch);
    const double lastYaw = float(m_lastYaw);
    const double pitch = float(alpha * p + (1 - alpha) * lastPitch);
    const double yaw = float(alpha * q + (1 - alpha) * lastYaw);
    const double width = m_view ? m_view->width() : 0;
    const double height = m_view ? m_view->height() : 0;
    const double x = (yaw + std::numbers::pi / 2) * width / std::numbers::pi;
    const double y = (pitch + std::numbers::pi / 2) * height / std::numbers::pi;
    m_lastPitch = pitch;
    m_lastYaw = yaw;
    // The filter state is already updated, so smoothing goes on while no view is set; only the
    // move is skipped.
    if (std::isnan(x) || std::isnan(y) || !m_view)
        return;
    // A main thread that falls behind keeps one move waiting, always to the newest point.
    m_pendingPoint = QPointF(x, y);
    if (m_pendingMove)
        return;
    m_pendingMove = true;
    platform::DispatchQueue::main().async([self = QPointer<MRKOPositionController>(this)] {
        if (self)
            self->applyPendingMove();
    });
}

void MRKOPositionController::applyPendingMove()
{
    // Clearing the flag first lets the next tick queue a new move while this one applies.
    m_pendingMove = false;
    if (!m_view)
        return;
    m_view->setBallPosition(m_pendingPoint);
    if (m_isDrawing)
        m_view->simulateMouseDragged();
}
