/*
 * Tests the overlay's commands, sent by name through the delegate's performAction or by number
 * through invokeExtraAction, on an overlay the fixture launches and shows. Most tests check the
 * effect wherever it lands: the first canvas, the tool bar's buttons and the user defaults under
 * the stored key. Fake alerts count beeps, so a command that refuses audibly is told apart from
 * one that does nothing, and drainMainQueue runs wherever a command's effect is queued rather than
 * done at once.
 */
#include "canvas/CanvasUndo.h"
#include "canvas/MRKODraw.h"
#include "canvas/PointerBall.h"
#include "foundation/LiveSettings.h"
#include "foundation/NSColor+OnOffColor.h"
#include "platform/Defaults.h"
#include "platform/Event.h"
#include "platform/fake/FakeAlerts.h"
#include "platform/fake/FakeServices.h"
#include "remote/RemoteShell.h"
#include "tests/tools/ToolBarFixture.h"
#include "tools/KVPopover.h"
#include "tools/MRKOColorButton.h"
#include "tools/MRKOColorHueController.h"
#include "tools/MRKOThicknessButton.h"
#include "tools/MRKOToolButton.h"
#include "tools/MRKOToolChoseButton.h"
#include "tools/MRKOToolColor.h"
#include "tools/MRKOTools.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>

// The commands that shortcuts, menus, the remote and single keys end in, on a shown overlay with its tool bar.
class ToolCommandsTest : public ToolBarFixture
{
protected:
    // Sends the action with no event; stored reads back the integer default a command wrote.
    void perform(const char *action) { delegate().performAction(QLatin1String(action), nullptr); }
    [[nodiscard]] qint64 stored(const char *key) { return defaults().integerForKey(QLatin1String(key)); }
};

// Starting at 5, next wraps to 0 and previous wraps back to 5, so here 5 is the last thickness;
// the new value must reach the canvas, the stored key and the thickness button alike.
TEST_F(ToolCommandsTest, ThicknessCommandsWrapAroundThroughTheToolBar)
{
    defaults().setInteger(5, QStringLiteral("AllToolsThicknessKey"));
    launchAndShow();

    perform("nextThickness:");
    EXPECT_EQ(canvas(0)->thickness(), 0u);
    EXPECT_EQ(stored("AllToolsThicknessKey"), 0);
    EXPECT_EQ(toolBar()->thicknessButton()->thickness(), 0u);

    perform("prevThickness:");
    EXPECT_EQ(canvas(0)->thickness(), 5u);
    EXPECT_EQ(stored("AllToolsThicknessKey"), 5);
}

TEST_F(ToolCommandsTest, GroupCommandsAlternateTheGroupsTwoTools)
{
    launchAndShow();
    struct Step
    {
        const char *command;
        quint64 tool;
    };
    // Each tool command alternates within its group: brush 4 and 0, rectangle 2 and 6, arrow 1 and
    // 5, text 3 alone. Returning to the arrow group after text gives 5, its last pick, and after
    // the run the Rectangle key holds the rectangle group's last pick, 2, as a string.
    const Step steps[] = {
        {"brushToolWithEvent:", 4},     {"brushToolWithEvent:", 0},     {"rectangleToolWithEvent:", 2},
        {"rectangleToolWithEvent:", 6}, {"rectangleToolWithEvent:", 2}, {"arrowToolWithEvent:", 1},
        {"arrowToolWithEvent:", 5},     {"textToolWithEvent:", 3},      {"arrowToolWithEvent:", 5},
    };
    for (const Step &step : steps) {
        perform(step.command);
        EXPECT_EQ(canvas(0)->toolType(), step.tool) << step.command;
        EXPECT_EQ(stored("ToolTypeKey"), qint64(step.tool));
    }
    EXPECT_EQ(defaults().stringForKey(QStringLiteral("Rectangle")), QStringLiteral("2"));
}

TEST_F(ToolCommandsTest, NextToolStepsThroughTheGroupsOrReturnsToTheRecentOne)
{
    launchAndShow();
    // With the default switching method nextTool walks the groups 1, 2, 3 and wraps to 0.
    for (const quint64 expected : {1, 2, 3, 0}) {
        perform("nextTool:");
        EXPECT_EQ(canvas(0)->toolType(), expected);
    }

    // The default only takes effect through updateAllSettings; with method 1 nextTool alternates
    // with the tool used before, so after the forced move from Brush to Rectangle it gives 0, 2,
    // 0.
    defaults().setInteger(1, QStringLiteral("ToolSwitchingMethod"));
    delegate().updateAllSettings();
    toolBar()->changeToolForced(2, false); // from Brush, pick Rectangle
    for (const quint64 expected : {0, 2, 0}) {
        perform("nextTool:");
        EXPECT_EQ(canvas(0)->toolType(), expected);
    }
}

