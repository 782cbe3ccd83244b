/*
 * Shows one-time tip popovers, each guarded by a boolean user default that is set as soon as the
 * tip is presented. A process-wide instance remembers every popover it made so they can be deleted
 * at shutdown, along with the current tip and its key. presentTip is the single path: it checks
 * the key, closes the current tip, builds the content, lets the caller place the popover, and
 * records the result. The content is either a widget supplied by the caller or a built layout of
 * text, title, optional link and a Got it button. The status bar tip is shown after a delay and is
 * dropped if closeToolTips runs or the instance goes away in the meantime.
 */
#include "foundation/FirstTimeTips.h"

#include "foundation/FoundationShell.h"
#include "foundation/MRKOBlueLinkButton.h"
#include "foundation/MRKOUtils.h"
#include "foundation/ShortcutHints.h"
#include "foundation/StatusItemAnchor.h"
#include "foundation/StatusItemCompany.h"
#include "platform/Defaults.h"
#include "platform/Dispatch.h"
#include "platform/Geometry.h"
#include "platform/Popover.h"
#include "platform/Screens.h"
#include "platform/Services.h"
#include "platform/StatusItem.h"

#include <QCoreApplication>
#include <QCursor>
#include <QLabel>
#include <QPushButton>

namespace {

namespace ShortcutCommands = inkora::ShortcutCommands;
using inkora::ShortcutHints;

constexpr double kStatusBarTipDelay = 0.3; // seconds after the overlay shows
constexpr double kTipMargin = 16;          // points around the text
constexpr double kLinkHeight = 17;         // points
constexpr double kGotItWidth = 64;         // points
constexpr double kGotItHeight = 17;        // points

/// Places a child by a frame given with y up in a parent `parentHeight` points high.
void placeYUp(QWidget &child, const QRectF &frame, double parentHeight)
{
    // Frames are worked out with y up from the bottom of the content and turned into Qt's top-down
    // geometry by platform::flipY.
    child.setGeometry(platform::flipY(frame, parentHeight).toRect());
}

QLabel *makeField(const QString &text, QWidget *parent)
{
    // The parent owns the label and deletes it with itself.
    auto *field = new QLabel(text, parent); // child
    field->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    field->setTextFormat(Qt::PlainText);
    field->setAttribute(Qt::WA_TranslucentBackground);
    return field;
}

/// A 1-point rectangle at the pointer, in global points with y up.
QRectF pointerRect()
{
    // The cursor position is turned into the y-up global points that the popover's screen
    // placement takes.
    return QRectF(platform::pointFromQt(QCursor::pos()), QSizeF(1, 1));
}

} // namespace

