/*
 * One process-wide popover whose content is the connect view controller's view and whose label
 * holds the device name. Each show restarts a seven-second timer that closes the popover. Closing
 * goes through the controller, which resets its own state and then calls close here. m_timer holds
 * the scheduled timer and is set to 0 once it has fired or been cancelled.
 */
#include "remote/MRKOConPopover.h"

#include "remote/MRKOPopConnectViewController.h"
#include "remote/MRKOPopView.h"

#include <QLabel>
#include <QPointer>

namespace {

constexpr double kAutoCloseTime = 7.0; // seconds

} // namespace

MRKOConPopover &MRKOConPopover::sharedPopover()
{
    static MRKOConPopover *const s_shared = new MRKOConPopover; // lives for the process
    return *s_shared;
}

MRKOConPopover::MRKOConPopover()
    : m_popover(std::make_unique<platform::Popover>()), m_vController(std::make_unique<MRKOPopConnectViewController>())
{
    m_vController->setPopover(this);
    m_popover->setContentWidget(m_vController->view());
    // It shows by itself when a phone is found, whoever's phone and wherever the user types: it takes the keyboard
    // for its Return key only once the user clicks it.
    m_popover->setTakesKeyboardFocusOnClick(true);
}

MRKOConPopover::~MRKOConPopover()
{
    platform::RunLoop::main().cancel(m_timer);
}

void MRKOConPopover::setName(const QString &name)
{
    m_vController->label()->setText(name);
}

QString MRKOConPopover::name() const
{
    return m_vController->label()->text();
}

void MRKOConPopover::showRelativeToRectOfViewPreferredEdge(const QRectF &rect, QWidget *view, platform::RectEdge edge)
{
    m_popover->showRelativeToRect(rect, view, edge);
    scheduleCloseTimer();
}

void MRKOConPopover::showRelativeToScreenRectPreferredEdge(const QRectF &frame, platform::RectEdge edge)
{
    m_popover->showRelativeToScreenRect(frame, edge);
    scheduleCloseTimer();
}

void MRKOConPopover::scheduleCloseTimer()
{
    // Cancelling before scheduling makes each show restart the count: shown at 0 seconds and again
    // at 5, the popover closes at 12.
    platform::RunLoop::main().cancel(m_timer);
    m_timer = platform::RunLoop::main().schedule(
        kAutoCloseTime,
        [self = QPointer<MRKOConPopover>(this)] {
            // The QPointer skips the close if the popover has been destroyed.
            if (self)
                self->fire();
        },
        platform::RunLoop::DefaultMode);
}

void MRKOConPopover::fire()
{
    // The timer has already fired, so its id is cleared before closePopover cancels.
    m_timer = 0;
    closePopover();
}

void MRKOConPopover::closePopover()
{
    platform::RunLoop::main().cancel(m_timer);
    m_timer = 0;
    // The controller hides its progress bar, enables its button, then calls close on this object.
    m_vController->closePopover();
}

void MRKOConPopover::close()
{
    m_popover->close();
}

bool MRKOConPopover::isShown() const
{
    return m_popover->isShown();
}
