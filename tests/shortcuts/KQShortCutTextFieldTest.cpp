/*
 * Tests the shortcut recorder field by feeding hand-built key events through the shared editor and
 * checking which shortcut the field ends up holding. The flagsChanged and keyDown helpers build
 * platform Event values. A table of rows pairs an event sequence with the field's symbols count
 * (the row's tag) and the expected key code and "enough" verdict. Each recording needs the editor
 * pointed at the field and made first responder before any event goes in. TearDown resigns the
 * shared editor so no test leaves it recording.
 */
#include "shortcuts/KQShortCutTextField.h"

#include "foundation/KQShortCut.h"
#include "platform/Event.h"
#include "platform/Keys.h"
#include "shortcuts/KQShortCutTextFieldEditor.h"
#include "tests/support/InkoraFixture.h"

#include <QFontMetrics>
#include <QTest>

#include <vector>

using namespace platform;

namespace {

// Short aliases for the platform's modifier flags keep the row table readable.
constexpr quint64 kCmd = kCommandFlag;
constexpr quint64 kOpt = kOptionFlag;

// keyCode is the modifier key that changed and flags is the full set held after the change, so a
// release is a flags value without that key's bit, as in the Shift release further down.
Event flagsChanged(quint16 keyCode, quint64 flags)
{
    Event e;
    e.type = EventType::FlagsChanged;
    e.keyCode = keyCode;
    e.modifierFlags = flags;
    return e;
}

// Both character fields get the same text, "x" by default, so the recorder always sees a non-empty
// character string.
Event keyDown(quint16 keyCode, quint64 flags, const QString &characters = QStringLiteral("x"))
{
    Event e;
    e.type = EventType::KeyDown;
    e.keyCode = keyCode;
    e.modifierFlags = flags;
    e.characters = e.charactersIgnoringModifiers = characters;
    return e;
}

// tag goes to setSymbolsCount, events are fed in order, and enough and keyCode are the expected
// result.
struct Row
{
    const char *name;
    qint64 tag;
    std::vector<Event> events;
    bool enough;
    quint16 keyCode;
};

class KQShortCutTextFieldTest : public InkoraFixture
{
protected:
    void SetUp() override
    {
        InkoraFixture::SetUp();
        m_field = std::make_unique<KQShortCutTextField>();
        // A fixed width gives the font-shrinking test a known 110 pixels to fit key names into.
        m_field->resize(110, 34);
    }
    void TearDown() override
    {
        // The editor is shared across tests, so it is released before the field it was set to is
        // destroyed.
        KQShortCutTextFieldEditor::sharedEditor().resignFirstResponder();
        m_field.reset();
        InkoraFixture::TearDown();
    }

    /// Starts recording into the field, as its getting the keyboard does.
    void beginRecording()
    {
        // The field is set before becoming first responder, so the recording starts into this
        // field.
        auto &editor = KQShortCutTextFieldEditor::sharedEditor();
        editor.setHotKeyField(m_field.get());
        editor.becomeFirstResponder();
    }

