/*
 * Turns slides of the two presentation applications in one of two ways: by synthetic arrow keys
 * sent to the program that was in front before this one, or by scripts run on the global queue.
 * The shared clicker keeps a running flag for each application. The flags are queried once when
 * the clicker is built, then updated by the script runner's running-changed handler, which also
 * posts kMRKOUpdateAppTableCellView so table rows test the permission again. Every script first
 * passes a permission check that never prompts the user. Application icons are fetched once and
 * cached.
 */
#include "remote/MRKOClicker.h"

#include "foundation/FoundationShell.h"
#include "foundation/InkoraLog.h"
#include "foundation/MRKOUtils.h"
#include "platform/Dispatch.h"
#include "platform/NotificationCenter.h"
#include "platform/ScriptRunner.h"
#include "platform/Services.h"
#include "platform/SyntheticInput.h"
#include "platform/SystemProfile.h"
#include "remote/RemoteShell.h"

#include <utility>

namespace {

constexpr quint16 kRightArrow = 124; // key codes
constexpr quint16 kLeftArrow = 123;
constexpr quint16 kSpace = 49;
constexpr int kIconSize = 16; // points

// May be null; every caller checks before use.
platform::ScriptRunner *runner()
{
    return platform::services().scriptRunner.get();
}

bool automationTestsApply()
{
    return platform::services().systemProfile->isVersionAtLeast(10, 14);
}

// Below version 10.14 no test is made and NoError is reported, so every access check passes and
// every status reads as allowed. With no runner the answer is ProcessNotFound, which reads as not
// running and as no access.
int permissionResultCode(const QString &identifier, bool ask)
{
    if (!automationTestsApply())
        return platform::ScriptRunner::NoError;
    platform::ScriptRunner *r = runner();
    return r ? r->permissionResultCode(identifier, ask) : int(platform::ScriptRunner::ProcessNotFound);
}

// Runs one script on the global queue when the application may be scripted; its result is dropped.
void runScript(const QString &script, bool keynote)
{
    // The check runs on the calling thread and never prompts the user; only the script itself goes
    // to the global queue.
    const bool access =
        keynote ? MRKOClicker::hasAccessForKeynoteAsk(false) : MRKOClicker::hasAccessForPowerpointAsk(false);
    if (!access) {
        qCWarning(lcRemote) << (keynote ? "Inkora has no access for Keynote" : "Inkora has no access for Powerpoint");
        return;
    }
    platform::DispatchQueue::global().async([script] {
        if (platform::ScriptRunner *r = runner())
            (void)r->runScript(script);
    });
}

void pressKey(quint16 keyCode, qint64 processId, quint64 window = 0)
{
    // Nothing is sent when no synthetic input service exists.
    if (platform::SyntheticInput *input = platform::services().syntheticInput.get())
        (void)input->postKeystroke(keyCode, processId, window);
}

// The previous program's window as well as its process: a program that does not name its process still has its
// window.
void pressKeyToPrevApp(quint16 keyCode)
{
    inkora::FoundationShell &shell = inkora::foundationShell();
    shell.updatePrevApp(); // the datagram may be read before the click that chose the window in front

    const quint64 window = shell.prevAppWindowID();
    const qint64 process = shell.prevAppProcessID();
    // Both ids zero means no previous program has been recorded.
    if (!window && !process) {
        qCWarning(lcRemote) << "No other program was in front yet; key code" << keyCode << "not sent";
        return;
    }
    // The window system may have given its id to another program's new window meanwhile.
    if (shell.prevAppWindowWent()) {
        qCWarning(lcRemote) << "The window last in front is gone; key code" << keyCode << "not sent";
        return;
    }
    pressKey(keyCode, process, window);
}

} // namespace

const QString MRKOClicker::kKeynoteNextScript =
    QStringLiteral("tell application \"Keynote\"\n if playing is true then show next\n  end");
const QString MRKOClicker::kKeynotePreviousScript =
    QStringLiteral("tell application \"Keynote\"\n if playing is true then show previous\n  end");
const QString MRKOClicker::kKeynoteActivateScript =
    QStringLiteral("tell application \"Keynote\"\n if playing is true then activate\n  end");
const QString MRKOClicker::kPowerPointNextScript =
    QStringLiteral("tell application \"Microsoft PowerPoint\"\n") + QString(29, QLatin1Char(' ')) +
    QStringLiteral("go to next slide slide show view of slide show window of active presentation\n") +
    QString(14, QLatin1Char(' ')) + QStringLiteral("end tell");
const QString MRKOClicker::kPowerPointPreviousScript =
    QStringLiteral("tell application \"Microsoft PowerPoint\"\n") + QString(33, QLatin1Char(' ')) +
    QStringLiteral("go to previous slide slide show view of slide show window of active presentation\n") +
    QString(14, QLatin1Char(' ')) + QStringLiteral("end tell");
const QString MRKOClicker::kKeynotePlayingScript =
    QStringLiteral("set currentPlaying to false\ntell application \"Keynote\"\nset currentPlaying to (playing)\n"
                   "end tell\nreturn currentPlaying\n");

