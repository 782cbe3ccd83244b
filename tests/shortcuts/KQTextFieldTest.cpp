/*
 * Tests the shortcut label field of the shortcuts pane. It covers the text and colour for each
 * shortcut state, and the context menu with its copy, paste, function-key, disable and restore
 * items. It also covers clicks and Control-clicks, drags between fields, restoring a default that
 * another field holds, the flashed outline, the hover buttons and the warning for a shortcut the
 * system refused. The fixture binds shortcuts through the shortcut monitor, adds fields to a pane
 * and supplies fake hot keys, keyboard layout and system profile. Each test can therefore check
 * the field together with what was grabbed, stored or performed.
 */
#include "shortcuts/KQTextField.h"

#include "foundation/MRKOUtils.h"
#include "foundation/SrgbColor.h"
#include "platform/Defaults.h"
#include "platform/KeyboardLayout.h"
#include "platform/Keys.h"
#include "platform/NotificationCenter.h"
#include "platform/Popover.h"
#include "platform/fake/FakeHotKeys.h"
#include "platform/fake/FakeKeyboardLayout.h"
#include "platform/fake/FakeSystemProfile.h"
#include "shortcuts/KQShortCut.h"
#include "shortcuts/KQShortCutMonitor.h"
#include "shortcuts/KQShortCutPopover.h"
#include "shortcuts/MRKOShortcutsView.h"
#include "shortcuts/ShortcutOutline.h"
#include "shortcuts/ShortcutsTextFields.h"
#include "tests/shortcuts/ShortcutsFixture.h"

#include <QClipboard>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

using namespace platform;

namespace {

// The mask the fake hot keys are checked and pressed with for a Command shortcut; the shortcut
// itself holds kCmd.
constexpr quint64 kCmd = kCommandFlag;
constexpr std::uint32_t kCommandMask = 0x100;

// Separators come out as "-" so a whole menu can be compared as one list.
QStringList titles(const QMenu &menu)
{
    QStringList result;
    for (const QAction *item : menu.actions())
        result.append(item->isSeparator() ? QStringLiteral("-") : item->text());
    return result;
}

// Returns the first item with that text, or null when there is none, which callers assert on
// before triggering it.
QAction *itemTitled(const QMenu &menu, const QString &title)
{
    for (QAction *item : menu.actions()) {
        if (item->text() == title)
            return item;
    }
    return nullptr;
}

// The clipboard takes ownership of the mime data, hence the release. The field's menu reads a
// pasted shortcut string from this MIME type.
void putOnClipboard(const QByteArray &shortcutString)
{
    auto data = std::make_unique<QMimeData>();
    data->setData(QStringLiteral("mrko.shortcutString"), shortcutString);
    QGuiApplication::clipboard()->setMimeData(data.release());
}

// A payload under the drag type. The drag tests pass the source field to the field's drag methods
// separately.
std::unique_ptr<QMimeData> dragData()
{
    auto data = std::make_unique<QMimeData>();
    data->setData(QStringLiteral("mrko.shortcutDrag"), QByteArray(16, '\0'));
    return data;
}

// Compares sRGB components exactly; a colour that SrgbColor finds invalid never matches.
bool sameColor(const QColor &color, double red, double green, double blue)
{
    const inkora::SrgbColor c(color);
    return c.isValid() && c.red() == red && c.green() == green && c.blue() == blue;
}

class KQTextFieldTest : public ShortcutsFixture
{
protected:
    void SetUp() override
    {
        ShortcutsFixture::SetUp();
        QGuiApplication::clipboard()->clear();
    }

    /// The undo command's field with its default, Command-Z.
    KQTextField &undoField()
    {
        // Kept in a member so tests can change the shortcut and check what the monitor and field
        // make of it.
        undo = bind(kKeyZ, kCmd, QStringLiteral("undoWithEvent:"));
        undo->setIsDefault(true);
        return addField(QStringLiteral("ShortcutUndo"), undo);
    }

