/*
 * Checks the previews played by the shared preferences pane on its overlay layer. The tests cover
 * the splatter rays and the growing ring, the highlight choice buttons, the eraser ring that
 * follows a slider's press and drag, and the flashlight preview on a shown canvas. They also cover
 * the help texts looked up by action name, and saving the pane as a one-page PDF. Timed effects
 * are stepped with advance() and read from the overlay's shape layers.
 */
#include "app/AppDelegate.h"
#include "canvas/Flashlight.h"
#include "canvas/MRKODraw.h"
#include "canvas/MRKOWindowController.h"
#include "foundation/LiveSettings.h"
#include "platform/ShapeLayer.h"
#include "platform/fake/FakeSavePanel.h"
#include "settings/MRKOPreferencesViewController.h"
#include "settings/PrefSlider.h"
#include "tests/settings/PreferencesFixture.h"
#include "tests/support/PanePdf.h"

#include <QButtonGroup>
#include <QCursor>
#include <QDir>
#include <QRadioButton>
#include <QTest>

using inkora::PrefSlider;

class PreferencesPreviewsTest : public PreferencesFixture
{
protected:
    // Only the shape layers among the overlay's sublayers are returned.
    [[nodiscard]] std::vector<std::shared_ptr<platform::ShapeLayer>> overlayShapes()
    {
        std::vector<std::shared_ptr<platform::ShapeLayer>> shapes;
        for (const platform::LayerPtr &layer : pane().overlayLayer()->sublayers()) {
            if (auto shape = std::dynamic_pointer_cast<platform::ShapeLayer>(layer))
                shapes.push_back(shape);
        }
        return shapes;
    }
};

TEST_F(PreferencesPreviewsTest, RaysShootOutFromTheClickAndGo)
{
    // The splatter for a click at (200, 300) is eight rays.
    pane().blinkForPoint(QPointF(200, 300));

    const auto rays = overlayShapes();
    ASSERT_EQ(rays.size(), 8u);
    for (const auto &ray : rays) {
        // Each frame is 124 points square and centred on the click: 200 - 62 = 138 and 300 - 62 =
        // 238.
        EXPECT_EQ(ray->frame(), QRectF(138, 238, 124, 124));
        EXPECT_EQ(ray->strokeEnd(), 0.35);
        EXPECT_EQ(ray->lineWidth(), 4.0);
        EXPECT_EQ(ray->lineCap(), Qt::RoundCap);
        EXPECT_EQ(ray->path().elementAt(0), QPointF(62, 62));
        // Each ray starts at its frame's centre and ends 60 points away.
        EXPECT_NEAR(QLineF(QPointF(62, 62), ray->path().currentPosition()).length(), 60, 0.01);
    }
    advance(0.2);
    EXPECT_EQ(overlayShapes().size(), 8u);
    // Halfway through, the rays are still there but already fading.
    EXPECT_LT(rays.front()->presentationOpacity(), 1.0);
    advance(0.2);
    // By 0.4 s all rays are gone.
    EXPECT_TRUE(overlayShapes().empty());
}

TEST_F(PreferencesPreviewsTest, RingGrowsFromFiveToOneHundredInHalfASecond)
{
    pane().blinkForPointCircle(QPointF(100, 100));

    const auto shapes = overlayShapes();
    ASSERT_EQ(shapes.size(), 1u);
    const auto ring = shapes.front();
    // The frame is centred on (100, 100) and is 205 wide: a 200-point ring plus 2.5 points on each
    // side for the 5-point line.
    EXPECT_EQ(ring->frame(), QRectF(-2.5, -2.5, 205, 205));
    EXPECT_EQ(ring->lineWidth(), 5.0);
    // The starting circle is 10 across, centred at 102.5 in the layer's own points.
    EXPECT_EQ(ring->path().boundingRect(), QRectF(97.5, 97.5, 10, 10));
    advance(0.25);
    // Mid-animation the shown path is read from the presentation value, since the model path
    // doesn't say how far the ring has grown.
    const QRectF middle = ring->presentationValue(QStringLiteral("path")).value<QPainterPath>().boundingRect();
    EXPECT_GT(middle.width(), 10);
    EXPECT_LT(middle.width(), 200);
    advance(0.3);
    // By 0.55 s, past the half second, the ring is gone.
    EXPECT_TRUE(overlayShapes().empty());
}

TEST_F(PreferencesPreviewsTest, ClickHighlightChoicePlaysItsPreviewOnly)
{
    // Turning highlights off plays nothing, the circle plays one shape and the splatter plays
    // eight.
    for (const auto &[outlet, layers] :
         {std::pair{"splashDisable", 0u}, std::pair{"splashCircle", 1u}, std::pair{"splashSplatter", 8u}}) {
        SCOPED_TRACE(outlet);
        click(*control<QAbstractButton>(outlet));
        EXPECT_EQ(overlayShapes().size(), layers);
        // A second of clock time clears each preview before the next choice is clicked.
        advance(1);
    }
}

