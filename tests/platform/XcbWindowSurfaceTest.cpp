/*
 * Checks XcbWindowSurface, which paints frames into shared-memory segments and puts chosen areas
 * of them into a translucent, 32-bit-deep window. The tests cover pixels reaching the window with
 * their alpha only inside the areas, and a segment becoming paintable again once an event or a
 * round trip shows the server has read it. They also cover frames of any size and pixel ratio
 * painting all of their bounds, and the refusal of frames too large or empty and of opaque
 * windows. The fixture shows the window before create(), and pixel() reads one pixel back over the
 * socket.
 */
#include "platform/linux/XcbWindowSurface.h"

#include "tests/support/InkoraFixture.h"

#include <QGuiApplication>
#include <QPainter>
#include <QTest>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace {

constexpr QRgb kClear = 0x00000000;
// put() unpremultiplies this to alpha 0x80 with full red. Painted with Source composition, it
// should read back from the window as 0x80800000.
constexpr QRgb kHalfRed = 0x80800000; // premultiplied

// A window that paints itself clear, at 32 bits when translucent.
class ClearWindow final : public QWidget
{
public:
    explicit ClearWindow(bool translucent)
    {
        setWindowFlags(Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
        setAttribute(Qt::WA_TranslucentBackground, translucent);
        setGeometry(40, 40, 300, 200);
    }

protected:
    // Painting nothing leaves the translucent window clear until the surface puts a frame.
    void paintEvent(QPaintEvent *) override {}
};

} // namespace

class XcbWindowSurfaceTest : public InkoraFixture
{
protected:
    void SetUp() override
    {
        InkoraFixture::SetUp();
        auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        ASSERT_TRUE(x11 && x11->connection());
        m_connection = x11->connection();
        m_window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_window));
        m_surface = platform::XcbWindowSurface::create(m_connection, std::uint32_t(m_window.winId()));
        ASSERT_TRUE(m_surface) << "Xvfb shares memory, and a translucent window is 32 bits deep";
    }

    void TearDown() override
    {
        m_surface.reset();
        InkoraFixture::TearDown();
    }

    // The window's pixel at (x, y), alpha included, through the socket.
    QRgb pixel(int x, int y)
    {
        const std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> reply(
            xcb_get_image_reply(m_connection,
                                xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, xcb_drawable_t(m_window.winId()),
                                              int16_t(x), int16_t(y), 1, 1, ~0u),
                                nullptr),
            &std::free);
        // A failed or wrongly sized read gives a fixed value instead of a pixel.
        if (!reply || xcb_get_image_data_length(reply.get()) != 4)
            return 0x12345678;
        return *reinterpret_cast<const quint32 *>(xcb_get_image_data(reply.get()));
    }

    // Puts a frame of `bounds` filled with `colour`, only its `areas`.
    bool put(const QRect &bounds, const QRegion &areas, QRgb colour)
    {
        // A null painter means no frame was begun, so nothing may be put.
        QPainter *painter = m_surface->beginFrame(bounds, 1.0);
        if (!painter)
            return false;
        painter->save();
        // Source composition replaces whatever the segment held from an earlier frame instead of
        // blending over it.
        painter->setCompositionMode(QPainter::CompositionMode_Source);
        // The painter's origin is the frame's top-left corner, not the window's.
        painter->fillRect(QRect(QPoint(), bounds.size()), QColor::fromRgba(qUnpremultiply(colour)));
        painter->restore();
        m_surface->endFrame(areas);
        return true;
    }

    xcb_connection_t *m_connection = nullptr;
    ClearWindow m_window{true};
    std::unique_ptr<platform::XcbWindowSurface> m_surface;
};

TEST_F(XcbWindowSurfaceTest, AFramesAreasReachTheWindowWithTheirAlphaAndNothingElseDoes)
{
    const QRect bounds(30, 40, 100, 60);
    // The areas are the whole frame minus a 20 x 20 hole at (60, 50), which (65, 55) falls into.
    const QRegion areas = QRegion(bounds) - QRegion(60, 50, 20, 20);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pixel(35, 45) == kClear; })) << "the window shows clear first";

    ASSERT_TRUE(put(bounds, areas, kHalfRed));

    EXPECT_EQ(pixel(30, 40), kHalfRed) << "a corner of the frame";
    // The far corner is (30 + 100 - 1, 40 + 60 - 1) = (129, 99); (130, 99) and (29, 40) lie just
    // outside the frame.
    EXPECT_EQ(pixel(129, 99), kHalfRed) << "the far corner";
    EXPECT_EQ(pixel(65, 55), kClear) << "a hole in the areas";
    EXPECT_EQ(pixel(130, 99), kClear) << "beside the frame";
    EXPECT_EQ(pixel(29, 40), kClear);
}

