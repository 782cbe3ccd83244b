/*
 * A small "?" button that shows the description of the preference named by its selector in a
 * popover after the pointer has rested on it for kShowDelay. Entering schedules a delayed
 * showDescPop on the main run loop, and leaving clears the request and closes the popover. Each
 * button makes its popover once and rebuilds its content from the current description whenever
 * descPopover is called.
 */
#include "settings/MRKOPrefButton.h"

#include "platform/Dispatch.h"
#include "platform/Popover.h"
#include "settings/MRKOPreferencesViewController.h"
#include "settings/SettingsShell.h"

#include <QLabel>

MRKOPrefButton::MRKOPrefButton(const QString &selector, QWidget *parent) : QToolButton(parent), m_selector(selector)
{
    setText(QStringLiteral("?"));
    // The object name carries the selector, which gives each help button its own name.
    setObjectName(QStringLiteral("help:") + selector);
    setAccessibleName(QStringLiteral("Help"));
    setFocusPolicy(Qt::NoFocus);
}

MRKOPrefButton::~MRKOPrefButton()
{
    // Cancels a pending showDescPop, whose block captures this, so it does not run after the
    // button is gone.
    platform::RunLoop::main().cancelPreviousPerformRequests(this);
}

std::unique_ptr<QWidget> MRKOPrefButton::toolTipViewControllerWithString(const QString &text)
{
    auto view = std::make_unique<QWidget>();
    auto *field = new QLabel(text, view.get());
    field->setObjectName(QStringLiteral("descriptionField"));
    field->setAlignment(Qt::AlignCenter);
    field->setWordWrap(true);
    field->setFixedWidth(200);
    field->resize(200, 32);
    // The label is 200 wide, and its height is at least 32, growing with the wrapped text.
    field->resize(200, std::max(32, field->heightForWidth(200)));
    const QSize fitted = field->size();
    // The view is 32 wider and 34 taller than the label; for example, a 48-high label gives a 232
    // × 82 view with the label at y = 82 - 18 - 48 = 16.
    view->resize(fitted.width() + 32, fitted.height() + 34);
    // 16 from the left and 18 from the bottom.
    field->move(16, view->height() - 18 - fitted.height());
    return view;
}

platform::Popover &MRKOPrefButton::descPopover()
{
    if (!m_descPopover) {
        m_descPopover = std::make_unique<platform::Popover>();
        // Application-defined behaviour: the popover stays up until hideDescPop closes it when the
        // pointer leaves.
        m_descPopover->setBehavior(platform::Popover::ApplicationDefined);
    }
    const QString text = MRKOPreferencesViewController::prefDescriptionWithSEL(m_selector);
    // Without a description the popover keeps what it had.
    if (!text.isEmpty() && text != QLatin1String("No Description")) {
        std::unique_ptr<QWidget> content = toolTipViewControllerWithString(text);
        m_descPopover->setContentWidget(content.release()); // the popover takes it
    }
    return *m_descPopover;
}

bool MRKOPrefButton::isPopoverShown() const
{
    return m_descPopover && m_descPopover->isShown();
}

void MRKOPrefButton::enterEvent(QEnterEvent *event)
{
    QToolButton::enterEvent(event);
    mouseEntered();
}

void MRKOPrefButton::leaveEvent(QEvent *event)
{
    QToolButton::leaveEvent(event);
    mouseExited();
}

void MRKOPrefButton::mouseEntered()
{
    m_mouseInside = true;
    // The tool-tip setting is read at each entry, so a change takes effect on the next hover.
    m_wantsToolTip = inkora::settingsShell().useToolTips();
    prepareShowDescPop();
}

void MRKOPrefButton::mouseExited()
{
    m_mouseInside = false;
    m_wantsToolTip = false;
    hideDescPop();
}

void MRKOPrefButton::prepareShowDescPop()
{
    platform::RunLoop &loop = platform::RunLoop::main();
    // Cancels any earlier request first, so repeated entries leave only one pending show.
    loop.cancelPreviousPerformRequests(this);
    loop.performAfterDelay(this, QStringLiteral("showDescPop"), kShowDelay, [this] { showDescPop(); });
}

void MRKOPrefButton::showDescPop()
{
    // Checks again when the delay ends: the pointer may have left, or tool tips were off when it
    // entered.
    if (!m_wantsToolTip || !mouseStillHere())
        return;
    platform::Popover &popover = descPopover();
    QWidget *superview = parentWidget() ? parentWidget() : this;
    const QRect frame = parentWidget() ? geometry() : rect();
    // Flips y to count from the bottom of the superview; for example, a 20-high button at y = 10
    // in a 100-high parent gives y = 70.
    const QRectF upright(frame.x(), superview->height() - frame.y() - frame.height(), frame.width(), frame.height());
    popover.showRelativeToRect(upright, superview, platform::RectEdge::MaxX);
}

void MRKOPrefButton::hideDescPop()
{
    // Only closes it; the popover stays allocated for the next hover.
    if (m_descPopover)
        m_descPopover->close();
}
