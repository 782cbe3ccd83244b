/*
 * Loads the recorder field's pictures at scale 2, accepting only names from a fixed list; any
 * other name logs a warning and gives a null image.
 */
#include "shortcuts/ShortcutFieldImages.h"

#include "foundation/InkoraLog.h"
#include "platform/ImageLoader.h"

#include <QStringList>

namespace inkora {

QImage shortcutFieldImage(const QString &name)
{
    static const QStringList names = {QStringLiteral("MRKODropdownMenuOval"), QStringLiteral("RestoreOval"),
                                      QStringLiteral("ShortcutDisableOval"), QStringLiteral("ShortcutEnableOval"),
                                      QStringLiteral("MRKOSixGrayDots")};
    if (!names.contains(name)) {
        qCWarning(lcShortcuts) << "shortcutFieldImage: no picture named" << name;
        return QImage();
    }
    return platform::ImageLoader::namedImage(name, 2);
}

} // namespace inkora
