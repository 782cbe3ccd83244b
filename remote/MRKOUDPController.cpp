/*
 * Finds phones advertising the _inkora._udp service, lists them for the remote pane and runs the
 * connection to one of them. A connect resolves the chosen service, binds a fresh UDP socket and
 * sends a request to one reachable address; the phone's answer connects the socket to the
 * answering address, and a Connected command arriving while Associated finishes the handshake in
 * connectedWithDevice. A watchdog delay under the handleConnection name retries through
 * connectButtonAction until the phone answers or kMaxRoundTrips requests have gone out. state() is
 * derived from the flags and the socket, and stopCurrentService returns everything to idle.
 */
#include "remote/MRKOUDPController.h"

#include "foundation/InkoraLog.h"
#include "foundation/MRKOUtils.h"
#include "platform/Defaults.h"
#include "platform/Dispatch.h"
#include "platform/ScreenSaverInhibitor.h"
#include "platform/Services.h"
#include "remote/GCDAsyncUdpSocket.h"
#include "remote/MRKOClicker.h"
#include "remote/MRKOConPopover.h"
#include "remote/MRKOPositionController.h"
#include "remote/MRKORemoteCommand.h"
#include "remote/MRKORemotePane.h"
#include "remote/NSNetService+Util.h"
#include "remote/RemoteDatagram.h"
#include "remote/RemoteShell.h"
#include "remote/ResolvedService.h"

#include <QCoreApplication>
#include <QStringList>

#include <algorithm>
#include <cstring>
#include <netinet/in.h>
#include <utility>

namespace Datagram = inkora::RemoteDatagram;

namespace {

const QString kServiceType = QStringLiteral("_inkora._udp");
const QString kServiceDomain = QStringLiteral("local");
const QString kCurrentServiceNameKey = QStringLiteral("CurrentServiceName");
const QString kConnectAutomaticallyKey = QStringLiteral("ConnectAutomatically");
const QString kWantsMouseTrackingKey = QStringLiteral("WantsMouseTracking");
const QString kUnknownDevice = QStringLiteral("Unknown Device");
const QString kHandleConnection = QStringLiteral("handleConnection");

constexpr double kResolveTimeout = 30.0;    // seconds
constexpr double kRequestWatchdog = 1.5;    // seconds until an unanswered request is sent again
constexpr double kAssociatedWatchdog = 2.0; // seconds for the phone to acknowledge a connected socket
constexpr double kReconnectDelay = 0.5;     // seconds between leaving one phone and connecting another
constexpr double kAutomaticConnectDelay = 0.5;
// Counts requests sent: connectButtonAction gives up once this many went out without a connection.
constexpr qint64 kMaxRoundTrips = 16;
constexpr int kConnectAttempts = 3; // connect requests to an answering address before giving up on it

QString addressHost(const QByteArray &address)
{
    return GCDAsyncUdpSocket::hostFromAddress(address);
}

} // namespace

namespace {
MRKOUDPController *s_shared = nullptr; // lives for the process; main thread only
}

MRKOUDPController &MRKOUDPController::sharedController()
{
    if (!s_shared) {
        s_shared = new MRKOUDPController;
        (void)s_shared->view();
    }
    return *s_shared;
}

void MRKOUDPController::resetShared()
{
    delete std::exchange(s_shared, nullptr);
}

MRKOUDPController::MRKOUDPController()
{
    const platform::Defaults &defaults = MRKOUtils::userDefaults();
    // The last chosen phone is remembered across launches, so auto-connect and the watchdog can
    // find it again by name.
    m_serviceName = defaults.stringForKey(kCurrentServiceNameKey);
    m_connectRoundTrips = 0;
    startServiceBrowser();
    m_positionController = &MRKOPositionController::sharedController();
    platform::NotificationCenter &center = platform::NotificationCenter::defaultCenter();
    // Text editing in the app is forwarded to the phone through these observers.
    m_textDidStart = center.addObserver(kMRKONotificationTextEditingDidStart, nullptr,
                                        [this](const platform::Notification &) { sendTextEditingDidStart(); });
    m_textDidEnd = center.addObserver(kMRKONotificationTextEditingDidEnd, nullptr,
                                      [this](const platform::Notification &) { sendTextEditingDidEnd(); });
    m_statusText = QStringLiteral("No Device is Connected");
    m_statusColor = Qt::red;
    // The controller lives for the process, but its socket's thread must not: a datagram still arriving while the
    // process exits would be handed to queues already gone. Quitting has said goodbye to the phone by now.
    if (QCoreApplication *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &MRKOUDPController::endSocket);
}

