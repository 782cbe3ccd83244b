/*
 * Tests the preferences pane control by control. Each check box, slider, radio button and pop-up
 * is found by its object name, operated through the fixture's click helpers, and then checked
 * against the settings and against the live copy that drawing code reads. Tables pair each control
 * with its key and a Live getter, which returns the live value as a double, so booleans, integers
 * and enum values compare alike. Other cases cover the one-off rules: boxes that exclude each
 * other, the clear mask built from boxes, the magnifier's separate toggle scale, restoring
 * defaults, and notifications that refresh the pane from the canvas.
 */
#include "settings/MRKOPreferencesViewController.h"

#include "app/MRKOAppLevel.h"
#include "app/MRKORecentTools.h"
#include "canvas/MRKODraw.h"
#include "canvas/MRKOLowpassFilter.h"
#include "canvas/PointerBall.h"
#include "foundation/LiveSettings.h"
#include "foundation/MRKOUtils.h"
#include "objects/MRKOBallLayer.h"
#include "objects/MRKOFontController.h"
#include "objects/MRKOFontUtils.h"
#include "objects/MRKOTextBadgeController.h"
#include "platform/Defaults.h"
#include "platform/fake/FakeScreens.h"
#include "settings/PrefSlider.h"
#include "tests/settings/PreferencesFixture.h"
#include "tools/MRKOBackgroundColorButton.h"
#include "tools/MRKOToolColor.h"
#include "tools/MRKOTools.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFontInfo>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QThread>

#include <functional>
#include <vector>

using inkora::liveSettings;
using inkora::LiveSettings;
using inkora::PrefSlider;

namespace {
using Live = std::function<double()>;
// Captures by reference and converts to double, so a Live can sit in a table and be read after the
// click it checks.
#define LIVE(expression) [&]() -> double { return double(expression); }
} // namespace

class MRKOPreferencesViewControllerTest : public PreferencesFixture
{
};

