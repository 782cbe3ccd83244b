/*
 * Checks how values in the user defaults reach the shared live settings: a value is written with
 * store, one SettingsPropagation update is run on a fresh AppDelegate, and the field is read back
 * through liveSettings(). One test pins the fields before any update runs; two table-driven suites
 * pin how each update converts, bounds or rejects finite and non-finite values; the rest cover
 * several updates in a row, registered defaults, and a binary settings file holding NaN and
 * infinities. All comparisons are exact, so every expected real must be the very double the update
 * produces.
 */
#include "foundation/LiveSettings.h"

#include "app/AppDelegate.h"
#include "foundation/MRKOUtils.h"
#include "platform/Defaults.h"
#include "platform/PropertyList.h"
#include "tests/support/InkoraFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

using inkora::liveSettings;
using inkora::LiveSettings;
using Update = void (inkora::SettingsPropagation::*)();
using Live = std::function<double()>;

namespace {

// Used with kNaN and its negation as the three non-finite reals that every NaN/infinity case walks
// through.
constexpr double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::nan("");
// Tests compare with EXPECT_EQ, so a field that stores 0.33 as a float must be matched by this
// widened value and not by the double literal 0.33.
const double kFloat033 = 0.33000001311302185; // 0.33 as a float, widened

// The lambda reads liveSettings() only when it is called, after the row's update has run; the
// double() cast gives bool, int and real fields one type, so a flag reads 0 or 1.
#define LIVE(field) [] { return double(liveSettings().field); }

} // namespace

// Each test gets its own AppDelegate; the update methods run on it through member pointers of
// SettingsPropagation, which compiles only because AppDelegate derives from it.
class LiveSettingsTest : public InkoraFixture
{
protected:
    // Defaults::setObject takes the value first and the key second.
    void store(const QString &key, const QVariant &value) { MRKOUtils::userDefaults().setObject(value, key); }
    // Calls the given SettingsPropagation update on the test's delegate, which writes the result
    // into liveSettings().
    void run(Update update) { (delegate.*update)(); }

    AppDelegate delegate;
};