MRKOUDPController::~MRKOUDPController()
{
    // The delayed work scheduled with this as target captures the raw pointer, so all of it is
    // cancelled before the object goes.
    platform::RunLoop::main().cancelPreviousPerformRequests(this);
    // The socket's delegate is cleared so no callback reaches a destroyed controller.
    if (m_socket)
        m_socket->synchronouslySetDelegate(nullptr);
}

MRKOUDPController::State MRKOUDPController::state() const
{
    // The checks run in order: a connected device wins over any attempt flags, and a connecting
    // attempt with a connected socket is Associated whether or not the request was sent.
    if (m_isDeviceConnected)
        return State::Connected;
    if (!m_isConnecting)
        return State::Idle;
    if (m_socket && m_socket->isConnected())
        return State::Associated;
    return m_requestHasSent ? State::Requested : State::Resolving;
}

// --- the pane -----------------------------------------------------------------------------------------------------

QWidget *MRKOUDPController::view()
{
    if (!m_pane) {
        const platform::Defaults &defaults = MRKOUtils::userDefaults();
        m_connectAutomatically = defaults.integerForKey(kConnectAutomaticallyKey) == 1;
        m_wantsMouseTracking = defaults.integerForKey(kWantsMouseTrackingKey) == 1;
        m_pane = std::make_unique<MRKORemotePane>(this);
    }
    return m_pane.get();
}

int MRKOUDPController::numberOfRows() const
{
    const int apps = int(MRKOClicker::sharedClicker().apps().size());
    // Row 0 is the devices header, rows 1 to n the devices, then a header and one row per
    // presentation app when there are any: 2 devices and 3 apps give 1 + 2 + 3 + 1 = 7.
    return 1 + int(m_devices.size()) + apps + (apps > 0 ? 1 : 0);
}

QString MRKOUDPController::headerTextForRow(int row) const
{
    if (row == 0)
        return m_devices.isEmpty() ? QStringLiteral("Search Devices...") : QStringLiteral("Available Devices");
    // The apps header sits right after the last device row, at index n + 1.
    if (row == m_devices.size() + 1 && !MRKOClicker::sharedClicker().apps().isEmpty())
        return QStringLiteral("Presentation Apps");
    return {};
}

void MRKOUDPController::connectAutomaticallyAction(bool on)
{
    m_connectAutomatically = on;
    platform::Defaults &defaults = MRKOUtils::userDefaults();
    defaults.setInteger(on ? 1 : 0, kConnectAutomaticallyKey);
    defaults.synchronize();
}

void MRKOUDPController::wantsMouseTrackingAction(bool on)
{
    m_wantsMouseTracking = on;
    platform::Defaults &defaults = MRKOUtils::userDefaults();
    defaults.setInteger(on ? 1 : 0, kWantsMouseTrackingKey);
    defaults.synchronize();
    // Only a live session starts or stops the pointer now; otherwise connectedWithDevice reads the
    // flag when the next one begins.
    if (m_isDeviceConnected) {
        if (on)
            m_positionController->startUpdates();
        else
            m_positionController->stopUpdates();
    }
    inkora::remoteShell().updateColorBallUnderPointer();
}

void MRKOUDPController::getInkoraForIOS()
{
    MRKOUtils::openAppStoreGetInkroaRemote();
}

