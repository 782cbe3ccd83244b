/*
 * Tests ShapeLayer through its own renders and the dirty rectangles its root layer reports to a
 * display observer. The fill rule, stroke trimming and the presentation value of an animated
 * strokeEnd are checked by sampling pixels. The repaint tests then check that a path change, a
 * move or a style change repaints only the regions the path covers before and after, and that
 * paths lying past the layer's frame are still drawn and repainted.
 */
#include "platform/ShapeLayer.h"

#include "platform/Animation.h"
#include "platform/Transaction.h"
#include "tests/platform/LayerTestSupport.h"
#include "tests/support/InkoraFixture.h"

using platform::ShapeLayer;

namespace {

class ShapeLayerTest : public InkoraFixture
{
protected:
    // Sets only the frame, so fill, stroke and trim stay at their defaults; the checks for a black
    // fill rely on that.
    static std::shared_ptr<ShapeLayer> makeShape(const QRectF &frame)
    {
        auto shape = ShapeLayer::create();
        shape->setFrame(frame);
        return shape;
    }
};

TEST_F(ShapeLayerTest, EvenOddRuleCutsTheHoleOfAFlashlightShade)
{
    auto shade = makeShape({0, 0, 100, 100});
    QPainterPath path;
    path.addRect(0, 0, 100, 100);
    // The circle lies wholly inside the square. Under EvenOdd it is covered twice and left clear;
    // under NonZero the test expects it filled.
    path.addEllipse(QPointF(30, 70), 10, 10);
    shade->setPath(path);
    shade->setFillRule(ShapeLayer::FillRule::EvenOdd);

    QImage image = renderToImage(*shade, {100, 100});
    EXPECT_EQ(pixelAt(image, 30, 70).alpha(), 0);
    EXPECT_EQ(pixelAt(image, 70, 30), QColor(0, 0, 0)); // black fill unless set

    shade->setFillRule(ShapeLayer::FillRule::NonZero);
    image = renderToImage(*shade, {100, 100});
    EXPECT_EQ(pixelAt(image, 30, 70), QColor(0, 0, 0));
}

TEST_F(ShapeLayerTest, StrokeStartAndEndTrimTheStrokeOnly)
{
    auto stripe = makeShape({0, 0, 100, 20});
    QPainterPath line;
    line.moveTo(0, 10);
    line.lineTo(100, 10);
    stripe->setPath(line);
    stripe->setFillColor({});
    stripe->setStrokeColor(QColor(255, 0, 0));
    stripe->setLineWidth(4);
    // The path runs from x 0 to x 100, so trimming to 0.25–0.5 keeps x 25 to 50. Samples at x 10
    // and 60 fall outside it, and x 40 falls inside.
    stripe->setStrokeStart(0.25);
    stripe->setStrokeEnd(0.5);

    const QImage image = renderToImage(*stripe, {100, 20});
    EXPECT_EQ(pixelAt(image, 10, 10).alpha(), 0);
    EXPECT_EQ(pixelAt(image, 40, 10), QColor(255, 0, 0));
    EXPECT_EQ(pixelAt(image, 40, 11), QColor(255, 0, 0)); // 4 wide about y 10
    // A width of 4 about y 10 spans y 8 to 12, so y 13 stays clear.
    EXPECT_EQ(pixelAt(image, 40, 13).alpha(), 0);
    EXPECT_EQ(pixelAt(image, 60, 10).alpha(), 0);
}

TEST_F(ShapeLayerTest, AnimatedStrokeEndShowsInThePresentationRender)
{
    auto stripe = makeShape({0, 0, 100, 20});
    QPainterPath line;
    line.moveTo(0, 10);
    line.lineTo(100, 10);
    stripe->setPath(line);
    stripe->setStrokeColor(QColor(0, 0, 255));
    stripe->setLineWidth(4);
    platform::BasicAnimation grow(QStringLiteral("strokeEnd"));
    grow.setFromValue(0.0);
    grow.setToValue(1.0);
    grow.setDuration(1.0);
    stripe->addAnimation(grow);
    // At 0.3 s into a 1 s animation from 0 to 1, the presented end lies between the samples at x
    // 20 and x 50. The model value stays whole.
    advance(0.3);

    const QImage shown = renderToImage(*stripe, {100, 20}, 1, true);
    EXPECT_EQ(pixelAt(shown, 20, 10), QColor(0, 0, 255));
    EXPECT_EQ(pixelAt(shown, 50, 10).alpha(), 0);
    EXPECT_EQ(pixelAt(renderToImage(*stripe, {100, 20}), 50, 10), QColor(0, 0, 255)); // the model is whole
}

TEST_F(ShapeLayerTest, ChangingOnePartOfAFilledPathRepaintsThatPartOnly)
{
    const auto shade = [](QPointF hole) {
        QPainterPath path;
        path.addRect(0, 0, 1000, 800);
        path.addEllipse(hole, 50, 50);
        path.setFillRule(Qt::OddEvenFill);
        return path;
    };
    auto root = platform::Layer::create();
    root->setFrame(QRectF(0, 0, 1000, 800));
    auto layer = ShapeLayer::create();
    layer->setFrame(root->bounds());
    layer->setFillRule(ShapeLayer::FillRule::EvenOdd);
    layer->setPath(shade({200, 200}));
    root->setMask(layer);
    QRectF dirty;
    root->setDisplayObserver([&](const QRectF &r) { dirty |= r; });

    layer->setPath(shade({600, 500}));
    // The old hole spans 150–250 on both axes and the new one spans 550–650 across and 450–550
    // down. Their union is (150, 150, 500, 400), and the bound allows 2 pixels of slack on each
    // side.
    EXPECT_TRUE(QRectF(148, 148, 504, 404).contains(dirty)) << "the old and the new hole, not the whole mask";
    EXPECT_TRUE(dirty.contains(QRectF(150, 150, 500, 400)));

    // A stroked path changes along its outline too: the whole layer repaints.
    layer->setStrokeColor(QColor(255, 0, 0));
    layer->setLineWidth(4);
    // Clears after the style changes, so only the path change that follows is measured.
    dirty = QRectF();
    layer->setPath(shade({300, 300}));
    EXPECT_GE(dirty.width(), 1000);
}

TEST_F(ShapeLayerTest, AFilledShapeRepaintsTheBandsOfItsPresentPathWhateverItsPathWasBefore)
{
    const auto circle = [](QPointF centre) {
        QPainterPath path;
        path.addEllipse(centre, 100, 100);
        return path;
    };
    auto root = platform::Layer::create();
    root->setFrame(QRectF(0, 0, 1000, 800));
    auto shape = makeShape(root->bounds());
    shape->setPath(circle({200, 200}));
    root->addSublayer(shape);
    QRegion dirty;
    root->setDisplayObserver([&](const QRectF &r) { dirty += r.toAlignedRect(); });
    // A move repaints the circle where it was and where it is, not its box's corners nor the bounds.
    const auto nudge = [&] {
        // Moving by a pixel and back leaves the position unchanged, but each set reports the
        // shape's painted region, so the observer sees where the path is drawn.
        platform::TransactionScope transaction(true);
        dirty = {};
        shape->setPosition(shape->position() + QPointF(1, 0));
        shape->setPosition(shape->position() - QPointF(1, 0));
    };
    nudge();
    EXPECT_TRUE(dirty.contains(QPoint(200, 200)));
    // (110, 110) lies inside the circle's box, which spans 100–300, but about 127 from the centre,
    // outside the radius of 100.
    EXPECT_FALSE(dirty.contains(QPoint(110, 110))) << "the box's corner";
    EXPECT_FALSE(dirty.contains(QPoint(700, 500)));

    struct Row
    {
        const char *name;
        QPointF centre;
        double animationDuration; // 0: the path is set without an implicit animation
    };
    const Row rows[] = {{"replaced", {700, 500}, 0}, {"animated", {400, 150}, 0.25}, {"back", {200, 200}, 0}};
    QPointF before(200, 200);
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        dirty = {};
        {
            // A duration of 0 makes a plain transaction. The animated row lets the path change
            // animate over 0.25 s.
            platform::TransactionScope transaction(row.animationDuration <= 0);
            platform::Transaction::setAnimationDuration(row.animationDuration);
            shape->setPath(circle(row.centre));
        }
        EXPECT_TRUE(dirty.contains(row.centre.toPoint())) << "the new circle";
        EXPECT_TRUE(dirty.contains(before.toPoint())) << "the old circle";
        // Drops any running path animation, so the nudge reports the model path.
        shape->removeAllAnimations();
        nudge();
        EXPECT_TRUE(dirty.contains(row.centre.toPoint())) << "the circle the layer holds now";
        // A point 95 below the centre is still inside the circle, near its lower edge, so the
        // repaint must reach there.
        EXPECT_TRUE(dirty.contains((row.centre + QPointF(0, 95)).toPoint()));
        if (row.centre != before)
            EXPECT_FALSE(dirty.contains(before.toPoint())) << "not the one it held before";
        EXPECT_FALSE(dirty.contains((row.centre - QPointF(90, 90)).toPoint())) << "the box's corner";
        before = row.centre;
    }
}

