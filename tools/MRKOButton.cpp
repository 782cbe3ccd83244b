/*
 * Implements the tool panel's button. Qt's press, move, release, enter and leave events are routed
 * to virtual hooks that subclasses override, and paintEvent clips to the bounds before calling
 * drawRect. Entering schedules a delayed show of the description popover on the main run loop.
 * Pressing or leaving turns the description off again. A menu opened with popUpMenuAtButton takes
 * the shell's escape handling until it hides, and then menuDidClose gives that handling back and
 * ends the panel's press.
 */
#include "tools/MRKOButton.h"

#include "foundation/MRKOUtils.h"
#include "platform/Dispatch.h"
#include "platform/Popover.h"
#include "tools/ButtonImage.h"
#include "tools/MRKOToolPanel.h"
#include "tools/NSButtonCell+isMouseIn.h"
#include "tools/ToolsShell.h"

#include <QCursor>
#include <QEnterEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr double kDescriptionDelay = 1.0;   // seconds the pointer rests before the description shows
constexpr double kDescriptionWidening = 40; // points added to the frame's width to place the popover
constexpr double kDescriptionMargin = 8;    // points round the text
// Name under which the delayed show is scheduled on the run loop.
const QString kShowDescPop = QStringLiteral("showDescPop");

} // namespace

MRKOButton::MRKOButton(const QString &identifier, QWidget *parent) : QAbstractButton(parent)
{
    setObjectName(identifier);
    m_descIdentifier = identifier;
    setFocusPolicy(Qt::NoFocus);
}

MRKOButton::~MRKOButton()
{
    // The scheduled show captures this, so pending requests are dropped before the button goes
    // away.
    platform::RunLoop::main().cancelPreviousPerformRequests(this);
}

void MRKOButton::setState(int state)
{
    // Setting the same state again schedules no repaint.
    if (m_state == state)
        return;
    m_state = state;
    update();
}

void MRKOButton::setTag(qint64 tag)
{
    m_tag = tag;
}

void MRKOButton::highlight(bool on)
{
    // isHighlighted reads isDown, and subclasses' drawRect reads isHighlighted, so a repaint
    // follows.
    setDown(on);
    update();
}

void MRKOButton::setImageName(const QString &name)
{
    m_imageName = name;
    update();
}

void MRKOButton::setAlternateImageName(const QString &name)
{
    m_alternateImageName = name;
    update();
}

QImage MRKOButton::image() const
{
    return inkora::buttonImage(m_imageName, devicePixelRatioF());
}

QImage MRKOButton::alternateImage() const
{
    return inkora::buttonImage(m_alternateImageName, devicePixelRatioF());
}

void MRKOButton::cleanUpMouseUpWithEvent(const platform::Event *)
{
    // A menu took the release the panel waits for; buttons elsewhere have no press state to end.
    if (auto *panel = qobject_cast<MRKOToolPanel *>(window()))
        panel->cleanUpMouseUp();
}

platform::Popover &MRKOButton::descPopover()
{
    // Made on first use and kept, so later shows reuse the same popover.
    if (!m_descPopover) {
        m_descPopover = std::make_unique<platform::Popover>();
        m_descPopover->setBehavior(platform::Popover::ApplicationDefined);
    }
    // Rebuilt on every call, so a changed description or identifier appears at the next show.
    updateDescPopoverContent(*m_descPopover, m_descIdentifier);
    return *m_descPopover;
}

void MRKOButton::updateDescPopoverContent(platform::Popover &popover, const QString &identifier)
{
    auto container = std::make_unique<QWidget>();
    // The label is a child of the container, so it goes wherever the container goes.
    auto *text = new QLabel(MRKOUtils::toolDescriptionWithIdentifier(identifier), container.get()); // child
    text->setAlignment(Qt::AlignCenter);
    text->adjustSize();
    const QSize fitted = text->size();
    // For a label fitted to 100 × 20, the container becomes 116 × 36.
    container->resize(fitted.width() + int(2 * kDescriptionMargin), fitted.height() + int(2 * kDescriptionMargin));
    // 8 points from the left and 9 from the bottom edge, which leaves 7 above the text.
    text->move(int(kDescriptionMargin), int(kDescriptionMargin) - 1);
    // Read before release, because release empties the unique_ptr.
    const QSize size = container->size();
    popover.setContentWidget(container.release());
    popover.setContentSize(size);
}

void MRKOButton::updateDescPopoverContent()
{
    if (m_descPopover)
        updateDescPopoverContent(*m_descPopover, m_descIdentifier);
}

void MRKOButton::prepareShowDescPop()
{
    platform::RunLoop &runLoop = platform::RunLoop::main();
    // Cancelling first makes each new entry restart the one-second wait instead of queueing a
    // second show.
    runLoop.cancelPreviousPerformRequests(this);
    runLoop.performAfterDelay(this, kShowDescPop, kDescriptionDelay, [this] { showDescPop(); });
}