// Nothing is stored and no update runs, so each field still holds its starting value.
TEST_F(LiveSettingsTest, EveryValueBeforeTheFirstUpdateIsTheTables)
{
    const LiveSettings &live = liveSettings();
    // The name goes into the failure message, since a single loop checks every row.
    struct Row
    {
        const char *name;
        double value;
        double expected;
    };
    // Each value is copied into the row as the vector is built, before any update could run;
    // flashLightRatio is read through MRKOUtils rather than a field. Note arrowHeadRatio starts at
    // the double 0.33, while the update's fallback gives the widened float kFloat033.
    const std::vector<Row> rows = {
        {"drawingOpacity", live.drawingOpacity, 0.5},
        {"allowDrawBaseLayer", double(live.allowDrawBaseLayer), 1},
        {"drawCroppedChunks", double(live.drawCroppedChunks), 1},
        {"useConstantTextColor", double(live.useConstantTextColor), 0},
        {"fpsLimiterAction", double(live.fpsLimiterAction), 0},
        {"drawToScreenMethod", double(live.drawToScreenMethod), 0},
        {"customClearScreenMask", double(live.customClearScreenMask), 32},
        {"removeTimersWhenClearCanvas", double(live.removeTimersWhenClearCanvas), 0},
        {"fadeClearScreenInFreezeMode", double(live.fadeClearScreenInFreezeMode), 0},
        {"eraserSize", double(live.eraserSize), 80},
        {"eraserPreserveText", double(live.eraserPreserveText), 1},
        {"eraserPreserveArrowLine", double(live.eraserPreserveArrowLine), 0},
        {"eraserPreserveRectEllipse", double(live.eraserPreserveRectEllipse), 0},
        {"sharpRectangle", double(live.sharpRectangle), 0},
        {"penPressure", double(live.penPressure), 0},
        {"takeSnapshotOnClearCanvas", double(live.takeSnapshotOnClearCanvas), 0},
        {"takeDazadUdizBySelecting", double(live.takeDazadUdizBySelecting), 1},
        {"takeDazadUdizByClick", double(live.takeDazadUdizByClick), 0},
        {"takeCopyDazadUdizToClipboard", double(live.takeCopyDazadUdizToClipboard), 1},
        {"overallShadow", double(live.overallShadow), 0},
        {"cutOutFlashlightShape", double(live.cutOutFlashlightShape), 0},
        {"cursorHaloOpacity", live.cursorHaloOpacity, 0},
        {"cursorHaloSize", double(live.cursorHaloSize), 100},
        {"applySnapshotWithWhiteboard", double(live.applySnapshotWithWhiteboard), 0},
        {"flashLightCircleSelection", double(live.flashLightCircleSelection), 0},
        {"rightClickExtraAction", double(live.rightClickExtraAction), 1},
        {"rightClickControlAction", double(live.rightClickControlAction), 5},
        {"rightClickOptionAction", double(live.rightClickOptionAction), 21},
        {"rightClickCommandAction", double(live.rightClickCommandAction), 20},
        {"arrowStyle", double(live.arrowStyle), 0},
        {"quickArrowHeadStyle", double(live.quickArrowHeadStyle), 0},
        {"quickArrowHeadSize", live.quickArrowHeadSize, 1.0},
        {"splashMethod", double(live.splashMethod), 0},
        {"fadeTime", live.fadeTime, 1.5},
        {"drawingDuringFlashlight", double(live.drawingDuringFlashlight), 0},
        {"hueByScroll", double(live.hueByScroll), 1},
        {"freezeModeHighlighting", double(live.freezeModeHighlighting), 1},
        {"textOnClick", double(live.textOnClick), 1},
        {"fontSize", live.fontSize, 48},
        {"badgeFontSize", live.badgeFontSize, 48},
        {"magnifyScale", live.magnifyScale, 1},
        {"magnifyToggleScale", live.magnifyToggleScale, 2},
        {"useMagnifying", double(live.useMagnifying), 1},
        {"magnifyMethod", double(live.magnifyMethod), 0},
        {"whiteBoardColorType", double(live.whiteBoardColorType), 0},
        {"magnifyMode", double(live.magnifyMode), 0},
        {"brushCursor", double(live.brushCursor), 0},
        {"needSemitransparent", double(live.needSemitransparent), 0},
        {"flashlightRectShape", double(live.flashlightRectShape), 0},
        {"flashlightEdgeSmoothness", live.flashlightEdgeSmoothness, 0},
        {"flashLightRatio", MRKOUtils::flashLightRatio(), 1},
        {"constantArrowWidth", double(live.constantArrowWidth), 0},
        {"lowerThirdOnAppear", double(live.lowerThirdOnAppear), 0},
        {"useConstantArrowHeadSize", double(live.useConstantArrowHeadSize), 0},
        {"constantArrowHeadSize", live.constantArrowHeadSize, 50},
        {"useTextBackground", double(live.useTextBackground), 0},
        {"useTimerBackground", double(live.useTimerBackground), 1},
        {"useBadgeBackground", double(live.useBadgeBackground), 1},
        {"badgeCutOutBackground", double(live.badgeCutOutBackground), 0},
        {"badgeAppearAnimated", double(live.badgeAppearAnimated), 1},
        {"flashlightRadius", live.flashlightRadius, 100},
        {"textBackgroundSharpCorners", double(live.textBackgroundSharpCorners), 0},
        {"arrowRoundedTip", double(live.arrowRoundedTip), 1},
        {"arrowRoundedEnds", double(live.arrowRoundedEnds), 1},
        {"invertArrowDrawing", double(live.invertArrowDrawing), 0},
        {"blinkingRepeat", double(live.blinkingRepeat), 0},
        {"hidePointingDot", double(live.hidePointingDot), 0},
        {"flashlightHideCursor", double(live.flashlightHideCursor), 0},
        {"limitMouseFPS", double(live.limitMouseFPS), 1},
        {"mouseFPSRate", live.mouseFPSRate, 125},
        {"arrowHeadRatio", live.arrowHeadRatio, 0.33},
    };
    // An exact comparison; a field that started at 0.33f would fail its 0.33 row here.
    for (const Row &row : rows)
        EXPECT_EQ(row.value, row.expected) << row.name;
}

