/*
 * Builds a six-key preset from what the Shortcuts pane shows and applies a checked preset back to
 * that pane. shortcutsPresetDict reads each field, slot chooser, badge, swatch and the Fn box, and
 * collectShortcutPresetData writes the result as a binary property list. applyShortcutsFromPreset
 * checks the whole preset first. By load type, it then passes the shortcuts to applyShortcuts and
 * the other options to applyOtherOptions. Finally it refreshes the slot menus and flushes the
 * defaults once.
 */
#include "shortcuts/ShortcutsPanePresets.h"

#include "foundation/InkoraLog.h"
#include "foundation/KQShortCut.h"
#include "foundation/MRKOUtils.h"
#include "foundation/NSColor+OnOffColor.h"
#include "platform/Defaults.h"
#include "platform/PropertyList.h"
#include "shortcuts/KQShortCutMonitor.h"
#include "shortcuts/KQTextField.h"
#include "shortcuts/MRKOActionPopupButton.h"
#include "shortcuts/MRKOShortcutsViewController.h"
#include "shortcuts/MRKOTextBadgeShortcutSegControl.h"
#include "shortcuts/ShortcutPreset.h"
#include "shortcuts/ShortcutsShell.h"
#include "tools/MRKOColorSegmentedControl.h"

#include <QCheckBox>

