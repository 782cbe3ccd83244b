/*
 * Draws a flat button as its title alone, coloured by hover, press and enabled state and
 * underlined while the pointer is over it, and runs its link when clicked. Enter and leave events
 * keep the hover flag that painting reads. A click either opens an outside address through the
 * desktop and then hides the overlay, or strips the action scheme and hands the rest to the
 * shell's command target.
 */
#include "foundation/MRKOBlueLinkButton.h"

#include "foundation/ActionTarget.h"
#include "foundation/FoundationShell.h"
#include "foundation/InkoraLog.h"
#include "foundation/MRKOUtils.h"
#include "foundation/NSColor+OnOffColor.h"
#include "platform/Popover.h"

#include <QDesktopServices>
#include <QPainter>
#include <QPalette>

MRKOBlueLinkButton::MRKOBlueLinkButton(QWidget *parent) : QPushButton(parent)
{
    setFlat(true);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    QFont font = this->font();
    font.setPixelSize(12);
    setFont(font);
    connect(this, &QPushButton::clicked, this, [this] { openTheLink(); });
}

void MRKOBlueLinkButton::setLink(const MRKOLink &link)
{
    m_link = link;
    // An empty title leaves the button's current text as it was.
    if (!link.title().isEmpty())
        setText(link.title());
}

QSize MRKOBlueLinkButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    // The width is the text's advance plus 4 pixels; the height is always 17, whatever the font.
    return QSize(metrics.horizontalAdvance(text()) + 4, 17);
}

void MRKOBlueLinkButton::openTheLink()
{
    if (!m_link)
        return;
    const QString &address = m_link->address();
    const QString scheme = QString::fromLatin1(kActionScheme);
    if (!address.startsWith(scheme)) {
        if (!QDesktopServices::openUrl(m_link->url()))
            qCWarning(lcApp).noquote() << "openTheLink: no program opened" << address;
        // Runs even when no program opened the address.
        MRKOUtils::closeAllDrawableScreensAfterDelay();
        return;
    }
    if (platform::Popover *tip = MRKOUtils::currentToolTipPopover())
        tip->close();
    const QString action = address.mid(scheme.size());
    inkora::ActionTarget *target = inkora::foundationShell().commandTarget();
    if (target && target->respondsToAction(action))
        target->performAction(action, nullptr);
}

void MRKOBlueLinkButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QColor color = m_mouseIn ? OnOffColor::iconRolloverColor() : OnOffColor::iconOnColor();
    // Later tests override earlier ones: disabled beats pressed, and pressed beats hover.
    if (isDown())
        color = OnOffColor::iconPressedColor();
    if (!isEnabled())
        color = palette().color(QPalette::Disabled, QPalette::WindowText);
    QFont font = this->font();
    font.setUnderline(m_mouseIn);
    painter.setFont(font);
    painter.setPen(color);
    const Qt::Alignment horizontal = m_tag == 1 ? Qt::AlignLeft : m_tag == 2 ? Qt::AlignRight : Qt::AlignHCenter;
    // The title sits 2 points lower than the bounds' middle (y up: the origin moves by 2).
    painter.drawText(rect().adjusted(0, 2, 0, 2), int(horizontal | Qt::AlignVCenter), text());
}

void MRKOBlueLinkButton::enterEvent(QEnterEvent *event)
{
    QPushButton::enterEvent(event);
    m_mouseIn = true;
    update();
}

void MRKOBlueLinkButton::leaveEvent(QEvent *event)
{
    QPushButton::leaveEvent(event);
    m_mouseIn = false;
    update();
}