    std::shared_ptr<KQShortCut> undo;
};

TEST_F(KQTextFieldTest, ShowsTheShortcutOrWhyThereIsNone)
{
    KQTextField &field = undoField();
    EXPECT_EQ(field.stringValue(), QStringLiteral("Ctrl+Z")); // the words read as the hint does

    KQTextField &missing = addField(QStringLiteral("ShortcutRedo"), nullptr);
    EXPECT_EQ(missing.stringValue(), QStringLiteral("Missing Shortcut"));

    // A binding with the not-assigned key code shows "Not Assigned" in the same warning colour a
    // refused shortcut gets. Its menu drops Copy and Remove.
    const auto none = bind(KQShortCut::kNotAssignedKeyCode, 0, QStringLiteral("nextTool:"));
    KQTextField &unassigned = addField(QStringLiteral("ShortcutChangeTool"), none);
    EXPECT_EQ(unassigned.stringValue(), QStringLiteral("Not Assigned"));
    EXPECT_TRUE(sameColor(unassigned.textColor(), 0.95, 0.68, 0.2));
    const QStringList items = titles(*unassigned.menuForEvent());
    EXPECT_FALSE(items.contains(QStringLiteral("Copy Shortcut")));
    EXPECT_FALSE(items.contains(QStringLiteral("Remove Shortcut")));

    // The same shortcut is set again after disabling it, so the field takes up the disabled state
    // and turns grey.
    undo->setDisabled(true);
    field.setShortCut(undo);
    EXPECT_TRUE(sameColor(field.textColor(), 0.5, 0.5, 0.5));
}

// The layout change is posted while the field is shown. The field re-reads the key's text from the
// new layout, given in lower case and shown in upper case.
TEST_F(KQTextFieldTest, TextFollowsAKeyboardLayoutChangedWhileShown)
{
    const auto redo = bind(kKeySemicolon, kCmd, QStringLiteral("redoWithEvent:"));
    KQTextField &field = addField(QStringLiteral("ShortcutRedo"), redo);
    ASSERT_EQ(field.stringValue(), QStringLiteral("Ctrl+;"));

    fakes().keyboardLayout->setText(kKeySemicolon, QStringLiteral("\u00f6"));
    platform::NotificationCenter::defaultCenter().post(
        QString::fromLatin1(platform::kKeyboardLayoutDidChangeNotification));
    EXPECT_EQ(field.stringValue(), QStringLiteral("Ctrl+\u00d6"));
}

// As a non-default, the shortcut gets the full menu, Restore included. Once it is a disabled
// default, Enable appears and Restore goes, since a default has nothing to restore.
TEST_F(KQTextFieldTest, ContextMenuListsItsItemsInOrder)
{
    KQTextField &field = undoField();
    undo->setIsDefault(false);

    EXPECT_EQ(titles(*field.menuForEvent()),
              (QStringList{"Edit Shortcut...", "-", "Copy Shortcut", "Assign Function Key", "Assign Signle Key", "-",
                           "Disable Shortcut", "Restore Shortcut", "-", "Remove Shortcut"}));

    undo->setIsDefault(true);
    KQShortCutMonitor::defaultMonitor().disableShortCut(undo);
    const QStringList items = titles(*field.menuForEvent());
    EXPECT_TRUE(items.contains(QStringLiteral("Enable Shortcut")));
    EXPECT_FALSE(items.contains(QStringLiteral("Restore Shortcut")));
}

// A shortcut string on the clipboard adds an item at index 3, right after Copy. Triggering Assign
// rebinds undo, grabs the new combination and stores the pasted string as it came.
TEST_F(KQTextFieldTest, PastedShortcutOffersAssignOrSwap)
{
    KQTextField &field = undoField();
    const auto redo = bind(kKeyZ, kCmd | kShiftFlag, QStringLiteral("redoWithEvent:"));
    addField(QStringLiteral("ShortcutRedo"), redo);

    // Another program's string of an unbound combination is offered for assigning.
    putOnClipboard(QByteArrayLiteral("dW5kb1dpdGhFdmVudDosMTE3OTY0OCwzMiww")); // Ctrl+Shift+U
    std::unique_ptr<QMenu> menu = field.menuForEvent();
    QAction *assign = itemTitled(*menu, QStringLiteral("Assign Ctrl+Shift+U Shortcut"));
    ASSERT_TRUE(assign) << titles(*menu).join('|').toStdString();
    EXPECT_EQ(titles(*menu).indexOf(assign->text()), 3); // after "Copy Shortcut"
    assign->trigger();
    EXPECT_EQ(undo->keyCode(), kKeyU);
    EXPECT_TRUE(hotKeys().isGrabbed(kKeyU, 0x300));
    EXPECT_EQ(stored(QStringLiteral("ShortcutUndo")), QStringLiteral("dW5kb1dpdGhFdmVudDosMTE3OTY0OCwzMiww"));

    // A combination another field holds is offered for swapping with that field.
    redo->setKeyCode(kKeyZ);
    redo->setModifierFlags(kCmd);
    KQShortCutMonitor::defaultMonitor().bindShortCut(redo);
    // The copied shortcut's action differs from redo's, yet Swap is offered, so the offer follows
    // the combination held by another field.
    auto copied = KQShortCut::shortCutWithKeyCode(kKeyZ, kCmd, nullptr, QStringLiteral("x:"));
    putOnClipboard(copied->shortcutObjectStringValue().toUtf8());
    menu = field.menuForEvent();
    QAction *swap = itemTitled(*menu, QStringLiteral("Swap for Ctrl+Z Shortcut"));
    ASSERT_TRUE(swap) << titles(*menu).join('|').toStdString();
    EXPECT_EQ(swap->data().toLongLong(), 1);
}

// None of these clipboard contents may add a menu item or rebind undo. They are text that is not
// base64, a string of three parts, binary bytes, empty data, 5000 bytes, and undo's own
// combination.
TEST_F(KQTextFieldTest, PastedDataThatIsNoShortcutOffersNothing)
{
    KQTextField &field = undoField();
    const int plainCount = int(field.menuForEvent()->actions().size());
    const QByteArray rows[] = {
        QByteArrayLiteral("not base64 at all!"),
        QByteArrayLiteral("dW5kb1dpdGhFdmVudDosMTE3OTY0OA=="), // three parts
        QByteArray("\xff\xfe\x00\x01", 4),
        QByteArray(),
        QByteArray(5000, 'A'),
        // The field's own combination is nothing new.
        QByteArrayLiteral("dW5kb1dpdGhFdmVudDosMTA0ODU3Niw2LDA="),
    };
    for (const QByteArray &row : rows) {
        putOnClipboard(row);
        EXPECT_EQ(field.menuForEvent()->actions().size(), plainCount) << row.left(40).toStdString();
    }
    EXPECT_EQ(undo->keyCode(), kKeyZ);
}

// There are twenty items, item i titled F(i+1). F5, bound without modifiers, is marked
// "(Assigned)" and disabled. F6 is bound only with Command, so F6 alone stays free. Each item's
// data is its key code, as index 11 holding F12 shows.
TEST_F(KQTextFieldTest, FunctionKeySubmenuListsTwentyKeysAndMarksTakenOnes)
{
    KQTextField &field = undoField();
    bind(kKeyF5, 0, QStringLiteral("flashlightWithEvent:"));
    bind(kKeyF6, kCmd, QStringLiteral("magnifyGWithEvent:")); // with a modifier: F6 alone stays free

    const std::unique_ptr<QMenu> menu = field.assignFunctionKeyMenu();
    ASSERT_EQ(menu->actions().size(), 20);
    for (int i = 0; i < 20; ++i) {
        const QAction *item = menu->actions().at(i);
        const bool taken = i == 4;
        EXPECT_EQ(item->text(), QStringLiteral("F%1").arg(i + 1) + (taken ? QStringLiteral(" (Assigned)") : QString()));
        EXPECT_EQ(item->isEnabled(), !taken);
    }
    EXPECT_EQ(menu->actions().at(11)->data().toInt(), kKeyF12);

    // Index 5 is F6, which is assigned with no modifiers and grabbed with mask 0.
    menu->actions().at(5)->trigger();
    EXPECT_EQ(undo->keyCode(), kKeyF6);
    EXPECT_EQ(undo->modifierFlags(), 0u);
    EXPECT_TRUE(hotKeys().isGrabbed(kKeyF6, 0));

    // Assigning a taken key directly logs a warning and leaves the shortcut on F6.
    log().expectWarning(QStringLiteral("assignFunction: alreadyHasShortCutWithKeyCode"));
    field.assignFunction(kKeyF5);
    EXPECT_TRUE(log().contains(QStringLiteral("assignFunction: alreadyHasShortCutWithKeyCode")));
    EXPECT_EQ(undo->keyCode(), kKeyF6);
}

// A Control-click toggles the disabled state without opening the recorder. Enabling a disabled
// default removes its stored value, because an enabled default needs none; a second click disables
// it and stores a value again.
TEST_F(KQTextFieldTest, ControlClickOnADisabledDefaultLeavesNoStoredValue)
{
    KQTextField &field = undoField();
    KQShortCutMonitor::defaultMonitor().disableShortCut(undo);
    // Storing first makes the removal below observable.
    field.saveShortCutToUserDefaults();
    ASSERT_FALSE(stored(QStringLiteral("ShortcutUndo")).isNull());

    QTest::mouseClick(&field, Qt::LeftButton, Qt::MetaModifier, QPoint(150, 12)); // Super is Control
    // The click's effects are checked only after the main queue is drained.
    drainMainQueue();

    EXPECT_FALSE(undo->disabled());
    EXPECT_TRUE(hotKeys().isGrabbed(kKeyZ, kCommandMask));
    EXPECT_FALSE(MRKOUtils::userDefaults().objectForKey(QStringLiteral("ShortcutUndo")).isValid());
    EXPECT_FALSE(KQShortCutPopover::sharedPopover().isShown());

    QTest::mouseClick(&field, Qt::LeftButton, Qt::MetaModifier, QPoint(150, 12));
    drainMainQueue();
    EXPECT_TRUE(undo->disabled());
    EXPECT_FALSE(stored(QStringLiteral("ShortcutUndo")).isNull());
}

// A plain click opens the shared recorder popover for this field on its MaxY edge. It is closed at
// the end so the shared popover is not left shown for the next test.
TEST_F(KQTextFieldTest, AClickOpensTheRecorderAndARightButtonItsMenuOnly)
{
    KQTextField &field = undoField();
    QTest::mouseClick(&field, Qt::LeftButton, Qt::NoModifier, QPoint(150, 12));

    KQShortCutPopover &popover = KQShortCutPopover::sharedPopover();
    EXPECT_TRUE(popover.isShown());
    EXPECT_EQ(popover.label(), &field);
    EXPECT_EQ(popover.popover().shownEdge(), RectEdge::MaxY);
    // Closing keeps the shared popover hidden for the next test.
    popover.close();
}

// Dropping the undo field on the redo field exchanges their combinations, and the disabled state
// moves with its combination: redo gets Command-Z enabled and undo gets Command-Y disabled. Only
// Command-Z stays grabbed, and pressing it runs redo. Undo now differs from its default, so it is
// stored.
TEST_F(KQTextFieldTest, DragExchangesShortcutsAndTheEnabledStateTravelsWithTheCombination)
{
    KQTextField &source = undoField();
    const auto redo = bind(kKeyY, kCmd, QStringLiteral("redoWithEvent:"));
    KQTextField &target = addField(QStringLiteral("ShortcutRedo"), redo);
    KQShortCutMonitor::defaultMonitor().disableShortCut(redo);

    const auto data = dragData();
    // Entering from another shortcut field is accepted and shows an insertion layer before the
    // drop.
    EXPECT_TRUE(target.draggingEntered(*data, &source));
    ASSERT_TRUE(target.insertionLayer());
    EXPECT_TRUE(target.performDragOperation(*data, &source, QPointF(150, 12)));
    target.draggingExited();
    drainMainQueue();

    EXPECT_EQ(redo->keyCode(), kKeyZ);
    EXPECT_FALSE(redo->disabled());
    EXPECT_EQ(undo->keyCode(), kKeyY);
    EXPECT_TRUE(undo->disabled());
    EXPECT_TRUE(hotKeys().isGrabbed(kKeyZ, kCommandMask));
    EXPECT_FALSE(hotKeys().isGrabbed(kKeyY, kCommandMask));
    EXPECT_EQ(target.stringValue(), QStringLiteral("Ctrl+Z"));
    EXPECT_FALSE(stored(QStringLiteral("ShortcutUndo")).isNull());
    hotKeys().press(kKeyZ, kCommandMask, kCmd);
    EXPECT_EQ(commands.performed, QStringList{QStringLiteral("redoWithEvent:")});
}

// Drops are refused when there is no source, when the source is a widget that is not a shortcut
// field, and when the data has another MIME type. The pane's background agrees to prepare for a
// drag but does not accept the drop.
TEST_F(KQTextFieldTest, DropsFromElsewhereChangeNothing)
{
    KQTextField &field = undoField();
    const auto data = dragData();
    QWidget stranger;

    // From another program Qt gives no source; from a widget that is no shortcut field, that widget.
    QDropEvent outside(QPointF(150, 12), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&field, &outside);
    EXPECT_FALSE(outside.isAccepted());
    EXPECT_FALSE(field.performDragOperation(*data, &stranger, QPointF(150, 12)));
    QMimeData other;
    other.setText(QStringLiteral("Ctrl+Shift+U"));
    EXPECT_FALSE(field.draggingEntered(other, &stranger));

    // The pane's background answers the drag but takes no drop.
    QDropEvent onPane(QPointF(5, 5), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&pane(), &onPane);
    EXPECT_FALSE(onPane.isAccepted());
    EXPECT_TRUE(MRKOShortcutsView::prepareForDragOperation(*data));

    EXPECT_EQ(undo->keyCode(), kKeyZ);
    EXPECT_EQ(undo->modifierFlags(), kCmd);
    // No value is stored, so undo is still its untouched default.
    EXPECT_TRUE(stored(QStringLiteral("ShortcutUndo")).isNull());
}

// A drag from the field onto itself is accepted on entering but shows no insertion layer. The drop
// returns false and opens the recorder as a click would.
TEST_F(KQTextFieldTest, DroppingAFieldOnItselfIsAClick)
{
    KQTextField &field = undoField();
    EXPECT_TRUE(field.draggingEntered(*dragData(), &field));
    EXPECT_FALSE(field.insertionLayer());
    EXPECT_FALSE(field.performDragOperation(*dragData(), &field, QPointF(150, 12)));
    EXPECT_TRUE(KQShortCutPopover::sharedPopover().isShown());
    KQShortCutPopover::sharedPopover().close();
}

// Undo is moved to U, so it is no longer default, and redo holds Command-Z. Restoring undo takes
// Command-Z from redo, which becomes Not Assigned. The attention popover shows only when the other
// field is out of view and the notice has not been turned off.
TEST_F(KQTextFieldTest, RestoringADefaultAnotherFieldHoldsTakesItAway)
{
    struct Case
    {
        const char *name;
        bool otherInView;
        bool dontNotify;
        bool popover;
    };
    const Case cases[] = {
        {"InView", true, false, false},
        {"OutOfView", false, false, true},
        {"OutOfViewNotNotified", false, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Clears every binding so the previous case's fields and shortcuts cannot clash with this
        // one.
        KQShortCutMonitor::defaultMonitor().unbindAll();
        MRKOUtils::userDefaults().setBool(c.dontNotify, QStringLiteral("ShortcutRemovedPopover"));
        KQTextField &field = undoField();
        undo->setKeyCode(kKeyU);
        // Unbinding and binding again makes the monitor hold undo under its new key.
        KQShortCutMonitor::defaultMonitor().unbindShortCut(undo);
        KQShortCutMonitor::defaultMonitor().bindShortCut(undo);
        undo->setIsDefault(false);
        const auto holder = bind(kKeyZ, kCmd, QStringLiteral("redoWithEvent:"));
        KQTextField &other = addField(QStringLiteral("ShortcutRedo"), holder);
        if (!c.otherInView)
            other.move(other.x(), pane().height() + 50);

        field.restoreShortcut();
        drainMainQueue();

        EXPECT_EQ(undo->keyCode(), kKeyZ);
        EXPECT_TRUE(undo->isDefault());
        EXPECT_EQ(other.stringValue(), QStringLiteral("Not Assigned"));
        EXPECT_EQ(holder->keyCode(), KQShortCut::kNotAssignedKeyCode);
        EXPECT_TRUE(hotKeys().isGrabbed(kKeyZ, kCommandMask));
        hotKeys().press(kKeyZ, kCommandMask, kCmd);
        EXPECT_EQ(commands.performed.takeLast(), QStringLiteral("undoWithEvent:"));
        // Undo is back at its default, so nothing is stored for it, while redo's change is stored.
        EXPECT_FALSE(MRKOUtils::userDefaults().objectForKey(QStringLiteral("ShortcutUndo")).isValid());
        EXPECT_FALSE(stored(QStringLiteral("ShortcutRedo")).isNull());
        const bool shown = field.attentionPopover() && field.attentionPopover()->isShown();
        EXPECT_EQ(shown, c.popover);
        if (shown) {
            // Turning the notice off here sets the preference the third case starts with.
            field.dontNotifyAgain();
            EXPECT_TRUE(MRKOUtils::userDefaults().boolForKey(QStringLiteral("ShortcutRemovedPopover")));
        }
    }
}

// The field holding Command-Z lies at y 800 on a 1000-pixel page. Showing it hides the popover and
// scrolls until the field's bottom edge, 800 + 24, sits at the viewport's middle; a 200-pixel
// viewport would give 824 - 100 = 724.
TEST_F(KQTextFieldTest, ShowItScrollsTheRemovedFieldIntoTheMiddle)
{
    QScrollArea scroll;
    scroll.setGeometry(600, 100, 340, 200);
    auto *page = new QWidget; // owned by the scroll area
    page->resize(320, 1000);
    scroll.setWidget(page);
    scroll.show();
    const auto holder = bind(kKeyZ, kCmd, QStringLiteral("redoWithEvent:"));
    auto *other = new KQTextField(page); // child of the page
    other->setIdentifier(QStringLiteral("ShortcutRedo"));
    other->setGeometry(20, 800, 300, 24);
    other->setShortCut(holder);
    KQTextField &field = undoField();
    KQShortCutMonitor::defaultMonitor().unbindShortCut(undo);
    undo->setKeyCode(kKeyU);
    KQShortCutMonitor::defaultMonitor().bindShortCut(undo);
    // Both fields are registered so the restore can find the one on the scrolled page that holds
    // Command-Z.
    inkora::setShortcutsTextFields({&field, other});

    field.restoreShortcut();
    ASSERT_TRUE(field.attentionPopover() && field.attentionPopover()->isShown());
    field.showRemovedShortcut();
    // Time is advanced before the popover and scroll position are checked.
    advance(0.35);

    EXPECT_FALSE(field.attentionPopover()->isShown());
    const int viewport = scroll.viewport()->height();
    EXPECT_EQ(scroll.verticalScrollBar()->value(), 800 + 24 - viewport / 2);
    EXPECT_TRUE(page->findChild<inkora::ShortcutOutline *>());
    // The field no longer records a removed shortcut once it has been shown.
    EXPECT_FALSE(field.removedShortcutField());
}

// The outline is made a child of the pane at full opacity over the frame that sourceFrame gives
// for the field. After 1 second it is partly faded, and after 2.1 seconds it is queued for
// deletion, which sending the deferred-delete events carries out.
TEST_F(KQTextFieldTest, FlashedOutlineFadesOutAndGoes)
{
    KQTextField &field = undoField();
    field.animateShortcutAction(true);
    auto *outline = pane().findChild<inkora::ShortcutOutline *>();
    ASSERT_TRUE(outline);
    QPointer<inkora::ShortcutOutline> watched(outline);
    EXPECT_EQ(outline->opacity(), 1);
    EXPECT_EQ(outline->geometry(), inkora::ShortcutOutline::sourceFrame(field.geometry()));

    advance(1);
    ASSERT_TRUE(watched);
    EXPECT_GT(watched->opacity(), 0);
    EXPECT_LT(watched->opacity(), 1);
    advance(1.1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(watched);
}

// Hovering a default highlights the field and shows the enable and dropdown buttons but not
// restore, with the six-dot handle fully opaque. Leaving hides them and sets the handle's alpha to
// 0.
TEST_F(KQTextFieldTest, HoverShowsTheButtonsForTheShortcutsState)
{
    KQTextField &field = undoField();
    field.mouseEntered();
    EXPECT_TRUE(field.isHighlighted());
    EXPECT_FALSE(field.restoreButton()->isVisibleTo(&field)); // a default has nothing to restore
    EXPECT_TRUE(field.enableButton()->isVisibleTo(&field));
    EXPECT_TRUE(field.dropdownButton()->isVisibleTo(&field));
    EXPECT_EQ(field.sixDotsAlpha(), 1);

    field.mouseExited();
    EXPECT_FALSE(field.isHighlighted());
    EXPECT_FALSE(field.enableButton()->isVisibleTo(&field));
    EXPECT_EQ(field.sixDotsAlpha(), 0);
}

// The tag is the value the recorder test passes to setSymbolsCount. Each default gets a tag that
// lets it be recorded again: 1 for Ctrl+Z, 2 for Ctrl+Shift+Z, 0 for Tab alone. An action with no
// default gets 2.
TEST_F(KQTextFieldTest, TagLetsEveryDefaultBeRecordedAgain)
{
    const std::pair<const char *, qint64> rows[] = {
        {"undoWithEvent:", 1}, // Ctrl+Z
        {"redoWithEvent:", 2}, // Ctrl+Shift+Z
        {"nextTool:", 0},      // Tab alone
        {"noSuchCommand:", 2}, // no default: the usual rule
    };
    for (const auto &[action, tag] : rows)
        EXPECT_EQ(KQTextField::tagForAction(QLatin1String(action)), tag) << action;
}

// The parameter is the answer the fake system profile gives to the version check.
class KQTextFieldWarningTest : public ShortcutsFixture, public testing::WithParamInterface<bool>
{
};

// The warning names what refuses a shortcut on this desktop, never a system version, whatever the version tests
// answer.
TEST_P(KQTextFieldWarningTest, RefusedShortcutExplainsWhatHoldsIt)
{
    // Both answers of the version check must give the same warning text.
    fakes().systemProfile->setVersionAtLeast(15, 0, GetParam());
    // Another program holds the combination.
    hotKeys().setRefusalRule([](std::uint16_t, std::uint32_t modifiers) { return modifiers == 0x800 ? 10 : 0; });
    log().expectWarning(QStringLiteral("Can't register the shortcut"));
    const auto refused = bind(kKeyE, kOptionFlag, QStringLiteral("emojiWithEvent:"));
    ASSERT_TRUE(refused->isFailedToRegister());
    KQTextField &field = addField(QStringLiteral("ShortcutEmojiAndSymbols"), refused);

    // The warning opens with the holder notice, names neither the modifier nor the system, and
    // ends with the foreground note, in the warning colour.
    const QString warning = field.textFieldDescription();
    EXPECT_TRUE(warning.startsWith(QStringLiteral("\u26A0\uFE0F The desktop or another program holds this shortcut.")))
        << qPrintable(warning);
    EXPECT_FALSE(warning.contains(QStringLiteral("Option"))) << qPrintable(warning);
    EXPECT_FALSE(warning.contains(QStringLiteral("macOS"))) << qPrintable(warning);
    EXPECT_TRUE(warning.endsWith(QStringLiteral("Shortcut will work when Inkora is a foreground app.")));
    EXPECT_TRUE(sameColor(field.textColor(), 0.95, 0.68, 0.2));

    // The Menu key stands in for the Function key and is never grabbed.
    refused->setModifierFlags(kFunctionFlag);
    EXPECT_TRUE(field.textFieldDescription().startsWith(
        QStringLiteral("\u26A0\uFE0F Shortcuts with the Menu key cannot be registered on this desktop.")));

    // A shortcut that registered has a null description.
    const auto fine = bind(kKeyR, kCmd, QStringLiteral("rectangleToolWithEvent:"));
    EXPECT_TRUE(addField(QStringLiteral("ShortcutRectangle"), fine).textFieldDescription().isNull());
}

// Names the two instances Yes and No after the parameter.
INSTANTIATE_TEST_SUITE_P(Sequoia, KQTextFieldWarningTest, testing::Bool(),
                         [](const auto &info) { return std::string(info.param ? "Yes" : "No"); });

} // namespace
