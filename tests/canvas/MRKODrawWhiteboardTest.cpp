/*
 * Exercises the whiteboard behind each drawing canvas through an AppDelegate subclass running over
 * fake screens. It covers layout geometry, colour types and the stored custom colour, handing a
 * hidden board to another display, ghost-mode opacity, the close button's hover and press,
 * disabled displays, and snapshots that carry the whiteboard. The fixture's shell() installs N
 * fake displays and makes a drawable for each, and canvasAt() then reads canvases from the
 * delegate's window controllers, so tests call shell() before canvasAt(). User defaults, live
 * settings and the colour controller are shared across tests, and several tests set or reset them
 * explicitly.
 */
#include "app/AppDelegate.h"
#include "canvas/CanvasSnapshots.h"
#include "canvas/CanvasUndo.h"
#include "canvas/MRKODissolveMode.h"
#include "canvas/MRKODraw.h"
#include "canvas/MRKOLayerTracking.h"
#include "canvas/MRKOWhiteBackController.h"
#include "canvas/MRKOWhiteBoardColorController.h"
#include "canvas/MRKOWhiteBoardCustomColorButton.h"
#include "canvas/MRKOWindowController.h"
#include "canvas/Overlay.h"
#include "canvas/Whiteboard.h"
#include "foundation/LiveSettings.h"
#include "foundation/MRKOUtils.h"
#include "foundation/NSColor+OnOffColor.h"
#include "platform/Defaults.h"
#include "platform/UndoManager.h"
#include "platform/fake/FakeScreens.h"
#include "snapshots/MRKOSnapshot.h"
#include "tests/canvas/CanvasFixture.h"

#include <QLabel>

namespace {

// Two displays side by side, built as the shell builds them.
class BoardDelegate final : public AppDelegate
{
};

class MRKODrawWhiteboardTest : public CanvasFixture
{
protected:
    void TearDown() override
    {
        // The delegate, with its window controllers and canvases, is released before the fixture's
        // own teardown runs.
        m_delegate.reset();
        CanvasFixture::TearDown();
    }

    static inkora::LiveSettings &live() { return inkora::liveSettings(); }

    BoardDelegate &shell(int displays)
    {
        m_delegate = std::make_unique<BoardDelegate>();
        QList<platform::ScreenInfo> screens;
        for (int i = 0; i < displays; ++i)
            screens.append(platform::FakeScreens::makeScreen(quint32(i + 1), QRectF(1440 * i, 0, 1440, 900)));
        // The screen list is set before any drawable is made, so each makeScreenDrawableShow call
        // sees the full set.
        fakes().screens->setScreens(screens);
        for (const platform::ScreenInfo &screen : screens)
            m_delegate->makeScreenDrawableShow(screen, false);
        return *m_delegate;
    }

    // Valid only after shell() and for an index below its display count; the canvas belongs to the
    // delegate and goes with it.
    MRKODraw &canvasAt(int index) { return *m_delegate->windowControllersArray().at(index)->drawView(); }

