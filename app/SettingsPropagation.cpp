/*
 * Copies settings from the stored defaults into the live copies that drawing code reads, with one
 * method for each setting. Most methods pass `copySettingToLive` a pointer to a LiveSettings
 * field, and that field picks the settings-table row whose key, conversion and bounds are used. A
 * few do more: pen pressure also makes or removes the smoothing filter and resizes each canvas's
 * pointer ball, flashlight ratio is given to MRKOUtils instead of a field, and the mouse limit
 * copies two fields. The class is a base of AppDelegate, which it reaches by casting itself.
 */
#include "app/SettingsPropagation.h"

#include "app/AppDelegate.h"
#include "canvas/MRKODraw.h"
#include "canvas/MRKOLowpassFilter.h"
#include "canvas/PointerBall.h"
#include "foundation/LiveSettings.h"
#include "foundation/MRKOUtils.h"
#include "foundation/SettingsTable.h"
#include "platform/Defaults.h"

namespace inkora {

// Each step copies the one setting whose live copy is the field, by the conversion and bounds of its row in the
// settings table.
void SettingsPropagation::updateDrawingOpacity()
{
    // The member pointer is the only link to the row, so a field with no row in the settings table
    // cannot be copied this way.
    copySettingToLive(&LiveSettings::drawingOpacity);
}

void SettingsPropagation::updateAllowDrawBaseLayer()
{
    copySettingToLive(&LiveSettings::allowDrawBaseLayer);
}

void SettingsPropagation::updateDrawCroppedChunks()
{
    copySettingToLive(&LiveSettings::drawCroppedChunks);
}

void SettingsPropagation::updateUseConstantTextColor()
{
    copySettingToLive(&LiveSettings::useConstantTextColor);
}

void SettingsPropagation::updateFPSLimiterAction()
{
    copySettingToLive(&LiveSettings::fpsLimiterAction);
}

void SettingsPropagation::updateDrawToScreenMethod()
{
    copySettingToLive(&LiveSettings::drawToScreenMethod);
}

void SettingsPropagation::updateCustomClearScreenMask()
{
    copySettingToLive(&LiveSettings::customClearScreenMask);
}

void SettingsPropagation::updateRemoveTimersWhenClearCanvas()
{
    copySettingToLive(&LiveSettings::removeTimersWhenClearCanvas);
}

void SettingsPropagation::updateFadeClearScreenInFreezeMode()
{
    copySettingToLive(&LiveSettings::fadeClearScreenInFreezeMode);
}

void SettingsPropagation::updateEraserSize()
{
    // The follow-up dispatch calls a delegate method of this name for the EraserSize preference
    // update.
    copySettingToLive(&LiveSettings::eraserSize);
}

void SettingsPropagation::updateEraserPreserveText()
{
    // The three eraser flags each have their own row and method, so changing one leaves the other
    // two live copies as they were.
    copySettingToLive(&LiveSettings::eraserPreserveText);
}

void SettingsPropagation::updateEraserPreserveArrowLine()
{
    copySettingToLive(&LiveSettings::eraserPreserveArrowLine);
}

void SettingsPropagation::updateEraserPreserveRectEllipse()
{
    copySettingToLive(&LiveSettings::eraserPreserveRectEllipse);
}

void SettingsPropagation::updateSharpRectangle()
{
    copySettingToLive(&LiveSettings::sharpRectangle);
}

void SettingsPropagation::updatePenPressure()
{
    // The live value is copied first, because the filter and ball steps below read it from
    // `liveSettings()`.
    copySettingToLive(&LiveSettings::penPressure);
    // The smoother's timer exists only while pen pressure is on.
    if (liveSettings().penPressure)
        MRKOLowpassFilter::sharedFilter().makeFilter();
    else
        MRKOLowpassFilter::sharedFilter().removeFilter();
    // The ball under the pointer takes the size the setting now gives it, not at the next change of tool. The update
    // methods are the delegate's own.
    for (MRKODraw *canvas : static_cast<const AppDelegate &>(*this).drawViews())
        canvas->pointerBall().updateColorBallThickness();
}

void SettingsPropagation::updateTakeSnapshotOnClearCanvas()
{
    copySettingToLive(&LiveSettings::takeSnapshotOnClearCanvas);
}

void SettingsPropagation::updateTakeDazadUdizBySelecting()
{
    // Each of the selecting, click and clipboard flags is copied alone, so a change to one does
    // not touch the others.
    copySettingToLive(&LiveSettings::takeDazadUdizBySelecting);
}

void SettingsPropagation::updateTakeDazadUdizByClick()
{
    copySettingToLive(&LiveSettings::takeDazadUdizByClick);
}

void SettingsPropagation::updateTakeCopyDazadUdizToClipboard()
{
    copySettingToLive(&LiveSettings::takeCopyDazadUdizToClipboard);
}

void SettingsPropagation::updateOverallShadow()
{
    copySettingToLive(&LiveSettings::overallShadow);
}

void SettingsPropagation::updateCutOutFlashlightShape()
{
    copySettingToLive(&LiveSettings::cutOutFlashlightShape);
}

void SettingsPropagation::updateCursorHaloOpacity()
{
    copySettingToLive(&LiveSettings::cursorHaloOpacity);
}

void SettingsPropagation::updateCursorHaloSize()
{
    copySettingToLive(&LiveSettings::cursorHaloSize);
}

void SettingsPropagation::updateApplySnapshotWithWhiteboard()
{
    copySettingToLive(&LiveSettings::applySnapshotWithWhiteboard);
}

void SettingsPropagation::updateFlashLightCircleSelection()
{
    copySettingToLive(&LiveSettings::flashLightCircleSelection);
}

void SettingsPropagation::updateRightClickExtraAction()
{
    // Each right-click action is copied on its own, so changing the action for one modifier leaves
    // the other three live copies unchanged.
    copySettingToLive(&LiveSettings::rightClickExtraAction);
}

void SettingsPropagation::updateRightClickControlAction()
{
    copySettingToLive(&LiveSettings::rightClickControlAction);
}

void SettingsPropagation::updateRightClickOptionAction()
{
    copySettingToLive(&LiveSettings::rightClickOptionAction);
}

void SettingsPropagation::updateRightClickCommandAction()
{
    copySettingToLive(&LiveSettings::rightClickCommandAction);
}

void SettingsPropagation::updateArrowStyle()
{
    // The arrow style, the quick arrow head style and the quick arrow head size are separate rows;
    // updating one does not refresh the others.
    copySettingToLive(&LiveSettings::arrowStyle);
}

void SettingsPropagation::updateQuickArrowHeadStyle()
{
    copySettingToLive(&LiveSettings::quickArrowHeadStyle);
}

void SettingsPropagation::updateQuickArrowHeadSize()
{
    copySettingToLive(&LiveSettings::quickArrowHeadSize);
}

void SettingsPropagation::updateSplashMethod()
{
    copySettingToLive(&LiveSettings::splashMethod);
}

void SettingsPropagation::updateFadeTime()
{
    copySettingToLive(&LiveSettings::fadeTime);
}

void SettingsPropagation::updateDrawingDuringFlashlight()
{
    copySettingToLive(&LiveSettings::drawingDuringFlashlight);
}

void SettingsPropagation::updateHueByScroll()
{
    copySettingToLive(&LiveSettings::hueByScroll);
}

void SettingsPropagation::updateFreezeModeHighlighting()
{
    copySettingToLive(&LiveSettings::freezeModeHighlighting);
}

void SettingsPropagation::updateTextOnClick()
{
    copySettingToLive(&LiveSettings::textOnClick);
}

void SettingsPropagation::updateFontSize()
{
    // The follow-up dispatch calls a delegate method of this name for the FontSize and
    // BadgeFontSize preference updates, and each of those copies only its own field.
    copySettingToLive(&LiveSettings::fontSize);
}

void SettingsPropagation::updateBadgeFontSize()
{
    copySettingToLive(&LiveSettings::badgeFontSize);
}

void SettingsPropagation::updateMagnifyScale()
{
    // The magnify scale, toggle scale, use flag, method and mode are each copied by their own
    // method, so every change must call the method for its own field.
    copySettingToLive(&LiveSettings::magnifyScale);
}

void SettingsPropagation::updateMagnifyToggleScale()
{
    copySettingToLive(&LiveSettings::magnifyToggleScale);
}

void SettingsPropagation::updateUseMagnifying()
{
    copySettingToLive(&LiveSettings::useMagnifying);
}

void SettingsPropagation::updateMagnifyMethod()
{
    copySettingToLive(&LiveSettings::magnifyMethod);
}

void SettingsPropagation::updateWhiteBoardColorType()
{
    copySettingToLive(&LiveSettings::whiteBoardColorType);
}

void SettingsPropagation::updateMagnifyMode()
{
    copySettingToLive(&LiveSettings::magnifyMode);
}

void SettingsPropagation::updateBrushCursor()
{
    copySettingToLive(&LiveSettings::brushCursor);
}

void SettingsPropagation::updateNeedSemitransparent()
{
    copySettingToLive(&LiveSettings::needSemitransparent);
}

void SettingsPropagation::updateFlashlightRectShape()
{
    copySettingToLive(&LiveSettings::flashlightRectShape);
}

void SettingsPropagation::updateFlashlightEdgeSmoothness()
{
    copySettingToLive(&LiveSettings::flashlightEdgeSmoothness);
}

// The value is read as a double under the key of the FlashlightRatio follow-up's row and passed to
// its holder. No LiveSettings field takes part here.
void SettingsPropagation::updateFlashlightRatio()
{
    // The ratio's live copy is kept by its holder, which maps it.
    MRKOUtils::setFlashLightRatio(
        MRKOUtils::userDefaults().doubleForKey(settingKey(settingRowForFollowUp(SettingFollowUp::FlashlightRatio))));
}

void SettingsPropagation::updateConstantArrowWidth()
{
    copySettingToLive(&LiveSettings::constantArrowWidth);
}

void SettingsPropagation::updateLowerThirdOnAppear()
{
    copySettingToLive(&LiveSettings::lowerThirdOnAppear);
}

// The flag for a constant head size and the size itself are two rows; turning the flag on does not
// copy the size unless its own update runs.
void SettingsPropagation::updateUseConstantArrowHeadSize()
{
    copySettingToLive(&LiveSettings::useConstantArrowHeadSize);
}

void SettingsPropagation::updateConstantArrowHeadSize()
{
    copySettingToLive(&LiveSettings::constantArrowHeadSize);
}

void SettingsPropagation::updateUseTextBackground()
{
    copySettingToLive(&LiveSettings::useTextBackground);
}

void SettingsPropagation::updateUseTimerBackground()
{
    copySettingToLive(&LiveSettings::useTimerBackground);
}

void SettingsPropagation::updateUseBadgeBackground()
{
    copySettingToLive(&LiveSettings::useBadgeBackground);
}

void SettingsPropagation::updateBadgeCutOutBackground()
{
    copySettingToLive(&LiveSettings::badgeCutOutBackground);
}

void SettingsPropagation::updateBadgeAppearAnimated()
{
    copySettingToLive(&LiveSettings::badgeAppearAnimated);
}

// The follow-up dispatch calls a delegate method of this name for the FlashlightRadius preference
// update.
void SettingsPropagation::updateFlashlightRadius()
{
    copySettingToLive(&LiveSettings::flashlightRadius);
}

void SettingsPropagation::updateTextBackgroundSharpCorners()
{
    copySettingToLive(&LiveSettings::textBackgroundSharpCorners);
}

void SettingsPropagation::updateArrowRoundedTip()
{
    copySettingToLive(&LiveSettings::arrowRoundedTip);
}

void SettingsPropagation::updateArrowRoundedEnds()
{
    copySettingToLive(&LiveSettings::arrowRoundedEnds);
}

void SettingsPropagation::updateInvertArrowDrawing()
{
    copySettingToLive(&LiveSettings::invertArrowDrawing);
}

void SettingsPropagation::updateBlinkingRepeat()
{
    copySettingToLive(&LiveSettings::blinkingRepeat);
}

void SettingsPropagation::updateHidePointingDot()
{
    copySettingToLive(&LiveSettings::hidePointingDot);
}

void SettingsPropagation::updateFlashlightHideCursor()
{
    copySettingToLive(&LiveSettings::flashlightHideCursor);
}

void SettingsPropagation::updateLimitMouseFPS()
{
    // The on/off flag and the rate are copied together. The MouseRate follow-up and the
    // LimitMouseFPS preference update both call a delegate method of this name, so either change
    // refreshes both fields.
    copySettingToLive(&LiveSettings::limitMouseFPS);
    copySettingToLive(&LiveSettings::mouseFPSRate);
}

void SettingsPropagation::updateArrowHeadRatio()
{
    // The follow-up dispatch calls a delegate method of this name for the ArrowHeadRatio
    // preference update.
    copySettingToLive(&LiveSettings::arrowHeadRatio);
}

} // namespace inkora
