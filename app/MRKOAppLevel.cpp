/*
 * Keeps the overlay windows' level in one process-wide instance backed by the "InkoraWindowLevel"
 * setting. setLevel stores a new value, moves every controller's window when the active one is
 * elsewhere, and restacks the windows kept above the overlays.
 */
#include "app/MRKOAppLevel.h"

#include "app/AppDelegate.h"
#include "canvas/MRKOWindow.h"
#include "canvas/MRKOWindowController.h"
#include "foundation/InkoraLog.h"
#include "foundation/MRKOUtils.h"
#include "platform/Defaults.h"
#include "platform/WindowStack.h"

namespace {
const QString kLevelKey = QStringLiteral("InkoraWindowLevel");
}

MRKOAppLevel &MRKOAppLevel::appLevel()
{
    static MRKOAppLevel level;
    return level;
}

void MRKOAppLevel::keepAbove(QWidget &window, int offset)
{
    // The lambda reads the level at each restack, so the offset follows later setLevel calls.
    platform::WindowStack::shared().setLevel(window, [offset] { return appLevel().level() + offset; });
}

void MRKOAppLevel::setLevel(int level)
{
    // An unchanged level stores, moves and restacks nothing.
    if (level == m_level)
        return;
    m_level = level;
    saveLevel();
    updateLevelForAllWindowsIfNeeded();
    // The windows kept above the overlays move with them, shown overlays or not.
    platform::WindowStack::shared().restack();
}

void MRKOAppLevel::updateLevel()
{
    m_level = int(qint32(MRKOUtils::userDefaults().integerForKey(kLevelKey)));
    validateLevel();
}

void MRKOAppLevel::saveLevel()
{
    // A negative level becomes 29 before it is stored: setLevel(-3) saves and keeps 29.
    validateLevel();
    MRKOUtils::userDefaults().setInteger(m_level, kLevelKey);
}

void MRKOAppLevel::validateLevel()
{
    if (m_level < 0)
        m_level = kDefaultLevel;
}

void MRKOAppLevel::resetLevel()
{
    m_level = kDefaultLevel;
    MRKOUtils::userDefaults().removeObjectForKey(kLevelKey);
}

void MRKOAppLevel::moveWindows()
{
    if (AppDelegate *delegate = AppDelegate::shared()) {
        for (MRKOWindowController *controller : delegate->windowControllersArray())
            controller->window()->setLevel(m_level);
    }
}

void MRKOAppLevel::updateLevelForAllWindowsIfNeeded()
{
    AppDelegate *delegate = AppDelegate::shared();
    const MRKOWindowController *first = delegate ? delegate->activeWindowController() : nullptr;
    // Only the active controller's window is compared. With no active controller, nothing moves.
    if (!first || first->window()->level() == m_level)
        return;
    qCInfo(lcApp).noquote() << QStringLiteral("Set new Window Level %1").arg(m_level);
    moveWindows();
}