TEST_F(MRKOPreferencesViewControllerTest, CheckBoxesWriteTheirKeySynchronisedAndTheLiveCopyFollows)
{
    struct Row
    {
        const char *outlet;
        const char *key;
        Live live; // null where the key is read on use
    };
    AppDelegate &app = delegate();
    const LiveSettings &live = liveSettings();
    const std::vector<Row> rows = {
        {"toggleFlashlightByShift", "FlashlightByShift", LIVE(app.flashlightByShift())},
        {"textOnClick", "TextOnClick", LIVE(live.textOnClick)},
        {"resetBadgeOnAppHides", "ResetBadgeCountWhenAppHides", LIVE(app.resetBadgeCountWhenAppHides())},
        {"resetBadgeOnClearScreen", "ResetBadgeCountWhenClearCanvas", LIVE(app.resetBadgeCountWhenClearCanvas())},
        {"removeTextTimersOnClearScreen", "RemoveTimersWhenClearCanvas", LIVE(live.removeTimersWhenClearCanvas)},
        {"useConstantTextColorButton", "UseConstantTextColor", LIVE(live.useConstantTextColor)},
        {"eraserPreserveTextButton", "EraserPreserveText", LIVE(live.eraserPreserveText)},
        {"eraserPreserveArrowLineButton", "EraserPreserveArrowLine", LIVE(live.eraserPreserveArrowLine)},
        {"eraserPreserveRectEllipseButton", "EraserPreserveRectEllipse", LIVE(live.eraserPreserveRectEllipse)},
        {"limitFPSButton", "MouseFPSLimit", LIVE(live.limitMouseFPS)},
        {"badgeAppearAnimatedButton", "BadgeAppearAnimated", LIVE(live.badgeAppearAnimated)},
        {"badgeCutOutBackground", "BadgeCutOutBackground", LIVE(live.badgeCutOutBackground)},
        {"textBackgroundSharp", "TextBackgroundSharpCorners", LIVE(live.textBackgroundSharpCorners)},
        {"useBadgeBackground", "UseBadgeBackground", LIVE(live.useBadgeBackground)},
        {"useTimerBackground", "UseTimerBackground", LIVE(live.useTimerBackground)},
        {"useTextBackground", "UseTextBackground", LIVE(live.useTextBackground)},
        {"lowerThirdOnAppearButton", "LowerThirdOnAppear", LIVE(live.lowerThirdOnAppear)},
        {"applySnapshotWithWhiteboard", "ApplySnapshotWithWhiteboard", LIVE(live.applySnapshotWithWhiteboard)},
        {"cleanUpRecentlyDeletedOnQuit", "CleanUpRecentlyDeletedOnQuit", LIVE(app.cleanUpRecentlyDeletedOnQuit())},
        {"cutOutFlashlightShape", "CutOutFlashlightShape", LIVE(live.cutOutFlashlightShape)},
        {"ellipticAreaSelection", "FlashlightCircleSelection", LIVE(live.flashLightCircleSelection)},
        {"quickGhostModeWithWhiteBoard", "QuickGhostModeWithWhiteBoard", LIVE(app.quickGhostModeWithWhiteBoard())},
        {"takeDazadUdizBySelecting", "TakeDazadUdizBySelecting", LIVE(live.takeDazadUdizBySelecting)},
        {"takeDazadUdizByClick", "TakeDazadUdizByClick", LIVE(live.takeDazadUdizByClick)},
        {"takeCopyDazadUdizToClipboard", "TakeCopyDazadUdizToClipboard", LIVE(live.takeCopyDazadUdizToClipboard)},
        {"showSnapshotNotification", "ShowSnapshotNotification", LIVE(app.snapshotNotification())},
        {"drawingDuringFlashlight", "DrawingDuringFlashlight", LIVE(live.drawingDuringFlashlight)},
        {"takeSnapshotWhenClearing", "TakeSnapshotOnClearCanvas", LIVE(live.takeSnapshotOnClearCanvas)},
        {"hueByScroll", "HueByScroll", LIVE(live.hueByScroll)},
        {"hidePointingDot", "HidePointingDot", LIVE(live.hidePointingDot)},
        {"hideCursorOnFlashlight", "HideCursorOnFlashlight", LIVE(live.flashlightHideCursor)},
        {"blinkingRepeat", "BlinkingRepeat", LIVE(live.blinkingRepeat)},
        {"wholeScreenToClipboard", "WholeScreenToClipboard", LIVE(app.wholeScreenToClipboard())},
        {"penPressure", "PenPressure", LIVE(live.penPressure)},
        {"clearScreenWithFade", "FadeClearScreenInFreezeMode", LIVE(live.fadeClearScreenInFreezeMode)},
        {"useToolTips", "UseToolTips", LIVE(app.useToolTips())},
        {"freezeModeHighlightingButton", "FreezeModeHighlighting", LIVE(live.freezeModeHighlighting)},
        {"useBrushCursorButton", "UseBrushCursor", LIVE(live.brushCursor)},
        {"useZoomByZKeyButton", "UseZoomByZKey", LIVE(app.zoomByZKey())},
        {"sharpRectangle", "SharpRectangle", LIVE(live.sharpRectangle)},
        {"simulateArrowKeys", "SimulateArrowKeys", LIVE(app.simulateArrowKeys())},
        {"forwardUnused", "ForwardUnusedKeys", LIVE(app.unusedKeysForwarding())},
        {"overallShadow", "OverallShadow", LIVE(live.overallShadow)},
        {"highlightClicks", "HighlightClicksGhostMode", LIVE(app.highlightClicksGhostMode())},
        {"playKeyboardPress", "PlayKeyboardSounds", LIVE(app.playKeyboardSounds())},
        {"playMouseClicks", "PlayMouseSounds", LIVE(app.playMouseClickSounds())},
        {"greenIndicator", "UseGreenStatus", nullptr},
        {"useConstantArrowHeadSize", "UseConstantArrowHeadSize", LIVE(live.useConstantArrowHeadSize)},
        {"invertArrowDrawing", "InvertArrowDrawing", LIVE(live.invertArrowDrawing)},
        {"constantArrowWidth", "ConstantArrowWidth", LIVE(live.constantArrowWidth)},
        {"roundedTipArrow", "ArrowRoundedTip", LIVE(live.arrowRoundedTip)},
        {"roundedEndsArrow", "ArrowRoundedEnds", LIVE(live.arrowRoundedEnds)},
        {"semiTransparent", "SemitransparentDrawingKey", LIVE(live.needSemitransparent)},
        {"rectangularShape", "FlashlightRectShape", LIVE(live.flashlightRectShape)},
        {"useMagnifyingFlashlight", "UseMagnifyingFlashlight", LIVE(live.useMagnifying)},
        {"runOnStartup", "runOnStartupKey", nullptr},
        {"clearScreen", "ClearScreenWhenHides", LIVE(app.clearScreenWhenHides())},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.outlet);
        auto *box = control<QCheckBox>(row.outlet);
        ASSERT_NE(box, nullptr);
        // The accessible name must equal the visible title.
        EXPECT_EQ(box->accessibleName(), box->text());
        // Two clicks per box cover both states, whatever state the box starts in; each click
        // writes 1 or 0 as an integer.
        for (int round = 0; round < 2; ++round) {
            click(*box);
            const qint64 state = box->isChecked() ? 1 : 0;
            EXPECT_EQ(stored(QLatin1String(row.key)), QVariant(state));
            // Rows with a null getter check only the stored key.
            if (row.live) {
                EXPECT_EQ(row.live(), double(state));
            }
        }
    }
    // A bool key of its own.
    auto *ghost = control<QCheckBox>("ghostModeAtLaunch");
    click(*ghost);
    // Unlike the boxes above, this key is written as a bool, and the launch check reads it back.
    EXPECT_EQ(stored(QStringLiteral("StartGhostModeAtLaunch")), QVariant(true));
    EXPECT_TRUE(MRKOUtils::shouldEnterGhostModeAtLaunch());
}

// Unticked, an arrow's head sits where the drag starts; the box names what ticking it changes.
TEST_F(MRKOPreferencesViewControllerTest, TheArrowHeadBoxSaysWhatTickingDoesAndStartsUnticked)
{
    auto *box = control<QCheckBox>("invertArrowDrawing");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), QStringLiteral("Put the head where the drag ends"));
    EXPECT_FALSE(box->isChecked());
    // The default reads as 0 both in the settings and in the live copy.
    EXPECT_EQ(MRKOUtils::userDefaults().integerForKey(QStringLiteral("InvertArrowDrawing")), 0);
    EXPECT_FALSE(liveSettings().invertArrowDrawing);
}

