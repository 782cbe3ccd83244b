#pragma once

#include <QString>

#include <memory>

class KQShortCut;

namespace inkora {

/// The default shortcut of every command and the binding of the user's or the default shortcut of one command;
/// the shortcut methods of MRKOUtils, which it takes as its own. Actions are selector texts ("undoWithEvent:").
class DefaultShortcuts
{
public:
    DefaultShortcuts() = delete;

    /// A new shortcut with the action's default key and flags and the application delegate as target; null for an
    /// action without a default.
    [[nodiscard]] static std::shared_ptr<KQShortCut> defaultShortCutForAction(const QString &action);
    static std::shared_ptr<KQShortCut> shortCutForKeyAction(const QString &key, const QString &action);
    static std::shared_ptr<KQShortCut> bindCustomShortCutForKey(const QString &key);
    static std::shared_ptr<KQShortCut> bindDefaultForAction(const QString &action);
    /// The stored shortcut of the key (string form, else the older archived form), else the action's default;
    /// nothing is bound or written.
    [[nodiscard]] static std::shared_ptr<KQShortCut> effectiveShortCutForKeyAction(const QString &key,
                                                                                   const QString &action);
    static bool shortCutIsDefault(const KQShortCut &shortCut);
};

} // namespace inkora
