/*
 * Holds the custom whiteboard colour for the process, loaded from user defaults when first used,
 * and maps whiteboard types to fill colours. The colour is kept under one key as an sRGB string.
 * setWhiteboardColor saves a valid colour and recolours the open whiteboards; resetColor removes
 * the key and falls back to the default. Type 3 reads the custom colour through the shared
 * instance.
 */
#include "canvas/MRKOWhiteBoardColorController.h"

#include "canvas/CanvasShell.h"
#include "canvas/MRKODraw.h"
#include "canvas/MRKOWindowController.h"
#include "canvas/Overlay.h"
#include "canvas/Whiteboard.h"
#include "foundation/MRKOUtils.h"
#include "foundation/NSColor+OnOffColor.h"
#include "platform/Defaults.h"

#include <QVariant>

namespace {

const QString kCustomColorKey = QStringLiteral("WhiteBoardCustomColor");

} // namespace

MRKOWhiteBoardColorController &MRKOWhiteBoardColorController::colorController()
{
    static MRKOWhiteBoardColorController controller;
    return controller;
}

MRKOWhiteBoardColorController::MRKOWhiteBoardColorController()
{
    loadColor();
}

QColor MRKOWhiteBoardColorController::whiteboardColor(qint64 type)
{
    // Type 0 gives opaque white, type 1 dark grey at 0.2 and type 3 the custom colour; any other
    // type gives opaque black.
    switch (type) {
    case 0:
        return QColor::fromRgbF(1, 1, 1, 1);
    case 1:
        return QColor::fromRgbF(0.2, 0.2, 0.2, 1);
    case 3: {
        const QColor custom = colorController().effectiveColor();
        return custom.isValid() ? custom : QColor::fromRgbF(0, 0, 0, 1);
    }
    default:
        return QColor::fromRgbF(0, 0, 0, 1);
    }
}

QColor MRKOWhiteBoardColorController::defaultWhiteBoardCustomColor()
{
    return QColor::fromRgbF(1.0, 0.91, 0.83, 1.0);
}

void MRKOWhiteBoardColorController::loadColor()
{
    const QVariant stored = MRKOUtils::userDefaults().objectForKey(kCustomColorKey);
    // A stored value that is not a string, or that fails to parse, leaves color invalid, and the
    // default is used instead.
    const QColor color = stored.typeId() == QMetaType::QString
                             ? OnOffColor::srgbColorWithString(stored.toString()).toQColor()
                             : QColor();
    m_whiteboardColor = color.isValid() ? color : defaultWhiteBoardCustomColor();
}

void MRKOWhiteBoardColorController::setWhiteboardColor(const QColor &color)
{
    // An invalid colour is ignored: nothing is stored and nothing is repainted.
    if (!color.isValid())
        return;
    m_whiteboardColor = color;
    MRKOUtils::userDefaults().setObject(OnOffColor::srgbColorStringValue(color), kCustomColorKey);
    updateWhiteBackIfNeeded();
}

QColor MRKOWhiteBoardColorController::effectiveColor() const
{
    return m_whiteboardColor.isValid() ? m_whiteboardColor : defaultWhiteBoardCustomColor();
}

void MRKOWhiteBoardColorController::updateWhiteBackIfNeeded()
{
    // While the whiteboard is off, only the stored value changes.
    if (!inkora::overlay().isWhiteboardOn())
        return;
    for (MRKOWindowController *controller : inkora::overlay().windowControllersArray()) {
        MRKODraw *canvas = controller->drawView();
        if (!canvas)
            continue;
        // A visible whiteboard without a back gets one before it is recoloured; a hidden one gets
        // no new back, but updateWhiteBackColor still runs for it.
        if (!canvas->whiteboard().whiteboardIsHidden() && !canvas->whiteboard().hasWhiteBack())
            canvas->whiteboard().makeWhiteBack();
        canvas->whiteboard().updateWhiteBackColor();
    }
}

void MRKOWhiteBoardColorController::resetColor()
{
    MRKOUtils::userDefaults().removeObjectForKey(kCustomColorKey);
    // Reloading after the removal finds no string, so the default colour is set.
    loadColor();
}
