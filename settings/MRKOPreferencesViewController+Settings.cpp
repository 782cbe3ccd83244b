/*
 * Moves settings between the pane, the defaults store and the open canvases. settingsKeys lists
 * the keys the pane owns for the canvases now open. collectAllPreferences packs their stored
 * values, plus the shortcuts, into a binary property list. applySettingsWithPresetLoadType checks
 * a preset, clears those keys and writes the accepted ones back, each converted to its key's kind.
 * After a bulk change, updateAllSettings, reloadAllPreferences and updateExtras run in that order,
 * so live values are refreshed before the controls and canvases read them. The remaining methods
 * refresh single controls, reset one value to its default, or push settings out to canvases and
 * tool bars.
 */
#include "canvas/MRKODraw.h"
#include "canvas/MRKOWhiteBoardCustomColorButton.h"
#include "canvas/MRKOWindowController.h"
#include "foundation/FoundationShell.h"
#include "foundation/InkoraLog.h"
#include "foundation/LiveSettings.h"
#include "foundation/MRKOUtils.h"
#include "objects/MRKOTextBadgeController.h"
#include "platform/Defaults.h"
#include "platform/PropertyList.h"
#include "settings/MRKOPreferencesViewController.h"
#include "settings/MRKOSettingsKeys.h"
#include "settings/PrefSlider.h"
#include "settings/PreferencesBindings.h"
#include "settings/SettingsPresetCheck.h"
#include "settings/SettingsShell.h"
#include "shortcuts/MRKOShortcutsViewController.h"
#include "shortcuts/ShortcutPreset.h"
#include "tools/MRKOBackgroundColorButton.h"
#include "tools/MRKOToolColor.h"
#include "tools/MRKOTools.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QSignalBlocker>

#include <algorithm>
#include <cmath>
#include <string_view>

using inkora::boundKey;
using inkora::PrefSlider;

namespace {

// This preset entry carries shortcuts rather than a setting. applySettingsWithPresetLoadType takes
// it out before any settings are written.
const QString kShortcutsPresetKey = QStringLiteral("ShortcutsPresetDict");

platform::Defaults &defaults()
{
    return MRKOUtils::userDefaults();
}

// Collects the canvases of every window controller known to the settings shell, skipping
// controllers that have no draw view.
std::vector<MRKODraw *> canvases()
{
    std::vector<MRKODraw *> result;
    for (MRKOWindowController *controller : inkora::settingsShell().windowControllersArray()) {
        if (controller->drawView())
            result.push_back(controller->drawView());
    }
    return result;
}

qint64 fadePositionForCode(qint64 code)
{
    // Maps a stored fade code to its slider position and is the inverse of kFadeCodes in the main
    // file; e.g. code 0 gives position 4, and kFadeCodes[4] is 0. Codes outside 0..8 show position
    // 0.
    static constexpr qint64 kPositions[] = {4, 3, 5, 2, 1, 0, 6, 7, 8};
    return code >= 0 && code <= 8 ? kPositions[code] : 0;
}

/// A checked preset value in the kind its key is stored in: old-style files give numbers as decimal texts, and an
/// integer key never takes a real.
QVariant valueOfKind(const inkora::SettingsKeyRow &row, const QVariant &value)
{
    // Colour and font-name keys keep the preset value as given. Every other kind is first read as
    // a number, with anything unreadable counted as 0.
    if (row.kind == inkora::SettingKind::ColourString || row.kind == inkora::SettingKind::FontName)
        return value;
    const double number = inkora::presetNumber(value).value_or(0.0);
    if (inkora::isRealKind(row.kind))
        return number;
    if (row.kind == inkora::SettingKind::Bool)
        return number != 0;
    // As a double this literal rounds to 2^63, which no qint64 can hold. Subtracting 1024 gives
    // the largest double below 2^63, so the truncating conversion stays in range, and -2^63 fits
    // exactly. E.g. 1e19 gives 9223372036854774784, 2.9 gives 2 and -2.9 gives -2.
    constexpr double kLimit = 9223372036854775807.0;
    return qint64(std::trunc(std::clamp(number, -kLimit, kLimit - 1024.0)));
}

} // namespace

