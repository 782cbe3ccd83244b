/*
 * Tests the flashlight, magnifier and whiteboard commands by calling them with null events and
 * reading back the state of canvas 0 or the delegate. The fixture supplies the commands helper,
 * its delegate and the shown canvases. The magnifier test sets the live useMagnifying setting
 * before each toggle, because the toggle's outcome depends on it.
 */
#include "app/FlashlightCommands.h"

#include "canvas/Flashlight.h"
#include "canvas/MRKODraw.h"
#include "canvas/Magnifier.h"
#include "canvas/Whiteboard.h"
#include "foundation/LiveSettings.h"
#include "tests/app/DelegateHelperFixture.h"

class FlashlightCommandsTest : public ShownHelperFixture<inkora::FlashlightCommands>
{
protected:
    inkora::FlashlightCommands &commands() { return helper(); }
};

TEST_F(FlashlightCommandsTest, TheFlashlightComesOnUnderThePointerAndGoesOffEverywhere)
{
    EXPECT_EQ(commands().drawViewWithDarkOverlay(), nullptr);
    commands().flashlightWithEvent(nullptr);
    EXPECT_EQ(commands().drawViewWithDarkOverlay(), canvas(0));
    EXPECT_TRUE(canvas(0)->flashlight().hasDarkOverlay());

    // A second call with a null event toggles the overlay off again rather than keeping it on.
    commands().flashlightWithEvent(nullptr);
    EXPECT_EQ(commands().drawViewWithDarkOverlay(), nullptr);
    EXPECT_EQ(commands().drawViewWithDarkOverlayForceEnableIfNeeded(), canvas(0)) << "switched on for the asker";
    EXPECT_TRUE(canvas(0)->flashlight().hasDarkOverlay());
    commands().removeAllDarkOverlaysIfNeeded();
    EXPECT_FALSE(canvas(0)->flashlight().hasDarkOverlay());
}

TEST_F(FlashlightCommandsTest, TheMagnifierToggleBringsItsOwnFlashlightAndTakesItBack)
{
    inkora::liveSettings().useMagnifying = false;
    EXPECT_FALSE(commands().toggleMagnifyGIfNeeded()) << "off without a flashlight when magnifying is not used";

    inkora::liveSettings().useMagnifying = true;
    EXPECT_TRUE(commands().toggleMagnifyGIfNeeded());
    EXPECT_TRUE(commands().magFlashlightEnabledByShortcut());
    EXPECT_TRUE(canvas(0)->flashlight().hasDarkOverlay());
    EXPECT_TRUE(canvas(0)->magnifier().hasMagnifyG());

    // The second toggle removes the flashlight that the first toggle added.
    EXPECT_TRUE(commands().toggleMagnifyGIfNeeded());
    EXPECT_FALSE(canvas(0)->flashlight().hasDarkOverlay());
}

TEST_F(FlashlightCommandsTest, TheWhiteboardCommandSwitchesWhiteboardModeOnAndOff)
{
    commands().toggleWhiteboard(nullptr);
    EXPECT_TRUE(delegate().isWhiteboardOn());
    EXPECT_TRUE(canvas(0)->whiteboard().hasWhiteBack());
    // whiteboardWithEvent ends the mode that toggleWhiteboard started, so both commands act on one
    // shared on/off state.
    commands().whiteboardWithEvent(nullptr);
    EXPECT_FALSE(delegate().isWhiteboardOn());
    EXPECT_FALSE(canvas(0)->whiteboard().hasWhiteBack());
}
