#include "platform/linux/DBusSingleInstance.h"

#include "platform/AlertTurns.h"
#include "platform/Dispatch.h"
#include "platform/HelperLink.h"
#include "platform/OwnSaveFile.h"
#include "platform/PlatformLog.h"
#include "platform/PrivateFiles.h"
#include "platform/linux/SessionBus.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QStandardPaths>

#include <xcb/xcb.h>

#include <cstdlib>
#include <fcntl.h>
#include <string_view>
#include <sys/file.h>
#include <unistd.h>

namespace platform {

using namespace helperlink;

static_assert(std::string_view(kMainInterface) == "com.Inkora.Inkora");

namespace {

constexpr int kHandOverTimeout = 5000; // milliseconds; the running copy answers from its event loop
// The bus answers for itself; one too busy to answer this soon is taken for no bus, and the lock alone keeps this the
// one copy.
constexpr int kBusAnswerTimeout = 5000; // milliseconds
constexpr uint kDoNotQueue = 0x4;       // RequestName's flag
constexpr uint kPrimaryOwner = 1;       // RequestName's answers
constexpr uint kAlreadyOwner = 4;

QDBusMessage busMethod(const QString &method)
{
    return QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                          QStringLiteral("/org/freedesktop/DBus"),
                                          QStringLiteral("org.freedesktop.DBus"), method);
}
constexpr char kRunningSelection[] = "_INKORA_RUNNING_S0";

xcb_connection_t *x11Connection()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t runningSelection(xcb_connection_t *c)
{
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, std::uint16_t(sizeof kRunningSelection - 1), kRunningSelection), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

xcb_window_t selectionOwner(xcb_connection_t *c, xcb_atom_t selection)
{
    xcb_get_selection_owner_reply_t *reply =
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr);
    const xcb_window_t owner = reply ? reply->owner : xcb_window_t(XCB_WINDOW_NONE);
    std::free(reply);
    return owner;
}

} // namespace

void DBusInstanceListener::activate(const QStringList &arguments)
{
    if (!m_owner->activated(message(), arguments))
        sendErrorReply(QDBusError::AccessDenied, QStringLiteral("caller runs under another user"));
}

DBusSingleInstance::DBusSingleInstance() : DBusSingleInstance(SessionBus::shared().connection())
{
    connect(&SessionBus::shared(), &SessionBus::cameUp, this, [this] { takeUpBus(SessionBus::shared().connection()); });
}

DBusSingleInstance::DBusSingleInstance(const QDBusConnection &bus) : m_bus(bus), m_self(this)
{
    if (QCoreApplication *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &DBusSingleInstance::release);
}

DBusSingleInstance::~DBusSingleInstance()
{
    release();
    if (m_lockFd >= 0)
        ::close(m_lockFd);
    // The selection goes with its window.
    if (xcb_connection_t *c = m_markWindow ? x11Connection() : nullptr) {
        xcb_destroy_window(c, m_markWindow);
        xcb_flush(c);
    }
}

void DBusSingleInstance::release()
{
    m_handler = nullptr;
    // The bus lets the name go in its own time: the quit does not wait for its answer.
    if (m_claimed)
        (void)m_bus.send(busMethod(QStringLiteral("ReleaseName")) << QString::fromLatin1(kMainId));
    m_claimed = false;
    if (m_listener) {
        m_bus.unregisterObject(QString::fromLatin1(kMainObjectPath));
        // A call under way finishes before its object goes.
        m_listenerThread.quit();
        m_listenerThread.wait();
        m_listener.reset();
    }
}

bool DBusSingleInstance::claim()
{
    if (m_claimed)
        return true;
    // The lock counts with or without a bus: a copy started without one owns no name on the bus.
    if (!lockDisplay())
        return false;
    markDisplay();
    if (!m_bus.isConnected()) {
        if (!std::exchange(m_claimedByLockOnly, true) && !SessionBus::shared().isSilent())
            qCInfo(lcPlatform) << "SingleInstance: no session bus; a lock file keeps this the one copy on the display";
        return true;
    }
    return claimName();
}

void DBusSingleInstance::takeUpBus(const QDBusConnection &bus)
{
    if (!m_claimedByLockOnly || m_claimed || !bus.isConnected())
        return;
    m_claimedByLockOnly = false;
    m_bus = bus;
    if (!claimName())
        qCWarning(lcPlatform).noquote() << "SingleInstance: another copy owns" << kMainId
                                        << "on the session bus; this copy runs on by its lock";
}