// One stored value and what a single update makes of it; name is the suffix of the test's name.
struct ConversionRow
{
    const char *name;
    const char *key;
    QVariant stored;
    Update update;
    Live live;
    double expected;
};

// Joins the fixture's store and run with a ConversionRow parameter.
class LiveSettingsConversionTest : public LiveSettingsTest, public testing::WithParamInterface<ConversionRow>
{
};

// Stores the row's value, runs only the row's update, and compares the one field it reads.
TEST_P(LiveSettingsConversionTest, StoredValueIsConvertedAndBounded)
{
    const ConversionRow &row = GetParam();
    store(QLatin1String(row.key), row.stored);

    run(row.update);

    // Exact, so a value the update keeps as a float is expected as double(0.7f) and not as 0.7.
    EXPECT_EQ(row.live(), row.expected);
}

using P = inkora::SettingsPropagation;

// The rows pin each clamp: the eraser runs 2 to 400, so 1, 0 and -5 give 2 and 401 gives 400; the
// mouse rate runs 30 to 250; opacity runs 0.05 to 1 and NaN gives 0.05; the arrow-head ratio falls
// back to kFloat033 at 0.03 and 1.0 but keeps 0.031; edge smoothness below 3 reads 0; a flag
// stored as 2 reads off. The name lambda turns each row's name into its test name, so names must
// stay unique identifiers.
INSTANTIATE_TEST_SUITE_P(
    All, LiveSettingsConversionTest,
    testing::ValuesIn(std::vector<ConversionRow>{
        {"EraserOne", "EraserSize", qint64(1), &P::updateEraserSize, LIVE(eraserSize), 2},
        {"EraserZero", "EraserSize", qint64(0), &P::updateEraserSize, LIVE(eraserSize), 2},
        {"EraserNegative", "EraserSize", qint64(-5), &P::updateEraserSize, LIVE(eraserSize), 2},
        {"EraserThree", "EraserSize", qint64(3), &P::updateEraserSize, LIVE(eraserSize), 3},
        {"Eraser401", "EraserSize", qint64(401), &P::updateEraserSize, LIVE(eraserSize), 400},
        {"MouseFreq10", "MouseFPSFreq", qint64(10), &P::updateLimitMouseFPS, LIVE(mouseFPSRate), 30},
        {"MouseFreq0", "MouseFPSFreq", qint64(0), &P::updateLimitMouseFPS, LIVE(mouseFPSRate), 30},
        {"MouseFreq31", "MouseFPSFreq", qint64(31), &P::updateLimitMouseFPS, LIVE(mouseFPSRate), 31},
        {"MouseFreq300", "MouseFPSFreq", qint64(300), &P::updateLimitMouseFPS, LIVE(mouseFPSRate), 250},
        {"MouseLimitOff", "MouseFPSLimit", qint64(2), &P::updateLimitMouseFPS, LIVE(limitMouseFPS), 0},
        {"OpacityNaN", "DrawingOpacity", kNaN, &P::updateDrawingOpacity, LIVE(drawingOpacity), 0.05},
        {"OpacityLow", "DrawingOpacity", 0.01, &P::updateDrawingOpacity, LIVE(drawingOpacity), 0.05},
        {"OpacityHigh", "DrawingOpacity", 3.0, &P::updateDrawingOpacity, LIVE(drawingOpacity), 1.0},
        {"OpacityFloat", "DrawingOpacity", 0.7, &P::updateDrawingOpacity, LIVE(drawingOpacity), double(0.7f)},
        {"ToggleScaleHalf", "MagnifyToggleScale", 0.5, &P::updateMagnifyToggleScale, LIVE(magnifyToggleScale), 1.1},
        {"ToggleScaleOne", "MagnifyToggleScale", 1.0, &P::updateMagnifyToggleScale, LIVE(magnifyToggleScale), 1.1},
        {"ToggleScale20", "MagnifyToggleScale", 20.0, &P::updateMagnifyToggleScale, LIVE(magnifyToggleScale), 16},
        {"MagnifyLow", "MagnifyScale", 0.5, &P::updateMagnifyScale, LIVE(magnifyScale), 1},
        {"MagnifyHigh", "MagnifyScale", 17.0, &P::updateMagnifyScale, LIVE(magnifyScale), 16},
        {"HaloOpacityHigh", "CursorHaloOpacity", 0.7, &P::updateCursorHaloOpacity, LIVE(cursorHaloOpacity), 0.5},
        {"HaloOpacityNegative", "CursorHaloOpacity", -0.1, &P::updateCursorHaloOpacity, LIVE(cursorHaloOpacity), 0},
        {"HaloRadiusLow", "CursorHaloRadius", qint64(10), &P::updateCursorHaloSize, LIVE(cursorHaloSize), 30},
        {"HaloRadiusHigh", "CursorHaloRadius", qint64(500), &P::updateCursorHaloSize, LIVE(cursorHaloSize), 200},
        {"RatioOne", "ArrowHeadRatio", 1.0, &P::updateArrowHeadRatio, LIVE(arrowHeadRatio), kFloat033},
        {"RatioLow", "ArrowHeadRatio", 0.03, &P::updateArrowHeadRatio, LIVE(arrowHeadRatio), kFloat033},
        {"RatioInside", "ArrowHeadRatio", 0.031, &P::updateArrowHeadRatio, LIVE(arrowHeadRatio), 0.031},
        {"EdgeBelowThree", "FlashLightEdgesSmoothness", 2.9, &P::updateFlashlightEdgeSmoothness,
         LIVE(flashlightEdgeSmoothness), 0},
        {"EdgeThree", "FlashLightEdgesSmoothness", 3.0, &P::updateFlashlightEdgeSmoothness,
         LIVE(flashlightEdgeSmoothness), 3},
        {"EdgeHigh", "FlashLightEdgesSmoothness", 75.0, &P::updateFlashlightEdgeSmoothness,
         LIVE(flashlightEdgeSmoothness), 50},
        {"EdgeNegative", "FlashLightEdgesSmoothness", -4.0, &P::updateFlashlightEdgeSmoothness,
         LIVE(flashlightEdgeSmoothness), 0},
        {"ArrowHeadLow", "ConstantArrowHeadSize", qint64(20), &P::updateConstantArrowHeadSize,
         LIVE(constantArrowHeadSize), 20},
        {"ArrowHead21", "ConstantArrowHeadSize", qint64(21), &P::updateConstantArrowHeadSize,
         LIVE(constantArrowHeadSize), 21},
        {"ArrowHeadHigh", "ConstantArrowHeadSize", qint64(900), &P::updateConstantArrowHeadSize,
         LIVE(constantArrowHeadSize), 400},
        {"FadeUnset", "FadeOutTimeKey", QVariant(), &P::updateFadeTime, LIVE(fadeTime), 1.5},
        {"FadeSix", "FadeOutTimeKey", qint64(6), &P::updateFadeTime, LIVE(fadeTime), 0.25},
        {"FlagTwoIsOff", "HueByScroll", qint64(2), &P::updateHueByScroll, LIVE(hueByScroll), 0},
        {"FlagOneIsOn", "SharpRectangle", qint64(1), &P::updateSharpRectangle, LIVE(sharpRectangle), 1},
        {"FontSize", "DefaultFontSize", qint64(64), &P::updateFontSize, LIVE(fontSize), 64},
        {"RightClick", "CloseOnRightClick", qint64(7), &P::updateRightClickExtraAction, LIVE(rightClickExtraAction), 7},
        {"Radius", "FlashLightRadius", 250.5, &P::updateFlashlightRadius, LIVE(flashlightRadius), 250.5},
        {"FlashlightRatio", "FlashLightRatio", 0.5, &P::updateFlashlightRatio,
         [] { return MRKOUtils::flashLightRatio(); }, 0.725},
        {"PenPressure", "PenPressure", qint64(1), &P::updatePenPressure, LIVE(penPressure), 1},
    }),
    [](const auto &info) { return std::string(info.param.name); });

