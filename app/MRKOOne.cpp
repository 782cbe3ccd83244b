/*
 * Shows a five-page welcome window that floats one level above the overlays. Continue, Return,
 * Enter or the touch bar's item calls closeWindow, which advances m_state through the pages; on
 * the last page it records "FirstTimeRun" and closes. The tour button on the last page also
 * records "FirstTimeRun", then asks the delegate for the quick tour. fitToScreen shrinks the
 * picture as little as the display needs, and layOut places every child at absolute positions,
 * moving what lies below the picture up by the height the picture lost. A close without the tour,
 * while the overlay is not shown, turns on the delegate's become-active notifications.
 */
#include "app/MRKOOne.h"

#include "app/AppDelegate.h"
#include "app/MRKOAppLevel.h"
#include "app/WelcomeArtwork.h"
#include "foundation/MRKOBlueLinkButton.h"
#include "foundation/MRKOUtils.h"
#include "foundation/ShortcutHints.h"
#include "platform/Defaults.h"
#include "platform/Dispatch.h"
#include "platform/Keys.h"
#include "platform/WindowStack.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QWindow>

#include <algorithm>

namespace {

const QString kFirstTimeRun = QStringLiteral("FirstTimeRun");
constexpr QSize kWindowSize(560, 540);   // points
constexpr QSizeF kPictureSize(500, 300); // points
// Around the picture: the heading above, the texts and buttons below, the margins at its sides.
constexpr double kAroundPictureHeight = kWindowSize.height() - kPictureSize.height(); // points
constexpr double kAroundPictureWidth = kWindowSize.width() - kPictureSize.width();    // points
// A window manager's frame, unknown until the window has been shown once: a title bar and borders.
constexpr QSize kFrameAllowance(16, 40); // points
constexpr double kSmallestPicture = 0.2; // of its size; a display smaller still is not fitted further
constexpr int kNarrowest = 440;          // points: room for the two buttons side by side
constexpr int kButtonsGap = 10;          // points between the tour and the Continue button at the narrowest

} // namespace

// A top-level window that stays on top and shows only a title and a close button. The touch bar
// host is given makeTouchBar to build its bar.
MRKOOne::MRKOOne(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::CustomizeWindowHint),
      m_touchBarHost([this] { return makeTouchBar(); })
{
    setWindowTitle(QStringLiteral("Welcome to Inkora"));

    m_heading = new QLabel(QStringLiteral("Welcome to Inkora"), this);
    QFont big = m_heading->font();
    big.setPixelSize(24);
    big.setBold(true);
    m_heading->setFont(big);
    m_heading->setAlignment(Qt::AlignCenter);

    m_imageView = new QLabel(this);
    m_imageView->setAlignment(Qt::AlignCenter);

    m_topLabel = new QLabel(this);
    QFont title = m_topLabel->font();
    title.setPixelSize(17);
    title.setBold(true);
    m_topLabel->setFont(title);
    m_topLabel->setAlignment(Qt::AlignCenter);

    m_secondaryLabel = new QLabel(this);
    m_secondaryLabel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_secondaryLabel->setWordWrap(true);

    m_linkButton = new MRKOBlueLinkButton(this);
    m_linkButton->setText(QStringLiteral("How to connect Inkora Remote"));
    connect(m_linkButton, &QPushButton::clicked, this, [this] { inkoraiOS(); });

    m_tourButton = new QPushButton(this);
    m_tourButton->setFocusPolicy(Qt::StrongFocus);
    connect(m_tourButton, &QPushButton::clicked, this, [this] { takeAQuickTour(); });

    m_continueButton = new QPushButton(QStringLiteral("Continue"), this);
    m_continueButton->setDefault(true);
    m_continueButton->setFocusPolicy(Qt::NoFocus); // Space stays with the tour button on the last page
    connect(m_continueButton, &QPushButton::clicked, this, [this] { closeWindow(); });
    // Return and Enter click Continue whichever control has focus, so on the last page Space and
    // Return choose different buttons.
    for (const QKeySequence &key : {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)}) {
        auto *shortcut = new QShortcut(key, this); // child
        connect(shortcut, &QShortcut::activated, m_continueButton, &QPushButton::click);
    }
    // Laid out at full size until fitToScreen measures the display.
    layOut(1, kWindowSize.width());

    // Page 1.
    m_linkButton->hide();
    m_tourButton->hide();
    showPage(QStringLiteral("Draw over everything on your screen"),
             QStringLiteral("Point, circle and write over any program while you present, teach or record."),
             welcomeImageWithName(QStringLiteral("MRKOFirst")));
}

