/*
 * Checks CircleMenus. One radial menu is shown around the pointer until it is removed, and removal
 * pops the cursor its press pushed. A right press and release sends the extra action chosen by the
 * held modifier from live settings. CommandCanvas records each action passed to invokeExtraAction
 * so the tests can compare the sent commands.
 */
#include "canvas/CircleMenus.h"

#include "foundation/LiveSettings.h"
#include "platform/Keys.h"
#include "platform/fake/FakeCursorStack.h"
#include "platform/fake/FakeServices.h"
#include "tests/canvas/CanvasFixture.h"
#include "tools/MRKOCircleMenuProtocol.h"

using platform::EventType;

namespace {

/// Records the commands a right click sends.
class CommandCanvas final : public RecordingCanvas
{
public:
    using RecordingCanvas::RecordingCanvas;
    // Commands in the order the canvas received them; tests clear it before each press.
    std::vector<quint64> commands;

protected:
    void invokeExtraAction(quint64 action) override { commands.push_back(action); }
};

class CircleMenusTest : public CanvasFixture
{
protected:
    void TearDown() override
    {
        m_view.reset();
        CanvasFixture::TearDown();
    }
    CommandCanvas &commandCanvas()
    {
        m_view = std::make_unique<QWidget>();
        m_view->resize(400, 400);
        // The canvas is a Qt child of the view, so resetting the view in TearDown deletes it.
        return *new CommandCanvas(QRectF(0, 0, 400, 400), 1.0, m_view.get()); // child of the view
    }
    platform::FakeCursorStack &cursors() { return *fakes().cursorStack; }

private:
    std::unique_ptr<QWidget> m_view;
};

} // namespace

TEST_F(CircleMenusTest, OneRadialMenuAtATimeAroundThePointerUntilItIsRemoved)
{
    RecordingCanvas &canvas = makeCanvas();
    inkora::CircleMenus menus(canvas, canvas.layerTrees());
    pointAt(canvas, QPointF(150.2, 200.2));

    MRKOCircleMenuProtocol *tools = menus.circleMenu();
    ASSERT_NE(tools, nullptr);
    EXPECT_EQ(menus.shownCircleMenu(), tools);
    // (150.2, 200.2) is taken as the whole point (150, 200), and a 200 by 200 menu centred there
    // has its origin at (50, 100).
    EXPECT_EQ(tools->layer()->frame(), QRectF(50, 100, 200, 200)) << "centred on the whole point under the pointer";
    EXPECT_EQ(tools->layer()->superlayer(), &canvas.viewLayer());
    EXPECT_EQ(menus.circleSwatchMenu(), tools) << "the menu that shows answers";

    // One cursor is pushed, so a depth of 0 after removal shows exactly one pop. The second
    // removal, with no menu left, must pop nothing.
    cursors().push(QCursor(Qt::ArrowCursor)); // as the press pushed it
    menus.removeCircleMenuIfNeeded();
    EXPECT_EQ(menus.shownCircleMenu(), nullptr);
    EXPECT_EQ(cursors().depth(), 0);
    menus.removeCircleMenuIfNeeded(); // nothing left to remove
    EXPECT_EQ(cursors().depth(), 0);
}

TEST_F(CircleMenusTest, TheReleaseSendsTheCommandTheHeldModifierChooses)
{
    struct Row
    {
        const char *name;
        quint64 flags;
        quint64 command;
    };
    inkora::LiveSettings &live = inkora::liveSettings();
    // Plain clicks send action 1 and Command clicks send 7. Option's action is 0, so the Option
    // row expects the plain action 1 instead.
    live.rightClickExtraAction = 1;
    live.rightClickCommandAction = 7;
    live.rightClickOptionAction = 0;
    CommandCanvas &canvas = commandCanvas();
    inkora::CircleMenus menus(canvas, canvas.layerTrees());
    for (const Row &row : {Row{"Plain", 0, 1}, Row{"Command", platform::kCommandFlag, 7},
                           Row{"OptionWithoutItsOwn", platform::kOptionFlag, 1}}) {
        SCOPED_TRACE(row.name);
        canvas.commands.clear();
        menus.rightMouseDown(pointerEvent(EventType::RightMouseDown, QPointF(100, 100), row.flags));
        menus.rightMouseUp(pointerEvent(EventType::RightMouseUp, QPointF(100, 100), row.flags));
        EXPECT_EQ(canvas.commands, std::vector<quint64>{row.command});
    }

    canvas.commands.clear();
    // A release with no press before it sends nothing.
    menus.rightMouseUp(pointerEvent(EventType::RightMouseUp, QPointF(100, 100)));
    EXPECT_TRUE(canvas.commands.empty()) << "a release whose press never came";
}
