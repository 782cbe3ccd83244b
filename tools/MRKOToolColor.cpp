/*
 * Keeps the drawing colour of the current tool in memory and in the settings, in the slot layout
 * chosen by the stored format: one shared colour, four group slots or eight tool slots. The
 * constructor loads every slot from the settings once. Reads then come from memory, and each write
 * goes both to memory and straight to the key that `defaultsKeyAccordingFormat` builds from the
 * format and `toolType`. The slot index is read from "ToolTypeKey" on every call, so changing that
 * setting moves later reads and writes to another slot. Format changes are posted as a
 * notification with this object as sender.
 */
#include "tools/MRKOToolColor.h"

#include "canvas/Overlay.h"
#include "foundation/InkoraLog.h"
#include "foundation/MRKOUtils.h"
#include "foundation/NSImage+ImageNamedWithColor.h"
#include "foundation/NSUserDefaults+ShortcutEncode.h"
#include "platform/Defaults.h"
#include "platform/NotificationCenter.h"

namespace {

// The key of the shared colour, and also the suffix of every group and tool key.
const QString kColorSavedKey = QStringLiteral("ColorSavedKey");
const QString kToolColorFormatKey = QStringLiteral("ToolColorFormat");

/// Whether something other than a colour is stored under the key.
bool holdsNoColour(const QString &key)
{
    // Only a value that is present and does not decode as a colour counts, so an absent key is not
    // treated as damage.
    return MRKOUtils::userDefaults().objectForKey(key).isValid() &&
           !ShortcutEncode::srgbColorForKey(MRKOUtils::userDefaults(), key).isValid();
}

} // namespace

MRKOToolColor &MRKOToolColor::toolColor()
{
    return inkora::Overlay::toolColor();
}

void MRKOToolColor::resetShared()
{
    inkora::Overlay::resetToolColor();
}

MRKOToolColor::MRKOToolColor()
{
    // Only the shared slot gets red while loading; empty group and tool slots stay invalid until
    // their first read fills them.
    m_sharedColor = colorForKey(kColorSavedKey);
    if (!m_sharedColor.isValid()) {
        // Whatever else a damaged file put there gives way to red.
        const bool damaged = holdsNoColour(kColorSavedKey);
        m_sharedColor = defaultColor();
        // A missing key stays unwritten; only an undecodable value is replaced in the settings, so
        // the next load decodes a colour.
        if (damaged)
            saveColorForKey(m_sharedColor, kColorSavedKey);
    }
    // Each index loads from its own key, and a key without a colour leaves its slot invalid.
    for (quint64 group = 0; group < m_toolGroupColors.size(); ++group)
        m_toolGroupColors[group] = colorForKey(defaultsToolGroupKeyWithGroup(group));
    for (quint64 type = 0; type < m_singleToolColors.size(); ++type)
        m_singleToolColors[type] = colorForKey(defaultsSingleToolKeyWithType(type));
}

inkora::SrgbColor MRKOToolColor::defaultColor()
{
    return {1, 0, 0, 1};
}

inkora::SrgbColor MRKOToolColor::defaultFlashlightColor()
{
    return ImageNamedWithColor::kDefaultShade;
}

inkora::SrgbColor MRKOToolColor::defaultBackgroundColor()
{
    return {0, 0, 0, 0.5};
}

inkora::SrgbColor MRKOToolColor::flashlightColor()
{
    const inkora::SrgbColor chosen = colorForKey(QStringLiteral("FlashlightBackgroundColor"));
    return chosen.isValid() ? chosen : defaultFlashlightColor();
}

inkora::SrgbColor MRKOToolColor::color()
{
    switch (m_toolColorFormat) {
    case MRKOToolColorFormatSingleTool:
        return colorForSingleTool();
    case MRKOToolColorFormatToolGroup:
        return colorForToolGroup();
    case MRKOToolColorFormatShared:
        return m_sharedColor;
    default:
        // An unknown format yields an invalid colour; `drawingColor` turns that into red.
        return {};
    }
}

