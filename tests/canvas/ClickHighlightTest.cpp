/*
 * Checks that addClickMark adds under the parent the mark chosen by the splashMethod setting.
 * Method 0 gives eight shape layers of line width 4, method 1 one of width 5, and 2, 3 and -1 give
 * none. Every shape layer it adds is centred on the clicked point.
 */
#include "canvas/ClickHighlight.h"

#include "foundation/LiveSettings.h"
#include "platform/Layer.h"
#include "platform/ShapeLayer.h"
#include "tests/support/InkoraFixture.h"

namespace {

class ClickHighlightTest : public InkoraFixture
{
};

} // namespace

TEST_F(ClickHighlightTest, TheSplashMethodChoosesRaysARingOrNothing)
{
    struct Row
    {
        qint64 method;
        size_t layers;
        double lineWidth;
    };
    for (const Row &row : {Row{0, 8, 4.0}, Row{1, 1, 5.0}, Row{2, 0, 0}, Row{3, 0, 0}, Row{-1, 0, 0}}) {
        SCOPED_TRACE(row.method);
        // A fresh parent for each row keeps marks from one row out of the next row's count.
        platform::Layer parent;
        inkora::liveSettings().splashMethod = row.method;
        inkora::addClickMark(parent, QPointF(100, 150), Qt::red);
        ASSERT_EQ(parent.sublayers().size(), row.layers);
        for (const platform::LayerPtr &layer : parent.sublayers()) {
            const auto shape = std::dynamic_pointer_cast<platform::ShapeLayer>(layer);
            ASSERT_NE(shape, nullptr);
            EXPECT_EQ(shape->lineWidth(), row.lineWidth);
            EXPECT_EQ(shape->frame().center(), QPointF(100, 150)) << "centred on the point";
        }
    }
}
