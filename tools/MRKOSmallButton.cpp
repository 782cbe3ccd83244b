/*
 * A small icon button that tints its icon by enabled state, hover and press. A left release inside
 * it flips its state between 0 and 1 and emits actionSent. While the pointer rests on it, a
 * description popover is scheduled on the main run loop one second later. Leaving the button, or a
 * description text equal to "Description", keeps the popover from showing, and a press closes one
 * that is already shown. Hover is checked again after moves, resizes and shows, because the widget
 * can shift under a pointer that stays still.
 */
#include "tools/MRKOSmallButton.h"

#include "foundation/MRKOUtils.h"
#include "foundation/NSColor+OnOffColor.h"
#include "foundation/NSImage+ImageNamedWithColor.h"
#include "platform/Dispatch.h"
#include "platform/Popover.h"
#include "tools/ButtonImage.h"
#include "tools/MRKOButton.h"
#include "tools/NSButtonCell+isMouseIn.h"
#include "tools/SeparatorBox.h"
#include "tools/ToolsShell.h"

#include <QCursor>
#include <QEnterEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>

namespace {

constexpr double kDescriptionDelay = 1.0;    // seconds the pointer rests before the description shows
constexpr double kToolTipCancelDelay = 0.05; // seconds after a press that a due description is dropped
const QString kShowDescPop = QStringLiteral("showDescPop");
const QString kDisableWantsToolTip = QStringLiteral("disableWantsToolTip");

} // namespace

MRKOSmallButton::MRKOSmallButton(const QString &identifier, QWidget *parent) : QAbstractButton(parent)
{
    setObjectName(identifier);
    m_descIdentifier = identifier;
    setFocusPolicy(Qt::NoFocus);
}

MRKOSmallButton::~MRKOSmallButton()
{
    // Cancels the requests queued for this button, so none of them fires after it is destroyed.
    platform::RunLoop::main().cancelPreviousPerformRequests(this);
}

void MRKOSmallButton::setState(int state)
{
    // An unchanged state returns early and skips the repaint.
    if (m_state == state)
        return;
    m_state = state;
    update();
}

void MRKOSmallButton::highlight(bool on)
{
    setDown(on);
    update();
}

void MRKOSmallButton::setImageName(const QString &name)
{
    m_imageName = name;
    update();
}

void MRKOSmallButton::setAlternateImageName(const QString &name)
{
    m_alternateImageName = name;
    update();
}

QImage MRKOSmallButton::image() const
{
    return inkora::buttonImage(m_imageName, devicePixelRatioF());
}

QImage MRKOSmallButton::alternateImage() const
{
    return inkora::buttonImage(m_alternateImageName, devicePixelRatioF());
}

QColor MRKOSmallButton::highlightColor() const
{
    return MRKOUtils::highlightColorForIdentifier(m_descIdentifier);
}

QColor MRKOSmallButton::highlightPressedColor() const
{
    return pressedColorWithColor(highlightColor());
}

QColor MRKOSmallButton::pressedColorWithColor(const QColor &color)
{
    return color.darker(130);
}

platform::Popover *MRKOSmallButton::descPopover()
{
    // A description equal to the literal "Description" counts as none: the cached popover is
    // dropped and null is returned, so showDescPop shows nothing.
    if (MRKOUtils::toolDescriptionWithIdentifier(m_descIdentifier) == QLatin1String("Description")) {
        m_descPopover.reset();
        return nullptr;
    }
    // The popover is created once and reused, but its content is refreshed on every call so that
    // it follows the current identifier.
    if (!m_descPopover) {
        m_descPopover = std::make_unique<platform::Popover>();
        m_descPopover->setBehavior(platform::Popover::ApplicationDefined);
    }
    MRKOButton::updateDescPopoverContent(*m_descPopover, m_descIdentifier);
    return m_descPopover.get();
}

void MRKOSmallButton::prepareShowDescPop()
{
    platform::RunLoop &runLoop = platform::RunLoop::main();
    // Cancelling by the same name first means each entry restarts the one-second wait, instead of
    // stacking several pending popovers.
    runLoop.cancelPreviousPerformRequests(this, kShowDescPop);
    runLoop.performAfterDelay(this, kShowDescPop, kDescriptionDelay, [this] { showDescPop(); });
}

