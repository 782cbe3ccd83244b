/*
 * A frameless, stay-on-top tool window that holds the snapshot view and slides between a closed
 * frame and an opened frame kHeight tall on one display. It is made on first use by
 * sharedSnapshotPanel and kept until resetShared. When a hidden panel opens, it moves to the
 * display under the pointer; panelScreenFrame keeps it there, or uses the first display once that
 * one is gone. Most methods forward to the child MRKOSnapshotView. The panel accepts focus only
 * while the manager reports that a name is being edited.
 */
#include "snapshots/MRKOSnapshotPanel.h"

#include "canvas/MRKOScreensController.h"
#include "foundation/FoundationShell.h"
#include "foundation/InkoraLog.h"
#include "platform/AlertTurns.h"
#include "platform/Dispatch.h"
#include "platform/Services.h"
#include "platform/WindowStack.h"
#include "platform/WindowSystem.h"
#include "snapshots/MRKOAddSnapshotViewController.h"
#include "snapshots/MRKOSnapshotManager.h"
#include "snapshots/MRKOSnapshotView.h"
#include "snapshots/MRKOSnapshotsViewController.h"
#include "snapshots/SnapshotSegmentedControl.h"
#include "snapshots/WindowAnimation.h"

#include <QCursor>
#include <QDragEnterEvent>
#include <QWindow>

#include <atomic>
#include <optional>
#include <utility>

namespace {

// This is true from the start of the first sharedSnapshotPanel call until resetShared.
std::atomic<bool> s_panelHasInit = false;
MRKOSnapshotPanel *s_panel = nullptr;  // main thread only
std::optional<quint32> s_screenNumber; // the display the panel last opened on; main thread only

/// The frame of the display the panel is on: where it last opened while that display is there, else the first.
QRectF panelScreenFrame()
{
    // If the remembered display is no longer listed, the loop finds nothing and the first display
    // is used.
    if (s_screenNumber) {
        for (const platform::ScreenInfo &screen : MRKOScreensController::screens()) {
            if (screen.number == *s_screenNumber)
                return screen.frame;
        }
    }
    return MRKOSnapshotPanel::firstScreenFrame();
}

} // namespace

MRKOSnapshotPanel &MRKOSnapshotPanel::sharedSnapshotPanel()
{
    if (!s_panel) {
        // The flag is set before the panel is built, so panelHasInit already reports true while
        // the constructor runs.
        s_panelHasInit = true;
        // Lives for the process; Qt parents nothing above it.
        s_panel = platform::AlertTurns::whileMaking(
            [] { return new MRKOSnapshotPanel(closedFrameWithFrame(firstScreenFrame())); });
    }
    return *s_panel;
}

void MRKOSnapshotPanel::resetShared()
{
    // The screen choice is forgotten as well, so a new panel starts on the first display until it
    // opens under the pointer.
    delete std::exchange(s_panel, nullptr);
    s_screenNumber.reset();
    s_panelHasInit = false;
}

bool MRKOSnapshotPanel::panelHasInit()
{
    return s_panelHasInit.load();
}

QRectF MRKOSnapshotPanel::closedFrameWithFrame(const QRectF &screenFrame)
{
    // The closed frame has the same x and width as the display and lies kHeight away in y, next to
    // the opened frame. For a display frame of (0, 0, 1440, 900) it is (0, -kHeight, 1440,
    // kHeight), and the opened frame is (0, 0, 1440, kHeight).
    return {screenFrame.x(), screenFrame.y() - kHeight, screenFrame.width(), kHeight};
}

QRectF MRKOSnapshotPanel::openedFrameWithFrame(const QRectF &screenFrame)
{
    return {screenFrame.x(), screenFrame.y(), screenFrame.width(), kHeight};
}

QRectF MRKOSnapshotPanel::firstScreenFrame()
{
    const QList<platform::ScreenInfo> screens = MRKOScreensController::screens();
    // With no display listed, this returns an empty rect, so both frames have zero width.
    return screens.isEmpty() ? QRectF() : screens.constFirst().frame;
}

