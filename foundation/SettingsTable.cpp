/*
 * Defines the settings as one constexpr table. Each row holds a key and its value kind, an
 * optional registered default, and whether the preferences pane lists it. It also holds an
 * optional outlet name, how its value is copied into the live settings, and an optional follow-up.
 * Compile-time checks require the listed rows to come first and every follow-up in its range to
 * have a row. The lookups by key, live field, outlet or follow-up scan the table in order and
 * return the first match. registeredSettingsDefaults turns the defaults into typed values, and
 * copySettingToLive reads one key from the defaults into its live field by the row's recipe.
 */
#include "foundation/SettingsTable.h"

#include "foundation/MRKOUtils.h"
#include "foundation/SettingValues.h"
#include "platform/Defaults.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace inkora {
namespace {

using L = LiveSettings;
using enum SettingKind;
using enum SettingFollowUp;

// kNone marks a row without a registered default. kListed and kOther fill the listed column so
// that the rows read as words.
constexpr std::optional<double> kNone = std::nullopt;
constexpr bool kListed = true;
constexpr bool kOther = false;

// A LiveCopy with every member left at its default, for rows that are not copied to a live field.
constexpr LiveCopy kNoCopy{};

// copySettingToLive reads such a row with flagSetting and stores it as 0 or 1; a bool field gets
// true for any nonzero value.
constexpr LiveCopy flag(bool L::*field)
{
    return {.read = LiveRead::Flag, .field = field};
}

// Any integer field type is accepted here. copySettingToLive, however, writes only bool, qint64
// and double fields and leaves the other field types unchanged.
template <class Field> constexpr LiveCopy integer(Field L::*field)
{
    return {.read = LiveRead::Integer, .field = field};
}

// The arguments run lower, lowValue, upper, while the struct holds lower, upper, lowValue.
// copySettingToLive hands them to boundedIntegerSetting as lower, lowValue, upper;
// CursorHaloRadius passes 30, 30, 200.
template <class Field> constexpr LiveCopy boundedInteger(Field L::*field, qint64 lower, qint64 lowValue, qint64 upper)
{
    return {.read = LiveRead::BoundedInteger,
            .field = field,
            .lower = double(lower),
            .upper = double(upper),
            .lowValue = double(lowValue)};
}

// The bounds and nanValue go to boundedSetting together with the live value in use. A FloatReal
// read makes the defaults read a float and widen it.
constexpr LiveCopy real(double L::*field, std::optional<double> lower, std::optional<double> upper,
                        std::optional<double> nanValue = std::nullopt, LiveRead read = LiveRead::Real)
{
    return {.read = read, .field = field, .lower = lower, .upper = upper, .nanValue = nanValue};
}

// The converter gets the defaults, the key and the field's live value, and its result is stored as
// it is.
constexpr LiveCopy custom(double L::*field, double (*convert)(const platform::Defaults &, const QString &, double))
{
    return {.read = LiveRead::Custom, .field = field, .convert = convert};
}

// The stored integer goes through MRKOUtils::secondsWithFadeoutTime; the live value is ignored.
double fadeSeconds(const platform::Defaults &defaults, const QString &key, double)
{
    return MRKOUtils::secondsWithFadeoutTime(defaults.integerForKey(key));
}

// Taken only within 0.5 ... 2.0; anything else (NaN included) leaves the live value alone.
double quickArrowHeadSize(const platform::Defaults &defaults, const QString &key, double previous)
{
    // A stored 1.5 is taken. A stored 3.0 or NaN fails both comparisons and returns `previous`
    // unchanged.
    const double size = defaults.doubleForKey(key);
    return size >= 0.5 && size <= 2.0 ? size : previous;
}

// Kept only strictly inside 0.03 ... 1.0; anything else (NaN and infinities included) is 0.33 as a float.
double arrowHeadRatio(const platform::Defaults &defaults, const QString &key, double)
{
    // The ends are excluded, so 0.03 and 1.0 both give the fallback. double(0.33f) is the same
    // value this key registers as its default.
    const double ratio = defaults.doubleForKey(key);
    return ratio > 0.03 && ratio < 1.0 ? ratio : double(0.33f);
}

// Edges below 3 points cannot be seen as soft: they count as none.
double edgeSmoothness(const platform::Defaults &defaults, const QString &key, double previous)
{
    // boundedSetting gets the live value and 0 ... 50 first. Its result is then tested: 2.5
    // becomes 0, while 0 and 3 pass unchanged.
    const double smoothness = boundedSetting(defaults.doubleForKey(key), previous, 0.0, 50.0);
    return smoothness > 0 && smoothness < 3 ? 0.0 : smoothness;
}

// A scale that would not magnify becomes 1.1.
double magnifyToggleScale(const platform::Defaults &defaults, const QString &key, double previous)
{
    // NaN keeps the live value. 1.0 or less, negative infinity included, becomes 1.1. Above 1 the
    // value is capped at 16, so 40 and +inf give 16.
    const double scale = defaults.doubleForKey(key);
    if (std::isnan(scale))
        return previous;
    return scale <= 1.0 ? 1.1 : std::min(scale, 16.0);
}

// Float defaults hold the float's widened value, so that registering them as floats gives back the float.
constexpr auto kRows = std::to_array<SettingRow>({
    // The pane's list, in its order.
    {"FadeOutTimeKey", Integer, kNone, kListed, "fadeTimeSlider", custom(&L::fadeTime, &fadeSeconds)},
    {"ShowNotificationsKey", Integer, kNone, kListed, nullptr, kNoCopy, Notifications},
    {"SplashMethod", Integer, kNone, kListed, nullptr, integer(&L::splashMethod)},
    {"MagnifyMethod", Integer, kNone, kListed, nullptr, integer(&L::magnifyMethod)},
    {"MagnifyMode", Integer, kNone, kListed, nullptr, integer(&L::magnifyMode)},
    {"WhiteBoardColor", Integer, kNone, kListed, nullptr, integer(&L::whiteBoardColorType)},
    {"StartGhostModeAtLaunch", Bool, kNone, kListed, "ghostModeAtLaunch", kNoCopy},
    {"ClearScreenWhenHides", Integer, kNone, kListed, "clearScreen", kNoCopy, ClearScreenWhenHides},
    {"InvertArrowDrawing", Integer, kNone, kListed, "invertArrowDrawing", flag(&L::invertArrowDrawing)},
    {"BlinkingRepeat", Integer, kNone, kListed, "blinkingRepeat", flag(&L::blinkingRepeat)},
    {"runOnStartupKey", Integer, 0.0, kListed, "runOnStartup", kNoCopy},
    {"PenPressure", Integer, kNone, kListed, "penPressure", flag(&L::penPressure), PenPressure},
    {"HidePointingDot", Integer, kNone, kListed, "hidePointingDot", flag(&L::hidePointingDot)},
    {"ToolSwitchingMethod", Integer, kNone, kListed, nullptr, kNoCopy, RecentTools},
    {"UseGreenStatus", Integer, kNone, kListed, "greenIndicator", kNoCopy, GreenStatus},
    {"HighlightClicksGhostMode", Integer, kNone, kListed, "highlightClicks", kNoCopy, HighlightClicksGhostMode},
    {"DrawingDuringFlashlight", Integer, kNone, kListed, "drawingDuringFlashlight", flag(&L::drawingDuringFlashlight)},
    {"SharpRectangle", Integer, kNone, kListed, "sharpRectangle", flag(&L::sharpRectangle)},
    {"SemitransparentDrawingKey", Integer, kNone, kListed, "semiTransparent", flag(&L::needSemitransparent)},
    {"SaveBeforeQuit", Integer, 0.0, kListed, "saveBeforeQuit", kNoCopy, SaveBeforeQuit},
    {"SimulateArrowKeys", Integer, kNone, kListed, "simulateArrowKeys", kNoCopy, SimulateArrowKeys},
    {"FlashlightRectShape", Integer, kNone, kListed, "rectangularShape", flag(&L::flashlightRectShape)},
    {"ForwardUnusedKeys", Integer, kNone, kListed, "forwardUnused", kNoCopy, ForwardUnusedKeys},
    {"WholeScreenToClipboard", Integer, kNone, kListed, "wholeScreenToClipboard", kNoCopy, WholeScreenToClipboard},
    {"UseBrushCursor", Integer, kNone, kListed, "useBrushCursorButton", flag(&L::brushCursor)},
    {"HideCursorOnFlashlight", Integer, kNone, kListed, "hideCursorOnFlashlight", flag(&L::flashlightHideCursor)},
    {"PlayKeyboardSounds", Integer, kNone, kListed, "playKeyboardPress", kNoCopy, PlayKeyboardSounds},
    {"PlayMouseSounds", Integer, kNone, kListed, "playMouseClicks", kNoCopy, PlayMouseSounds},
    {"CloseOnRightClick", Integer, 1.0, kListed, "rightClickActionButton", integer(&L::rightClickExtraAction)},
    {"ConstantArrowWidth", Integer, 1.0, kListed, "constantArrowWidth", flag(&L::constantArrowWidth)},
    {"KeepTouchBarKey", Integer, 1.0, kListed, nullptr, kNoCopy, KeepTouchBar},
    {"KeepTouchBarWithToolbarKey", Integer, 1.0, kListed, nullptr, kNoCopy, KeepTouchBarWithToolbar},
    {"FlashlightByShift", Integer, 1.0, kListed, "toggleFlashlightByShift", kNoCopy, FlashlightByShift},
    {"HueByScroll", Integer, 1.0, kListed, "hueByScroll", flag(&L::hueByScroll)},
    {"UseToolTips", Integer, 1.0, kListed, "useToolTips", kNoCopy, UseToolTips},
    {"TextOnClick", Integer, 1.0, kListed, "textOnClick", flag(&L::textOnClick)},
    {"UseMagnifyingFlashlight", Integer, 1.0, kListed, "useMagnifyingFlashlight", flag(&L::useMagnifying)},
    {"FreezeModeHighlighting", Integer, 1.0, kListed, "freezeModeHighlightingButton", flag(&L::freezeModeHighlighting)},
    {"UseZoomByZKey", Integer, 1.0, kListed, "useZoomByZKeyButton", kNoCopy, ZoomByZKey},
    {"ArrowRoundedTip", Integer, 1.0, kListed, "roundedTipArrow", flag(&L::arrowRoundedTip)},
    {"ArrowRoundedEnds", Integer, 1.0, kListed, "roundedEndsArrow", flag(&L::arrowRoundedEnds)},
    {"QuickArrowHeadSize", Float, 1.0, kListed, "quickArrowSize", custom(&L::quickArrowHeadSize, &quickArrowHeadSize)},
    {"FlashLightRatio", Float, 1.0, kListed, "flashLightShape", kNoCopy, FlashlightRatio},
    {"FlashLightRadius", Float, 100.0, kListed, "flashlightSlider", real(&L::flashlightRadius, kNone, kNone)},
    {"ArrowHeadRatio", Float, double(0.33f), kListed, "arrowHeadSlider", custom(&L::arrowHeadRatio, &arrowHeadRatio)},
    {"DefaultFont", FontName, kNone, kListed, nullptr, kNoCopy},
    {"DefaultFontSize", Integer, 64.0, kListed, "fontSizesButton", integer(&L::fontSize)},
    {"MagnifyScale", Float, 1.0, kListed, "magnifySlider", real(&L::magnifyScale, 1.0, 16.0)},
    {"FlashLightEdgesSmoothness", Double, kNone, kListed, "smoothEdgesSlider",
     custom(&L::flashlightEdgeSmoothness, &edgeSmoothness)},
    {"InkoraWindowLevel", Integer, 29.0, kListed, "appLevelButton", kNoCopy, AppLevel},
    {"KeyboardSoundVolume", Double, 1.0, kListed, nullptr, kNoCopy},
    {"MouseSoundVolume", Double, 1.0, kListed, nullptr, kNoCopy},
    {"RightClickCommandAction", Integer, 20.0, kListed, "rightClickCommandActionButton",
     integer(&L::rightClickCommandAction)},
    {"RightClickOptionAction", Integer, 21.0, kListed, "rightClickOptionActionButton",
     integer(&L::rightClickOptionAction)},
    {"RightClickControlAction", Integer, 5.0, kListed, "rightClickControlActionButton",
     integer(&L::rightClickControlAction)},
    {"ArrowStyle", Integer, kNone, kListed, "arrowStyleButton", integer(&L::arrowStyle)},
    {"SnapshotExportFormat", Integer, 1.0, kListed, "snapshotExportFormat", kNoCopy, SnapshotExportFormat},
    {"SnapshotMultiExportFormat", Integer, 1.0, kListed, "snapshotMultiExportFormat", kNoCopy,
     SnapshotMultiExportFormat},
    {"ToolColorFormat", Integer, 0.0, kListed, nullptr, kNoCopy, ToolColorFormat},
    {"TakeSnapshotOnClearCanvas", Integer, kNone, kListed, "takeSnapshotWhenClearing",
     flag(&L::takeSnapshotOnClearCanvas)},
    {"TakeDazadUdizBySelecting", Integer, 1.0, kListed, "takeDazadUdizBySelecting", flag(&L::takeDazadUdizBySelecting)},
    {"TakeDazadUdizByClick", Integer, kNone, kListed, "takeDazadUdizByClick", flag(&L::takeDazadUdizByClick)},
    {"TakeCopyDazadUdizToClipboard", Integer, 1.0, kListed, "takeCopyDazadUdizToClipboard",
     flag(&L::takeCopyDazadUdizToClipboard)},
    {"ShowSnapshotNotification", Integer, 1.0, kListed, "showSnapshotNotification", kNoCopy, ShowSnapshotNotification},
    {"OverallShadow", Integer, kNone, kListed, "overallShadow", flag(&L::overallShadow)},
    {"WhiteBoardCustomColor", ColourString, kNone, kListed, nullptr, kNoCopy},
    {"CutOutFlashlightShape", Integer, kNone, kListed, "cutOutFlashlightShape", flag(&L::cutOutFlashlightShape)},
    {"FlashlightCircleSelection", Integer, kNone, kListed, "ellipticAreaSelection",
     flag(&L::flashLightCircleSelection)},
    {"CursorHaloOpacity", Double, kNone, kListed, "cursorHaloOpacitySlider",
     real(&L::cursorHaloOpacity, 0.0, 0.5, 0.0)},
    {"CursorHaloRadius", Integer, 100.0, kListed, "cursorHaloSizeSlider",
     boundedInteger(&L::cursorHaloSize, 30, 30, 200)},
    {"CleanUpRecentlyDeletedOnQuit", Integer, kNone, kListed, "cleanUpRecentlyDeletedOnQuit", kNoCopy,
     CleanUpRecentlyDeletedOnQuit},
    {"ApplySnapshotWithWhiteboard", Integer, kNone, kListed, "applySnapshotWithWhiteboard",
     flag(&L::applySnapshotWithWhiteboard)},
    {"LowerThirdOnAppear", Integer, kNone, kListed, "lowerThirdOnAppearButton", flag(&L::lowerThirdOnAppear)},
    {"UseTextBackground", Integer, kNone, kListed, "useTextBackground", flag(&L::useTextBackground)},
    {"UseTimerBackground", Integer, 1.0, kListed, "useTimerBackground", flag(&L::useTimerBackground)},
    {"UseBadgeBackground", Integer, 1.0, kListed, "useBadgeBackground", flag(&L::useBadgeBackground)},
    {"TextBackgroundSharpCorners", Integer, kNone, kListed, "textBackgroundSharp",
     flag(&L::textBackgroundSharpCorners)},
    {"TextBackgroundColor", ColourString, kNone, kListed, "textBackgroundColor", kNoCopy},
    {"TimerBackgroundColor", ColourString, kNone, kListed, "timerBackgroundColor", kNoCopy},
    {"BadgeBackgroundColor", ColourString, kNone, kListed, "badgeBackgroundColor", kNoCopy},
    {"BadgeNumeralFormat", Integer, kNone, kListed, nullptr, kNoCopy, BadgeNumeralFormat},
    {"BadgeStaticNumeralFormat", Integer, kNone, kListed, nullptr, kNoCopy, BadgeNumeralFormat},
    {"UseConstantArrowHeadSize", Integer, kNone, kListed, "useConstantArrowHeadSize",
     flag(&L::useConstantArrowHeadSize)},
    {"ConstantArrowHeadSize", Integer, 50.0, kListed, "constantArrowHeadSizeSlider",
     boundedInteger(&L::constantArrowHeadSize, 21, 20, 400)},
    {"BadgeCutOutBackground", Integer, kNone, kListed, "badgeCutOutBackground", flag(&L::badgeCutOutBackground)},
    {"FlashlightBackgroundColor", ColourString, kNone, kListed, "flashlightBackgroundColor", kNoCopy},
    {"MouseFPSLimit", Integer, 1.0, kListed, "limitFPSButton", flag(&L::limitMouseFPS), MouseRate},
    {"MouseFPSFreq", Integer, 125.0, kListed, "limitFPSSlider", boundedInteger(&L::mouseFPSRate, 31, 30, 250),
     MouseRate},
    {"EraserSize", Integer, 80.0, kListed, "eraserSizeSlider", boundedInteger(&L::eraserSize, 3, 2, 400)},
    {"EraserPreserveText", Integer, 1.0, kListed, "eraserPreserveTextButton", flag(&L::eraserPreserveText)},
    {"EraserPreserveArrowLine", Integer, kNone, kListed, "eraserPreserveArrowLineButton",
     flag(&L::eraserPreserveArrowLine)},
    {"EraserPreserveRectEllipse", Integer, kNone, kListed, "eraserPreserveRectEllipseButton",
     flag(&L::eraserPreserveRectEllipse)},
    {"UseConstantTextColor", Integer, kNone, kListed, "useConstantTextColorButton", flag(&L::useConstantTextColor)},
    {"ConstantTextColor", ColourString, kNone, kListed, "constantTextColor", kNoCopy},
    {"BadgeAppearAnimated", Integer, 1.0, kListed, "badgeAppearAnimatedButton", flag(&L::badgeAppearAnimated)},
    {"DefaultBadgeFontSize", Integer, 64.0, kListed, "badgeFontSizesButton", integer(&L::badgeFontSize)},
    {"CustomClearScreenMask", Integer, 96.0, kListed, nullptr, integer(&L::customClearScreenMask)},
    {"RemoveTimersWhenClearCanvas", Integer, kNone, kListed, "removeTextTimersOnClearScreen",
     flag(&L::removeTimersWhenClearCanvas)},
    {"ResetBadgeCountWhenClearCanvas", Integer, kNone, kListed, "resetBadgeOnClearScreen", kNoCopy,
     ResetBadgeCountWhenClearCanvas},
    {"ResetBadgeCountWhenAppHides", Integer, kNone, kListed, "resetBadgeOnAppHides", kNoCopy,
     ResetBadgeCountWhenAppHides},
    {"FadeClearScreenInFreezeMode", Integer, kNone, kListed, "clearScreenWithFade",
     flag(&L::fadeClearScreenInFreezeMode)},
    // A float read: NaN counts as the least opacity.
    {"DrawingOpacity", Double, 0.5, kListed, nullptr, real(&L::drawingOpacity, 0.05, 1.0, 0.05, LiveRead::FloatReal)},
    {"ShortcutRemovedPopover", Bool, kNone, kListed, nullptr, kNoCopy},
    {"QuickGhostModeWithWhiteBoard", Integer, kNone, kListed, "quickGhostModeWithWhiteBoard", kNoCopy,
     QuickGhostModeWithWhiteBoard},

    // Registered or copied, but carried by no preset.
    {"activateToolsKey", Bool, 1.0, kOther, nullptr, kNoCopy},
    {"AllToolsThicknessKey", Integer, 2.0, kOther, nullptr, kNoCopy},
    {"ColorTypeKey", Integer, 0.0, kOther, nullptr, kNoCopy},
    {"ConnectAutomatically", Integer, 1.0, kOther, nullptr, kNoCopy},
    {"WantsMouseTracking", Integer, 1.0, kOther, nullptr, kNoCopy},
    {"MagnifyToggleScale", Float, 2.0, kOther, nullptr, custom(&L::magnifyToggleScale, &magnifyToggleScale)},
    {"ColorWheelSaturation", Float, 1.0, kOther, nullptr, kNoCopy},
    {"ColorWheelBrightness", Float, 1.0, kOther, nullptr, kNoCopy},
    {"UndoSteps", Integer, 150.0, kOther, nullptr, kNoCopy},
    {"kLowerThirdSizeScale", Double, 1.0, kOther, nullptr, kNoCopy},
    {"kLowerThirdCornerRadius", Double, 0.5, kOther, nullptr, kNoCopy},
    {"LowerThirdTitleWidth", Double, 1.0, kOther, nullptr, kNoCopy},
    {"LowerThirdSubTitleWidth", Double, 1.0, kOther, nullptr, kNoCopy},
    {"DrawToScreenMethod", Integer, 1.0, kOther, nullptr, integer(&L::drawToScreenMethod)},
    {"AllowDrawBaseLayer", Integer, 1.0, kOther, nullptr, flag(&L::allowDrawBaseLayer)},
    {"DrawCroppedChunks", Integer, 1.0, kOther, nullptr, flag(&L::drawCroppedChunks)},
    {"AllowFnShortcutsInGhostMode", Integer, 1.0, kOther, nullptr, kNoCopy},
    {"FPSLimiterAction", Integer, kNone, kOther, nullptr, integer(&L::fpsLimiterAction)},
    {"QuickArrowHead", Integer, kNone, kOther, "quickArrowHead", integer(&L::quickArrowHeadStyle)},
});

// Counts the listed rows. With the assertion below, the first kListedCount rows are exactly the
// listed ones, so listedSettings can return a prefix. A listed row placed after an "other" row
// stops the build.
constexpr std::size_t kListedCount = std::size_t(std::ranges::count_if(kRows, &SettingRow::listed));
static_assert(std::ranges::all_of(std::span(kRows).first(kListedCount), &SettingRow::listed),
              "the listed rows come first");

// Runs at compile time over every underlying value from PenPressure to BadgeNumeralFormat and
// fails on the first value that no row carries. A follow-up outside that range is not checked.
constexpr bool everyFollowUpHasARow()
{
    for (auto value = quint8(SettingFollowUp::PenPressure); value <= quint8(SettingFollowUp::BadgeNumeralFormat);
         ++value) {
        if (!std::ranges::any_of(kRows, [value](const SettingRow &row) { return quint8(row.followUp) == value; }))
            return false;
    }
    return true;
}
static_assert(everyFollowUpHasARow(), "every follow-up belongs to a key");

} // namespace

