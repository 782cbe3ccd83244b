/*
 * Gathers the program's helper calls behind one class of static methods: system release tests,
 * launch flags read from the settings store, the program's folders, colours and fade times,
 * synthetic events, bundled pages and the feedback mail. It also forwards to layer compositing and
 * first-time tips. The release tests are read from the system profile once under a mutex and kept;
 * the log and function-key flags are kept by their reading methods and returned by their cached
 * twins, which report false until the reading method has run. Folder methods come in pairs: the
 * URL one only builds a path, the Dir one also creates the folder. resetProcessState puts the kept
 * state back to its starting values.
 */
#include "foundation/MRKOUtils.h"

#include "foundation/AppFolders.h"
#include "foundation/DefaultShortcuts.h"
#include "foundation/FilterContext.h"
#include "foundation/FirstTimeTips.h"
#include "foundation/FoundationShell.h"
#include "foundation/InkoraLog.h"
#include "foundation/LayerCompositing.h"
#include "foundation/NSEvent+MouseEvent.h"
#include "foundation/ShortcutRegistry.h"
#include "foundation/SrgbColor.h"
#include "foundation/ToolTables.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "platform/Dispatch.h"
#include "platform/EventQueue.h"
#include "platform/Geometry.h"
#include "platform/Layer.h"
#include "platform/ProgramLayout.h"
#include "platform/Screens.h"
#include "platform/Services.h"
#include "platform/SyntheticInput.h"
#include "platform/SystemProfile.h"

#include <QCursor>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QScreen>
#include <QUrl>
#include <QWidget>
#include <QWindow>

#include <cmath>
#include <mutex>
#include <optional>

namespace {

/// The release tests, evaluated once on first use, in order.
struct SystemFlags
{
    // Each flag is filled from isVersionAtLeast with the release number systemFlags gives it; all
    // start false.
    bool mojave = false;
    bool catalina = false;
    bool bigSur = false;
    bool monterey = false;
    bool ventura = false;
    bool sonoma = false;
    bool sequoia = false;
};

const platform::SystemProfile &systemProfile()
{
    return *platform::services().systemProfile;
}

// Guards s_systemFlags both on its first fill and when resetProcessState clears it.
std::mutex s_systemFlagsMutex;
std::optional<SystemFlags> s_systemFlags; // read once: the system does not change under a running program

SystemFlags systemFlags()
{
    // The lock covers both the check and the fill, so two threads meeting the empty cache fill it
    // once; the flags are returned by value, so no caller holds a reference into the cache that a
    // reset could clear.
    std::lock_guard lock(s_systemFlagsMutex);
    if (!s_systemFlags) {
        const platform::SystemProfile &profile = systemProfile();
        SystemFlags f;
        f.mojave = profile.isVersionAtLeast(10, 14);
        f.catalina = profile.isVersionAtLeast(10, 15);
        f.bigSur = profile.isVersionAtLeast(11);
        f.monterey = profile.isVersionAtLeast(12);
        f.ventura = profile.isVersionAtLeast(13);
        f.sonoma = profile.isVersionAtLeast(14);
        f.sequoia = profile.isVersionAtLeast(15);
        s_systemFlags = f;
    }
    return *s_systemFlags;
}

// How long closeAllDrawableScreensAfterDelay waits before it checks and hides the overlay.
constexpr double kCloseAfterPrivacyPaneDelay = 0.3;         // seconds
constexpr double kBelowOneRatioScale = 0.44999999999999996; // the double just below 0.45

// Main-thread state.
bool s_logToDocuments = false;
// Kept by updatedFnShortcutsInGhostMode and read by cachedFnShortcutsInGhostMode; false until the
// first update.
bool s_fnShortcutsInGhostMode = false;
// 1 means no scaling; changed only through setFlashLightRatio.
double s_flashLightRatio = 1.0;

QString sequenceChild(const QString &name)
{
    // An empty support folder gives an empty path rather than a name relative to the working
    // folder.
    const QString support = MRKOUtils::applicationSupportDir();
    return support.isEmpty() ? QString() : QDir(support).filePath(name);
}

QString createdOrNull(const QString &path)
{
    // Empty paths pass through untouched, so no folder is created when the support folder is
    // unknown; otherwise the result is what createDirectoryAtURLIfNeeded returns.
    return path.isEmpty() ? QString() : MRKOUtils::createDirectoryAtURLIfNeeded(path);
}

} // namespace