MRKOSnapshotPanel::MRKOSnapshotPanel(const QRectF &frame)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::NoDropShadowWindowHint |
                           Qt::WindowDoesNotAcceptFocus | Qt::X11BypassWindowManagerHint)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setMouseTracking(true);
    setAcceptDrops(true);
    setWindowTitle(QStringLiteral("Snapshots"));
    inkora::WindowAnimation::setFrame(*this, frame);
    m_view = new MRKOSnapshotView(this); // child
    m_view->setGeometry(rect());
    // This creates the native window now, so the window-system call below and windowHandle() in
    // updateAcceptsFocus have one to work on.
    winId();
    platform::services().windowSystem->prepareFloatingWindow(*this);
    // Above the overlay windows and a lower third's caption.
    inkora::foundationShell().keepAbove(*this, inkora::kSnapshotPanelAboveOverlays);
}

MRKOSnapshotPanel::~MRKOSnapshotPanel()
{
    platform::WindowStack::shared().remove(*this);
}

QRectF MRKOSnapshotPanel::frame() const
{
    return inkora::WindowAnimation::frameOf(*this);
}

void MRKOSnapshotPanel::setFrame(const QRectF &frame)
{
    inkora::WindowAnimation::setFrame(*this, frame);
}

void MRKOSnapshotPanel::slide(bool open, double duration, std::function<void()> completion)
{
    // The display is chosen again only when a hidden panel opens; a visible panel keeps its
    // display.
    if (open && !isVisible()) {
        // The drawing the shots are taken from is where the pointer is.
        const QPointF pointer = platform::pointFromQt(QCursor::pos());
        // If the pointer is over no display, the choice stays empty and panelScreenFrame falls
        // back to the first display. When frames overlap, the last match wins.
        s_screenNumber.reset();
        for (const platform::ScreenInfo &screen : MRKOScreensController::screens()) {
            if (screen.frame.contains(pointer))
                s_screenNumber = screen.number;
        }
    }
    const QRectF screen = panelScreenFrame();
    const QRectF target = open ? openedFrameWithFrame(screen) : closedFrameWithFrame(screen);
    m_slidingOpen = open;
    if (open && !isVisible()) {
        // A hidden panel starts from its closed frame, so the animation covers the full distance.
        setFrame(closedFrameWithFrame(screen));
        inkora::foundationShell().keepAbove(*this, inkora::kSnapshotPanelAboveOverlays);
        show();
        platform::WindowStack::shared().orderFront(*this);
    }
    m_slide = std::make_unique<inkora::WindowAnimation>(*this, duration, target, std::nullopt,
                                                        [this, open, completion = std::move(completion)] {
                                                            // The panel hides only after a closing slide
                                                            // finishes, and the caller's completion runs after
                                                            // that hide.
                                                            if (!open)
                                                                hide();
                                                            if (completion)
                                                                completion();
                                                        });
    m_slide->startAnimation();
}

MRKOSnapshotsViewController *MRKOSnapshotPanel::snapshotsViewController() const
{
    return m_view->snapshotsViewController();
}

MRKOSnapshotCollectionView *MRKOSnapshotPanel::collectionView() const
{
    return m_view->snapshotsViewController()->collectionView();
}

MRKOAddSnapshotViewController *MRKOSnapshotPanel::addViewController() const
{
    return m_view->addViewController();
}

inkora::SnapshotSegmentedControl *MRKOSnapshotPanel::snapshotsTopControl() const
{
    return m_view->segmentedTop();
}

void MRKOSnapshotPanel::validateTopControl()
{
    const int type = int(MRKOSnapshotManager::sharedSnapshotManager().collectionViewType());
    // The segment index equals the manager's view type.
    if (snapshotsTopControl()->selectedSegment() != type)
        snapshotsTopControl()->setSelectedSegment(type);
}

void MRKOSnapshotPanel::validateAddButton()
{
    addViewController()->validateAddButton();
}

bool MRKOSnapshotPanel::hasQuestionWindow() const
{
    return m_view->hasQuestionWindow();
}

bool MRKOSnapshotPanel::hasExportOverlay() const
{
    return m_view->hasExportOverlay();
}

void MRKOSnapshotPanel::askAQuestion()
{
    m_view->askAQuestion();
}

void MRKOSnapshotPanel::supressAskWindow()
{
    m_view->supressAskWindow();
}