// One setting checked against NaN, plus infinity and minus infinity, each tried after a finite
// value has been applied.
struct NonFiniteRow
{
    const char *key;
    QVariant finite; // stored and applied first, so that "keeps the previous value" can be seen
    Update update;
    Live live;
    double previous; // what the finite value gives
    // What the field reads after NaN, after plus infinity and after minus infinity, in that order.
    double nan, plusInfinity, minusInfinity;
};

// Joins the fixture with a NonFiniteRow parameter.
class LiveSettingsNonFiniteTest : public LiveSettingsTest, public testing::WithParamInterface<NonFiniteRow>
{
};

// Every case first stores and applies the finite value, so a case that keeps the earlier value is
// told apart from one that falls back.
TEST_P(LiveSettingsNonFiniteTest, NaNAndInfinitiesFollowTheOneRule)
{
    const NonFiniteRow &row = GetParam();
    const QString key = QLatin1String(row.key);
    struct Case
    {
        double stored;
        double expected;
    };
    // Three passes over the same key; each one starts from the finite value again, so no pass
    // depends on the one before.
    for (const Case c : {Case{kNaN, row.nan}, Case{kInf, row.plusInfinity}, Case{-kInf, row.minusInfinity}}) {
        // Prints the stored value with any failure, since the three passes share the same checks.
        SCOPED_TRACE(c.stored);
        store(key, row.finite);
        run(row.update);
        // Stops the pass when the finite value does not give the expected previous value, because
        // the comparison after it would mean nothing.
        ASSERT_EQ(row.live(), row.previous);

        store(key, c.stored);
        run(row.update);

        const double live = row.live();
        // Checked on its own so that a NaN that got through is named as such and not only reported
        // as unequal.
        EXPECT_TRUE(std::isfinite(live));
        EXPECT_EQ(live, c.expected);
    }
}