TEST_F(MRKOPreferencesViewControllerTest, ThePenPressureBoxGivesTheBallOnEveryCanvasItsSizeAtOnce)
{
    // Two 800 by 600 screens side by side give one canvas each.
    fakes().screens->setScreens({{QRectF(0, 0, 800, 600), 1.0, 1, QStringLiteral("A")},
                                 {QRectF(800, 0, 800, 600), 1.0, 2, QStringLiteral("B")}});
    showOverlay();
    const std::vector<MRKODraw *> canvases = delegate().drawViews();
    ASSERT_EQ(canvases.size(), 2U);
    auto *box = control<QCheckBox>("penPressure");
    click(*box);
    ASSERT_TRUE(liveSettings().penPressure);

    // A pen stroke ended at a quarter of full pressure: the ball shows the width it drew with.
    MRKOLowpassFilter::sharedFilter().setLastPressure(0.25);
    for (MRKODraw *canvas : canvases)
        canvas->updateColorBall();
    for (MRKODraw *canvas : canvases) {
        ASSERT_TRUE(canvas->pointerBall().ballLayer());
        // The width scales by pressure above one pixel: a brush of 9 at 0.25 gives (9 - 1) * 0.25
        // + 1 = 3.
        ASSERT_EQ(canvas->pointerBall().ballLayer()->ballSize(), (canvas->brushSize() - 1) * 0.25 + 1);
    }

    click(*box);
    ASSERT_FALSE(liveSettings().penPressure);
    // There is no further updateColorBall call here, so unticking by itself must refresh the ball
    // on each canvas.
    for (MRKODraw *canvas : canvases)
        EXPECT_EQ(canvas->pointerBall().ballLayer()->ballSize(), canvas->brushSize())
            << "the full width, on every display";
}

TEST_F(MRKOPreferencesViewControllerTest, SlidersWriteTheirKeyAndTheLiveCopyFollowsAtOnce)
{
    struct Row
    {
        const char *outlet;
        double value;
        const char *key;
        // Holds the expected value and its type: qint64 for keys written as integers, double for
        // the rest.
        QVariant written;
        // Tells whether the key is already in the stored settings right after the click.
        bool synchronised;
        Live live;
    };
    const LiveSettings &live = liveSettings();
    const std::vector<Row> rows = {
        {"eraserSizeSlider", 120, "EraserSize", qint64(120), true, LIVE(live.eraserSize)},
        {"limitFPSSlider", 60, "MouseFPSFreq", qint64(60), true, LIVE(live.mouseFPSRate)},
        {"constantArrowHeadSizeSlider", 80, "ConstantArrowHeadSize", qint64(80), true,
         LIVE(live.constantArrowHeadSize)},
        {"arrowHeadSlider", 0.5, "ArrowHeadRatio", 0.5, true, LIVE(live.arrowHeadRatio)},
        {"quickArrowSize", 1.5, "QuickArrowHeadSize", 1.5, true, LIVE(live.quickArrowHeadSize)},
        {"cursorHaloOpacitySlider", 0.3, "CursorHaloOpacity", 0.3, true, LIVE(live.cursorHaloOpacity)},
        {"cursorHaloSizeSlider", 150, "CursorHaloRadius", qint64(150), true, LIVE(live.cursorHaloSize)},
        {"flashlightSlider", 250, "FlashLightRadius", 250.0, true, LIVE(live.flashlightRadius)},
        {"smoothEdgesSlider", 10, "FlashLightEdgesSmoothness", 10.0, true, LIVE(live.flashlightEdgeSmoothness)},
        {"flashLightShape", 2.0, "FlashLightRatio", 2.0, false, LIVE(MRKOUtils::flashLightRatio())},
        {"magnifySlider", 3.0, "MagnifyScale", 3.0, false, LIVE(live.magnifyScale)},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.outlet);
        auto *slider = control<PrefSlider>(row.outlet);
        ASSERT_NE(slider, nullptr);
        clickAt(*slider, row.value);
        const QString key = QLatin1String(row.key);
        // current gives the value the settings answer now, whether or not it has been stored yet.
        const QVariant written = current(key);
        // The type is compared first, so a slider that writes a double where an integer is
        // expected fails even if the number matches.
        ASSERT_EQ(written.typeId(), row.written.typeId());
        EXPECT_NEAR(written.toDouble(), row.written.toDouble(), 1e-9);
        // FlashLightRatio and MagnifyScale are the only rows that are not synchronised.
        EXPECT_EQ(stored(key).isValid(), row.synchronised);
        // The live copy must follow at once, with no notification or reload in between.
        EXPECT_NEAR(row.live(), row.written.toDouble(), 1e-9);
    }
    // The radius label prints whole pixels, and the magnifier label prints one decimal followed by
    // an x.
    EXPECT_EQ(control<QLabel>("flashlightRadiusField")->text(), QStringLiteral("250 px"));
    EXPECT_EQ(control<QLabel>("magnifyField")->text(), QStringLiteral("3.0x"));
}

