#include "helper/AppDelegate.h"
#include "platform/Dispatch.h"
#include "platform/HelperLink.h"
#include "platform/Services.h"
#include "platform/linux/LinuxServices.h"
#include "platform/linux/SessionBus.h"

#include <QApplication>
#include <QTimer>

#include <memory>
#include <unistd.h>

int main(int argc, char *argv[])
{
    // Before Qt starts, whose own bus connection would wait for ever on a bus that does not answer.
    platform::SessionBus::prepare("InkoraHelper starts without it (it launches Inkora as it would without a bus) "
                                  "and serves on it once it answers");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("InkoraHelper"));
    QApplication::setApplicationVersion(QStringLiteral(INKORA_VERSION));
    QApplication::setQuitOnLastWindowClosed(false);
    platform::install(platform::makeLinuxServices());
    if (const QByteArray ms = qgetenv("INKORA_QUIT_AFTER_MS"); !ms.isEmpty())
        QTimer::singleShot(ms.toInt(), &app, &QApplication::quit);

    platform::SessionBus &bus = platform::SessionBus::shared();
    auto delegate =
        std::make_unique<helper::AppDelegate>(bus.connection(), QCoreApplication::applicationFilePath(), ::getuid());
    delegate->setStartedByMainProgram(
        QCoreApplication::arguments().contains(QString::fromLatin1(platform::helperlink::kStartedByMainArgument)));
    if (bus.isSilent()) {
        delegate->setBusComesLater(true);
        QObject::connect(&bus, &platform::SessionBus::cameUp, delegate.get(),
                         [&bus, d = delegate.get()] { d->takeUpBus(bus.connection()); });
    }
    platform::DispatchQueue::main().async([&delegate] { delegate->applicationDidFinishLaunching(); });
    const int status = QApplication::exec();
    // The services borrow the application's X connection: they go before it does, not at exit after it was freed
    // (their last flush would then lock a freed mutex and could hang the helper for good).
    delegate.reset();
    platform::shutDown();
    return status;
}