void MRKOButton::showDescPop()
{
    // Checked when the delay ends rather than when it was scheduled: tool tips must still be
    // wanted, the window must not be fully transparent, and the pointer must still be inside.
    if (!m_wantsToolTip || !(window()->windowOpacity() > 0) || !mouseStillHere())
        return;
    QWidget *superview = parentWidget();
    // With no superview, the anchor is the widened frame at the button's own origin.
    QRectF anchor(0, 0, width() + kDescriptionWidening, height());
    if (superview) {
        // The frame in the superview's y-up points, widened to the right.
        anchor = QRectF(x(), superview->height() - y() - height(), width() + kDescriptionWidening, height());
    }
    descPopover().showRelativeToRect(anchor, superview ? superview : this, platform::RectEdge::MaxX);
}

void MRKOButton::hideDescPop()
{
    if (m_descPopover)
        m_descPopover->close();
}

bool MRKOButton::mouseStillHere() const
{
    // Uses the cursor position now, not the position of the last event.
    return rect().contains(mapFromGlobal(QCursor::pos()));
}

QMenu *MRKOButton::openMenu() const
{
    // m_menu outlives the menu's closing, so only m_menuOpen tells whether the menu is showing.
    return m_menuOpen ? m_menu.get() : nullptr;
}

void MRKOButton::sendAction()
{
    emit actionSent(this);
}

void MRKOButton::drawRect(QPainter &, const QRectF &) {}

void MRKOButton::mouseDown(QMouseEvent *)
{
    // A press hides the description until the pointer enters again.
    m_wantsToolTip = false;
    highlight(true);
}

void MRKOButton::mouseDragged(QMouseEvent *) {}

void MRKOButton::mouseUp(QMouseEvent *event)
{
    // Only a release inside toggles and sends the action. Any state other than 1 becomes 1, and 1
    // becomes 0. A release outside only ends the highlight.
    if (isInside(event, *this)) {
        setState(state() == 1 ? 0 : 1);
        sendAction();
    }
    highlight(false);
}

void MRKOButton::rightMouseUp(QMouseEvent *) {}

void MRKOButton::mouseEntered()
{
    // The shell's tool-tip setting is read again at every entry.
    m_wantsToolTip = inkora::toolsShell().useToolTips();
    prepareShowDescPop();
}

void MRKOButton::mouseExited()
{
    m_wantsToolTip = false;
    hideDescPop();
}

void MRKOButton::popUpMenuAtButton(std::unique_ptr<QMenu> menu)
{
    if (m_menu) {
        // Detached first, so the old menu's aboutToHide can no longer call menuDidClose.
        m_menu->disconnect(this);
        m_menu.release()->deleteLater(); // it may still be finishing its own event
    }
    m_menu = std::move(menu);
    m_menuOpen = true;
    // aboutToHide runs whichever way the menu closes.
    connect(m_menu.get(), &QMenu::aboutToHide, this, [this] {
        m_menuOpen = false;
        menuDidClose();
    });
    // The escape handling taken here is given back in menuDidClose.
    inkora::toolsShell().unregisterEscape();
    // For a 40-high button, the menu opens at (16, 44) in the button's coordinates.
    m_menu->popup(mapToGlobal(QPoint(16, height() + 4)));
}

void MRKOButton::menuDidClose()
{
    inkora::toolsShell().registerEscape();
    // Re-reads the modifier keys, because they may have changed while the menu held the events.
    inkora::toolsShell().handleFlagsChangedWithCurrentEvent();
    highlight(false);
    cleanUpMouseUpWithEvent(nullptr);
}

bool MRKOButton::isInside(const QMouseEvent *event, const QWidget &widget)
{
    // The event position is in the widget's own coordinates, so comparing it with rect() tests the
    // bounds.
    return widget.rect().contains(event->position().toPoint());
}

void MRKOButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipRect(rect()); // drawing stays inside the bounds
    drawRect(painter, QRectF(rect()));
}

void MRKOButton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        mouseDown(event);
    // Accepted for every button, so no press reaches the parent widget.
    event->accept();
}

void MRKOButton::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() & Qt::LeftButton)
        mouseDragged(event);
    event->accept();
}

void MRKOButton::mouseReleaseEvent(QMouseEvent *event)
{
    // Any other button's release is only accepted.
    if (event->button() == Qt::LeftButton)
        mouseUp(event);
    else if (event->button() == Qt::RightButton)
        rightMouseUp(event);
    event->accept();
}

void MRKOButton::enterEvent(QEnterEvent *event)
{
    // Mouse-in tracking is updated before the hook, so the hook and the next paint see the pointer
    // inside.
    isMouseIn::mouseEntered(*this);
    mouseEntered();
    event->accept();
}

void MRKOButton::leaveEvent(QEvent *event)
{
    isMouseIn::mouseExited(*this);
    mouseExited();
    event->accept();
}