TEST_F(MRKOPreferencesViewControllerTest, ASliderMovedJustBeforeQuittingIsInTheSettingsFile)
{
    showOverlay();
    // Reads a fresh Defaults over the settings file, so it sees only what has really been written
    // there.
    const auto inFile = [] {
        return platform::Defaults(MRKOUtils::userDefaults().filePath()).objectForKey(QStringLiteral("EraserSize"));
    };
    auto *eraser = control<PrefSlider>("eraserSizeSlider");
    ASSERT_NE(eraser, nullptr);
    // A press, two drags and a release make a real drag of the slider from 100 to 120.
    pressAt(*eraser, 100);
    dragTo(*eraser, 110);
    dragTo(*eraser, 120);
    release(*eraser);
    ASSERT_TRUE(MRKOUtils::userDefaults().hasScheduledWrite());
    EXPECT_FALSE(inFile().isValid()) << "the write waits a moment";

    // Termination must write the pending change out at once.
    delegate().applicationWillTerminate();
    EXPECT_EQ(inFile(), QVariant(qint64(120)));
}

TEST_F(MRKOPreferencesViewControllerTest, RadioGroupsAndPopUpsWriteTheChosenValue)
{
    struct Row
    {
        const char *outlet;
        const char *key;
        qint64 value;
        Live live;
    };
    AppDelegate &app = delegate();
    const LiveSettings &live = liveSettings();
    // Each radio writes its own value. The two WhiteBoardColor rows check two values of one key.
    const std::vector<Row> radios = {
        {"showNotificationsNever", "ShowNotificationsKey", 2, LIVE(app.notifications())},
        {"splashCircle", "SplashMethod", 1, LIVE(live.splashMethod)},
        {"toolSwitchTwoRecent", "ToolSwitchingMethod", 1, LIVE(MRKORecentTools::wantsRecentTools())},
        {"magnifyTypeCutThrough", "MagnifyMethod", 2, LIVE(live.magnifyMethod)},
        {"magnifyModeStatic", "MagnifyMode", 1, LIVE(live.magnifyMode)},
        {"whiteBoardColorBlack", "WhiteBoardColor", 2, LIVE(live.whiteBoardColorType)},
        {"whiteBoardColorCustom", "WhiteBoardColor", 3, LIVE(live.whiteBoardColorType)},
        {"rememberColorTool", "ToolColorFormat", 2, LIVE(MRKOToolColor::toolColor().toolColorFormat())},
        {"numeralBadgeFormatRoman", "BadgeNumeralFormat", 1,
         LIVE(MRKOTextBadgeController::textBadgeController().numeralFormat())},
        {"staticNumeralBadgeFormatAlphabet", "BadgeStaticNumeralFormat", 2,
         LIVE(MRKOTextBadgeController::textBadgeController().staticNumeralFormat())},
        {"activationWithToolbarShowOnly", "KeepTouchBarWithToolbarKey", 0, LIVE(app.keepTouchBarWToolbar())},
        {"activationWithoutToolbarShowOnly", "KeepTouchBarKey", 0, LIVE(app.keepTouchBarWOToolbar())},
    };
    for (const Row &row : radios) {
        SCOPED_TRACE(row.outlet);
        auto *button = control<QAbstractButton>(row.outlet);
        ASSERT_NE(button, nullptr);
        click(*button);
        // The colour model stores its format itself.
        const QString key = QLatin1String(row.key);
        EXPECT_EQ(key == QLatin1String("ToolColorFormat") ? current(key) : stored(key), QVariant(row.value));
        // The getter, and not only the key, must hold the new value.
        EXPECT_EQ(row.live(), double(row.value));
    }

    const std::vector<Row> popUps = {
        {"rightClickActionButton", "CloseOnRightClick", 5, LIVE(live.rightClickExtraAction)},
        {"rightClickControlActionButton", "RightClickControlAction", 8, LIVE(live.rightClickControlAction)},
        {"rightClickOptionActionButton", "RightClickOptionAction", 11, LIVE(live.rightClickOptionAction)},
        {"rightClickCommandActionButton", "RightClickCommandAction", 16, LIVE(live.rightClickCommandAction)},
        {"arrowStyleButton", "ArrowStyle", 2, LIVE(live.arrowStyle)},
        {"quickArrowHead", "QuickArrowHead", 1, LIVE(live.quickArrowHeadStyle)},
        {"snapshotExportFormat", "SnapshotExportFormat", 2, LIVE(app.snapshotExportFormat())},
        {"snapshotMultiExportFormat", "SnapshotMultiExportFormat", 6, LIVE(app.snapshotMultiExportFormat())},
        {"appLevelButton", "InkoraWindowLevel", 31, LIVE(MRKOAppLevel::appLevel().level())},
    };
    for (const Row &row : popUps) {
        SCOPED_TRACE(row.outlet);
        auto *popUp = control<QComboBox>(row.outlet);
        ASSERT_NE(popUp, nullptr);
        // Items carry the written value as their data, so the index is found by data and not by
        // position.
        const int index = popUp->findData(row.value);
        ASSERT_GE(index, 0);
        popUp->setCurrentIndex(index);
        // setCurrentIndex does not emit activated, which Qt sends only for user interaction, so
        // the test emits it to run the pane's handler.
        emit popUp->activated(index);
        EXPECT_EQ(current(QLatin1String(row.key)), QVariant(row.value));
        EXPECT_EQ(row.live(), double(row.value));
    }

    auto *sizes = control<QComboBox>("fontSizesButton");
    const int index = sizes->findText(QStringLiteral("32"));
    sizes->setCurrentIndex(index);
    emit sizes->activated(index);
    // Unlike the pop-ups above, the font size is checked in the stored settings.
    EXPECT_EQ(stored(QStringLiteral("DefaultFontSize")), QVariant(qint64(32)));
    EXPECT_EQ(liveSettings().fontSize, 32);
}

