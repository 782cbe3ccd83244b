#include "canvas/DrawingFinisher.h"

#include "app/AppDelegate.h"
#include "canvas/MRKODissolveMode.h"
#include "canvas/MRKOHolder.h"
#include "objects/CALayer+OpaqueContent.h"
#include "platform/UndoManager.h"
#include "tests/canvas/CanvasFixture.h"

using platform::LayerPtr;

namespace {

class DrawingFinisherTest : public CanvasFixture
{
protected:
    static platform::UndoManager &undo() { return AppDelegate::undoManager(); }

    static LayerPtr square(QPointF at)
    {
        LayerPtr layer = platform::Layer::create();
        QImage image(20, 20, QImage::Format_RGBA8888_Premultiplied);
        image.fill(red());
        layer->setFrame(QRectF(at, QSizeF(20, 20)));
        layer->setContents(std::make_shared<const QImage>(image));
        return layer;
    }
};

} // namespace

TEST_F(DrawingFinisherTest, AFinishedDrawingStaysInFreezeModeAsOneUndoableStepAndIsHeldForRepeat)
{
    RecordingCanvas &canvas = makeFreezeCanvas();
    inkora::DrawingFinisher finisher(canvas, canvas.stroke(), canvas.layerTrees());
    const LayerPtr layer = square(QPointF(10, 10));

    finisher.finalizeDrawWithLayerOrNil(layer);

    EXPECT_EQ(canvas.layers(), std::vector<LayerPtr>{layer});
    EXPECT_EQ(canvas.layersContainer()->sublayers(), canvas.layers());
    EXPECT_EQ(MRKOHolder::sharedHolder().layer(), layer);
    EXPECT_EQ(MRKOHolder::sharedHolder().draw(), &canvas);
    EXPECT_EQ(undo().undoActionName(), QStringLiteral("Add Layer"));
    undo().undo();
    EXPECT_TRUE(canvas.layers().empty());
    EXPECT_TRUE(canvas.layersContainer()->sublayers().empty());
}

TEST_F(DrawingFinisherTest, TheCompositeSpansTheDrawingsAndOneCompositeIsItsOwn)
{
    RecordingCanvas &canvas = makeCanvas(QSizeF(400, 400), 2.0);
    inkora::DrawingFinisher finisher(canvas, canvas.stroke(), canvas.layerTrees());
    const LayerPtr composite = finisher.compositeLayer({square(QPointF(10, 10)), square(QPointF(50.5, 60))});

    ASSERT_NE(composite, nullptr);
    EXPECT_TRUE(OpaqueContent::isCompositeLayer(*composite));
    EXPECT_EQ(composite->frame(), QRectF(10, 10, 61, 70)) << "whole points around both";
    EXPECT_EQ(composite->contents()->toImage().width(), 122) << "in the display's pixels";
    EXPECT_TRUE(composite->sublayers().empty());
    EXPECT_EQ(finisher.compositeLayer({composite}), composite);
    EXPECT_EQ(finisher.compositeLayer({}), nullptr);
}

TEST_F(DrawingFinisherTest, ClearingInFreezeModeIsOneStepAndInFadeModeNone)
{
    RecordingCanvas &freeze = makeFreezeCanvas();
    inkora::DrawingFinisher freezeFinisher(freeze, freeze.stroke(), freeze.layerTrees());
    const std::vector<LayerPtr> drawings = {square(QPointF(10, 10)), square(QPointF(40, 10))};
    for (const LayerPtr &layer : drawings)
        freezeFinisher.finalizeDrawWithLayerOrNil(layer);
    drainMainQueue();

    freezeFinisher.clearCanvas();
    EXPECT_FALSE(freezeFinisher.layerContainerHasLayers());
    EXPECT_EQ(undo().undoActionName(), QStringLiteral("Remove Layers"));
    undo().undo();
    EXPECT_EQ(freeze.layers(), drawings);

    undo().removeAllActions();
    RecordingCanvas &fade = makeCanvas();
    fade.setDissolveMode(MRKODissolveModeFade);
    inkora::DrawingFinisher fadeFinisher(fade, fade.stroke(), fade.layerTrees());
    fadeFinisher.finalizeDrawWithLayerOrNil(square(QPointF(10, 10)));
    EXPECT_TRUE(fadeFinisher.layerContainerHasLayers()) << "fading";
    fadeFinisher.clearCanvas();
    EXPECT_FALSE(fadeFinisher.layerContainerHasLayers());
    EXPECT_FALSE(undo().canUndo());
}
