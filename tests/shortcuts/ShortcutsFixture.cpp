/*
 * Test fixture that shows a shortcuts pane of fixed size and lets tests bind shortcuts and add
 * shortcut fields to it. Added fields are stacked in a column, registered in the shared list of
 * shortcut fields, and their shortcuts are kept alive by the fixture. Teardown empties that shared
 * list before the pane, which owns the fields, is destroyed.
 */
#include "tests/shortcuts/ShortcutsFixture.h"

#include "foundation/MRKOUtils.h"
#include "platform/Defaults.h"
#include "platform/fake/FakeHotKeys.h"
#include "shortcuts/KQShortCut.h"
#include "shortcuts/KQShortCutMonitor.h"
#include "shortcuts/KQTextField.h"
#include "shortcuts/MRKOShortcutsView.h"
#include "shortcuts/ShortcutsTextFields.h"

namespace {

constexpr int kFieldWidth = 300;  // points
constexpr int kFieldHeight = 24;  // points
constexpr int kFieldSpacing = 30; // points from one field's top to the next

} // namespace

void ShortcutsFixture::SetUp()
{
    InkoraFixture::SetUp();
    m_pane = std::make_unique<MRKOShortcutsView>();
    m_pane->setGeometry(100, 100, 400, 600);
    m_pane->show();
}

void ShortcutsFixture::TearDown()
{
    // Emptied first so the shared list holds no pointers to fields that destroying the pane
    // deletes.
    inkora::setShortcutsTextFields({});
    m_pane.reset();
    InkoraFixture::TearDown();
}

std::shared_ptr<KQShortCut> ShortcutsFixture::bind(quint16 keyCode, quint64 flags, const QString &action)
{
    auto shortCut = KQShortCut::shortCutWithKeyCode(keyCode, flags, &commands, action);
    KQShortCutMonitor::defaultMonitor().bindShortCut(shortCut);
    m_shortCuts.append(shortCut);
    return shortCut;
}

KQTextField &ShortcutsFixture::addField(const QString &key, const std::shared_ptr<KQShortCut> &shortCut, qint64 tag)
{
    auto *field = new KQTextField(m_pane.get()); // child of the pane
    field->setIdentifier(key);
    field->setTag(tag);
    // Fields stack 30 points apart from y = 20: the third field, at index 2, gets top 80.
    field->setGeometry(20, 20 + kFieldSpacing * int(m_fields.size()), kFieldWidth, kFieldHeight);
    field->show();
    // A shortcut made outside bind is kept too, once only, so the fixture holds it alive.
    if (shortCut && !m_shortCuts.contains(shortCut))
        m_shortCuts.append(shortCut);
    field->setShortCut(shortCut);
    m_fields.append(field);
    inkora::setShortcutsTextFields(m_fields);
    return *field;
}

platform::FakeHotKeys &ShortcutsFixture::hotKeys()
{
    return *fakes().hotKeys;
}

QString ShortcutsFixture::stored(const QString &key)
{
    const QVariant value = MRKOUtils::userDefaults().objectForKey(key);
    // A key with no value reads as an empty string.
    return value.isValid() ? value.toString() : QString();
}