TEST_F(MRKOPreferencesViewControllerTest, ActivationWithTheToolBarDecidesAtOnceWhetherTheShownToolBarCatchesClicks)
{
    showOverlay();
    const MRKOTools *toolBar = delegate().activeToolBar();
    ASSERT_NE(toolBar, nullptr);
    ASSERT_EQ(toolBar->preventOrderingOverlay(), nullptr) << "shown and activated by default";
    struct Row
    {
        const char *outlet;
        bool catches; // the tool bar keeps its window from coming forward
    };
    // The sequence is on, off and on again, so the change applies in both directions while the
    // tool bar is showing.
    for (const Row row : {Row{"activationWithToolbarShowOnly", true}, Row{"activationWithToolbarShowActivate", false},
                          Row{"activationWithToolbarShowOnly", true}}) {
        SCOPED_TRACE(row.outlet);
        click(*control<QAbstractButton>(row.outlet));
        // preventOrderingOverlay is non-null exactly when the show-only option is chosen.
        EXPECT_EQ(toolBar->preventOrderingOverlay() != nullptr, row.catches);
    }
}

TEST_F(MRKOPreferencesViewControllerTest, FontPopUpsStoreTheDefaultFontChosenFromTheFontControllersMenus)
{
    MRKOFontController &fonts = MRKOFontController::sharedFontController();
    // Makes up to 10000 passes of about a millisecond each, draining the main queue each time
    // until the font controller is populated.
    for (int i = 0; i < 10000 && !fonts.isPopulated(); ++i) {
        drainMainQueue();
        QThread::msleep(1);
    }
    ASSERT_TRUE(fonts.isPopulated());
    drainMainQueue();
    auto *families = control<QPushButton>("fontsButton");
    auto *faces = control<QPushButton>("fontFacesButton");
    // Both pop-ups must already carry menus once the fonts are loaded.
    ASSERT_TRUE(families && families->menu() && faces && faces->menu());
    const auto item = [](QPushButton *popUp, const QString &title) -> QAction * {
        for (QAction *action : popUp->menu()->actions())
            if (action->text() == title)
                return action;
        ADD_FAILURE() << "no item " << title.toStdString();
        return nullptr;
    };
    // The pane's family pop-up holds as many items as the font controller's families menu, with
    // System first.
    EXPECT_EQ(families->menu()->actions().size(), fonts.fontFamiliesMenu()->actions().size());
    EXPECT_EQ(families->menu()->actions().front()->text(), QStringLiteral("System"));
    EXPECT_EQ(families->text(), QStringLiteral("System")) << families->text().toStdString();

    item(families, QStringLiteral("DejaVu Sans"))->trigger();
    EXPECT_EQ(stored(QStringLiteral("DefaultFont")), QVariant(QStringLiteral("DejaVuSans")));
    EXPECT_EQ(families->text(), QStringLiteral("DejaVu Sans"));
    item(faces, QStringLiteral("Bold"))->trigger();
    EXPECT_EQ(stored(QStringLiteral("DefaultFont")), QVariant(QStringLiteral("DejaVuSans-Bold")));
    EXPECT_EQ(faces->text(), QStringLiteral("Bold"));
    const std::optional<QFont> font = MRKOFontUtils::defaultFont();
    ASSERT_TRUE(font) << "new text reads the stored name back";
    // QFontInfo checks the family that actually resolved, not only the name that was asked for.
    EXPECT_EQ(QFontInfo(*font).family(), QStringLiteral("DejaVu Sans"));
    EXPECT_TRUE(font->bold());

    click(*control<QPushButton>("setDefaultFontButton"));
    EXPECT_FALSE(stored(QStringLiteral("DefaultFont")).isValid());
    EXPECT_EQ(families->text(), QStringLiteral("System"));
}