// Settings and launch flags

platform::Defaults &MRKOUtils::userDefaults()
{
    // Every setting read below goes through this standard store.
    return platform::Defaults::standard();
}

QString MRKOUtils::appVersion()
{
    // Both the version and the build number come from build-time macros, so they never change
    // within a run.
    return QStringLiteral(INKORA_VERSION);
}

qint64 MRKOUtils::appBuildNumber()
{
    return INKORA_BUILD_NUMBER;
}

QString MRKOUtils::ratingNameKey()
{
    // Built once per process, with an underscore between the prefix and the version, so each
    // version keeps its own rating record.
    static const QString key = QStringLiteral("%1_%2").arg(QStringLiteral("RateSavedKey"), appVersion());
    return key;
}

bool MRKOUtils::shouldLogToDocuments()
{
    // Reads the store on every call and keeps the answer for cachedLogToDocuments.
    s_logToDocuments = userDefaults().boolForKey(QStringLiteral("EnableLog"));
    return s_logToDocuments;
}

bool MRKOUtils::cachedLogToDocuments()
{
    return s_logToDocuments;
}

bool MRKOUtils::disableFullLoadAtLaunch()
{
    return userDefaults().boolForKey(QStringLiteral("DisableFullLoadAtLaunch"));
}

bool MRKOUtils::shouldEnterGhostModeAtLaunch()
{
    return userDefaults().boolForKey(QStringLiteral("StartGhostModeAtLaunch"));
}

bool MRKOUtils::updatedFnShortcutsInGhostMode()
{
    // Only the integer 1 turns the setting on; 0, 2 or a missing key all give false.
    s_fnShortcutsInGhostMode = userDefaults().integerForKey(QStringLiteral("AllowFnShortcutsInGhostMode")) == 1;
    return s_fnShortcutsInGhostMode;
}

bool MRKOUtils::cachedFnShortcutsInGhostMode()
{
    return s_fnShortcutsInGhostMode;
}

bool MRKOUtils::shouldHighlightClicksGhostMode()
{
    return userDefaults().boolForKey(QStringLiteral("HighlightClicksGhostMode"));
}

void MRKOUtils::touchBarAvailable()
{
    platform::Defaults &defaults = userDefaults();
    // The body runs once per settings store: after the first run the checked key makes every later
    // call return here.
    if (defaults.boolForKey(QStringLiteral("TouchBarAvailableChecked")))
        return;
    defaults.setBool(true, QStringLiteral("TouchBarAvailableChecked"));
    defaults.setInteger(1, QStringLiteral("KeepTouchBarKey"));
    defaults.synchronize();
    inkora::foundationShell().updateKeepTouchBar();
}

QString MRKOUtils::logPath()
{
    return QDir(appDocumentsDir()).filePath(QStringLiteral("console.log"));
}

QString MRKOUtils::logBakPath()
{
    return QDir(appDocumentsDir()).filePath(QStringLiteral("console.bak.log"));
}

void MRKOUtils::openLog()
{
    // Without a log file nothing opens and the overlay stays.
    if (!QFileInfo::exists(logPath()))
        return;
    QDesktopServices::openUrl(QUrl::fromLocalFile(logPath()));
    // As after the other outside openings, the overlay is hidden after the delay.
    closeAllDrawableScreensAfterDelay();
}

void MRKOUtils::resetProcessState()
{
    {
        // Clearing the cache makes the next release test read the system profile again.
        std::lock_guard lock(s_systemFlagsMutex);
        s_systemFlags.reset();
    }
    s_logToDocuments = false;
    s_fnShortcutsInGhostMode = false;
    // Back to the values the declarations start with, so a reset process reads these flags like a
    // fresh one.
    s_flashLightRatio = 1.0;
    inkora::ToolTables::forgetToolsDescriptions();
    releaseToolTips();
}

// Operating system and environment

