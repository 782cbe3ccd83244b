/*
 * Tests the quick tour view's fading painter by routing the view's paint events through a fading
 * painter the test owns. OwnFading records whether that painter took the latest repaint; when it
 * declines, the view paints its own layers. Each test renders the view through the widget
 * (painted) and compares the result with the layer tree drawn straight into an image (composed),
 * after moving the fixture's clock on with advance. Together they check that the fading painter
 * acts only while the container fades in, matches the layers' composition at scales 1 and 2, and
 * keeps its picture of the texts until the texts change or the hole moves through them.
 */
#include "app/QuickTourFading.h"

#include "app/MRKOQuickTourView.h"
#include "platform/Geometry.h"
#include "platform/ShapeLayer.h"
#include "platform/TextLayer.h"
#include "tests/support/ImageDifference.h"
#include "tests/support/InkoraFixture.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <utility>

namespace {

// Paints the view's repaints with a fading painter of the test's own; the view paints what that one leaves.
class OwnFading final : public QObject
{
public:
    // The filter is installed for the whole life of the OwnFading, so every paint event sent to
    // the view reaches m_fading first.
    explicit OwnFading(MRKOQuickTourView &view) : m_fading(view) { view.installEventFilter(this); }
    inkora::QuickTourFading m_fading;
    bool m_painted = false;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::Paint)
            return false;
        // Returning true swallows the event, so the view does not paint over the fading painter's
        // result; false lets the view draw its layers. m_painted keeps only the latest paint, so
        // tests read it right after a render.
        m_painted = m_fading.paintEvent(*static_cast<QPaintEvent *>(event));
        return m_painted;
    }
};

class QuickTourFadingTest : public InkoraFixture
{
protected:
    static constexpr QRectF kFrame{0, 0, 1200, 800};

