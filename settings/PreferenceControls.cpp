/*
 * Shows stored and live setting values in the Preferences pane's controls, and resets a few of
 * them to their defaults. Each control is found by object name anywhere inside the pane through
 * outlet(). Every step does nothing when that name finds no widget of the requested type.
 * reloadAllPreferences works in a fixed order: first the sliders, radio groups, check boxes and
 * pop-ups that read their bound key, then the values their holders keep (ghost mode, window level,
 * pointer rate, colour buttons), then the per-value refreshers. The set-default methods change a
 * live value, drop the stored key and refresh only the matching control.
 */
#include "settings/PreferenceControls.h"

#include "canvas/MRKOWhiteBoardCustomColorButton.h"
#include "canvas/Overlay.h"
#include "foundation/FoundationShell.h"
#include "foundation/LiveSettings.h"
#include "foundation/MRKOUtils.h"
#include "foundation/SettingsTable.h"
#include "objects/MRKOTextBadgeController.h"
#include "platform/Defaults.h"
#include "settings/MRKOSettingsKeys.h"
#include "settings/PrefSlider.h"
#include "settings/PreferencesBindings.h"
#include "settings/SettingsShell.h"
#include "tools/MRKOBackgroundColorButton.h"
#include "tools/MRKOToolColor.h"
#include "tools/MRKOTools.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

#include <cmath>
#include <string_view>

namespace {

platform::Defaults &defaults()
{
    // Every read and key removal in this file goes through this one store.
    return MRKOUtils::userDefaults();
}

qint64 fadePositionForCode(qint64 code)
{
    // Maps a stored code to a slider position. Code 0 gives position 4, code 3 gives 2, and codes
    // 6 to 8 map to themselves. A code below 0 or above 8 shows as position 0.
    static constexpr qint64 kPositions[] = {4, 3, 5, 2, 1, 0, 6, 7, 8};
    return code >= 0 && code <= 8 ? kPositions[code] : 0;
}

} // namespace