namespace {
MRKOClicker *s_shared = nullptr; // lives for the process; main thread only
}

MRKOClicker &MRKOClicker::sharedClicker()
{
    // Built on first use; after resetShared, the next call builds a fresh clicker that queries the
    // running state again.
    if (!s_shared)
        s_shared = new MRKOClicker;
    return *s_shared;
}

void MRKOClicker::resetShared()
{
    // std::exchange clears the pointer before the delete, so s_shared never points at an object
    // being destroyed.
    delete std::exchange(s_shared, nullptr);
}

MRKOClicker::MRKOClicker()
{
    // Queried once here; from then on only the runner's running-changed handler updates the two
    // flags.
    m_isKeynote = keynoteIsRunning();
    m_isPowerPoint = powerPointIsRunning();
    if (platform::ScriptRunner *r = runner()) {
        // The QPointer lets the handler outlive a clicker deleted by resetShared without calling
        // into it.
        r->setRunningChangedHandler([self = QPointer<MRKOClicker>(this)](const QString &identifier, bool running) {
            if (self)
                self->applicationRunningChanged(identifier, running);
        });
    }
}

void MRKOClicker::applicationRunningChanged(const QString &identifier, bool running)
{
    // Only the two known identifiers change state; any other identifier returns before posting, so
    // rows hear only about these two.
    if (identifier == kKeynoteIdentifier)
        m_isKeynote = running;
    else if (identifier == kPowerPointIdentifier)
        m_isPowerPoint = running;
    else
        return;
    // Table rows showing this identifier react by running the permission test again.
    platform::NotificationCenter::defaultCenter().post(kMRKOUpdateAppTableCellView, nullptr,
                                                       {{QStringLiteral("identifier"), identifier}});
}

void MRKOClicker::nextSlide()
{
    changeSlide(true);
}

void MRKOClicker::previousSlide()
{
    changeSlide(false);
}

void MRKOClicker::changeSlide(bool next)
{
    // Where no script can drive the applications, the arrow key is the only way to turn a slide.
    platform::ScriptRunner *r = runner();
    // Arrow keys are used when simulated arrows are enabled and the process is trusted, or when
    // there is no runner or it is unavailable. Example: with simulation off and a runner
    // available, m_isKeynote true, m_isPowerPoint false and next true, only nextKeynote is queued.
    const bool arrows = inkora::remoteShell().simulateArrowKeys() && MRKOUtils::isTrusted();
    if (arrows || !r || !r->isAvailable()) {
        QPointer<MRKOClicker> self(this);
        platform::DispatchQueue::main().async([self, next] {
            if (!self)
                return;
            if (next)
                self->pressRightArrowToPrevAppPID();
            else
                self->pressLeftArrowToPrevAppPID();
        });
        return;
    }
    // If both flags are true, both scripts are queued; if both are false, nothing happens at all.
    if (m_isKeynote)
        platform::DispatchQueue::main().async([next] { next ? nextKeynote() : previousKeynote(); });
    if (m_isPowerPoint)
        platform::DispatchQueue::main().async([next] { next ? nextPowerPoint() : previousPowerPoint(); });
}

void MRKOClicker::activateKeynoteIfNeeded()
{
    // Acts only when the application is running and was also the program previously in front.
    if (!m_isKeynote || !inkora::foundationShell().prevAppIsKeynote())
        return;
    platform::DispatchQueue::main().async([] { activateKeynoteIfNeededScript(); });
}

void MRKOClicker::activateKeynote()
{
    if (m_isKeynote)
        platform::DispatchQueue::main().async([] { activateKeynoteUsingRunningApp(); });
}

void MRKOClicker::updateKeynotePlayingState()
{
    // Cleared at once, so the show counts as not playing until an answer arrives.
    m_keynotePlaying = false;
    if (m_isKeynote)
        platform::DispatchQueue::main().async([self = QPointer<MRKOClicker>(this)] {
            if (self)
                self->requestKeynotePlayingState();
        });
}

void MRKOClicker::requestKeynotePlayingState()
{
    // Called with false, so the user is never prompted from here.
    if (!hasAccessForKeynoteAsk(false)) {
        qCWarning(lcRemote) << "Inkora has no access for Keynote";
        return;
    }
    // A runner that answers no result leaves the show counted as not playing.
    platform::DispatchQueue::global().async([] {
        if (platform::ScriptRunner *r = runner())
            (void)r->runScript(kKeynotePlayingScript);
    });
}

bool MRKOClicker::isLaunchedForAppIdentifier(const QString &identifier) const
{
    if (identifier == kKeynoteIdentifier)
        return m_isKeynote;
    if (identifier == kPowerPointIdentifier)
        return m_isPowerPoint;
    return false;
}

