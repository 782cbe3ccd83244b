/*
 * Runs the helper process on the session bus. At start-up it checks whether the main program
 * already owns its bus name and launches it if not. It then watches for a quit notification and
 * for the bus ending, and registers its own object and name so that callers can reach it. Settings
 * made through setStartedByMainProgram and setBusComesLater must precede
 * applicationDidFinishLaunching. When the bus comes later, takeUpBus supplies it, and the
 * observing and serving then happen in whichever of the two calls runs second. Every incoming call
 * and quit notification is checked against the user id given at construction.
 */
#include "helper/AppDelegate.h"

#include "helper/HelperAdaptor.h"
#include "helper/HelperLog.h"
#include "helper/MRKOShowController.h"
#include "platform/Dispatch.h"
#include "platform/HelperLink.h"
#include "platform/ProgramLayout.h"
#include "platform/Services.h"
#include "platform/SystemLog.h"
#include "platform/linux/SessionBus.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include <utility>

namespace helper {

using namespace platform::helperlink;

AppDelegate::AppDelegate(const QDBusConnection &bus, const QString &ownExecutable, uint userId, QObject *parent)
    : QObject(parent), m_bus(bus), m_ownExecutable(ownExecutable), m_userId(userId)
{}

AppDelegate::~AppDelegate()
{
    // Stops the quit notification reaching a deleted object. The name and object are released only
    // if installListener succeeded.
    m_bus.disconnect(QString(), QString::fromLatin1(kNotificationPath), QString::fromLatin1(kNotificationInterface),
                     QString::fromLatin1(kTerminateHelperNotification), this,
                     SLOT(terminateNotification(QDBusMessage)));
    if (m_listening) {
        m_bus.unregisterObject(QString::fromLatin1(kHelperObjectPath));
        m_bus.unregisterService(QString::fromLatin1(kHelperId));
    }
}

void AppDelegate::applicationDidFinishLaunching()
{
    // Checked before anything is registered, so the helper's own name cannot be mistaken for the
    // main program's. A disconnected bus reads as "not running".
    const bool running = isMainApplicationRunning();
    // Observed whether or not the main program runs: it may quit us later.
    if (!m_busComesLater)
        observeBus();
    // A helper started by the main program never launches a second copy, whatever the bus reports.
    if (!running && !m_startedByMain)
        launchMainApplication();
    m_launched = true;
    if (!m_busComesLater)
        serveOrQuit();
}

void AppDelegate::takeUpBus(const QDBusConnection &bus)
{
    // Acts only once, and only after setBusComesLater(true); any later call, or a call without
    // that setting, changes nothing.
    if (!std::exchange(m_busComesLater, false))
        return;
    // Before start-up this only stores the bus. Since the flag is now cleared,
    // applicationDidFinishLaunching observes and serves on it itself.
    m_bus = bus;
    // Before start-up, that runs as with any bus.
    if (!m_launched)
        return;
    observeBus();
    serveOrQuit();
}

void AppDelegate::observeBus()
{
    // A failed watch is only logged: the helper still serves, but it cannot then be told to quit
    // by notification.
    if (!m_bus.connect(QString(), QString::fromLatin1(kNotificationPath), QString::fromLatin1(kNotificationInterface),
                       QString::fromLatin1(kTerminateHelperNotification), this,
                       SLOT(terminateNotification(QDBusMessage))))
        qCWarning(lcHelper) << "applicationDidFinishLaunching: cannot observe the quit notification;"
                            << m_bus.lastError().message();
    // The bus library tells its own connection when the bus goes away, as a signal from no sender.
    m_bus.connect(QString(), QStringLiteral("/org/freedesktop/DBus/Local"),
                  QStringLiteral("org.freedesktop.DBus.Local"), QStringLiteral("Disconnected"), this,
                  SLOT(busDisconnected()));
}

void AppDelegate::serveOrQuit()
{
    // A helper nobody can reach (no bus, or another helper serves) has nothing left to do.
    if (!installListener()) {
        qCInfo(lcHelper) << "applicationDidFinishLaunching: the helper cannot serve; it quits";
        killApp();
    }
}

void AppDelegate::busDisconnected()
{
    qCInfo(lcHelper) << "busDisconnected: the session bus went away; the helper quits";
    killApp();
}

bool AppDelegate::installListener()
{
    // Unregistering and re-registering on a dead connection would fail anyway, so this gives up
    // early.
    if (!m_bus.isConnected()) {
        qCWarning(lcHelper) << "installListener: no session bus; the helper cannot be reached";
        return false;
    }
    // Calling this again first drops the earlier registration, so the object path and name are
    // never registered twice.
    if (m_listening) {
        m_bus.unregisterObject(QString::fromLatin1(kHelperObjectPath));
        m_bus.unregisterService(QString::fromLatin1(kHelperId));
        m_listening = false;
    }
    // The adaptor is made once and kept as a child. registerObject with ExportAdaptors publishes
    // it in place of this object's own slots.
    if (!m_listener)
        m_listener = new HelperAdaptor(this); // child
    if (!m_bus.registerObject(QString::fromLatin1(kHelperObjectPath), this, QDBusConnection::ExportAdaptors)) {
        qCWarning(lcHelper) << "installListener: cannot export the helper object;" << m_bus.lastError().message();
        return false;
    }
    // If another process holds the name, the object export is undone so that nothing is left
    // half-registered.
    if (!m_bus.registerService(QString::fromLatin1(kHelperId))) {
        qCWarning(lcHelper) << "installListener: the name" << kHelperId << "is taken;" << m_bus.lastError().message();
        m_bus.unregisterObject(QString::fromLatin1(kHelperObjectPath));
        return false;
    }
    m_listening = true;
    return true;
}

bool AppDelegate::listenerShouldAcceptNewConnection(const QDBusMessage &message)
{
    // A refused caller leaves m_proxy unchanged.
    if (!runsUnderOurUser(message.service()))
        return false;
    m_proxy = message.service();
    return true;
}

bool AppDelegate::runsUnderOurUser(const QString &peer) const
{
    // Without a bus interface, the default reply is invalid, so the caller is refused as if its
    // user could not be found.
    const QDBusReply<uint> uid = m_bus.interface() ? m_bus.interface()->serviceUid(peer) : QDBusReply<uint>();
    if (!uid.isValid()) {
        qCWarning(lcHelper).noquote() << "runsUnderOurUser: cannot tell the user of caller" << peer
                                      << "(" + uid.error().message() + "); refused";
        return false;
    }
    if (uid.value() != m_userId) {
        qCWarning(lcHelper).noquote() << "runsUnderOurUser: caller" << peer << "runs under user" << uid.value() << "not"
                                      << m_userId << "; refused";
        return false;
    }
    return true;
}

void AppDelegate::killApp()
{
    QCoreApplication::quit();
}

void AppDelegate::showToolForToolType(std::uint64_t toolType)
{
    // The call only captures the value and posts work to the main queue, so the indicator is
    // touched only on the main thread whichever thread the bus call arrives on.
    platform::DispatchQueue::main().async(
        [toolType] { MRKOShowController::sharedShow()->showToolForToolType(toolType); });
}

void AppDelegate::showDissolveMode(std::uint64_t mode)
{
    platform::DispatchQueue::main().async([mode] { MRKOShowController::sharedShow()->showDissolveMode(mode); });
}

void AppDelegate::getVersionWithReply(const std::function<void(const QString &)> &reply) const
{
    QString version = QCoreApplication::applicationVersion();
    // An unset application version shows as "(null)", so the reply always has text after the
    // colon.
    if (version.isEmpty())
        version = QStringLiteral("(null)");
    reply(QStringLiteral("Inkora Helper Version: %1").arg(version));
}

QString AppDelegate::mainApplicationPath(const QString &helperExecutable)
{
    return platform::ProgramLayout::ofHelper(helperExecutable).mainApplication;
}

void AppDelegate::terminateNotification(const QDBusMessage &message)
{
    const QVariantList arguments = message.arguments();
    // Only a notification whose first argument is the main program's id applies; other posts on
    // the same signal are ignored.
    if (arguments.isEmpty() || arguments.first().toString() != QString::fromLatin1(kMainId))
        return;
    // A bus that admits other users carries their signals too. A poster already gone cannot be asked: it is
    // refused, as a caller gone is.
    if (runsUnderOurUser(message.service()))
        killApp();
}

bool AppDelegate::isMainApplicationRunning() const
{
    // A failed name query yields false here, the same as "not running".
    return m_bus.isConnected() && m_bus.interface() &&
           m_bus.interface()->isServiceRegistered(QString::fromLatin1(kMainId)).value();
}

void AppDelegate::launchMainApplication()
{
    const QString path = mainApplicationPath(m_ownExecutable);
    platform::services().systemLog->notice(QStringLiteral("Launch Inkora at login"));
    // A bundle folder is opened through its executable; anything else is started as it is.
    const QString program = QFileInfo(path).isDir() ? platform::executableForBundle(path) : path;
    QProcess launch;
    launch.setProgram(program);
    // The argument tells the started program that the helper launched it.
    launch.setArguments({QString::fromLatin1(platform::helperlink::kStartedByHelperArgument)});
    // The bus as found, also while it is hidden from us for not answering: the program asks it by itself.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The child gets the bus address the helper itself found, even when the inherited environment
    // lacks it or differs.
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString::fromUtf8(platform::SessionBus::address()));
    launch.setProcessEnvironment(environment);
    // X11 has no activation to ask about at launch: a started program counts as launched.
    const bool started = launch.startDetached();
    // startDetached does not wait for the child, so 1 means only that the process was started.
    platform::services().systemLog->notice(
        QStringLiteral("Inkora Launched using Helper. isActive - %1").arg(started ? 1 : 0));
}

} // namespace helper
