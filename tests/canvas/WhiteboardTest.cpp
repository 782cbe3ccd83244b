/*
 * Drives a Whiteboard over a fixture canvas and checks the white back layer it adds below
 * everything, the button rectangles it reports, and the controller it keeps only while the back
 * exists. The second test reads settings by canvas index, with keys made of a name, an underscore
 * and the index. It shows that the hidden flag stops makeWhiteBack until enableWhiteboard is
 * called.
 */
#include "canvas/Whiteboard.h"

#include "canvas/CanvasLayers.h"
#include "canvas/MRKOLayerTracking.h"
#include "canvas/MRKOWhiteBackController.h"
#include "foundation/MRKOUtils.h"
#include "platform/Defaults.h"
#include "tests/canvas/CanvasFixture.h"

namespace {

class WhiteboardTest : public CanvasFixture
{
};

} // namespace

TEST_F(WhiteboardTest, TheBackGoesBelowEverythingWithItsButtonsAndGoesAgain)
{
    RecordingCanvas &canvas = makeCanvas(QSizeF(800, 600));
    inkora::Whiteboard board(canvas, canvas.layerTrees());
    EXPECT_EQ(board.whiteBackCloseButtonRect(), QRectF()) << "no back, no buttons";

    board.makeWhiteBack();
    ASSERT_TRUE(board.hasWhiteBack());
    EXPECT_EQ(canvas.layerTrees().backRoot->sublayers().front(), board.whiteBack());
    EXPECT_EQ(board.whiteBack()->frame(), QRectF(0, 0, 800, 600));
    // Both buttons hug the upper edge of the 600 high back (579 + 17 = 596, 575 + 22 = 597), so y
    // grows upwards here.
    EXPECT_EQ(board.whiteBackCloseButtonRect(), QRectF(4, 579, 17, 17));
    EXPECT_EQ(board.whiteBackMenuRect(), QRectF(769, 575, 26, 22));
    ASSERT_NE(board.wbController(), nullptr);
    EXPECT_EQ(board.wbController()->menuWhiteBackTracking->layer()->frame(), board.whiteBackMenuRect());

    board.whiteBackSemiTransparent();
    EXPECT_EQ(board.whiteBack()->opacity(), 0.5);
    // Half opacity goes on the back itself, while its first sublayer is hidden outright.
    EXPECT_EQ(board.whiteBack()->sublayers().front()->opacity(), 0);
    board.whiteBackFullOpaque();
    EXPECT_EQ(board.whiteBack()->opacity(), 1);

    const platform::LayerPtr back = board.whiteBack();
    board.removeWhiteBack();
    EXPECT_FALSE(board.hasWhiteBack());
    // The pointer is kept before removal so the test can check that the very layer added was
    // detached.
    EXPECT_EQ(back->superlayer(), nullptr);
    EXPECT_EQ(board.wbController(), nullptr);
}

TEST_F(WhiteboardTest, TheDisplaysLayoutAndHiddenFlagComeFromTheSettings)
{
    RecordingCanvas &canvas = makeCanvas(QSizeF(800, 600));
    canvas.setIndex(3);
    platform::Defaults &defaults = MRKOUtils::userDefaults();
    defaults.setInteger(3, QStringLiteral("wb_3")); // the top half
    defaults.setBool(true, QStringLiteral("wbHidden_3"));
    inkora::Whiteboard board(canvas, canvas.layerTrees());

    board.updateWhiteboardSettings();
    EXPECT_EQ(board.whiteboardLayout(), 3);
    EXPECT_TRUE(board.whiteboardIsHidden());
    board.makeWhiteBack();
    EXPECT_FALSE(board.hasWhiteBack()) << "hidden on this display";

    board.enableWhiteboard();
    board.makeWhiteBack();
    ASSERT_TRUE(board.hasWhiteBack());
    // The back spans y 300 to 600, so a press at y 100 lies outside it and the buttons must not
    // take it.
    EXPECT_EQ(board.whiteBack()->frame(), QRectF(0, 300, 800, 300));
    EXPECT_FALSE(board.whiteboardButtonsTakePress(QPointF(400, 100))) << "below the board";
}