    // The hover-tracked buttons are checked through the layer their tracker draws into.
    static platform::LayerPtr button(const std::shared_ptr<MRKOLayerTracking> &tracker) { return tracker->layer(); }

private:
    std::unique_ptr<BoardDelegate> m_delegate;
};

TEST_F(MRKODrawWhiteboardTest, LayoutsPlaceTheBackAndItsButtons)
{
    struct Row
    {
        const char *name;
        qint64 layout;
        QRectF back;
        double radius;
        QRectF close;
        QRectF menu;
    };
    // Close sits 4 in from the back's left and 4 below its upper edge in y-up points, so a
    // 450-high back gives y = 450 - 4 - 17 = 429. The menu sits 5 in from the right and 3 below
    // the top, so a 720-wide back gives x = 720 - 5 - 26 = 689 and y = 450 - 3 - 22 = 425. Code 42
    // falls back to the whole-display frame yet keeps radius 10.
    const std::vector<Row> rows = {
        {"TopLeftQuarter", 5, {0, 450, 720, 450}, 10, {4, 429, 17, 17}, {689, 425, 26, 22}},
        {"TopHalf", 3, {0, 450, 1440, 450}, 0, {4, 429, 17, 17}, {1409, 425, 26, 22}},
        {"Whole", 0, {0, 0, 1440, 900}, 0, {4, 879, 17, 17}, {1409, 875, 26, 22}},
        {"UnknownIsWhole", 42, {0, 0, 1440, 900}, 10, {4, 879, 17, 17}, {1409, 875, 26, 22}},
    };
    BoardDelegate &delegate = shell(1);
    MRKODraw &canvas = canvasAt(0);
    // The back exists only while the whiteboard is on, so it is switched on before the loop.
    delegate.setWhiteboard(true);
    ASSERT_TRUE(canvas.whiteboard().hasWhiteBack());
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        canvas.whiteboard().whiteBoardLayoutSelected(row.layout);
        // The layout choice is stored in user defaults under a key ending in the display's index.
        EXPECT_EQ(MRKOUtils::userDefaults().integerForKey(QStringLiteral("wb_0")), row.layout);
        EXPECT_EQ(canvas.whiteboard().whiteBack()->frame(), row.back);
        EXPECT_EQ(canvas.whiteboard().whiteBack()->cornerRadius(), row.radius);
        EXPECT_EQ(canvas.whiteboard().whiteBackCloseButtonRect(), row.close);
        EXPECT_EQ(canvas.whiteboard().whiteBackMenuRect(), row.menu);
        EXPECT_EQ(button(canvas.whiteboard().wbController()->menuWhiteBackTracking)->frame(), row.menu)
            << "stays top right";
        // The areas are in the canvas's points: the back's origin added.
        EXPECT_EQ(canvas.whiteboard().wbController()->closeWhiteBackTrackingArea->rect(),
                  row.close.translated(row.back.topLeft()));
    }
}

TEST_F(MRKODrawWhiteboardTest, ColoursFollowTheColourType)
{
    struct Row
    {
        const char *name;
        qint64 type;
        QColor colour;
    };
    // Reset first so the custom row (type 3) sees the default custom colour, not one stored by an
    // earlier test.
    MRKOWhiteBoardColorController::colorController().resetColor();
    // Types 0 to 2 give fixed white, dark grey and black, 3 gives the controller's custom colour,
    // and any other value gives black.
    const std::vector<Row> rows = {
        {"White", 0, QColor::fromRgbF(1, 1, 1, 1)},    {"DarkGrey", 1, QColor::fromRgbF(0.2, 0.2, 0.2, 1)},
        {"Black", 2, QColor::fromRgbF(0, 0, 0, 1)},    {"CustomAfterReset", 3, QColor::fromRgbF(1.0, 0.91, 0.83, 1)},
        {"AnyOther", 7, QColor::fromRgbF(0, 0, 0, 1)},
    };
    BoardDelegate &delegate = shell(2);
    delegate.setWhiteboard(true);
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Selecting on one canvas is expected to recolour the backs on both displays and record
        // the type in live settings.
        canvasAt(0).whiteboard().whiteBoardColorSelected(row.type);
        EXPECT_EQ(live().whiteBoardColorType, row.type);
        for (int i = 0; i < 2; ++i) {
            if (canvasAt(i).whiteboard().hasWhiteBack())
                EXPECT_EQ(canvasAt(i).whiteboard().whiteBack()->backgroundColor(), row.colour);
        }
    }
}

TEST_F(MRKODrawWhiteboardTest, AnUnreadableCustomColourGivesTheDefault)
{
    auto &controller = MRKOWhiteBoardColorController::colorController();
    // A string that does not parse as a colour is stored under the key the custom colour is loaded
    // from.
    MRKOUtils::userDefaults().setObject(QStringLiteral("not a colour"), QStringLiteral("WhiteBoardCustomColor"));
    controller.loadColor();
    EXPECT_EQ(controller.effectiveColor(), MRKOWhiteBoardColorController::defaultWhiteBoardCustomColor());
    // An invalid QColor is likewise replaced by the default.
    controller.setWhiteboardColor(QColor());
    EXPECT_EQ(controller.effectiveColor(), MRKOWhiteBoardColorController::defaultWhiteBoardCustomColor());
    controller.setWhiteboardColor(QColor::fromRgbF(0, 0.5, 0, 1));
    // A valid colour is persisted as its sRGB string form.
    EXPECT_EQ(MRKOUtils::userDefaults().stringForKey(QStringLiteral("WhiteBoardCustomColor")),
              OnOffColor::srgbColorStringValue(QColor::fromRgbF(0, 0.5, 0, 1)));
    // Leaves the shared controller at its default for later tests.
    controller.resetColor();
}

