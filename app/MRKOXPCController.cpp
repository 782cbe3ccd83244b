/*
 * Keeps a single controller per run, made on first use and parented to the application object.
 * Construction registers the helper as a log-in item and then calls `linkToHelper`, which starts
 * the helper and connects to it. The connection is stored twice: `m_proxy` carries the one-way
 * requests, and `m_xpcServiceConnection` is cleared when the link is interrupted. When connecting
 * fails, a bus-arrival handler tries again for as long as no proxy exists. The static quit hook
 * removes the log-in item and stops the helper unless the user chose to run on start-up.
 */
#include "app/MRKOXPCController.h"

#include "foundation/InkoraLog.h"
#include "platform/Defaults.h"
#include "platform/Dispatch.h"
#include "platform/HelperLink.h"
#include "platform/Services.h"

#include <QCoreApplication>
#include <QPointer>

namespace {
// Set by the constructor and cleared only by the destructor of that same instance.
MRKOXPCController *s_shared = nullptr;
}

MRKOXPCController::MRKOXPCController() : QObject(QCoreApplication::instance())
{
    // Set before linking so that `sharedXPCController` can return the object its new-expression
    // just made.
    s_shared = this;
    setUpController();
}

MRKOXPCController::~MRKOXPCController()
{
    if (s_shared == this)
        s_shared = nullptr;
    // Closes the link along with the controller, for example under `resetShared`.
    if (m_xpcServiceConnection)
        m_xpcServiceConnection->invalidate();
}

MRKOXPCController *MRKOXPCController::sharedXPCController()
{
    // Owned by the application object, which outlives every caller.
    if (!s_shared)
        new MRKOXPCController; // sets s_shared
    return s_shared;
}

void MRKOXPCController::resetShared()
{
    // Deleting null does nothing; afterwards the next `sharedXPCController` builds a new
    // controller and connects again.
    delete s_shared; // clears s_shared
}

void MRKOXPCController::setUpController()
{
    QString error;
    // A failure is only logged; linking to the helper goes ahead either way.
    if (!platform::services().helperLink->setLoginItemEnabled(true, &error))
        qCWarning(lcApp).noquote() << "SMLoginItemSetEnabled Error:" << error;
    linkToHelper();
}

void MRKOXPCController::linkToHelper()
{
    platform::HelperLink &link = *platform::services().helperLink;
    QString error;
    // The log-in item starts the helper at the next log-in; its indicator is wanted in this session already.
    if (!link.startHelperIfNotRunning(&error))
        qCWarning(lcApp).noquote() << "setUpController: the helper cannot be started (" + error +
                                          "); tools are not announced on screen";

    // The handlers can outlive this object, so they reach it only through this guard.
    const QPointer<MRKOXPCController> weakSelf(this);
    const std::shared_ptr<platform::HelperConnection> connection = link.connectToHelper(&error);
    if (!connection) {
        qCWarning(lcApp).noquote() << "XPC Connection Error" << error;
        // A session bus that did not answer at the start may yet: the helper is started and reached then.
        link.setBusArrivalHandler([weakSelf] {
            // Retries only while no proxy exists, so an arrival after a successful link changes
            // nothing.
            if (weakSelf && !weakSelf->m_proxy)
                weakSelf->linkToHelper();
        });
        return;
    }
    setXpcServiceConnection(connection);
    // An interruption drops only `m_xpcServiceConnection`; the empty check keeps a repeated
    // interruption from invalidating twice.
    connection->setInterruptionHandler([weakSelf] {
        if (!weakSelf || !weakSelf->m_xpcServiceConnection)
            return;
        weakSelf->m_xpcServiceConnection->invalidate();
        weakSelf->setXpcServiceConnection(nullptr);
        qCWarning(lcApp) << "connection interrupted";
    });
    connection->setErrorHandler([](const QString &description) {
        qCWarning(lcApp).noquote() << "XPC Connection Main App Error" << description;
    });
    // Set last, after the handlers are in place; the bus-arrival retry reads this field to tell
    // whether linking has already succeeded.
    m_proxy = connection;
}

void MRKOXPCController::showToolForToolType(std::uint64_t toolType)
{
    // Without a proxy the request is dropped silently, and the same holds for the calls below.
    if (m_proxy)
        m_proxy->showToolForToolType(toolType);
}

void MRKOXPCController::showDissolveMode(std::uint64_t mode)
{
    if (m_proxy)
        m_proxy->showDissolveMode(mode);
}

void MRKOXPCController::killHelper()
{
    if (m_proxy)
        m_proxy->killApp();
}

std::shared_ptr<platform::HelperConnection> MRKOXPCController::xpcServiceConnection() const
{
    return m_xpcServiceConnection;
}

void MRKOXPCController::setXpcServiceConnection(std::shared_ptr<platform::HelperConnection> connection)
{
    m_xpcServiceConnection = std::move(connection);
}

void MRKOXPCController::disableLoginItemIfNeeded()
{
    // A value of 1 keeps both the log-in item and the running helper.
    if (platform::Defaults::standard().integerForKey(QStringLiteral("runOnStartupKey")) == 1)
        return;
    QString error;
    if (!platform::services().helperLink->setLoginItemEnabled(false, &error))
        qCWarning(lcApp).noquote() << "SMLoginItemSetEnabled Error:" << error;
    // No longer wanted: the helper this run started, or found, leaves with us.
    if (s_shared)
        s_shared->killHelper();
}
