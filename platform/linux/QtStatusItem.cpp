#include "platform/linux/QtStatusItem.h"

#include "platform/PlatformLog.h"
#include "platform/Screens.h"
#include "platform/linux/XcbSelectionWatcher.h"
#include "platform/linux/XcbTrayPanel.h"

#include <QApplication>
#include <QCursor>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QMenu>
#include <QPainter>
#include <QPalette>
#include <QScreen>
#include <QSystemTrayIcon>

namespace platform {

namespace {

constexpr auto kNotifierWatcher = "org.kde.StatusNotifierWatcher";
constexpr auto kNotifierPath = "/StatusNotifierWatcher";
// The tray's balloon is told to go this much before the item counts its notice gone, so that what waits for the
// notice never shows over it, however late the event loop runs the two timers.
constexpr double kBalloonGoesEarlier = 0.5; // seconds
constexpr int kHostLookMs = 2000;

/// A rectangle of the window system's pixels in Qt's global coordinates: the other way of pixelsFromQt, by the scale
/// of the screen whose pixels hold its centre; unchanged where no screen does.
QRect qtFromPixels(const QRect &pixels)
{
    for (const QScreen *screen : QGuiApplication::screens()) {
        if (!pixelsFromQt(screen->geometry(), *screen).contains(pixels.center()))
            continue;
        const QPointF origin = screen->geometry().topLeft();
        const double scale = screen->devicePixelRatio();
        return QRectF(origin + (QPointF(pixels.topLeft()) - origin) / scale, QSizeF(pixels.size()) / scale)
            .toAlignedRect();
    }
    return pixels;
}

/// Qt's own connection to the session bus, on which its tray puts the item: a host there counts only if Qt can reach
/// it. A bus that did not answer at the start stays out of Qt's reach for the run, however soon it answers.
QDBusConnection qtBus()
{
    return QDBusConnection::sessionBus();
}

} // namespace

QtStatusItem::QtStatusItem()
    : m_messages([this](const QString &title, const QString &text) {
          m_tray->showMessage(title, text, QSystemTrayIcon::Warning,
                              int((kMessageSeconds - kBalloonGoesEarlier) * 1000));
      })
{
    m_messages.setCanShow(false);
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
        m_quitting = true;
        m_tray.reset();
        updateCanShowMessages();
    });
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        m_xembedHost = XcbSelectionWatcher::create(selectionOfScreen("_NET_SYSTEM_TRAY_S"));
        if (m_xembedHost)
            connect(m_xembedHost.get(), &XcbSelectionWatcher::ownerChanged, this, &QtStatusItem::hostMayHaveAppeared);
    }
    watchStatusNotifierHost();
    // Qt remembers its first look for a tray for the whole run, so it is asked only once a host runs.
    if (hostRuns())
        makeTray();
}

QtStatusItem::~QtStatusItem() = default;

void QtStatusItem::watchStatusNotifierHost()
{
    QDBusConnection bus = qtBus();
    if (!bus.isConnected())
        return;
    const QString service = QLatin1String(kNotifierWatcher);
    m_notifierWatcher = new QDBusServiceWatcher(service, bus, QDBusServiceWatcher::WatchForRegistration, this); // child
    connect(m_notifierWatcher, &QDBusServiceWatcher::serviceRegistered, this, &QtStatusItem::hostMayHaveAppeared);
    // From whichever sender, so from every watcher that comes: a match on the watcher's name would have the bus asked
    // for the name's owner, and the answer waited for.
    bus.connect(QString(), QLatin1String(kNotifierPath), service, QStringLiteral("StatusNotifierHostRegistered"), this,
                SLOT(hostMayHaveAppeared()));
}

bool QtStatusItem::hostRuns() const
{
    if (m_xembedHost && m_xembedHost->hasOwner())
        return true;
    QDBusConnection bus = qtBus();
    if (!bus.isConnected())
        return false;
    // One call, answered by the watcher or, when none runs, at once by the bus; a watcher or bus too busy to answer
    // soon counts as no host, and one that answers later announces its host.
    QDBusMessage get =
        QDBusMessage::createMethodCall(QLatin1String(kNotifierWatcher), QLatin1String(kNotifierPath),
                                       QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << QLatin1String(kNotifierWatcher) << QStringLiteral("IsStatusNotifierHostRegistered");
    get.setAutoStartService(false);
    const QDBusReply<QDBusVariant> reply = bus.call(get, QDBus::Block, kHostLookMs);
    return reply.isValid() && reply.value().variant().toBool();
}

void QtStatusItem::hostMayHaveAppeared()
{
    if (m_quitting || !hostRuns())
        return;
    if (m_tray) {
        // A panel that restarted docks the icon anew.
        if (m_visible) {
            m_tray->hide();
            m_tray->show();
        }
        return;
    }
    qCInfo(lcPlatform) << "StatusItem: a system tray appeared; the item is shown there";
    makeTray();
}

void QtStatusItem::makeTray()
{
    m_tray = std::make_unique<QSystemTrayIcon>();
    // A notice clicked away is gone before its time.
    connect(m_tray.get(), &QSystemTrayIcon::messageClicked, this, [this] { m_messages.dismiss(); });
    connect(m_tray.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // Any press opens the item's menu, as a panel item has only the one action.
        if (reason == QSystemTrayIcon::Unknown)
            return;
        m_place.pressed(pointFromQt(QCursor::pos()));
        if (m_pressHandler)
            m_pressHandler();
    });
    updateIcon();
    m_tray->setVisible(m_visible);
    updateCanShowMessages();
}