MRKOOne::~MRKOOne()
{
    // Drops this window from the window stack that keepAbove registered it with in showWindow.
    platform::WindowStack::shared().remove(*this);
}

void MRKOOne::showWindow()
{
    // Fitted before it is shown, so the first frame already has its final size.
    fitToScreen();
    show();
    // A window manager may put it on another display than the one it was fitted to.
    if (QWindow *handle = windowHandle(); handle && !m_followsScreen) {
        // Connected only once: windowHandle exists only after show(), and repeated showWindow
        // calls must not add more connections.
        m_followsScreen = true;
        connect(handle, &QWindow::screenChanged, this, [this] { fitToScreen(); });
    }
    // One level above the overlays, and it follows them when their level changes.
    MRKOAppLevel::keepAbove(*this, 1);
    platform::WindowStack::shared().orderFront(*this);
    raise();
    activateWindow();
}

void MRKOOne::closeWindow()
{
    // m_state is the page shown, 0 for the first. Each press shows the next page, and on state 4
    // (the fifth page) it records the first run and closes.
    switch (m_state) {
    case 0:
        showSecond();
        break;
    case 1:
        showThird();
        break;
    case 2:
        showFourth();
        break;
    case 3:
        showFifth();
        break;
    case 4:
        MRKOUtils::userDefaults().setBool(true, kFirstTimeRun);
        MRKOUtils::userDefaults().synchronize();
        close();
        break;
    default:
        break;
    }
    // Runs in every case, so after the close m_state is 5 and any later press falls into default.
    ++m_state;
}

void MRKOOne::takeAQuickTour()
{
    // Set before close() so that windowWillClose leaves the become-active notifications alone.
    m_shouldOpenQuickTour = true;
    MRKOUtils::userDefaults().setBool(true, kFirstTimeRun);
    MRKOUtils::userDefaults().synchronize();
    close();
    if (AppDelegate *delegate = AppDelegate::shared())
        delegate->performAction(QStringLiteral("quickTour:"), nullptr);
}

void MRKOOne::inkoraiOS()
{
    MRKOUtils::openAppStoreGetInkroaRemote();
}

