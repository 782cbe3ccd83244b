/*
 * Keeps one lazily built popover that explains ghost mode and shows it under the status item.
 * sharedPopover builds it on the first call and gives it a MRKOGhostModeDescription, whose two
 * buttons close it; one of them also stores a flag in user defaults. showIfNeeded checks a
 * process-wide flag and that stored flag before showing. closeIfShown and releaseSharedPopover
 * work on the same function-local pointer, so the popover exists only from the first sharedPopover
 * call until it is released.
 */
#include "settings/MRKOGhostModePopover.h"

#include "foundation/MRKOUtils.h"
#include "platform/Defaults.h"
#include "platform/Popover.h"
#include "platform/Services.h"
#include "platform/StatusItem.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kDontShowKey = QStringLiteral("GhostModePopoverDontShow");

// Process-wide hold set by disableGhostModePopover; it stops showIfNeeded but not sharedPopover or
// closeIfShown.
bool s_disabled = false;

// A function-local static, so the pointer is made on first use; after releaseSharedPopover resets
// it, the next sharedPopover call builds a new popover.
std::unique_ptr<platform::Popover> &shared()
{
    static std::unique_ptr<platform::Popover> s_popover;
    return s_popover;
}

} // namespace

MRKOGhostModeDescription::MRKOGhostModeDescription(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("MRKOGhostModeDescription"));
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("Ghost Mode"), this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    layout->addWidget(title);
    auto *text = new QLabel(QStringLiteral("Your drawings stay on the screen while clicks and keys go to the "
                                           "applications below them. Show Inkora again to go on drawing."),
                            this);
    text->setWordWrap(true);
    text->setFixedWidth(260);
    layout->addWidget(text);
    auto *buttons = new QHBoxLayout;
    auto *dontShow = new QPushButton(QStringLiteral("Don't Show Again"), this);
    dontShow->setObjectName(QStringLiteral("dontShowAgainButton"));
    auto *gotIt = new QPushButton(QStringLiteral("Got It"), this);
    gotIt->setObjectName(QStringLiteral("gotItButton"));
    buttons->addWidget(dontShow);
    buttons->addStretch(1);
    buttons->addWidget(gotIt);
    layout->addLayout(buttons);
    connect(gotIt, &QPushButton::clicked, this, &MRKOGhostModeDescription::gotItAction);
    connect(dontShow, &QPushButton::clicked, this, &MRKOGhostModeDescription::dontShowAgainAction);
    // Sizes the widget to its layout so the popover gets the content's size: the text is fixed at
    // 260 wide and wraps to as many lines as it needs.
    adjustSize();
}

void MRKOGhostModeDescription::gotItAction()
{
    // m_popover is a QPointer, so it reads null once the popover is gone, and the button then only
    // does nothing.
    if (m_popover)
        m_popover->close();
}

void MRKOGhostModeDescription::dontShowAgainAction()
{
    platform::Defaults &defaults = MRKOUtils::userDefaults();
    defaults.setBool(true, kDontShowKey);
    // synchronize writes the flag out at once, so showIfNeeded reads true at the next entry into
    // ghost mode.
    defaults.synchronize();
    if (m_popover)
        m_popover->close();
}

platform::Popover &MRKOGhostModePopover::sharedPopover()
{
    std::unique_ptr<platform::Popover> &popover = shared();
    if (!popover) {
        popover = std::make_unique<platform::Popover>();
        popover->setBehavior(platform::Popover::Transient);
        auto content = std::make_unique<MRKOGhostModeDescription>();
        // The content keeps a non-owning pointer back to the popover so that its buttons can close
        // it.
        content->setPopover(popover.get());
        popover->setContentWidget(content.release()); // the popover takes it
    }
    return *popover;
}

bool MRKOGhostModePopover::hasSharedPopover()
{
    return shared() != nullptr;
}

void MRKOGhostModePopover::showIfNeeded()
{
    if (s_disabled || MRKOUtils::userDefaults().boolForKey(kDontShowKey))
        return;
    const platform::StatusItem *item = platform::services().statusItem.get();
    // Without a status item the frame is an empty QRectF, and where the popover then appears is
    // left to platform::Popover.
    const QRectF frame = item ? item->geometry() : QRectF();
    // sharedPopover builds the popover here on the first show.
    sharedPopover().showRelativeToScreenRect(frame, platform::RectEdge::MinY);
}

void MRKOGhostModePopover::closeIfShown()
{
    // Goes through shared() instead of sharedPopover, so a popover that was never built is not
    // made just to be closed.
    if (const std::unique_ptr<platform::Popover> &popover = shared(); popover && popover->isShown())
        popover->close();
}

void MRKOGhostModePopover::disableGhostModePopover()
{
    s_disabled = true;
}

void MRKOGhostModePopover::enableGhostModePopover()
{
    s_disabled = false;
}

bool MRKOGhostModePopover::ghostModePopoverDisabled()
{
    return s_disabled;
}

void MRKOGhostModePopover::releaseSharedPopover()
{
    shared().reset();
}