namespace inkora {

PreferenceControls::PreferenceControls(QWidget &pane) : m_pane(pane) {}

PreferenceControls::~PreferenceControls() = default;

template <class T> T *PreferenceControls::outlet(const char *name) const
{
    // findChild searches the whole pane tree by object name, so a control nested inside a section
    // is still found. It returns null when no widget of type T has that name, and every caller
    // checks for that.
    return m_pane.findChild<T *>(QLatin1String(name));
}

// ---- Reloading ----

void PreferenceControls::reloadRadioGroup(const QString &group, qint64 value)
{
    auto *buttons = m_pane.findChild<QButtonGroup *>(group);
    if (!buttons)
        return;
    // A value that matches no button leaves every button off.
    buttons->setExclusive(false);
    // Exclusivity is off during the loop because an exclusive group ignores unchecking its checked
    // button. With it off, the button whose id (the tag given when the group was built) equals the
    // value is checked and every other one is cleared.
    for (QAbstractButton *button : buttons->buttons())
        button->setChecked(buttons->id(button) == value);
    // Restored after the loop so later clicks act as a radio group again.
    buttons->setExclusive(true);
}

void PreferenceControls::selectTag(const char *name, qint64 tag)
{
    // findData returns -1 for a tag that no item carries, which clears the pop-up's selection
    // instead of keeping the old one.
    if (auto *popUp = outlet<QComboBox>(name))
        popUp->setCurrentIndex(popUp->findData(tag));
}

void PreferenceControls::setChecked(const char *name, bool on)
{
    if (auto *box = outlet<QCheckBox>(name))
        box->setChecked(on);
}

void PreferenceControls::reloadAllPreferences()
{
    const platform::Defaults &store = defaults();
    // What a control shows is read from the key bound to it.
    const auto bound = [&store](const char *outlet) { return store.integerForKey(boundKey(outlet)); };
    // Halo opacity and quick arrow size are read as doubles, while halo size and fade time are
    // whole numbers. Fade time goes through fadePositionForCode, so a stored 0 puts the slider at
    // 4.
    if (auto *halo = outlet<PrefSlider>("cursorHaloOpacitySlider"))
        halo->setDoubleValue(store.doubleForKey(boundKey("cursorHaloOpacitySlider")));
    if (auto *halo = outlet<PrefSlider>("cursorHaloSizeSlider"))
        halo->setDoubleValue(double(bound("cursorHaloSizeSlider")));
    if (auto *fade = outlet<PrefSlider>("fadeTimeSlider"))
        fade->setDoubleValue(double(fadePositionForCode(bound("fadeTimeSlider"))));
    if (auto *quick = outlet<PrefSlider>("quickArrowSize"))
        quick->setDoubleValue(store.doubleForKey(boundKey("quickArrowSize")));
    // A radio group is named by its key and shows what the key holds, except the three whose holders keep it.
    for (const QButtonGroup *group : m_pane.findChildren<QButtonGroup *>()) {
        // A group with no settings row is skipped. So are groups whose row follows up with the
        // tool colour or badge numeral format; those are set below from their holders.
        const SettingRow *row = settingRow(group->objectName());
        if (row && row->followUp != SettingFollowUp::ToolColorFormat &&
            row->followUp != SettingFollowUp::BadgeNumeralFormat)
            reloadRadioGroup(group->objectName(), store.integerForKey(group->objectName()));
    }
    // These three come from the objects that keep them and run after the loop, so they show the
    // holders' values whatever the loop did.
    reloadRadioGroup(QStringLiteral("ToolColorFormat"), qint64(MRKOToolColor::toolColor().toolColorFormat()));
    reloadRadioGroup(QStringLiteral("BadgeNumeralFormat"),
                     MRKOTextBadgeController::textBadgeController().numeralFormat());
    reloadRadioGroup(QStringLiteral("BadgeStaticNumeralFormat"),
                     MRKOTextBadgeController::textBadgeController().staticNumeralFormat());

    // A box shows on only for exactly 1; any other stored integer, 2 included, leaves it off.
    for (const CheckBinding &check : checkBindings())
        setChecked(check.outlet, bound(check.outlet) == 1);
    // Each pop-up is matched by tag through selectTag, so a stored tag missing from its items
    // clears the selection.
    for (const char *popUp : popUpBindings()) {
        // The window level is the level holder's, which keeps it within the levels it knows.
        if (popUp != std::string_view("appLevelButton"))
            selectTag(popUp, bound(popUp));
    }
    // These read holders, not bound keys: ghost mode through MRKOUtils, window level through the
    // shell, and the pointer rate from live settings. The rate is truncated, so 60.9 shows as 60.
    setChecked("ghostModeAtLaunch", MRKOUtils::shouldEnterGhostModeAtLaunch());
    selectTag("appLevelButton", foundationShell().appLevel());
    if (auto *rate = outlet<PrefSlider>("limitFPSSlider"))
        rate->setDoubleValue(std::trunc(liveSettings().mouseFPSRate));
    // Colour buttons refresh themselves; the pane only asks each one it finds.
    for (auto *colour : m_pane.findChildren<MRKOBackgroundColorButton *>())
        colour->updateColor();
    // Each refresher reads its own source, so a full reload and a single refresh share one code
    // path per control.
    updateFlashlightRatioSlider();
    updateFlashlightSlider();
    updateMagnifySlider();
    updateArrowHeadSlider();
    updateSmoothEdgesSlider();
    updateConstantArrowHeadSlider();
    updateEraserSizeSlider();
    updateFontSizeMenu();
    updateBadgeFontSizeMenu();
    loadCustomClearMask();
}

// ---- Colours ----

SrgbColor PreferenceControls::colourOf(const char *name) const
{
    const auto *button = outlet<MRKOBackgroundColorButton>(name);
    // A missing button yields a default-constructed SrgbColor.
    return button ? button->color() : SrgbColor();
}

SrgbColor PreferenceControls::colorTextForeground() const
{
    return colourOf("constantTextColor");
}

SrgbColor PreferenceControls::colorTextBackground() const
{
    return colourOf("textBackgroundColor");
}

SrgbColor PreferenceControls::colorTimerBackground() const
{
    return colourOf("timerBackgroundColor");
}

SrgbColor PreferenceControls::colorBadgeBackground() const
{
    return colourOf("badgeBackgroundColor");
}

SrgbColor PreferenceControls::colorFlashlightBackground() const
{
    return colourOf("flashlightBackgroundColor");
}

// ---- Value refreshers ----

void PreferenceControls::updateFlashlightSlider()
{
    // The radius is truncated before both uses, so a live 100.7 shows "100 px" and puts the slider
    // at 100.
    const auto radius = qint64(liveSettings().flashlightRadius);
    if (auto *field = outlet<QLabel>("flashlightRadiusField"))
        field->setText(QStringLiteral("%1 px").arg(radius));
    if (auto *slider = outlet<PrefSlider>("flashlightSlider"))
        slider->setDoubleValue(double(radius));
}

void PreferenceControls::updateFlashlightRatioSlider()
{
    // The slider gets the stored ratio rounded to float precision, while the label uses the full
    // double.
    const double ratio = defaults().doubleForKey(boundKey("flashLightShape"));
    if (auto *slider = outlet<PrefSlider>("flashLightShape"))
        slider->setDoubleValue(double(float(ratio)));
    // Ratios up to 1 are squeezed into 0.5..0.95 (kept = 0.45 × ratio + 0.5), and the label shows
    // kept squared. Ratio 2 gives "4.00 : 1"; 0.5 gives kept 0.725 and "1 : 1.90"; 0 gives kept
    // 0.5 and "1 : 4.00".
    const double kept = ratio > 1 ? ratio : (0.95 - 0.5) * ratio + 0.5;
    QString text = QStringLiteral("1 : 1");
    // Exactly 1 stays "1 : 1". For any other ratio, the test on kept only decides which side the
    // squared figure goes on.
    if (ratio != 1) {
        if (kept > 1)
            text = QString::asprintf("%.02f : 1", kept * kept);
        else if (kept < 1)
            text = QString::asprintf("1 : %.02f", (1 / kept) * (1 / kept));
    }
    if (auto *field = outlet<QLabel>("flashLightShapeField"))
        field->setText(text);
}

void PreferenceControls::updateMagnifySlider()
{
    // The label and slider share one read of the live scale; for example 1.5 shows "1.5x".
    const double scale = liveSettings().magnifyScale;
    if (auto *field = outlet<QLabel>("magnifyField"))
        field->setText(QString::asprintf("%.01fx", scale));
    if (auto *slider = outlet<PrefSlider>("magnifySlider"))
        slider->setDoubleValue(scale);
}

void PreferenceControls::updateArrowHeadSlider()
{
    if (auto *slider = outlet<PrefSlider>("arrowHeadSlider"))
        slider->setDoubleValue(liveSettings().arrowHeadRatio);
}

void PreferenceControls::updateConstantArrowHeadSlider()
{
    if (auto *slider = outlet<PrefSlider>("constantArrowHeadSizeSlider"))
        slider->setDoubleValue(std::trunc(liveSettings().constantArrowHeadSize));
}

void PreferenceControls::updateSmoothEdgesSlider()
{
    if (auto *slider = outlet<PrefSlider>("smoothEdgesSlider"))
        slider->setDoubleValue(liveSettings().flashlightEdgeSmoothness);
}

void PreferenceControls::updateEraserSizeSlider()
{
    if (auto *slider = outlet<PrefSlider>("eraserSizeSlider"))
        slider->setDoubleValue(double(liveSettings().eraserSize));
}

void PreferenceControls::updateFlashlightAndMagnifySliders()
{
    updateFlashlightSlider();
    updateMagnifySlider();
}

void PreferenceControls::updateToolBarOpacityButton()
{
    // Does nothing when no tool bar is active. It is static because it needs no pane.
    if (MRKOTools *toolBar = inkora::overlay().activeToolBar())
        toolBar->updateOpacityButton();
}

void PreferenceControls::updateSemiTransparent()
{
    // The check box follows the live flag, not the stored key, and then the tool bar's button is
    // brought in line.
    setChecked("semiTransparent", liveSettings().needSemitransparent);
    updateToolBarOpacityButton();
}

void PreferenceControls::loadCustomClearMask()
{
    // Each box shows one bit of the live mask, and bit 1 has no box here. A mask of 10 (8 + 2)
    // turns on the brush and rectangle boxes only.
    const qint64 mask = liveSettings().customClearScreenMask;
    const std::pair<const char *, qint64> boxes[] = {
        {"customClearPreserveBrush", 2}, {"customClearPreserveArrow", 4},   {"customClearPreserveRect", 8},
        {"customClearPreserveText", 16}, {"customClearPreserveBadges", 32}, {"customClearPreserveTimer", 64},
    };
    for (const auto &[box, bit] : boxes)
        setChecked(box, (mask & bit) != 0);
}

void PreferenceControls::updateFontSizeMenu()
{
    // A stored 0 shows 64. Items are matched by text, so a size that is not in the list clears the
    // selection.
    const qint64 size = defaults().integerForKey(boundKey("fontSizesButton"));
    if (auto *sizes = outlet<QComboBox>("fontSizesButton"))
        sizes->setCurrentIndex(sizes->findText(QString::number(size == 0 ? 64 : size)));
}

void PreferenceControls::updateBadgeFontSizeMenu()
{
    // Same rule as the text size menu, applied to the badge size key.
    const qint64 size = defaults().integerForKey(boundKey("badgeFontSizesButton"));
    if (auto *sizes = outlet<QComboBox>("badgeFontSizesButton"))
        sizes->setCurrentIndex(sizes->findText(QString::number(size == 0 ? 64 : size)));
}

void PreferenceControls::updateWhiteBoardCustomColor()
{
    // The custom whiteboard entry is a colour button of its own type, built by the layout's
    // radios(), that redraws its colour here.
    if (auto *custom = outlet<MRKOWhiteBoardCustomColorButton>("whiteBoardColorCustom"))
        custom->updateColor();
}

// ---- Set-default buttons ----

void PreferenceControls::setDefaultMagnifyScale()
{
    // The live value is set first, then the key goes, then the control reads the live value back,
    // so the slider shows 1.0 whatever the store now returns.
    liveSettings().magnifyScale = 1.0;
    defaults().removeObjectForKey(boundKey("magnifySlider"));
    updateMagnifySlider();
}

void PreferenceControls::setDefaultSmoothEdges()
{
    liveSettings().flashlightEdgeSmoothness = 0;
    defaults().removeObjectForKey(boundKey("smoothEdgesSlider"));
    updateSmoothEdgesSlider();
}

void PreferenceControls::setDefaultFlashlightRadius()
{
    // The refresher reads the live radius, so the field shows "100 px" straight away.
    liveSettings().flashlightRadius = 100.0;
    defaults().removeObjectForKey(boundKey("flashlightSlider"));
    updateFlashlightSlider();
}

void PreferenceControls::setDefaultFlashlightRatio()
{
    // The ratio goes through MRKOUtils rather than straight into live settings, and the refresher
    // then reads the key, not the live value.
    MRKOUtils::setFlashLightRatio(1.0);
    defaults().removeObjectForKey(boundKey("flashLightShape"));
    updateFlashlightRatioSlider();
}

void PreferenceControls::setDefaultArrowHead()
{
    // 0.33 passes through float, so the live value is the float-rounded 0.33, not the exact
    // double.
    liveSettings().arrowHeadRatio = double(0.33f);
    defaults().removeObjectForKey(boundKey("arrowHeadSlider"));
    updateArrowHeadSlider();
}

void PreferenceControls::setDefaultFontSize()
{
    // Only the key goes and no live value is set. The menu shows what the store then returns, or
    // 64 if that is 0.
    defaults().removeObjectForKey(boundKey("fontSizesButton"));
    updateFontSizeMenu();
}

} // namespace inkora
