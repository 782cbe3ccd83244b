/*
 * Forwards the registry's free functions to the default shortcut monitor and to the single-key
 * action controller, so callers in ShortcutRegistry reach both without naming them.
 */
#include "foundation/ShortcutRegistry.h"

#include "foundation/KQShortCut.h"
#include "shortcuts/KQShortCutMonitor.h"
#include "shortcuts/MRKOSingleKeyActionController.h"

namespace ShortcutRegistry {

std::shared_ptr<KQShortCut> bindShortCut(const std::shared_ptr<KQShortCut> &shortCut)
{
    return KQShortCutMonitor::defaultMonitor().bindShortCut(shortCut);
}

void bindShortCutsForTypingIfNeeded()
{
    KQShortCutMonitor::defaultMonitor().bindShortCutsForTypingIfNeeded();
}

void unbindShortCutsForTypingIfNeeded()
{
    KQShortCutMonitor::defaultMonitor().unbindShortCutsForTypingIfNeeded();
}

quint16 keyCodeOfSingleKeyAction(quint64 action)
{
    return MRKOSingleKeyActionController::keyCodeOfAction(action);
}

} // namespace ShortcutRegistry