TEST_F(XcbWindowSurfaceTest, ASegmentIsPaintedAgainOnceAnEventOrARoundTripShowsTheServerHasReadIt)
{
    const QRect bounds(0, 0, 50, 50);
    ASSERT_TRUE(put(bounds, QRegion(bounds), kHalfRed));
    ASSERT_TRUE(put(bounds, QRegion(bounds), kClear)) << "the other segment takes the next frame at once";
    // Two puts in a row hold both segments until the server is known to have read them.
    EXPECT_EQ(m_surface->segmentsBeingRead(), 2) << "no event has been handled since";

    // Any event that follows the puts tells that the server has handled them, as the pointer's motion does: here
    // the notice of a property changed on the window.
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> poke(
        xcb_intern_atom_reply(m_connection, xcb_intern_atom(m_connection, 0, 17, "_INKORA_TEST_POKE"), nullptr),
        &std::free);
    ASSERT_TRUE(poke);
    const char value = 1;
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, xcb_window_t(m_window.winId()), poke->atom,
                        XCB_ATOM_INTEGER, 8, 1, &value);
    xcb_flush(m_connection);
    // Waits for the event to be handled and for both segments to be released.
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_surface->segmentsBeingRead() == 0; }));

    // Without an event since, a round trip tells.
    ASSERT_TRUE(put(bounds, QRegion(bounds), kClear));
    ASSERT_TRUE(put(bounds, QRegion(bounds), kClear));
    ASSERT_EQ(m_surface->segmentsBeingRead(), 2);
    ASSERT_TRUE(put(bounds, QRegion(bounds), kHalfRed));
    // With no segment free, the third put makes a round trip that frees both, then takes one of
    // them.
    EXPECT_EQ(m_surface->segmentsBeingRead(), 1) << "the round trip freed both, the last frame took one";
    ASSERT_TRUE(QTest::qWaitFor([&] { return pixel(10, 10) == kHalfRed; })) << "the last frame put shows";
}

// A segment keeps its painter from frame to frame; a frame larger than the segment's picture, or at another pixel
// ratio, still paints all of its bounds and no more.
TEST_F(XcbWindowSurfaceTest, AFramePaintsItsWholeBoundsWhateverSizeAndRatioTheFramesBeforeHad)
{
    constexpr QRgb kBlue = 0xff0000ff;
    ASSERT_TRUE(QTest::qWaitFor([&] { return pixel(5, 5) == kClear; }));
    const struct
    {
        const char *what;
        QRect bounds;
        qreal ratio;
        QRgb colour;
    } frames[] = {
        {"small", QRect(0, 0, 20, 20), 1.0, kHalfRed},
        {"small, on the other segment", QRect(0, 0, 20, 20), 1.0, kBlue},
        {"larger than either picture", QRect(0, 0, 200, 150), 1.0, kHalfRed},
        {"as large, on the other segment", QRect(0, 0, 200, 150), 1.0, kBlue},
        {"at twice the ratio", QRect(0, 0, 200, 150), 2.0, kHalfRed},
        {"at twice the ratio, on the other segment", QRect(0, 0, 200, 150), 2.0, kBlue},
        {"back at one", QRect(0, 0, 100, 50), 1.0, kHalfRed},
    };
    for (const auto &f : frames) {
        QPainter *painter = m_surface->beginFrame(f.bounds, f.ratio);
        ASSERT_NE(painter, nullptr) << f.what;
        painter->save();
        painter->setCompositionMode(QPainter::CompositionMode_Source);
        // The fill is in logical units; at ratio 2, 100 x 75 covers the bounds of 200 x 150 device
        // pixels.
        painter->fillRect(QRectF(0, 0, f.bounds.width() / f.ratio, f.bounds.height() / f.ratio),
                          QColor::fromRgba(qUnpremultiply(f.colour)));
        painter->restore();
        // The areas are larger than both the window and the bounds, so only the frame's own bounds
        // may limit what is painted.
        m_surface->endFrame(QRegion(0, 0, 400, 300));
        EXPECT_TRUE(QTest::qWaitFor([&] { return pixel(f.bounds.right(), f.bounds.bottom()) == f.colour; }))
            << f.what << ": the far corner";
        EXPECT_EQ(pixel(0, 0), f.colour) << f.what;
        // Colours alternate from frame to frame, so a pixel the previous frame left beyond these
        // bounds still fails this check, as at (100, 0) after a 200-wide frame.
        EXPECT_NE(pixel(f.bounds.right() + 1, 0), f.colour) << f.what << ": nothing beyond the bounds";
    }
}

TEST_F(XcbWindowSurfaceTest, AFrameTooLargeOrEmptyAndAnOpaqueWindowGoTheBackingStoresWay)
{
    // A frame larger than the surface takes and an empty frame both give no painter.
    EXPECT_EQ(m_surface->beginFrame(QRect(0, 0, 2000, 2000), 1.0), nullptr);
    EXPECT_EQ(m_surface->beginFrame(QRect(), 1.0), nullptr);
    m_surface->endFrame(QRegion(0, 0, 10, 10)); // nothing begun: nothing put
    EXPECT_EQ(m_surface->segmentsBeingRead(), 0);

    ClearWindow opaque(false);
    opaque.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&opaque));
    // An opaque window is not 32 bits deep, so create() refuses it.
    EXPECT_EQ(platform::XcbWindowSurface::create(m_connection, std::uint32_t(opaque.winId())), nullptr);
}