    /// The view as the screen gets it at a display's scale, neither background nor buttons.
    static QImage painted(MRKOQuickTourView &view, double scale = 1)
    {
        // The buffer is sized in device pixels and tagged with the ratio, so the view still paints
        // in its own coordinates: a 1200x800 view at scale 2 fills a 2400x1600 image.
        QImage image(view.size() * scale, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(scale);
        image.fill(Qt::transparent);
        view.render(&image, QPoint(), QRegion(), {});
        return image;
    }
    /// The view as its layers compose it.
    static QImage composed(MRKOQuickTourView &view, double scale = 1)
    {
        QImage image(view.size() * scale, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(scale);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        // The layers' frames count y from the bottom (the title's frame goes through flipY below).
        // The translate and mirror map layer y to height minus y, so y 0 lands on widget row 800.
        painter.translate(0, view.height());
        painter.scale(1, -1);
        view.rootLayer()->renderPresentationInContext(painter);
        return image;
    }
};

} // namespace

TEST_F(QuickTourFadingTest, PaintsOnlyWhileTheContainerFadesInAndLetsThePictureGoAfter)
{
    MRKOQuickTourView view(kFrame);
    view.showText(QStringLiteral("Title"), QStringLiteral("Description"));
    OwnFading own(view);

    (void)painted(view);
    // The clock has not moved yet, so the fade has not begun and the filter passes the paint on to
    // the view.
    EXPECT_FALSE(own.m_painted) << "not begun: the layers are drawn";
    advance(0.2);
    (void)painted(view);
    EXPECT_TRUE(own.m_painted);
    EXPECT_FALSE(own.m_fading.textsPicture().isNull());
    // This brings the clock to 0.6 in all, past the fade. The painter then declines, drops its
    // picture, and the view's own paint must match the composition exactly.
    advance(0.4);
    const QImage faded = painted(view);
    EXPECT_FALSE(own.m_painted);
    EXPECT_TRUE(own.m_fading.textsPicture().isNull());
    EXPECT_EQ(faded, composed(view));
}

TEST_F(QuickTourFadingTest, TheFadingViewLooksAsItsLayersComposeItAtEveryScale)
{
    MRKOQuickTourView view(kFrame);
    view.showText(QStringLiteral("A title"), QStringLiteral("A description under it"));
    OwnFading own(view);
    advance(0.25);
    // The opacity must sit well inside the fade, so the comparisons below exercise the fading
    // painter rather than the fade's start or end.
    const double fade = view.container()->presentationState().opacity;
    ASSERT_GT(fade, 0.2);
    ASSERT_LT(fade, 0.9);

    // Glyph edges come out a few levels apart along the two ways at scale 2; a picture enlarged from scale 1 is off
    // by far more.
    for (const auto &[scale, tolerance] : {std::pair{1.0, 2}, std::pair{2.0, 16}}) {
        SCOPED_TRACE(scale);
        const QImage image = painted(view, scale);
        ASSERT_TRUE(own.m_painted);
        EXPECT_LE(worstChannelDifference(image, composed(view, scale)), tolerance);
    }
    // The veil at the frame's alpha, the title over it.
    const QImage image = painted(view);
    // A point near the top-right corner is away from the texts and shows only the veil, whose
    // alpha is 0.6 times the fade. For example, a fade of 0.5 expects about 76 out of 255, plus or
    // minus 2.
    EXPECT_NEAR(qAlpha(image.pixel(view.width() - 20, 20)), 0.6 * fade * 255, 2);
    // The text layer's frame is turned into widget coordinates that count y from the top, so the
    // scan below covers where the title is painted.
    const QRect title = platform::flipY(view.textLayer()->frame(), view.height()).toRect();
    int brightest = 0;
    for (int y = title.top(); y <= title.bottom(); ++y)
        for (int x = title.left(); x <= title.right(); ++x)
            brightest = std::max(brightest, qRed(image.pixel(x, y)));
    EXPECT_GT(brightest, 100) << "the title is drawn, not only the black veil";
}

TEST_F(QuickTourFadingTest, ThePictureOfTheTextsIsKeptUntilTheyChangeOrTheHoleMovesThroughThem)
{
    MRKOQuickTourView view(kFrame);
    view.showText(QStringLiteral("Title"), QStringLiteral("Description"));
    OwnFading own(view);
    advance(0.1);
    (void)painted(view);
    ASSERT_TRUE(own.m_painted);
    // The cache key changes only when a new picture is made, so equal keys mean the picture was
    // reused.
    qint64 picture = own.m_fading.textsPicture().cacheKey();
    // Whether the picture was composed again for the next frame, which must still look as the layers compose it.
    const auto composedAgain = [&] {
        const QImage image = painted(view);
        EXPECT_LE(worstChannelDifference(image, composed(view)), 2);
        const qint64 now = own.m_fading.textsPicture().cacheKey();
        // std::exchange stores the new key and returns the old one. Each call therefore compares
        // against the frame painted just before it, not against the first frame.
        return std::exchange(picture, now) != now;
    };

    const struct
    {
        const char *change;
        std::function<void()> make;
        bool again;
    } rows[] = {
        {"none", [] {}, false},
        {"a later frame", [this] { advance(0.05); }, false},
        {"the hole away from the texts", [&view] { view.showCircleWithRect(QRectF(20, 20, 40, 40), false); }, false},
        {"new texts", [&view] { view.showText(QStringLiteral("Other"), QStringLiteral("Texts")); }, true},
        {"the hole over the title", [&view] { view.showCircleWithRect(view.textLayer()->frame(), false); }, true},
        {"the texts to the right", [&view] { view.snapTextToRightEdge(); }, true},
    };
    // The rows run in order on one view, so each change starts from the state the previous row
    // left behind. For example, the hole is moved over the title of the new texts.
    for (const auto &row : rows) {
        SCOPED_TRACE(row.change);
        row.make();
        ASSERT_TRUE(own.m_painted);
        EXPECT_EQ(composedAgain(), row.again);
    }
}
