/*
 * Starts an accessibility bus launcher on the given session bus, asks org.a11y.Bus for the
 * accessibility bus address, and connects to that bus under a name built from the address. Every
 * query goes through walk, which takes each unique connection whose process id matches as an
 * application root and lets collect descend the tree with GetChildren. An object counts only while
 * its state has the showing bit; one that is not showing, or whose state cannot be read, is
 * skipped together with its whole subtree. press reuses the walk with a visitor that runs action 0
 * on the first showing push button whose name matches.
 */
#include "tests/support/AccessibleTexts.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>
#include <QTest>

namespace {

constexpr char kAccessible[] = "org.a11y.atspi.Accessible";
constexpr char kRootPath[] = "/org/a11y/atspi/accessible/root";
// Index of the bit within the first 32-bit word of the state set that GetState returns.
constexpr int kStateShowing = 25; // bit of the state set
// Caps the recursion, so a tree with cycles or very deep nesting still ends.
constexpr int kMaxDepth = 40;
constexpr uint kRolePushButton = 43; // ATSPI_ROLE_PUSH_BUTTON

struct Reference
{
    QString service;
    QString path;
};

// Reads a reply holding an array of (service, object path) structures; an error reply or one with
// no arguments yields an empty list.
QList<Reference> references(const QDBusMessage &reply)
{
    QList<Reference> result;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return result;
    const QDBusArgument list = reply.arguments().first().value<QDBusArgument>();
    list.beginArray();
    while (!list.atEnd()) {
        Reference reference;
        QDBusObjectPath path;
        list.beginStructure();
        list >> reference.service >> path;
        list.endStructure();
        reference.path = path.path();
        result << reference;
    }
    list.endArray();
    return result;
}

} // namespace

AccessibleTexts::AccessibleTexts(const QString &sessionBusAddress)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), sessionBusAddress);
    m_launcher.setProcessEnvironment(environment);
    m_launcher.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The launcher gets the test's session bus address, so it registers org.a11y.Bus there.
    m_launcher.start(QStringLiteral("/usr/libexec/at-spi-bus-launcher"), {QStringLiteral("--launch-immediately")});
    // Without a started launcher, m_bus stays an unconnected default, isRunning is false and every
    // walk returns nothing.
    if (!m_launcher.waitForStarted(10000))
        return;
    // A separately named connection used only to look up the address, and dropped once the lookup
    // is done.
    QDBusConnection session = QDBusConnection::connectToBus(sessionBusAddress, QStringLiteral("a11y-session"));
    QString address;
    (void)QTest::qWaitFor(
        [&] {
            // Polls for up to 20 s, because the bus name may not be owned yet right after launch;
            // an invalid reply counts as no address yet.
            const QDBusReply<QString> reply = session.call(
                QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                               QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress")));
            address = reply.isValid() ? reply.value() : QString();
            return !address.isEmpty();
        },
        20000);
    QDBusConnection::disconnectFromBus(QStringLiteral("a11y-session"));
    if (address.isEmpty())
        return;
    // A connection name that contains the address gives each accessibility bus its own connection
    // name.
    m_name = QStringLiteral("a11y@") + address;
    m_bus = QDBusConnection::connectToBus(address, m_name);
}

AccessibleTexts::~AccessibleTexts()
{
    // m_name is empty when the constructor gave up early, so there is then no connection to drop.
    if (!m_name.isEmpty())
        QDBusConnection::disconnectFromBus(m_name);
    if (m_launcher.state() != QProcess::NotRunning) {
        m_launcher.terminate();
        // terminate asks the launcher to end; kill follows only if it has not ended within 10 s.
        if (!m_launcher.waitForFinished(10000))
            m_launcher.kill();
    }
}

void AccessibleTexts::prepareProgramEnvironment(QProcessEnvironment &environment)
{
    // Qt reads this variable to turn on its AT-SPI bridge even when no screen reader has asked for
    // it.
    environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
}

QStringList AccessibleTexts::showingTexts(qint64 pid)
{
    QStringList texts;
    walk(pid, texts, {});
    return texts;
}

