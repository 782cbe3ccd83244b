/*
 * Shows one floating confirmation window for a newly taken snapshot; sharedWindow creates it
 * lazily and reuses it for every shot. showWindowWithSnapshot sizes the window to the image, keeps
 * a weak reference to the SnapInfo, and starts a fade-in whose completion calls prepareHideWindow.
 * That arms a run-loop timer, and after kHideDelay the timer starts a slide-out animation that
 * hides the window. Hovering cancels the timer and leaving rearms it, so the window stays while
 * the pointer rests on it. A left click hides the window and asks the snapshot manager to show the
 * shot's collection and select its first snapshot.
 */
#include "snapshots/MRKOSnapshotAddedWindow.h"

#include "foundation/FoundationShell.h"
#include "platform/Dispatch.h"
#include "platform/Services.h"
#include "platform/WindowStack.h"
#include "platform/WindowSystem.h"
#include "snapshots/MRKOSnapshotManager.h"
#include "snapshots/MRKOSnapshotPanel.h"
#include "snapshots/SnapInfo.h"
#include "snapshots/WindowAnimation.h"

#include <QBitmap>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include <utility>

namespace {

constexpr double kCornerRadius = 4; // points
constexpr double kSlideDistance = 120;

// Set when the window is created and cleared only by resetShared, so isMade tells whether a shared
// window currently exists.
bool s_made = false;
MRKOSnapshotAddedWindow *s_shared = nullptr; // main thread only

} // namespace

MRKOSnapshotAddedWindow &MRKOSnapshotAddedWindow::sharedWindow()
{
    if (!s_shared) {
        s_made = true;
        s_shared = new MRKOSnapshotAddedWindow(); // lives for the process
    }
    return *s_shared;
}

void MRKOSnapshotAddedWindow::resetShared()
{
    // The static is cleared before the delete, so a later sharedWindow builds a fresh window; the
    // destructor cancels any pending hide timer.
    delete std::exchange(s_shared, nullptr);
    s_made = false;
}

bool MRKOSnapshotAddedWindow::isMade()
{
    return s_made;
}

QRectF MRKOSnapshotAddedWindow::startFrameWithFrame(const QRectF &screenFrame, const QSizeF &imageSize)
{
    // The window sits 44 points right and 10 along y from the screen origin and pads the image by
    // 5 on each side: a 152 by 110 image on a screen at (0, 0) gives (44, 10, 162, 120).
    return {screenFrame.x() + 44, screenFrame.y() + 10, imageSize.width() + 10, imageSize.height() + 10};
}

MRKOSnapshotAddedWindow::MRKOSnapshotAddedWindow()
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus |
                           Qt::NoDropShadowWindowHint | Qt::X11BypassWindowManagerHint)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    // The window starts invisible and 10 by 10; updateFrameWithSize gives the real frame before
    // each showing.
    setWindowOpacity(0);
    setMouseTracking(true);
    resize(10, 10);
    // Forces Qt to create the native window, so the platform calls below have a handle to work on.
    winId();
    platform::services().windowSystem->prepareFloatingWindow(*this);
    inkora::foundationShell().keepAbove(*this, 0);
}

MRKOSnapshotAddedWindow::~MRKOSnapshotAddedWindow()
{
    cancelPendingRequests();
    platform::WindowStack::shared().remove(*this);
}

void MRKOSnapshotAddedWindow::showWindowWithSnapshot(const std::shared_ptr<SnapInfo> &info)
{
    if (!info)
        return;
    MRKOSnapshotAddedWindow &window = sharedWindow();
    // A second shot while the window is up drops the earlier hide timer, so the new image gets a
    // full display period.
    window.cancelPendingRequests();
    const QImage image = info->snapshotImage();
    // The size is in device-independent points: a 304 by 220 image at ratio 2 gives 152 by 110,
    // which is also the size used when there is no image.
    const QSizeF size = image.isNull() ? QSizeF(152, 110) : QSizeF(image.size()) / image.devicePixelRatio();
    window.updateFrameWithSize(size);
    window.m_snapshot = info;
    window.m_image = image;
    window.show();
    platform::WindowStack::shared().orderFront(window);
    QPointer<MRKOSnapshotAddedWindow> self(&window);
    // Replacing m_animation discards any animation still running. This one changes only the
    // opacity, to 1.0, and its completion arms the hide timer through a QPointer in case the
    // window is gone.
    window.m_animation = std::make_unique<inkora::WindowAnimation>(window, kFadeInDuration, std::nullopt, 1.0, [self] {
        if (self)
            self->prepareHideWindow();
    });
    window.m_animation->startAnimation();
}

