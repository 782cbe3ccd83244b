/*
 * Checks DrawingFinisher::compositeLayer, which flattens several drawings into one composite layer
 * drawn at the canvas's scale. square makes a 20 by 20 layer filled red with a premultiplied image
 * at the given point.
 */
#include "canvas/DrawingFinisher.h"

#include "objects/CALayer+OpaqueContent.h"
#include "tests/canvas/CanvasFixture.h"

using platform::LayerPtr;

namespace {

class DrawingFinisherTest : public CanvasFixture
{
protected:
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

TEST_F(DrawingFinisherTest, TheCompositeSpansTheDrawingsAndOneCompositeIsItsOwn)
{
    RecordingCanvas &canvas = makeCanvas(QSizeF(400, 400), 2.0);
    inkora::DrawingFinisher finisher(canvas, canvas.stroke(), canvas.layerTrees());
    // At scale 2.0 the squares at (10, 10) and (50.5, 60) together span x from 10 to 70.5 and y
    // from 10 to 80. Rounded out to whole points that is (10, 10, 61, 70), and 61 points make 122
    // pixels.
    const LayerPtr composite = finisher.compositeLayer({square(QPointF(10, 10)), square(QPointF(50.5, 60))});

    ASSERT_NE(composite, nullptr);
    EXPECT_TRUE(OpaqueContent::isCompositeLayer(*composite));
    EXPECT_EQ(composite->frame(), QRectF(10, 10, 61, 70)) << "whole points around both";
    EXPECT_EQ(composite->contents()->toImage().width(), 122) << "in the display's pixels";
    // The drawings are baked into the composite's own image, so it has no sublayers.
    EXPECT_TRUE(composite->sublayers().empty());
    // A lone composite is returned as it is; an empty list gives null.
    EXPECT_EQ(finisher.compositeLayer({composite}), composite);
    EXPECT_EQ(finisher.compositeLayer({}), nullptr);
}