TEST_F(MRKOPreferencesViewControllerTest, FadeSliderStoresCodesByPositionAndShowsCodesBack)
{
    auto *fade = control<PrefSlider>("fadeTimeSlider");
    // Positions do not map to codes in order: position 4 stores code 0, 0 stores 5, 3 stores 1,
    // and 8 stores 8. The live fade time is derived from the code, not from the position.
    for (const auto &[position, code] : {std::pair{4, 0}, std::pair{0, 5}, std::pair{3, 1}, std::pair{8, 8}}) {
        SCOPED_TRACE(position);
        clickAt(*fade, position);
        EXPECT_EQ(stored(QStringLiteral("FadeOutTimeKey")), QVariant(qint64(code)));
        EXPECT_EQ(liveSettings().fadeTime, MRKOUtils::secondsWithFadeoutTime(code));
    }
    // In reverse, code 1 shows at position 3, code 0 at 4, code 2 at 5, and code 9 at position 0.
    for (const auto &[code, position] : {std::pair{1, 3}, std::pair{9, 0}, std::pair{0, 4}, std::pair{2, 5}}) {
        SCOPED_TRACE(code);
        MRKOUtils::userDefaults().setInteger(code, QStringLiteral("FadeOutTimeKey"));
        // Reloading makes the slider read the key that was just written around it.
        pane().reloadAllPreferences();
        EXPECT_EQ(fade->integerValue(), position);
    }
}

TEST_F(MRKOPreferencesViewControllerTest, SaveBeforeQuitAndClearOnHideExcludeEachOther)
{
    auto *save = control<QCheckBox>("saveBeforeQuit");
    auto *clear = control<QCheckBox>("clearScreen");
    click(*clear);
    // Ticking save unticks clear and writes 0 for it, and the delegate sees that change.
    click(*save);
    EXPECT_TRUE(save->isChecked());
    EXPECT_FALSE(clear->isChecked());
    EXPECT_EQ(stored(QStringLiteral("SaveBeforeQuit")), QVariant(qint64(1)));
    EXPECT_EQ(stored(QStringLiteral("ClearScreenWhenHides")), QVariant(qint64(0)));
    EXPECT_FALSE(delegate().clearScreenWhenHides());

    // Ticking clear in turn unticks save and writes 0 for it.
    click(*clear);
    EXPECT_FALSE(save->isChecked());
    EXPECT_EQ(stored(QStringLiteral("SaveBeforeQuit")), QVariant(qint64(0)));
    EXPECT_EQ(stored(QStringLiteral("ClearScreenWhenHides")), QVariant(qint64(1)));
    EXPECT_TRUE(delegate().clearScreenWhenHides());

    // Turning one off leaves the other alone.
    click(*clear);
    EXPECT_EQ(stored(QStringLiteral("SaveBeforeQuit")), QVariant(qint64(0)));
    // The pane is not reloaded, so the clear box stays unticked while the setting is 1. Turning
    // save on and then off must leave that 1 in place.
    MRKOUtils::userDefaults().setInteger(1, QStringLiteral("ClearScreenWhenHides"));
    click(*save);
    click(*save);
    EXPECT_EQ(current(QStringLiteral("ClearScreenWhenHides")), QVariant(qint64(1)));
    EXPECT_FALSE(save->isChecked());
}

TEST_F(MRKOPreferencesViewControllerTest, ExceptionBoxesMakeTheClearMask)
{
    const char *boxes[] = {"customClearPreserveBrush", "customClearPreserveArrow",  "customClearPreserveRect",
                           "customClearPreserveText",  "customClearPreserveBadges", "customClearPreserveTimer"};
    // The default 96 keeps badges and timers.
    EXPECT_TRUE(control<QCheckBox>("customClearPreserveBadges")->isChecked());
    // Unticks every ticked box, so the mask starts from 0.
    for (const char *box : boxes) {
        if (control<QCheckBox>(box)->isChecked())
            click(*control<QCheckBox>(box));
    }
    EXPECT_EQ(stored(QStringLiteral("CustomClearScreenMask")), QVariant(qint64(0)));
    EXPECT_EQ(liveSettings().customClearScreenMask, 0);
    // Brush and text alone give a mask of 18.
    click(*control<QCheckBox>("customClearPreserveBrush"));
    click(*control<QCheckBox>("customClearPreserveText"));
    EXPECT_EQ(stored(QStringLiteral("CustomClearScreenMask")), QVariant(qint64(18)));
    EXPECT_EQ(liveSettings().customClearScreenMask, 18);
}

TEST_F(MRKOPreferencesViewControllerTest, OnlyAClickOnTheMagnifierSliderChoosesTheToggleScale)
{
    auto *magnify = control<PrefSlider>("magnifySlider");
    // A drag from 1.0 to 3.0.
    pressAt(*magnify, 1.0);
    dragTo(*magnify, 2.0);
    dragTo(*magnify, 3.0);
    release(*magnify);
    EXPECT_NEAR(current(QStringLiteral("MagnifyScale")).toDouble(), 3.0, 1e-9);
    // A drag writes only MagnifyScale; the toggle scale is not written at all, and its live copy
    // keeps 2.0.
    EXPECT_FALSE(MRKOUtils::userDefaults().persistentDomain().contains(QStringLiteral("MagnifyToggleScale")));
    EXPECT_EQ(liveSettings().magnifyToggleScale, 2.0);

    // A click at 3.0 also sets the toggle scale.
    clickAt(*magnify, 3.0);
    EXPECT_NEAR(current(QStringLiteral("MagnifyToggleScale")).toDouble(), 3.0, 1e-9);
    EXPECT_NEAR(liveSettings().magnifyToggleScale, 3.0, 1e-9);

    // A click at 1.0 moves the scale but leaves the toggle scale at 3.0.
    clickAt(*magnify, 1.0);
    EXPECT_NEAR(current(QStringLiteral("MagnifyToggleScale")).toDouble(), 3.0, 1e-9);
    EXPECT_EQ(liveSettings().magnifyScale, 1.0);

    // The keyboard moves the scale only.
    magnify->setFocus();
    // One arrow step moves the scale by 0.1, from 1.0 to 1.1.
    QTest::keyClick(magnify, Qt::Key_Right);
    EXPECT_NEAR(liveSettings().magnifyScale, 1.1, 1e-9);
    EXPECT_NEAR(liveSettings().magnifyToggleScale, 3.0, 1e-9);
}

