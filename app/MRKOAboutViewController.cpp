/*
 * Builds the About pane, the Feedback pane and a faint background picture view, each a fixed-size
 * widget whose children sit at absolute positions. In the About pane, the rating button or the
 * feedback button sets m_reason and the question text. openMessage then lays a click-catching
 * overlay over the pane and slides the message panel in. OK, Cancel, or a click on the overlay
 * (routed back as the "cancelMessage:" action) closes both. OK then opens mail or the store. The
 * link buttons of both panes open a page and then close the drawable screens after a delay.
 */
#include "app/MRKOAboutViewController.h"

#include "app/MRKOQuickTour.h"
#include "app/MRKORatingView.h"
#include "canvas/MRKOOverlay.h"
#include "foundation/MRKOUtils.h"
#include "foundation/NSAppearance+isDarkAppearance.h"
#include "platform/Defaults.h"
#include "tools/MRKOMessageView.h"

#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPropertyAnimation>
#include <QPushButton>

#include <cmath>

namespace {

// Both panes share this size. The About pane's y-up frames are turned into Qt's y-down positions
// against its height of 446.
constexpr QSize kPaneSize(520, 446); // points
constexpr int kMessageAnimationMs = 250;

// The panes use no layouts, so the given rectangle is the button's final place and size in its
// parent.
QPushButton *makeButton(const QString &title, QWidget *parent, QRect geometry)
{
    auto *button = new QPushButton(title, parent); // child
    button->setGeometry(geometry);
    return button;
}

} // namespace

MRKOAboutViewController::MRKOAboutViewController(QWidget *parent) : QWidget(parent)
{
    setFixedSize(kPaneSize);
    auto *name = new QLabel(QStringLiteral("Inkora"), this); // child
    QFont big = name->font();
    big.setPixelSize(26);
    big.setBold(true);
    name->setFont(big);
    name->setAlignment(Qt::AlignCenter);
    name->setGeometry(0, 40, kPaneSize.width(), 36);

    m_versionLabel = new QLabel(this);
    m_versionLabel->setAlignment(Qt::AlignCenter);
    m_versionLabel->setGeometry(0, 80, kPaneSize.width(), 20);
    m_versionLabel->setText(
        QStringLiteral("Version %1 (%2)").arg(MRKOUtils::appVersion()).arg(MRKOUtils::appBuildNumber()));

    m_rateView = new MRKORatingView(this);
    // Centred horizontally at x = 260 minus half the rating view's own width, so the view must
    // have its size before this line.
    m_rateView->move(kPaneSize.width() / 2 - m_rateView->width() / 2, 130);
    connect(m_rateView, &MRKORatingView::actionSent, this, &MRKOAboutViewController::rateSelected);
    // Stored again through the action, as every accepted change is; a rating outside 0...5 shows no stars.
    m_rateView->setValue(double(MRKOUtils::userDefaults().integerForKey(MRKOUtils::ratingNameKey())));

    m_rateButton = makeButton(QStringLiteral("Rate this version"), this, QRect(100, 200, 150, 30));
    connect(m_rateButton, &QPushButton::clicked, this, [this] { rateTheApp(); });
    m_contactButton = makeButton(QStringLiteral("Send Feedback"), this, QRect(270, 200, 150, 30));
    connect(m_contactButton, &QPushButton::clicked, this, [this] { contactUs(); });
    auto *web = makeButton(QStringLiteral("About the project"), this, QRect(100, 240, 150, 30));
    connect(web, &QPushButton::clicked, this, [this] { goToWebPage(); });
    auto *tour = makeButton(QStringLiteral("Quick Tour"), this, QRect(270, 240, 150, 30));
    connect(tour, &QPushButton::clicked, this, [this] { quickTour(); });

    m_crLabel = new QLabel(this);
    m_crLabel->setAlignment(Qt::AlignCenter);
    m_crLabel->setGeometry(0, kPaneSize.height() - 40, kPaneSize.width(), 20);
    m_crLabel->setText(QString::fromUtf8(kCopyright));

    // Full pane width, then parked at y = −height: the closed position just above the pane's top
    // edge, where closeMessageRect also leads.
    m_messageView = new MRKOMessageView(this);
    m_messageView->resize(kPaneSize.width(), m_messageView->height());
    m_messageView->setGeometry(QRect(QPoint(0, -m_messageView->height()), m_messageView->size()));
    m_messageLabel = m_messageView->messageLabel();
    connect(m_messageView->cancelButton(), &QPushButton::clicked, this, [this] { cancelMessage(); });
    connect(m_messageView->okButton(), &QPushButton::clicked, this, [this] { okMessage(); });
    // Kept above its siblings so that the overlay openMessage stacks under it never covers the
    // panel.
    m_messageView->raise();
}

