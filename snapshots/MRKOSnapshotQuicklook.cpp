/*
 * Shows one snapshot record as a large preview in a frameless window that floats above the overlay
 * and never takes focus. A single instance is made on first use and lives until resetShared.
 * showQuickLookWithSnapshot loads the record's name and quick look image and fades the window in.
 * hideQuickLookAnimated either hides it at once or fades it out, and in both cases remembers where
 * the user dragged it, so the next show reopens there. Mouse presses on the window drag it by
 * hand. Its preview files in the temp folder are deleted on every hide.
 */
#include "snapshots/MRKOSnapshotQuicklook.h"

#include "foundation/FoundationShell.h"
#include "foundation/MRKOUtils.h"
#include "platform/Geometry.h"
#include "platform/Screens.h"
#include "platform/Services.h"
#include "platform/WindowStack.h"
#include "platform/WindowSystem.h"
#include "snapshots/MRKOSnapshotInfoProtocol.h"
#include "snapshots/MRKOSnapshotPanel.h"
#include "snapshots/WindowAnimation.h"
#include "tools/MRKOSmallButton.h"

#include <QDir>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <utility>

namespace {

constexpr double kWidth = 800; // points
constexpr double kHeight = 600;
constexpr double kImageWidth = 780;
constexpr double kImageHeight = 540;

// Set together with s_shared and cleared only by resetShared, so isMade can answer without
// creating the window.
bool s_made = false;
MRKOSnapshotQuicklook *s_shared = nullptr; // main thread only

} // namespace

MRKOSnapshotQuicklook &MRKOSnapshotQuicklook::sharedSnapshotQuicklook()
{
    if (!s_shared) {
        s_made = true;
        s_shared = new MRKOSnapshotQuicklook(); // lives for the process
    }
    return *s_shared;
}

void MRKOSnapshotQuicklook::resetShared()
{
    delete std::exchange(s_shared, nullptr);
    s_made = false;
}

bool MRKOSnapshotQuicklook::isMade()
{
    return s_made;
}

// Centres the 800 x 600 frame on the given screen frame; for a screen at 0, 0, 1440 x 900 the
// centre is 720, 450 and the result is 320, 150, 800 x 600.
QRectF MRKOSnapshotQuicklook::quicklookFrameWithFrame(const QRectF &screenFrame)
{
    const QPointF mid = platform::centre(screenFrame);
    return {mid.x() - kWidth / 2, mid.y() - kHeight / 2, kWidth, kHeight};
}

MRKOSnapshotQuicklook::MRKOSnapshotQuicklook()
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus |
                           Qt::X11BypassWindowManagerHint)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowTitle(QStringLiteral("Quick Look"));
    // The first placement is centred on the first display; later shows use m_quicklookFrame once a
    // hide has recorded it.
    inkora::WindowAnimation::setFrame(*this, quicklookFrameWithFrame(MRKOSnapshotPanel::firstScreenFrame()));
    // Starts fully transparent so that the first show can fade in from nothing.
    setWindowOpacity(0);

    m_closeButton = new MRKOSmallButton(QStringLiteral("CloseQuickLook"), this); // child
    m_closeButton->setImageName(QStringLiteral("KPCloseOval"));
    // Written as 24 - 17 so the 17-point button ends 24 points from the top, giving y 7.
    m_closeButton->setGeometry(8, 24 - 17, 17, 17);
    connect(m_closeButton, &MRKOSmallButton::actionSent, this, &MRKOSnapshotQuicklook::closeQuickLook);

    m_titleField = new QLabel(QStringLiteral("Quick Look"), this); // child
    m_titleField->setAlignment(Qt::AlignCenter);
    QFont font = m_titleField->font();
    font.setPointSizeF(14);
    m_titleField->setFont(font);
    m_titleField->setStyleSheet(QStringLiteral("color: rgba(235, 235, 235, 170); background: transparent;"));
    // Centres the 280-point label in the 800-point window: 400 - 140 = 260.
    m_titleField->setGeometry(int(kWidth / 2 - 140), 4, 280, 18);
    // Presses on the title fall through to the window, so the title area also drags it.
    m_titleField->setAttribute(Qt::WA_TransparentForMouseEvents);

    // Forces the native window to exist before the window system and the stacking shell are asked
    // to configure it.
    winId();
    platform::services().windowSystem->prepareFloatingWindow(*this);
    inkora::foundationShell().keepAbove(*this, inkora::kSnapshotPreviewAboveOverlays);
}

MRKOSnapshotQuicklook::~MRKOSnapshotQuicklook()
{
    // Takes the window out of the shared stack so the stack keeps no reference to a destroyed
    // widget.
    platform::WindowStack::shared().remove(*this);
}