bool MRKOUtils::mojaveOrLater()
{
    return systemFlags().mojave;
}

bool MRKOUtils::catalinaOrLater()
{
    return systemFlags().catalina;
}

bool MRKOUtils::bigSurOrLater()
{
    return systemFlags().bigSur;
}

bool MRKOUtils::montereyOrLater()
{
    return systemFlags().monterey;
}

bool MRKOUtils::venturaOrLater()
{
    return systemFlags().ventura;
}

bool MRKOUtils::sonomaOrLater()
{
    return systemFlags().sonoma;
}

bool MRKOUtils::sequoiaOrLater()
{
    return systemFlags().sequoia;
}

bool MRKOUtils::isTrusted()
{
    return systemProfile().isAccessibilityTrusted();
}

bool MRKOUtils::canRecordScreen()
{
    // Before Catalina the profile is never asked and the answer is always true.
    return !catalinaOrLater() || systemProfile().canRecordScreen();
}

QString MRKOUtils::screenRecordingPrefString()
{
    // Ventura and later name the settings program System Settings, earlier releases System
    // Preferences.
    return venturaOrLater() ? QStringLiteral("System Settings > Privacy > Screen Recording")
                            : QStringLiteral("System Preferences > Privacy > Screen Recording");
}

bool MRKOUtils::hasPermissionPanes()
{
    return systemProfile().hasPermissionPanes();
}

QString MRKOUtils::accesibilityPrefString()
{
    return venturaOrLater() ? QStringLiteral("System Settings > Privacy > Accessibility")
                            : QStringLiteral("System Preferences > Privacy > Accessibility");
}

void MRKOUtils::openPrivacyAccessibilityPreferences()
{
    // Nothing is opened; the call only logs and hides the overlay after the delay.
    qCInfo(lcFoundation) << "openPrivacyAccessibilityPreferences: the desktop has no privacy pane for accessibility";
    closeAllDrawableScreensAfterDelay();
}

void MRKOUtils::openPrivacyScreenRecPreferences()
{
    qCInfo(lcFoundation) << "openPrivacyScreenRecPreferences: the desktop has no privacy pane for screen recording";
    closeAllDrawableScreensAfterDelay();
}

void MRKOUtils::closeAllDrawableScreensAfterDelay()
{
    // The shell is checked when the delayed block runs, not when it is scheduled, so an overlay
    // hidden in the meantime is left alone.
    platform::DispatchQueue::main().after(kCloseAfterPrivacyPaneDelay, [] {
        inkora::FoundationShell &shell = inkora::foundationShell();
        if (shell.isActiveAndShown())
            shell.closeAllDrawableScreens();
    });
}

void MRKOUtils::hapticFeedbackGeneric()
{
    // No haptic device to drive.
}

void MRKOUtils::activateAppDecide(bool decide)
{
    // The flag is ignored: the focus window is activated, else the first visible top-level window
    // that accepts focus in the application's list, else nothing.
    Q_UNUSED(decide)
    QWindow *window = QGuiApplication::focusWindow();
    if (!window) {
        for (QWindow *candidate : QGuiApplication::topLevelWindows()) {
            // Overlay windows never take the keyboard; activating one would only be refused.
            if (candidate->isVisible() && !candidate->flags().testFlag(Qt::WindowDoesNotAcceptFocus)) {
                window = candidate;
                break;
            }
        }
    }
    if (window)
        window->requestActivate();
}

// Ratios of 1 and above are kept as given; ratios below 1 are squeezed toward 0.5, so 0 becomes
// 0.5, 0.5 becomes about 0.725, 0.99 about 0.9455, and -1 about 0.05.
void MRKOUtils::setFlashLightRatio(double ratio)
{
    if (!std::isfinite(ratio))
        return; // keeps the ratio in force
    if (ratio == 1.0)
        s_flashLightRatio = 1.0;
    else if (ratio > 1.0)
        s_flashLightRatio = ratio;
    else
        s_flashLightRatio = ratio * kBelowOneRatioScale + 0.5;
}

double MRKOUtils::flashLightRatio()
{
    return s_flashLightRatio;
}

