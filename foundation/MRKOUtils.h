#pragma once

#include "foundation/AppFolders.h"
#include "foundation/DefaultShortcuts.h"
#include "foundation/MRKOLink.h"
#include "foundation/MRKOToolType.h"
#include "foundation/SrgbColor.h"
#include "foundation/ToolTables.h"

#include <QColor>
#include <QHash>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class KQShortCut;
namespace inkora {
class FilterContext;
}
class QScreen;
class QUrl;
class QWidget;
namespace platform {
class Defaults;
class Layer;
class Popover;
enum class RectEdge : int;
struct Event;
} // namespace platform

/// Class methods every subsystem calls: the one route to the settings, system queries, the program's folders and
/// free file names, the tool tables, the default shortcuts and the shared colour helpers. Main thread unless noted.
/// The folders, the tool tables and the default shortcuts are its own through the classes that keep them.
class MRKOUtils final : public inkora::AppFolders, public inkora::ToolTables, public inkora::DefaultShortcuts
{
public:
    MRKOUtils() = delete;

    // Settings and launch flags
    /// The settings store; every read and write of a setting goes through it.
    static platform::Defaults &userDefaults();
    static QString appVersion();
    /// The number of this build, shown after the version.
    [[nodiscard]] static qint64 appBuildNumber();
    /// "RateSavedKey_" followed by the version: the key of this version's rating answer.
    static QString ratingNameKey();
    /// Reads "EnableLog", remembers it and returns it.
    static bool shouldLogToDocuments();
    static bool cachedLogToDocuments();
    static bool disableFullLoadAtLaunch();
    static bool shouldEnterGhostModeAtLaunch();
    /// Re-reads "AllowFnShortcutsInGhostMode" (on exactly when 1), remembers it and returns it.
    static bool updatedFnShortcutsInGhostMode();
    static bool cachedFnShortcutsInGhostMode();
    static bool shouldHighlightClicksGhostMode();
    /// On the very first run keeps the Touch Bar with a hidden tool bar ("KeepTouchBarKey" 1), once.
    static void touchBarAvailable();
    /// "console.log" and "console.bak.log" in the Documents folder.
    static QString logPath();
    static QString logBakPath();
    static void openLog();
    /// Forgets what this run read once and releases its tips, as a new process starts; for test fixtures.
    static void resetProcessState();

    // Operating system and environment
    static bool mojaveOrLater();
    static bool catalinaOrLater();
    static bool bigSurOrLater();
    static bool montereyOrLater();
    static bool venturaOrLater();
    static bool sonomaOrLater();
    static bool sequoiaOrLater();
    static bool isTrusted();
    static bool canRecordScreen();
    /// Whether the desktop has the panes that the two pane names below name.
    static bool hasPermissionPanes();
    static QString screenRecordingPrefString();
    static QString accesibilityPrefString();
    static void openPrivacyAccessibilityPreferences();
    static void openPrivacyScreenRecPreferences();
    /// 0.3 s later closes the overlay when it is shown.
    static void closeAllDrawableScreensAfterDelay();
    static void hapticFeedbackGeneric();
    static void activateAppDecide(bool decide);
    /// Keeps the flashlight's shape ratio: 1 and above as given, below 1 mapped into 0.5 ... 0.95.
    static void setFlashLightRatio(double ratio);
    static double flashLightRatio();
    static QString moveToBinName();
    static qint64 effectViewMaterial();
    static qint64 effectViewMaterialSnapshotsTopBar();
    static void registerKeysForTypingIfNeeded();
    static void unregisterKeysForTypingIfNeeded();
    /// Whether the defaults that prefer the Function key take it: only where there is one, on the newer systems.
    static bool functionKeyDefaultsApply();

    // Folders and file names (paths; a null string where a folder could not be made)
    static QString snapshotsURL();
    static QString snapshotsDir();
    static QString dazadUdizsURL();
    static QString dazadUdizsDir();
    static QString trashURL();
    static QString trashDir();
    static QString presetsURL();
    static QString presetsDir();
    static QString shortcutPresetsURL();
    static QString shortcutPresetsDir();
    static QString sequencesDBURL();
    static QString trashDBURL();
    static QString snapshotsCacheURL();
    static QString snapshotsCacheDir();
    static QString sequenceDirWithType(qint64 type);

    // Layers and events
    /// The composite of drawing layers, with the mask's painted pixels cut out and the rest trimmed when a mask is
    /// given (see inkora::compositeOfLayers).
    [[nodiscard]] static std::shared_ptr<platform::Layer>
    compositeOfLayers(const std::vector<std::shared_ptr<platform::Layer>> &layers,
                      const std::shared_ptr<platform::Layer> &maskedLayer = nullptr);
    static void cutRectInLayer(const QRectF &rect, platform::Layer &layer);
    /// An sRGB bitmap of the whole display the window is on, made from the windows below it (and the window itself
    /// when `includeWindow`); null when no image can be had.
    [[nodiscard]] static QImage fullScreenRepBelowWindowIncludeWindow(const QWidget &window, bool includeWindow);
    /// The one filter context of the process.
    [[nodiscard]] static const inkora::FilterContext &sharedCIContext();
    /// A left-mouse-up at the centre of the view, located in its window (points, y up): flags 0, click count 1,
    /// pressure 1.0, the current event's time stamp (now when there is none) and the window's number.
    [[nodiscard]] static platform::Event mouseUpCenteredInView(const QWidget &view);