void MRKOSnapshotQuicklook::removePreviewFiles()
{
    // The shown shot's picture stays in memory; its file is of no use once the preview is closed.
    if (!MRKOUtils::isTempDirExists())
        return;
    QDir folder(MRKOUtils::tempDir());
    for (const QString &name : folder.entryList({QStringLiteral("*_ql.png")}, QDir::Files))
        folder.remove(name);
}

bool MRKOSnapshotQuicklook::isShown() const
{
    // Reports the intended state rather than isVisible: during a fade-out m_visible is already
    // false while the window is still on screen.
    return m_visible;
}

QRectF MRKOSnapshotQuicklook::frame() const
{
    return inkora::WindowAnimation::frameOf(*this);
}

QString MRKOSnapshotQuicklook::title() const
{
    return m_titleField->text();
}

void MRKOSnapshotQuicklook::setSnapshot(const std::shared_ptr<MRKOSnapshotInfoProtocol> &record)
{
    m_snapshot = record;
    // A null record clears the image, so paintEvent draws only the background; the title keeps the
    // last name.
    if (record) {
        m_titleField->setText(record->name());
        m_image = record->quickLookImage();
    } else {
        m_image = QImage();
    }
    update();
}

void MRKOSnapshotQuicklook::showQuickLookWithSnapshot(const std::shared_ptr<MRKOSnapshotInfoProtocol> &record)
{
    // The remembered frame is applied only while the window is hidden, so showing another record
    // while it is open leaves it where it is.
    if (!m_quicklookFrame.isEmpty() && !isVisible())
        inkora::WindowAnimation::setFrame(*this, m_quicklookFrame);
    setSnapshot(record);
    m_visible = true;
    show();
    platform::WindowStack::shared().orderFront(*this);
    m_fade = std::make_unique<inkora::WindowAnimation>(*this, kFadeDuration, std::nullopt, 1.0);
    m_fade->startAnimation();
}

void MRKOSnapshotQuicklook::hideQuickLookAnimated(bool animated)
{
    m_visible = false;
    removePreviewFiles();
    if (!animated) {
        m_fade.reset();
        setWindowOpacity(0);
        // Remembers the position here as well, so the next show opens where the window was left
        // even when no fade ran.
        m_quicklookFrame = frame();
        hide();
        return;
    }
    // On the animated path, the frame is recorded and the record is dropped only once the fade-out
    // ends; on the immediate path, m_snapshot is kept.
    m_fade = std::make_unique<inkora::WindowAnimation>(*this, kFadeDuration, std::nullopt, 0.0, [this] {
        m_quicklookFrame = frame();
        m_snapshot.reset();
        hide();
    });
    m_fade->startAnimation();
}

void MRKOSnapshotQuicklook::closeQuickLook()
{
    hideQuickLookAnimated(true);
}

QRectF MRKOSnapshotQuicklook::imageRect() const
{
    // Centres the image area in the window; at 800 x 600 this gives 10, 30, 780 x 540.
    return {width() / 2.0 - kImageWidth / 2, height() / 2.0 - kImageHeight / 2, kImageWidth, kImageHeight};
}

void MRKOSnapshotQuicklook::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath background;
    background.addRoundedRect(QRectF(rect()), 10, 10);
    painter.fillPath(background, QColor(28, 28, 32, 240));
    if (m_image.isNull())
        return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Works in points: a 1560 x 1080 image at pixel ratio 2 is 780 x 540 points and fills the area
    // exactly, while a 1000 x 1000 image at ratio 1 scales to 540 x 540 and is centred with 120
    // points on each side.
    const QSizeF size = QSizeF(m_image.size()) / m_image.devicePixelRatio();
    const QSizeF shown = size.scaled(imageRect().size(), Qt::KeepAspectRatio);
    const QPointF centre = imageRect().center();
    painter.drawImage(
        QRectF(centre.x() - shown.width() / 2, centre.y() - shown.height() / 2, shown.width(), shown.height()),
        m_image);
}

void MRKOSnapshotQuicklook::mousePressEvent(QMouseEvent *event)
{
    // Moved by its background and its image; the keyboard stays with the browser.
    if (event->button() != Qt::LeftButton)
        return;
    m_movingWindow = true;
    // Stores the pointer's offset from the window origin so that moves keep the grab point under
    // the pointer.
    m_dragOffset = event->globalPosition() - QPointF(pos());
}

void MRKOSnapshotQuicklook::mouseMoveEvent(QMouseEvent *event)
{
    if (m_movingWindow)
        move((event->globalPosition() - m_dragOffset).toPoint());
}

void MRKOSnapshotQuicklook::mouseReleaseEvent(QMouseEvent *)
{
    m_movingWindow = false;
}