QString MRKOUtils::moveToBinName()
{
    return bigSurOrLater() ? QStringLiteral("Move to Bin") : QStringLiteral("Move to Trash");
}

qint64 MRKOUtils::effectViewMaterial()
{
    return mojaveOrLater() ? 15 : 2;
}

qint64 MRKOUtils::effectViewMaterialSnapshotsTopBar()
{
    return mojaveOrLater() ? 6 : 2;
}

void MRKOUtils::registerKeysForTypingIfNeeded()
{
    ShortcutRegistry::bindShortCutsForTypingIfNeeded();
}

void MRKOUtils::unregisterKeysForTypingIfNeeded()
{
    ShortcutRegistry::unbindShortCutsForTypingIfNeeded();
}

bool MRKOUtils::functionKeyDefaultsApply()
{
    // The release test comes first, so before Monterey the profile is never asked about the
    // function key.
    return montereyOrLater() && systemProfile().hasFunctionKey();
}

// Folders and file names

QString MRKOUtils::snapshotsURL()
{
    return sequenceChild(sequenceNameWithType(0));
}

QString MRKOUtils::snapshotsDir()
{
    return createdOrNull(snapshotsURL());
}

QString MRKOUtils::dazadUdizsURL()
{
    return sequenceChild(sequenceNameWithType(1));
}

QString MRKOUtils::dazadUdizsDir()
{
    return createdOrNull(dazadUdizsURL());
}

QString MRKOUtils::trashURL()
{
    return sequenceChild(sequenceNameWithType(2));
}

QString MRKOUtils::trashDir()
{
    return createdOrNull(trashURL());
}

QString MRKOUtils::presetsURL()
{
    return sequenceChild(QStringLiteral("Presets"));
}

QString MRKOUtils::presetsDir()
{
    return createdOrNull(presetsURL());
}

QString MRKOUtils::shortcutPresetsURL()
{
    return sequenceChild(QStringLiteral("Presets/Shortcuts"));
}

QString MRKOUtils::shortcutPresetsDir()
{
    return createdOrNull(shortcutPresetsURL());
}

QString MRKOUtils::sequencesDBURL()
{
    return sequenceChild(QStringLiteral("Sequences.db"));
}

QString MRKOUtils::trashDBURL()
{
    return sequenceChild(QStringLiteral("Trash.db"));
}

QString MRKOUtils::snapshotsCacheURL()
{
    // Lies in the caches folder, not the support folder, under the same sequence name as the
    // snapshots folder.
    return QDir(cachesDir()).filePath(sequenceNameWithType(0));
}

QString MRKOUtils::snapshotsCacheDir()
{
    return createdOrNull(snapshotsCacheURL());
}

QString MRKOUtils::sequenceDirWithType(qint64 type)
{
    // Any type other than 1 and 2, such as 0 or 7, falls back to the snapshots folder.
    if (type == 1)
        return dazadUdizsDir();
    if (type == 2)
        return trashDir();
    return snapshotsDir();
}

// Tool tables

// Default shortcuts

// Colours and times

QList<inkora::SrgbColor> MRKOUtils::rainbowColorsArray()
{
    using inkora::SrgbColor;
    // Seven stops whose components are each 1 or 0.35, every step changing a single component, the
    // last repeating the first so the cycle ends where it starts.
    return {SrgbColor(1, 0.35, 0.35, 1), SrgbColor(1, 0.35, 1, 1),    SrgbColor(0.35, 0.35, 1, 1),
            SrgbColor(0.35, 1, 1, 1),    SrgbColor(0.35, 1, 0.35, 1), SrgbColor(1, 1, 0.35, 1),
            SrgbColor(1, 0.35, 0.35, 1)};
}

// Each component is k/255 with k from 0 to 254, so the brightest component is 254/255, about
// 0.996.
inkora::SrgbColor MRKOUtils::randomColor()
{
    // Modulo 255, so no component quite reaches 1.
    auto component = [] { return double(QRandomGenerator::system()->generate() % 255) / 255.0; };
    // Drawn into separate constants so the draws are taken in red, green, blue order; as arguments
    // of one call their order would be unspecified.
    const double red = component();
    const double green = component();
    const double blue = component();
    return inkora::SrgbColor(red, green, blue, 1);
}

