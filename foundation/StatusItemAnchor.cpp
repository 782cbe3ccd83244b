#include "foundation/StatusItemAnchor.h"

#include "foundation/FoundationShell.h"
#include "platform/Screens.h"
#include "platform/Services.h"
#include "platform/StatusItem.h"
#include "platform/StatusItemPlace.h"

#include <QGuiApplication>
#include <QScreen>

namespace inkora {

QRectF statusItemAnchor(QSizeF size)
{
    const platform::StatusItem *item = platform::services().statusItem.get();
    if (const QRectF frame = item ? item->geometry() : QRectF(); !frame.isEmpty())
        return frame;
    // The panel that holds the tray, on whichever screen it stands; where the window system tells of none, the one
    // that the main screen's work area leaves out.
    std::optional<platform::TrayPanel> panel = item ? item->trayPanel() : std::nullopt;
    const QScreen *screen = panel ? QGuiApplication::screenAt(platform::qtFromFrame(panel->frame).center()) : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return {};
    const QRectF frame = platform::frameFromQt(screen->geometry());
    if (!panel)
        panel = platform::StatusItemPlace::panelOutside(frame, platform::frameFromQt(screen->availableGeometry()));
    return platform::StatusItemPlace::standIn(frame, panel, foundationShell().toolBarFrames(), size);
}

} // namespace inkora
