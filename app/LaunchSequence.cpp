#include "app/LaunchSequence.h"

#include "app/AppDelegate.h"
#include "app/LaunchNotices.h"
#include "app/MRKOFrontmostApp.h"
#include "app/MRKOOne.h"
#include "app/MRKOPrevApp.h"
#include "app/MRKOXPCController.h"
#include "app/QuitOnSignal.h"
#include "app/QuitSafeAlerts.h"
#include "canvas/CanvasMove.h"
#include "canvas/MRKODraw.h"
#include "canvas/MRKOProxyDoc.h"
#include "canvas/MRKOScreensController.h"
#include "canvas/MRKOWindowController.h"
#include "foundation/AppFolders.h"
#include "foundation/InkoraLog.h"
#include "foundation/LeftSaveFiles.h"
#include "foundation/LiveSettings.h"
#include "foundation/MRKOUtils.h"
#include "foundation/SettingValues.h"
#include "objects/MRKOLowerThirdSettings.h"
#include "platform/Defaults.h"
#include "platform/Dispatch.h"
#include "platform/HelperLink.h"
#include "platform/Keys.h"
#include "platform/Popover.h"
#include "platform/RawInput.h"
#include "platform/Services.h"
#include "platform/UndoManager.h"
#include "platform/WindowSystem.h"
#include "platform/WorkUnderWay.h"
#include "remote/MRKOClicker.h"
#include "remote/MRKOUDPController.h"
#include "settings/MRKOPreferencesViewController.h"
#include "shortcuts/KQShortCutMonitor.h"
#include "snapshots/BinFileWork.h"
#include "snapshots/MRKOPersistentData.h"
#include "snapshots/MRKOPersistentTrash.h"
#include "snapshots/MRKOSnapshotManager.h"
#include "tools/KVPopover.h"
#include "tools/MRKOColorHueController.h"
#include "tools/MRKOToolColor.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QWindow>

#include <chrono>
#include <cstdint>

namespace {

// The launch completes once per process, whichever path gets there first.
bool s_launchCompleted = false;

// How long the quit waits for our own background work.
constexpr std::chrono::seconds kBackgroundWorkAtQuit{3};

// Turns the program's own modifier key presses into flags-changed events, passing every event on.
class LocalFlagsMonitor final : public QObject
{
public:
    explicit LocalFlagsMonitor(std::function<void(const platform::Event &)> handler) : m_handler(std::move(handler))
    {
        qApp->installEventFilter(this);
    }
    ~LocalFlagsMonitor() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
            return false;
        const auto *key = static_cast<const QKeyEvent *>(event);
        switch (key->key()) {
        case Qt::Key_Shift:
        case Qt::Key_Control:
        case Qt::Key_Alt:
        case Qt::Key_Meta:
        case Qt::Key_Super_L:
        case Qt::Key_Super_R:
        case Qt::Key_CapsLock:
        case Qt::Key_Menu:
            break;
        default:
            return false;
        }
        platform::Event flags;
        flags.type = platform::EventType::FlagsChanged;
        flags.modifierFlags = platform::modifierFlagsFromQt(key->modifiers());
        const auto handler = m_handler; // the handler may remove this monitor
        handler(flags);
        return false;
    }

private:
    std::function<void(const platform::Event &)> m_handler;
};

// Keeps a window-system monitor alive as a QObject, so both initial monitors are held alike.
class GlobalMonitorHolder final : public QObject
{
public:
    explicit GlobalMonitorHolder(std::unique_ptr<platform::RawInput::Monitor> monitor) : m_monitor(std::move(monitor))
    {}

private:
    std::unique_ptr<platform::RawInput::Monitor> m_monitor;
};

// Whatever began the quit (the quit command, a signal, a log-out, a lost display): Menu's grab holds every program's
// keyboard until our main thread reads the press, which it no longer does once the quit's writes run.
void letMenuGoForTheQuit(AppDelegate &app)
{
    app.removeFlagMonitorsIfNeeded();
}

// The main thread works on for as long as the environment asks, as a start does on a slow or busy machine: for tests
// of a signal that comes meanwhile.
void workOnForTests()
{
    const int ms = qEnvironmentVariableIntValue("INKORA_TEST_START_WORKS_MS");
    if (ms <= 0)
        return;
    QElapsedTimer working;
    working.start();
    volatile std::uint64_t sum = 0; // computed, never read: work the compiler keeps
    while (!working.hasExpired(ms)) {
        for (std::uint64_t i = 0; i < 100000; ++i)
            sum = sum + i * i;
    }
}

} // namespace