inkora::SrgbColor MRKOUtils::randomColorHueIntervalWithMinHueMaxHue(double minHue, double maxHue)
{
    // For example minHue 0.2, maxHue 0.6 and a draw of 51 give fraction 0.2 and hue 0.28; with
    // maxHue below minHue the hue runs downward from minHue.
    const double fraction = double(QRandomGenerator::system()->generate() % 255) / 255.0;
    const double hue = minHue + (maxHue - minHue) * fraction;
    // A non-finite hue, from infinite or NaN bounds, becomes 0; saturation is always 0.8 and
    // brightness 1.
    return inkora::srgbColorWithHsb(std::isfinite(hue) ? hue : 0.0, 0.8, 1, 1);
}

double MRKOUtils::secondsWithFadeoutTime(qint64 fadeoutTime)
{
    // Codes 1 to 8 pick fixed times; 0 and every other code give 1.5 seconds, the same value as
    // LiveSettings' fadeTime default.
    switch (fadeoutTime) {
    case 1:
        return 2.0;
    case 2:
        return 0.5;
    case 3:
        return 3.0;
    case 4:
        return 4.0;
    case 5:
        return 5.0;
    case 6:
        return 0.25;
    case 7:
        return 0.15;
    case 8:
        return 0.075;
    default:
        return 1.5;
    }
}

std::shared_ptr<platform::Layer>
MRKOUtils::compositeOfLayers(const std::vector<std::shared_ptr<platform::Layer>> &layers,
                             const std::shared_ptr<platform::Layer> &maskedLayer)
{
    return inkora::compositeOfLayers(layers, maskedLayer);
}

void MRKOUtils::cutRectInLayer(const QRectF &rect, platform::Layer &layer)
{
    inkora::cutRectInLayer(rect, layer);
}

QImage MRKOUtils::fullScreenRepBelowWindowIncludeWindow(const QWidget &window, bool includeWindow)
{
    return inkora::fullScreenRepBelowWindow(window, includeWindow);
}

const inkora::FilterContext &MRKOUtils::sharedCIContext()
{
    // Made on the first call and kept until the process ends; C++ runs that first construction
    // once even across threads.
    static const inkora::FilterContext context;
    return context;
}

platform::Event MRKOUtils::mouseUpCenteredInView(const QWidget &view)
{
    const QWidget *window = view.window();
    // The origin is the view's top-left in its window's y-down pixels; for example a 50-high view
    // at y 100 in a 400-high window gives y 400 − 150 + 25 = 275 in y-up space.
    const QPoint origin = view.mapTo(window, QPoint(0, 0));
    platform::Event event;
    event.type = platform::EventType::LeftMouseUp;
    // The view's centre, moved into its window's y-up space.
    event.locationInWindow =
        QPointF(origin.x() + view.width() / 2.0, window->height() - (origin.y() + view.height()) + view.height() / 2.0);
    event.windowNumber = qint64(window->effectiveWinId());
    const platform::Event *current = platform::EventQueue::shared().currentEvent();
    // The clock is read only when no event is being handled.
    event.timestamp = current ? current->timestamp : platform::services().clock->now();
    event.clickCount = 1;
    event.pressure = 1.0;
    return event;
}

// ---------------------------------------------------------------------------------------------------------------
// Synthetic events, the screen under the pointer and outside links

namespace {

// The feedback mail's address, chosen when the program is built; empty leaves it to the user.
const QString kFeedbackAddress = QStringLiteral(INKORA_FEEDBACK_ADDRESS);

QPointF globalPointerLocation()
{
    return platform::pointFromQt(QCursor::pos());
}

QRectF contentFrameOfWindow(const QWidget *window)
{
    // The window's own content rectangle at origin zero; a null window gives the empty rectangle,
    // which the toolbar events then receive.
    return window ? QRectF(0, 0, window->width(), window->height()) : QRectF();
}

void openPage(const QString &name)
{
    const QString path = MRKOUtils::pagePath(name);
    if (path.isEmpty()) {
        qCWarning(lcFoundation).noquote()
            << "openPage: the page" << name << "is missing from the bundle; nothing opened";
        return;
    }
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        qCWarning(lcFoundation).noquote() << "openPage: no program opened" << path;
}

} // namespace

