/*
 * Checks that the overlay passes tool-state and colour changes to the canvases of the windows it
 * holds, finds the window for a point, announces its shown state only when it changes, and is
 * reached through a global accessor. Each test builds displays with addDisplay, which wires a
 * window, its controller and a counting canvas together and hands them to the overlay. The checks
 * then read the canvases directly and count colour-ball redraws through CountingCanvas. The
 * popover test also puts the overlay behind the global accessor and puts it back with a scope
 * guard, so the tool bars and the popover reach this overlay.
 */
#include "canvas/Overlay.h"

#include "canvas/MRKODraw.h"
#include "canvas/MRKOWindow.h"
#include "canvas/MRKOWindowController.h"
#include "platform/fake/FakeScreens.h"
#include "tests/support/InkoraFixture.h"
#include "tools/KVPopover.h"
#include "tools/MRKOColorButton.h"
#include "tools/MRKOToolColor.h"
#include "tools/MRKOTools.h"
#include "tools/MRKOToolsDelegate.h"
#include "tools/ToolColorPopover.h"

#include <QScopeGuard>
#include <QSignalSpy>

#include <functional>
#include <memory>

namespace {

/// A canvas that counts how often its colour ball is told to show the colour again.
class CountingCanvas final : public MRKODraw
{
public:
    using MRKODraw::MRKODraw;
    // Counts the call instead of redrawing, so a test can compare counts taken before and after a
    // change.
    void colorBallNeedUpdate() override { ++ballUpdates; }
    int ballUpdates = 0;
};

/// The shell's part of a tool bar's choices: they go to the overlay.
class ChoicesToOverlay final : public MRKOToolsDelegate
{
public:
    // Holds a reference, so the overlay must outlive this object; in the popover test the shell is
    // declared after the overlay and is destroyed first.
    explicit ChoicesToOverlay(inkora::Overlay &overlay) : m_overlay(overlay) {}
    void colorTypeChanged(quint64 colorType) override { m_overlay.changeColorType(colorType); }
    void colorDidChanged(const inkora::SrgbColor &color) override { m_overlay.changeColor(color); }

private:
    inkora::Overlay &m_overlay;
};

// Empty subclass, so that the tests can share the addDisplay helper through the fixture.
class OverlayTest : public InkoraFixture
{
protected:
    /// The window and canvas of a display at `frame` (global points, y up), handed to the overlay.
    static CountingCanvas &addDisplay(inkora::Overlay &overlay, quint32 number, const QRectF &frame)
    {
        // The window's own rectangle starts at the origin with the frame's size, while the screen
        // keeps the global frame; the lookup test reads that frame back through window()->frame().
        const platform::ScreenInfo screen = platform::FakeScreens::makeScreen(number, frame);
        const QRectF rect(QPointF(0, 0), frame.size());
        auto window = std::make_unique<MRKOWindow>(rect, screen);
        // Taken before the move on the next line, because the unique_ptr no longer holds the
        // window afterwards.
        MRKOWindow *windowPointer = window.get();
        auto controller = std::make_unique<MRKOWindowController>(std::move(window));
        // The window owns the canvas as its Qt child, so the returned reference lasts only as long
        // as that window does; the first test reads first.ballUpdates before it clears the
        // controllers.
        auto *canvas = new CountingCanvas(rect, 1.0, windowPointer); // child of the window
        // Both the window and its controller are given the same canvas pointer before the
        // controller goes to the overlay.
        windowPointer->setDrawView(canvas);
        controller->setDrawView(canvas);
        overlay.addWindowController(std::move(controller));
        return *canvas;
    }
};

// One row per tool setting: change applies it through the overlay, read takes it from a canvas,
// stored takes it from the overlay's ToolState, and expected is the value all three must show.
// Every value is widened to qint64, so a single EXPECT_EQ covers both the unsigned and the signed
// fields.
struct ToolStateRow
{
    const char *name;
    std::function<void(inkora::Overlay &)> change;
    std::function<qint64(const MRKODraw &)> read;
    std::function<qint64(const inkora::ToolState &)> stored;
    qint64 expected;
};

TEST_F(OverlayTest, CanvasesOfItsWindowsFollowEveryToolStateChangeAndOthersKeepTheirOwn)
{
    const std::vector<ToolStateRow> rows = {
        {"ToolType", [](inkora::Overlay &o) { o.changeToolType(2); },
         [](const MRKODraw &c) { return qint64(c.toolType()); },
         [](const inkora::ToolState &s) { return qint64(s.toolType); }, 2},
        {"Thickness", [](inkora::Overlay &o) { o.changeThickness(4); },
         [](const MRKODraw &c) { return qint64(c.thickness()); },
         [](const inkora::ToolState &s) { return qint64(s.thickness); }, 4},
        {"ColorType", [](inkora::Overlay &o) { o.changeColorType(1); }, [](const MRKODraw &c) { return c.colorType(); },
         [](const inkora::ToolState &s) { return qint64(s.colorType); }, 1},
        {"DissolveMode", [](inkora::Overlay &o) { o.changeDissolveMode(1); },
         [](const MRKODraw &c) { return c.dissolveMode(); }, [](const inkora::ToolState &s) { return s.dissolveMode; },
         1},
    };
    inkora::Overlay overlay;
    CountingCanvas &first = addDisplay(overlay, 1, QRectF(0, 0, 800, 600));
    CountingCanvas &second = addDisplay(overlay, 2, QRectF(800, 0, 800, 600));
    // The outsider canvas hangs off a plain widget that the overlay never receives, so it must
    // keep its values while the overlay's canvases change.
    QWidget parent;
    CountingCanvas outsider(QRectF(0, 0, 100, 100), 1.0, &parent);
    for (const ToolStateRow &row : rows) {
        SCOPED_TRACE(row.name);
        // Read before the change, so whatever value the outsider starts with is accepted.
        const qint64 outsiderBefore = row.read(outsider);
        // Guards the check: if the canvas already held the expected value, the EXPECT lines below
        // would pass even if the overlay did nothing.
        ASSERT_NE(row.read(first), row.expected);

        row.change(overlay);

        EXPECT_EQ(row.read(first), row.expected);
        EXPECT_EQ(row.read(second), row.expected);
        EXPECT_EQ(row.stored(overlay.toolState()), row.expected);
        EXPECT_EQ(row.read(outsider), outsiderBefore);
    }
    // A choice of the colour type also redraws the colour balls.
    EXPECT_EQ(first.ballUpdates, 1);

    // Windows that went take their canvases' subscriptions with them.
    overlay.clearWindowControllers();
    // Once the controllers are cleared, no canvas is left to update, yet changeToolType still
    // records the value in toolState.
    EXPECT_TRUE(overlay.drawViews().empty());
    overlay.changeToolType(5);
    EXPECT_EQ(overlay.toolState().toolType, 5u);
}

TEST_F(OverlayTest, AColourOrHueChangeReachesEveryColourBallAndIsKept)
{
    inkora::Overlay overlay;
    CountingCanvas &first = addDisplay(overlay, 1, QRectF(0, 0, 800, 600));
    CountingCanvas &second = addDisplay(overlay, 2, QRectF(800, 0, 800, 600));
    // The spy is made before any change, so it counts all three announcements below.
    QSignalSpy announced(&overlay, &inkora::Overlay::colorChanged);
    const inkora::SrgbColor blue(0, 0, 1, 1);

    overlay.changeColor(blue);
    // changeColor writes to the shared MRKOToolColor, and changeHue writes to a static on
    // MRKODraw, so neither is read from a canvas.
    EXPECT_EQ(MRKOToolColor::toolColor().color(), blue);
    overlay.changeHue(0.25);
    EXPECT_EQ(MRKODraw::hue(), 0.25);
    overlay.colorNeedsUpdate();

    // One announcement and one ball update per canvas for each call: changeColor, changeHue and
    // colorNeedsUpdate make 3.
    EXPECT_EQ(announced.count(), 3);
    EXPECT_EQ(first.ballUpdates, 3);
    EXPECT_EQ(second.ballUpdates, 3);
}

TEST_F(OverlayTest, AColourPickedInThePopoverReachesEveryToolBarCanvasAndThePopoverOnce)
{
    inkora::Overlay overlay;
    inkora::setOverlay(&overlay);
    // The guard runs on every exit, including an early return from a failed ASSERT. It is declared
    // after the overlay, so the global is reset before the overlay is destroyed.
    const auto handBack = qScopeGuard([] {
        inkora::ToolColorPopover::closePopoverIfShown();
        inkora::setOverlay(nullptr);
    });
    CountingCanvas &first = addDisplay(overlay, 1, QRectF(0, 0, 800, 600));
    CountingCanvas &second = addDisplay(overlay, 2, QRectF(800, 0, 800, 600));
    ChoicesToOverlay shell(overlay);
    // Only the picker reports its choices to the shell; the other tool bar has no delegate, so
    // anything it shows must reach it through the overlay.
    MRKOTools picker;
    picker.setDelegate(&shell);
    picker.show();
    MRKOTools other;
    other.show();
    // Starting at 0 makes the later value of 1 show that the other bar followed the choice.
    ASSERT_EQ(other.colorType(), 0u);

    // The custom colour button chooses the custom colour everywhere and opens the popover.
    picker.colorPopover(nullptr);
    // Drained before the checks, which expect the popover to be shown and the colour type to have
    // spread already.
    drainMainQueue();
    KVPopover &popover = KVPopover::sharedPopover();
    ASSERT_TRUE(popover.isShown());
    EXPECT_EQ(other.colorType(), 1u);
    EXPECT_EQ(first.colorType(), 1);
    EXPECT_EQ(second.colorType(), 1);

    int set = 0;
    // Connected after the popover opened, so only the pick below is counted; the overlay is the
    // context object, so the connection ends with it.
    QObject::connect(&overlay, &inkora::Overlay::customColorChanged, &overlay, [&set] { ++set; });
    // Baselines are taken here because opening the popover already changed the colour type, which
    // redraws the balls.
    const int firstBalls = first.ballUpdates;
    const int secondBalls = second.ballUpdates;
    const inkora::SrgbColor blue(0.1, 0.2, 0.9, 1);
    popover.setColor(blue);
    // One pick must give exactly one customColorChanged, one ball update on each canvas, and the
    // new colour on both tool bars' custom buttons.
    popover.didSelectColor();
    EXPECT_EQ(set, 1);
    EXPECT_EQ(MRKOToolColor::toolColor().color(), blue);
    EXPECT_EQ(first.ballUpdates - firstBalls, 1);
    EXPECT_EQ(second.ballUpdates - secondBalls, 1);
    EXPECT_EQ(picker.customColorButton()->color(), blue);
    EXPECT_EQ(other.customColorButton()->color(), blue);

    // A colour set on the overlay elsewhere (the phone's hue): the open popover and every tool bar show it.
    const inkora::SrgbColor green(0.1, 0.8, 0.2, 1);
    // A colour set directly on the overlay flows the other way: to the open popover and to every
    // tool bar's custom button.
    overlay.changeColor(green);
    EXPECT_EQ(popover.color(), green);
    EXPECT_EQ(picker.customColorButton()->color(), green);
    EXPECT_EQ(other.customColorButton()->color(), green);

    // Back to the rainbow, from the overlay: the tool bars show it.
    overlay.changeColorType(0);
    EXPECT_EQ(picker.colorType(), 0u);
    EXPECT_EQ(other.colorType(), 0u);
}

TEST_F(OverlayTest, LookupsFindTheDisplayHoldingAPointEdgesIncludedElseTheActiveOne)
{
    inkora::Overlay overlay;
    // With no windows, every lookup answers nullptr instead of failing.
    EXPECT_EQ(overlay.windowControllerForPoint(QPointF(10, 10)), nullptr);
    EXPECT_EQ(overlay.activeDrawView(), nullptr);
    EXPECT_EQ(overlay.activeToolBar(), nullptr);
    EXPECT_EQ(overlay.drawViewForMouseLocation(), nullptr);

    MRKODraw &first = addDisplay(overlay, 1, QRectF(0, 0, 800, 600));
    MRKODraw &second = addDisplay(overlay, 2, QRectF(800, 0, 800, 600));
    const QList<MRKOWindowController *> controllers = overlay.windowControllersArray();
    ASSERT_EQ(controllers.size(), 2);
    const QRectF firstFrame = controllers[0]->window()->frame();
    const QRectF secondFrame = controllers[1]->window()->frame();
    // The displays touch: the first spans x 0 to 800 and the second 800 to 1600, so x = 800 lies
    // on both frames.
    ASSERT_EQ(firstFrame.right(), secondFrame.left());
    struct Row
    {
        const char *name;
        QPointF point;
        MRKOWindowController *expected;
    };
    // The shared edge at x = 800 goes to the second display. The top edge is bottom() at y = 600,
    // because these frames are y-up. A point 50 past the second display's right side falls back to
    // the active display, here the first.
    const std::vector<Row> rows = {
        {"InsideTheFirst", firstFrame.center(), controllers[0]},
        {"InsideTheSecond", secondFrame.center(), controllers[1]},
        {"OnTheSharedEdgeTheLaterDisplay", QPointF(firstFrame.right(), firstFrame.center().y()), controllers[1]},
        {"OnTheTopEdge", QPointF(firstFrame.center().x(), firstFrame.bottom()), controllers[0]},
        {"OutsideEveryDisplayTheActiveOne", QPointF(secondFrame.right() + 50, 10), controllers[0]},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(overlay.windowControllerForPoint(row.point), row.expected);
    }
    EXPECT_EQ(overlay.activeWindowController(), controllers[0]);
    EXPECT_EQ(overlay.activeDrawView(), &first);
    EXPECT_EQ(overlay.drawViews(), (std::vector<MRKODraw *>{&first, &second}));
    // Lookups that depend on a tool panel stay nullptr when none was made.
    EXPECT_EQ(overlay.activeToolBar(), nullptr); // no tool panel was made
}

TEST_F(OverlayTest, ShownIsAnnouncedOnlyWhenItChanges)
{
    inkora::Overlay overlay;
    QSignalSpy shown(&overlay, &inkora::Overlay::shownChanged);

    // The overlay starts out not shown, so this first false changes nothing and announces nothing.
    overlay.setActiveAndShown(false);
    overlay.setActiveAndShown(true);
    overlay.setActiveAndShown(true);
    overlay.setActiveAndShown(false);

    // The sequence false, true, true, false changes the state twice, giving the announcements true
    // then false.
    ASSERT_EQ(shown.count(), 2);
    EXPECT_TRUE(shown.at(0).at(0).toBool());
    EXPECT_FALSE(shown.at(1).at(0).toBool());
    EXPECT_FALSE(overlay.isActiveAndShown());
}

TEST_F(OverlayTest, EveryFolderSeesTheHandedOverOverlayElseAnEmptyHiddenOne)
{
    // Before any overlay is handed over, the accessor returns a fallback that is hidden and has no
    // windows.
    inkora::Overlay &none = inkora::overlay();
    EXPECT_FALSE(none.isActiveAndShown());
    EXPECT_TRUE(none.windowControllersArray().isEmpty());
    EXPECT_EQ(none.activeDrawView(), nullptr);

    inkora::Overlay mine;
    inkora::setOverlay(&mine);
    EXPECT_EQ(&inkora::overlay(), &mine);
    inkora::setOverlay(nullptr);
    // Handing over nullptr brings back the very same fallback object, so the two addresses compare
    // equal.
    EXPECT_EQ(&inkora::overlay(), &none);
}

} // namespace
