/*
 * Tests the magnifier that puts a magnifying glass layer into the canvas's layer trees. Depending
 * on magnifyMethod, the glass goes under the back root or becomes the first sublayer of the
 * overlay root. It is made once, removed cleanly, and not made at all while magnifying is off. A
 * second test checks that removing the glass closes the magnifying flashlight's tooltip but leaves
 * any other tooltip open. SetUp uses a round flashlight and resets the magnify settings before
 * each test.
 */
#include "canvas/Magnifier.h"

#include "canvas/CanvasLayers.h"
#include "canvas/Flashlight.h"
#include "foundation/LiveSettings.h"
#include "foundation/MRKOUtils.h"
#include "platform/Defaults.h"
#include "platform/Popover.h"
#include "tests/canvas/CanvasFixture.h"

#include <QPointer>

namespace {

class MagnifierTest : public CanvasFixture
{
protected:
    void SetUp() override
    {
        CanvasFixture::SetUp();
        useRoundFlashlight(2);
        live().magnifyToggleScale = 2;
        live().magnifyMethod = 0;
        live().magnifyMode = 0;
    }
    static inkora::LiveSettings &live() { return inkora::liveSettings(); }
};

} // namespace

TEST_F(MagnifierTest, TheGlassIsMadeOnceWhereTheMethodPutsItAndRemoved)
{
    RecordingCanvas &canvas = makeCanvas(QSizeF(800, 600));
    live().useMagnifying = false;
    // Magnifying is off only while the overlay is made, then turned back on for the magnifiers
    // below.
    ASSERT_TRUE(canvas.flashlight().makeDarkOverlayWithEvent(nullptr)); // the canvas's own glass stays away
    live().useMagnifying = true;
    struct Row
    {
        const char *name;
        qint64 method;
    };
    // Each row builds a new magnifier for its method, so the rows share no glass.
    for (const Row &row : {Row{"BelowTheDrawings", 0}, Row{"BelowTheShade", 2}}) {
        SCOPED_TRACE(row.name);
        live().magnifyMethod = row.method;
        inkora::Magnifier magnifier(canvas, canvas.layerTrees());
        ASSERT_TRUE(magnifier.shouldUseMagnify());
        magnifier.makeMagnifyLayerIfNeeded();
        ASSERT_TRUE(magnifier.hasMagnifyG());
        const platform::LayerPtr glass = magnifier.magLayer();
        // The inner glass layer is a child of the layer returned by magLayer.
        EXPECT_EQ(magnifier.magnifyGlassLayer()->superlayer(), glass.get());
        // The glass spans the whole 800 by 600 canvas.
        EXPECT_EQ(glass->frame(), QRectF(0, 0, 800, 600));
        if (row.method == 0) {
            EXPECT_EQ(glass->superlayer(), canvas.layerTrees().backRoot.get());
        } else {
            ASSERT_EQ(glass->superlayer(), canvas.layerTrees().overlayRoot.get());
            // Being first among the sublayers puts it below the rest of the overlay.
            EXPECT_EQ(canvas.layerTrees().overlayRoot->sublayers().front(), glass);
        }
        // A second call finds the glass already made and keeps the same layer.
        magnifier.makeMagnifyLayerIfNeeded();
        EXPECT_EQ(magnifier.magLayer(), glass) << "made once";

        magnifier.removeMagnifyLayer();
        EXPECT_FALSE(magnifier.hasMagnifyG());
        EXPECT_EQ(magnifier.magnifyG(), nullptr);
        // Removal detaches the glass from its parent and clears both accessors.
        EXPECT_EQ(glass->superlayer(), nullptr);
    }

    live().useMagnifying = false;
    inkora::Magnifier off(canvas, canvas.layerTrees());
    off.makeMagnifyLayerIfNeeded();
    EXPECT_FALSE(off.hasMagnifyG()) << "magnifying is off";
}

// The magnifying flashlight's tip goes with the last glass, whichever way the flashlight went off; another tip stays.
TEST_F(MagnifierTest, TheMagnifierTipGoesWithTheGlass)
{
    RecordingCanvas &canvas = makeCanvas(QSizeF(800, 600));
    live().useMagnifying = true;
    for (const bool magnifierTip : {true, false}) {
        SCOPED_TRACE(magnifierTip ? "the magnifier's tip" : "another tip");
        platform::Defaults &defaults = MRKOUtils::userDefaults();
        // Both first-time keys are cleared each round, so each tip is shown from an unset default.
        defaults.removeObjectForKey(QStringLiteral("MagnifyFlashLightFirstTime"));
        defaults.removeObjectForKey(QStringLiteral("HandToolFirstTime"));
        if (magnifierTip)
            inkora::Magnifier::showMagnifyFlashlightToolTip();
        else
            MRKOUtils::handToolTipWithView(nullptr);
        const QPointer<platform::Popover> tip = MRKOUtils::currentToolTipPopover();
        ASSERT_TRUE(tip && tip->isShown());

        inkora::Magnifier magnifier(canvas, canvas.layerTrees());
        magnifier.makeMagnifyLayerIfNeeded();
        ASSERT_TRUE(magnifier.hasMagnifyG());
        magnifier.removeMagnifyLayer();
        drainMainQueue();
        // Still shown only when it is the other tip; the magnifier's own tip went with the glass.
        EXPECT_EQ(tip && tip->isShown(), !magnifierTip);
        // Closes any tip left open so the next round starts with none.
        MRKOUtils::closeToolTips();
    }
}