QRectF MRKOSnapshotAddedWindow::frame() const
{
    return inkora::WindowAnimation::frameOf(*this);
}

void MRKOSnapshotAddedWindow::updateFrameWithSize(const QSizeF &imageSize)
{
    inkora::WindowAnimation::setFrame(*this, startFrameWithFrame(MRKOSnapshotPanel::firstScreenFrame(), imageSize));
    // The opacity is reset so each fade-in starts from invisible, even when a previous slide-out
    // was cut short.
    setWindowOpacity(0);
    update();
}

QRectF MRKOSnapshotAddedWindow::endFrame() const
{
    // Derived from the current frame, so a frame at (44, 10) ends at (44, -110).
    return frame().translated(0, -kSlideDistance);
}

void MRKOSnapshotAddedWindow::cancelPendingRequests()
{
    // A zero id means no timer is pending; the id is zeroed after cancelling, so repeated calls do
    // nothing.
    if (m_hideTimer != 0) {
        platform::RunLoop::main().cancel(m_hideTimer);
        m_hideTimer = 0;
    }
}

void MRKOSnapshotAddedWindow::prepareHideWindow()
{
    cancelPendingRequests();
    QPointer<MRKOSnapshotAddedWindow> self(this);
    m_hideTimer = platform::RunLoop::main().schedule(kHideDelay, [self] {
        if (!self)
            return;
        // The id is cleared before hiding, so a later cancelPendingRequests does not try to cancel
        // a timer that has already fired.
        self->m_hideTimer = 0;
        self->hideWindowAnimated();
    });
}

void MRKOSnapshotAddedWindow::hideIfShown()
{
    if (isVisible())
        hideWindowAnimated();
}

void MRKOSnapshotAddedWindow::hideWindowAnimated()
{
    QPointer<MRKOSnapshotAddedWindow> self(this);
    // The work is deferred to the main dispatch queue. The slide-out replaces any current
    // animation, and only its completion actually hides the window.
    platform::DispatchQueue::main().async([self] {
        if (!self)
            return;
        self->m_animation =
            std::make_unique<inkora::WindowAnimation>(*self, kSlideOutDuration, self->endFrame(), std::nullopt, [self] {
                if (self)
                    self->hide();
            });
        self->m_animation->startAnimation();
    });
}

void MRKOSnapshotAddedWindow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The dark fill shows as the 5-point margin around the centred image.
    painter.fillRect(rect(), QColor(36, 36, 40));
    if (!m_image.isNull()) {
        const QSizeF size = QSizeF(m_image.size()) / m_image.devicePixelRatio();
        painter.drawImage(
            QRectF((width() - size.width()) / 2, (height() - size.height()) / 2, size.width(), size.height()), m_image);
    }
    // The border brightens while the pointer is on the window.
    QPainterPath border;
    // The half-point inset keeps the 1-point pen inside the widget, so the rounded mask does not
    // clip the stroke.
    border.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kCornerRadius, kCornerRadius);
    painter.setPen(QPen(m_hovered ? QColor(255, 255, 255, 140) : QColor(255, 255, 255, 70), 1));
    painter.drawPath(border);
}

void MRKOSnapshotAddedWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The mask is rebuilt on each resize because every image size produces a new frame.
    QBitmap mask(size());
    mask.fill(Qt::color0);
    QPainter painter(&mask);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::color1);
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
    painter.end();
    setMask(mask);
}

void MRKOSnapshotAddedWindow::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    m_hovered = true;
    // While hovered, no hide timer runs; leaveEvent rearms it for the full delay.
    cancelPendingRequests();
    update();
}

void MRKOSnapshotAddedWindow::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    m_hovered = false;
    prepareHideWindow();
    update();
}

void MRKOSnapshotAddedWindow::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // The snapshot is held only weakly; if it is gone, the type falls back to 0.
    const std::shared_ptr<SnapInfo> info = m_snapshot.lock();
    const qint64 type = info ? info->sequenceType() : 0;
    cancelPendingRequests();
    hideWindowAnimated();
    MRKOSnapshotManager &manager = MRKOSnapshotManager::sharedSnapshotManager();
    manager.showCollectionWithViewType(type);
    // The callback handed to showPanel selects the first snapshot of the shown sequence.
    MRKOSnapshotManager::showPanel(
        [] { MRKOSnapshotManager::sharedSnapshotManager().selectFirstSnapshotInSequence(); });
}
