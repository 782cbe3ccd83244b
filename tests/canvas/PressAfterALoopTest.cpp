#include "canvas/MRKOAuxAction.h"
#include "canvas/MRKODraw.h"
#include "foundation/LiveSettings.h"
#include "platform/EventQueue.h"
#include "platform/Keys.h"
#include "tests/canvas/CanvasFixture.h"

#include <functional>

using platform::EventType;

namespace {

constexpr quint64 kSuper = platform::kControlFlag;
constexpr quint64 kAlt = platform::kOptionFlag;
constexpr quint64 kCtrl = platform::kCommandFlag;

class PressAfterALoopTest : public CanvasFixture
{
protected:
    void SetUp() override
    {
        CanvasFixture::SetUp();
        inkora::liveSettings().limitMouseFPS = false;
    }
};

struct LoopRow
{
    const char *name;
    /// Readies the canvas so that a press at (100, 100) with `flags` runs the loop.
    std::function<void(RecordingCanvas &)> ready;
    quint64 flags;
    bool escape; // the loop is abandoned halfway
};

} // namespace

// A busy program reads the release that ends a loop together with the next press, its drags and its release. The
// loop takes only what is its own: the next press keeps everything after it, to start its own action.
TEST_F(PressAfterALoopTest, TheNextPressReadAlongWithTheEndOfALoopKeepsItsWholeGesture)
{
    const LoopRow rows[] = {
        {"MoveDrawing", [](RecordingCanvas &c) { addDrawing(c, QRectF(50, 50, 100, 100)); }, kCtrl, false},
        {"Band", [](RecordingCanvas &c) { c.setAuxAction(MRKOAuxActionMove); }, 0, false},
        {"BandEscaped", [](RecordingCanvas &c) { c.setAuxAction(MRKOAuxActionMove); }, 0, true},
        {"Eraser", [](RecordingCanvas &) {}, kSuper | kAlt, false},
        {"EraserEscaped", [](RecordingCanvas &) {}, kSuper | kAlt, true},
        {"ScissorsClick", [](RecordingCanvas &c) { addDrawing(c, QRectF(80, 80, 40, 40)); }, kSuper, false},
    };
    platform::EventQueue &queue = platform::EventQueue::shared();
    for (const LoopRow &row : rows) {
        SCOPED_TRACE(row.name);
        RecordingCanvas &canvas = makeFreezeCanvas();
        row.ready(canvas);
        drainMainQueue();
        pointAt(canvas, QPointF(100, 100));
        hover(canvas, QPointF(100, 100), row.flags);

        // Two points: a click for the scissors, still a drag for the others.
        post(pointerEvent(EventType::LeftMouseDragged, QPointF(102, 100), row.flags));
        if (row.escape) {
            postDrags(QPointF(102, 100), QPointF(160, 160), 4, row.flags);
            post(keyEvent(EventType::KeyDown, platform::kKeyEscape, row.flags));
            postDrags(QPointF(160, 160), QPointF(180, 180), 2, row.flags);
        }
        post(pointerEvent(EventType::LeftMouseUp, QPointF(102, 100)));
        post(pointerEvent(EventType::LeftMouseDown, QPointF(300, 300)));
        post(pointerEvent(EventType::LeftMouseDragged, QPointF(320, 300)));
        post(pointerEvent(EventType::LeftMouseUp, QPointF(320, 300)));
        press(canvas, QPointF(100, 100), row.flags);

        EXPECT_EQ(queue.count(), 3u) << "the next press with its drag and its release, and nothing of this one";
        // Only read, with no wait: the press is there.
        const std::optional<platform::Event> next = queue.nextEventMatchingMask(
            platform::eventMask(EventType::LeftMouseDown), 0, platform::RunLoop::EventTrackingMode, false);
        ASSERT_TRUE(next.has_value());
        EXPECT_EQ(next->locationInWindow, QPointF(300, 300));
        drainMainQueue();
    }
}