TEST_F(MRKODrawWhiteboardTest, HidingMovesTheWhiteboardOnToTheNextDisplay)
{
    BoardDelegate &delegate = shell(2);
    MRKOUtils::userDefaults().setBool(true, QStringLiteral("wbHidden_1"));
    // The canvas on display 1 reads its hidden flag here, before the whiteboard is turned on.
    canvasAt(1).whiteboard().updateWhiteboardSettings();
    delegate.setWhiteboard(true);
    ASSERT_TRUE(canvasAt(0).whiteboard().hasWhiteBack());
    ASSERT_FALSE(canvasAt(1).whiteboard().hasWhiteBack());

    // Hiding display 0 marks it hidden and hands the board to display 1, whose hidden key is
    // removed rather than set false.
    canvasAt(0).whiteboard().hideWhiteBoardSelected();

    EXPECT_FALSE(canvasAt(0).whiteboard().hasWhiteBack());
    EXPECT_TRUE(MRKOUtils::userDefaults().boolForKey(QStringLiteral("wbHidden_0")));
    EXPECT_TRUE(canvasAt(1).whiteboard().hasWhiteBack());
    EXPECT_FALSE(MRKOUtils::userDefaults().objectForKey(QStringLiteral("wbHidden_1")).isValid());
    EXPECT_EQ(delegate.windowControllersWithoutWhiteboards().size(), 1);
}

TEST_F(MRKODrawWhiteboardTest, ACanvasNoControllerHoldsHidesItsOwnBoardOnly)
{
    shell(1);
    // A fixture-made canvas belongs to no window controller of the delegate, so hiding its board
    // hands it to no other display.
    RecordingCanvas &tour = makeCanvas(QSizeF(400, 300));
    tour.whiteboard().makeWhiteBack();
    ASSERT_TRUE(tour.whiteboard().hasWhiteBack());
    tour.whiteboard().hideWhiteBoardSelected();
    EXPECT_FALSE(tour.whiteboard().hasWhiteBack());
    EXPECT_FALSE(canvasAt(0).whiteboard().hasWhiteBack()) << "nothing moved on";
}

TEST_F(MRKODrawWhiteboardTest, GhostModeDimsTheBackAndHidesItsButtons)
{
    BoardDelegate &delegate = shell(1);
    delegate.setWhiteboard(true);
    MRKODraw &canvas = canvasAt(0);
    // Ghost mode halves the back's opacity and sets every sublayer, including the buttons, to
    // zero.
    canvas.whiteboard().whiteBackSemiTransparent();
    EXPECT_EQ(canvas.whiteboard().whiteBack()->opacity(), 0.5);
    for (const auto &layer : canvas.whiteboard().whiteBack()->sublayers())
        EXPECT_EQ(layer->opacity(), 0);
    canvas.whiteboard().whiteBackFullOpaque();
    EXPECT_EQ(canvas.whiteboard().whiteBack()->opacity(), 1);

    // Switching off and on again with the overlay pinned on top rebuilds the back already dimmed.
    delegate.setWhiteboard(false);
    inkora::overlay().setPinnedOnTop(true);
    delegate.setWhiteboard(true);
    EXPECT_EQ(canvas.whiteboard().whiteBack()->opacity(), 0.5) << "made in ghost mode";
}