// The rows show three outcomes: keeping the previous value (a magnify scale of 4 stays 4 on NaN),
// clamping (plus infinity gives 16, minus infinity gives 1), or falling back (every case for the
// arrow-head ratio gives kFloat033). Integer keys read a non-finite real as 0, so the eraser ends
// at its lower bound 2 and the font size stays 0. Test names come from the key, which must stay
// unique.
INSTANTIATE_TEST_SUITE_P(
    All, LiveSettingsNonFiniteTest,
    testing::ValuesIn(std::vector<NonFiniteRow>{
        {"DrawingOpacity", 0.5, &P::updateDrawingOpacity, LIVE(drawingOpacity), 0.5, 0.05, 1.0, 0.05},
        {"CursorHaloOpacity", 0.25, &P::updateCursorHaloOpacity, LIVE(cursorHaloOpacity), 0.25, 0, 0.5, 0},
        {"ArrowHeadRatio", 0.5, &P::updateArrowHeadRatio, LIVE(arrowHeadRatio), 0.5, kFloat033, kFloat033, kFloat033},
        {"QuickArrowHeadSize", 1.5, &P::updateQuickArrowHeadSize, LIVE(quickArrowHeadSize), 1.5, 1.5, 1.5, 1.5},
        {"MagnifyScale", 4.0, &P::updateMagnifyScale, LIVE(magnifyScale), 4, 4, 16, 1},
        {"MagnifyToggleScale", 3.0, &P::updateMagnifyToggleScale, LIVE(magnifyToggleScale), 3, 3, 16, 1.1},
        {"FlashLightEdgesSmoothness", 10.0, &P::updateFlashlightEdgeSmoothness, LIVE(flashlightEdgeSmoothness), 10, 10,
         50, 0},
        {"FlashLightRadius", 150.0, &P::updateFlashlightRadius, LIVE(flashlightRadius), 150, 150, 150, 150},
        {"FlashLightRatio", 2.0, &P::updateFlashlightRatio, [] { return MRKOUtils::flashLightRatio(); }, 2, 2, 2, 2},
        // Integer settings: a real that is not finite reads 0, which then meets the bounds.
        {"EraserSize", qint64(100), &P::updateEraserSize, LIVE(eraserSize), 100, 2, 2, 2},
        {"MouseFPSFreq", qint64(60), &P::updateLimitMouseFPS, LIVE(mouseFPSRate), 60, 30, 30, 30},
        {"CursorHaloRadius", qint64(50), &P::updateCursorHaloSize, LIVE(cursorHaloSize), 50, 30, 30, 30},
        {"ConstantArrowHeadSize", qint64(60), &P::updateConstantArrowHeadSize, LIVE(constantArrowHeadSize), 60, 20, 20,
         20},
        {"DefaultFontSize", qint64(30), &P::updateFontSize, LIVE(fontSize), 30, 0, 0, 0},
        {"FadeOutTimeKey", qint64(3), &P::updateFadeTime, LIVE(fadeTime), 3, 1.5, 1.5, 1.5},
    }),
    [](const auto &info) { return std::string(info.param.key); });

