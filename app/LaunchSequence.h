#pragma once

#include <QObject>

#include <memory>

class AppDelegate;
class MRKOOne;
namespace platform {
struct Event;
}

namespace inkora {

/// The launch (at once, or postponed until the first modifier change or press of the status item), the welcome
/// window, the return of the user to a hidden overlay, the document that counts changes for autosave, and the quit.
/// Works on its delegate through a reference.
class LaunchSequence final
{
public:
    /// What the quit sequence answers before it runs.
    enum class TerminateReply { Cancel, Now };

    explicit LaunchSequence(AppDelegate &app);
    ~LaunchSequence();
    LaunchSequence(const LaunchSequence &) = delete;
    LaunchSequence &operator=(const LaunchSequence &) = delete;

    /// The launch's completion, run once: links to the helper (which registers it as the log-in item). The overlay
    /// windows are built later, at the first activation.
    void applicationDidFinishLaunching();
    void makeInitialFlagMonitor();
    void setUpInitialMonitors();
    void removeInitialMonitorsIfNeeded();
    void initialHandleChangeFlag(const platform::Event &event);
    void prepareToLaunchIfNeeded();
    /// The next delegate's launch completes again, as in a new process; for test fixtures.
    static void forgetLaunchCompletion();
    void finishAppLaunching();
    void applicationWillFinishLaunchingINKRA();
    void applicationDidFinishLaunchingINKRA();
    [[nodiscard]] bool showWelcomeWindowIfNeeded();
    void showWelcomeWindow();
    /// Whether Inkora Helper started this process, as it does at log-in.
    [[nodiscard]] static bool isStartedByHelper();
    void setBecomeActiveAppNotifications();
    void removeBecomeActiveAppNotifications();
    void setUnhideAppNotifications();
    void removeUnhideAppNotifications();
    void inkoraAppBecomeActive();
    void inkoraAppDidUnhide();
    [[nodiscard]] bool wantsToSaveAndLoad() const;
    void updateProxyDocIfNeeded();
    void markProxyDocAsEditedIfNeeded();
    void undoManagerDidSomeAction();
    [[nodiscard]] TerminateReply applicationShouldTerminate();
    /// The quit the user asked for (the quit command, the status menu, the phone): asks what the stores need asked,
    /// and unless the user cancels, quits through the event loop's end, where the quit sequence runs. Nothing while a
    /// question of an earlier one is open or the quit has begun.
    void terminate();
    /// A quit nobody may be there to answer (a termination signal, a smoke test's timer): asks nothing; what the
    /// quit sequence finds is kept for the next start.
    void terminateWithoutAsking();
    /// At quit, once: removes the helper's log-in item unless the user asked to run at start-up.
    void applicationWillTerminate();

    [[nodiscard]] bool didFinishLaunching() const { return m_didFinishLaunching; }
    [[nodiscard]] bool launchCompleted() const { return m_launchCompleted; }
    [[nodiscard]] bool hasInitialMonitors() const { return m_initialGlobalMonitor || m_initialLocalMonitor; }
    /// The welcome window of this launch; null when none was shown.
    [[nodiscard]] MRKOOne *welcome() const { return m_welcome.get(); }
    [[nodiscard]] bool observesBecomeActive() const { return m_becomeActiveObserved; }
    [[nodiscard]] bool observesUnhide() const { return m_unhideObserved; }

private:
    AppDelegate &m_app; // the owner
    bool m_didFinishLaunching = false;
    bool m_didTerminate = false;
    bool m_askingToQuit = false;                     // a question of the user's quit is open
    std::unique_ptr<QObject> m_initialGlobalMonitor; // while the launch waits for a modifier change
    std::unique_ptr<QObject> m_initialLocalMonitor;
    std::unique_ptr<QObject> m_appStateObserver;
    std::unique_ptr<MRKOOne> m_welcome;
    bool m_launchCompleted = false;
    bool m_becomeActiveObserved = false;
    bool m_unhideObserved = false;
};

} // namespace inkora
