/*
 * Tests a shortcut field's menus: a shortcut read back from the clipboard, the menu of single
 * special keys, and the rule of one open menu at a time. SetUp clears the clipboard, so each test
 * starts with nothing to paste. Only data under the field's string pasteboard type is read as a
 * shortcut, and plain text with the same characters is not. A new menu replaces the open one at
 * once, while the old one is deleted later by a deferred delete, because it may still be
 * delivering an action.
 */
#include "shortcuts/ShortcutFieldMenus.h"

#include "foundation/KQShortCut.h"
#include "foundation/KeyNames.h"
#include "platform/Keys.h"
#include "shortcuts/KQTextField.h"
#include "tests/shortcuts/ShortcutsFixture.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QPointer>

namespace {

using inkora::ShortcutFieldMenus;

constexpr quint64 kCmd = platform::kCommandFlag;

// Puts bytes on the clipboard under the field's own string type; the clipboard takes ownership of
// the released QMimeData.
void putOnClipboard(const QByteArray &shortcutString)
{
    auto data = std::make_unique<QMimeData>();
    data->setData(QLatin1String(KQTextField::kStringPasteboardType), shortcutString);
    QGuiApplication::clipboard()->setMimeData(data.release());
}

/// Menus of their own on the undo command's field, beside the field's own.
class ShortcutFieldMenusTest : public ShortcutsFixture
{
protected:
    void SetUp() override
    {
        ShortcutsFixture::SetUp();
        QGuiApplication::clipboard()->clear();
        undo = bind(platform::kKeyZ, kCmd, QStringLiteral("undoWithEvent:"));
        field = &addField(QStringLiteral("ShortcutUndo"), undo);
        menus = std::make_unique<ShortcutFieldMenus>(*field);
    }

    void TearDown() override
    {
        menus.reset();
        ShortcutsFixture::TearDown();
    }

    std::shared_ptr<KQShortCut> undo;
    KQTextField *field = nullptr;
    std::unique_ptr<ShortcutFieldMenus> menus;
};

TEST_F(ShortcutFieldMenusTest, OnlyAWellFormedShortcutOnTheClipboardIsPasted)
{
    EXPECT_EQ(ShortcutFieldMenus::pastedShortCut(), nullptr);
    // Even the well-formed value is refused as plain text, so only the pasteboard type lets a
    // paste through.
    QGuiApplication::clipboard()->setText(QStringLiteral("dW5kb1dpdGhFdmVudDosMTE3OTY0OCwzMiww"));
    EXPECT_EQ(ShortcutFieldMenus::pastedShortCut(), nullptr) << "plain text is no shortcut";
    // Bytes that are not base64, empty bytes and a third ill-formed value each give null.
    for (const QByteArray &bad : {QByteArrayLiteral("not base64 at all!"), QByteArray(),
                                  QByteArrayLiteral("dW5kb1dpdGhFdmVudDosMTE3OTY0OA==")}) {
        putOnClipboard(bad);
        EXPECT_EQ(ShortcutFieldMenus::pastedShortCut(), nullptr) << bad.toStdString();
    }
    putOnClipboard(QByteArrayLiteral("dW5kb1dpdGhFdmVudDosMTE3OTY0OCwzMiww")); // Ctrl+Shift+U
    const auto pasted = ShortcutFieldMenus::pastedShortCut();
    ASSERT_NE(pasted, nullptr);
    EXPECT_EQ(pasted->keyCode(), platform::kKeyU);
}

TEST_F(ShortcutFieldMenusTest, TheSingleKeyMenuMarksTakenKeysAndAssignsAFreeOneBare)
{
    const QList<quint16> &keys = singleSpecialKeyCodes();
    ASSERT_GE(keys.size(), 2);
    // Binding the first special key with no modifiers makes it taken, so its item must be disabled
    // and marked, while the others stay free.
    bind(keys.at(0), 0, QStringLiteral("flashlightWithEvent:"));

    const std::unique_ptr<QMenu> menu = menus->assignSingleKeyMenu();
    ASSERT_EQ(menu->actions().size(), keys.size());
    for (qsizetype i = 0; i < keys.size(); ++i) {
        const QAction *item = menu->actions().at(i);
        const bool taken = i == 0;
        // Items follow the order of singleSpecialKeyCodes and carry each key code in their data.
        EXPECT_EQ(item->data().toInt(), keys.at(i));
        EXPECT_EQ(item->isEnabled(), !taken) << i;
        EXPECT_EQ(item->text().endsWith(QStringLiteral(" (Assigned)")), taken) << item->text().toStdString();
        EXPECT_TRUE(item->text().startsWith(keyCodeSymbolString(keys.at(i)))) << item->text().toStdString();
    }

    // Triggering a free item gives the field's shortcut that key with no modifiers, in place of
    // Cmd+Z.
    menu->actions().at(1)->trigger();
    EXPECT_EQ(undo->keyCode(), keys.at(1));
    EXPECT_EQ(undo->modifierFlags(), 0u);
}

TEST_F(ShortcutFieldMenusTest, ANewMenuReplacesTheOpenOneWhichGoesOnlyLater)
{
    // The offscreen platform cannot grab the keyboard for a menu as a window system would.
    log().expectWarning(QStringLiteral("This plugin does not support grabbing"));
    auto first = std::make_unique<QMenu>();
    QPointer<QMenu> firstWatched(first.get());
    menus->showMenu(std::move(first), QPoint(10, 10));
    EXPECT_EQ(menus->openMenu(), firstWatched);

    // The context menu of a right click is the field's menu, built afresh.
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5), QPoint(20, 20));
    // A right click builds a new menu titled "Shortcut Menu" and accepts the event.
    menus->contextMenuEvent(click);
    EXPECT_TRUE(click.isAccepted());
    ASSERT_NE(menus->openMenu(), nullptr);
    EXPECT_NE(menus->openMenu(), firstWatched);
    EXPECT_EQ(menus->openMenu()->title(), QStringLiteral("Shortcut Menu"));
    // It may still be delivering its last item's action.
    ASSERT_TRUE(firstWatched);
    // Only sending the posted deferred deletes removes the replaced menu.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(firstWatched);

    menus->openMenu()->hide();
    // Hiding the open menu and draining the main queue must clear the field's highlight.
    drainMainQueue();
    EXPECT_FALSE(field->isHighlighted());
}

} // namespace