    // Colours and times
    /// The seven colours of the rainbow gradient, red to red.
    static QList<inkora::SrgbColor> rainbowColorsArray();
    static inkora::SrgbColor randomColor();
    static inkora::SrgbColor randomColorHueIntervalWithMinHueMaxHue(double minHue, double maxHue);
    /// Seconds of the fade-time setting: 1 -> 2.0, 2 -> 0.5, 3 -> 3.0, 4 -> 4.0, 5 -> 5.0, 6 -> 0.25, 7 -> 0.15,
    /// 8 -> 0.075, any other 1.5.
    static double secondsWithFadeoutTime(qint64 fadeoutTime);

    // --- Synthetic events, the screen under the pointer and outside links ---
    /// A left-mouse-up at the global pointer location (points, y up): flags 0, time stamp 0, window 0, click
    /// count 1, pressure 1.0.
    [[nodiscard]] static platform::Event mouseUpWithNoContext();
    [[nodiscard]] static platform::Event keyDownWithKeyUpEvent(const platform::Event &keyUp);
    /// Left-mouse-down (or up) at (20, top of the window's content - 2) in the window; (20, -2) without a window.
    [[nodiscard]] static platform::Event mouseDownWithToolbar(const QWidget *window);
    [[nodiscard]] static platform::Event mouseUpWithToolbar(const QWidget *window);
    /// Puts a Return key-down ahead of every event waiting in our own queue.
    static void postReturnPressing();
    /// A real click 3 points below the window's top edge at x = 20 of the screen space, through the window
    /// system; then the pointer goes back where it was.
    static void pressOnTheToolbarWindow(const QWidget *window);
    /// Key down and up of the key code, sent to the program that was in front before ours.
    static void forwardKeystrokeToNextApp(quint16 keyCode);
    /// Whether the Function modifier (the Menu key on X11) is held as input last reported it.
    [[nodiscard]] static bool fnPressed();
    /// The screen whose frame holds the pointer (a later screen wins a tie); the first screen when none does.
    [[nodiscard]] static QScreen *screenForMouseLocation();
    /// The page of the program's own pages (index.html, about.html, feedback.html, remote.html) among its shipped
    /// files; empty when it is missing.
    [[nodiscard]] static QString pagePath(const QString &name);
    /// The project and its licence (about.html).
    static void openWebPage();
    /// What the program does and how to use it (index.html).
    static void openInkoraWebPage();
    /// How to send feedback or rate a version (feedback.html).
    static void openAppStore();
    /// How a phone remote connects (remote.html).
    static void openAppStoreGetInkroaRemote();
    static void openMail();
    /// The feedback mail: "mailto:" with the address chosen at build time (empty by default), the subject "Inkora
    /// Feedback" and an empty body.
    [[nodiscard]] static QUrl feedbackMailURL();
    // --- end of events, screens and links ---

    // --- First-time tips (inkora::FirstTimeTips) ---
    /// Whether the tip remembered under the key was shown.
    [[nodiscard]] static bool isShownForKey(const QString &key);
    /// Shows a tip beside the view's bounds (at the pointer without a view) unless its key says it was shown: YES
    /// when shown now. The current tip closes first. Without a content maker the tip shows the title, the text,
    /// the link and "Got it".
    static bool firstTimeToolTip(const QString &key, QWidget *view, platform::RectEdge edge, const QString &title,
                                 const QString &string, const std::optional<MRKOLink> &link,
                                 std::function<std::unique_ptr<QWidget>()> viewController = {});
    /// The tip's content; "Got it" closes the popover.
    [[nodiscard]] static std::unique_ptr<QWidget> toolTipViewControllerWithTitle(const QString &title,
                                                                                 const QString &string,
                                                                                 const std::optional<MRKOLink> &link,
                                                                                 platform::Popover *popover);
    /// The tip shown last while it is open; null once it is gone.
    [[nodiscard]] static platform::Popover *currentToolTipPopover();
    /// Closes the tip on screen and drops one still waiting to show: the tips go with the overlay.
    static void closeToolTips();
    static void flashLightToolTipWithView(QWidget *view);
    static void magnifyFlashLightToolTipWithView(QWidget *view);
    static void scissorsToolTipWithView(QWidget *view);
    static void handToolTipWithView(QWidget *view);
    /// The full tip for a new user (who then never sees the update note), else the update note once.
    static void snapshotsToolTipWithView(QWidget *view);
    /// 0.3 s later, unless the quick tour shows then: what the status icon's pictures mean, at the tray icon.
    static void statusBarIndicationToolTip();
    // --- end of first-time tips ---

private:
    /// Releases every tip not yet released, as at the application's end.
    static void releaseToolTips();
};
