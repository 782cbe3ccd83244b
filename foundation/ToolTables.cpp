/*
 * Looks up the fixed facts of each drawing tool and of the tool bar and snapshot panel controls.
 * The facts are the name, icon, group, related tools, single-key action, tool-tip text and
 * highlight colour. Most lookups index the kTools rows by tool type, so a type is a row index, and
 * any type beyond the rows gives an empty or "none" result instead of failing. Tool-tip texts are
 * built once into a cached table and combined with the single key the shortcut registry holds for
 * each action.
 */
#include "foundation/ToolTables.h"

#include "foundation/InkoraLog.h"
#include "foundation/KeyNames.h"
#include "foundation/MRKOUtils.h"
#include "foundation/NSColor+OnOffColor.h"
#include "foundation/ShortcutHints.h"
#include "foundation/ShortcutRegistry.h"
#include "foundation/SrgbColor.h"
#include "platform/ImageLoader.h"
#include "platform/Keys.h"

#include <array>
#include <optional>

namespace inkora {

namespace {

// One row per tool type, in tool-type order; the row's position is the type value that the lookups
// below take and return.
struct ToolRow
{
    const char *name;
    const char *icon; // the small, normal and big icons add "Small", "Medium" and "Medium100"
    // Action code matched by toolTypeForExtraAction and looked up in the shortcut registry;
    // kNoExtraAction when the tool has no single-key action.
    quint64 extraAction;
};

const std::array<ToolRow, 8> kTools = {{
    {"Brush", "Brush", 37},
    {"Arrow", "Arrow", 39},
    {"Rectangle", "Rectangle", 41},
    {"Text", "Text", 43},
    {"Quick Arrow", "QuickArrow", 38},
    {"Line", "Line", 40},
    {"Ellipse", "Ellipse", 42},
    {"Plain Text", nullptr, ToolTables::kNoExtraAction},
}};

constexpr quint16 kNoKeyCode = 65535; // no single-key slot holds the action

// Shared by the three image getters, which differ only in suffix: type 0 with "Small" loads
// "BrushSmall". Out-of-range types and the icon-less Plain Text row give a null image without
// asking the loader.
QImage toolImage(quint64 type, const char *suffix)
{
    if (type >= kTools.size() || !kTools[type].icon)
        return {};
    return platform::ImageLoader::namedImage(QLatin1String(kTools[type].icon) + QLatin1String(suffix));
}

QHash<QString, QString> makeToolsDescriptions()
{
    return {
        {QStringLiteral("Brush"), QStringLiteral("Brush Tool")},
        {QStringLiteral("Arrow"), QStringLiteral("Arrow Tool")},
        {QStringLiteral("Rectangle"), QStringLiteral("Rectangle Tool")},
        {QStringLiteral("Ellipse"), QStringLiteral("Ellipse Tool")},
        {QStringLiteral("Line"), QStringLiteral("Line Tool")},
        {QStringLiteral("Text"), QStringLiteral("Text Tool")},
        {QStringLiteral("Quick Arrow"), QStringLiteral("Quick Arrow Tool")},
        {QStringLiteral("Thickness"), QStringLiteral("Tool Thickness")},
        {QStringLiteral("Rainbow"), QStringLiteral("Rainbow Colors")},
        {QStringLiteral("ColorWheel"), QStringLiteral("Color Wheel")},
        {QStringLiteral("FreezeMode"), QStringLiteral("Freeze/Fade Mode")},
        {QStringLiteral("Flashlight"), QStringLiteral("Flashlight")},
        {QStringLiteral("CloseToolbar"), QStringLiteral("Close Toolbar")},
        {QStringLiteral("Options"), QStringLiteral("Options")},
        {QStringLiteral("Repeat"), QStringLiteral("Repeat")},
        {QStringLiteral("Hand"), QStringLiteral("Hand Tool")},
        {QStringLiteral("Scissors"), QStringLiteral("Scissors Tool")},
        {QStringLiteral("Undo"), QStringLiteral("Undo")},
        {QStringLiteral("Redo"), QStringLiteral("Redo")},
        {QStringLiteral("CloseSnapshots"), QStringLiteral("Close Snapshots")},
        {QStringLiteral("CreateSnapshot"), QStringLiteral("Create New Snapshot")},
        {QStringLiteral("CreateDazadUdiz"), QStringLiteral("Create Fullscreen DazadUdiz")},
        {QStringLiteral("ExportSnapshot"), QStringLiteral("Export")},
        {QStringLiteral("ApplySnapshot"), QStringLiteral("Apply Snapshot")},
        {QStringLiteral("RemoveSnapshot"), QStringLiteral("Remove")},
        {QStringLiteral("CloseQuickLook"), QStringLiteral("Close Quick Look")},
        {QStringLiteral("SaveSnapshot"), QStringLiteral("Save or Load Snapshots")},
        {QStringLiteral("QuickLookSnapshot"), QStringLiteral("Quick Look")},
        {QStringLiteral("PutBackSnapshot"), QStringLiteral("Put Back")},
        {QStringLiteral("DeleteAllSnapshots"), QStringLiteral("Delete All")},
        {QStringLiteral("CleanUpShots"), QStringLiteral("Clean Up")},
        {QStringLiteral("MoveLayerUp"), QStringLiteral("Move Layer Forward")},
        {QStringLiteral("MoveLayerDown"), QStringLiteral("Move Layer Backward")},
        {QStringLiteral("DeselectLayer"), QStringLiteral("Deselect Layer")},
    };
}

} // namespace

QString ToolTables::stringForToolType(quint64 type)
{
    return type < kTools.size() ? QString::fromLatin1(kTools[type].name) : QString(QLatin1String(""));
}

MRKOToolType ToolTables::toolTypeForString(const QString &name)
{
    // Linear search of the rows by exact name, so "Quick Arrow" matches and "QuickArrow" (its icon
    // name) does not.
    for (size_t type = 0; type < kTools.size(); ++type) {
        if (name == QLatin1String(kTools[type].name))
            return MRKOToolType(type);
    }
    // A name that matches no row returns kNoExtraAction cast to a tool type, and
    // extraActionForString tests for that value.
    return MRKOToolType(kNoExtraAction);
}

QString ToolTables::stringForToolGroup(quint64 group)
{
    // Every group not listed, the brush group included, falls to "GroupBrush".
    switch (group) {
    case MRKOToolGroupArrow:
        return QStringLiteral("GroupArrow");
    case MRKOToolGroupRectangle:
        return QStringLiteral("GroupRectangle");
    case MRKOToolGroupText:
        return QStringLiteral("GroupText");
    default:
        return QStringLiteral("GroupBrush");
    }
}

QList<quint64> ToolTables::relatedTypesForToolType(quint64 type)
{
    // Pairs each tool with the one four rows later. Type 5 gives 5 % 4 = 1 and the pair {1, 5},
    // the Arrow and Line rows. Types whose remainder is the text group, and types above the
    // ellipse, give an empty list and a warning.
    if (type <= MRKOToolTypeEllipse && type % 4 != MRKOToolGroupText)
        return {type % 4, type % 4 + 4};
    qCWarning(lcFoundation).noquote() << QStringLiteral("Type %1 has no related types").arg(type);
    return {};
}

QImage ToolTables::smallImageForToolType(quint64 type)
{
    return toolImage(type, "Small");
}

QImage ToolTables::imageForToolType(quint64 type)
{
    return toolImage(type, "Medium");
}

QString ToolTables::imageNameForToolType(quint64 type)
{
    if (type >= kTools.size() || !kTools[type].icon)
        return {};
    return QLatin1String(kTools[type].icon) + QLatin1String("Medium");
}

QImage ToolTables::bigImageForToolType(quint64 type)
{
    return toolImage(type, "Medium100");
}

quint64 ToolTables::extraActionForToolType(quint64 type)
{
    return type < kTools.size() ? kTools[type].extraAction : kNoExtraAction;
}

MRKOToolType ToolTables::toolTypeForExtraAction(quint64 action)
{
    // Any code not listed, including 37 and unknown codes, falls back to the brush type.
    switch (action) {
    case 38:
        return MRKOToolTypeQuickArrow;
    case 39:
        return MRKOToolTypeArrow;
    case 40:
        return MRKOToolTypeLine;
    case 41:
        return MRKOToolTypeRectangle;
    case 42:
        return MRKOToolTypeEllipse;
    case 43:
        return MRKOToolTypeText;
    default:
        return MRKOToolTypeBrush; // 37, the brush's own action, included
    }
}

quint64 ToolTables::extraActionForString(const QString &identifier)
{
    // Tool names are tried first. "Plain Text" finds row 7, whose action is kNoExtraAction, so it
    // returns "none" without reaching the identifiers below.
    const MRKOToolType type = toolTypeForString(identifier);
    if (type != MRKOToolType(kNoExtraAction))
        return extraActionForToolType(type);
    // These controls are not tool rows but still have fixed single-key actions of their own.
    if (identifier == QLatin1String("Thickness"))
        return 4;
    if (identifier == QLatin1String("ColorWheel"))
        return 46;
    if (identifier == QLatin1String("FreezeMode"))
        return 6;
    return kNoExtraAction;
}

QString ToolTables::actionKeyStringDescriptionForString(const QString &identifier)
{
    const quint64 action = extraActionForString(identifier);
    // An identifier with no action gets no key text, so its tool tip carries no parenthesis.
    if (action == kNoExtraAction)
        return QLatin1String("");
    const quint16 keyCode = ShortcutRegistry::keyCodeOfSingleKeyAction(action);
    // The registry reports "no key" as 65535 or more, and that value must not be turned into a
    // symbol.
    if (keyCode >= kNoKeyCode)
        return QLatin1String("");
    return keyCodeSymbolString(keyCode).toUpper();
}

namespace {
// Empty until the first call of toolsDescriptions; forgetToolsDescriptions empties it again, and
// the next call rebuilds it.
std::optional<QHash<QString, QString>> s_toolsDescriptions;
}

const QHash<QString, QString> &ToolTables::toolsDescriptions()
{
    if (!s_toolsDescriptions)
        s_toolsDescriptions = makeToolsDescriptions();
    return *s_toolsDescriptions;
}

void ToolTables::forgetToolsDescriptions()
{
    s_toolsDescriptions.reset();
}

QString ToolTables::toolDescriptionWithIdentifier(const QString &identifier)
{
    // An identifier missing from the table gives the placeholder "Description" and never looks up
    // a key.
    const auto found = toolsDescriptions().constFind(identifier);
    if (found == toolsDescriptions().constEnd())
        return QStringLiteral("Description");
    // The flashlight gives the shift modifier's text and, when the user has set one, " or " plus
    // that shortcut. With no shortcut set, only the modifier appears in the parentheses.
    if (identifier == QLatin1String("Flashlight")) {
        // Shift held, or the flashlight's shortcut as the user has set it.
        const QString shortcut = ShortcutHints::keyText(ShortcutCommands::kFlashlight);
        const QString keys = ShortcutHints::modifiers(platform::kShiftFlag) +
                             (shortcut.isEmpty() ? QString() : QStringLiteral(" or ") + shortcut);
        return QStringLiteral("%1 (%2)").arg(*found, keys);
    }
    const QString key = actionKeyStringDescriptionForString(identifier);
    // With a key, the result is "Brush Tool (K)" for a key whose symbol text is "K"; without one,
    // the bare description.
    return key.isEmpty() ? *found : QStringLiteral("%1 (%2)").arg(*found, key);
}

QColor ToolTables::highlightColorForIdentifier(const QString &identifier)
{
    // The three removing controls share one fixed colour, Put Back has another, and every other
    // identifier uses the normal "on" icon colour.
    if (identifier == QLatin1String("RemoveSnapshot") || identifier == QLatin1String("DeleteAllSnapshots") ||
        identifier == QLatin1String("CleanUpShots"))
        return SrgbColor(0.92, 0.78, 0.2, 1).toQColor();
    if (identifier == QLatin1String("PutBackSnapshot"))
        return SrgbColor(0.2, 0.92, 0.38, 1).toQColor();
    return OnOffColor::iconOnColor();
}

} // namespace inkora