TEST_F(MRKODrawWhiteboardTest, HoverTintsAButtonAndAPressOnCloseEndsTheWhiteboard)
{
    BoardDelegate &delegate = shell(1);
    delegate.setWhiteboard(true);
    MRKODraw &canvas = canvasAt(0);
    const auto &close = canvas.whiteboard().wbController()->closeWhiteBackTracking;
    const auto pixel = [&] { return button(close)->contents()->pixelColor(8, 2); }; // on the disc
    ASSERT_TRUE(button(close)->contents());
    EXPECT_FALSE(close->entered());

    // In the whole-display layout the close area is (4, 879, 17, 17), so (12, 888) falls inside it
    // and (300, 300) outside.
    platform::Event move = pointerEvent(platform::EventType::MouseMoved, QPointF(12, 888));
    // trackingAreas() returns a const reference; the cast lets the test feed pointer moves
    // straight into it.
    const_cast<platform::TrackingAreas &>(canvas.trackingAreas()).pointerMoved(move, QPointF(12, 888), true);
    EXPECT_TRUE(close->entered());
    const QColor accent = pixel();
    const_cast<platform::TrackingAreas &>(canvas.trackingAreas()).pointerMoved(move, QPointF(300, 300), true);
    EXPECT_FALSE(close->entered());
    EXPECT_NE(pixel(), accent);

    // A press inside the close area switches the whiteboard off for the whole delegate and removes
    // the back.
    canvas.mouseDown(pointerEvent(platform::EventType::LeftMouseDown, QPointF(12, 888)));
    EXPECT_FALSE(delegate.isWhiteboardOn());
    EXPECT_FALSE(canvas.whiteboard().hasWhiteBack());
}

TEST_F(MRKODrawWhiteboardTest, ADisabledDisplayGetsNoWhiteboard)
{
    BoardDelegate &delegate = shell(2);
    // Disabled before the whiteboard goes on, display 1 gets no back; re-enabling it while the
    // board is on adds one.
    delegate.setScreenDisabledAtIndex(true, 1);
    delegate.setWhiteboard(true);
    EXPECT_TRUE(canvasAt(0).whiteboard().hasWhiteBack());
    EXPECT_FALSE(canvasAt(1).whiteboard().hasWhiteBack());
    delegate.setScreenDisabledAtIndex(false, 1);
    EXPECT_TRUE(canvasAt(1).whiteboard().hasWhiteBack());
}

TEST_F(MRKODrawWhiteboardTest, DisablingADisplayClearsItsDrawingsAndTheirUndoStepsOnly)
{
    BoardDelegate &delegate = shell(2);
    platform::UndoManager &undo = AppDelegate::undoManager();
    // With event grouping off, the test expects one separate undo step per display's drawing.
    undo.setGroupsByEvent(false);
    for (int i : {0, 1}) {
        canvasAt(i).setDissolveMode(MRKODissolveModeFreeze);
        addDrawing(canvasAt(i), QRectF(100, 100, 50, 50));
    }
    ASSERT_EQ(canvasAt(1).undo().layers().size(), 1u);

    // Disabling display 1 drops its drawing and its undo step, while display 0 keeps both.
    delegate.setScreenDisabledAtIndex(true, 1);
    EXPECT_TRUE(canvasAt(1).undo().layers().empty());
    EXPECT_EQ(canvasAt(0).undo().layers().size(), 1u);
    undo.undo(); // the step left is the first display's
    EXPECT_TRUE(canvasAt(0).undo().layers().empty());
    EXPECT_FALSE(undo.canUndo()) << "nothing brings the disabled display's drawing back";
}

TEST_F(MRKODrawWhiteboardTest, TheCustomColourButtonStoresThePickedColourAndRecoloursTheBoards)
{
    BoardDelegate &delegate = shell(1);
    // Type 3 is chosen before the whiteboard goes on, so the back is built in the custom colour.
    canvasAt(0).whiteboard().whiteBoardColorSelected(3);
    delegate.setWhiteboard(true);
    MRKOWhiteBoardCustomColorButton button;
    button.resize(120, 24);
    button.show();
    // The 17x17 swatch is flush right and vertically centred in the 120x24 button: x = 120 - 17 =
    // 103, and y = (24 - 17) / 2 = 3.5, which lands on 4.
    EXPECT_EQ(button.swatchView()->geometry(), QRect(103, 4, 17, 17)) << "at the right end, centred";

    const QColor picked = QColor::fromRgbF(0.1, 0.6, 0.3, 1);
    // The picked colour goes to the shared controller, recolouring the back and updating the
    // button's effective colour.
    button.colorPopoverChangesAColor(picked);
    EXPECT_EQ(canvasAt(0).whiteboard().whiteBack()->backgroundColor(), picked);
    EXPECT_EQ(button.effectiveColor(), picked);
    const QColor centre = button.imageOff().pixelColor(8, 8);
    // The swatch's centre pixel must match within 2 per channel.
    EXPECT_NEAR(centre.green(), picked.green(), 2) << "the swatch shows it";
    EXPECT_NEAR(centre.red(), picked.red(), 2);

    button.resetColor();
    EXPECT_EQ(button.effectiveColor(), MRKOWhiteBoardColorController::defaultWhiteBoardCustomColor());
}

} // namespace

