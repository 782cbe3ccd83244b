/*
 * Turns a stored shortcut, a key code plus platform modifier flags, into a Qt key sequence on a
 * menu action. The shortcut's displayed character and modifier mask are kept as dynamic properties
 * on the action, and keyEquivalent and keyEquivalentModifierMask read them back. keySequence looks
 * the key code up as a function key first, then in a table of keys that type no character, then
 * through the single character the key types. It then maps the four platform flags onto Qt
 * modifiers. The first shortcut set also installs a translator that rewords Qt's "Meta" as
 * "Super".
 */
#include "foundation/KQShortCut.h"
#include "foundation/KeyNames.h"
#include "foundation/NSMenuItem+KeyEquivalent.h"
#include "platform/Keys.h"

#include <QAction>
#include <QCoreApplication>
#include <QFont>
#include <QFontDatabase>
#include <QHash>
#include <QTranslator>

namespace KeyEquivalent {

namespace {

// Property names written by setKeyEquivalentWithShortCut and topItemWithTitle and read by
// keyEquivalent and keyEquivalentModifierMask; both sides must use these same strings.
const char *const kKeyEquivalentProperty = "keyEquivalent";
const char *const kModifierMaskProperty = "keyEquivalentModifierMask";
constexpr double kHeaderFontSize = 12; // points

/// Keys that type no character of their own, by key code; keypad keys carry Qt's keypad modifier.
const QHash<quint16, QKeyCombination> &namedKeys()
{
    using namespace platform;
    // Built once, on the first call, and shared afterwards. Keypad entries carry KeypadModifier,
    // and keySequence keeps it: kKeyKeypad5 with the command flag becomes Ctrl+Keypad+5.
    static const QHash<quint16, QKeyCombination> keys = {
        {kKeyReturn, Qt::Key_Return},
        {kKeyTab, Qt::Key_Tab},
        {kKeySpace, Qt::Key_Space},
        {kKeyDelete, Qt::Key_Backspace},
        {kKeyEscape, Qt::Key_Escape},
        {kKeyForwardDelete, Qt::Key_Delete},
        {kKeyHelp, Qt::Key_Insert},
        {kKeyHome, Qt::Key_Home},
        {kKeyEnd, Qt::Key_End},
        {kKeyPageUp, Qt::Key_PageUp},
        {kKeyPageDown, Qt::Key_PageDown},
        {kKeyLeftArrow, Qt::Key_Left},
        {kKeyRightArrow, Qt::Key_Right},
        {kKeyDownArrow, Qt::Key_Down},
        {kKeyUpArrow, Qt::Key_Up},
        {kKeyCapsLock, Qt::Key_CapsLock},
        {kKeyFunction, Qt::Key_Menu},
        {kKeyVolumeUp, Qt::Key_VolumeUp},
        {kKeyVolumeDown, Qt::Key_VolumeDown},
        {kKeyMute, Qt::Key_VolumeMute},
        {kKeyKeypadEnter, Qt::KeypadModifier | Qt::Key_Enter},
        {kKeyKeypadClear, Qt::KeypadModifier | Qt::Key_Clear},
        {kKeyKeypadDecimal, Qt::KeypadModifier | Qt::Key_Period},
        {kKeyKeypadMultiply, Qt::KeypadModifier | Qt::Key_Asterisk},
        {kKeyKeypadPlus, Qt::KeypadModifier | Qt::Key_Plus},
        {kKeyKeypadDivide, Qt::KeypadModifier | Qt::Key_Slash},
        {kKeyKeypadMinus, Qt::KeypadModifier | Qt::Key_Minus},
        {kKeyKeypadEquals, Qt::KeypadModifier | Qt::Key_Equal},
        {kKeyKeypad0, Qt::KeypadModifier | Qt::Key_0},
        {kKeyKeypad1, Qt::KeypadModifier | Qt::Key_1},
        {kKeyKeypad2, Qt::KeypadModifier | Qt::Key_2},
        {kKeyKeypad3, Qt::KeypadModifier | Qt::Key_3},
        {kKeyKeypad4, Qt::KeypadModifier | Qt::Key_4},
        {kKeyKeypad5, Qt::KeypadModifier | Qt::Key_5},
        {kKeyKeypad6, Qt::KeypadModifier | Qt::Key_6},
        {kKeyKeypad7, Qt::KeypadModifier | Qt::Key_7},
        {kKeyKeypad8, Qt::KeypadModifier | Qt::Key_8},
        {kKeyKeypad9, Qt::KeypadModifier | Qt::Key_9},
    };
    return keys;
}

/// Qt names the Super key "Meta" in the texts it shows; Linux desktops write "Super".
class SuperKeyWording final : public QTranslator
{
public:
    using QTranslator::QTranslator;
    // Reports itself non-empty so that the application keeps asking this translator.
    [[nodiscard]] bool isEmpty() const override { return false; }
    // Answers only "Meta" in the "QShortcut" context. The empty string it returns for everything
    // else leaves those texts to other translators or the source text.
    [[nodiscard]] QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        if (qstrcmp(context, "QShortcut") == 0 && qstrcmp(sourceText, "Meta") == 0)
            return QStringLiteral("Super");
        return QString();
    }
};

// The static flag is set only once an application object exists. A call made before that returns
// without setting it, so a later call can still install the translator. The application is the
// translator's parent.
void installSuperKeyWordingOnce()
{
    static bool installed = false;
    if (installed || !QCoreApplication::instance())
        return;
    installed = true;
    QCoreApplication::installTranslator(new SuperKeyWording(QCoreApplication::instance())); // owned by the app
}

} // namespace

