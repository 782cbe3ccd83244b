/*
 * Keeps one controller for the process that watches display-arrangement notices and turns each
 * burst of them into a single overlay rebuild. It also orders the display list so that the stored
 * preferred display comes first. A notice goes to performChangeScreenParameters, which requeues
 * didChangeScreenParameters on the main run loop after kSettleDelay. Freeze mode tears the windows
 * down instead, after backing up the snapshots.
 */
#include "canvas/MRKOScreensController.h"

#include "canvas/CanvasShell.h"
#include "canvas/SnapshotPanelLink.h"
#include "foundation/InkoraLog.h"
#include "foundation/MRKOUtils.h"
#include "platform/Defaults.h"
#include "platform/Dispatch.h"
#include "platform/Services.h"
#include "snapshots/MRKOSnapshotManager.h"

#include <atomic>
#include <utility>

namespace {

// Atomic, so a read on any thread sees a whole value; it holds whatever updatePreferedScreenIndex
// last loaded.
std::atomic<qint64> s_preferedScreenIndex = 0;

// The name under which the delayed rebuild is queued on the main run loop.
const QString kRebuildRequest = QStringLiteral("didChangeScreenParameters");

MRKOScreensController *s_shared = nullptr; // main thread only

} // namespace

MRKOScreensController &MRKOScreensController::sharedScreensController()
{
    // Lives for the process: it observes the display changes.
    if (!s_shared)
        s_shared = new MRKOScreensController;
    return *s_shared;
}

void MRKOScreensController::resetShared()
{
    // The pointer is cleared as the old instance is deleted, so the next sharedScreensController
    // call builds a fresh one.
    delete std::exchange(s_shared, nullptr);
}

MRKOScreensController::MRKOScreensController()
{
    // The token is kept in m_observer, so the subscription ends with the controller that the
    // lambda captures.
    m_observer = platform::NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(platform::kScreenParametersDidChangeNotification), nullptr,
        [this](const platform::Notification &) { performChangeScreenParameters(); });
    updatePreferedScreenIndex();
}

MRKOScreensController::~MRKOScreensController()
{
    // Drops a rebuild still queued with this object as target, since its block would run on a
    // deleted controller.
    platform::RunLoop::main().cancelPreviousPerformRequests(this);
}

QList<platform::ScreenInfo> MRKOScreensController::screens()
{
    QList<platform::ScreenInfo> list = platform::services().screens->screens();
    // Loaded once, so the bound check and the move use the same value. For example, displays A, B,
    // C with index 2 become C, A, B, while index 0, a negative index or 3 leaves them unchanged.
    const qint64 preferred = s_preferedScreenIndex.load();
    // A stored index beyond the displays (one was unplugged) falls back to the system order; the key stays.
    if (preferred > 0 && preferred < list.size())
        list.move(int(preferred), 0);
    return list;
}

void MRKOScreensController::updatePreferedScreenIndex()
{
    // An index of 0, or any index outside the current display list, leaves screens() in the system
    // order.
    s_preferedScreenIndex = MRKOUtils::userDefaults().integerForKey(QStringLiteral("PreferedScreenIndex"));
}

qint64 MRKOScreensController::preferedScreenIndex()
{
    return s_preferedScreenIndex.load();
}

void MRKOScreensController::forceReactivate()
{
    // Skips the settle delay; a delayed rebuild that is already queued still runs later.
    sharedScreensController().didChangeScreenParameters();
}

void MRKOScreensController::performChangesInFreezeModeNeedActivate(bool activate)
{
    inkora::CanvasShell &shell = inkora::canvasShell();
    // Returns before touching snapshots or windows when the shell has no application delegate.
    if (!shell.hasApplicationDelegate())
        return;
    // The drawings wait in memory and come back on the new canvases at the next showing.
    MRKOSnapshotManager::sharedSnapshotManager().createSnapshotsBackupIfNeeded();
    shell.forceRemoveAllWindowControllers();
    if (activate) {
        // The shown flag is cleared before activation, so the overlay counts as not shown when it
        // is activated again.
        shell.setIsShownToNO();
        shell.activateInkora();
    }
}

void MRKOScreensController::performChangeScreenParameters()
{
    platform::RunLoop &loop = platform::RunLoop::main();
    // Cancel, then requeue: notices arriving 0.3 s apart yield one rebuild 1.0 s after the last of
    // them.
    loop.cancelPreviousPerformRequests(this);
    loop.performAfterDelay(this, kRebuildRequest, kSettleDelay, [this] { didChangeScreenParameters(); });
}

void MRKOScreensController::validateScreensEquality()
{
    // Nothing is rebuilt while the shell reports that no window needs removing.
    if (!inkora::canvasShell().shouldRemoveAllWindowsToPerformScreenChanges())
        return;
    qCInfo(lcCanvas).noquote() << "Screen frame origins are not equal in some windows. Force Remove All Windows To "
                                  "Perform Screen Changes.";
    // Rebuilds at once without cancelling any delayed rebuild that is still pending.
    didChangeScreenParameters();
}

void MRKOScreensController::didChangeScreenParameters()
{
    qCInfo(lcCanvas) << "DidChangeScreenParameters:";
    // The snapshot panel keeps to the bottom of the new first display.
    inkora::snapshotPanelDidChangeScreenParameters();
    inkora::canvasShell().didChangeScreenParameters();
}