MRKOAboutViewController::~MRKOAboutViewController() = default;

void MRKOAboutViewController::rateSelected(MRKORatingView *sender)
{
    // Stored under the rating key and written out at once.
    MRKOUtils::userDefaults().setInteger(sender->iValue(), MRKOUtils::ratingNameKey());
    MRKOUtils::userDefaults().synchronize();
    showButtonIfNeeded();
}

void MRKOAboutViewController::contactUs()
{
    m_messageLabel->setText(QStringLiteral("Would you like to send feedback?"));
    // The reason decides what okMessage opens. The text is set before the panel slides in.
    m_reason = SendFeedback;
    openMessage();
}

void MRKOAboutViewController::rateTheApp()
{
    m_messageLabel->setText(QStringLiteral("Would you like to send rating to the App Store?"));
    m_reason = RateTheVersion;
    openMessage();
}

// A y-up frame whose top meets the pane's top. For a 446-high pane and a 60-high panel, y = 386,
// which moveMessageView turns into Qt's y = 446 − (386 + 60) = 0.
QRectF MRKOAboutViewController::openMessageRect() const
{
    const double h = m_messageView->height();
    return QRectF(0, height() - h, m_messageView->width(), h);
}

// A y-up frame starting just past the top, y = height, which moveMessageView turns into Qt's y =
// −h, out of view above the pane.
QRectF MRKOAboutViewController::closeMessageRect() const
{
    return QRectF(0, height(), m_messageView->width(), m_messageView->height());
}

void MRKOAboutViewController::openMessage()
{
    // An overlay left from an earlier question is removed first, so a second question never stacks
    // two overlays.
    if (m_overlay) {
        // Out of the pane at once; its deletion may wait for the event loop.
        m_overlay->hide();
        m_overlay->setParent(nullptr);
        m_overlay->deleteLater();
    }
    // The overlay covers the whole pane and sends "cancelMessage:" to this pane, so a click
    // anywhere outside the panel cancels the question. It lies just under the panel.
    auto *overlay = new MRKOOverlay(this); // child until the question closes
    overlay->setGeometry(rect());
    overlay->setTarget(this);
    overlay->setAction(QStringLiteral("cancelMessage:"));
    overlay->stackUnder(m_messageView);
    overlay->show();
    m_overlay = overlay;
    moveMessageView(openMessageRect());
}

void MRKOAboutViewController::cancelMessage()
{
    closeMessage();
}

void MRKOAboutViewController::okMessage()
{
    // The panel and overlay close first. Any reason other than SendFeedback opens the store page.
    closeMessage();
    if (m_reason == SendFeedback)
        MRKOUtils::openMail();
    else
        MRKOUtils::openAppStore();
    // Once mail or the store has been asked to open, the drawable screens close after a delay.
    closeAll();
}

void MRKOAboutViewController::closeMessage()
{
    if (m_overlay) {
        m_overlay->hide();
        m_overlay->deleteLater();
        // Cleared at once so a following openMessage finds no overlay to remove.
        m_overlay = nullptr;
    }
    moveMessageView(closeMessageRect());
}

void MRKOAboutViewController::moveMessageView(const QRectF &frame)
{
    // y up in the pane: the frame's top edge is at height − (y + h) in Qt's coordinates.
    const QPoint target(int(frame.x()), int(height() - (frame.y() + frame.height())));
    // With no start value set, the animation starts from the panel's position at start(), which is
    // read before the move below.
    auto *slide = new QPropertyAnimation(m_messageView, "pos", m_messageView); // deletes itself when done
    slide->setDuration(kMessageAnimationMs);
    slide->setEndValue(target);
    slide->start(QAbstractAnimation::DeleteWhenStopped);
    m_messageView->move(target); // the model value at once, as an animator would leave it
}