// The lookups run in a fixed order. A code at index i of functionKeyCodes() becomes Key_F1 + i, so
// index 2 gives F3. Otherwise the named-key table is tried. Otherwise the key's symbol string is
// used, only when it is exactly one character and upper-cased, so 'a' gives Key_A.
QKeySequence keySequence(quint16 keyCode, quint64 modifierFlags)
{
    QKeyCombination key(Qt::Key_unknown);
    if (const qsizetype index = functionKeyCodes().indexOf(keyCode); index >= 0)
        key = QKeyCombination(Qt::Key(Qt::Key_F1 + int(index)));
    else if (const auto named = namedKeys().constFind(keyCode); named != namedKeys().constEnd())
        key = *named;
    else if (const QString text = keyCodeSymbolString(keyCode); text.size() == 1)
        key = QKeyCombination(Qt::Key(text.at(0).toUpper().unicode())); // Qt's printable keys are upper-case codes
    // An empty or multi-character symbol leaves Key_unknown, and the result is an empty sequence
    // with no modifiers.
    if (key.key() == Qt::Key_unknown)
        return QKeySequence();
    // Starts from the modifier the table entry may carry, keypad only, and adds the mapped flags:
    // command to Control, option to Alt, control to Meta, shift to Shift.
    Qt::KeyboardModifiers modifiers = key.keyboardModifiers();
    if (modifierFlags & platform::kCommandFlag)
        modifiers |= Qt::ControlModifier;
    if (modifierFlags & platform::kOptionFlag)
        modifiers |= Qt::AltModifier;
    if (modifierFlags & platform::kControlFlag)
        modifiers |= Qt::MetaModifier;
    if (modifierFlags & platform::kShiftFlag)
        modifiers |= Qt::ShiftModifier;
    return QKeySequence(QKeyCombination(modifiers, key.key()));
}

void setKeyEquivalentWithShortCut(QAction &item, const KQShortCut *shortCut)
{
    // A null or disabled shortcut leaves the action exactly as it was, including any earlier
    // shortcut.
    if (!shortCut || shortCut->disabled())
        return;
    // A nonzero character from menuKeyEquivalentCharacter is shown in place of the key code's own
    // string; zero means there is none.
    const char16_t functionCharacter = menuKeyEquivalentCharacter(shortCut->keyCode());
    const QString equivalent = functionCharacter ? QString(QChar(functionCharacter)) : shortCut->keyCodeString();
    installSuperKeyWordingOnce();
    item.setProperty(kKeyEquivalentProperty, equivalent);
    item.setProperty(kModifierMaskProperty, QVariant::fromValue(shortCut->modifierFlags()));
    item.setShortcut(keySequence(shortCut->keyCode(), shortCut->modifierFlags()));
    item.setShortcutVisibleInContextMenu(true);
    // The command's own hot key does the work; the menu only shows it.
    item.setShortcutContext(Qt::WidgetShortcut);
}

// An action never given a key equivalent reads back as an empty string, the conversion of an unset
// property.
QString keyEquivalent(const QAction &item)
{
    return item.property(kKeyEquivalentProperty).toString();
}

// Reads 0 for an action that never had a mask stored.
quint64 keyEquivalentModifierMask(const QAction &item)
{
    return item.property(kModifierMaskProperty).toULongLong();
}

std::unique_ptr<QAction> topItemWithTitle(const QString &title, QObject *parent)
{
    auto item = std::make_unique<QAction>(title, parent);
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setBold(true);
    font.setPointSizeF(kHeaderFontSize);
    item->setFont(font);
    item->setData(-1);
    item->setEnabled(false); // nothing to choose: it heads the items below
    // Header actions read back an empty key equivalent.
    item->setProperty(kKeyEquivalentProperty, QString());
    return item;
}

} // namespace KeyEquivalent