void MRKOSmallButton::showDescPop()
{
    // Checked again when the delay ends: tooltips are still wanted, the window is visible (opacity
    // above zero) and the pointer is still over the button.
    if (!m_wantsToolTip || !(window()->windowOpacity() > 0) || !mouseStillHere())
        return;
    if (platform::Popover *popover = descPopover())
        popover->showRelativeToRect(QRectF(rect()), this, platform::RectEdge::MinY);
}

void MRKOSmallButton::hideDescPop()
{
    if (m_descPopover)
        m_descPopover->close();
}

void MRKOSmallButton::hideDescPopIfNeeded()
{
    if (m_descPopover && m_descPopover->isShown())
        m_descPopover->close();
}

bool MRKOSmallButton::mouseStillHere() const
{
    // Reads the global cursor position instead of waiting for events, so it gives the right answer
    // when the button has moved under a pointer that stayed still.
    return rect().contains(mapFromGlobal(QCursor::pos()));
}

void MRKOSmallButton::updateHighlightIfNeeded()
{
    const bool inside = mouseStillHere();
    // Acts only when the pointer has changed sides, so repeated calls for the same position don't
    // restart the description timer.
    if (inside && !isMouseIn::isMouseIn(*this))
        mouseEntered();
    else if (!inside && isMouseIn::isMouseIn(*this))
        mouseExited();
}

void MRKOSmallButton::drawRect(QPainter &painter, const QRectF &rect)
{
    // Tint priority: a disabled button gets the tertiary colour, a hovered one gets the highlight
    // colour (darker while pressed) made readable on a dark surface, and any other gets the off
    // colour.
    QColor tint = OnOffColor::iconOffColor();
    if (!isEnabled())
        tint = inkora::tertiaryLabelColor();
    else if (isMouseIn::isMouseIn(*this))
        tint = OnOffColor::readableOnDarkSurface(isHighlighted() ? highlightPressedColor() : highlightColor());
    ImageNamedWithColor::drawAlternateInRect(painter, image(), rect, tint);
}

void MRKOSmallButton::mouseEntered()
{
    // The setting is read again on each entry, so a change to the tooltip preference applies from
    // the next hover on.
    m_wantsToolTip = inkora::toolsShell().useToolTips();
    prepareShowDescPop();
    isMouseIn::mouseEntered(*this);
}

void MRKOSmallButton::mouseExited()
{
    m_wantsToolTip = false;
    hideDescPop();
    isMouseIn::mouseExited(*this);
}

void MRKOSmallButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipRect(rect());
    drawRect(painter, QRectF(rect()));
}

void MRKOSmallButton::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    // The press is accepted before the button check, so right and middle presses also stop here.
    if (event->button() != Qt::LeftButton)
        return;
    // The description closes even on a disabled button, before the enabled check.
    hideDescPopIfNeeded();
    if (!isEnabled())
        return;
    highlight(true);
    // The tooltip is disabled 0.05 s later instead of at once, under its own request name so it
    // stays separate from the description request.
    platform::RunLoop::main().performAfterDelay(this, kDisableWantsToolTip, kToolTipCancelDelay,
                                                [this] { disableWantsToolTip(); });
}

void MRKOSmallButton::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
}

void MRKOSmallButton::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    if (event->button() != Qt::LeftButton || !isEnabled())
        return;
    highlight(false);
    // A release outside the button only clears the highlight, so dragging off cancels the press.
    // Toggle: 1 becomes 0 and any other value becomes 1, for example 2 becomes 1.
    if (rect().contains(event->position().toPoint())) {
        setState(m_state == 1 ? 0 : 1);
        emit actionSent(this);
    }
}

void MRKOSmallButton::enterEvent(QEnterEvent *event)
{
    mouseEntered();
    event->accept();
}

void MRKOSmallButton::leaveEvent(QEvent *event)
{
    mouseExited();
    event->accept();
}

void MRKOSmallButton::moveEvent(QMoveEvent *event)
{
    QAbstractButton::moveEvent(event);
    // A move can carry the button under or away from the pointer without enter or leave events.
    updateHighlightIfNeeded();
}

void MRKOSmallButton::resizeEvent(QResizeEvent *event)
{
    QAbstractButton::resizeEvent(event);
    updateHighlightIfNeeded();
}

void MRKOSmallButton::showEvent(QShowEvent *event)
{
    QAbstractButton::showEvent(event);
    updateHighlightIfNeeded();
}