void MRKOUDPController::viewWillAppear()
{
    for (const QVariantMap &app : MRKOClicker::sharedClicker().apps()) {
        platform::NotificationCenter::defaultCenter().post(kMRKOUpdateAppTableCellView, nullptr,
                                                           {{QStringLiteral("identifier"), app.value("identifier")}});
    }
}

void MRKOUDPController::setStatus(const QString &text, const QColor &color)
{
    m_statusText = text;
    m_statusColor = color;
    emit changed();
}

void MRKOUDPController::startProgress(bool running)
{
    m_progressRunning = running;
    if (m_pane)
        m_pane->setProgressRunning(running);
}

void MRKOUDPController::updateTableCellButton()
{
    // Cells follow the flags on the next pass, as a queued update does.
    platform::DispatchQueue::main().async([self = QPointer<MRKOUDPController>(this)] {
        if (self)
            emit self->changed();
    });
}

// --- browsing -----------------------------------------------------------------------------------------------------

void MRKOUDPController::startServiceBrowser()
{
    // Each browse starts from an empty list; without a browser service the list stays empty and
    // m_browsing is left as it was.
    m_devices.clear();
    platform::ServiceBrowser *browser = platform::services().serviceBrowser.get();
    if (!browser)
        return;
    m_browsing = true;
    // The callbacks hold a QPointer, so a browser reporting after resetShared reaches nothing.
    QPointer<MRKOUDPController> self(this);
    browser->browse(kServiceType, kServiceDomain,
                    {[self](const QString &name) {
                         if (self)
                             self->didFindService(name);
                     },
                     [self](const QString &name) {
                         if (self)
                             self->didRemoveService(name);
                     },
                     [self](const QString &error) {
                         if (self)
                             self->browserDidStop(error);
                     }});
}

void MRKOUDPController::browserDidStop(const QString &error)
{
    qCWarning(lcRemote).noquote() << "netServiceBrowser:didNotSearch:" << error;
    m_browsing = false;
    if (platform::ServiceBrowser *browser = platform::services().serviceBrowser.get())
        browser->stop();
    if (!m_devices.isEmpty()) {
        m_devices.clear();
        emit changed();
    }
}

void MRKOUDPController::didFindService(const QString &name)
{
    qCInfo(lcRemote) << "didFindService" << name;
    m_devices.append(name);
    emit changed();
    const QString device = name.isEmpty() ? kUnknownDevice : name;
    if (m_connectAutomatically && name == m_serviceName) {
        platform::RunLoop &runLoop = platform::RunLoop::main();
        // This cancels every delayed request with this target, the watchdog included;
        // connectToNewServiceWithNumber arms it again when an attempt is already running.
        runLoop.cancelPreviousPerformRequests(this);
        // The phone's row is looked up when the delay ends: phones listed before it may leave meanwhile.
        runLoop.performAfterDelay(this, QStringLiteral("connectToNewServiceWithNumber"), kAutomaticConnectDelay,
                                  [this, name] {
                                      const qsizetype index = m_devices.indexOf(name);
                                      // Row numbers are one more than the list index because row 0
                                      // is the header.
                                      if (index >= 0)
                                          connectToNewServiceWithNumber(int(index) + 1);
                                  });
        // An automatic connect asks for no popover; a manual find asks for one only while no
        // device is connected.
        platform::NotificationCenter::defaultCenter().post(
            kMRKODidFindDevice, nullptr, {{QStringLiteral("device"), device}, {QStringLiteral("needPopover"), false}});
        return;
    }
    if (!m_isDeviceConnected) {
        platform::NotificationCenter::defaultCenter().post(
            kMRKODidFindDevice, nullptr, {{QStringLiteral("device"), device}, {QStringLiteral("needPopover"), true}});
    }
}

void MRKOUDPController::didRemoveService(const QString &name)
{
    qCInfo(lcRemote) << "didRemoveService" << name;
    // Only a device of this session ends it: a phone that already left has nothing more to end.
    if (name == m_serviceName && (!m_currentService.isEmpty() || m_socket))
        stopCurrentService();
    if (m_devices.removeOne(name))
        emit changed();
    MRKOConPopover &popover = MRKOConPopover::sharedPopover();
    // An open Connect popover for the phone that left is closed.
    if (popover.isShown() && popover.name() == name)
        popover.closePopover();
}

