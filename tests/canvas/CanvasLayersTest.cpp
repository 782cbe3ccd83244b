/*
 * Tests CanvasLayers, which holds a view layer, a drawings root with its container, and back and
 * overlay roots. roots() lists them in that order, with null for any not made. The view layer can
 * be replaced or dropped, and an observer stops reporting after replacement, drop or
 * stopObserving. reportAs makes an observer that appends its name to m_reports on each report, so
 * the tests compare lists of names.
 */
#include "canvas/CanvasLayers.h"

#include "tests/support/InkoraFixture.h"

#include <vector>

namespace {

class CanvasLayersTest : public InkoraFixture
{
protected:
    // What each root reports changed, by name.
    std::vector<QString> m_reports;
    inkora::CanvasLayers::Observer reportAs(const QString &name)
    {
        // The observer captures the fixture, whose m_reports outlives the CanvasLayers each test
        // builds locally.
        return [this, name](const QRectF &) { m_reports.push_back(name); };
    }
};

TEST_F(CanvasLayersTest, TheRootsComeViewDrawingsBackOverlayWithTheMissingOnesNull)
{
    inkora::CanvasLayers layers;
    // Before anything is installed, all four slots are null.
    EXPECT_EQ(layers.roots(), (std::vector<const platform::Layer *>{nullptr, nullptr, nullptr, nullptr}));

    layers.installViewLayer(platform::Layer::create(), QRectF(0, 0, 300, 200), {});
    ASSERT_TRUE(layers.makeDrawingsContainer(QRectF(0, 0, 300, 200)));
    layers.makeBackAndOverlayRoots(QRectF(0, 0, 300, 200), {});

    EXPECT_EQ(layers.roots(), (std::vector<const platform::Layer *>{layers.viewLayer.get(), layers.drawingsRoot.get(),
                                                                    layers.backRoot.get(), layers.overlayRoot.get()}));
}

TEST_F(CanvasLayersTest, TheDrawingsContainerIsMadeOnceInsideItsRoot)
{
    inkora::CanvasLayers layers;
    ASSERT_TRUE(layers.makeDrawingsContainer(QRectF(0, 0, 300, 200)));
    const platform::LayerPtr container = layers.layersContainer;

    // A second call returns false and keeps the first container at its first frame of 300 by 200,
    // not 50 by 50.
    EXPECT_FALSE(layers.makeDrawingsContainer(QRectF(0, 0, 50, 50)));

    EXPECT_EQ(layers.layersContainer, container);
    EXPECT_EQ(container->superlayer(), layers.drawingsRoot.get());
    EXPECT_EQ(container->frame(), QRectF(0, 0, 300, 200));
    EXPECT_EQ(layers.drawingsRoot->frame(), QRectF(0, 0, 300, 200));
}

TEST_F(CanvasLayersTest, AReplacedViewLayerNoLongerReportsAndADroppedOneLeavesNoBaseLayer)
{
    inkora::CanvasLayers layers;
    const platform::LayerPtr first = platform::Layer::create();
    layers.installViewLayer(first, QRectF(0, 0, 300, 200), reportAs(QStringLiteral("first")));
    const platform::LayerPtr second = platform::Layer::create();
    layers.installViewLayer(second, QRectF(0, 0, 300, 200), reportAs(QStringLiteral("second")));

    first->setNeedsDisplayInRect(QRectF(0, 0, 10, 10));
    // Both layers are marked, but only the second reports, because installing it replaced the
    // first.
    second->setNeedsDisplayInRect(QRectF(0, 0, 10, 10));

    EXPECT_EQ(m_reports, std::vector<QString>{QStringLiteral("second")});
    EXPECT_EQ(second->frame(), QRectF(0, 0, 300, 200));

    layers.dropViewLayer();
    // The test still holds the second layer, but after the drop its marks reach no observer.
    second->setNeedsDisplayInRect(QRectF(0, 0, 10, 10));
    EXPECT_EQ(layers.viewLayer, nullptr);
    EXPECT_EQ(layers.drawBaseLayer, nullptr);
    EXPECT_EQ(m_reports.size(), 1u);
}

TEST_F(CanvasLayersTest, AfterStopObservingNoRootReports)
{
    inkora::CanvasLayers layers;
    layers.installViewLayer(platform::Layer::create(), QRectF(0, 0, 300, 200), reportAs(QStringLiteral("view")));
    ASSERT_TRUE(layers.makeDrawingsContainer(QRectF(0, 0, 300, 200)));
    layers.drawingsRoot->setDisplayObserver(reportAs(QStringLiteral("drawings")));
    layers.makeBackAndOverlayRoots(QRectF(0, 0, 300, 200), reportAs(QStringLiteral("back or overlay")));
    // Each of the four roots is marked once, and each gives one report.
    for (const platform::LayerPtr &root : {layers.viewLayer, layers.drawingsRoot, layers.backRoot, layers.overlayRoot})
        root->setNeedsDisplayInRect(QRectF(0, 0, 10, 10));
    ASSERT_EQ(m_reports.size(), 4u);
    m_reports.clear();

    layers.stopObserving();
    for (const platform::LayerPtr &root : {layers.viewLayer, layers.drawingsRoot, layers.backRoot, layers.overlayRoot})
        root->setNeedsDisplayInRect(QRectF(0, 0, 10, 10));

    EXPECT_TRUE(m_reports.empty());
}

} // namespace
