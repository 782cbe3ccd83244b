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
    // Trays sit in the main screen's panel.
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return {};
    return platform::StatusItemPlace::standIn(platform::frameFromQt(screen->geometry()),
                                              platform::frameFromQt(screen->availableGeometry()),
                                              foundationShell().toolBarFrames(), size);
}

} // namespace inkora
