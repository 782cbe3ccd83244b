/*
 * Turns the shortcuts pane into a preset dictionary and back. shortcutsPresetDict gathers the live
 * shortcut strings keyed by field identifier, the single-key action numbers, the badge texts, the
 * swatch colour strings and the ghost-mode box, and collectShortcutPresetData turns that
 * dictionary into a binary property list. applyShortcutsFromPreset first has checkedShortcutPreset
 * accept the preset. It then loads the shortcuts, the other options or both, as the load type
 * asks, rebuilds the slot menus and flushes user defaults once.
 */
#include "foundation/InkoraLog.h"
#include "foundation/MRKOUtils.h"
#include "foundation/NSColor+OnOffColor.h"
#include "platform/Defaults.h"
#include "platform/PropertyList.h"
#include "shortcuts/KQShortCut.h"
#include "shortcuts/KQShortCutMonitor.h"
#include "shortcuts/KQTextField.h"
#include "shortcuts/MRKOActionPopupButton.h"
#include "shortcuts/MRKOShortcutsViewController.h"
#include "shortcuts/MRKOTextBadgeShortcutSegControl.h"
#include "shortcuts/ShortcutPreset.h"
#include "shortcuts/ShortcutsShell.h"
#include "tools/MRKOColorSegmentedControl.h"

#include <QCheckBox>

using namespace inkora;

// Building the view first gives the lists controls to read. Empty strings take the place of a null
// badge text or an invalid colour, so that entry i of each array still belongs to control i;
// applyOtherOptions pairs them by that index.
QVariantMap MRKOShortcutsViewController::shortcutsPresetDict()
{
    loadShortcutsViewIfNeeded();
    QVariantMap shortcuts;
    for (const KQTextField *field : std::as_const(m_shortcutFields)) {
        // A field with no live shortcut is left out, so loading this preset later leaves that
        // field as it is.
        if (const auto live = field->shortCut())
            shortcuts.insert(field->identifier(), live->shortcutObjectStringValue());
    }
    QVariantList actions;
    for (const MRKOActionPopupButton *chooser : std::as_const(m_actionSlots))
        actions.append(qint64(chooser->extraAction()));
    QVariantList badges;
    for (const MRKOTextBadgeShortcutSegControl *badge : std::as_const(m_badgeSegControls))
        badges.append(badge->string().isNull() ? QString(QLatin1String("")) : badge->string());
    QVariantList swatches;
    for (const MRKOColorSegmentedControl *swatch : std::as_const(m_colorSegControls))
        swatches.append(swatch->color().isValid() ? OnOffColor::srgbColorStringValue(swatch->color())
                                                  : QString(QLatin1String("")));
    return {
        {kPresetAppVersion, MRKOUtils::appVersion()},
        {kPresetShortcuts, shortcuts},
        {kPresetSingleKeyActions, actions},
        {kPresetCustomTextBadges, badges},
        {kPresetCustomColorSwatches, swatches},
        {kPresetUseFnShortcutsInGhostMode,
         qint64(m_allowFnInGhostModeButton && m_allowFnInGhostModeButton->isChecked() ? 1 : 0)},
    };
}

std::optional<QByteArray> MRKOShortcutsViewController::collectShortcutPresetData()
{
    return platform::PropertyList::toBinary(shortcutsPresetDict());
}