TEST_F(ToolCommandsTest, BlackAndWhiteAlternatesFromAColour)
{
    defaults().setInteger(1, QStringLiteral("ColorTypeKey"));
    launchAndShow();
    ASSERT_EQ(OnOffColor::monochromeType(MRKOToolColor::toolColor().color()), 0) << "fresh red";

    // From fresh red each press flips the stored BlackAndWhite between 2 and 1, the tool colour's
    // monochrome type follows (2 for state 2, 1 for state 1), and the custom colour button mirrors
    // the tool colour every time.
    for (const qint64 state : {2, 1, 2}) {
        perform("blackAndWhiteWithEvent:");
        EXPECT_EQ(stored("BlackAndWhite"), state);
        EXPECT_EQ(OnOffColor::monochromeType(MRKOToolColor::toolColor().color()), state == 2 ? 2 : 1);
        EXPECT_EQ(toolBar()->customColorButton()->color(), MRKOToolColor::toolColor().color());
    }
}

TEST_F(ToolCommandsTest, BlackAndWhiteOnTheRainbowSwitchesToTheCustomColour)
{
    launchAndShow();
    ASSERT_EQ(canvas(0)->colorType(), 0);

    // On the rainbow (type 0) the command first moves to the custom colour, stores that, and makes
    // it black (monochrome type 2).
    perform("blackAndWhiteWithEvent:");
    EXPECT_EQ(canvas(0)->colorType(), 1);
    EXPECT_EQ(stored("ColorTypeKey"), 1);
    EXPECT_EQ(OnOffColor::monochromeType(MRKOToolColor::toolColor().color()), 2) << "black";
}

TEST_F(ToolCommandsTest, ColourShortcutsGiveTheSwatchHue)
{
    launchAndShow();
    perform("color5WithEvent:"); // turquoise
    EXPECT_DOUBLE_EQ(MRKODraw::hue(), 0.45);

    // A grey custom colour becomes the swatch's hue.
    perform("nextColorType:");
    ASSERT_EQ(canvas(0)->colorType(), 1);
    // White has no hue of its own, so swatch 7 gives it that swatch's hue, 0.65, read back by
    // converting the colour to HSB.
    MRKOToolColor::toolColor().setColor(inkora::SrgbColor(1, 1, 1, 1));
    perform("color7WithEvent:");
    double hue = 0;
    double saturation = 0;
    double brightness = 0;
    inkora::srgbToHsb(MRKOToolColor::toolColor().color(), &hue, &saturation, &brightness);
    EXPECT_NEAR(hue, 0.65, 1e-6);
}

TEST_F(ToolCommandsTest, ASwatchWithAColourOfItsOwnGivesThatColourAsTheCustomColour)
{
    launchAndShow();
    ASSERT_EQ(canvas(0)->colorType(), 0);
    const inkora::SrgbColor teal(0.1, 0.6, 0.55, 1);
    // Index 2 is the swatch color3 answers; the shared hue controller keeps teal beyond this test,
    // which is why the last line resets that entry to an empty colour.
    MRKOColorHueController::sharedHueController().updateColorForColorHueIndex(teal, 2);

    perform("color3WithEvent:");
    EXPECT_EQ(canvas(0)->colorType(), 1) << "from the rainbow to the custom colour";
    EXPECT_EQ(stored("ColorTypeKey"), 1);
    EXPECT_EQ(MRKOToolColor::toolColor().color(), teal);

    perform("color3WithEvent:"); // already custom: stays so
    EXPECT_EQ(canvas(0)->colorType(), 1);
    EXPECT_EQ(MRKOToolColor::toolColor().color(), teal);
    MRKOColorHueController::sharedHueController().updateColorForColorHueIndex(inkora::SrgbColor(), 2);
}

TEST_F(ToolCommandsTest, AColourShortcutShowsAHiddenBallUnderThePointer)
{
    launchAndShow();
    MRKODraw &drawing = *canvas(0);
    platform::Event enter;
    enter.type = platform::EventType::MouseMoved;
    enter.locationInWindow = QPointF(300, 300);
    // Entering at (300, 300) puts the pointer over the canvas; the ball is then hidden by hand so
    // the shortcut's effect on it can be seen.
    drawing.mouseEntered(enter);
    drawing.hideBall();
    ASSERT_TRUE(drawing.pointerBall().ballIsHidden());
    perform("color5WithEvent:");
    EXPECT_FALSE(drawing.pointerBall().ballIsHidden());

    // Away from the pointer the ball stays hidden.
    drawing.mouseExited(enter);
    perform("color6WithEvent:");
    EXPECT_TRUE(drawing.pointerBall().ballIsHidden());
}