platform::Event MRKOUtils::mouseUpWithNoContext()
{
    platform::Event event;
    event.type = platform::EventType::LeftMouseUp;
    // The global pointer position stands in for a window location, and window number and timestamp
    // keep their defaults.
    event.locationInWindow = globalPointerLocation();
    event.clickCount = 1;
    event.pressure = 1.0;
    return event;
}

platform::Event MRKOUtils::keyDownWithKeyUpEvent(const platform::Event &keyUp)
{
    return MouseEvent::keyDownWithKeyUpEvent(keyUp);
}

platform::Event MRKOUtils::mouseDownWithToolbar(const QWidget *window)
{
    // A null window is sent as window number 0 with an empty frame.
    return MouseEvent::mouseDownWithToolbar(window ? qint64(window->effectiveWinId()) : 0,
                                            contentFrameOfWindow(window));
}

platform::Event MRKOUtils::mouseUpWithToolbar(const QWidget *window)
{
    return MouseEvent::mouseUpWithToolbar(window ? qint64(window->effectiveWinId()) : 0, contentFrameOfWindow(window));
}

void MRKOUtils::pressOnTheToolbarWindow(const QWidget *window)
{
    // Global y-up frames of the window and the pointer, turned into the window system's y-down points with the
    // height of the window's screen.
    const QScreen *primary = QGuiApplication::primaryScreen();
    const double primaryHeight = primary ? primary->geometry().height() : 0;
    QRectF frame;
    double screenHeight = 0;
    if (window) {
        const QRect g = window->frameGeometry();
        frame = QRectF(g.x(), primaryHeight - (g.y() + g.height()), g.width(), g.height());
        if (const QScreen *screen = window->screen())
            screenHeight = screen->geometry().height();
    }
    const QPointF pointer = globalPointerLocation();
    platform::SyntheticInput &input = *platform::services().syntheticInput;
    // For example with a 1080-high screen, a 600-high window at y 100 gets frame y 380 and top
    // 980; the click then goes to y 1080 − 977 = 103, 3 points below the window's top edge, at
    // global x 20.
    if (!input.clickAt(QPointF(20, screenHeight - (platform::maxY(frame) - 3))))
        qCWarning(lcFoundation) << "pressOnTheToolbarWindow: the click could not be sent";
    // The pointer is put back where it was before the click, its y flipped with the same screen
    // height.
    input.movePointerTo(QPointF(pointer.x(), screenHeight - pointer.y()));
}

void MRKOUtils::forwardKeystrokeToNextApp(quint16 keyCode)
{
    const inkora::FoundationShell &shell = inkora::foundationShell();
    // The keystroke goes to the application and window the shell recorded as the previous ones; a
    // failure is only logged.
    if (!platform::services().syntheticInput->forwardKeystroke(keyCode, shell.prevAppProcessID(),
                                                               shell.prevAppWindowID()))
        qCWarning(lcFoundation) << "forwardKeystrokeToNextApp: key code" << keyCode << "could not be sent";
}

void MRKOUtils::postReturnPressing()
{
    platform::EventQueue::shared().postEvent(MouseEvent::returnPressingEvent(), true);
}

bool MRKOUtils::fnPressed()
{
    // Tests the function-key bit of the modifiers the queue reports now, not those of any one
    // event.
    return platform::EventQueue::shared().currentModifierFlags() & platform::kFunctionFlag;
}

QScreen *MRKOUtils::screenForMouseLocation()
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    if (screens.isEmpty())
        return nullptr;
    const QPoint pos = QCursor::pos();
    QScreen *found = nullptr;
    // No break: where screens overlap at the point the last one listed wins, and a point on no
    // screen falls back to the first screen.
    for (QScreen *screen : screens) {
        if (screen->geometry().contains(pos))
            found = screen;
    }
    return found ? found : screens.first();
}