TEST_F(ShapeLayerTest, APathPastTheBoundsIsDrawnAndRepaintedWhereItLies)
{
    auto root = platform::Layer::create();
    root->setFrame(QRectF(0, 0, 200, 200));
    // The frame is 10 by 10 at the origin while the path lies at 100–150, wholly outside the
    // bounds.
    auto shape = makeShape({0, 0, 10, 10});
    QPainterPath path;
    path.addRect(100, 100, 50, 50);
    shape->setPath(path);
    shape->setFillColor(QColor(255, 0, 0));
    root->addSublayer(shape);

    // A partial repaint that meets only the path still draws it.
    QImage image(200, 200, QImage::Format_RGBA8888_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.translate(0, image.height());
        painter.scale(1, -1);
        root->renderPresentationInContext(painter, QRectF(110, 110, 20, 20));
    }
    EXPECT_EQ(pixelAt(image, 120, 120), QColor(255, 0, 0));

    // A change repaints the path, not only the bounds; a stroke widens that by its reach.
    QRectF dirty;
    root->setDisplayObserver([&](const QRectF &r) { dirty |= r; });
    shape->setFillColor(QColor(0, 0, 255));
    EXPECT_TRUE(dirty.contains(QRectF(100, 100, 50, 50)));
    shape->setStrokeColor(QColor(0, 255, 0));
    shape->setLineJoin(Qt::RoundJoin);
    dirty = QRectF();
    shape->setLineWidth(8);
    // A stroke of width 8 reaches 4 past the path, giving 96 and 50 + 8 = 58. Round joins keep the
    // corners within that reach.
    EXPECT_TRUE(dirty.contains(QRectF(96, 96, 58, 58)));

    // Clipped to its bounds it paints nothing past them.
    shape->setMasksToBounds(true);
    // Clipped to its 10 by 10 bounds, the layer's visual rectangle cannot reach the path at
    // 100–150.
    EXPECT_FALSE(shape->visualRectInSuperlayer().intersects(QRectF(100, 100, 50, 50)));
}

} // namespace