void MRKOToolColor::setColor(const inkora::SrgbColor &color)
{
    inkora::SrgbColor stored = color;
    if (!stored.isValid()) {
        qCWarning(lcTools) << "MRKOToolColorController setColor: color can't be nil.";
        stored = defaultColor();
    }
    switch (m_toolColorFormat) {
    case MRKOToolColorFormatSingleTool:
        m_singleToolColors[toolType()] = stored;
        break;
    case MRKOToolColorFormatToolGroup:
        // `& 3` folds tool types 0-7 onto groups 0-3, the same mapping that `colorForToolGroup`
        // and `defaultsKeyAccordingFormat` use; for example, type 6 is group 2.
        m_toolGroupColors[toolType() & 3] = stored;
        break;
    case MRKOToolColorFormatShared:
        m_sharedColor = stored;
        break;
    default:
        break;
    }
    // For an unknown format no slot changes, but the colour is still written, under the shared key
    // that `defaultsKeyAccordingFormat` returns by default.
    saveColorForKey(stored, defaultsKeyAccordingFormat());
}

inkora::SrgbColor MRKOToolColor::drawingColor()
{
    const inkora::SrgbColor current = color();
    return current.isValid() ? current : defaultColor();
}

void MRKOToolColor::setToolColorFormat(quint64 format)
{
    // The value is not range-checked, so any number is stored and written.
    if (format == m_toolColorFormat)
        return;
    m_toolColorFormat = format;
    MRKOUtils::userDefaults().setInteger(qint64(format), kToolColorFormatKey);
    notifiFormatChanged();
}

void MRKOToolColor::updateToolColorFormat()
{
    m_toolColorFormat = quint64(MRKOUtils::userDefaults().integerForKey(kToolColorFormatKey));
    // Unlike `setToolColorFormat`, this posts on every call, even when the value read equals the
    // current one.
    notifiFormatChanged();
}

quint64 MRKOToolColor::toolType() const
{
    // The slots hold eight tools: a value the program never writes must not index past them.
    const qint64 stored = MRKOUtils::userDefaults().integerForKey(QStringLiteral("ToolTypeKey"));
    // For example, 7 stays 7, while 9 or -1 both give 0.
    return stored >= 0 && stored < qint64(m_singleToolColors.size()) ? quint64(stored) : 0;
}

QString MRKOToolColor::defaultsKeyAccordingFormat() const
{
    switch (m_toolColorFormat) {
    case MRKOToolColorFormatSingleTool:
        return defaultsSingleToolKeyWithType(toolType());
    case MRKOToolColorFormatToolGroup:
        return defaultsToolGroupKeyWithGroup(toolType() & 3);
    default:
        return kColorSavedKey;
    }
}

inkora::SrgbColor MRKOToolColor::colorForToolGroup()
{
    // The slot is taken by reference, so filling an empty one with red updates the array as well
    // as that slot's settings key.
    inkora::SrgbColor &slot = m_toolGroupColors[toolType() & 3];
    if (!slot.isValid()) {
        slot = defaultColor();
        saveColorForKey(slot, defaultsKeyAccordingFormat());
    }
    return slot;
}

inkora::SrgbColor MRKOToolColor::colorForSingleTool()
{
    inkora::SrgbColor &slot = m_singleToolColors[toolType()];
    if (!slot.isValid()) {
        slot = defaultColor();
        saveColorForKey(slot, defaultsKeyAccordingFormat());
    }
    return slot;
}

QString MRKOToolColor::defaultsToolGroupKeyWithGroup(quint64 group)
{
    // The group or tool name is prefixed to the shared key, so each slot has its own key next to
    // the shared one.
    return MRKOUtils::stringForToolGroup(group) + kColorSavedKey;
}

QString MRKOToolColor::defaultsSingleToolKeyWithType(quint64 type)
{
    return MRKOUtils::stringForToolType(type) + kColorSavedKey;
}

inkora::SrgbColor MRKOToolColor::colorForKey(const QString &key)
{
    return ShortcutEncode::srgbColorForKey(MRKOUtils::userDefaults(), key);
}

void MRKOToolColor::saveColorForKey(const inkora::SrgbColor &color, const QString &key)
{
    // An invalid colour is never written, so keys written here always decode.
    if (!color.isValid())
        return;
    platform::Defaults &defaults = MRKOUtils::userDefaults();
    ShortcutEncode::setSRGBColorForKey(defaults, color, key);
    // Flushed at once, so the colour is on disk before the call returns.
    defaults.synchronize();
}

void MRKOToolColor::notifiFormatChanged()
{
    platform::NotificationCenter::defaultCenter().post(kMRKOToolColorFormatChangedNotification, this);
}