void MRKOUDPController::connectToNewServiceWithNumber(int row)
{
    if (!m_isConnecting) {
        // Without a running attempt the row is connected as if its button were pressed.
        connectButtonAction(row);
        return;
    }
    // Finding the device cancelled the attempt's watchdog; without it the attempt would wait for good.
    updateConnectionHandlerWithTime(kRequestWatchdog);
}

bool MRKOUDPController::connectToDeviceWithName(const QString &name)
{
    const qsizetype index = m_devices.indexOf(name);
    // Returns false, doing nothing, when the name is not listed.
    if (index < 0)
        return false;
    connectButtonAction(int(index) + 1);
    return true;
}

// --- the connection -----------------------------------------------------------------------------------------------

void MRKOUDPController::connectButtonAction(int row)
{
    if (m_socket && m_socket->isConnected()) {
        // Another phone, or the same one again: leave the connected one first.
        sendMessage(MRKORemoteCommandDisconnect);
        // Disconnect is queued before the close, and the retry after kReconnectDelay leaves again
        // if the socket is still connected then.
        m_socket->closeAfterSending();
        platform::RunLoop::main().performAfterDelay(this, QStringLiteral("connectButtonAction"), kReconnectDelay,
                                                    [this, row] { connectButtonAction(row); });
        return;
    }
    if (!isDeviceRow(row))
        return;
    // m_connectRoundTrips rises with each request and is reset only on a connection or a
    // disconnect, so after 16 round trips the attempt is abandoned.
    if (m_connectRoundTrips >= kMaxRoundTrips) {
        disconnect();
        updateTableCellButton();
        qCWarning(lcRemote) << "15 attempts with no success. Throw Connection.";
        return;
    }
    m_isConnecting = true;
    // A new attempt starts unrequested, so state() reports Resolving until a request goes out.
    m_requestHasSent = false;
    updateTableCellButton();
    setCurrentService(m_devices.at(row - 1));
    // The watchdog is armed before resolving so an attempt whose resolution never calls back is
    // still retried.
    updateConnectionHandlerWithTime(kRequestWatchdog);
    startProgress(true);
}

void MRKOUDPController::setCurrentService(const QString &name)
{
    // Stopping the previous service first ends the old session's socket, resolution and pointer
    // updates and posts its disconnect.
    stopCurrentService();
    m_currentService = name;
    m_serviceName = name;
    MRKOUtils::userDefaults().setObject(name, kCurrentServiceNameKey);
    if (platform::ServiceBrowser *browser = platform::services().serviceBrowser.get()) {
        QPointer<MRKOUDPController> self(this);
        // The resolution handle is kept so stopCurrentService can reset it; the QPointer guards a
        // callback after the controller is gone.
        m_resolution =
            browser->resolve(name, kResolveTimeout, [self](const QList<QByteArray> &addresses, const QString &error) {
                if (self)
                    self->netServiceDidResolveAddress(addresses, error);
            });
    }
}

void MRKOUDPController::netServiceDidResolveAddress(const QList<QByteArray> &addresses, const QString &error)
{
    m_resolution.reset();
    if (addresses.isEmpty()) {
        qCWarning(lcRemote).noquote() << "Did Not Resolved:" << error;
        return; // the watchdog decides
    }
    m_currentAddresses = addresses;
    qCInfo(lcRemote).noquote() << QStringLiteral("netServiceDidResolveAddress: %1, connected(%2) requested(%3)")
                                      .arg(m_currentService)
                                      .arg(int(m_isDeviceConnected))
                                      .arg(int(m_requestHasSent));
    // An attempt given up meanwhile sends nothing.
    if (m_isDeviceConnected || m_requestHasSent || !m_isConnecting)
        return;
    // The watchdog is re-armed so a lost request is sent again after 1.5 s.
    updateConnectionHandlerWithTime(kRequestWatchdog);
    sendRequestToService();
    setStatus(QStringLiteral("Connecting With %1").arg(m_currentService), Qt::blue);
}

