/*
 * Gathers, writes, applies and resets the Preferences settings as a whole, and refreshes what
 * depends on them outside the pane. The keys come from the fixed table plus a pair for each canvas
 * alive at the call, so collecting, removing and applying all work on the same set. Applying a
 * preset checks all of it first, sends its shortcuts to the shortcuts controller, clears the
 * listed keys, and writes each known key in its stored kind. It then has the shell reread, reloads
 * the controls and runs updateExtras before a single flush. Restoring defaults takes the same path
 * without the writes.
 */
#include "settings/WholeSettings.h"

#include "canvas/CanvasSnapshots.h"
#include "canvas/MRKODraw.h"
#include "canvas/MRKOWindowController.h"
#include "canvas/Overlay.h"
#include "canvas/PointerBall.h"
#include "canvas/Whiteboard.h"
#include "foundation/InkoraLog.h"
#include "foundation/LiveSettings.h"
#include "foundation/MRKOUtils.h"
#include "platform/Defaults.h"
#include "platform/PropertyList.h"
#include "settings/MRKOPreferencesViewController.h"
#include "settings/MRKOSettingsKeys.h"
#include "settings/PreferenceControls.h"
#include "settings/SettingsPresetCheck.h"
#include "settings/SettingsShell.h"
#include "shortcuts/MRKOShortcutsViewController.h"
#include "shortcuts/ShortcutPreset.h"

#include <algorithm>
#include <cmath>

namespace {

const QString kShortcutsPresetKey = QStringLiteral("ShortcutsPresetDict");

platform::Defaults &defaults()
{
    return MRKOUtils::userDefaults();
}

// Built anew at each call, so canvases added later are included. A controller without a draw view
// contributes nothing.
std::vector<MRKODraw *> canvases()
{
    std::vector<MRKODraw *> result;
    for (MRKOWindowController *controller : inkora::overlay().windowControllersArray()) {
        if (controller->drawView())
            result.push_back(controller->drawView());
    }
    return result;
}

/// A checked preset value in the kind its key is stored in: old-style files give numbers as decimal texts, and an
/// integer key never takes a real.
QVariant valueOfKind(const inkora::SettingsKeyRow &row, const QVariant &value)
{
    if (row.kind == inkora::SettingKind::ColourString || row.kind == inkora::SettingKind::FontName)
        return value;
    // Every numeric kind already passed presetNumber during the check, so the 0 fallback is not
    // reached for an accepted preset.
    const double number = inkora::presetNumber(value).value_or(0.0);
    if (inkora::isRealKind(row.kind))
        return number;
    // Any nonzero number is true, so 0.5 becomes true.
    if (row.kind == inkora::SettingKind::Bool)
        return number != 0;
    // The double 9223372036854775807.0 rounds to 2^63, which overflows qint64. Clamping to 2^63 −
    // 1024, the largest double below it, keeps the conversion in range. For example, 1e30 becomes
    // 9223372036854774784, and −3.9 truncates to −3.
    constexpr double kLimit = 9223372036854775807.0;
    return qint64(std::trunc(std::clamp(number, -kLimit, kLimit - 1024.0)));
}

// Logs the refusal once and returns true only when there is none.
bool presetIsAcceptable(const QVariantMap &preset, int loadType)
{
    const QString refusal = inkora::settingsPresetRefusal(preset, loadType);
    if (!refusal.isEmpty())
        qCWarning(lcSettings).noquote()
            << QStringLiteral("applySettingsWithPresetLoadType: %1; the preset is refused and nothing changes")
                   .arg(refusal);
    return refusal.isEmpty();
}

} // namespace