TEST_F(MRKODrawWhiteboardTest, ASnapshotKeepsTheWhiteboardAndApplyingItBringsItBack)
{
    BoardDelegate &delegate = shell(2);
    MRKODraw &canvas = canvasAt(0);
    const QColor custom = QColor::fromRgbF(0, 0.5, 0, 1);
    // The custom colour, colour type 3 and layout 5 are all set before the whiteboard goes on, so
    // the snapshot records each of them.
    MRKOWhiteBoardColorController::colorController().setWhiteboardColor(custom);
    canvas.whiteboard().whiteBoardColorSelected(3);
    canvas.whiteboard().whiteBoardLayoutSelected(5);
    delegate.setWhiteboard(true);
    const std::shared_ptr<MRKOSnapshot> shot = canvas.snapshots().snapshot();
    EXPECT_TRUE(shot->whiteboard());
    EXPECT_EQ(shot->whiteboardColorType(), 3);
    EXPECT_EQ(shot->whiteboardLayout(), 5u);
    EXPECT_EQ(shot->whiteboardCustomColor().toQColor(), custom);
    ASSERT_FALSE(shot->screenBitmap().isNull()) << "a stored shot, so applying it applies its whiteboard";

    // Another board: the first display's hidden, the colour and layout changed, then off.
    canvas.whiteboard().hideWhiteBoardSelected();
    canvas.whiteboard().whiteBoardLayoutSelected(0);
    canvas.whiteboard().whiteBoardColorSelected(0);
    MRKOWhiteBoardColorController::colorController().setWhiteboardColor(QColor::fromRgbF(1, 0, 0, 1));

    // With applySnapshotWithWhiteboard off, applying restores nothing of the board, so the hidden
    // display and layout 0 remain.
    live().applySnapshotWithWhiteboard = false;
    canvas.snapshots().applySnapshot(shot);
    EXPECT_FALSE(canvas.whiteboard().hasWhiteBack()) << "left alone unless asked";
    EXPECT_EQ(canvas.whiteboard().whiteboardLayout(), 0);

    // With it on, the shot's layout, colour type and custom colour return, and display 0's hidden
    // key is removed.
    live().applySnapshotWithWhiteboard = true;
    canvas.snapshots().applySnapshot(shot);
    EXPECT_TRUE(canvas.whiteboard().hasWhiteBack()) << "shown on its display although that one was hidden";
    EXPECT_FALSE(canvas.whiteboard().whiteboardIsHidden());
    EXPECT_FALSE(MRKOUtils::userDefaults().objectForKey(QStringLiteral("wbHidden_0")).isValid());
    EXPECT_EQ(canvas.whiteboard().whiteboardLayout(), 5);
    EXPECT_EQ(live().whiteBoardColorType, 3);
    EXPECT_EQ(MRKOWhiteBoardColorController::colorController().whiteboardColor(), custom);

    // From the whiteboard off, too.
    delegate.setWhiteboard(false);
    // Applying the shot also switches a whiteboard that is off back on.
    canvas.snapshots().applySnapshot(shot);
    EXPECT_TRUE(delegate.isWhiteboardOn());
    EXPECT_TRUE(canvas.whiteboard().hasWhiteBack());

    // A shot without a whiteboard turns it off; a semi-snapshot (undo, redo) leaves it.
    canvas.snapshots().applySnapshot(canvas.currentSnapshot());
    EXPECT_TRUE(delegate.isWhiteboardOn());
    // Clearing the shot's flag makes applying it switch the whiteboard off, and a fresh snapshot
    // then records it as off.
    shot->setWhiteboard(false);
    canvas.snapshots().applySnapshot(shot);
    EXPECT_FALSE(delegate.isWhiteboardOn());
    EXPECT_FALSE(canvas.snapshots().snapshot()->whiteboard());
}