QImage MRKOClicker::iconFor(const QString &identifier, QImage &cache)
{
    // A cached icon is returned as it is. A null icon is never stored, so a later call asks the
    // runner again.
    if (!cache.isNull())
        return cache;
    platform::ScriptRunner *r = runner();
    const QImage icon = r ? r->iconForApplication(identifier) : QImage();
    if (icon.isNull())
        return {};
    // Example: a 512 by 256 image becomes 16 by 8, keeping its aspect ratio inside 16 by 16.
    cache = icon.scaled(kIconSize, kIconSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return cache;
}

QImage MRKOClicker::keynoteIcon()
{
    return iconFor(kKeynoteIdentifier, m_keynoteIcon);
}

QImage MRKOClicker::powerpointIcon()
{
    return iconFor(kPowerPointIdentifier, m_powerpointIcon);
}

QList<QVariantMap> MRKOClicker::apps()
{
    QList<QVariantMap> apps;
    // An application without an icon is left out of the list.
    if (const QImage icon = keynoteIcon(); !icon.isNull())
        apps << QVariantMap{{"name", QStringLiteral("Keynote")}, {"identifier", kKeynoteIdentifier}, {"icon", icon}};
    if (const QImage icon = powerpointIcon(); !icon.isNull())
        apps << QVariantMap{
            {"name", QStringLiteral("Microsoft PowerPoint")}, {"identifier", kPowerPointIdentifier}, {"icon", icon}};
    return apps;
}

void MRKOClicker::pressRightArrowToPrevAppPID()
{
    qCInfo(lcRemote) << "pressRightArrowToPrevAppPID";
    pressKeyToPrevApp(kRightArrow);
}

void MRKOClicker::pressLeftArrowToPrevAppPID()
{
    qCInfo(lcRemote) << "pressLeftArrowToPrevAppPID";
    pressKeyToPrevApp(kLeftArrow);
}

void MRKOClicker::pressSpaceToPrevAppPID()
{
    qCInfo(lcRemote) << "pressSpaceToPrevAppPID";
    pressKeyToPrevApp(kSpace);
}

void MRKOClicker::pressRightArrow()
{
    qCInfo(lcRemote) << "pressRightArrow. Simulate Arrow Pressing";
    // Process and window are both 0 here, unlike the PrevAppPID variants, which use the previous
    // program's ids.
    pressKey(kRightArrow, 0);
}

void MRKOClicker::pressLeftArrow()
{
    qCInfo(lcRemote) << "pressLeftArrow. Simulate Arrow Pressing";
    pressKey(kLeftArrow, 0);
}

void MRKOClicker::nextKeynote()
{
    runScript(kKeynoteNextScript, true);
}

void MRKOClicker::previousKeynote()
{
    runScript(kKeynotePreviousScript, true);
}

void MRKOClicker::nextPowerPoint()
{
    runScript(kPowerPointNextScript, false);
}

void MRKOClicker::previousPowerPoint()
{
    runScript(kPowerPointPreviousScript, false);
}

void MRKOClicker::activateKeynoteIfNeededScript()
{
    runScript(kKeynoteActivateScript, true);
}

std::optional<platform::ScriptRunner::RunningApplication> MRKOClicker::keynoteRunningApp()
{
    platform::ScriptRunner *r = runner();
    return r ? r->runningApplication(kKeynoteIdentifier) : std::nullopt;
}

void MRKOClicker::activateKeynoteUsingRunningApp()
{
    const std::optional<platform::ScriptRunner::RunningApplication> keynote = keynoteRunningApp();
    if (!keynote) {
        qCDebug(lcRemote) << "activateKeynoteUsingRunningApp: Keynote is not running";
        return;
    }
    (void)runner()->activateApplication(*keynote);
}

bool MRKOClicker::keynoteIsRunning()
{
    return keynoteRunningApp().has_value();
}

bool MRKOClicker::powerPointIsRunning()
{
    platform::ScriptRunner *r = runner();
    return r && r->isRunning(kPowerPointIdentifier);
}

MRKOAutomationStatus MRKOClicker::statusForAppIdentifier(const QString &identifier)
{
    // Asks with false, so no dialog is shown. Any code other than the three listed, NoError
    // included, maps to Allowed.
    switch (permissionResultCode(identifier, false)) {
    case platform::ScriptRunner::NotPermitted:
        return MRKOAutomationStatusNotAllowed;
    case platform::ScriptRunner::ConsentRequired:
        return MRKOAutomationStatusMustAsk;
    case platform::ScriptRunner::ProcessNotFound:
        return MRKOAutomationStatusNotRunning;
    default:
        return MRKOAutomationStatusAllowed;
    }
}

bool MRKOClicker::hasAccessForKeynoteAsk(bool ask)
{
    // True only on NoError, which is always the answer below version 10.14.
    return permissionResultCode(kKeynoteIdentifier, ask) == platform::ScriptRunner::NoError;
}

bool MRKOClicker::hasAccessForPowerpointAsk(bool ask)
{
    return permissionResultCode(kPowerPointIdentifier, ask) == platform::ScriptRunner::NoError;
}

void MRKOClicker::openPrivacyPreferences()
{
    // Does nothing when there is no runner.
    if (platform::ScriptRunner *r = runner())
        r->openPrivacySettings();
}