// ---- Settings as a whole ----

QStringList MRKOPreferencesViewController::settingsKeys() const
{
    // The key list depends on the canvas indexes, so keys tied to a canvas are covered only for
    // canvases that are open now.
    std::vector<qint64> indexes;
    for (const MRKODraw *canvas : canvases())
        indexes.push_back(canvas->index());
    return inkora::settingsKeysForCanvasIndexes(indexes);
}

void MRKOPreferencesViewController::removeSettingsObjectsFromUserDefaults()
{
    for (const QString &key : settingsKeys())
        defaults().removeObjectForKey(key);
}

std::optional<QByteArray> MRKOPreferencesViewController::collectAllPreferences() const
{
    QVariantMap preset;
    // A key without a valid stored value is left out of the preset rather than written as an empty
    // entry.
    for (const QString &key : settingsKeys()) {
        const QVariant value = defaults().objectForKey(key);
        if (value.isValid())
            preset.insert(key, value);
    }
    // The shortcuts of the active tool bar's pane; none while no overlay is shown.
    if (inkora::settingsShell().activeToolBar())
        preset.insert(kShortcutsPresetKey, MRKOShortcutsViewController::sharedController().shortcutsPresetDict());
    return platform::PropertyList::toBinary(preset);
}

bool MRKOPreferencesViewController::presetIsAcceptable(const QVariantMap &preset, int loadType) const
{
    // An empty refusal means the preset is accepted; otherwise the reason is logged and the caller
    // changes nothing.
    const QString refusal = inkora::settingsPresetRefusal(preset, loadType);
    if (!refusal.isEmpty())
        qCWarning(lcSettings).noquote()
            << QStringLiteral("applySettingsWithPresetLoadType: %1; the preset is refused and nothing changes")
                   .arg(refusal);
    return refusal.isEmpty();
}

bool MRKOPreferencesViewController::applySettingsWithPresetLoadType(const QVariant &preset, int loadType)
{
    // The early exits run in this order: invalid or null, not a map, empty map, refused by the
    // check. Each returns false and leaves the stores untouched.
    if (!preset.isValid() || preset.isNull())
        return false;
    if (preset.typeId() != QMetaType::QVariantMap) {
        qCWarning(lcSettings).noquote() << QStringLiteral("applySettingsWithPresetLoadType: the preset is %1, not a "
                                                          "dictionary; the preset is refused and nothing changes")
                                               .arg(inkora::describePresetValue(preset));
        return false;
    }
    QVariantMap settings = preset.toMap();
    if (settings.isEmpty())
        return false;
    if (!presetIsAcceptable(settings, loadType))
        return false;

    // Under SettingsAndShortcuts or Shortcuts the entry is applied in full and removed; a
    // Shortcuts load then returns without touching settings. Any other load type discards the
    // entry unapplied. Either way it never reaches the settings loop.
    const auto shortcuts = settings.constFind(kShortcutsPresetKey);
    if (shortcuts != settings.constEnd()) {
        if (loadType == MRKOPresetLoadTypeSettingsAndShortcuts || loadType == MRKOPresetLoadTypeShortcuts) {
            MRKOShortcutsViewController::sharedController().applyShortcutsFromPreset(*shortcuts,
                                                                                     MRKOShortcutPresetLoadTypeFull);
            settings.remove(kShortcutsPresetKey);
            if (loadType == MRKOPresetLoadTypeShortcuts)
                return true;
        } else {
            settings.remove(kShortcutsPresetKey);
        }
    }
    // Every key the pane owns is cleared first, so a key missing from the preset goes back to its
    // default instead of keeping its old value.
    removeSettingsObjectsFromUserDefaults();
    for (auto it = settings.constBegin(); it != settings.constEnd(); ++it) {
        // A preset comes from outside: it sets what the pane sets, never the remote's pairing, the shortcuts (a
        // shortcut preset carries those) or anything else kept in the settings file.
        const inkora::SettingsKeyRow *row = inkora::presetKeyRow(it.key());
        // A key that is no pane setting is skipped with a warning, and the key is cut to 80
        // characters in the log.
        if (!row) {
            qCWarning(lcSettings).noquote()
                << QStringLiteral("applySettingsWithPresetLoadType: \"%1\" is no setting of the pane; left out")
                       .arg(it.key().left(80));
            continue;
        }
        // valueOfKind converts each value to its key's kind, so a decimal text given for an
        // integer key is stored as a number.
        defaults().setObject(valueOfKind(*row, it.value()), it.key());
    }
    // The live settings are refreshed from the new stored values first, then the controls are
    // reloaded, then the canvases and shell are updated, so each step reads values the step before
    // has set.
    inkora::settingsShell().updateAllSettings();
    reloadAllPreferences();
    updateExtras();
    // The file takes the whole preset in one write.
    (void)defaults().flush();
    return true;
}