bool DBusSingleInstance::claimName()
{
    // The object comes first, so that the name's owner can be called as soon as it has the name.
    m_listener = std::make_unique<DBusInstanceListener>(this);
    m_listenerThread.setObjectName(QStringLiteral("SingleInstance"));
    m_listenerThread.start();
    m_listener->moveToThread(&m_listenerThread);
    if (!m_bus.registerObject(QString::fromLatin1(kMainObjectPath), m_listener.get(),
                              QDBusConnection::ExportScriptableSlots)) {
        qCWarning(lcPlatform).noquote() << "SingleInstance: cannot export" << kMainObjectPath << ";"
                                        << m_bus.lastError().message() << "; a second start cannot hand over";
    }
    const QDBusReply<uint> reply =
        m_bus.call(busMethod(QStringLiteral("RequestName")) << QString::fromLatin1(kMainId) << kDoNotQueue,
                   QDBus::Block, kBusAnswerTimeout);
    if (reply.isValid() && (reply.value() == kPrimaryOwner || reply.value() == kAlreadyOwner)) {
        m_claimed = true;
        return true;
    }
    if (!reply.isValid()) {
        // The bus may still grant the name after we stopped waiting: the listener stays for a later start, and the
        // quit gives the name back whatever came of the request.
        m_claimed = true;
        qCWarning(lcPlatform).noquote() << "SingleInstance: cannot claim" << kMainId << ";" << reply.error().message()
                                        << "; running anyway, and listening in case the bus grants it later";
        return true;
    }
    release();
    return false;
}

bool DBusSingleInstance::lockDisplay()
{
    if (m_lockFd >= 0)
        return true;
    QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        folder = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QLatin1Char('/') +
                 QLatin1String(kMainId);
        // The program's cache folder, and the cache folder itself when there is none yet: the user's alone.
        (void)makePrivateFolder(folder);
    }
    QString display = qEnvironmentVariable("DISPLAY");
    display.replace(QLatin1Char('/'), QLatin1Char('_'));
    const QByteArray path =
        QFile::encodeName(folder + QStringLiteral("/%1%2.lock").arg(QLatin1String(kMainId), display));
    // A file of its own: a link there would have the lock made, or taken, on the file it leads to.
    (void)OwnSaveFile::setAsideUnlessFile(QFile::decodeName(path), "SingleInstance");
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0) {
        qCWarning(lcPlatform).noquote() << "SingleInstance: cannot open the lock file" << path << "; running anyway";
        return true;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    m_lockFd = fd;
    return true;
}

void DBusSingleInstance::markDisplay()
{
    xcb_connection_t *c = x11Connection();
    if (!c || m_markWindow)
        return;
    const xcb_atom_t selection = runningSelection(c);
    if (selection == XCB_ATOM_NONE || selectionOwner(c, selection) != XCB_WINDOW_NONE)
        return;
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t window = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_set_selection_owner(c, window, selection, XCB_CURRENT_TIME);
    xcb_flush(c);
    m_markWindow = window;
}

bool DBusSingleInstance::anotherCopyOnDisplay() const
{
    xcb_connection_t *c = x11Connection();
    if (!c)
        return false;
    const xcb_atom_t selection = runningSelection(c);
    const xcb_window_t owner =
        selection == XCB_ATOM_NONE ? xcb_window_t(XCB_WINDOW_NONE) : selectionOwner(c, selection);
    return owner != XCB_WINDOW_NONE && owner != m_markWindow;
}

bool DBusSingleInstance::handOver(const QStringList &arguments)
{
    // Without a bus the running copy cannot be reached; the caller says so.
    if (!m_bus.isConnected())
        return false;
    QDBusMessage call =
        QDBusMessage::createMethodCall(QString::fromLatin1(kMainId), QString::fromLatin1(kMainObjectPath),
                                       QString::fromLatin1(kMainInterface), QStringLiteral("activate"));
    call << arguments;
    const QDBusMessage reply = m_bus.call(call, QDBus::BlockWithGui, kHandOverTimeout);
    if (reply.type() == QDBusMessage::ErrorMessage) {
        qCWarning(lcPlatform).noquote() << "SingleInstance: the running copy did not take over;"
                                        << reply.errorMessage();
        return false;
    }
    return true;
}

bool DBusSingleInstance::activated(const QDBusMessage &message, const QStringList &arguments)
{
    if (!runsUnderOurUser(message.service()))
        return false;
    // The program comes forward from the main queue, after the call has been answered.
    // Never beside an alert: its loop may run while what the hand-over reaches is not ready for it.
    DispatchQueue::main().async([self = m_self, arguments] {
        AlertTurns::whenNoAlertIsUp([self, arguments] {
            if (self && self->m_handler)
                self->m_handler(arguments);
        });
    });
    return true;
}

bool DBusSingleInstance::runsUnderOurUser(const QString &peer) const
{
    // On the listener's thread, which the quit waits for.
    const QDBusReply<uint> uid =
        m_bus.call(busMethod(QStringLiteral("GetConnectionUnixUser")) << peer, QDBus::Block, kBusAnswerTimeout);
    if (!uid.isValid()) {
        qCWarning(lcPlatform).noquote() << "SingleInstance: cannot tell the user of caller" << peer << ";"
                                        << uid.error().message() << "; refused";
        return false;
    }
    if (uid.value() != ::getuid()) {
        qCWarning(lcPlatform).noquote() << "SingleInstance: caller" << peer << "runs under user" << uid.value()
                                        << "; refused";
        return false;
    }
    return true;
}

} // namespace platform
