/*
 * Fixed sRGB colours for the shortcut recorder field, plus a test for whether a shortcut has a
 * key, shared by the field's helpers.
 */
#include "shortcuts/ShortcutFieldColours.h"

#include "foundation/KQShortCut.h"
#include "foundation/SrgbColor.h"

namespace inkora::shortcutfield {

QColor warningOrange()
{
    return SrgbColor(0.95, 0.68, 0.2, 1).toQColor();
}

QColor pressedBlue()
{
    return SrgbColor(0.0, 0.5686, 1.0, 1.0).toQColor();
}

bool hasKey(const std::shared_ptr<KQShortCut> &shortCut)
{
    return shortCut && !shortCut->isNotAssigned();
}

} // namespace inkora::shortcutfield
