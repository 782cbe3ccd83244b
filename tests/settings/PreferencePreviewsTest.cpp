/*
 * Checks a PreferencePreviews built on a bare 400 by 300 page with its own overlay widget,
 * counting the shape layers directly under the overlay's root layer. The eraser preview follows
 * the slider events: a press makes a ring, a drag moves the same ring, and a release removes it.
 * The click highlights add their shapes and remove them once the clock is advanced. With no
 * canvas, the flashlight, arrow and text previews add nothing.
 */
#include "settings/PreferencePreviews.h"

#include "canvas/MRKODraw.h"
#include "foundation/LiveSettings.h"
#include "platform/LayerWidget.h"
#include "platform/ShapeLayer.h"
#include "settings/PrefSlider.h"
#include "tests/settings/PreferencesFixture.h"

#include <QCursor>

namespace {

using inkora::PreferencePreviews;
using inkora::SliderEvent;

/// The previews of a bare page with an overlay of its own, away from the shared pane.
class PreferencePreviewsTest : public PreferencesFixture
{
protected:
    void SetUp() override
    {
        // The fixture's own setup runs first, so the defaults and live settings exist before any
        // preview is made.
        PreferencesFixture::SetUp();
        page.resize(400, 300);
        // The page is the overlay's parent, so it owns the overlay and deletes it.
        overlay = new platform::LayerWidget(&page);
        // The overlay covers the whole page, so the page's coordinates and the overlay's are the
        // same.
        overlay->setGeometry(page.rect());
        previews = std::make_unique<PreferencePreviews>(page, *overlay);
    }

    void TearDown() override
    {
        // The previews are released first, while the page and overlay they were built on still
        // exist.
        previews.reset();
        PreferencesFixture::TearDown();
    }

    // Only shape layers are counted; any other kind of sublayer under the root is skipped.
    [[nodiscard]] size_t shapes() const
    {
        size_t count = 0;
        for (const platform::LayerPtr &layer : overlay->rootLayer()->sublayers())
            count += std::dynamic_pointer_cast<platform::ShapeLayer>(layer) ? 1 : 0;
        return count;
    }

    QWidget page;
    platform::LayerWidget *overlay = nullptr;
    std::unique_ptr<PreferencePreviews> previews;
};

TEST_F(PreferencePreviewsTest, TheEraserRingLivesFromPressToReleaseAroundThePointer)
{
    inkora::liveSettings().eraserSize = 60;
    // The expected size is read back through MRKODraw rather than taken as 60, so the test doesn't
    // depend on how the setting maps to a size.
    const double size = MRKODraw::eraserSize();
    // A drag or release with no press before shows nothing.
    previews->previewEraser(int(SliderEvent::MouseDragged));
    previews->previewEraser(int(SliderEvent::MouseUp));
    previews->previewEraser(int(SliderEvent::None));
    EXPECT_EQ(previews->eraserPreviewLayer(), nullptr);
    EXPECT_EQ(shapes(), 0u);

    QCursor::setPos(page.mapToGlobal(QPoint(100, 50)));
    previews->previewEraser(int(SliderEvent::MouseDown));
    const auto ring = previews->eraserPreviewLayer();
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->name(), QStringLiteral("eraserRing"));
    EXPECT_EQ(shapes(), 1u);
    // Centred on the pointer in the page's points, y up.
    const QPointF pointer = page.mapFromGlobal(QCursor::pos());
    // The y axis is flipped: with the pointer at (100, 50) on a page 300 high, the ring's frame
    // starts at y = 300 - 50 - size / 2.
    EXPECT_EQ(ring->frame(), QRectF(pointer.x() - size / 2, page.height() - pointer.y() - size / 2, size, size));
    // The circle is inset by one point on each side, so it sits one point inside the frame.
    EXPECT_EQ(ring->path().boundingRect(), QRectF(1, 1, size - 2, size - 2));

    inkora::liveSettings().eraserSize = 90;
    previews->previewEraser(int(SliderEvent::MouseDragged));
    EXPECT_EQ(previews->eraserPreviewLayer(), ring) << "a drag moves the same ring";
    EXPECT_EQ(ring->frame().width(), MRKODraw::eraserSize());

    previews->previewEraser(int(SliderEvent::MouseUp));
    EXPECT_EQ(previews->eraserPreviewLayer(), nullptr);
    EXPECT_EQ(shapes(), 0u);
    // After the release the ring is detached from the overlay, not only dropped by the previews.
    EXPECT_EQ(ring->superlayer(), nullptr);
}

TEST_F(PreferencePreviewsTest, HighlightsPlayInTheOverlayGivenAndGo)
{
    // The splatter highlight adds eight shapes and the circle adds one, and a second of clock time
    // removes each of them.
    previews->blinkForPoint(QPointF(200, 150));
    EXPECT_EQ(shapes(), 8u);
    advance(1);
    EXPECT_EQ(shapes(), 0u);
    previews->blinkForPointCircle(QPointF(200, 150));
    EXPECT_EQ(shapes(), 1u);
    advance(1);
    EXPECT_EQ(shapes(), 0u);
}

TEST_F(PreferencePreviewsTest, WithNoCanvasThereIsNothingToPreviewOn)
{
    // Every slider event type is tried, so none of them reaches for a canvas that isn't there.
    for (const SliderEvent type :
         {SliderEvent::MouseDown, SliderEvent::MouseDragged, SliderEvent::MouseUp, SliderEvent::None})
        previews->previewFlashlight(int(type));
    previews->updatePreviewFlashlight();
    previews->previewArrow();
    previews->previewText();
    EXPECT_EQ(shapes(), 0u);
}

} // namespace