QImage MRKOOne::welcomeImageWithName(const QString &name)
{
    const QImage picture = inkora::welcomeArtwork(name);
    const double scale = 2;
    // A 1000×600-pixel canvas at ratio 2, that is, the 500×300-point picture frame. It is
    // transparent where the artwork does not reach, and fully transparent when the artwork is
    // missing.
    QImage image((kPictureSize * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    if (!picture.isNull()) {
        // At its own size in the lower left corner (y up), that is at the bottom of the y-down image.
        const QSizeF size = picture.deviceIndependentSize();
        QPainter painter(&image);
        // For example, a 400×200-point artwork lands at (0, 100), touching the frame's bottom and
        // left edges.
        painter.drawImage(QRectF(QPointF(0, kPictureSize.height() - size.height()), size), picture);
    }
    return image;
}

std::unique_ptr<platform::TouchBar> MRKOOne::makeTouchBar()
{
    auto bar = std::make_unique<platform::TouchBar>(this);
    bar->setDefaultItemIdentifiers(
        {QString::fromLatin1(kContinueIdentifier), QString::fromLatin1(platform::TouchBar::kOtherItemsProxy)});
    bar->setPrincipalItemIdentifier(QString::fromLatin1(kContinueIdentifier));
    return bar;
}

std::shared_ptr<platform::TouchBarItem> MRKOOne::makeItemForIdentifier(platform::TouchBar &, const QString &identifier)
{
    using Item = platform::TouchBarItem;
    std::shared_ptr<Item> item;
    if (identifier == QLatin1String(kContinueIdentifier)) {
        item = std::make_shared<Item>(identifier, Item::Kind::Custom);
        // The title follows the page at the time the item is made: Done once the last page is
        // shown.
        item->setTitle(m_state >= 4 ? QStringLiteral("Done") : QStringLiteral("Continue"));
        item->setCustomizationLabel(QStringLiteral("Continue"));
        item->setAction([this](Item &) { closeWindow(); });
        // Kept weakly so that showFifth can retitle the item without keeping it alive.
        m_touchBarButton = item;
    } else if (identifier == QLatin1String(kDiscoverIdentifier)) {
        item = std::make_shared<Item>(identifier, Item::Kind::Custom);
        item->setTitle(QStringLiteral("Discover features in a Quick Tour"));
        item->setCustomizationLabel(QStringLiteral("Quick Tour"));
        item->setAction([this](Item &) { takeAQuickTour(); });
    } else {
        // Any other identifier gets no item.
        return nullptr;
    }
    item->setControlKind(Item::ControlKind::Button);
    return item;
}

void MRKOOne::showPage(const QString &title, const QString &text, const QImage &image)
{
    m_topLabel->setText(title);
    m_secondaryLabel->setText(text);
    m_secondaryLabel->show();
    m_picture = image;
    showPicture();
}

void MRKOOne::showPicture()
{
    // A null picture, or a scale of 1, is shown as it is.
    if (m_picture.isNull() || m_pictureScale >= 1) {
        m_imageView->setPixmap(QPixmap::fromImage(m_picture));
        return;
    }
    // Scaled in pixels with proportions kept. At scale 0.5, a 1000×600 image becomes 500×300
    // pixels, still at ratio 2, so 250×150 points: the size layOut gave the image view.
    const QSize pixels = (QSizeF(m_picture.size()) * m_pictureScale).toSize();
    QImage smaller = m_picture.scaled(pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    smaller.setDevicePixelRatio(m_picture.devicePixelRatio());
    m_imageView->setPixmap(QPixmap::fromImage(smaller));
}

void MRKOOne::fitToScreen()
{
    const QScreen *display = screen();
    if (!display)
        return;
    // The frame is known once the window has been shown; before, a title bar and borders are allowed for.
    const QWindow *handle = windowHandle();
    const QMargins margins = handle ? handle->frameMargins() : QMargins();
    const QSize frame =
        margins.isNull() ? kFrameAllowance : QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
    const QRect available = display->availableGeometry();
    const QSize room = available.size() - frame;
    // The picture gives way, as little as needed, and keeps its proportions; the rest keeps its size.
    const double scale = std::clamp(std::min((room.height() - kAroundPictureHeight) / kPictureSize.height(),
                                             (room.width() - kAroundPictureWidth) / kPictureSize.width()),
                                    kSmallestPicture, 1.0);
    // Compared before layOut, which overwrites m_pictureScale.
    const bool changed = scale != m_pictureScale;
    layOut(scale, std::clamp(room.width(), kNarrowest, kWindowSize.width()));
    if (changed)
        showPicture();
    // Qt centres a window that takes less than eight ninths of the display; a larger one would lie at the
    // display's corner or where the window manager puts it, maybe partly off it.
    const QSize outer = size() + frame;
    // Continuing the example: the outer size of 576×480 against 800×480 reaches eight ninths in
    // height, so the window moves to x = 112, y = 0 within the area.
    if (outer.width() * 9 >= available.width() * 8 || outer.height() * 9 >= available.height() * 8) {
        move(available.x() + std::max(0, (available.width() - outer.width()) / 2),
             available.y() + std::max(0, (available.height() - outer.height()) / 2));
    }
}

void MRKOOne::layOut(double pictureScale, int width)
{
    m_pictureScale = pictureScale;
    const QSize picture = (kPictureSize * pictureScale).toSize();
    // At scale 0.667 the picture is 333×200 points, so shrunk is 100 and the window is 440 high.
    const int shrunk = int(kPictureSize.height()) - picture.height(); // what lies below the picture moves up by
    setFixedSize(width, kWindowSize.height() - shrunk);
    m_heading->setGeometry(0, 14, width, 32);
    m_imageView->setGeometry((width - picture.width()) / 2, 54, picture.width(), picture.height());
    m_topLabel->setGeometry(20, 364 - shrunk, width - 40, 26);
    m_secondaryLabel->setGeometry(40, 396 - shrunk, width - 80, 44);
    m_linkButton->setGeometry(0, 444 - shrunk, width, 17);
    // The tour button fills what Continue and the gap leave, up to 320 points. At 440 wide it is
    // 230 wide and ends 10 points left of Continue, which starts at x = 270.
    m_tourButton->setGeometry(30, 484 - shrunk, std::min(320, width - 30 - 140 - kButtonsGap - 30), 32);
    m_continueButton->setGeometry(width - 30 - 140, 484 - shrunk, 140, 32);
}

QString MRKOOne::activationHint()
{
    const QString key = inkora::ShortcutHints::keyText({"ShortcutActivate", "runInkora:"});
    // With no key bound, the sentence ends without a hint.
    return key.isEmpty() ? QString() : QStringLiteral(" or by shortcut %1").arg(key);
}

void MRKOOne::showSecond()
{
    m_linkButton->hide();
    showPage(QStringLiteral("How to Start?"),
             QStringLiteral("Click on Inkora icon in status bar%1").arg(activationHint()),
             welcomeImageWithName(QStringLiteral("MRKOSecond")));
}

void MRKOOne::showThird()
{
    m_linkButton->hide();
    showPage(QStringLiteral("How to Hide?"),
             QStringLiteral("By right mouse click on the screen%1").arg(activationHint()),
             welcomeImageWithName(QStringLiteral("MRKOThird")));
}

void MRKOOne::showFourth()
{
    m_linkButton->hide();
    // The Menu key stands in for the Function key here; it has no globe sign.
    const QString ghostKey = inkora::ShortcutHints::keyText(inkora::ShortcutCommands::kGhostMode);
    // Without a Ghost Mode key, the sentence ends after "Ghost Mode".
    showPage(QStringLiteral("How to click and scroll through drawings?"),
             QStringLiteral("Access another app by holding %1 key or using Ghost Mode%2")
                 .arg(inkora::ShortcutHints::modifiers(platform::kFunctionFlag),
                      ghostKey.isEmpty() ? QString() : QStringLiteral(" by %1 key").arg(ghostKey)),
             welcomeImageWithName(QStringLiteral("MRKOFourth")));
}

void MRKOOne::showFifth()
{
    // The last page's artwork is used as it comes, not framed by welcomeImageWithName.
    showPage(QStringLiteral("Change Slides of Presentations"),
             QStringLiteral("Using Inkora Remote on your phone with your presentation program"),
             inkora::welcomeArtwork(QStringLiteral("MRKOOneSlides")));
    m_linkButton->show();
    m_tourButton->show();
    m_continueButton->setText(QStringLiteral("Done"));
    m_tourButton->setText(QStringLiteral("Discover features in a Quick Tour"));
    m_tourButton->setFocus(); // Space chooses the tour; Return stays Done
    // Only when the bar has already made its Continue item: its title becomes Done and the tour
    // item is added to the bar.
    if (const std::shared_ptr<platform::TouchBarItem> button = m_touchBarButton.lock()) {
        button->setTitle(QStringLiteral("Done"));
        touchBar()->setDefaultItemIdentifiers({QString::fromLatin1(kContinueIdentifier),
                                               QString::fromLatin1(kDiscoverIdentifier),
                                               QString::fromLatin1(platform::TouchBar::kOtherItemsProxy)});
    }
}

void MRKOOne::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A window that comes up behind another is brought forward and made key once it is on screen.
    QPointer<MRKOOne> self(this);
    platform::DispatchQueue::main().after(kReactivationDelay, [self] {
        // Skips a window that was deleted, hidden or already made active by the time the delay
        // ends.
        if (!self || !self->isVisible() || self->isActiveWindow())
            return;
        MRKOUtils::activateAppDecide(false);
        self->raise();
        self->activateWindow();
        platform::WindowStack::shared().orderFront(*self);
    });
}

void MRKOOne::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    windowWillClose();
}

void MRKOOne::windowWillClose()
{
    AppDelegate *delegate = AppDelegate::shared();
    // Nothing happens when the quick tour was chosen, when there is no delegate, or when the
    // overlay is active and shown. Otherwise the delegate starts observing the program's
    // activation.
    if (m_shouldOpenQuickTour || !delegate || delegate->isActiveAndShown())
        return;
    delegate->setBecomeActiveAppNotifications();
}
