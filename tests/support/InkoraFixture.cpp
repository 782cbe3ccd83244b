#include "tests/support/InkoraFixture.h"

#include "app/AppDelegate.h"
#include "app/MRKOPrevApp.h"
#include "app/MRKOQuickTour.h"
#include "app/MRKOXPCController.h"
#include "app/QuitOnSignal.h"
#include "app/QuitSafeAlerts.h"
#include "canvas/ActionCursor.h"
#include "canvas/MRKOLowpassFilter.h"
#include "canvas/MRKOScreensController.h"
#include "canvas/QuickArrowHead.h"
#include "foundation/AppFolders.h"
#include "foundation/LiveSettings.h"
#include "foundation/MRKOUtils.h"
#include "foundation/SharedUndo.h"
#include "platform/Defaults.h"
#include "platform/Dispatch.h"
#include "platform/EventQueue.h"
#include "platform/Services.h"
#include "platform/fake/FakeClock.h"
#include "remote/MRKOClicker.h"
#include "remote/MRKOPositionController.h"
#include "remote/MRKOUDPController.h"
#include "settings/MRKOPreferencesViewController.h"
#include "shortcuts/KQShortCutMonitor.h"
#include "shortcuts/MRKOSingleKeyActionController.h"
#include "snapshots/MRKOPersistentData.h"
#include "snapshots/MRKOSnapshot.h"
#include "snapshots/MRKOSnapshotAddedWindow.h"
#include "snapshots/MRKOSnapshotCache.h"
#include "snapshots/MRKOSnapshotManager.h"
#include "snapshots/MRKOSnapshotPanel.h"
#include "snapshots/MRKOSnapshotQuicklook.h"
#include "tools/KVPopover.h"
#include "tools/MRKOColorHueController.h"
#include "tools/MRKOToolColor.h"

#include <QCursor>
#include <QDir>

void InkoraFixture::SetUp()
{
    m_home = std::make_unique<QTemporaryDir>();
    ASSERT_TRUE(m_home->isValid());
    const QString h = m_home->path();
    for (const char *sub : {"config", "data", "cache", "tmp", "Documents", "runtime"})
        QDir(h).mkpath(QString::fromLatin1(sub));
    qputenv("HOME", h.toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (h + QStringLiteral("/config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", (h + QStringLiteral("/data")).toLocal8Bit());
    qputenv("XDG_CACHE_HOME", (h + QStringLiteral("/cache")).toLocal8Bit());
    qputenv("TMPDIR", (h + QStringLiteral("/tmp")).toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", (h + QStringLiteral("/runtime")).toLocal8Bit());
    qputenv("XDG_DOCUMENTS_DIR", (h + QStringLiteral("/Documents")).toLocal8Bit());
    resetProcessState();

    m_log = std::make_unique<LogCapture>();
    // The offscreen platform cannot raise windows nor make them translucent; showing the tool panel asks for both.
    for (const char *line :
         {"This plugin does not support raise()", "This plugin does not support setting window opacity"})
        m_log->expectWarning(QString::fromLatin1(line));
    platform::uninstall();
    ASSERT_TRUE(platform::install(platform::makeFakeServices(m_fakes)));
    platform::RunLoop::main().setAutoFire(false);
    // The pointer belongs to the display: a test that moved it would change which widget or drawing lies under it.
    // Each test starts where the first one of a process does.
    static const QPoint startingPointer = QCursor::pos();
    QCursor::setPos(startingPointer);
}

void InkoraFixture::resetProcessState()
{
    // What a process makes once, on first use, starts again in this home, as in a new process.
    platform::Defaults::resetStandard();
    inkora::AppFolders::forgetMadeFolders();
    MRKOXPCController::resetShared();
    MRKOPrevApp::resetShared();
    MRKOQuickTour::resetShared();
    MRKOScreensController::resetShared();
    MRKOPreferencesViewController::resetShared();
    KQShortCutMonitor::resetDefault();
    MRKOUtils::resetProcessState();
    MRKOSingleKeyActionController::resetShared();
    MRKOToolColor::resetShared();
    MRKOColorHueController::resetShared();
    KVPopover::resetShared();
    inkora::liveSettings() = inkora::LiveSettings();
    AppDelegate::forgetLaunchCompletion();
    inkora::resetSharedUndoManager();
    inkora::QuitSafeAlerts::forgetQuitting();
    inkora::setQuitUnderWay(false);
    MRKOUDPController::resetShared();
    MRKOPositionController::resetShared();
    MRKOClicker::resetShared();
    // The windows before the manager their views report to.
    MRKOSnapshotPanel::resetShared();
    MRKOSnapshotQuicklook::resetShared();
    MRKOSnapshotAddedWindow::resetShared();
    MRKOSnapshotManager::resetShared();
    MRKOSnapshot::forgetDisplayScale();
    inkora::ActionCursor::resetProcessState();
    inkora::QuickArrowHead::resetShared();
    MRKOLowpassFilter::resetShared();
    MRKOSnapshotCache::resetShared();
    MRKOPersistentData::resetShared();
    platform::EventQueue::shared().resetEvents();
    // Last, with the services still installed: a dropped block may hold what ends a test's monitor or window. Entries
    // left by the last test would fire at times of its clock, not this one's.
    platform::RunLoop::main().reset();
}

void InkoraFixture::TearDown()
{
    // Background work started by the test ends in it, in its home and with its warnings.
    platform::waitForGlobalQueue();
    const QStringList unexpected = m_log->unexpectedWarnings();
    EXPECT_TRUE(unexpected.isEmpty()) << "unexpected warnings:\n" << qPrintable(unexpected.join(QLatin1Char('\n')));
    m_log.reset();
    // The remote controller's socket has a thread of its own: it ends with the test, not while the process exits and
    // the queues it reports to are already gone.
    MRKOUDPController::resetShared();
}

InkoraFixture::~InkoraFixture()
{
    // The settings go with the test's home: written at the process's end, they would make the removed home again.
    platform::Defaults::resetStandard();
}

void InkoraFixture::drainMainQueue()
{
    platform::drainMainQueue();
}

void InkoraFixture::advance(double seconds)
{
    m_fakes.clock->advance(seconds);
    drainMainQueue();
}

void InkoraFixture::writeScheduledSettings()
{
    platform::Defaults &defaults = platform::Defaults::standard();
    if (defaults.hasScheduledWrite())
        (void)defaults.flush();
}
