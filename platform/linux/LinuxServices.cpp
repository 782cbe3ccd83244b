/*
 * Builds the Linux set of platform services, and checks before Qt starts that an X11 display can
 * be opened. makeLinuxServices fills one Services struct field by field. X11-only backends are
 * chosen either by the Qt platform name or by a create() factory that may return nothing, and in
 * that case a null backend takes the field. x11DisplayProblem has to run before the application
 * object exists, because it sets QT_QPA_PLATFORM, which Qt reads when it starts.
 */
#include "platform/linux/LinuxServices.h"

#include "platform/DragMotion.h"
#include "platform/PlatformLog.h"
#include "platform/ProgramLayout.h"
#include "platform/RawInput.h"
#include "platform/Services.h"
#include "platform/Sound.h"
#include "platform/TurnTakingAlerts.h"
#include "platform/linux/AvahiServiceBrowser.h"
#include "platform/linux/DBusHelperLink.h"
#include "platform/linux/DBusScreenSaverInhibitor.h"
#include "platform/linux/DBusSingleInstance.h"
#include "platform/linux/NullScreenGrabber.h"
#include "platform/linux/NullScriptRunner.h"
#include "platform/linux/PosixReachability.h"
#include "platform/linux/PosixSystemLog.h"
#include "platform/linux/QtAlerts.h"
#include "platform/linux/QtCursorStack.h"
#include "platform/linux/QtOpenPanel.h"
#include "platform/linux/QtSavePanel.h"
#include "platform/linux/QtScreens.h"
#include "platform/linux/QtSoundOutput.h"
#include "platform/linux/QtStatusItem.h"
#include "platform/linux/SteadyClock.h"
#include "platform/linux/X11SystemProfile.h"
#include "platform/linux/XFixesSystemCursor.h"
#include "platform/linux/XInputDragMotion.h"
#include "platform/linux/XInputRawInput.h"
#include "platform/linux/XTestSyntheticInput.h"
#include "platform/linux/XcbHotKeys.h"
#include "platform/linux/XcbScreenGrabber.h"
#include "platform/linux/XcbWindowSystem.h"
#include "platform/linux/XkbKeyboardLayout.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <xcb/xcb.h>

namespace platform {

std::unique_ptr<Services> makeLinuxServices(std::unique_ptr<SingleInstance> singleInstance)
{
    auto services = std::make_unique<Services>();
    services->clock = std::make_unique<SteadyClock>();
    services->systemProfile = std::make_unique<X11SystemProfile>();
    services->helperLink = std::make_unique<DBusHelperLink>(mainProgramPath());
    services->systemLog = std::make_unique<PosixSystemLog>();
    services->reachability = std::make_unique<PosixReachability>();
    // Hot keys and the system cursor are chosen by platform name, not by probing: any platform
    // other than xcb gets the null versions. Only here is the layout read from the live X
    // connection.
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        services->hotKeys = std::make_unique<XcbHotKeys>();
        services->systemCursor = std::make_unique<XFixesSystemCursor>();
        // The native interface can be missing even under xcb; the layout is then left empty and
        // the "us" fallback below takes over.
        if (auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
            services->keyboardLayout = XkbKeyboardLayout::fromX11(x11->connection());
    } else {
        services->hotKeys = std::make_unique<NullHotKeys>();
        services->systemCursor = std::make_unique<NullSystemCursor>();
    }
    // Without an X server the keys are named as a US keyboard types them.
    if (!services->keyboardLayout)
        services->keyboardLayout = XkbKeyboardLayout::fromLayoutName("us");
    // Reached only when neither the X server's map nor the named "us" layout could be built; the
    // null layout keeps the field set.
    if (!services->keyboardLayout) {
        qCInfo(lcPlatform) << "makeLinuxServices: no keyboard map could be read; keys without a symbol show no text";
        services->keyboardLayout = std::make_unique<NullKeyboardLayout>();
    }
    services->savePanel = std::make_unique<QtSavePanel>();
    services->openPanel = std::make_unique<QtOpenPanel>();
    services->cursorStack = std::make_unique<QtCursorStack>();
    // Each factory below may return nothing, and the null backend then stands in, so the field is
    // set either way.
    if (auto grabber = XcbScreenGrabber::create())
        services->screenGrabber = std::move(grabber);
    else
        services->screenGrabber = std::make_unique<NullScreenGrabber>();
    if (auto input = XTestSyntheticInput::create())
        services->syntheticInput = std::move(input);
    else
        services->syntheticInput = std::make_unique<NullSyntheticInput>();
    if (auto windowSystem = XcbWindowSystem::create())
        services->windowSystem = std::move(windowSystem);
    else
        services->windowSystem = std::make_unique<NullWindowSystem>();
    // Of these fallbacks only this one logs, since losing raw events changes what the program can
    // observe.
    if (auto rawInput = XInputRawInput::create()) {
        services->rawInput = std::move(rawInput);
    } else {
        qCInfo(lcPlatform) << "makeLinuxServices: no XInput2 raw events; input outside our windows is not seen";
        services->rawInput = std::make_unique<NullRawInput>();
    }
    if (auto dragMotion = XInputDragMotion::create())
        services->dragMotion = std::move(dragMotion);
    else
        services->dragMotion = std::make_unique<NullDragMotion>();
    // Also without a tray host: one that starts later gets the item.
    services->statusItem = std::make_unique<QtStatusItem>();
    services->screens = std::make_unique<QtScreens>();
    // An instance passed in, already claimed per the header, is kept so its lock and bus name
    // carry over. Otherwise a fresh one on the shared session bus is made, still unclaimed.
    if (singleInstance)
        services->singleInstance = std::move(singleInstance);
    else
        services->singleInstance = std::make_unique<DBusSingleInstance>();
    services->alerts = std::make_unique<TurnTakingAlerts>(std::make_unique<QtAlerts>());
    services->serviceBrowser = std::make_unique<AvahiServiceBrowser>();
    services->screenSaverInhibitor = std::make_unique<DBusScreenSaverInhibitor>();
    services->scriptRunner = std::make_unique<NullScriptRunner>();
    // Silent until the sound server has answered, off the start's path.
    services->soundOutput = std::make_unique<QtSoundOutput>();
    return services;
}

// Empty means the check does not apply or passed. Whenever QT_QPA_PLATFORM was unset or already
// xcb, it is left set to xcb, so Qt runs on X11 even in a Wayland session.
QString x11DisplayProblem()
{
    const QByteArray chosen = qgetenv("QT_QPA_PLATFORM");
    // For example, QT_QPA_PLATFORM=offscreen returns empty at once and leaves the environment as
    // it is. An unset value or "xcb" goes on to the display check.
    if (!chosen.isEmpty() && chosen != "xcb")
        return {};
    // Under Wayland the session's XWayland serves: hot keys, override-redirect windows and shapes need X11.
    qputenv("QT_QPA_PLATFORM", "xcb");
    const QByteArray display = qgetenv("DISPLAY");
    // Checked before connecting, so the message names the missing variable rather than a failed
    // open.
    if (display.isEmpty())
        return QStringLiteral("Inkora needs an X11 display: DISPLAY is not set");
    // A null display name makes xcb use DISPLAY. xcb_connect returns an error-flagged connection
    // rather than null, so the probe is disconnected whether it failed or not.
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    const bool failed = xcb_connection_has_error(connection);
    xcb_disconnect(connection);
    if (failed)
        return QStringLiteral("Inkora needs an X11 display: cannot open display \"%1\"")
            .arg(QString::fromLocal8Bit(display));
    return {};
}

} // namespace platform
