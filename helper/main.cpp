#include "helper/AppDelegate.h"
#include "platform/Dispatch.h"
#include "platform/HelperLink.h"
#include "platform/Services.h"
#include "platform/linux/LinuxServices.h"

#include <QApplication>
#include <QDBusConnection>
#include <QTimer>

#include <memory>
#include <unistd.h>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("InkoraHelper"));
    QApplication::setApplicationVersion(QStringLiteral(INKORA_VERSION));
    QApplication::setQuitOnLastWindowClosed(false);
    platform::install(platform::makeLinuxServices());
    if (const QByteArray ms = qgetenv("INKORA_QUIT_AFTER_MS"); !ms.isEmpty())
        QTimer::singleShot(ms.toInt(), &app, &QApplication::quit);

    auto delegate = std::make_unique<helper::AppDelegate>(QDBusConnection::sessionBus(),
                                                          QCoreApplication::applicationFilePath(), ::getuid());
    delegate->setStartedByMainProgram(
        QCoreApplication::arguments().contains(QString::fromLatin1(platform::helperlink::kStartedByMainArgument)));
    platform::DispatchQueue::main().async([&delegate] { delegate->applicationDidFinishLaunching(); });
    const int status = QApplication::exec();
    // The services borrow the application's X connection: they go before it does, not at exit after it was freed
    // (their last flush would then lock a freed mutex and could hang the helper for good).
    delegate.reset();
    platform::shutDown();
    return status;
}
