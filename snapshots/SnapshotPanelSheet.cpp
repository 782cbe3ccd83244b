/*
 * Shows a modal message sheet over an owner window. A dark overlay dims the owner, and a 502 by 90
 * face centred on it holds a message label, optional buttons and an optional progress bar. Both
 * windows are built at opacity 0, with the face offset by kRise. show() fades them in while
 * sliding the face into its frame, and dismiss() reverses that, hides both, then runs its
 * completion. As event filter on both windows, the sheet turns a click on the dimmed area into a
 * deferred dimmedClick call, and Return, Enter or Escape into a click on the button registered for
 * that key.
 */
#include "snapshots/SnapshotPanelSheet.h"

#include "canvas/MRKODarkOverlayWindow.h"
#include "canvas/MRKOModalOverlayView.h"
#include "canvas/MRKORoundCornerWindow.h"
#include "platform/Dispatch.h"
#include "platform/Geometry.h"
#include "platform/Services.h"
#include "platform/WindowStack.h"
#include "platform/WindowSystem.h"
#include "snapshots/WindowAnimation.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>

namespace inkora {

namespace {

constexpr double kWidth = 502; // points
constexpr double kHeight = 90;

/// The sheet's face: a dark translucent fill under its rounded corners.
class SheetFace final : public MRKORoundCornerWindow
{
public:
    SheetFace()
    {
        // A frameless, shadowless tool window kept on top, with a translucent background so only
        // what paintEvent draws shows.
        setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::NoDropShadowWindowHint |
                       Qt::X11BypassWindowManagerHint);
        setAttribute(Qt::WA_TranslucentBackground);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // An alpha of 242 out of 255 leaves the fill about 95 percent opaque.
        painter.fillRect(rect(), QColor(40, 40, 44, 242));
    }
};

// Child frames are laid out in a flipped vertical space and pass through platform::flipY against
// the face's height before becoming integer rectangles.
QRect flipped(const QRectF &frame, double height)
{
    return platform::flipY(frame, height).toRect();
}

} // namespace

SnapshotPanelSheet::SnapshotPanelSheet(QWidget &owner, const QString &message, std::function<void()> dimmedClick)
    : m_dimmedClick(std::move(dimmedClick))
{
    const QRectF ownerFrame = WindowAnimation::frameOf(owner);
    const QPointF mid = platform::centre(ownerFrame);
    // The face is centred on the owner: for an owner centred at (800, 500), the frame is (549,
    // 455, 502, 90).
    m_frame = QRectF(mid.x() - kWidth / 2, mid.y() - kHeight / 2, kWidth, kHeight);

    m_darkOverlay = MRKODarkOverlayWindow::darkOverlayWindowWithWindow(owner);
    // Starts invisible so show() can fade it in.
    m_darkOverlay->setWindowOpacity(0);
    m_dimView = m_darkOverlay->modalOverlayView();
    // The filter catches presses on the dimmed area and sends them to dimmedClick.
    m_dimView->installEventFilter(this);
    // Level 1 for the dim and 2 for the face keeps the face above the dim, and both above the
    // owner.
    platform::WindowStack::shared().setLevelAbove(*m_darkOverlay, owner, 1);

    m_window = std::make_unique<SheetFace>();
    // The same -kRise offset dismiss() ends at, so show() slides the face into m_frame.
    WindowAnimation::setFrame(*m_window, m_frame.translated(0, -kRise));
    m_window->setWindowOpacity(0);
    m_window->installEventFilter(this);
    // Forces a native window before the window system prepares it as floating.
    m_window->winId();
    platform::services().windowSystem->prepareFloatingWindow(*m_window);
    platform::WindowStack::shared().setLevelAbove(*m_window, owner, 2);

    m_label = new QLabel(message, m_window.get()); // child
    m_label->setAlignment(Qt::AlignCenter);
    QFont font = m_label->font();
    font.setPointSizeF(16);
    m_label->setFont(font);
    m_label->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    m_label->setGeometry(flipped(QRectF(0, 52, kWidth, 20), kHeight));
}