void MRKOUDPController::sendRequestToService()
{
    const QList<QByteArray> reachable = Util::allReachableAddresses({m_currentService, m_currentAddresses});
    QStringList hosts;
    for (const QByteArray &address : reachable)
        hosts << addressHost(address);
    qCInfo(lcRemote).noquote() << QStringLiteral("Addresses: %1, Reachable Addresses: (%2)")
                                      .arg(m_currentAddresses.size())
                                      .arg(hosts.join(QStringLiteral(", ")));
    if (reachable.isEmpty()) {
        qCWarning(lcRemote) << "Service has no any Reachable Addresses";
    } else {
        // Each request gets a fresh socket; the old one's delegate is cleared first so its late
        // callbacks do not reach this controller.
        if (m_socket)
            m_socket->synchronouslySetDelegate(nullptr);
        m_socket = std::make_unique<GCDAsyncUdpSocket>(this, &platform::DispatchQueue::main());
        inkora::SocketError error;
        // Binding to port 0 lets the system pick a free local port.
        if (!m_socket->bindToPortError(0, &error) || !m_socket->beginReceiving(&error))
            qCWarning(lcRemote).noquote() << "sendRequestToService:" << error.description;
        const quint64 command =
            m_connectRoundTrips % 5 == 1 ? MRKORemoteCommandRequestAlternate : MRKORemoteCommandRequest;
        // The target rotates through the reachable addresses: with three of them, round trips 0,
        // 1, 2, 3 go to addresses 0, 1, 2, 0.
        sendMessageToAddress(command, reachable.at(int(m_connectRoundTrips % reachable.size())));
        m_requestHasSent = true;
    }
    // The count rises even when nothing is reachable, so an unreachable service also reaches the
    // round-trip limit.
    ++m_connectRoundTrips;
}

QByteArray MRKOUDPController::hookData()
{
    return Datagram::hookData();
}

void MRKOUDPController::udpSocketDidReceiveDataFromAddressWithFilterContext(GCDAsyncUdpSocket *sock,
                                                                            const QByteArray &data,
                                                                            const QByteArray &address, const QVariant &)
{
    // Callbacks from a socket that has since been replaced are dropped.
    if (!m_socket || sock != m_socket.get())
        return;
    const Datagram::Received received = Datagram::parse(data);
    if (!m_socket->isConnected()) {
        // Until the handshake has chosen the phone, only its answer or its leaving count, and only from an
        // address it resolved to: nothing else may take the session over.
        const bool handshake =
            received.kind == Datagram::Received::Command &&
            (received.command == MRKORemoteCommandRequest || received.command == MRKORemoteCommandDisconnect);
        if (!handshake)
            return;
        // A phone may answer from another socket than the one it advertises: any port of its address will do, and
        // the socket connects to whichever answered.
        if (!isAddressOfService(address))
            return;
        if (received.command == MRKORemoteCommandRequest)
            handleResponseFromAddress(address);
        processMessage(received.command);
        return;
    }
    // Once the socket is connected, every datagram goes to performDatagram for dispatch by kind.
    performDatagram(data);
}

bool MRKOUDPController::isAddressOfService(const QByteArray &address) const
{
    // The IP address must match, for IPv6 its scope too: another host must not answer for the phone.
    const auto sameHost = [](const QByteArray &known, const QByteArray &from) {
        // Ports are not compared; an address of another family than the resolved ones never
        // matches.
        const int family = GCDAsyncUdpSocket::familyFromAddress(known);
        if (family != GCDAsyncUdpSocket::familyFromAddress(from))
            return false;
        if (family == AF_INET) {
            sockaddr_in x{}, y{};
            // The raw address bytes are copied into sockaddr structs so the address fields can be
            // read.
            std::memcpy(&x, known.constData(), sizeof(x));
            std::memcpy(&y, from.constData(), sizeof(y));
            return x.sin_addr.s_addr == y.sin_addr.s_addr;
        }
        if (family == AF_INET6) {
            sockaddr_in6 x{}, y{};
            std::memcpy(&x, known.constData(), sizeof(x));
            std::memcpy(&y, from.constData(), sizeof(y));
            return std::memcmp(&x.sin6_addr, &y.sin6_addr, sizeof(x.sin6_addr)) == 0 &&
                   x.sin6_scope_id == y.sin6_scope_id;
        }
        return false;
    };
    return std::any_of(m_currentAddresses.begin(), m_currentAddresses.end(),
                       [&](const QByteArray &known) { return sameHost(known, address); });
}

