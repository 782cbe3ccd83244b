/*
 * Turns the user's current shortcuts into readable text. keyText asks the default shortcuts for a
 * command's effective shortcut. withKeys fills numbered placeholders line by line with those texts
 * and drops any line with an unfilled one. It then swaps held-key tokens for modifier words
 * through modifiers.
 */
#include "foundation/ShortcutHints.h"

#include "foundation/DefaultShortcuts.h"
#include "foundation/KQShortCut.h"
#include "foundation/KeyNames.h"
#include "platform/Keys.h"

#include <QList>
#include <QRegularExpression>
#include <QStringList>

#include <array>
#include <utility>

namespace inkora {

QString ShortcutHints::keyText(const ShortcutCommand &command)
{
    const std::shared_ptr<KQShortCut> shortCut =
        DefaultShortcuts::effectiveShortCutForKeyAction(QLatin1String(command.key), QLatin1String(command.action));
    if (!shortCut || shortCut->disabled() || shortCut->isNotAssigned())
        return QString();
    return shortCut->basicHint();
}

QString ShortcutHints::withKeys(const QString &text, std::initializer_list<ShortcutCommand> commands)
{
    QStringList keys;
    for (const ShortcutCommand &command : commands)
        keys.append(keyText(command));
    static const QRegularExpression placeholder(QStringLiteral("%(\\d+)"));
    QStringList lines;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        QString filled;
        qsizetype from = 0;
        bool named = true;
        for (auto it = placeholder.globalMatch(line); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            // Placeholders count from 1, so %1 is keys[0]; %0, or %4 with three commands, falls
            // outside the list and counts as a command without a shortcut.
            const qsizetype index = match.captured(1).toLongLong() - 1;
            const QString key = index >= 0 && index < keys.size() ? keys.at(index) : QString();
            named = named && !key.isEmpty();
            filled += line.mid(from, match.capturedStart() - from) + key;
            from = match.capturedEnd();
        }
        // A line is kept only when every placeholder in it found a key; a line without
        // placeholders always stays.
        if (named)
            lines.append(filled + line.mid(from));
    }
    QString result = lines.join(QLatin1Char('\n'));
    static const std::array<std::pair<const char *, quint64>, 5> kHeld = {{
        {"{ctrl}", platform::kCommandFlag},
        {"{alt}", platform::kOptionFlag},
        {"{super}", platform::kControlFlag},
        {"{shift}", platform::kShiftFlag},
        {"{menu}", platform::kFunctionFlag},
    }};
    // Tokens are replaced after the line filter, so a modifier word never keeps or drops a line.
    for (const auto &[token, flag] : kHeld)
        result.replace(QLatin1String(token), modifiers(flag));
    return result;
}

QString ShortcutHints::modifiers(quint64 flags)
{
    // A modifier key alone gives the words of the flags only.
    return shortcutSymbolString(platform::kKeyCommand, flags);
}

} // namespace inkora