// All rows: the listed ones first, then the others.
std::span<const SettingRow> settingsTable()
{
    return kRows;
}

std::span<const SettingRow> listedSettings()
{
    return std::span(kRows).first(kListedCount);
}

// Compares each row's Latin-1 key with `key` case-sensitively. An unknown key gives nullptr.
const SettingRow *settingRow(const QString &key)
{
    const auto row =
        std::ranges::find_if(kRows, [&key](const SettingRow &row) { return key == QLatin1String(row.key); });
    return row == kRows.end() ? nullptr : &*row;
}

const SettingRow *settingRowForLiveField(LiveField field)
{
    // An empty field is refused before the scan, so it never matches a row.
    if (std::holds_alternative<std::monostate>(field))
        return nullptr;
    // The variant comparison matches only the same alternative holding the same member pointer.
    const auto row = std::ranges::find_if(kRows, [&field](const SettingRow &row) { return row.live.field == field; });
    return row == kRows.end() ? nullptr : &*row;
}

QString liveSettingKey(LiveField field)
{
    const SettingRow *row = settingRowForLiveField(field);
    // An empty string when no row copies into this field.
    return row ? settingKey(*row) : QString();
}

const SettingRow *settingRowForOutlet(const QString &outlet)
{
    // Rows without an outlet are skipped before the string comparison.
    const auto row = std::ranges::find_if(
        kRows, [&outlet](const SettingRow &row) { return row.outlet && outlet == QLatin1String(row.outlet); });
    return row == kRows.end() ? nullptr : &*row;
}