// A refused preset returns before the view is built or any control changes. An empty refusal text
// means the check found no content rather than a named fault, and each case logs its own line.
void MRKOShortcutsViewController::applyShortcutsFromPreset(const QVariant &preset, int loadType)
{
    QString refusal;
    const std::optional<QVariantMap> checked = checkedShortcutPreset(preset, &refusal);
    if (!checked) {
        if (refusal.isEmpty())
            qCWarning(lcShortcuts) << "applyShortcutsFromPreset: Preset has no content";
        else
            qCWarning(lcShortcuts).noquote()
                << QStringLiteral("applyShortcutsFromPreset: %1; the preset is refused and nothing changes")
                       .arg(refusal);
        return;
    }
    loadShortcutsViewIfNeeded();
    // Full runs both branches. A type that matches neither branch still rebuilds the slot menus
    // and flushes.
    if (loadType == MRKOShortcutPresetLoadTypeFull || loadType == MRKOShortcutPresetLoadTypeShortcuts)
        applyShortcuts(checked->value(kPresetShortcuts).toMap());
    if (loadType == MRKOShortcutPresetLoadTypeFull || loadType == MRKOShortcutPresetLoadTypeOtherOptions)
        applyOtherOptions(*checked);
    updateActionSlotsMenu();
    // Each control stores its own value; the file takes them all in one write.
    (void)MRKOUtils::userDefaults().flush();
}

// An empty map returns before anything is unbound, so the current bindings stay. A key with no
// field, or whose field has no live shortcut, is skipped. Fields that the map does not name keep
// their value and are bound again with the rest.
void MRKOShortcutsViewController::applyShortcuts(const QVariantMap &shortcuts)
{
    if (shortcuts.isEmpty())
        return;
    // All are unbound before any is loaded, and bound again once all are, as Restore Defaults does.
    inkora::ShortcutsShell &shell = inkora::shortcutsShell();
    shell.unregisterCommonShortCuts();
    shell.unregisterApplicationShortCuts();
    KQShortCutMonitor::defaultMonitor().forceRemoveAllShortcuts();
    for (auto it = shortcuts.constBegin(); it != shortcuts.constEnd(); ++it) {
        KQTextField *field = fieldWithIdentifier(it.key());
        if (field && field->shortCut())
            field->forceLoadShortcutNoBindWithString(it.value().toString());
    }
    shell.registerCommonShortCuts();
    shell.registerApplicationShortCuts();
    for (KQTextField *field : std::as_const(m_shortcutFields))
        field->setNormalColor();
}

void MRKOShortcutsViewController::applyOtherOptions(const QVariantMap &preset)
{
    const QVariantList actions = preset.value(kPresetSingleKeyActions).toList();
    // Pairing stops at the shorter list. Surplus preset entries are ignored, and choosers past the
    // end of a short array keep their action.
    for (int i = 0; i < actions.size() && i < m_actionSlots.size(); ++i) {
        MRKOActionPopupButton *chooser = m_actionSlots[i];
        const qint64 action = actions[i].toLongLong();
        // A negative number never matches. A number that is not among the chooser's item data also
        // gets index -1, and so is logged and skipped.
        const int index = action < 0 ? -1 : chooser->findData(quint64(action));
        if (index < 0) {
            qCWarning(lcShortcuts).noquote()
                << QStringLiteral("applyShortcutsFromPreset: no single-key action %1 for %2; the key keeps its action")
                       .arg(action)
                       .arg(chooser->objectName());
            continue;
        }
        chooser->setCurrentIndex(index);
        chooser->segmentHasSeleted();
    }
    const QVariantList badges = preset.value(kPresetCustomTextBadges).toList();
    for (int i = 0; i < badges.size() && i < m_badgeSegControls.size(); ++i)
        m_badgeSegControls[i]->applyAdjustmentWithString(badges[i].toString());
    const QVariantList swatches = preset.value(kPresetCustomColorSwatches).toList();
    for (int i = 0; i < swatches.size() && i < m_colorSegControls.size(); ++i)
        m_colorSegControls[i]->applyAdjustmentWithString(swatches[i].toString());
    // A preset without this key leaves the box untouched. When the key is present, any non-zero
    // value ticks the box, and allowFnInGhostMode then stores 1 or 0 and refreshes the cached
    // setting.
    if (const auto fn = preset.constFind(kPresetUseFnShortcutsInGhostMode); fn != preset.constEnd()) {
        if (m_allowFnInGhostModeButton) {
            m_allowFnInGhostModeButton->setChecked(fn->toLongLong() != 0);
            allowFnInGhostMode();
        }
    }
}