namespace inkora {

LaunchSequence::LaunchSequence(AppDelegate &app) : m_app(app) {}

LaunchSequence::~LaunchSequence() = default;

// ---------------------------------------------------------------------------------------------------------------
// Launch

void LaunchSequence::applicationDidFinishLaunching()
{
    if (m_didFinishLaunching)
        return;
    m_didFinishLaunching = true;
    const platform::WorkUnderWay step("applicationDidFinishLaunching");
    qCInfo(lcApp) << "applicationDidFinishLaunching:";
    workOnForTests();
    if (isStartedByHelper())
        qCInfo(lcApp) << "applicationDidFinishLaunching: started by Inkora Helper at log-in";
    if (!platform::services().windowSystem->hasCompositingManager())
        qCWarning(lcApp) << "applicationDidFinishLaunching: no compositing manager runs; the overlay will not be"
                            " transparent";
    if (MRKOUtils::disableFullLoadAtLaunch()) {
        makeInitialFlagMonitor();
        if (MRKOUtils::shouldEnterGhostModeAtLaunch()) {
            QPointer<AppDelegate> self(&m_app);
            platform::DispatchQueue::main().after(0.5, [self] {
                if (self)
                    self->prepareToLaunchIfNeeded();
            });
        }
    } else {
        m_app.makeStatusBarItem();
        m_app.loadUDPController();
        prepareToLaunchIfNeeded();
    }
    if (!showWelcomeWindowIfNeeded())
        setBecomeActiveAppNotifications();
    // Previews and half-written files a crashed run left behind go now; thumbnails an older version left open to
    // others are closed.
    inkora::AppFolders::removeLeftTempDirs();
    inkora::LeftSaveFiles::removeFromProgramsFolders();
    inkora::AppFolders::makeCachesPrivate();
    // Once the launch has run: what the last quit or reading the settings found.
    platform::DispatchQueue::main().async([] { inkora::LaunchNotices::presentAtLaunch(); });
    inkora::LaunchNotices::watchSettingsWrites();
}

void LaunchSequence::makeInitialFlagMonitor()
{
    m_app.makeStatusBarItem();
    setUpInitialMonitors();
    m_app.loadUDPController();
}

void LaunchSequence::setUpInitialMonitors()
{
    removeInitialMonitorsIfNeeded();
    QPointer<AppDelegate> self(&m_app);
    const auto handler = [self](const platform::Event &event) {
        if (self)
            self->initialHandleChangeFlag(event);
    };
    if (auto monitor =
            platform::services().rawInput->addMonitor(platform::eventMask(platform::EventType::FlagsChanged), handler))
        m_initialGlobalMonitor = std::make_unique<GlobalMonitorHolder>(std::move(monitor));
    m_initialLocalMonitor = std::make_unique<LocalFlagsMonitor>(handler);
}

void LaunchSequence::removeInitialMonitorsIfNeeded()
{
    // Called from inside a monitor's handler: the monitors go once the handler has returned.
    if (!m_initialGlobalMonitor && !m_initialLocalMonitor)
        return;
    auto monitors = std::make_shared<std::pair<std::unique_ptr<QObject>, std::unique_ptr<QObject>>>(
        std::move(m_initialGlobalMonitor), std::move(m_initialLocalMonitor));
    platform::DispatchQueue::main().async([monitors] { monitors->first.reset(), monitors->second.reset(); });
}

void LaunchSequence::initialHandleChangeFlag(const platform::Event &event)
{
    prepareToLaunchIfNeeded();
    if (!MRKOUtils::shouldEnterGhostModeAtLaunch())
        return;
    QPointer<AppDelegate> self(&m_app);
    platform::DispatchQueue::main().async([self, event] {
        if (!self)
            return;
        // The overlay comes up in ghost mode under a held modifier: it reacts as if the key went down now.
        if (MRKODraw *canvas = self->drawViewForMouseLocation())
            canvas->mouseEntered(event);
        self->handlePinnedFlagsChanged(event);
    });
}

void LaunchSequence::prepareToLaunchIfNeeded()
{
    finishAppLaunching();
    removeInitialMonitorsIfNeeded();
}

void LaunchSequence::forgetLaunchCompletion()
{
    s_launchCompleted = false;
}

void LaunchSequence::finishAppLaunching()
{
    if (s_launchCompleted)
        return;
    QPointer<AppDelegate> self(&m_app);
    platform::DispatchQueue::main().async([this, self] {
        if (!self || s_launchCompleted)
            return;
        const platform::WorkUnderWay step("finishAppLaunching");
        s_launchCompleted = true;
        m_launchCompleted = true;
        self->applicationWillFinishLaunchingINKRA();
        self->applicationDidFinishLaunchingINKRA();
        // The status item's press now opens its menu (the status item's own work).
        if (MRKOUtils::shouldEnterGhostModeAtLaunch())
            self->activateWithGhostMode();
        qCInfo(lcApp) << "finishAppLaunching";
    });
}

void LaunchSequence::applicationWillFinishLaunchingINKRA()
{
    m_app.updateAllSettings();
    (void)MRKOUtils::updatedFnShortcutsInGhostMode();
    (void)MRKOPrevApp::sharedPrevApp();
}

void LaunchSequence::applicationDidFinishLaunchingINKRA()
{
    platform::Defaults &defaults = MRKOUtils::userDefaults();
    m_app.m_overlay->clearWindowControllers();
    AppDelegate::undoManager().setLevelsOfUndo(
        int(std::max<qint64>(0, defaults.integerForKey(QStringLiteral("UndoSteps")))));
    m_app.registerCommonShortCuts();
    MRKOFrontmostApp::updateFrontmostApp();
    // Links to the helper, which registers it as the log-in item.
    (void)MRKOXPCController::sharedXPCController();
    MRKODraw::setHue(AppDelegate::savedHue());
    QPointer<AppDelegate> self(&m_app);
    m_app.m_toolColorFormatObserver = platform::NotificationCenter::defaultCenter().addObserver(
        kMRKOToolColorFormatChangedNotification, &MRKOToolColor::toolColor(), [self](const auto &) {
            if (self)
                self->toolColorFormatChanged();
        });
    inkora::LiveSettings &live = inkora::liveSettings();
    live.blackAndWhite = defaults.integerForKey(QStringLiteral("BlackAndWhite"));
    live.colorWheelSaturation = defaults.doubleForKey(QStringLiteral("ColorWheelSaturation"));
    live.colorWheelBrightness = defaults.doubleForKey(QStringLiteral("ColorWheelBrightness"));
    KVPopover::sharedPopover().setColor(MRKOToolColor::toolColor().color());
    (void)MRKOScreensController::sharedScreensController();
    (void)MRKOColorHueController::sharedHueController();
    (void)MRKOClicker::sharedClicker();
    // The drawings left at the last quit come back at the first showing.
    if (wantsToSaveAndLoad())
        MRKOSnapshotManager::sharedSnapshotManager().loadCanvasFromDocumentsIfNeeded();
    (void)MRKOPreferencesViewController::sharedController();
}

bool LaunchSequence::showWelcomeWindowIfNeeded()
{
    if (MRKOUtils::userDefaults().boolForKey(QStringLiteral("FirstTimeRun")))
        return false;
    QPointer<AppDelegate> self(&m_app);
    platform::DispatchQueue::main().after(0.5, [self] {
        if (self)
            self->showWelcomeWindow();
    });
    return true;
}

void LaunchSequence::showWelcomeWindow()
{
    // Its closing arms re-activation, unless the tour was chosen.
    m_welcome = std::make_unique<MRKOOne>();
    m_welcome->showWindow();
}

bool LaunchSequence::isStartedByHelper()
{
    return QCoreApplication::arguments().contains(QLatin1String(platform::helperlink::kStartedByHelperArgument));
}

// ---------------------------------------------------------------------------------------------------------------
// Re-activation

void LaunchSequence::setBecomeActiveAppNotifications()
{
    m_becomeActiveObserved = true;
    if (m_appStateObserver)
        return;
    m_appStateObserver = std::make_unique<QObject>();
    QObject::connect(
        qApp, &QGuiApplication::applicationStateChanged, m_appStateObserver.get(), [this](Qt::ApplicationState state) {
            if (state != Qt::ApplicationActive)
                return;
            // A menu of ours takes the keyboard as it opens: the user asked for the menu, not for the
            // overlay.
            if (QApplication::activePopupWidget())
                return;
            // The focus a window of ours asked for as it showed may arrive after it was hidden again: that
            // is no return of the user.
            const QWindow *focus = QGuiApplication::focusWindow();
            if (!focus || !focus->isVisible())
                return;
            // Nor is the focus a popover takes while the overlay is hidden (a phone's Connect offer
            // the user clicked): the overlay would cover the screen unasked, and the presenter's
            // shortcut at that moment would hide it again.
            if (platform::Popover::isPopoverWindow(focus))
                return;
            // Nor the click into a save panel or an alert left open as the overlay hid: the user
            // answers it, and the overlay would come back under the click. One that came up while
            // hidden (a document handed over) brings the overlay as the program comes forward.
            if (const QWidget *modal = QApplication::activeModalWidget();
                modal && (MRKOFrontmostApp::isSavePanelOpenedOverTheOverlay() || m_app.wasUpAsTheOverlayHid(modal)))
                return;
            if (m_becomeActiveObserved)
                inkoraAppBecomeActive();
            if (m_unhideObserved)
                inkoraAppDidUnhide();
        });
}

void LaunchSequence::removeBecomeActiveAppNotifications()
{
    m_becomeActiveObserved = false;
}

void LaunchSequence::setUnhideAppNotifications()
{
    // X11 has no hidden application: becoming active again after a hiding is the unhide.
    m_unhideObserved = true;
    if (!m_appStateObserver) {
        setBecomeActiveAppNotifications();
        m_becomeActiveObserved = false;
    }
}

void LaunchSequence::removeUnhideAppNotifications()
{
    m_unhideObserved = false;
}

void LaunchSequence::inkoraAppBecomeActive()
{
    if (!m_app.wasActiveAndShown()) {
        prepareToLaunchIfNeeded();
        QPointer<AppDelegate> self(&m_app);
        platform::DispatchQueue::main().after(0.1, [self] {
            if (self && !self->isActiveAndShown())
                self->runInkora(nullptr);
        });
    } else if (!m_app.isActiveAndShown()) {
        m_app.runInkora(nullptr);
    }
}

void LaunchSequence::inkoraAppDidUnhide()
{
    if (!m_app.isActiveAndShown())
        m_app.runInkora(nullptr);
}

// ---------------------------------------------------------------------------------------------------------------
// Drawings kept across quits

bool LaunchSequence::wantsToSaveAndLoad() const
{
    const platform::Defaults &defaults = MRKOUtils::userDefaults();
    return m_app.m_settings->saveBeforeQuit && defaults.integerForKey(QStringLiteral("DissolveModeKey")) == 1;
}

void LaunchSequence::updateProxyDocIfNeeded()
{
    // The document counts changes in both modes (the undo machinery reads it); whether the drawings are saved is
    // asked at autosave time.
    if (m_app.m_proxyDoc)
        return;
    QPointer<AppDelegate> self(&m_app);
    m_app.m_proxyDoc = std::make_unique<MRKOProxyDoc>(&AppDelegate::undoManager(), [self] {
        if (self)
            self->autosaveIfNeeded();
    });
}

void LaunchSequence::markProxyDocAsEditedIfNeeded()
{
    if (m_app.m_proxyDoc && !m_app.m_proxyDoc->hasUnautosavedChanges())
        m_app.m_proxyDoc->updateChangeCount(0);
}

void LaunchSequence::undoManagerDidSomeAction()
{
    if (m_app.m_proxyDoc)
        m_app.m_proxyDoc->updateAutoSaveTimer();
}

// ---------------------------------------------------------------------------------------------------------------
// Quit

LaunchSequence::TerminateReply LaunchSequence::applicationShouldTerminate()
{
    // Stores that were never opened have nothing to save.
    if (!MRKOSnapshotManager::isMade())
        return TerminateReply::Now;
    if (!MRKOPersistentData::sharedData().applicationShouldTerminate())
        return TerminateReply::Cancel;
    if (MRKOPersistentTrash::sharedTrash().applicationShouldTerminate())
        return TerminateReply::Now;
    MRKOPersistentData::sharedData().quitCancelled();
    return TerminateReply::Cancel;
}

void LaunchSequence::terminate()
{
    if (m_askingToQuit || inkora::QuitSafeAlerts::isQuitting())
        return;
    // The user asked: what the stores cannot save is asked now, and a cancel keeps the program and what it holds.
    m_askingToQuit = true;
    inkora::setQuitUnderWay(true);
    const TerminateReply reply = applicationShouldTerminate();
    m_askingToQuit = false;
    // A signal that came while a question was open has quit already.
    if (inkora::QuitSafeAlerts::isQuitting())
        return;
    if (reply == TerminateReply::Cancel) {
        inkora::setQuitUnderWay(false);
        return;
    }
    terminateWithoutAsking();
}

void LaunchSequence::terminateWithoutAsking()
{
    letMenuGoForTheQuit(m_app);
    // From here on whatever the stores find is told at the next start; the quit sequence saves them.
    inkora::setQuitBegun();
    inkora::QuitSafeAlerts::beginQuitting();
    // Not quit(): it first closes every window and gives up when one refuses, as a popover does, which left the
    // program running with its windows half closed. exit() also ends the event loop of a question still open.
    QCoreApplication::exit(0);
}

void LaunchSequence::applicationWillTerminate()
{
    if (m_didTerminate)
        return;
    m_didTerminate = true;
    letMenuGoForTheQuit(m_app);
    // A log-out or a lost display quits without the quit command.
    inkora::setQuitBegun();
    inkora::QuitSafeAlerts::beginQuitting();
    const platform::WorkUnderWay quit("applicationWillTerminate");
    qCInfo(lcApp) << "applicationWillTerminate:";
    // A drawing in the middle of a move goes back in place before the canvases are saved.
    const QList<MRKOWindowController *> controllers = m_app.windowControllersArray();
    if (!controllers.isEmpty())
        inkora::CanvasMove::cancelMultipleMoveIfNeeded();
    // Drawings held in memory after a display change count as much as those on the canvases.
    if (!controllers.isEmpty() ||
        (MRKOSnapshotManager::isMade() && !MRKOSnapshotManager::sharedSnapshotManager().backupSnapshots().empty()))
        MRKOSnapshotManager::saveCanvasToDocumentsIfNeededMainThread(true);
    if (!controllers.isEmpty()) {
        if (MRKOWindowController *active = m_app.activeWindowController())
            active->saveToolFrame();
        for (MRKOWindowController *controller : controllers) {
            if (MRKODraw *canvas = controller->drawView())
                canvas->saveSettingsIfNeeded();
        }
    }
    MRKOLowerThirdSettings::releaseSharedController();
    MRKOXPCController::disableLoginItemIfNeeded();
    m_app.unregisterApplicationShortCuts();
    m_app.unregisterCommonShortCuts();
    KQShortCutMonitor::defaultMonitor().removeHandlerBeforeQuit();
    // The phone hears that we leave.
    if (m_app.m_remote->isLoaded()) {
        MRKOUDPController::sharedController().disconnect();
        MRKOUDPController::sharedController().finishSending();
    }
    if (MRKOUtils::isTempDirExists())
        MRKOUtils::removeTempDir();
    if (m_app.cleanUpRecentlyDeletedOnQuit())
        MRKOSnapshotManager::sharedSnapshotManager().cleanUpTrashIfNeeded();
    // Shots whose files could not be written yet are kept where there is room, or the next start tells of them.
    if (MRKOSnapshotManager::isMade()) {
        MRKOPersistentData::sharedData().saveAtQuit();
        MRKOPersistentTrash::sharedTrash().saveAction();
    }
    // Our own background work gets a few seconds; the removals not done by then are listed and finished at the next
    // start, and the drawings still being written are written as the process ends.
    const auto deadline = std::chrono::steady_clock::now() + kBackgroundWorkAtQuit;
    inkora::BinFileWork::finishAtQuit(deadline);
    if (MRKOSnapshotManager::isMade() &&
        !MRKOSnapshotManager::sharedSnapshotManager().waitForBackupWritesUntil(deadline))
        qCWarning(lcApp) << "applicationWillTerminate: the drawings are still being written; the quit goes on";
    // Settings changes wait a moment before they are written; none may be lost by quitting.
    if (inkora::LaunchNotices::saveSettingsAtQuit())
        qCInfo(lcApp) << "applicationWillTerminate: settings saved";
    qCInfo(lcApp) << "applicationWillTerminate: done";
    inkora::setQuitWorkDone();
}

} // namespace inkora