void MRKOPreferencesViewController::restoreDefaults()
{
    // Clears the pane's keys and synchronises at once, then refreshes in the same order as a
    // preset load does.
    removeSettingsObjectsFromUserDefaults();
    defaults().synchronize();
    inkora::settingsShell().updateAllSettings();
    reloadAllPreferences();
    updateExtras();
}

void MRKOPreferencesViewController::updateExtras()
{
    // Pushes to things outside the pane's controls: each canvas's whiteboard, halo, shadow and
    // back, the event tap, the custom colour button, the shell's state and the tool bar's opacity
    // button.
    for (MRKODraw *canvas : canvases())
        canvas->updateWhiteboardSettings();
    updateBigBallIfNeeded();
    updateEventTapMonitor();
    updateWhiteBackIfNeeded();
    updateOverallShadowIfNeeded();
    if (auto *custom = outlet<MRKOWhiteBoardCustomColorButton>("whiteBoardColorCustom"))
        custom->updateColor();
    inkora::SettingsShell &shell = inkora::settingsShell();
    shell.updateGreenForCurrentPhase();
    shell.updateProxyDocIfNeeded();
    shell.updateLevelForAllWindowsIfNeeded();
    updateToolBarOpacityButton();
}

// ---- Reloading ----

void MRKOPreferencesViewController::reloadRadioGroup(const QString &group, qint64 value)
{
    auto *buttons = findChild<QButtonGroup *>(group);
    if (!buttons)
        return;
    // A value that matches no button leaves every button off.
    buttons->setExclusive(false);
    for (QAbstractButton *button : buttons->buttons())
        button->setChecked(buttons->id(button) == value);
    buttons->setExclusive(true);
}

void MRKOPreferencesViewController::selectTag(const char *name, qint64 tag)
{
    // findData gives -1 when no item carries the tag, and index -1 leaves the pop-up with nothing
    // selected.
    if (auto *popUp = outlet<QComboBox>(name))
        popUp->setCurrentIndex(popUp->findData(tag));
}

void MRKOPreferencesViewController::setChecked(const char *name, bool on)
{
    if (auto *box = outlet<QCheckBox>(name))
        box->setChecked(on);
}