// Two updates in a row on the same key show that the ratio and the quick arrow head treat an
// out-of-range second value differently.
TEST_F(LiveSettingsTest, OutOfRangeValuesAfterEarlierOnes)
{
    // The arrow-head ratio falls back to 0.33 rather than keeping the earlier ratio.
    store(QStringLiteral("ArrowHeadRatio"), 0.5);
    delegate.updateArrowHeadRatio();
    store(QStringLiteral("ArrowHeadRatio"), 1.0);
    delegate.updateArrowHeadRatio();
    // 1.0 is outside the ratio's range, as the conversion rows show, and the result is the widened
    // float, not the earlier 0.5.
    EXPECT_EQ(liveSettings().arrowHeadRatio, 0.33000001311302185);

    // The quick-arrow head keeps the earlier size.
    store(QStringLiteral("QuickArrowHeadSize"), 1.5);
    delegate.updateQuickArrowHeadSize();
    store(QStringLiteral("QuickArrowHeadSize"), 3.0);
    delegate.updateQuickArrowHeadSize();
    // 3.0 is rejected and the field still holds the 1.5 applied just before.
    EXPECT_EQ(liveSettings().quickArrowHeadSize, 1.5);
}

// Registered defaults are read where nothing is stored, and a stored value wins over a registered
// one.
TEST_F(LiveSettingsTest, UpdatingAllSettingsReadsRegisteredDefaultsUnderStoredValues)
{
    // The registered eraser size is 80, but the 120 stored next is what the update reads.
    MRKOUtils::userDefaults().registerDefaults({{QStringLiteral("EraserSize"), qint64(80)},
                                                {QStringLiteral("ArrowHeadRatio"), double(0.33f)},
                                                {QStringLiteral("HueByScroll"), qint64(1)},
                                                {QStringLiteral("KeepTouchBarKey"), qint64(1)}});
    store(QStringLiteral("EraserSize"), qint64(120));

    // Runs every update, including the one that sets keepTouchBarWOToolbar from KeepTouchBarKey.
    delegate.updateAllSettings();

    const LiveSettings &live = liveSettings();
    EXPECT_EQ(live.eraserSize, 120);
    EXPECT_EQ(live.arrowHeadRatio, kFloat033);
    EXPECT_TRUE(live.hueByScroll);
    EXPECT_TRUE(delegate.keepTouchBarWOToolbar());
    // Keys with neither a value nor a default read 0 and then meet their bounds.
    EXPECT_FALSE(live.textOnClick);
    // Neither stored nor registered, MouseFPSFreq reads 0 and is raised to the lower bound 30.
    EXPECT_EQ(live.mouseFPSRate, 30);
    EXPECT_EQ(live.magnifyToggleScale, 1.1);
    EXPECT_EQ(live.drawingOpacity, 0.05);
    EXPECT_EQ(live.fadeTime, 1.5);
}