    std::unique_ptr<KQShortCutTextField> m_field;
};

TEST_F(KQShortCutTextFieldTest, JudgesWhetherARecordingHasEnoughSymbols)
{
    // With tag 2, Command+Shift+A is enough and Command+A, one modifier short, is not. Modifiers
    // held alone are recorded with the last modifier key as key code but are never enough. With
    // tag 0, Menu+F5 is enough; with tag 2 it is not.
    const std::vector<Row> rows = {
        {"CommandShiftA", 2, {flagsChanged(kKeyCommand, kCmd), keyDown(kKeyA, kCmd | kShiftFlag)}, true, kKeyA},
        {"CommandA", 2, {flagsChanged(kKeyCommand, kCmd), keyDown(kKeyA, kCmd)}, false, kKeyA},
        {"CommandShiftHeldAlone",
         2,
         {flagsChanged(kKeyCommand, kCmd), flagsChanged(kKeyShift, kCmd | kShiftFlag)},
         false,
         kKeyShift},
        // Modifier keys other than the four left ones, with two modifiers already held, are still only modifiers.
        {"RightShift",
         2,
         {flagsChanged(kKeyCommand, kCmd), flagsChanged(kKeyOption, kCmd | kOpt),
          flagsChanged(kKeyRightShift, kCmd | kOpt | kShiftFlag)},
         false,
         kKeyRightShift},
        {"RightControl",
         2,
         {flagsChanged(kKeyCommand, kCmd), flagsChanged(kKeyOption, kCmd | kOpt),
          flagsChanged(kKeyRightControl, kCmd | kOpt | kControlFlag)},
         false,
         kKeyRightControl},
        {"RightCommand",
         2,
         {flagsChanged(kKeyShift, kShiftFlag), flagsChanged(kKeyOption, kShiftFlag | kOpt),
          flagsChanged(kKeyRightCommand, kCmd | kOpt | kShiftFlag)},
         false,
         kKeyRightCommand},
        {"CapsLock",
         2,
         {flagsChanged(kKeyCommand, kCmd), flagsChanged(kKeyOption, kCmd | kOpt),
          flagsChanged(kKeyCapsLock, kCmd | kOpt | kCapsLockFlag)},
         false,
         kKeyCapsLock},
        {"Menu",
         2,
         {flagsChanged(kKeyCommand, kCmd), flagsChanged(kKeyOption, kCmd | kOpt),
          flagsChanged(kKeyFunction, kCmd | kOpt | kFunctionFlag)},
         false,
         kKeyFunction},
        {"MenuF5WithTagZero",
         0,
         {flagsChanged(kKeyFunction, kFunctionFlag), keyDown(kKeyF5, kFunctionFlag)},
         true,
         kKeyF5},
        {"MenuF5WithTagTwo",
         2,
         {flagsChanged(kKeyFunction, kFunctionFlag), keyDown(kKeyF5, kFunctionFlag)},
         false,
         kKeyF5},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Each row starts with its own count and no shortcut, so a shortcut left by the previous
        // row cannot pass the checks below.
        m_field->setSymbolsCount(row.tag);
        m_field->setShortCut(nullptr);
        beginRecording();
        for (const Event &event : row.events)
            KQShortCutTextFieldEditor::sharedEditor().validateShortCutEvent(event);

        // Even rows judged not enough must leave a shortcut, whose key code is the last key seen:
        // the pressed key, or in a modifier-only row the last modifier.
        ASSERT_TRUE(m_field->shortCut());
        EXPECT_EQ(m_field->shortCut()->keyCode(), row.keyCode);
        EXPECT_EQ(m_field->shortCutIsEnough(), row.enough);
        // Resigning ends this row's recording, so the next beginRecording starts a fresh one.
        KQShortCutTextFieldEditor::sharedEditor().resignFirstResponder();
    }
}

// A key press with modifiers records a shortcut. Letting some modifiers go keeps that shortcut,
// and only after the flags reach zero does a new modifier start a new recording.
TEST_F(KQShortCutTextFieldTest, ModifiersAfterAKeyRecordNothingUntilAllAreReleased)
{
    auto &editor = KQShortCutTextFieldEditor::sharedEditor();
    beginRecording();
    // No flagsChanged precedes the key, so the key event's flags alone supply the modifiers.
    editor.validateShortCutEvent(keyDown(kKeyA, kCmd | kShiftFlag));
    const auto recorded = m_field->shortCut();

    editor.validateShortCutEvent(flagsChanged(kKeyShift, kCmd)); // Shift let go, Command still held
    EXPECT_EQ(m_field->shortCut(), recorded);
    // Flags 0 means every modifier is up, so the Option press that follows is recorded as a new,
    // modifier-only shortcut.
    editor.validateShortCutEvent(flagsChanged(kKeyCommand, 0));
    editor.validateShortCutEvent(flagsChanged(kKeyOption, kOpt));
    ASSERT_NE(m_field->shortCut(), recorded);
    EXPECT_EQ(m_field->shortCut()->keyCode(), kKeyOption);
}

// The field's existing shortcut supplies the action. Recording replaces only the key and the
// flags, and takes the flags from the key event as they are.
TEST_F(KQShortCutTextFieldTest, RecordsTheStartingShortcutsCommandAndTheFlagsAsHeld)
{
    auto start = KQShortCut::shortCutWithKeyCode(kKeyZ, kCmd, nullptr, QStringLiteral("undoWithEvent:"));
    m_field->setShortCut(start);
    beginRecording();
    // Caps Lock is kept as held, as the hot key then needs it.
    KQShortCutTextFieldEditor::sharedEditor().validateShortCutEvent(keyDown(kKeyU, kCmd | kShiftFlag | kCapsLockFlag));

    ASSERT_TRUE(m_field->shortCut());
    EXPECT_EQ(m_field->shortCut()->action(), QStringLiteral("undoWithEvent:"));
    EXPECT_EQ(m_field->shortCut()->modifierFlags(), kCmd | kShiftFlag | kCapsLockFlag);
}

// 27 points is the field's full font size. The one-key name keeps it, while the name with four
// modifiers is shrunk until its text width is no more than the field's.
TEST_F(KQShortCutTextFieldTest, LongKeyNamesShrinkToFitTheFieldAndShortOnesKeepTheirSize)
{
    const auto shortOne = KQShortCut::shortCutWithKeyCode(kKeyF5, 0, nullptr, QStringLiteral("x:"));
    m_field->setShortCut(shortOne);
    EXPECT_EQ(m_field->textFont().pointSizeF(), 27);

    const auto longOne =
        KQShortCut::shortCutWithKeyCode(kKeyU, kCmd | kShiftFlag | kOpt | kControlFlag, nullptr, QStringLiteral("x:"));
    m_field->setShortCut(longOne);
    EXPECT_LT(m_field->textFont().pointSizeF(), 27);
    EXPECT_LE(QFontMetrics(m_field->textFont()).horizontalAdvance(m_field->stringValue()), m_field->width());
}

} // namespace
