#include "settings/MRKOSettingsKeys.h"

#include "app/AppDelegate.h"
#include "app/MRKOAppLevel.h"
#include "app/MRKOGreenStatusImageView.h"
#include "app/MRKORecentTools.h"
#include "foundation/MRKOUtils.h"
#include "objects/MRKOTextBadgeController.h"
#include "platform/Defaults.h"
#include "tools/MRKOToolColor.h"

#include <QRegularExpression>

namespace inkora {
namespace {

template <auto Update> void onDelegate()
{
    if (AppDelegate *delegate = AppDelegate::shared())
        (delegate->*Update)();
}

void notificationsFromStore(const SettingRow &row)
{
    if (AppDelegate *delegate = AppDelegate::shared())
        delegate->setNotifications(MRKOUtils::userDefaults().integerForKey(settingKey(row)));
}

void runFollowUp(const SettingRow &row)
{
    using enum SettingFollowUp;
    switch (row.followUp) {
    case None:
        break;
    case PenPressure:
        onDelegate<&AppDelegate::updatePenPressure>();
        break;
    case MouseRate:
        onDelegate<&AppDelegate::updateLimitMouseFPS>();
        break;
    case FlashlightRatio:
        onDelegate<&AppDelegate::updateFlashlightRatio>();
        break;
    case Notifications:
        notificationsFromStore(row);
        break;
    case ClearScreenWhenHides:
        onDelegate<&AppDelegate::updateClearScreenWhenHides>();
        break;
    case KeepTouchBar:
        onDelegate<&AppDelegate::updateKeepTouchBar>();
        break;
    case KeepTouchBarWithToolbar:
        onDelegate<&AppDelegate::updateKeepTouchBarWithToolbar>();
        break;
    case FlashlightByShift:
        onDelegate<&AppDelegate::updateFlashlightByShift>();
        break;
    case UseToolTips:
        onDelegate<&AppDelegate::updateUseToolTips>();
        break;
    case HighlightClicksGhostMode:
        onDelegate<&AppDelegate::updateHighlightClicksGhostMode>();
        break;
    case SaveBeforeQuit:
        onDelegate<&AppDelegate::updateSaveBeforeQuit>();
        break;
    case SimulateArrowKeys:
        onDelegate<&AppDelegate::updateSimulateArrowKeys>();
        break;
    case ForwardUnusedKeys:
        onDelegate<&AppDelegate::updateForwardUnusedKeys>();
        break;
    case WholeScreenToClipboard:
        onDelegate<&AppDelegate::updateWholeScreenToClipboard>();
        break;
    case ZoomByZKey:
        onDelegate<&AppDelegate::updateZoomByZKey>();
        break;
    case PlayKeyboardSounds:
        onDelegate<&AppDelegate::updatePlayKeyboardSounds>();
        break;
    case PlayMouseSounds:
        onDelegate<&AppDelegate::updatePlayMouseSounds>();
        break;
    case SnapshotExportFormat:
        onDelegate<&AppDelegate::updateSnapshotExportFormat>();
        break;
    case SnapshotMultiExportFormat:
        onDelegate<&AppDelegate::updateSnapshotMultiExportFormat>();
        break;
    case ShowSnapshotNotification:
        onDelegate<&AppDelegate::updateShowSnapshotNotification>();
        break;
    case CleanUpRecentlyDeletedOnQuit:
        onDelegate<&AppDelegate::updateCleanUpRecentlyDeletedOnQuit>();
        break;
    case ResetBadgeCountWhenClearCanvas:
        onDelegate<&AppDelegate::updateResetBadgeCountWhenClearCanvas>();
        break;
    case ResetBadgeCountWhenAppHides:
        onDelegate<&AppDelegate::updateResetBadgeCountWhenAppHides>();
        break;
    case QuickGhostModeWithWhiteBoard:
        onDelegate<&AppDelegate::updateQuickGhostModeWithWhiteBoard>();
        break;
    case RecentTools:
        MRKORecentTools::updateWantsRecentTools();
        break;
    case GreenStatus:
        MRKOGreenStatusImageView::updateWantsGreenStatus();
        MRKOGreenStatusImageView::updateGreenForCurrentPhase();
        break;
    case AppLevel:
        MRKOAppLevel::appLevel().updateLevel();
        break;
    case ToolColorFormat:
        MRKOToolColor::toolColor().updateToolColorFormat();
        break;
    case BadgeNumeralFormat:
        MRKOTextBadgeController::textBadgeController().updateNumeralFormat();
        break;
    }
}

} // namespace

std::span<const SettingsKeyRow> settingsKeyTable()
{
    return listedSettings();
}

const SettingsKeyRow *settingsKeyRow(const QString &key)
{
    const SettingRow *row = settingRow(key);
    return row && row->listed ? row : nullptr;
}

const SettingsKeyRow *presetKeyRow(const QString &key)
{
    if (const SettingsKeyRow *row = settingsKeyRow(key))
        return row;
    static const SettingsKeyRow kLayout{"wb_%ld", SettingKind::Integer, std::nullopt, true, nullptr, {}};
    static const SettingsKeyRow kHidden{"wbHidden_%ld", SettingKind::Bool, std::nullopt, true, nullptr, {}};
    static const QRegularExpression kWhiteboard(QStringLiteral("^wb(Hidden)?_(0|[1-9][0-9]{0,8})$"));
    const QRegularExpressionMatch match = kWhiteboard.match(key);
    if (!match.hasMatch())
        return nullptr;
    return match.capturedLength(1) > 0 ? &kHidden : &kLayout;
}

void runSettingUpdate(const SettingRow &row)
{
    // A plain live copy is the delegate's update method, which runs only while there is a delegate.
    if (row.followUp == SettingFollowUp::None && row.live.read != LiveRead::None && AppDelegate::shared())
        copySettingToLive(row, MRKOUtils::userDefaults(), liveSettings());
    runFollowUp(row);
}

QStringList settingsKeysForCanvasIndexes(std::span<const qint64> indexes)
{
    QStringList keys;
    keys.reserve(qsizetype(listedSettings().size() + 2 * indexes.size()));
    for (const SettingsKeyRow &row : listedSettings())
        keys.append(settingKey(row));
    for (const qint64 index : indexes) {
        keys.append(QStringLiteral("wb_%1").arg(index));
        keys.append(QStringLiteral("wbHidden_%1").arg(index));
    }
    return keys;
}

} // namespace inkora
