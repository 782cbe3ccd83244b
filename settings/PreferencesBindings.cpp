/*
 * Holds the fixed lists that tie Preferences controls to settings. One list has the plain check
 * boxes, each with the extra step it needs; the other has the pop-ups that store their selected
 * tag. boundKey turns an outlet name into its settings key through the settings table, so the
 * lists carry names only and the keys live in one place. The layout names its widgets with the
 * same outlets, which is how PreferenceControls finds them.
 */
#include "settings/PreferencesBindings.h"

#include <array>

namespace inkora {
namespace {

using enum CheckThen;

// Boxes are set in this order by reloadAllPreferences. Most boxes need only their key's live
// update; the rest name the single follow-up to run after it. For example, the click highlight and
// both sound boxes share EventTap.
constexpr auto kCheckBindings = std::to_array<CheckBinding>({
    {"toggleFlashlightByShift", Nothing},
    {"textOnClick", Nothing},
    {"resetBadgeOnAppHides", Nothing},
    {"resetBadgeOnClearScreen", Nothing},
    {"removeTextTimersOnClearScreen", Nothing},
    {"useConstantTextColorButton", Nothing},
    {"eraserPreserveTextButton", Nothing},
    {"eraserPreserveArrowLineButton", Nothing},
    {"eraserPreserveRectEllipseButton", Nothing},
    {"limitFPSButton", Nothing},
    {"badgeAppearAnimatedButton", Nothing},
    {"badgeCutOutBackground", Nothing},
    {"textBackgroundSharp", Nothing},
    {"useBadgeBackground", Nothing},
    {"useTimerBackground", Nothing},
    {"useTextBackground", Nothing},
    {"lowerThirdOnAppearButton", Nothing},
    {"applySnapshotWithWhiteboard", Nothing},
    {"cleanUpRecentlyDeletedOnQuit", Nothing},
    {"cutOutFlashlightShape", Nothing},
    {"ellipticAreaSelection", Nothing},
    {"quickGhostModeWithWhiteBoard", Nothing},
    {"takeDazadUdizBySelecting", Nothing},
    {"takeDazadUdizByClick", Nothing},
    {"takeCopyDazadUdizToClipboard", Nothing},
    {"showSnapshotNotification", Nothing},
    {"drawingDuringFlashlight", Nothing},
    {"takeSnapshotWhenClearing", Nothing},
    {"hueByScroll", Nothing},
    {"hidePointingDot", Nothing},
    {"hideCursorOnFlashlight", Nothing},
    {"blinkingRepeat", Nothing},
    {"wholeScreenToClipboard", Nothing},
    {"penPressure", Nothing},
    {"clearScreenWithFade", Nothing},
    {"useToolTips", Nothing},
    {"freezeModeHighlightingButton", Nothing},
    {"useBrushCursorButton", Nothing},
    {"useZoomByZKeyButton", Nothing},
    {"sharpRectangle", Nothing},
    {"simulateArrowKeys", Nothing},
    {"forwardUnused", Nothing},
    {"overallShadow", OverallShadow},
    {"highlightClicks", EventTap},
    {"playKeyboardPress", EventTap},
    {"playMouseClicks", EventTap},
    {"greenIndicator", Nothing},
    {"useConstantArrowHeadSize", ArrowPreview},
    {"invertArrowDrawing", ArrowPreview},
    {"constantArrowWidth", ArrowPreview},
    {"roundedTipArrow", ArrowPreview},
    {"roundedEndsArrow", ArrowPreview},
    {"semiTransparent", OpacityButton},
    {"rectangularShape", FlashlightShape},
    {"useMagnifyingFlashlight", FlashlightMagnify},
    {"runOnStartup", Nothing},
    {"clearScreen", Nothing},
    {"saveBeforeQuit", Nothing},
});

// appLevelButton is listed so its tag is stored, but reloadAllPreferences shows it from the shell
// rather than from this key.
constexpr auto kPopUpBindings = std::to_array<const char *>({
    "rightClickActionButton",
    "rightClickControlActionButton",
    "rightClickOptionActionButton",
    "rightClickCommandActionButton",
    "arrowStyleButton",
    "quickArrowHead",
    "snapshotExportFormat",
    "snapshotMultiExportFormat",
    "appLevelButton",
});

} // namespace

std::span<const CheckBinding> checkBindings()
{
    return kCheckBindings;
}

std::span<const char *const> popUpBindings()
{
    return kPopUpBindings;
}

QString boundKey(const char *outlet)
{
    // An outlet with no settings row yields an empty QString.
    const SettingRow *row = settingRowForOutlet(QLatin1String(outlet));
    return row ? settingKey(*row) : QString();
}

} // namespace inkora