TEST_F(ToolCommandsTest, FreezeCommandFlipsTheButtonAndTheStoredMode)
{
    launchAndShow();
    // Two presses return the button state and the stored DissolveModeKey to 0, showing the command
    // toggles rather than sets.
    perform("dissolveModeWithEvent:");
    EXPECT_EQ(toolBar()->dissolveButton()->state(), 1);
    EXPECT_EQ(stored("DissolveModeKey"), 1);
    perform("dissolveModeWithEvent:");
    EXPECT_EQ(toolBar()->dissolveButton()->state(), 0);
    EXPECT_EQ(stored("DissolveModeKey"), 0);
}

TEST_F(ToolCommandsTest, ExtraActionsAnswerWhetherTheyWereHandled)
{
    launchAndShow();
    const quint64 tool = canvas(0)->toolType();
    struct Row
    {
        quint64 action;
        bool handled;
    };
    // Actions 0 and 48 are declined, the others handled, and none may change the tool or hide the
    // overlay, since the checks after each row expect both unchanged.
    for (const Row row :
         {Row{0, false}, Row{20, true}, Row{21, true}, Row{50, true}, Row{4000, true}, Row{48, false}}) {
        EXPECT_EQ(delegate().invokeExtraAction(row.action), row.handled) << row.action;
        EXPECT_EQ(canvas(0)->toolType(), tool);
        EXPECT_TRUE(delegate().isActiveAndShown());
    }
    EXPECT_EQ(fakes().alerts->beeps, 0) << "gluing nothing from an extra action is silent";
    perform("groupWithEvent:");
    EXPECT_EQ(fakes().alerts->beeps, 1) << "while the shortcut beeps";

    // Ellipse is tool 6; the hide action goes last so the earlier actions still run on a shown
    // overlay.
    EXPECT_TRUE(delegate().invokeExtraAction(42)); // Ellipse, forced
    EXPECT_EQ(canvas(0)->toolType(), 6u);
    EXPECT_TRUE(delegate().invokeExtraAction(4)); // next thickness
    EXPECT_TRUE(delegate().invokeExtraAction(1)); // hide
    EXPECT_FALSE(delegate().isActiveAndShown());
}

TEST_F(ToolCommandsTest, TheDotActionLeavesADrawingUnderTheBall)
{
    launchAndShow();
    MRKODraw &drawing = *canvas(0);
    drawing.setDissolveMode(1); // freeze: the dot stays
    platform::Event enter;
    enter.type = platform::EventType::MouseMoved;
    enter.locationInWindow = QPointF(300, 300);
    drawing.mouseEntered(enter); // the pointer over the canvas carries the ball
    // Placing the ball under the pointer lets drawViewForMouseLocation find this canvas, so action
    // 22 must add exactly one layer, with a non-empty frame.
    drawing.pointerBall().simulateUpdateColorBall();
    const qsizetype before = drawing.undo().layers().size();
    ASSERT_EQ(delegate().drawViewForMouseLocation(), &drawing);
    EXPECT_TRUE(delegate().invokeExtraAction(22));
    ASSERT_EQ(drawing.undo().layers().size(), before + 1);
    EXPECT_FALSE(drawing.undo().layers().back()->frame().isEmpty());
}

TEST_F(ToolCommandsTest, CopyPutsTheDrawingsUnderThePointerOnTheClipboardOrBeeps)
{
    launchAndShow();
    MRKODraw &drawing = *canvas(0);
    ASSERT_EQ(delegate().drawViewForMouseLocation(), &drawing);
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->setText(QStringLiteral("kept"));
    // Beeps are counted from here, since earlier steps may already have beeped.
    const int beeps = fakes().alerts->beeps;
    perform("copyWithEvent:");
    EXPECT_EQ(fakes().alerts->beeps, beeps + 1) << "nothing drawn: nothing to copy";
    EXPECT_EQ(clipboard->text(), QStringLiteral("kept"));

    // Freeze mode keeps the red 40 x 40 layer from fading before the copy reads it; the second
    // copy then adds no beep.
    drawing.setDissolveMode(1);
    QImage red(40, 40, QImage::Format_RGBA8888_Premultiplied);
    red.fill(Qt::red);
    const platform::LayerPtr square = platform::Layer::create();
    square->setFrame(QRectF(100, 100, 40, 40));
    square->setContents(std::make_shared<const QImage>(red));
    drawing.finalizeDrawWithLayerOrNil(square);
    ASSERT_TRUE(drawing.hasLayers());

    perform("copyWithEvent:");
    EXPECT_EQ(fakes().alerts->beeps, beeps + 1);
    const QImage copied = clipboard->image().convertToFormat(QImage::Format_RGBA8888);
    ASSERT_FALSE(copied.isNull());
    qsizetype reds = 0;
    for (int y = 0; y < copied.height(); ++y) {
        for (int x = 0; x < copied.width(); ++x)
            reds += copied.pixelColor(x, y) == QColor(Qt::red) ? 1 : 0;
    }
    EXPECT_GT(reds, 0) << "the drawing";
    // A transparent corner shows only the drawing is copied, not the screen behind it.
    EXPECT_EQ(copied.pixelColor(0, 0).alpha(), 0) << "without the screen behind it";
}

