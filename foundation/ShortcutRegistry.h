#pragma once

#include <QtGlobal>

#include <memory>

class KQShortCut;

/// What the utilities need of the shortcut registry and of the single-key actions, which live above them: the
/// shortcuts folder answers these.
namespace ShortcutRegistry {

/// Hands the shortcut to the registry, which takes its hot key: the shortcut as bound, null when it was refused.
std::shared_ptr<KQShortCut> bindShortCut(const std::shared_ptr<KQShortCut> &shortCut);
/// Frees or takes back the shortcuts that typing text needs, while a text field has the keyboard.
void bindShortCutsForTypingIfNeeded();
void unbindShortCutsForTypingIfNeeded();
/// The key that the single-key actions give the action; kNoKeyCode when none has it.
[[nodiscard]] quint16 keyCodeOfSingleKeyAction(quint64 action);

} // namespace ShortcutRegistry