void MRKOUDPController::handleResponseFromAddress(const QByteArray &address)
{
    qCInfo(lcRemote) << "handleResponseFromAddress";
    QString error;
    if (!connectIfNeededWithAddressError(address, &error))
        qCWarning(lcRemote).noquote() << "Connection Error:" << error;
}

bool MRKOUDPController::connectIfNeededWithAddressError(const QByteArray &address, QString *error)
{
    // No socket means no request was sent, so there is nothing to connect; the error is left
    // untouched then.
    if (!m_socket)
        return false;
    // An already connected socket stays with its peer; a second answer does not move it.
    if (m_socket->isConnected())
        return true;
    for (int attempt = 0; attempt < kConnectAttempts; ++attempt) {
        inkora::SocketError socketError;
        // Up to three tries; each failure is logged and its description becomes the error
        // returned.
        if (m_socket->connectToAddressError(address, &socketError))
            return true;
        qCWarning(lcRemote).noquote() << QStringLiteral("Unable to connect with Device %1 userinfo %2")
                                             .arg(socketError.description, socketError.failureReason);
        *error = socketError.description;
    }
    return false;
}

void MRKOUDPController::udpSocketDidConnectToAddress(GCDAsyncUdpSocket *sock, const QByteArray &address)
{
    if (sock != m_socket.get())
        return;
    qCInfo(lcRemote).noquote() << "didConnectToAddress:" << sock->connectedHost();
    // The handshake ends when a Connected command arrives while Associated; if that takes longer
    // than 2 s the watchdog retries.
    updateConnectionHandlerWithTime(kAssociatedWatchdog);
    m_address = address;
    // The local port is read after connecting, since binding to port 0 left it to the system.
    m_port = sock->localPort();
    sendMessage(MRKORemoteCommandConnected);
}

void MRKOUDPController::udpSocketDidNotConnect(GCDAsyncUdpSocket *, const inkora::SocketError &error)
{
    qCWarning(lcRemote).noquote() << "didNotConnect:" << error.description;
}

void MRKOUDPController::connectedWithDevice()
{
    // Cancels the watchdog and every other delayed request with this target, such as a pending
    // automatic connect.
    platform::RunLoop::main().cancelPreviousPerformRequests(this);
    startProgress(false);
    sendMessage(MRKORemoteCommandConnectedAck);
    // Resetting the counter gives the next attempt its full 16 requests.
    m_connectRoundTrips = 0;
    m_isDeviceConnected = true;
    m_isConnecting = false;
    m_requestHasSent = false;
    updateTableCellButton();
    setStatus(QStringLiteral("Connected with %1").arg(m_socket ? m_socket->connectedHost() : QString()),
              QColor(Qt::green));
    if (m_wantsMouseTracking)
        m_positionController->startUpdates();
    platform::NotificationCenter::defaultCenter().post(kMRKODidConnectWithDevice);
    // The phone learns the app's state, and the display is kept awake for as long as the session
    // lasts.
    sendAppState();
    preventDisplaySleep();
}

void MRKOUDPController::updateConnectionHandlerWithTime(double seconds)
{
    platform::RunLoop &runLoop = platform::RunLoop::main();
    // Only the handleConnection request is cancelled, so at most one watchdog is pending and other
    // delayed requests survive.
    runLoop.cancelPreviousPerformRequests(this, kHandleConnection);
    runLoop.performAfterDelay(this, kHandleConnection, seconds, [this] { handleConnection(); });
}