namespace inkora {

ShortcutsPanePresets::ShortcutsPanePresets(MRKOShortcutsViewController &pane) : m_pane(pane) {}

ShortcutsPanePresets::~ShortcutsPanePresets() = default;

QVariantMap ShortcutsPanePresets::shortcutsPresetDict()
{
    // The pane is loaded first, so its field and control lists are filled before they are read.
    m_pane.loadShortcutsViewIfNeeded();
    QVariantMap shortcuts;
    // Fields without a live shortcut are left out; entries are keyed by identifier, the key that
    // applyShortcuts later looks up.
    for (const KQTextField *field : m_pane.shortcutsTextFields()) {
        if (const auto live = field->shortCut())
            shortcuts.insert(field->identifier(), live->shortcutObjectStringValue());
    }
    QVariantList actions;
    for (const MRKOActionPopupButton *chooser : m_pane.actionSlots())
        actions.append(qint64(chooser->extraAction()));
    QVariantList badges;
    for (const MRKOTextBadgeShortcutSegControl *badge : m_pane.badgeSegControls())
        badges.append(badge->string().isNull() ? QString(QLatin1String("")) : badge->string());
    QVariantList swatches;
    for (const MRKOColorSegmentedControl *swatch : m_pane.colorSegControls())
        swatches.append(swatch->color().isValid() ? OnOffColor::srgbColorStringValue(swatch->color())
                                                  : QString(QLatin1String("")));
    // A missing box counts as unchecked and is written as 0.
    const QCheckBox *fn = m_pane.allowFnInGhostModeButton();
    return {
        {kPresetAppVersion, MRKOUtils::appVersion()},
        {kPresetShortcuts, shortcuts},
        {kPresetSingleKeyActions, actions},
        {kPresetCustomTextBadges, badges},
        {kPresetCustomColorSwatches, swatches},
        {kPresetUseFnShortcutsInGhostMode, qint64(fn && fn->isChecked() ? 1 : 0)},
    };
}

std::optional<QByteArray> ShortcutsPanePresets::collectShortcutPresetData()
{
    return platform::PropertyList::toBinary(shortcutsPresetDict());
}

void ShortcutsPanePresets::applyShortcutsFromPreset(const QVariant &preset, int loadType)
{
    QString refusal;
    // The preset is checked before anything changes, so a refused preset leaves every control as
    // it was.
    const std::optional<QVariantMap> checked = checkedShortcutPreset(preset, &refusal);
    if (!checked) {
        // An empty refusal means the root was no dictionary or was empty, not that a key held the
        // wrong kind.
        if (refusal.isEmpty())
            qCWarning(lcShortcuts) << "applyShortcutsFromPreset: Preset has no content";
        else
            qCWarning(lcShortcuts).noquote()
                << QStringLiteral("applyShortcutsFromPreset: %1; the preset is refused and nothing changes")
                       .arg(refusal);
        return;
    }
    m_pane.loadShortcutsViewIfNeeded();
    // Full applies both parts, and each of the other two load types applies its own part only. Any
    // other value applies nothing but still reaches the menu refresh below.
    if (loadType == MRKOShortcutPresetLoadTypeFull || loadType == MRKOShortcutPresetLoadTypeShortcuts)
        applyShortcuts(checked->value(kPresetShortcuts).toMap());
    if (loadType == MRKOShortcutPresetLoadTypeFull || loadType == MRKOShortcutPresetLoadTypeOtherOptions)
        applyOtherOptions(*checked);
    m_pane.updateActionSlotsMenu();
    // Each control stores its own value; the file takes them all in one write.
    (void)MRKOUtils::userDefaults().flush();
}

void ShortcutsPanePresets::applyShortcuts(const QVariantMap &shortcuts)
{
    // Returning before the unbinding keeps the current bindings when the preset lists no
    // shortcuts.
    if (shortcuts.isEmpty())
        return;
    // All are unbound before any is loaded, and bound again once all are, as Restore Defaults does.
    ShortcutsShell &shell = shortcutsShell();
    shell.unregisterCommonShortCuts();
    shell.unregisterApplicationShortCuts();
    KQShortCutMonitor::defaultMonitor().forceRemoveAllShortcuts();
    for (auto it = shortcuts.constBegin(); it != shortcuts.constEnd(); ++it) {
        KQTextField *field = m_pane.fieldWithIdentifier(it.key());
        // Only fields that already hold a shortcut take the text, and an identifier with no field
        // is skipped. The loop loads without binding, and the register calls that follow bind
        // everything again.
        if (field && field->shortCut())
            field->forceLoadShortcutNoBindWithString(it.value().toString());
    }
    shell.registerCommonShortCuts();
    shell.registerApplicationShortCuts();
    for (KQTextField *field : m_pane.shortcutsTextFields())
        field->setNormalColor();
}

void ShortcutsPanePresets::applyOtherOptions(const QVariantMap &preset)
{
    const QList<MRKOActionPopupButton *> &choosers = m_pane.actionSlots();
    const QVariantList actions = preset.value(kPresetSingleKeyActions).toList();
    // Entries pair with choosers by index up to the shorter list, so with 5 actions and 4 choosers
    // the fifth action is dropped.
    for (int i = 0; i < actions.size() && i < choosers.size(); ++i) {
        MRKOActionPopupButton *chooser = choosers[i];
        const qint64 action = actions[i].toLongLong();
        // A negative action, including kNoSuchAction, skips the lookup. An action that no chooser
        // item carries also gives -1. Both are logged, and that slot keeps its current action.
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
    const QList<MRKOTextBadgeShortcutSegControl *> &badgeControls = m_pane.badgeSegControls();
    const QVariantList badges = preset.value(kPresetCustomTextBadges).toList();
    // Paired by index like the actions; an empty text is still applied to its badge.
    for (int i = 0; i < badges.size() && i < badgeControls.size(); ++i)
        badgeControls[i]->applyAdjustmentWithString(badges[i].toString());
    const QList<MRKOColorSegmentedControl *> &swatchControls = m_pane.colorSegControls();
    const QVariantList swatches = preset.value(kPresetCustomColorSwatches).toList();
    for (int i = 0; i < swatches.size() && i < swatchControls.size(); ++i)
        swatchControls[i]->applyAdjustmentWithString(swatches[i].toString());
    // The Fn choice changes only when the preset has the key and the pane has the box; any nonzero
    // value, such as -1, checks the box.
    if (const auto fn = preset.constFind(kPresetUseFnShortcutsInGhostMode); fn != preset.constEnd()) {
        if (QCheckBox *box = m_pane.allowFnInGhostModeButton()) {
            box->setChecked(fn->toLongLong() != 0);
            m_pane.allowFnInGhostMode();
        }
    }
}

} // namespace inkora