void MRKOPreferencesViewController::reloadAllPreferences()
{
    const platform::Defaults &store = defaults();
    // What a control shows is read from the key bound to it.
    const auto bound = [&store](const char *outlet) { return store.integerForKey(boundKey(outlet)); };
    if (auto *halo = outlet<PrefSlider>("cursorHaloOpacitySlider"))
        halo->setDoubleValue(store.doubleForKey(boundKey("cursorHaloOpacitySlider")));
    // The halo size is stored as an integer and shown on the slider as a double.
    if (auto *halo = outlet<PrefSlider>("cursorHaloSizeSlider"))
        halo->setDoubleValue(double(bound("cursorHaloSizeSlider")));
    if (auto *fade = outlet<PrefSlider>("fadeTimeSlider"))
        fade->setDoubleValue(double(fadePositionForCode(bound("fadeTimeSlider"))));
    if (auto *quick = outlet<PrefSlider>("quickArrowSize"))
        quick->setDoubleValue(store.doubleForKey(boundKey("quickArrowSize")));
    // A radio group is named by its key and shows what the key holds, except the three whose holders keep it.
    for (const QButtonGroup *group : findChildren<QButtonGroup *>()) {
        const inkora::SettingRow *row = inkora::settingRow(group->objectName());
        // The loop skips the tool-colour and badge-numeral format groups, whose values live in
        // their controllers; the three calls below load those from their holders.
        // BadgeStaticNumeralFormat may also be set in the loop, but the later call overwrites it.
        if (row && row->followUp != inkora::SettingFollowUp::ToolColorFormat &&
            row->followUp != inkora::SettingFollowUp::BadgeNumeralFormat)
            reloadRadioGroup(group->objectName(), store.integerForKey(group->objectName()));
    }
    reloadRadioGroup(QStringLiteral("ToolColorFormat"), qint64(MRKOToolColor::toolColor().toolColorFormat()));
    reloadRadioGroup(QStringLiteral("BadgeNumeralFormat"),
                     MRKOTextBadgeController::textBadgeController().numeralFormat());
    reloadRadioGroup(QStringLiteral("BadgeStaticNumeralFormat"),
                     MRKOTextBadgeController::textBadgeController().staticNumeralFormat());

    for (const inkora::CheckBinding &check : inkora::checkBindings())
        setChecked(check.outlet, bound(check.outlet) == 1);
    for (const char *popUp : inkora::popUpBindings()) {
        // The window level is the level holder's, which keeps it within the levels it knows.
        if (popUp != std::string_view("appLevelButton"))
            selectTag(popUp, bound(popUp));
    }
    setChecked("ghostModeAtLaunch", MRKOUtils::shouldEnterGhostModeAtLaunch());
    selectTag("appLevelButton", inkora::foundationShell().appLevel());
    if (auto *rate = outlet<PrefSlider>("limitFPSSlider"))
        rate->setDoubleValue(std::trunc(inkora::liveSettings().mouseFPSRate));
    for (auto *colour : findChildren<MRKOBackgroundColorButton *>())
        colour->updateColor();
    // Once the stored values are in, these refreshers set the sliders and menus that follow live
    // settings or need formatted labels.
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

namespace {
inkora::SrgbColor colourOf(const MRKOPreferencesViewController &pane, const char *name)
{
    const auto *button = pane.findChild<MRKOBackgroundColorButton *>(QLatin1String(name));
    // A missing button gives a default-constructed colour.
    return button ? button->color() : inkora::SrgbColor();
}
} // namespace

inkora::SrgbColor MRKOPreferencesViewController::colorTextForeground() const
{
    return colourOf(*this, "constantTextColor");
}

inkora::SrgbColor MRKOPreferencesViewController::colorTextBackground() const
{
    return colourOf(*this, "textBackgroundColor");
}

inkora::SrgbColor MRKOPreferencesViewController::colorTimerBackground() const
{
    return colourOf(*this, "timerBackgroundColor");
}

inkora::SrgbColor MRKOPreferencesViewController::colorBadgeBackground() const
{
    return colourOf(*this, "badgeBackgroundColor");
}

inkora::SrgbColor MRKOPreferencesViewController::colorFlashlightBackground() const
{
    return colourOf(*this, "flashlightBackgroundColor");
}

// ---- Value refreshers ----

void MRKOPreferencesViewController::updateFlashlightSlider()
{
    // The radius is truncated to whole pixels for both the label and the slider, e.g. 100.7 shows
    // "100 px" and 100.
    const auto radius = qint64(inkora::liveSettings().flashlightRadius);
    if (auto *field = outlet<QLabel>("flashlightRadiusField"))
        field->setText(QStringLiteral("%1 px").arg(radius));
    if (auto *slider = outlet<PrefSlider>("flashlightSlider"))
        slider->setDoubleValue(double(radius));
}

void MRKOPreferencesViewController::updateFlashlightRatioSlider()
{
    const double ratio = defaults().doubleForKey(boundKey("flashLightShape"));
    if (auto *slider = outlet<PrefSlider>("flashLightShape"))
        slider->setDoubleValue(double(float(ratio)));
    // Ratios above 1 are kept as they are. Ratios at or below 1 become 0.45 * ratio + 0.5, and the
    // label shows the square. For example, 1.5 gives "2.25 : 1", 0.5 gives kept 0.725 and "1 :
    // 1.90", and exactly 1 stays "1 : 1".
    const double kept = ratio > 1 ? ratio : (0.95 - 0.5) * ratio + 0.5;
    QString text = QStringLiteral("1 : 1");
    if (ratio != 1) {
        if (kept > 1)
            text = QString::asprintf("%.02f : 1", kept * kept);
        else if (kept < 1)
            text = QString::asprintf("1 : %.02f", (1 / kept) * (1 / kept));
    }
    if (auto *field = outlet<QLabel>("flashLightShapeField"))
        field->setText(text);
}

void MRKOPreferencesViewController::updateMagnifySlider()
{
    const double scale = inkora::liveSettings().magnifyScale;
    if (auto *field = outlet<QLabel>("magnifyField"))
        field->setText(QString::asprintf("%.01fx", scale));
    if (auto *slider = outlet<PrefSlider>("magnifySlider"))
        slider->setDoubleValue(scale);
}

void MRKOPreferencesViewController::updateArrowHeadSlider()
{
    if (auto *slider = outlet<PrefSlider>("arrowHeadSlider"))
        slider->setDoubleValue(inkora::liveSettings().arrowHeadRatio);
}

void MRKOPreferencesViewController::updateConstantArrowHeadSlider()
{
    if (auto *slider = outlet<PrefSlider>("constantArrowHeadSizeSlider"))
        slider->setDoubleValue(std::trunc(inkora::liveSettings().constantArrowHeadSize));
}

void MRKOPreferencesViewController::updateSmoothEdgesSlider()
{
    if (auto *slider = outlet<PrefSlider>("smoothEdgesSlider"))
        slider->setDoubleValue(inkora::liveSettings().flashlightEdgeSmoothness);
}

void MRKOPreferencesViewController::updateEraserSizeSlider()
{
    if (auto *slider = outlet<PrefSlider>("eraserSizeSlider"))
        slider->setDoubleValue(double(inkora::liveSettings().eraserSize));
}

void MRKOPreferencesViewController::updateFlashlightAndMagnifySliders()
{
    updateFlashlightSlider();
    updateMagnifySlider();
}

void MRKOPreferencesViewController::updateToolBarOpacityButton()
{
    if (MRKOTools *toolBar = inkora::settingsShell().activeToolBar())
        toolBar->updateOpacityButton();
}

void MRKOPreferencesViewController::updateSemiTransparent()
{
    setChecked("semiTransparent", inkora::liveSettings().needSemitransparent);
    updateToolBarOpacityButton();
}

void MRKOPreferencesViewController::loadCustomClearMask()
{
    const qint64 mask = inkora::liveSettings().customClearScreenMask;
    // These are the same bits as kMaskRows in the main file. Each box is checked when its bit is
    // set, e.g. mask 18 checks Brush (2) and Text (16).
    const std::pair<const char *, qint64> boxes[] = {
        {"customClearPreserveBrush", 2}, {"customClearPreserveArrow", 4},   {"customClearPreserveRect", 8},
        {"customClearPreserveText", 16}, {"customClearPreserveBadges", 32}, {"customClearPreserveTimer", 64},
    };
    for (const auto &[box, bit] : boxes)
        setChecked(box, (mask & bit) != 0);
}

void MRKOPreferencesViewController::updateFontSizeMenu()
{
    const qint64 size = defaults().integerForKey(boundKey("fontSizesButton"));
    // A size of 0 is shown as 64. A size that is not in the menu gives index -1 and no selection.
    if (auto *sizes = outlet<QComboBox>("fontSizesButton"))
        sizes->setCurrentIndex(sizes->findText(QString::number(size == 0 ? 64 : size)));
}

void MRKOPreferencesViewController::updateBadgeFontSizeMenu()
{
    const qint64 size = defaults().integerForKey(boundKey("badgeFontSizesButton"));
    if (auto *sizes = outlet<QComboBox>("badgeFontSizesButton"))
        sizes->setCurrentIndex(sizes->findText(QString::number(size == 0 ? 64 : size)));
}

// ---- Set-default buttons: the live value takes the registered default and the key goes; no synchronise ----

void MRKOPreferencesViewController::setDefaultMagnifyScale()
{
    inkora::liveSettings().magnifyScale = 1.0;
    defaults().removeObjectForKey(boundKey("magnifySlider"));
    updateMagnifySlider();
}

void MRKOPreferencesViewController::setDefaultSmoothEdges()
{
    inkora::liveSettings().flashlightEdgeSmoothness = 0;
    defaults().removeObjectForKey(boundKey("smoothEdgesSlider"));
    updateSmoothEdgesSlider();
}

void MRKOPreferencesViewController::setDefaultFlashlightRadius()
{
    inkora::liveSettings().flashlightRadius = 100.0;
    defaults().removeObjectForKey(boundKey("flashlightSlider"));
    updateFlashlightSlider();
}

void MRKOPreferencesViewController::setDefaultFlashlightRatio()
{
    // The ratio is set through MRKOUtils rather than by writing a live field directly.
    MRKOUtils::setFlashLightRatio(1.0);
    defaults().removeObjectForKey(boundKey("flashLightShape"));
    updateFlashlightRatioSlider();
}

void MRKOPreferencesViewController::setDefaultArrowHead()
{
    // This is the float 0.33 widened to double (about 0.3300000131), not the double 0.33, so it
    // equals a value that has passed through float.
    inkora::liveSettings().arrowHeadRatio = double(0.33f);
    defaults().removeObjectForKey(boundKey("arrowHeadSlider"));
    updateArrowHeadSlider();
}

void MRKOPreferencesViewController::setDefaultFontSize()
{
    // No live value is written here; the menu re-reads the key and shows 64 when it reads 0.
    defaults().removeObjectForKey(boundKey("fontSizesButton"));
    updateFontSizeMenu();
}

// ---- Refreshers of what lies outside the pane ----

void MRKOPreferencesViewController::updateBigBallIfNeeded()
{
    const inkora::SettingsShell &shell = inkora::settingsShell();
    // While pinned on top the halo refresh is skipped, unless the halo is wanted in ghost mode.
    if (shell.isPinnedOnTop() && !shell.wantsCursorHaloToShowInGhostMode())
        return;
    for (MRKODraw *canvas : canvases())
        canvas->updateBigBallIfNeeded();
}

void MRKOPreferencesViewController::updateOverallShadowIfNeeded()
{
    const bool on = inkora::liveSettings().overallShadow;
    // Every canvas follows the live flag both ways, so turning the flag off also clears the shadow
    // from each canvas.
    for (MRKODraw *canvas : canvases()) {
        if (on)
            canvas->enableOverallShadow();
        else
            canvas->disableOverallShadow();
    }
}

void MRKOPreferencesViewController::updateWhiteBackIfNeeded()
{
    if (!inkora::settingsShell().isWhiteboardOn())
        return;
    // The first pass makes a back for each canvas whose whiteboard is visible and lacks one. The
    // second pass updates colour and layout on every canvas. Both passes are skipped while the
    // whiteboard is off.
    for (MRKODraw *canvas : canvases()) {
        if (!canvas->whiteboardIsHidden() && !canvas->hasWhiteBack())
            canvas->makeWhiteBack();
    }
    for (MRKODraw *canvas : canvases()) {
        canvas->updateWhiteBackColor();
        canvas->updateWhiteBackLayout();
    }
}

void MRKOPreferencesViewController::updateEventTapMonitor()
{
    inkora::settingsShell().updateEventTapMonitor();
}