void MRKOUDPController::handleConnection()
{
    // The watchdog does nothing once connected or when no phone was ever chosen.
    if (m_isDeviceConnected || m_serviceName.isEmpty())
        return;
    const qsizetype index = m_devices.indexOf(m_serviceName);
    qCInfo(lcRemote).noquote() << "Try Reconnect to Service:" << (index < 0 ? QString() : m_serviceName);
    // A phone no longer listed is not retried; its next appearance can start again through
    // didFindService.
    if (index >= 0)
        connectButtonAction(int(index) + 1);
}

void MRKOUDPController::disconnectButtonAction()
{
    m_isConnecting = false;
    m_connectRoundTrips = 0;
    startProgress(false);
    // All delayed requests go, so a pending reconnect or watchdog cannot restart the attempt just
    // ended.
    platform::RunLoop::main().cancelPreviousPerformRequests(this);
    sendMessage(MRKORemoteCommandDisconnect);
    if (m_socket)
        m_socket->closeAfterSending();
    else
        stopCurrentService(); // nothing to close: an attempt still resolving ends here
}

void MRKOUDPController::disconnect()
{
    disconnectButtonAction();
}

void MRKOUDPController::finishSending()
{
    if (m_socket)
        m_socket->performBlock([] {});
}

void MRKOUDPController::endSocket()
{
    if (!m_socket)
        return;
    // The delegate is cleared before the socket goes, so its destruction reports nothing back
    // here.
    m_socket->synchronouslySetDelegate(nullptr);
    // Going away closes it and ends its thread; nothing it still had queued is delivered.
    m_socket.reset();
}

void MRKOUDPController::udpSocketDidCloseWithError(GCDAsyncUdpSocket *sock,
                                                   const std::optional<inkora::SocketError> &error)
{
    qCInfo(lcRemote).noquote() << "udpSocketDidClose:" << (error ? error->description : QStringLiteral("(null)"));
    // Only the current socket's close ends the session; a socket already replaced by a newer
    // request closes without effect.
    if (sock == m_socket.get())
        stopCurrentService();
}

void MRKOUDPController::stopCurrentService()
{
    // Stopping the pointer first ends an open stroke while the session's state is still intact.
    m_positionController->stopUpdates();
    m_isDeviceConnected = false;
    setStatus(QStringLiteral("No Device is Connected"), Qt::red);
    updateTableCellButton();
    m_resolution.reset();
    m_currentService.clear();
    m_currentAddresses.clear();
    endSocket();
    platform::NotificationCenter::defaultCenter().post(
        kMRKODidDisconnectWithDevice, nullptr,
        {{QStringLiteral("device"), m_serviceName.isEmpty() ? kUnknownDevice : m_serviceName}});
    allowDisplaySleep();
}

void MRKOUDPController::preventDisplaySleep()
{
    platform::ScreenSaverInhibitor *inhibitor = platform::services().screenSaverInhibitor.get();
    const std::optional<quint32> cookie =
        inhibitor ? inhibitor->inhibit(QStringLiteral("Inkora"), QStringLiteral("Inkora Remote is connected"))
                  : std::nullopt;
    // Without an inhibitor service or a cookie the display may sleep; m_preventSleep stays false
    // so allowDisplaySleep does nothing.
    if (!cookie) {
        qCWarning(lcRemote) << "preventDisplaySleep: the display may sleep while the remote is connected";
        return;
    }
    m_assertionID = *cookie;
    m_preventSleep = true;
}

void MRKOUDPController::allowDisplaySleep()
{
    if (!m_preventSleep)
        return;
    platform::ScreenSaverInhibitor *inhibitor = platform::services().screenSaverInhibitor.get();
    // If un-inhibiting fails the flag stays set, so a later call tries again.
    if (inhibitor && inhibitor->unInhibit(m_assertionID))
        m_preventSleep = false;
}