void MRKOSnapshotPanel::closeAskWindow(qint64 tag)
{
    m_view->closeAskWindow(tag);
}

void MRKOSnapshotPanel::removeQuestionWindowIfNeeded()
{
    m_view->removeQuestionWindowIfNeeded();
}

void MRKOSnapshotPanel::makeExportOverlay(const QString &message)
{
    m_view->makeExportOverlay(message);
}

void MRKOSnapshotPanel::setPrgressValue(double value)
{
    // The update is queued on the main queue, and the shared panel is looked up there. If
    // resetShared ran in between, the update is skipped.
    platform::DispatchQueue::main().async([value] {
        if (panelHasInit())
            sharedSnapshotPanel().m_view->setPrgressValue(value);
    });
}

void MRKOSnapshotPanel::cancelExport()
{
    m_view->cancelExport();
}

void MRKOSnapshotPanel::removeExportWindowIfNeeded()
{
    m_view->removeExportWindowIfNeeded();
}

bool MRKOSnapshotPanel::canBecomeKeyWindow() const
{
    // This is true only while a snapshot name is being edited.
    return MRKOSnapshotManager::sharedSnapshotManager().snapshotNameEditing();
}

bool MRKOSnapshotPanel::isKeyWindow() const
{
    return isActiveWindow();
}

void MRKOSnapshotPanel::makeKeyWindow()
{
    // The flag is refreshed first, so the native window matches the current answer even when this
    // returns without activating.
    updateAcceptsFocus();
    if (!canBecomeKeyWindow())
        return;
    platform::services().windowSystem->activateWindow(*this);
}

void MRKOSnapshotPanel::updateAcceptsFocus()
{
    // The flag changes on the native window in place; remaking the window would drop its stacking and state.
    if (QWindow *handle = windowHandle())
        handle->setFlag(Qt::WindowDoesNotAcceptFocus, !canBecomeKeyWindow());
}

void MRKOSnapshotPanel::makeFirstResponderNil()
{
    if (QWidget *focused = focusWidget())
        focused->clearFocus();
}

void MRKOSnapshotPanel::applicationDidChangeScreenParameters()
{
    const QRectF screen = panelScreenFrame();
    // After a display change, the panel is put back on its frame for its display: opened if
    // visible, closed if not. The frame is set only when it differs.
    const QRectF target = isVisible() ? openedFrameWithFrame(screen) : closedFrameWithFrame(screen);
    if (target != frame())
        setFrame(target);
}

void MRKOSnapshotPanel::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The isMade check stops a panel event from creating the manager, because
    // sharedSnapshotManager would build it.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow() && MRKOSnapshotManager::isMade())
        MRKOSnapshotManager::sharedSnapshotManager().resetFirstResponderIfNeeded();
}

void MRKOSnapshotPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_view->setGeometry(rect());
}

void MRKOSnapshotPanel::dragEnterEvent(QDragEnterEvent *event)
{
    // Every drag is accepted here, so the panel also receives the leave and drop events below.
    event->acceptProposedAction();
}

void MRKOSnapshotPanel::dragLeaveEvent(QDragLeaveEvent *event)
{
    QWidget::dragLeaveEvent(event);
    // A drag from the browser that leaves through the top or a side hands the drop over to what lies below; one
    // leaving through the bottom edge and reported less than 2 points below it does not.
    const QPointF local = QPointF(mapFromGlobal(QCursor::pos()));
    // The local point is flipped to a y-up measure and shifted by 2. With a height of 100, a
    // pointer at local y 101 gives 1, which is inside, so nothing is handed over. Local y 103
    // gives -1, and local y -3 gives 105; both are outside, so the drag continues below.
    const QPointF yUp(local.x(), height() - local.y() + 2);
    if (!QRectF(0, 0, width(), height()).contains(yUp))
        snapshotsViewController()->continueDragIfNeeded();
}

void MRKOSnapshotPanel::dropEvent(QDropEvent *event)
{
    qCWarning(lcSnapshots) << "performDragOperation: the panel takes no drops; nothing changed";
    // The drop is refused, so the drag source sees no drop accepted.
    event->ignore();
}