TEST_F(PreferencesPreviewsTest, EraserRingShowsFromPressToReleaseNeverForTheKeyboard)
{
    auto *eraser = control<PrefSlider>("eraserSizeSlider");
    pressAt(*eraser, 100);
    ASSERT_NE(pane().eraserPreviewLayer(), nullptr);
    // The ring's width follows the slider's value from the press on, then from the drag.
    EXPECT_EQ(pane().eraserPreviewLayer()->frame().width(), 100);
    dragTo(*eraser, 200);
    EXPECT_EQ(pane().eraserPreviewLayer()->frame().width(), 200);
    release(*eraser);
    EXPECT_EQ(pane().eraserPreviewLayer(), nullptr);
    EXPECT_TRUE(overlayShapes().empty());

    eraser->setFocus();
    // A key press steps the value from 200 to 201 but shows no ring.
    QTest::keyClick(eraser, Qt::Key_Right);
    EXPECT_EQ(inkora::liveSettings().eraserSize, 201);
    EXPECT_EQ(pane().eraserPreviewLayer(), nullptr);
    EXPECT_TRUE(overlayShapes().empty());
}

TEST_F(PreferencesPreviewsTest, FlashlightPreviewEndsOnlyWhatItStarted)
{
    showOverlay();
    MRKODraw *canvas = delegate().windowControllersArray().first()->drawView();
    ASSERT_NE(canvas, nullptr);
    QCursor::setPos(canvas->mapToGlobal(QPoint(50, 50)));
    auto *radius = control<PrefSlider>("flashlightSlider");

    pressAt(*radius, 150);
    // A press on the radius slider starts a dark overlay, and the release ends it.
    EXPECT_TRUE(canvas->flashlight().hasDarkOverlay());
    dragTo(*radius, 200);
    release(*radius);
    EXPECT_FALSE(canvas->flashlight().hasDarkOverlay());

    (void)canvas->flashlight().makeDarkOverlayWithEvent(nullptr);
    clickAt(*radius, 120);
    EXPECT_TRUE(canvas->flashlight().hasDarkOverlay());
}

TEST_F(PreferencesPreviewsTest, HelpTextsByAction)
{
    EXPECT_EQ(MRKOPreferencesViewController::prefDescriptionWithSEL(QStringLiteral("forwardUnusedKeysAction:")),
              QStringLiteral("This option allows you to route all unused keystrokes to next application.\nFor "
                             "instance you can forward Space or Arrow keys pressing to presentation app."));
    // An unknown action name gives the fallback text.
    EXPECT_EQ(MRKOPreferencesViewController::prefDescriptionWithSEL(QStringLiteral("nothing:")),
              QStringLiteral("No Description"));
    const QString with =
        MRKOPreferencesViewController::prefDescriptionWithSEL(QStringLiteral("activationWithToolbarAction:"));
    const QString without =
        MRKOPreferencesViewController::prefDescriptionWithSEL(QStringLiteral("activationWithoutToolbarAction:"));
    EXPECT_TRUE(with.startsWith(QStringLiteral("When option is set to \"Only Show\"\n")));
    // The two texts differ only in the with and without tool bar wording.
    EXPECT_EQ(QString(with).replace(QStringLiteral("with tool bar"), QStringLiteral("without tool bar")), without);
    // In this desktop's words: no touch strip, no program named.
    for (const QString &text : {with, without}) {
        for (const char *foreign : {"Touch Bar", "Keynote"})
            EXPECT_FALSE(text.contains(QLatin1String(foreign), Qt::CaseInsensitive)) << qPrintable(text);
        EXPECT_TRUE(text.contains(QStringLiteral("the keyboard stays with the window in front"))) << qPrintable(text);
    }
}

TEST_F(PreferencesPreviewsTest, PaneSavesAsOnePagePdfOverItsAppearancesGrey)
{
    pane().resize(640, 720);
    pane().containerView()->adjustSize();
    const QSize size = pane().containerView()->size();
    expectOnePagePdfOverBothAppearances(
        pane(), [&] { pane().saveAsPDF(); }, *fakes().savePanel, home(), QStringLiteral("Inkora Settings"), size);
    // Cancelling writes nothing.
    fakes().savePanel->answer.clear();
    pane().saveAsPDF();
    // The cancelled save adds no file: there are still the two PDFs from the saves made earlier in
    // this test.
    EXPECT_EQ(QDir(home()).entryList({QStringLiteral("*.pdf")}).size(), 2);
}