TEST_F(MRKOPreferencesViewControllerTest, FlashlightShapeLabelShowsTheKeptRatioSquared)
{
    auto *shape = control<PrefSlider>("flashLightShape");
    // 2.0 squares to 4 and shows as 4.00 : 1, and 1.0 shows as 1 : 1 without decimals. 0.5 shows 1
    // : 1.90 rather than 1 : 4, because the label reads the ratio the slider kept and not the
    // value clicked.
    for (const auto &[ratio, text] :
         {std::pair{0.5, "1 : 1.90"}, std::pair{2.0, "4.00 : 1"}, std::pair{1.0, "1 : 1"}}) {
        SCOPED_TRACE(ratio);
        clickAt(*shape, ratio);
        EXPECT_EQ(control<QLabel>("flashLightShapeField")->text(), QLatin1String(text));
    }
}

TEST_F(MRKOPreferencesViewControllerTest, SetDefaultButtonsPutTheRegisteredValueBackWithoutSynchronising)
{
    clickAt(*control<PrefSlider>("flashlightSlider"), 300);
    clickAt(*control<PrefSlider>("arrowHeadSlider"), 0.5);
    // Flushed first, so both values are in the stored settings before the set-default buttons run.
    writeScheduledSettings();
    control<QPushButton>("setDefaultFlashlightRadiusButton")->click();
    control<QPushButton>("setDefaultArrowHeadButton")->click();
    EXPECT_EQ(liveSettings().flashlightRadius, 100.0);
    // The registered arrow head ratio is the float 0.33, so the expected value is that float
    // widened, not 0.33 as a double.
    EXPECT_EQ(liveSettings().arrowHeadRatio, double(0.33f));
    EXPECT_EQ(current(QStringLiteral("FlashLightRadius")).toDouble(), 100.0); // the registered value again
    EXPECT_EQ(control<QLabel>("flashlightRadiusField")->text(), QStringLiteral("100 px"));
    EXPECT_TRUE(stored(QStringLiteral("FlashLightRadius")).isValid()); // the file keeps it until the next write

    // With font size 0 stored, the menu shows 64.
    MRKOUtils::userDefaults().setInteger(0, QStringLiteral("DefaultFontSize"));
    pane().updateFontSizeMenu();
    EXPECT_EQ(control<QComboBox>("fontSizesButton")->currentText(), QStringLiteral("64"));
}

TEST_F(MRKOPreferencesViewControllerTest, ColourWellsReadTheirKeyOrTheirPurposesDefault)
{
    struct Row
    {
        const char *outlet;
        const char *key;
        // 1 marks the text colour and 0 the backgrounds; it picks the default that is read when
        // nothing is stored.
        qint64 purpose;
        std::function<inkora::SrgbColor()> read;
    };
    const std::vector<Row> rows = {
        {"constantTextColor", "ConstantTextColor", 1, [this] { return pane().colorTextForeground(); }},
        {"textBackgroundColor", "TextBackgroundColor", 0, [this] { return pane().colorTextBackground(); }},
        {"timerBackgroundColor", "TimerBackgroundColor", 0, [this] { return pane().colorTimerBackground(); }},
        {"badgeBackgroundColor", "BadgeBackgroundColor", 0, [this] { return pane().colorBadgeBackground(); }},
        {"flashlightBackgroundColor", "FlashlightBackgroundColor", 0,
         [this] { return pane().colorFlashlightBackground(); }},
    };
    const inkora::SrgbColor stored(0.25, 0.5, 0.75, 0.5);
    for (const Row &row : rows) {
        SCOPED_TRACE(row.outlet);
        auto *well = control<MRKOBackgroundColorButton>(row.outlet);
        ASSERT_NE(well, nullptr);
        EXPECT_EQ(well->purpose(), row.purpose);
        // Nothing stored: opaque red for the text colour, half-transparent black for the backgrounds.
        EXPECT_EQ(row.read(),
                  row.purpose == 1 ? MRKOToolColor::defaultColor() : MRKOToolColor::defaultBackgroundColor());

        // Colours are stored as four components joined by '+', each printed with six decimals.
        MRKOUtils::userDefaults().setObject(QStringLiteral("0.250000+0.500000+0.750000+0.500000"),
                                            QString::fromUtf8(row.key));
        pane().reloadAllPreferences();
        // After the reload, each well's reader must return exactly the stored colour.
        EXPECT_EQ(row.read(), stored);
    }
}