QString MRKOUtils::pagePath(const QString &name)
{
    // Beside the program: in its bundle when it runs from the build, below its prefix when installed.
    const QString folder = platform::ProgramLayout::ofMainProgram(platform::mainProgramPath()).sharedFiles;
    const QFileInfo page(QDir(folder + QStringLiteral("/pages")).filePath(name));
    // Only an existing regular file counts, and its canonical path resolves links; a missing page
    // or a folder gives an empty string, which openPage reports.
    return page.isFile() ? page.canonicalFilePath() : QString();
}

void MRKOUtils::openWebPage()
{
    openPage(QStringLiteral("about.html"));
}

void MRKOUtils::openInkoraWebPage()
{
    openPage(QStringLiteral("index.html"));
}

// Opens the bundled feedback page through openPage.
void MRKOUtils::openAppStore()
{
    openPage(QStringLiteral("feedback.html"));
}

void MRKOUtils::openAppStoreGetInkroaRemote()
{
    openPage(QStringLiteral("remote.html"));
}

QUrl MRKOUtils::feedbackMailURL()
{
    auto encoded = [](const QString &text) { return QString::fromLatin1(QUrl::toPercentEncoding(text)); };
    // Percent-encoding turns the subject's space into %20; the empty body leaves BODY= with
    // nothing after it, and an empty build address gives a mailto with no recipient.
    const QString subject = QStringLiteral("SUBJECT=%1").arg(encoded(QStringLiteral("Inkora Feedback")));
    const QString body = QStringLiteral("BODY=%1").arg(encoded(QString()));
    return QUrl(QStringLiteral("mailto:%1?%2&%3").arg(kFeedbackAddress, subject, body));
}

void MRKOUtils::openMail()
{
    // A failure is only logged; the overlay is not hidden here.
    if (!QDesktopServices::openUrl(feedbackMailURL()))
        qCWarning(lcFoundation) << "openMail: no mail program opened the feedback mail";
}

// First-time tips

bool MRKOUtils::isShownForKey(const QString &key)
{
    return inkora::FirstTimeTips::isShownForKey(key);
}

bool MRKOUtils::firstTimeToolTip(const QString &key, QWidget *view, platform::RectEdge edge, const QString &title,
                                 const QString &string, const std::optional<MRKOLink> &link,
                                 std::function<std::unique_ptr<QWidget>()> viewController)
{
    // Returns whatever the shared FirstTimeTips answers; the view factory is handed on unchanged.
    return inkora::FirstTimeTips::shared().firstTimeToolTip(key, view, edge, title, string, link, viewController);
}

std::unique_ptr<QWidget> MRKOUtils::toolTipViewControllerWithTitle(const QString &title, const QString &string,
                                                                   const std::optional<MRKOLink> &link,
                                                                   platform::Popover *popover)
{
    return inkora::FirstTimeTips::toolTipViewControllerWithTitle(title, string, link, popover);
}

platform::Popover *MRKOUtils::currentToolTipPopover()
{
    return inkora::FirstTimeTips::shared().currentToolTipPopover();
}

void MRKOUtils::closeToolTips()
{
    inkora::FirstTimeTips::shared().closeToolTips();
}

void MRKOUtils::flashLightToolTipWithView(QWidget *view)
{
    inkora::FirstTimeTips::shared().flashLightToolTipWithView(view);
}

void MRKOUtils::magnifyFlashLightToolTipWithView(QWidget *view)
{
    inkora::FirstTimeTips::shared().magnifyFlashLightToolTipWithView(view);
}

void MRKOUtils::scissorsToolTipWithView(QWidget *view)
{
    inkora::FirstTimeTips::shared().scissorsToolTipWithView(view);
}

void MRKOUtils::handToolTipWithView(QWidget *view)
{
    inkora::FirstTimeTips::shared().handToolTipWithView(view);
}

void MRKOUtils::snapshotsToolTipWithView(QWidget *view)
{
    inkora::FirstTimeTips::shared().snapshotsToolTipWithView(view);
}

void MRKOUtils::statusBarIndicationToolTip()
{
    inkora::FirstTimeTips::shared().statusBarIndicationToolTip();
}

void MRKOUtils::releaseToolTips()
{
    // Also run by resetProcessState, so a reset drops the shared keeper's tips too.
    inkora::FirstTimeTips::shared().releaseToolTips();
}