namespace inkora {

WholeSettings::WholeSettings(PreferenceControls &controls) : m_controls(controls) {}

WholeSettings::~WholeSettings() = default;

// ---- Settings as a whole ----

QStringList WholeSettings::settingsKeys()
{
    std::vector<qint64> indexes;
    for (const MRKODraw *canvas : canvases())
        indexes.push_back(canvas->index());
    return settingsKeysForCanvasIndexes(indexes);
}

void WholeSettings::removeSettingsObjectsFromUserDefaults()
{
    for (const QString &key : settingsKeys())
        defaults().removeObjectForKey(key);
}

std::optional<QByteArray> WholeSettings::collectAllPreferences()
{
    QVariantMap preset;
    for (const QString &key : settingsKeys()) {
        // Only keys with a stored value go into the preset. A missing key falls back to its
        // default when the preset is loaded, because applying clears every listed key first.
        const QVariant value = defaults().objectForKey(key);
        if (value.isValid())
            preset.insert(key, value);
    }
    // The shortcuts of the active tool bar's pane; none while no overlay is shown.
    if (inkora::overlay().activeToolBar())
        preset.insert(kShortcutsPresetKey, MRKOShortcutsViewController::sharedController().shortcutsPresetDict());
    // Returns nothing when the dictionary cannot be written as a binary property list.
    return platform::PropertyList::toBinary(preset);
}

bool WholeSettings::applySettingsWithPresetLoadType(const QVariant &preset, int loadType)
{
    // A null or invalid preset is refused silently.
    if (!preset.isValid() || preset.isNull())
        return false;
    if (preset.typeId() != QMetaType::QVariantMap) {
        qCWarning(lcSettings).noquote() << QStringLiteral("applySettingsWithPresetLoadType: the preset is %1, not a "
                                                          "dictionary; the preset is refused and nothing changes")
                                               .arg(describePresetValue(preset));
        return false;
    }
    QVariantMap settings = preset.toMap();
    // An empty dictionary is refused before anything is cleared.
    if (settings.isEmpty())
        return false;
    // The whole check runs before any change, so a refused preset leaves every setting as it was.
    if (!presetIsAcceptable(settings, loadType))
        return false;

    const auto shortcuts = settings.constFind(kShortcutsPresetKey);
    if (shortcuts != settings.constEnd()) {
        // Shortcuts are applied before the settings. A shortcuts-only load returns here without
        // touching the stored settings.
        if (loadType == MRKOPresetLoadTypeSettingsAndShortcuts || loadType == MRKOPresetLoadTypeShortcuts) {
            MRKOShortcutsViewController::sharedController().applyShortcutsFromPreset(*shortcuts,
                                                                                     MRKOShortcutPresetLoadTypeFull);
            settings.remove(kShortcutsPresetKey);
            if (loadType == MRKOPresetLoadTypeShortcuts)
                return true;
        } else {
            // The shortcuts entry is dropped so the settings loop never writes it.
            settings.remove(kShortcutsPresetKey);
        }
    }
    // Clearing first returns keys that are absent from the preset to their defaults instead of
    // keeping their current values.
    removeSettingsObjectsFromUserDefaults();
    for (auto it = settings.constBegin(); it != settings.constEnd(); ++it) {
        // A preset comes from outside: it sets what the pane sets, never the remote's pairing, the shortcuts (a
        // shortcut preset carries those) or anything else kept in the settings file.
        const SettingsKeyRow *row = presetKeyRow(it.key());
        if (!row) {
            qCWarning(lcSettings).noquote()
                << QStringLiteral("applySettingsWithPresetLoadType: \"%1\" is no setting of the pane; left out")
                       .arg(it.key().left(80));
            continue;
        }
        // The value is stored in its key's kind, for example a decimal text becomes a number.
        defaults().setObject(valueOfKind(*row, it.value()), it.key());
    }
    // The shell rereads first, so the live copies are current before the controls and the extras
    // read them.
    settingsShell().updateAllSettings();
    m_controls.reloadAllPreferences();
    updateExtras();
    // The file takes the whole preset in one write.
    (void)defaults().flush();
    return true;
}

void WholeSettings::restoreDefaults()
{
    removeSettingsObjectsFromUserDefaults();
    // Unlike applying, restoring synchronises the defaults before rereading.
    defaults().synchronize();
    settingsShell().updateAllSettings();
    m_controls.reloadAllPreferences();
    updateExtras();
}

void WholeSettings::updateExtras()
{
    for (MRKODraw *canvas : canvases())
        canvas->whiteboard().updateWhiteboardSettings();
    updateBigBallIfNeeded();
    updateEventTapMonitor();
    updateWhiteBackIfNeeded();
    updateOverallShadowIfNeeded();
    m_controls.updateWhiteBoardCustomColor();
    SettingsShell &shell = settingsShell();
    shell.updateGreenForCurrentPhase();
    shell.updateProxyDocIfNeeded();
    shell.updateLevelForAllWindowsIfNeeded();
    PreferenceControls::updateToolBarOpacityButton();
}

// ---- Refreshers of what lies outside the pane ----

void WholeSettings::updateBigBallIfNeeded()
{
    const SettingsShell &shell = settingsShell();
    // While the overlay is pinned on top, halos are refreshed only if the shell asks for them.
    // Without a shell the answer is false, so nothing is refreshed while pinned.
    if (inkora::overlay().isPinnedOnTop() && !shell.wantsCursorHaloToShowInGhostMode())
        return;
    for (MRKODraw *canvas : canvases())
        canvas->pointerBall().updateBigBallIfNeeded();
}

void WholeSettings::updateOverallShadowIfNeeded()
{
    // The flag is read once and applied to every canvas.
    const bool on = liveSettings().overallShadow;
    for (MRKODraw *canvas : canvases()) {
        if (on)
            canvas->snapshots().enableOverallShadow();
        else
            canvas->snapshots().disableOverallShadow();
    }
}

void WholeSettings::updateWhiteBackIfNeeded()
{
    // Nothing happens while the whiteboard is off.
    if (!inkora::overlay().isWhiteboardOn())
        return;
    // The first pass creates missing white backs for visible whiteboards only. The second pass
    // updates the colour and layout on every canvas.
    for (MRKODraw *canvas : canvases()) {
        if (!canvas->whiteboard().whiteboardIsHidden() && !canvas->whiteboard().hasWhiteBack())
            canvas->whiteboard().makeWhiteBack();
    }
    for (MRKODraw *canvas : canvases()) {
        canvas->whiteboard().updateWhiteBackColor();
        canvas->whiteboard().updateWhiteBackLayout();
    }
}

void WholeSettings::updateEventTapMonitor()
{
    // Without a handed-over shell this does nothing.
    settingsShell().updateEventTapMonitor();
}

} // namespace inkora