void MRKOAboutViewController::goToWebPage()
{
    MRKOUtils::openWebPage();
    closeAll();
}

void MRKOAboutViewController::quickTour()
{
    MRKOQuickTour::startIfNeeded();
}

void MRKOAboutViewController::closeAll()
{
    MRKOUtils::closeAllDrawableScreensAfterDelay();
}

bool MRKOAboutViewController::respondsToAction(const QString &action) const
{
    // Only "cancelMessage:" is answered. It is how the overlay's clicks reach this pane.
    return action == QLatin1String("cancelMessage:");
}

void MRKOAboutViewController::performAction(const QString &action, const platform::Event *)
{
    // Every other action is ignored.
    if (action == QLatin1String("cancelMessage:"))
        cancelMessage();
}

// ---------------------------------------------------------------------------------------------------------------

MRKOFeedbackViewController::MRKOFeedbackViewController(QWidget *parent) : QWidget(parent)
{
    setFixedSize(kPaneSize);
    auto *title = new QLabel(QStringLiteral("Feedback"), this); // child
    QFont big = title->font();
    big.setPixelSize(22);
    big.setBold(true);
    title->setFont(big);
    title->setAlignment(Qt::AlignCenter);
    title->setGeometry(0, 40, kPaneSize.width(), 30);
    auto *text = new QLabel(QStringLiteral("Tell us what works for you and what you miss."), this); // child
    text->setAlignment(Qt::AlignCenter);
    text->setGeometry(0, 80, kPaneSize.width(), 20);
    auto *mail = makeButton(QStringLiteral("Send Feedback"), this, QRect(185, 140, 150, 30));
    connect(mail, &QPushButton::clicked, this, [this] { openMail(); });
    auto *product = makeButton(QStringLiteral("How to use Inkora"), this, QRect(185, 180, 150, 30));
    connect(product, &QPushButton::clicked, this, [this] { openInkoraWebPage(); });
    auto *project = makeButton(QStringLiteral("About the project"), this, QRect(185, 220, 150, 30));
    connect(project, &QPushButton::clicked, this, [this] { openWebPage(); });
    // The separator at (115, 100, 200, 1), y up.
    auto *separator = new QFrame(this); // child
    separator->setFrameShape(QFrame::HLine);
    // Placed 100 up from the bottom and 1 high: in Qt's coordinates its top is at 446 − 100 − 1 =
    // 345.
    separator->setGeometry(115, kPaneSize.height() - 100 - 1, 200, 1);
}

void MRKOFeedbackViewController::openWebPage()
{
    MRKOUtils::openWebPage();
    closeAll();
}

void MRKOFeedbackViewController::openInkoraWebPage()
{
    MRKOUtils::openInkoraWebPage();
    closeAll();
}

void MRKOFeedbackViewController::openMail()
{
    MRKOUtils::openMail();
    closeAll();
}

void MRKOFeedbackViewController::closeAll()
{
    MRKOUtils::closeAllDrawableScreensAfterDelay();
}

// ---------------------------------------------------------------------------------------------------------------

MRKOBackImageView::MRKOBackImageView(QWidget *parent) : QWidget(parent)
{
    // Mouse events pass through to the widgets under the picture.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void MRKOBackImageView::setImage(const QImage &image)
{
    m_image = image;
    update();
}

double MRKOBackImageView::alphaValue() const
{
    // A dark appearance gets 0.1 on Big Sur or later and 0.16 before it. A light appearance gets
    // 0.08.
    if (isDarkAppearance::effectiveAppearanceIsDark(palette()))
        return MRKOUtils::bigSurOrLater() ? 0.1 : 0.16;
    return 0.08;
}

void MRKOBackImageView::paintEvent(QPaintEvent *)
{
    // Nothing is drawn until an image is set.
    if (m_image.isNull())
        return;
    QPainter painter(this);
    painter.setOpacity(alphaValue());
    // Stretched over the whole view at that opacity, whatever the image's proportions.
    painter.drawImage(rect(), m_image);
}