bool AccessibleTexts::shows(qint64 pid, const QString &part)
{
    const QStringList texts = showingTexts(pid);
    for (const QString &text : texts) {
        if (text.contains(part))
            return true;
    }
    return false;
}

bool AccessibleTexts::press(qint64 pid, const QString &title)
{
    bool pressed = false;
    QStringList texts;
    // walk cannot stop early, so after the first press, and for objects with another name, the
    // visitor just returns.
    walk(pid, texts, [&](const QString &service, const QString &path, const QString &name) {
        if (pressed || name != title)
            return;
        const QDBusMessage role = call(service, path, QString::fromLatin1(kAccessible), QStringLiteral("GetRole"));
        // The role check keeps a label or window that has the same name as the button from being
        // acted on.
        if (role.type() != QDBusMessage::ReplyMessage || role.arguments().value(0).toUInt() != kRolePushButton)
            return;
        const QDBusMessage done =
            call(service, path, QStringLiteral("org.a11y.atspi.Action"), QStringLiteral("DoAction"), {0});
        // Action index 0 is the object's first action; the press counts only when the reply
        // carries true.
        pressed = done.type() == QDBusMessage::ReplyMessage && done.arguments().value(0).toBool();
    });
    return pressed;
}

void AccessibleTexts::walk(qint64 pid, QStringList &texts, const Visit &visit)
{
    if (!m_bus.isConnected() || !m_bus.interface())
        return;
    const QStringList names = m_bus.interface()->registeredServiceNames().value();
    for (const QString &service : names) {
        // Only unique names, which start with ':', are considered, so each connection is examined
        // once and not again under a well-known alias.
        if (!service.startsWith(QLatin1Char(':')))
            continue;
        const QDBusReply<uint> owner = m_bus.interface()->servicePid(service);
        if (owner.isValid() && qint64(owner.value()) == pid)
            collect(service, QString::fromLatin1(kRootPath), texts, visit, 0);
    }
}

QDBusMessage AccessibleTexts::call(const QString &service, const QString &path, const QString &interface,
                                   const QString &method, const QVariantList &arguments)
{
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(arguments);
    // A blocking call with a 5 s timeout; a process that does not answer yields an error reply,
    // which callers treat as absent.
    return m_bus.call(message, QDBus::Block, 5000);
}

void AccessibleTexts::collect(const QString &service, const QString &path, QStringList &texts, const Visit &visit,
                              int depth)
{
    if (depth > kMaxDepth)
        return;
    // Depth 0 is the application root: it contributes no texts and is not visited, and only its
    // children are descended.
    if (depth > 0) {
        // The application object itself has no state; windows and widgets say whether they show.
        const QDBusMessage state = call(service, path, QString::fromLatin1(kAccessible), QStringLiteral("GetState"));
        if (state.type() != QDBusMessage::ReplyMessage || state.arguments().isEmpty())
            return;
        QList<uint> words;
        const QDBusArgument list = state.arguments().first().value<QDBusArgument>();
        list >> words;
        // For example, a first word with 1 << 25 set passes. An empty state, or one without that
        // bit, hides the object and its subtree.
        if (words.isEmpty() || !(words.first() & (1u << kStateShowing)))
            return;
        QString name;
        for (const char *property : {"Name", "Description"}) {
            const QDBusMessage reply =
                call(service, path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                     {QString::fromLatin1(kAccessible), QString::fromLatin1(property)});
            if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
                continue;
            const QString text = reply.arguments().first().value<QDBusVariant>().variant().toString();
            if (!text.isEmpty())
                texts << text;
            // The name is passed to the visitor even when it is empty, whereas empty texts are not
            // collected.
            if (qstrcmp(property, "Name") == 0)
                name = text;
        }
        if (visit)
            visit(service, path, name);
    }
    // A failed GetChildren reply parses as an empty list, which ends this branch.
    const QDBusMessage children = call(service, path, QString::fromLatin1(kAccessible), QStringLiteral("GetChildren"));
    for (const Reference &child : references(children))
        collect(child.service, child.path, texts, visit, depth + 1);
}