const SettingRow &settingRowForFollowUp(SettingFollowUp followUp)
{
    const auto row =
        std::ranges::find_if(kRows, [followUp](const SettingRow &row) { return row.followUp == followUp; });
    // There is no end check: the lookup relies on the compile-time check that every follow-up has
    // a row.
    return *row; // every follow-up has a row, as checked above
}

QVariant registeredValue(const SettingRow &row)
{
    // A row without a default gives an invalid QVariant. So do ColourString and FontName rows,
    // whether or not they have one.
    if (!row.registeredDefault)
        return {};
    const double value = *row.registeredDefault;
    switch (row.kind) {
    case Integer:
        // The cast truncates toward zero, so 29.0 becomes 29.
        return QVariant(qint64(value));
    case Float:
        // Narrowing double(0.33f) gives back exactly 0.33f, which is why float defaults are
        // written in widened form.
        return QVariant(float(value));
    case Double:
        return QVariant(value);
    case Bool:
        // Any nonzero default is true.
        return QVariant(value != 0);
    case ColourString:
    case FontName:
        break;
    }
    return {};
}

// Only rows with a registered default get an entry, keyed by settingKey.
QVariantMap registeredSettingsDefaults()
{
    QVariantMap defaults;
    for (const SettingRow &row : kRows) {
        if (row.registeredDefault)
            defaults.insert(settingKey(row), registeredValue(row));
    }
    return defaults;
}