// Goes through the settings file on disk rather than setObject, so the values reach the updates
// the way a settings file on disk would deliver them.
TEST_F(LiveSettingsTest, NonFiniteRealsInTheSettingsFileNeverReachLiveState)
{
    // Every key the propagation reads, with a real that is not finite where a number belongs.
    const QStringList keys = {
        QStringLiteral("DrawingOpacity"),        QStringLiteral("CursorHaloOpacity"),
        QStringLiteral("QuickArrowHeadSize"),    QStringLiteral("MagnifyScale"),
        QStringLiteral("MagnifyToggleScale"),    QStringLiteral("FlashLightEdgesSmoothness"),
        QStringLiteral("FlashLightRatio"),       QStringLiteral("FlashLightRadius"),
        QStringLiteral("ArrowHeadRatio"),        QStringLiteral("EraserSize"),
        QStringLiteral("MouseFPSFreq"),          QStringLiteral("CursorHaloRadius"),
        QStringLiteral("ConstantArrowHeadSize"), QStringLiteral("DefaultFontSize"),
        QStringLiteral("DefaultBadgeFontSize"),  QStringLiteral("FadeOutTimeKey"),
    };
    platform::Defaults &defaults = MRKOUtils::userDefaults();
    // Called once before the loop; each pass then only replaces the file and reloads.
    delegate.prepareUserDefaults();
    // One pass each for NaN, plus infinity and minus infinity, with every key holding the same
    // value.
    for (const double stored : {kNaN, kInf, -kInf}) {
        SCOPED_TRACE(stored);
        QVariantMap file;
        for (const QString &key : keys)
            file.insert(key, stored);
        // An empty optional means the map could not be encoded, and the pass stops.
        const std::optional<QByteArray> bytes = platform::PropertyList::toBinary(file);
        ASSERT_TRUE(bytes);
        // The defaults file's folder may not exist yet in the test's home, and opening the file
        // would fail without it.
        ASSERT_TRUE(QDir().mkpath(QFileInfo(defaults.filePath()).absolutePath()));
        QFile out(defaults.filePath());
        // Truncate makes each pass replace the previous pass's file whole instead of writing over
        // part of it.
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(*bytes);
        out.close();
        // Rereads the file, so the updates below see this pass's values.
        defaults.reload();
        // The file really delivers the value; the propagation must stop it.
        ASSERT_EQ(std::isnan(defaults.doubleForKey(QStringLiteral("DrawingOpacity"))), std::isnan(stored));

        // Every update reads its key from the file just loaded.
        delegate.updateAllSettings();

        const LiveSettings &live = liveSettings();
        // The list holds only reals; eraserSize and cursorHaloSize, which the table widens with
        // double(), are not in it.
        for (const double value : {live.drawingOpacity, live.cursorHaloOpacity, live.quickArrowHeadSize, live.fadeTime,
                                   live.fontSize, live.badgeFontSize, live.magnifyScale, live.magnifyToggleScale,
                                   live.flashlightEdgeSmoothness, live.constantArrowHeadSize, live.flashlightRadius,
                                   live.mouseFPSRate, live.arrowHeadRatio, MRKOUtils::flashLightRatio()})
            EXPECT_TRUE(std::isfinite(value)) << value;
    }
}