bool QtStatusItem::isAvailable() const
{
    return m_tray != nullptr;
}

void QtStatusItem::setVisible(bool visible)
{
    m_visible = visible;
    if (m_tray) {
        m_tray->setVisible(visible);
        updateCanShowMessages();
    } else if (visible && !m_loggedNoHost) {
        m_loggedNoHost = true;
        qCInfo(lcPlatform) << "StatusItem: no system tray; Inkora stays reachable through its shortcuts";
    }
}

void QtStatusItem::setImage(const QImage &image)
{
    m_image = image;
    updateIcon();
}

void QtStatusItem::setBadge(const QImage &badge)
{
    m_badge = badge;
    updateIcon();
}

void QtStatusItem::setHighlighted(bool highlighted)
{
    if (m_highlighted == highlighted)
        return;
    m_highlighted = highlighted;
    updateIcon();
}

void QtStatusItem::popUpMenu(QMenu *menu)
{
    if (!menu)
        return;
    if (!m_tray) {
        // Nothing can open the menu without a tray, but a caller that did is told it closed.
        QMetaObject::invokeMethod(menu, &QMenu::aboutToHide, Qt::QueuedConnection);
        return;
    }
    const QRect area = m_tray->geometry();
    // StatusNotifierItem hosts do not tell where the item is; the pointer is on it when it was pressed.
    menu->popup(area.isValid() ? area.bottomLeft() : QCursor::pos());
}

void QtStatusItem::showMessage(const QString &title, const QString &text)
{
    m_messages.post(title, text);
}

QRectF QtStatusItem::noticeFrame() const
{
    // Qt draws the notice itself as a balloon by an XEmbed icon; a StatusNotifierItem's goes to the desktop's
    // notification service, which places it.
    if (!m_tray)
        return {};
    for (const QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && widget->inherits("QBalloonTip"))
            return frameFromQt(widget->frameGeometry());
    }
    return {};
}

void QtStatusItem::updateCanShowMessages()
{
    m_messages.setCanShow(m_tray && m_tray->isVisible());
}

void QtStatusItem::updateIcon()
{
    if (m_image.isNull() || !m_tray)
        return;
    QImage icon = m_image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (m_highlighted || !m_badge.isNull()) {
        QImage composed(icon.size(), QImage::Format_ARGB32_Premultiplied);
        composed.setDevicePixelRatio(icon.devicePixelRatio());
        composed.fill(Qt::transparent);
        QPainter painter(&composed);
        const QRectF bounds(QPointF(0, 0), icon.deviceIndependentSize());
        if (m_highlighted) {
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            QColor back = QGuiApplication::palette().color(QPalette::Highlight);
            back.setAlphaF(0.6f);
            painter.setBrush(back);
            painter.drawRoundedRect(bounds, 3, 3);
        }
        painter.drawImage(bounds, icon);
        if (!m_badge.isNull())
            painter.drawImage(bounds, m_badge);
        painter.end();
        icon = composed;
    }
    m_tray->setIcon(QIcon(QPixmap::fromImage(icon)));
}

QRectF QtStatusItem::geometry() const
{
    // An XEmbed icon has a window to measure; a StatusNotifierItem host keeps its place to itself, which the item's
    // last press tells.
    const QRect rect = m_tray ? m_tray->geometry() : QRect();
    return m_place.frame(rect.isValid() ? frameFromQt(rect) : QRectF());
}

std::optional<TrayPanel> QtStatusItem::trayPanel() const
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    const QScreen *main = QGuiApplication::primaryScreen();
    if (!x11 || !x11->connection() || !main)
        return std::nullopt;
    xcb_connection_t *c = x11->connection();
    const std::optional<XcbPanelWindow> panel = trayPanelOf(
        panelWindows(c, xcb_setup_roots_iterator(xcb_get_setup(c)).data->root), pixelsFromQt(main->geometry(), *main));
    if (!panel)
        return std::nullopt;
    return TrayPanel{frameFromQt(qtFromPixels(panel->frame)), panel->edge};
}

} // namespace platform
