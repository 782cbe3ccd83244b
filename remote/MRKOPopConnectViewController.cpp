/*
 * Builds the popover's content: a label with the device name, a progress bar and a Connect button.
 * Connect, or Return when allowed, asks the shared UDP controller to connect to the labelled
 * device. A refused request closes the popover at once; an accepted one spins the bar until
 * kMRKODidConnectWithDevice arrives. closePopover returns the view to its idle state before
 * closing.
 */
#include "remote/MRKOPopConnectViewController.h"

#include "remote/MRKOConPopover.h"
#include "remote/MRKOPopView.h"
#include "remote/MRKOUDPController.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

MRKOPopConnectViewController::MRKOPopConnectViewController()
{
    m_view = new MRKOPopView; // handed to the popover, which owns it
    auto *layout = new QHBoxLayout(m_view);
    m_label = new QLabel(m_view);
    layout->addWidget(m_label);
    m_progress = new QProgressBar(m_view);
    // A range of 0 to 1 is the idle state; okButton switches to 0 to 0, which makes the bar a busy
    // indicator.
    m_progress->setRange(0, 1);
    m_progress->setFixedWidth(40);
    m_progress->setTextVisible(false);
    // Idle, it would be an empty box: it shows only while a connection is under way.
    m_progress->hide();
    layout->addWidget(m_progress);
    m_connectButton = new QPushButton(QStringLiteral("Connect"), m_view);
    layout->addWidget(m_connectButton);
    m_view->resize(260, 44);
    connect(m_connectButton, &QPushButton::clicked, this, &MRKOPopConnectViewController::okButton);
    // Return is the Connect button's key, once the user gave the popover the keyboard: a Return typed for another
    // program never connects a phone.
    connect(m_view, &MRKOPopView::returnPressed, this, [this] {
        if (m_connectButton->isEnabled() && m_popover && m_popover->popover().acceptsKeys())
            okButton();
    });
}

MRKOPopConnectViewController::~MRKOPopConnectViewController() = default;

void MRKOPopConnectViewController::okButton()
{
    // Disabled so a second click, or Return (which checks isEnabled), cannot start another
    // connection; closePopover enables it again.
    m_connectButton->setEnabled(false);
    // The label's text is the name of the device to connect to.
    if (!MRKOUDPController::sharedController().connectToDeviceWithName(m_label->text())) {
        closePopover();
        return;
    }
    m_progress->setRange(0, 0); // spins
    m_progress->show();
    // The handle is kept until closePopover resets it.
    m_didConnect = platform::NotificationCenter::defaultCenter().addObserver(
        kMRKODidConnectWithDevice, nullptr, [this](const platform::Notification &) { didConnect(); });
}

void MRKOPopConnectViewController::didConnect()
{
    closePopover();
}

void MRKOPopConnectViewController::cancelButton()
{
    closePopover();
}

void MRKOPopConnectViewController::closePopover()
{
    // Drops the handle of the connection observer before resetting the view.
    m_didConnect.reset();
    m_progress->setRange(0, 1);
    m_progress->hide();
    m_connectButton->setEnabled(true);
    if (m_popover)
        m_popover->close();
}

inkora::TouchBarModel MRKOPopConnectViewController::makeTouchBar() const
{
    // The group comes first, followed by the proxy for other items.
    return {{kOkCancelGroup, kOtherItemsProxy}, kOkCancelGroup};
}

std::optional<inkora::TouchBarItem>
MRKOPopConnectViewController::touchBarMakeItemForIdentifier(const QString &identifier) const
{
    // Only the group identifier gets an item, holding a Connect and a Cancel button; any other
    // identifier gets none.
    if (identifier != kOkCancelGroup)
        return std::nullopt;
    return inkora::TouchBarItem{
        kOkCancelGroup,
        {},
        {{kOkButton, QStringLiteral("Connect"), {}}, {kCancelButton, QStringLiteral("Cancel"), {}}}};
}