// Reads the row's key from `defaults` by its LiveRead recipe into a qint64 or a double, then
// stores that value into the live member by the member's type. A None recipe returns at once.
void copySettingToLive(const SettingRow &row, const platform::Defaults &defaults, LiveSettings &live)
{
    const LiveCopy &copy = row.live;
    const QString key = settingKey(row);
    // Integers go to their field as integers, so that no stored integer passes through a double.
    std::variant<qint64, double> value;
    switch (copy.read) {
    case LiveRead::None:
        return;
    case LiveRead::Flag:
        value = qint64(flagSetting(defaults, key));
        break;
    case LiveRead::Integer:
        value = defaults.integerForKey(key);
        break;
    case LiveRead::BoundedInteger:
        // An unset bound is read as 0. The three values go in the order lower, lowValue, upper.
        value = boundedIntegerSetting(defaults, key, qint64(copy.lower.value_or(0)), qint64(copy.lowValue),
                                      qint64(copy.upper.value_or(0)));
        break;
    case LiveRead::Real:
    case LiveRead::FloatReal:
    case LiveRead::Custom: {
        // Real, FloatReal and Custom recipes apply only to double fields; any other field type
        // returns without change.
        const auto *field = std::get_if<double L::*>(&copy.field);
        if (!field)
            return;
        // The live value in use is passed on so that an out-of-range or NaN value can leave it as
        // it is.
        const double previous = live.**field;
        if (copy.read == LiveRead::Custom)
            value = copy.convert(defaults, key, previous);
        else
            value = boundedSetting(copy.read == LiveRead::Real ? defaults.doubleForKey(key)
                                                               : double(defaults.floatForKey(key)),
                                   previous, copy.lower, copy.upper, copy.nanValue);
        break;
    }
    }
    // A bool field gets true for any nonzero integer. A qint64 field gets the integer as it is. A
    // double field takes either alternative, converting an integer. Any other alternative is left
    // unchanged.
    std::visit(
        [&live, &value](const auto &field) {
            using Field = std::decay_t<decltype(field)>;
            if constexpr (std::is_same_v<Field, bool L::*>)
                live.*field = std::get<qint64>(value) != 0;
            else if constexpr (std::is_same_v<Field, qint64 L::*>)
                live.*field = std::get<qint64>(value);
            else if constexpr (std::is_same_v<Field, double L::*>)
                live.*field =
                    std::holds_alternative<qint64>(value) ? double(std::get<qint64>(value)) : std::get<double>(value);
        },
        copy.field);
}

// A field without a row does nothing. Otherwise the row is read from the application's defaults
// into the shared live settings.
void copySettingToLive(LiveField field)
{
    if (const SettingRow *row = settingRowForLiveField(field))
        copySettingToLive(*row, MRKOUtils::userDefaults(), liveSettings());
}

} // namespace inkora
