/*
 * Checks CanvasPainter::backingStoreComesCleared on a frameless, translucent top-level window. The
 * rows expect true only when the canvas is the first child painted and the window does not fill
 * its own background. Each row builds a fresh window and shows it. It then waits until the backing
 * store's device is a non-null image before asking.
 */
#include "canvas/CanvasPainter.h"
#include "tests/canvas/CanvasFixture.h"
#include "tests/support/WaitFor.h"

#include <QBackingStore>
#include <QTest>

class CanvasPainterX11Test : public CanvasFixture
{
};

TEST_F(CanvasPainterX11Test, ATranslucentWindowsStoreComesClearedOnlyUnderACanvasThatPaintsFirst)
{
    struct Row
    {
        const char *name;
        bool siblingBelow;
        bool windowFills;
        bool cleared;
    };
    for (const Row &row : {Row{"first", false, false, true}, Row{"aSiblingPaintsFirst", true, false, false},
                           Row{"theWindowFillsItsBackground", false, true, false}}) {
        SCOPED_TRACE(row.name);
        QWidget window;
        window.setWindowFlags(Qt::FramelessWindowHint);
        window.setAttribute(Qt::WA_TranslucentBackground);
        window.setAutoFillBackground(row.windowFills);
        window.resize(200, 200);
        if (row.siblingBelow)
            (new QWidget(&window))->resize(50, 50); // child of the window, below the canvas
        auto *canvas = new RecordingCanvas(QRectF(0, 0, 200, 200), 1.0, &window); // child of the window
        inkora::CanvasPainter painter(*canvas, canvas->stroke(), canvas->layerTrees());
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // The store takes its size, and its format, when the window is first painted.
        ASSERT_TRUE(waitFor([&] {
            // A missing store, or a device that is not an image, counts as not ready yet.
            QPaintDevice *device = window.backingStore() ? window.backingStore()->paintDevice() : nullptr;
            return device && device->devType() == QInternal::Image && !static_cast<QImage *>(device)->isNull();
        }));

        EXPECT_EQ(painter.backingStoreComesCleared(), row.cleared);
    }
}
