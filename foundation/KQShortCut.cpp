/*
 * Builds shortcuts in code, from their Base64 string form or from a keyed archive, writes them
 * back, matches them against key events and runs their action on the target. The key-text hints
 * all come from the KeyNames functions. Equality and hash look only at key code and modifier
 * flags, so disabled state, action and target never tell two shortcuts apart.
 */
#include "foundation/KQShortCut.h"

#include "foundation/ActionTarget.h"
#include "foundation/InkoraLog.h"
#include "foundation/KeyNames.h"
#include "foundation/NSString+Bezier.h"
#include "foundation/TextScanning.h"
#include "platform/Event.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"

#include <QStringList>

#include <algorithm>
#include <limits>
#include <mutex>

std::shared_ptr<KQShortCut> KQShortCut::shortCutWithKeyCode(quint16 keyCode, quint64 modifierFlags,
                                                            inkora::ActionTarget *target, const QString &action)
{
    auto shortCut = std::make_shared<KQShortCut>();
    shortCut->m_keyCode = keyCode;
    shortCut->m_modifierFlags = modifierFlags;
    shortCut->m_target = target;
    shortCut->m_action = action;
    return shortCut;
}

// The text must decode to exactly four comma-separated fields: action, flags, key code and
// disabled. Any other count gives null, as does a decode that yields a null string.
std::shared_ptr<KQShortCut> KQShortCut::shortcutObjectWithString(const QString &string)
{
    const QString text = Bezier::decodedFromBase64String(string);
    if (text.isNull())
        return nullptr;
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 4)
        return nullptr;
    auto shortCut = std::make_shared<KQShortCut>();
    shortCut->m_action = parts[0];
    shortCut->m_modifierFlags = quint64(inkora::leadingInteger(parts[1]));
    // The key code is read as a 32-bit number (saturating) and kept in its low 16 bits.
    const qint64 keyCode = std::clamp<qint64>(inkora::leadingInteger(parts[2]), std::numeric_limits<qint32>::min(),
                                              std::numeric_limits<qint32>::max());
    // Worked: 70000 keeps 70000 & 0xFFFF = 4464; -1 becomes 0xFFFFFFFF and keeps 65535; 5000000000
    // saturates to 2147483647 and also keeps 65535.
    shortCut->m_keyCode = quint16(quint32(qint32(keyCode)) & 0xFFFFu);
    // Only the number 1 disables; 0, 2 or any other value leaves the shortcut enabled.
    shortCut->m_disabled = inkora::leadingInteger(parts[3]) == 1;
    return shortCut;
}

QString KQShortCut::shortcutObjectStringValue() const
{
    // Writes the four fields in the order the parser reads them, with disabled as 1 or 0. The
    // target, default mark and hot-key state are not kept, so a parsed shortcut needs its target
    // set again.
    return Bezier::base64EncodedString(
        QStringLiteral("%1,%2,%3,%4").arg(m_action).arg(m_modifierFlags).arg(m_keyCode).arg(m_disabled ? 1 : 0));
}

void KQShortCut::registerArchiveClass()
{
    static std::once_flag once;
    // call_once makes repeated or concurrent calls register the class a single time.
    std::call_once(once, [] {
        platform::ArchiveClasses::registerClass(
            QStringLiteral("KQShortCut"), QString(), [](platform::KeyedUnarchiver &coder) -> platform::ArchivablePtr {
                auto shortCut = std::make_shared<KQShortCut>();
                shortCut->m_action = coder.decodeString(QStringLiteral("ActionKey"));
                shortCut->m_modifierFlags = quint64(coder.decodeInt(QStringLiteral("ModifierFlagsKey")));
                // A 32-bit int, kept in 16 bits.
                shortCut->m_keyCode = quint16(quint64(coder.decodeInt(QStringLiteral("KeyCodeKey"))) & 0xFFFFu);
                shortCut->m_disabled = coder.decodeBool(QStringLiteral("DisabledKey"));
                return shortCut;
            });
    });
}

QString KQShortCut::archiveClassName() const
{
    return QStringLiteral("KQShortCut");
}

void KQShortCut::encodeWithCoder(platform::KeyedArchiver &coder) const
{
    coder.encodeString(m_action, QStringLiteral("ActionKey"));
    coder.encodeInt(qint64(m_modifierFlags), QStringLiteral("ModifierFlagsKey"));
    coder.encodeInt(m_keyCode, QStringLiteral("KeyCodeKey"));
    coder.encodeBool(m_disabled, QStringLiteral("DisabledKey"));
}

// Action, target and the disabled flag are ignored, which keeps hash() consistent: equal key code
// and flags always give equal flags ^ keyCode.
bool KQShortCut::isEqual(const KQShortCut &other) const
{
    return m_keyCode == other.m_keyCode && m_modifierFlags == other.m_modifierFlags;
}

void KQShortCut::invokeWithEvent(const platform::Event *event) const
{
    // With no target, an empty action or a target that does not respond, nothing happens and
    // nothing is logged.
    if (m_target && !m_action.isEmpty() && m_target->respondsToAction(m_action))
        m_target->performAction(m_action, event);
}

bool KQShortCut::enabledAndMatchWithEvent(const platform::Event &event) const
{
    if (event.type != platform::EventType::KeyDown && event.type != platform::EventType::KeyUp) {
        qCWarning(lcShortcuts) << "shortcutMatchWithEvent: event type mismatch";
        return false;
    }
    if (m_disabled || event.keyCode != m_keyCode)
        return false;
    // Any shared modifier bit is enough. A shortcut with two modifier bits matches an event
    // holding either one of them, extra bits included, while a shortcut whose flags are 0 never
    // matches.
    return (event.modifierFlags & m_modifierFlags) != 0;
}

QString KQShortCut::basicHint() const
{
    return shortcutSymbolString(m_keyCode, m_modifierFlags);
}

QString KQShortCut::keyCodeString() const
{
    return keyCodeSymbolString(m_keyCode);
}

QString KQShortCut::extraHint() const
{
    return modifierHintString(m_keyCode, m_modifierFlags, false);
}

QString KQShortCut::extraHintWithBrackets() const
{
    return modifierHintString(m_keyCode, m_modifierFlags, true);
}

QString KQShortCut::description() const
{
    // The target appears only as its address in hex, or as (null).
    const QString target = m_target ? QStringLiteral("0x%1").arg(quintptr(m_target), 0, 16) : QStringLiteral("(null)");
    return QStringLiteral("KQShortCut -\t%1\t\t%2").arg(basicHint(), target);
}

bool KQShortCut::hasSingleSpecialKey() const
{
    // Any modifier flag at all, even one the hints do not name, rules the single-key form out.
    return m_modifierFlags == 0 && singleSpecialKeyCodes().contains(m_keyCode);
}

void KQShortCut::invokeWithEvent(const platform::Event &event) const
{
    invokeWithEvent(&event);
}
