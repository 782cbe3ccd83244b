/*
 * Tests the drag-and-drop helper of a shortcut field, built on a field of its own in the shared
 * fixture. Starting a drag puts a dashed source outline over the field, and another field dragged
 * over it shows a solid insertion outline and highlights the field. A drop of another plain
 * field's data swaps the two fields' key codes once the main queue runs; a drop of the field on
 * itself opens the recorder popover instead. Outlines fade and are deleted later, so the tests
 * advance the clock and flush deferred deletes before checking that they are gone.
 */
#include "shortcuts/ShortcutFieldDrag.h"

#include "platform/Keys.h"
#include "shortcuts/KQShortCut.h"
#include "shortcuts/KQShortCutPopover.h"
#include "shortcuts/KQShortCutTextField.h"
#include "shortcuts/KQTextField.h"
#include "shortcuts/ShortcutFieldColours.h"
#include "shortcuts/ShortcutOutline.h"
#include "tests/shortcuts/ShortcutsFixture.h"

#include <QCoreApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QPointer>

namespace {

using inkora::ShortcutFieldDrag;
using inkora::ShortcutOutline;

constexpr quint64 kCmd = platform::kCommandFlag;

// Returns drag data under the field's own pasteboard type, the kind the helper answers; the plain
// text data below is the kind it refuses.
std::unique_ptr<QMimeData> dragData()
{
    auto data = std::make_unique<QMimeData>();
    data->setData(QLatin1String(KQTextField::kDragPasteboardType), QByteArray(16, '\0'));
    return data;
}

/// A drag helper of its own on the undo command's field, beside the field's own.
class ShortcutFieldDragTest : public ShortcutsFixture
{
protected:
    void SetUp() override
    {
        ShortcutsFixture::SetUp();
        undo = bind(platform::kKeyZ, kCmd, QStringLiteral("undoWithEvent:"));
        redo = bind(platform::kKeyY, kCmd, QStringLiteral("redoWithEvent:"));
        field = &addField(QStringLiteral("ShortcutUndo"), undo);
        other = &addField(QStringLiteral("ShortcutRedo"), redo);
        // The helper takes the field by reference, so it is made only once the field exists.
        drag = std::make_unique<ShortcutFieldDrag>(*field);
    }

    void TearDown() override
    {
        // Reset before the fixture's teardown, which destroys the pane and with it the field this
        // helper refers to.
        drag.reset();
        ShortcutsFixture::TearDown();
    }