TEST_F(MRKOPreferencesViewControllerTest, RestoreDefaultsRemovesListedKeysOnly)
{
    platform::Defaults &store = MRKOUtils::userDefaults();
    store.setInteger(1, QStringLiteral("SaveBeforeQuit"));
    store.setInteger(150, QStringLiteral("EraserSize"));
    store.setInteger(2, QStringLiteral("QuickArrowHead"));
    store.setObject(QStringLiteral("x"), QStringLiteral("ShortcutUndo"));
    // updateAllSettings brings the written values into the live copy, and the reload brings them
    // into the pane, so the restore is seen changing real values.
    delegate().updateAllSettings();
    pane().reloadAllPreferences();
    // Confirms that the pane shows 150 before the restore.
    EXPECT_EQ(control<PrefSlider>("eraserSizeSlider")->integerValue(), 150);

    control<QPushButton>("restoreDefaultsButton")->click();

    // SaveBeforeQuit and EraserSize are among the keys removed, while QuickArrowHead and the
    // shortcut key are not and survive.
    EXPECT_FALSE(stored(QStringLiteral("SaveBeforeQuit")).isValid());
    EXPECT_FALSE(stored(QStringLiteral("EraserSize")).isValid());
    EXPECT_EQ(stored(QStringLiteral("QuickArrowHead")), QVariant(qint64(2)));
    EXPECT_EQ(stored(QStringLiteral("ShortcutUndo")), QVariant(QStringLiteral("x")));
    // The eraser size returns to its default of 80, both in the live copy and on the slider.
    EXPECT_EQ(liveSettings().eraserSize, 80);
    EXPECT_EQ(control<PrefSlider>("eraserSizeSlider")->integerValue(), 80);
    EXPECT_FALSE(control<QCheckBox>("saveBeforeQuit")->isChecked());
}

TEST_F(MRKOPreferencesViewControllerTest, NotificationsRefreshTheSlidersTheCanvasChanged)
{
    (void)pane();
    // The pane is built first so that it is there to receive the notifications. The values are
    // then changed in the live copy only, without touching the pane.
    liveSettings().eraserSize = 200;
    liveSettings().flashlightRadius = 180;
    liveSettings().needSemitransparent = true;
    platform::NotificationCenter &center = platform::NotificationCenter::defaultCenter();
    // Each notification refreshes its control from the live copy.
    center.post(kMRKOUpdateEraserSizeSliderNotification);
    center.post(kMRKOUpdateFlashlightSliderNotification);
    center.post(kMRKOUpdateSemiTransparentNotification);
    EXPECT_EQ(control<PrefSlider>("eraserSizeSlider")->integerValue(), 200);
    EXPECT_EQ(control<PrefSlider>("flashlightSlider")->integerValue(), 180);
    EXPECT_TRUE(control<QCheckBox>("semiTransparent")->isChecked());
}

TEST_F(MRKOPreferencesViewControllerTest, TheShadowBoxPutsTheDropShadowUnderEveryCanvassDrawings)
{
    showOverlay();
    const platform::LayerPtr container = delegate().activeDrawView()->layersContainer();
    ASSERT_TRUE(container);
    // There is no shadow before the box is ticked.
    ASSERT_EQ(container->shadowOpacity(), 0);

    auto *box = control<QCheckBox>("overallShadow");
    click(*box);
    ASSERT_TRUE(box->isChecked());
    EXPECT_EQ(container->shadowOpacity(), 1);
    EXPECT_EQ(container->shadowRadius(), 2);
    EXPECT_EQ(container->shadowOffset(), QPointF(0, -1));

    QWidget parent; // a canvas made while the setting is on starts with the shadow
    // Owned by parent, which deletes it at the end of the test.
    const MRKODraw *fresh = new MRKODraw(QRectF(0, 0, 200, 100), 1.0, &parent);
    EXPECT_EQ(fresh->layersContainer()->shadowOpacity(), 1);

    // Unticking removes the shadow from the existing canvas again.
    click(*box);
    EXPECT_EQ(container->shadowOpacity(), 0);
}

TEST_F(MRKOPreferencesViewControllerTest, EveryControlIsNamedForItsOutletAndTitled)
{
    // Controls a user reaches by their title; value labels and the overlay carry no title.
    for (QWidget *widget : pane().containerView()->findChildren<QWidget *>()) {
        // Only buttons, pop-ups and sliders are checked.
        if (!qobject_cast<QAbstractButton *>(widget) && !qobject_cast<QComboBox *>(widget) &&
            !qobject_cast<QAbstractSlider *>(widget))
            continue;
        // Widgets inside a combo box are its own parts and are skipped.
        if (widget->parent() && qobject_cast<QComboBox *>(widget->parent()))
            continue;
        SCOPED_TRACE(widget->metaObject()->className());
        // Every such control needs an object name, the name the tests look it up by.
        EXPECT_FALSE(widget->objectName().isEmpty());
        // Controls whose names start with open are exempt from needing an accessible name.
        if (!widget->objectName().startsWith(QLatin1String("open"))) {
            EXPECT_FALSE(widget->accessibleName().isEmpty()) << widget->objectName().toStdString();
        }
    }
}