SnapshotPanelSheet::~SnapshotPanelSheet()
{
    // No event reaches the filter from windows half torn down.
    if (m_dimView)
        m_dimView->removeEventFilter(this);
    m_window->removeEventFilter(this);
    platform::WindowStack::shared().remove(*m_window);
    platform::WindowStack::shared().remove(*m_darkOverlay);
    // Animations hold references to the windows, so they are destroyed first.
    m_sheetAnimation.reset();
    m_dimAnimation.reset();
    m_window.reset();
    m_darkOverlay.reset();
}

QPushButton *SnapshotPanelSheet::addButton(const QString &title, const QRectF &frame, int keyEquivalent,
                                           std::function<void()> action)
{
    auto *button = new QPushButton(title, m_window.get()); // child
    button->setGeometry(flipped(frame, kHeight));
    // Buttons never take focus, so key presses stay on the face, where the filter turns them into
    // clicks.
    button->setFocusPolicy(Qt::NoFocus);
    connect(button, &QPushButton::clicked, this, [action = std::move(action)] { action(); });
    // One button per key: a later button for the same key replaces the earlier one.
    if (keyEquivalent == Qt::Key_Return)
        m_returnButton = button;
    else if (keyEquivalent == Qt::Key_Escape)
        m_escapeButton = button;
    return button;
}

void SnapshotPanelSheet::addProgressBar()
{
    m_progress = new QProgressBar(m_window.get()); // child
    // A 0 to 100 range, so callers set a percentage.
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    m_progress->setTextVisible(false);
    // A 320-wide bar centred on the face: x is 251 minus 160, which is 91.
    m_progress->setGeometry(flipped(QRectF(kWidth / 2 - 160, 17, 320, 20), kHeight));
}

void SnapshotPanelSheet::show()
{
    m_darkOverlay->show();
    platform::WindowStack::shared().orderFront(*m_darkOverlay);
    m_window->show();
    platform::WindowStack::shared().orderFront(*m_window);
    // The sheet takes the keyboard for its Return and Escape buttons.
    platform::services().windowSystem->activateWindow(*m_window);
    m_window->setFocus();
    // The dim animation has no frame, so it only fades; the face both moves to m_frame and fades
    // to full opacity.
    m_dimAnimation = std::make_unique<WindowAnimation>(*m_darkOverlay, kDuration, std::nullopt, 1.0);
    m_sheetAnimation = std::make_unique<WindowAnimation>(*m_window, kDuration, m_frame, 1.0);
    m_dimAnimation->startAnimation();
    m_sheetAnimation->startAnimation();
}

void SnapshotPanelSheet::dismiss(std::function<void()> completion)
{
    // The animation can finish after the sheet is destroyed; then the hiding is skipped but the
    // completion still runs.
    QPointer<SnapshotPanelSheet> self(this);
    m_dimAnimation = std::make_unique<WindowAnimation>(*m_darkOverlay, kDuration, std::nullopt, 0.0);
    m_sheetAnimation = std::make_unique<WindowAnimation>(*m_window, kDuration, m_frame.translated(0, -kRise), 0.0,
                                                         [self, completion = std::move(completion)] {
                                                             if (self) {
                                                                 self->m_darkOverlay->hide();
                                                                 self->m_window->hide();
                                                             }
                                                             if (completion)
                                                                 completion();
                                                         });
    m_dimAnimation->startAnimation();
    m_sheetAnimation->startAnimation();
}

bool SnapshotPanelSheet::isVisible() const
{
    return m_window && m_window->isVisible();
}

bool SnapshotPanelSheet::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_dimView && event->type() == QEvent::MouseButtonPress) {
        // After the click is done with: the answer may remove this sheet.
        const QPointer<SnapshotPanelSheet> self(this);
        platform::DispatchQueue::main().async([self] {
            if (self && self->m_dimmedClick)
                self->m_dimmedClick();
        });
        // The press is swallowed, so it never reaches the overlay.
        return true;
    }
    if (watched == m_window.get() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Keypad Enter counts as Return; any other key, or a key with no registered button, falls
        // through.
        QPushButton *button = key == Qt::Key_Escape                             ? m_escapeButton
                              : (key == Qt::Key_Return || key == Qt::Key_Enter) ? m_returnButton
                                                                                : nullptr;
        if (button) {
            button->click();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace inkora
