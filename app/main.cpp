#include "app/AppDelegate.h"
#include "app/DisplayLoss.h"
#include "app/QuitOnSignal.h"
#include "app/QuitSafeAlerts.h"
#include "canvas/MRKOScreensController.h"
#include "foundation/InkoraLog.h"
#include "foundation/MRKOUtils.h"
#include "platform/Dispatch.h"
#include "platform/Services.h"
#include "platform/SingleInstance.h"
#include "platform/TrashMover.h"
#include "platform/WorkUnderWay.h"
#include "platform/linux/DBusSingleInstance.h"
#include "platform/linux/LinuxServices.h"
#include "platform/linux/SessionBus.h"
#include "snapshots/MRKOSnapshotDoc.h"

#include <QApplication>
#include <QDir>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <unistd.h>

namespace {
/// How long the process's end waits for the work in the background, once the quit has done its own.
constexpr std::chrono::seconds kBackgroundWorkEndsWithin{3};
} // namespace

int main(int argc, char *argv[])
{
    // A child of the program's own that moves files into a trash that may stop answering; nothing else starts.
    if (const int moved = platform::TrashMover::runIfAsked(argc, argv); moved >= 0)
        return moved;
    // Needs no display: an installed copy can be asked what it is from anywhere.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("Inkora %s\n", qPrintable(MRKOUtils::appVersion()));
        return 0;
    }
    // Before Qt starts, which would abort with a generic message without a display, or launch a bus daemon of its
    // own without a bus address.
    if (const QString problem = platform::x11DisplayProblem(); !problem.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(problem));
        return 1;
    }
    // Before Qt starts, whose own bus connection would wait for ever on a bus that does not answer.
    platform::SessionBus::prepare("Inkora starts without it (a lock file keeps it the one copy, no helper, no tray "
                                  "host on the bus) and takes it up once it answers");

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Inkora"));
    QApplication::setOrganizationDomain(QStringLiteral("com.Inkora"));
    QApplication::setQuitOnLastWindowClosed(false);
    // One copy per session: a later start hands its arguments to the running copy, which comes forward. The claim
    // comes before the other services, so that a start that ends at once probes no audio, tray host or input.
    auto instance = std::make_unique<platform::DBusSingleInstance>();
    // Documents go over as absolute paths: the running copy has a working directory of its own.
    const QStringList documents =
        MRKOSnapshotDoc::documentPathsFromArguments(QCoreApplication::arguments().mid(1), QDir::currentPath());
    if (!instance->claim()) {
        const bool handedOver = instance->handOver(documents);
        if (!handedOver)
            qCWarning(lcApp) << "main: Inkora runs already but could not be asked to come forward; this start ends";
        instance.reset();
        platform::shutDown();
        return handedOver ? 0 : 1;
    }
    platform::SingleInstance &claimed = *instance;
    platform::install(platform::makeLinuxServices(std::move(instance)));
    // No dialog may hold a quit up, whichever way it comes.
    inkora::QuitSafeAlerts::install();

    auto delegate = std::make_unique<AppDelegate>();
    // Before anything reads a setting.
    delegate->prepareUserDefaults();
    claimed.setActivationHandler([d = delegate.get()](const QStringList &arguments) {
        const QStringList handed = MRKOSnapshotDoc::documentPathsFromArguments(arguments, QDir::rootPath());
        if (handed.isEmpty())
            d->inkoraAppBecomeActive();
        for (const QString &path : handed)
            (void)MRKOSnapshotDoc::openDocumentAtPath(path);
    });
    QObject::connect(&app, &QCoreApplication::aboutToQuit, delegate.get(), &AppDelegate::applicationWillTerminate);
    // Nobody may be there to answer a question at a signal, as when the session ends.
    inkora::quitOnTerminationSignals([d = delegate.get()] { d->terminateWithoutAsking(); });
    inkora::endCleanlyWhenTheDisplayIsLost([d = delegate.get()] {
        inkora::setQuitBegun(1); // the status the loss ends with
        d->applicationWillTerminate();
    });
    // The launch completes once the event loop runs.
    QTimer::singleShot(0, delegate.get(), [d = delegate.get(), documents] {
        d->applicationDidFinishLaunching();
        // From now on display changes rebuild the overlay.
        (void)MRKOScreensController::sharedScreensController();
        for (const QString &path : documents)
            (void)MRKOSnapshotDoc::openDocumentAtPath(path);
    });

    // Quits cleanly after a given time when asked to, for smoke tests.
    if (const QByteArray ms = qgetenv("INKORA_QUIT_AFTER_MS"); !ms.isEmpty())
        QTimer::singleShot(ms.toInt(), delegate.get(), &AppDelegate::terminateWithoutAsking);
    const int status = QApplication::exec();
    // However the loop ended, from here on the process ends within the watch's bound once nothing moves.
    inkora::setQuitBegun(status);
    {
        // Everything that talks to the bus or the X server goes while both connections still work.
        const platform::WorkUnderWay ending("main", QStringLiteral("ending the services"));
        delegate.reset();
        platform::shutDown();
    }
    {
        // The application's end waits for the work in the background, which may be writing to a disk that does not
        // answer: the process ends without it once the quit's time is up.
        const platform::WorkUnderWay waiting("main", QStringLiteral("waiting for the work in the background"));
        if (!platform::waitForGlobalQueueUntil(std::chrono::steady_clock::now() + kBackgroundWorkEndsWithin)) {
            qCWarning(lcApp) << "main: work in the background is still under way; the program ends without it";
            std::fflush(nullptr);
            ::_exit(status);
        }
    }
    return status;
}
