/*
 * Shows one presentation application in a table row: its icon, its name and a button whose title
 * and mark follow the application's scripting permission. setAppDict fills the row and calls
 * requestStatus, which runs the permission test on the global queue and hands the answer back to
 * the main queue for updateStatus. A kMRKOUpdateAppTableCellView notification carrying the same
 * identifier repeats that test. The button acts on the last status received: it opens the privacy
 * settings or asks for access, and in both cases closes the drawable screens.
 */
#include "remote/MRKOAppTableCellView.h"

#include "foundation/MRKOUtils.h"
#include "platform/Clock.h"
#include "platform/Dispatch.h"
#include "platform/ScriptRunner.h"
#include "platform/Services.h"
#include "platform/SystemProfile.h"
#include "remote/MRKOClicker.h"
#include "remote/RemoteShell.h"

#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>

namespace {

constexpr double kDialogThreshold = 0.3; // seconds: a faster answer means no dialog was shown

// The small status marks of the button, drawn here: a green tick for allowed, an orange dot to ask.
QIcon statusMark(bool allowed)
{
    // 32 by 32 pixels at a device pixel ratio of 2 give a 16 by 16 point mark, so the drawing
    // below works in points: the dot centred at (8, 8) with radius 6 spans 2 to 14 on each axis.
    QImage image(32, 32, QImage::Format_RGBA8888_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    if (allowed) {
        painter.setPen(QPen(QColor(52, 199, 89), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPolyline(QPolygonF({QPointF(3, 8.5), QPointF(6.5, 12), QPointF(13, 4)}));
    } else {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 149, 0));
        painter.drawEllipse(QPointF(8, 8), 6, 6);
    }
    return QIcon(QPixmap::fromImage(image));
}

} // namespace

MRKOAppTableCellView::MRKOAppTableCellView(QWidget *parent) : QWidget(parent)
{
    // The indicator takes the left 16 by 16 points; the label starts at x 22, which leaves a gap
    // after the icon.
    m_indicator = new QLabel(this);
    m_indicator->setGeometry(2, 4, 16, 16);
    m_textField = new QLabel(this);
    m_textField->move(22, 0);
    m_button = new QPushButton(this);
    // Hidden until the first status arrives, because only updateStatus gives it a title.
    m_button->hide();
    setMinimumHeight(24);
    connect(m_button, &QPushButton::clicked, this, &MRKOAppTableCellView::allowButtonAction);
    m_observer = platform::NotificationCenter::defaultCenter().addObserver(
        kMRKOUpdateAppTableCellView, nullptr,
        [this](const platform::Notification &notification) { updateNotification(notification); });
}

MRKOAppTableCellView::~MRKOAppTableCellView() = default;

void MRKOAppTableCellView::setAppDict(const QVariantMap &appDict)
{
    m_appDict = appDict;
    m_indicator->setPixmap(QPixmap::fromImage(appDict.value(QStringLiteral("icon")).value<QImage>()));
    m_textField->setText(appDict.value(QStringLiteral("name")).toString());
    // requestStatus and updateNotification match on this identifier alone, not on the whole
    // record.
    m_appIdentifier = appDict.value(QStringLiteral("identifier")).toString();
    requestStatus();
}

void MRKOAppTableCellView::updateNotification(const platform::Notification &notification)
{
    // Each notification names one application; rows for other applications ignore it.
    if (notification.userInfo.value(QStringLiteral("identifier")).toString() == m_appIdentifier)
        requestStatus();
}

void MRKOAppTableCellView::requestStatus()
{
    const QString identifier = m_appIdentifier;
    // The launch flag is read here on the calling thread and copied into the task. An application
    // that is not launched skips the permission test and counts as MRKOAutomationStatusNotRunning.
    const bool running = MRKOClicker::sharedClicker().isLaunchedForAppIdentifier(identifier);
    QPointer<MRKOAppTableCellView> self(this);
    platform::DispatchQueue::global().async([self, identifier, running] {
        const quint64 status = running ? quint64(MRKOClicker::statusForAppIdentifier(identifier))
                                       : quint64(MRKOAutomationStatusNotRunning);
        platform::DispatchQueue::main().async([self, status] {
            // The cell may be destroyed while the test runs; the QPointer is then null and the
            // answer is dropped.
            if (!self)
                return;
            self->m_status = status;
            self->updateStatus();
        });
    });
}

void MRKOAppTableCellView::updateStatus()
{
    switch (m_status) {
    case MRKOAutomationStatusAllowed:
        setButtonTitle(QStringLiteral("Allowed"));
        m_button->setIcon(statusMark(true));           // "MRKOAllowed"
        m_button->setLayoutDirection(Qt::RightToLeft); // the image right of the title
        break;
    case MRKOAutomationStatusNotAllowed:
        setButtonTitle(QStringLiteral("Not Allowed"));
        m_button->setIcon(QIcon());
        break;
    case MRKOAutomationStatusMustAsk:
        setButtonTitle(QStringLiteral("Allow Access"));
        m_button->setIcon(statusMark(false)); // "MRKONeedAllow"
        m_button->setLayoutDirection(Qt::RightToLeft);
        break;
    // Catches MRKOAutomationStatusNotRunning and any value outside the enum.
    default:
        setButtonTitle(QStringLiteral("Not Launched"));
        m_button->setIcon(QIcon());
        break;
    }
    m_button->show();
    emit statusUpdated();
}

void MRKOAppTableCellView::setButtonTitle(const QString &title)
{
    // A null title leaves the button unchanged; an empty but non-null title still replaces the
    // text.
    if (title.isNull())
        return;
    m_button->setText(title);
    updateButtonFrame();
}

void MRKOAppTableCellView::updateButtonFrame()
{
    m_button->adjustSize();
    // Pins the button to the bottom right corner: in a 300 by 24 cell, a button sized to 90 by 24
    // moves to (210, 0).
    m_button->move(width() - m_button->width(), height() - m_button->height());
}

void MRKOAppTableCellView::allowButtonAction()
{
    switch (m_status) {
    case MRKOAutomationStatusAllowed:
    case MRKOAutomationStatusNotAllowed:
        openPrivacySettings();
        break;
    case MRKOAutomationStatusMustAsk:
        requestAccess();
        break;
    // Not running, or any unknown status: the button does nothing.
    default:
        break;
    }
}

void MRKOAppTableCellView::requestAccess()
{
    const QString identifier = m_appIdentifier;
    QPointer<MRKOAppTableCellView> self(this);
    platform::DispatchQueue::global().async([self, identifier] {
        platform::Clock &clock = *platform::services().clock;
        const double start = clock.now();
        if (platform::ScriptRunner *runner = platform::services().scriptRunner.get())
            (void)runner->permissionResultCode(identifier, true);
        // Example: if the permission call returns after 0.1 seconds, no dialog was shown, so the
        // privacy preferences open and the row is not refreshed. If it returns after 2 seconds,
        // the row requests its status again and the remote opens.
        if (clock.now() - start < kDialogThreshold) {
            MRKOClicker::openPrivacyPreferences();
            return;
        }
        platform::DispatchQueue::main().async([self] {
            if (!self)
                return;
            self->requestStatus();
            inkora::remoteShell().openRemote();
        });
    });
    // Runs at once on the calling thread, before the permission answer arrives.
    closeAll();
}

void MRKOAppTableCellView::openPrivacySettings()
{
    // Below version 10.14 the button does nothing, and the screens are not closed either.
    if (!platform::services().systemProfile->isVersionAtLeast(10, 14))
        return;
    MRKOClicker::openPrivacyPreferences();
    closeAll();
}

void MRKOAppTableCellView::closeAll()
{
    MRKOUtils::closeAllDrawableScreensAfterDelay();
}

void MRKOAppTableCellView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The label fills the width to the right of the indicator; a cell narrower than 22 gives it
    // zero width rather than a negative one.
    m_textField->resize(qMax(0, width() - 22), height());
    updateButtonFrame();
}