TEST_F(ToolCommandsTest, SemiTransparencyTwiceLeavesTheSettingAsItWas)
{
    launchAndShow();
    const bool before = inkora::liveSettings().needSemitransparent;
    perform("semiTansparentWithEvent:");
    EXPECT_NE(inkora::liveSettings().needSemitransparent, before);
    // The opacity preference button exists exactly when semitransparency is on after the first
    // toggle; the second restores the live setting and stores 1 or 0 to match.
    EXPECT_EQ(toolBar()->prefOpacityButton() != nullptr, !before);
    perform("semiTansparentWithEvent:");
    EXPECT_EQ(inkora::liveSettings().needSemitransparent, before);
    EXPECT_EQ(stored("SemitransparentDrawingKey"), before ? 1 : 0);
}

TEST_F(ToolCommandsTest, ThePhoneSeesTheFlashlightThatIsOn)
{
    // The phone's "flashlight on" toggles only when none is lit; it must see one that is.
    launchAndShow();
    // The remote shell must report the same state the delegate toggled, checked both before and
    // after.
    inkora::RemoteShell &shell = inkora::remoteShell();
    EXPECT_FALSE(shell.darkOverlayIsActive());
    delegate().toggleDarkOverlay();
    ASSERT_TRUE(delegate().darkOverlayIsActive());
    EXPECT_TRUE(shell.darkOverlayIsActive());
}

// With a colour per tool, an open colour popover shows the colour in use: the new tool's own after a change of tool,
// and the custom colour at the phone's hue.
TEST_F(ToolCommandsTest, AnOpenColourPopoverFollowsANewToolsColourAndThePhonesHue)
{
    // Format 2 gives each tool its own colour. Red is picked under the brush and blue under the
    // forced rectangle; moving between them with the popover open must show each tool's own
    // colour, and changeHue 0.3 then recolours both popover and tool colour to hue 0.3.
    defaults().setInteger(2, QStringLiteral("ToolColorFormat"));
    launchAndShow();
    ASSERT_TRUE(MRKOToolColor::toolColor().isFormatNotShared());
    KVPopover &popover = KVPopover::sharedPopover();
    click(*toolBar()->customColorButton());
    drainMainQueue();
    ASSERT_TRUE(popover.isShown());
    const auto pick = [&](const inkora::SrgbColor &color) {
        popover.setColor(color);
        popover.didSelectColor();
    };
    const inkora::SrgbColor red(0.9, 0.1, 0.1, 1);
    const inkora::SrgbColor blue(0.1, 0.2, 0.9, 1);
    pick(red); // the brush's
    toolBar()->changeToolForced(2, true);
    pick(blue); // the rectangle's

    toolBar()->changeToolForced(0, true);
    ASSERT_TRUE(popover.isShown());
    EXPECT_EQ(popover.color(), red);
    toolBar()->changeToolForced(2, true);
    EXPECT_EQ(popover.color(), blue);

    delegate().changeHue(0.3F);
    double hue = 0;
    double saturation = 0;
    double brightness = 0;
    inkora::srgbToHsb(popover.color(), &hue, &saturation, &brightness);
    EXPECT_NEAR(hue, 0.3, 1e-6);
    EXPECT_EQ(popover.color(), MRKOToolColor::toolColor().color());
}

// The close command (Escape's) puts the screen loupe away and does nothing else; the next one hides the overlay.
TEST_F(ToolCommandsTest, TheCloseCommandPutsTheLoupeAwayBeforeTheOverlay)
{
    launchAndShow();
    // The colour picker command shows the loupe only once the queue drains. The first close with
    // an Escape key-down (code 53) only puts the loupe away and unhighlights the status bar button
    // while the overlay stays shown; the second hides the overlay.
    perform("colorPickerWithEvent:");
    drainMainQueue();
    KVPopover &popover = KVPopover::sharedPopover();
    ASSERT_TRUE(popover.isPicker());
    platform::Event escape;
    escape.type = platform::EventType::KeyDown;
    escape.keyCode = 53;

    delegate().performAction(QStringLiteral("closeWithEvent:"), &escape);
    drainMainQueue();
    EXPECT_FALSE(popover.isPicker());
    EXPECT_TRUE(delegate().isActiveAndShown());
    EXPECT_FALSE(delegate().isStatusBarButtonHighlighted());

    delegate().performAction(QStringLiteral("closeWithEvent:"), &escape);
    drainMainQueue();
    EXPECT_FALSE(delegate().isActiveAndShown());
}