    // Outlines go by deferred delete; sending the posted DeferredDelete events runs those deletes
    // now, so a QPointer to a faded outline turns null.
    static void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    std::shared_ptr<KQShortCut> undo;
    std::shared_ptr<KQShortCut> redo;
    KQTextField *field = nullptr;
    KQTextField *other = nullptr;
    std::unique_ptr<ShortcutFieldDrag> drag;
};

TEST_F(ShortcutFieldDragTest, TheSourceOutlineLastsWhileTheDragHasStarted)
{
    drag->setDraggingHasStarted(true);
    EXPECT_TRUE(drag->draggingHasStarted());
    QPointer<ShortcutOutline> source = drag->sourceLayer();
    ASSERT_TRUE(source);
    EXPECT_TRUE(source->isDashed());
    EXPECT_EQ(source->color(), inkora::shortcutfield::pressedBlue());
    EXPECT_EQ(source->parentWidget(), field->parentWidget());
    EXPECT_EQ(source->geometry(), ShortcutOutline::sourceFrame(field->geometry()));
    // Starting again keeps the one outline.
    drag->setDraggingHasStarted(true);
    EXPECT_EQ(drag->sourceLayer(), source);

    drag->setDraggingHasStarted(false);
    EXPECT_FALSE(drag->draggingHasStarted());
    EXPECT_EQ(drag->sourceLayer(), nullptr);
    // Stopping only starts the fade, so the outline lasts until the fade time plus a 0.05 s margin
    // has passed and its deferred delete has run.
    advance(ShortcutOutline::kDefaultFadeOutTime + 0.05);
    flushDeletes();
    EXPECT_FALSE(source);
}

TEST_F(ShortcutFieldDragTest, AnotherFieldOverThisOneShowsWhereItWouldLandUntilItLeaves)
{
    const auto data = dragData();
    EXPECT_TRUE(drag->draggingEntered(*data, other));
    QPointer<ShortcutOutline> insertion = drag->insertionLayer();
    ASSERT_TRUE(insertion);
    EXPECT_FALSE(insertion->isDashed());
    EXPECT_EQ(insertion->geometry(), ShortcutOutline::insertionFrame(field->geometry()));
    EXPECT_TRUE(field->isHighlighted());

    drag->draggingExited();
    EXPECT_EQ(drag->insertionLayer(), nullptr);
    EXPECT_FALSE(field->isHighlighted());
    advance(ShortcutOutline::kDefaultFadeOutTime + 0.05);
    flushDeletes();
    EXPECT_FALSE(insertion);
}

TEST_F(ShortcutFieldDragTest, OnlyADropOfAnotherPlainFieldExchangesTheShortcuts)
{
    const auto data = dragData();
    QMimeData text;
    text.setText(QStringLiteral("Ctrl+Shift+U"));
    QWidget stranger;
    KQShortCutTextField recorder;
    struct Case
    {
        const char *name;
        const QMimeData *data;
        QObject *source;
    };
    for (const Case &c : {Case{"no field's data", &text, other}, Case{"another program", data.get(), nullptr},
                          Case{"a widget that is no field", data.get(), &stranger},
                          Case{"the recorder's own field", data.get(), &recorder}}) {
        // Each refused drop returns false and leaves both key codes as SetUp bound them: Z on undo
        // and Y on redo.
        EXPECT_FALSE(drag->performDragOperation(*c.data, c.source, QPointF(150, 12))) << c.name;
        EXPECT_EQ(undo->keyCode(), platform::kKeyZ) << c.name;
        EXPECT_EQ(redo->keyCode(), platform::kKeyY) << c.name;
    }
    EXPECT_FALSE(drag->draggingEntered(text, other));
    EXPECT_EQ(drag->insertionLayer(), nullptr);

    // The field on itself is a click: the recorder opens and nothing is exchanged.
    EXPECT_TRUE(drag->draggingEntered(*data, field));
    EXPECT_EQ(drag->insertionLayer(), nullptr);
    // This drop returns false but shows the shared popover, which is closed so it is not left
    // shown.
    EXPECT_FALSE(drag->performDragOperation(*data, field, QPointF(150, 12)));
    EXPECT_TRUE(KQShortCutPopover::sharedPopover().isShown());
    KQShortCutPopover::sharedPopover().close();

    EXPECT_TRUE(drag->performDragOperation(*data, other, QPointF(150, 12)));
    // The exchange reaches the shortcuts through the main queue, so the key codes are read only
    // after draining it.
    drainMainQueue();
    EXPECT_EQ(undo->keyCode(), platform::kKeyY);
    EXPECT_EQ(redo->keyCode(), platform::kKeyZ);
}

TEST_F(ShortcutFieldDragTest, DropEventsAreTakenOnlyWhenTheDropIs)
{
    const auto data = dragData();
    QDropEvent fromNowhere(QPointF(150, 12), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    drag->dropEvent(fromNowhere);
    // A drop event with no enter before it is left unaccepted.
    EXPECT_FALSE(fromNowhere.isAccepted());

    QDragEnterEvent enter(QPoint(150, 12), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    drag->dragEnterEvent(enter);
    EXPECT_TRUE(enter.isAccepted()) << "the field answers its kind of drag from anywhere";
    // The enter is accepted with a copy action, the action the event offered.
    EXPECT_EQ(enter.dropAction(), Qt::CopyAction);
    QMimeData text;
    text.setText(QStringLiteral("x"));
    QDragEnterEvent refused(QPoint(150, 12), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    drag->dragEnterEvent(refused);
    EXPECT_FALSE(refused.isAccepted());

    QDragLeaveEvent leave;
    // A leave is accepted and leaves no insertion outline, as draggingExited does.
    drag->dragLeaveEvent(leave);
    EXPECT_TRUE(leave.isAccepted());
    EXPECT_EQ(drag->insertionLayer(), nullptr);
}

} // namespace