namespace inkora {

FirstTimeTips &FirstTimeTips::shared()
{
    // Lives for the process; its popovers go before the widgets do.
    static FirstTimeTips *const tips = [] {
        auto *made = new FirstTimeTips;
        // The post routine deletes the popovers while the application still exists. The instance
        // itself is never deleted, so its destructor does not run through this path.
        qAddPostRoutine([] { FirstTimeTips::shared().releaseToolTips(); });
        return made;
    }();
    return *tips;
}

FirstTimeTips::FirstTimeTips() = default;

FirstTimeTips::~FirstTimeTips()
{
    releaseToolTips();
}

void FirstTimeTips::releaseToolTips()
{
    // QPointer reads null for popovers already deleted after closing, so deleting them again does
    // nothing.
    for (const QPointer<platform::Popover> &popover : std::as_const(m_popovers))
        delete popover.data();
    m_popovers.clear();
}

/// A new tip popover: released once it has closed, or with these tips while it is open.
platform::Popover *FirstTimeTips::makeTipPopover()
{
    auto *popover = new platform::Popover; // released on close or by releaseToolTips
    // Dropping popovers that are already gone keeps the list from growing with every tip shown.
    m_popovers.removeAll(nullptr);
    m_popovers << popover;
    // Captures the address of m_current, which stays valid as long as these tips live.
    QPointer<platform::Popover> *current = &m_current;
    QObject::connect(popover, &platform::Popover::didClose, popover, [popover, current] {
        // The check is needed because a newer tip may already be current when an older one reports
        // that it closed.
        if (*current == popover)
            current->clear(); // a closed tip is no longer current, though its deletion waits
        popover->deleteLater();
    });
    return popover;
}

/// Shows the content in a new transient popover unless the key says the tip was shown; `present` places it.
bool FirstTimeTips::presentTip(const QString &key, const ContentMaker &makeContent,
                               const std::function<void(platform::Popover &)> &present)
{
    platform::Defaults &defaults = MRKOUtils::userDefaults();
    // A key already set means the tip was shown once, and it is never shown again.
    if (defaults.boolForKey(key))
        return false;
    // Only one tip is open at a time: the previous one is closed first.
    if (m_current)
        m_current->close();
    platform::Popover *popover = makeTipPopover();
    popover->setBehavior(platform::Popover::Transient);
    // The unique_ptr gives up its widget, which is passed to the popover as a raw pointer.
    popover->setContentWidget(makeContent(popover).release());
    present(*popover);
    m_current = popover;
    m_currentKey = key;
    // The tip counts as shown once presented, whether or not the user presses Got it.
    defaults.setBool(true, key);
    return true;
}

bool FirstTimeTips::isShownForKey(const QString &key)
{
    return MRKOUtils::userDefaults().boolForKey(key);
}

bool FirstTimeTips::firstTimeToolTip(const QString &key, QWidget *view, platform::RectEdge edge, const QString &title,
                                     const QString &string, const std::optional<MRKOLink> &link,
                                     const std::function<std::unique_ptr<QWidget>()> &viewController)
{
    // A supplied viewController takes the place of the built layout, and only the built layout
    // gets the white text.
    const auto content = [&](platform::Popover *popover) -> std::unique_ptr<QWidget> {
        if (viewController)
            return viewController();
        std::unique_ptr<QWidget> made = toolTipViewControllerWithTitle(title, string, link, popover);
        // The tip's own content reads light on the dark popover.
        QPalette dark = made->palette();
        dark.setColor(QPalette::WindowText, Qt::white);
        made->setPalette(dark);
        return made;
    };
    return presentTip(key, content, [&](platform::Popover &popover) {
        // Without a view, the tip points at a 1-point rectangle under the pointer.
        if (view) {
            // The rectangle is in the view's own coordinates and covers all of it.
            popover.showRelativeToRect(QRectF(0, 0, view->width(), view->height()), view, edge);
            // A tip goes with what it explains: a tool bar rebuilt for new displays would leave it standing alone.
            QObject::connect(view, &QObject::destroyed, &popover, &platform::Popover::close);
        } else
            popover.showRelativeToScreenRect(pointerRect(), edge);
    });
}

std::unique_ptr<QWidget> FirstTimeTips::toolTipViewControllerWithTitle(const QString &title, const QString &string,
                                                                       const std::optional<MRKOLink> &link,
                                                                       platform::Popover *popover)
{
    auto content = std::make_unique<QWidget>();
    QLabel *text = makeField(string, content.get());
    text->adjustSize();
    const double textWidth = text->width();
    const double textHeight = text->height();
    const double width = textWidth + 2 * kTipMargin;
    // With a link and text 40 high, the content is 140 high: Got it at 12–29, link at 44–61, text
    // from 63, title at 103–127, leaving 13 above it. Without a link, the height is 126 and the
    // text starts at 49.
    const double height = textHeight + (link ? 100 : 86);
    content->resize(int(width), int(height));
    const double textY = link ? 63 : 49;
    placeYUp(*text, QRectF(kTipMargin, textY, textWidth, textHeight), height);

    QLabel *titleField = makeField(title, content.get());
    QFont bold = titleField->font();
    bold.setBold(true);
    bold.setPixelSize(12);
    titleField->setFont(bold);
    titleField->setObjectName(QStringLiteral("title"));
    placeYUp(*titleField, QRectF(kTipMargin, textY + textHeight, textWidth, 24), height);

    // The link button is a child of the content.
    if (link) {
        auto *linkButton = new MRKOBlueLinkButton(content.get()); // child
        linkButton->setLink(*link);
        QFont linkFont = linkButton->font();
        linkFont.setBold(true);
        linkButton->setFont(linkFont);
        const double linkWidth = linkButton->sizeHint().width();
        // The link is centred horizontally over the content's full width.
        placeYUp(*linkButton, QRectF((width - linkWidth) / 2, 44, linkWidth, kLinkHeight), height);
    }

    auto *gotIt = new QPushButton(QStringLiteral("Got it"), content.get()); // child
    gotIt->setObjectName(QStringLiteral("gotIt"));
    gotIt->setFocusPolicy(Qt::NoFocus);
    QFont small = gotIt->font();
    small.setPixelSize(11);
    gotIt->setFont(small);
    // Got it is centred: at a width of 200 it starts at 100 - 32 = 68.
    placeYUp(*gotIt, QRectF(width / 2 - kGotItWidth / 2, 12, kGotItWidth, kGotItHeight), height);
    // A weak pointer, so a click after the popover is deleted does nothing.
    QPointer<platform::Popover> target(popover);
    QObject::connect(gotIt, &QPushButton::clicked, gotIt, [target] {
        if (target)
            target->close();
    });
    return content;
}

platform::Popover *FirstTimeTips::currentToolTipPopover() const
{
    return m_current.data();
}

void FirstTimeTips::closeToolTips()
{
    // Bumping the shared counter makes a status bar tip scheduled before this call drop itself.
    ++*m_closed;
    if (m_current)
        m_current->close();
}

void FirstTimeTips::closeToolTipForKey(const QString &key)
{
    // Only the tip shown for this key is closed; a tip for another key stays open.
    if (m_current && m_currentKey == key)
        m_current->close();
}

void FirstTimeTips::flashLightToolTipWithView(QWidget *view)
{
    (void)firstTimeToolTip(QStringLiteral("FlashLightFirstTime"), view, platform::RectEdge::MaxY,
                           QStringLiteral("Flashlight"),
                           ShortcutHints::withKeys(QStringLiteral("Use this tool to highlight limited area of the "
                                                                  "screen.\nAlso you can activate it using {shift} "
                                                                  "key.\nAdjust area size using scroll."),
                                                   {}),
                           std::nullopt);
}

void FirstTimeTips::magnifyFlashLightToolTipWithView(QWidget *view)
{
    QString text =
        ShortcutHints::withKeys(QStringLiteral("Use magnifying to enlarge the area highlighted by Flashlight.\n"
                                               "Double-tap with two fingers or press %1 to turn on/off zoom.\n"
                                               "Pinch with two fingers or {alt}+Scroll to zoom in and zoom out."),
                                {ShortcutCommands::kMagnify});
    std::optional<MRKOLink> link;
    // Without screen-recording permission a warning is appended. The settings link is added only
    // where permission panes exist.
    if (!MRKOUtils::canRecordScreen()) {
        text += QStringLiteral("\n \n⚠️ To use Magnifying Flashlight\nyou should allow to record the content of "
                               "your screen.");
        if (MRKOUtils::hasPermissionPanes())
            link = MRKOLink(QStringLiteral("inkra://openPrivacyScreenRecPreferences:"),
                            MRKOUtils::screenRecordingPrefString());
    }
    (void)firstTimeToolTip(QStringLiteral("MagnifyFlashLightFirstTime"), view, platform::RectEdge::MaxY,
                           QStringLiteral("Magnifying Flashlight"), text, link);
}

void FirstTimeTips::scissorsToolTipWithView(QWidget *view)
{
    (void)firstTimeToolTip(
        QStringLiteral("ScissorsToolFirstTime"), view, platform::RectEdge::MaxY,
        QStringLiteral("Scissors Tool - Remove or Erase"),
        ShortcutHints::withKeys(QStringLiteral("Remove your drawings selectively using that tool.\n"
                                               "Delete multiple drawings by selecting a part of the "
                                               "screen.\nActivate it while holding {super} key.\n"
                                               "Activate it by %1 shortcut.\n"
                                               "Erase drawings using Eraser by holding {super}+{alt}."),
                                {ShortcutCommands::kScissors}),
        std::nullopt);
}

void FirstTimeTips::handToolTipWithView(QWidget *view)
{
    (void)firstTimeToolTip(
        QStringLiteral("HandToolFirstTime"), view, platform::RectEdge::MaxY,
        QStringLiteral("Hand Tool - Move. Copy. Select."),
        ShortcutHints::withKeys(QStringLiteral("Move your drawings using that auxiliary tool.\n"
                                               "Turn it on while holding {ctrl} key.\n"
                                               "Turn it on by %1 shortcut.\n"
                                               "Copy multiple drawings by selecting it with {ctrl}+{alt}.\n"
                                               "Multiple selected drawings could be glued by %2 shortcut.\n"
                                               "Select single drawing layer by holding {ctrl} and double click on it.\n"
                                               "Edit selected layer by choosing a color or changing a layer order."),
                                {ShortcutCommands::kHand, ShortcutCommands::kGroup}),
        std::nullopt);
}

void FirstTimeTips::snapshotsToolTipWithView(QWidget *view)
{
    const QString updatedKey = QStringLiteral("UpdatedSnapshotsFirstTime");
    // Users who already saw the first tip fall through to the update note, which its own key also
    // limits to once.
    if (!isShownForKey(QStringLiteral("SnapshotsFirstTime"))) {
        // A new user learns everything at once and never gets the note about the update.
        if (firstTimeToolTip(
                QStringLiteral("SnapshotsFirstTime"), view, platform::RectEdge::MaxX,
                QStringLiteral("Snapshots & DazadUdizs"),
                ShortcutHints::withKeys(
                    QStringLiteral("Create a snapshot of drawings that currently exists on the screen.\n"
                                   "Create a snapshot by %1 shortcut.\n"
                                   "Later you can apply that snapshot to canvas by double clicking on it.\n"
                                   "Snapshots might be exported in a graphic formats such as PDF, PSD or PNG.\n"
                                   "Snapshots keeps even after you quit Inkora.\n"
                                   "Save and load snapshot files in roll.\n \n"
                                   "Take a DazadUdiz by selecting a screen portion using Flashlight tool.\n"
                                   "DazadUdizs may automatically copy to Clipboard."),
                    {ShortcutCommands::kSnapshot}),
                std::nullopt))
            MRKOUtils::userDefaults().setBool(true, updatedKey);
        return;
    }
    (void)firstTimeToolTip(updatedKey, view, platform::RectEdge::MaxX, QStringLiteral("Snapshots has been updated"),
                           QStringLiteral("Snapshots keeps even after you quit Inkora.\n"
                                          "Save and load snapshot files in roll.\n \n"
                                          "Take a DazadUdiz by selecting a screen portion using Flashlight tool.\n"
                                          "DazadUdizs automatically copy to Clipboard by default."),
                           std::nullopt);
}

void FirstTimeTips::statusBarIndicationToolTip()
{
    const QString key = QStringLiteral("StatusBarIndicationFirstTime");
    // Checked now and again when presenting, so no delay is scheduled for a tip already shown.
    if (isShownForKey(key))
        return;
    // Gone with these tips, or closed since.
    const auto dropped = [closed = std::weak_ptr<quint64>(m_closed), closedThen = *m_closed] {
        // The lock fails once these tips are gone. A count scheduled at 2 and now 3 means
        // closeToolTips ran, so the tip is dropped.
        const std::shared_ptr<quint64> closedNow = closed.lock();
        return !closedNow || *closedNow != closedThen;
    };
    // The delay lets the overlay appear first. The check runs before this is used.
    platform::DispatchQueue::main().after(kStatusBarTipDelay, [this, key, dropped] {
        if (dropped())
            return;
        const auto present = [this, key, dropped] {
            // Checked again because afterMessages may run later. With the quick tour shown, the
            // key stays unset, so the tip can come on a later call.
            if (dropped() || foundationShell().quickTourIsShown())
                return;
            const auto content = [](platform::Popover *) -> std::unique_ptr<QWidget> {
                return foundationShell().makeStatusBarIconDescription();
            };
            (void)presentTip(key, content, [](platform::Popover &popover) {
                // At the tray icon; by the panel at the tray's end where the tray keeps the icon's place to itself;
                // at the pointer without a tray.
                // Beside what else stands there, such as the Connect offer.
                platform::StatusItem *item = platform::services().statusItem.get();
                // An empty rectangle, from no tray or an unavailable one, places the tip at the
                // pointer instead.
                const QRectF icon = item && item->isAvailable() ? statusItemAnchor(popover.contentSize()) : QRectF();
                // Joins the popover with what else stands at the status item, and the anchor is
                // then moved clear of it.
                StatusItemCompany::join(popover);
                popover.showRelativeToScreenRect(
                    icon.isEmpty() ? pointerRect()
                                   : StatusItemCompany::anchorClearOf(icon, platform::RectEdge::MinY, &popover),
                    platform::RectEdge::MinY);
                // Without a status item there are no notices to hold.
                if (!item)
                    return;
                // The item's notices would cover the tip or lie under it: they wait until it has gone.
                item->setMessagesHeld(true);
                // The item is looked up again when released rather than captured, so a service
                // gone by then is skipped.
                const auto release = [] {
                    if (platform::StatusItem *item = platform::services().statusItem.get())
                        item->setMessagesHeld(false);
                };
                QObject::connect(&popover, &platform::Popover::didClose, &popover, release);
                // Release runs on close and again on destruction, so the hold is lifted even for a
                // popover deleted while open.
                QObject::connect(&popover, &QObject::destroyed, release);
            });
        };
        // A notice of the item, such as the shortcuts found taken as the overlay showed, is read first.
        if (platform::StatusItem *item = platform::services().statusItem.get())
            item->afterMessages(present);
        else
            present();
    });
}

} // namespace inkora
