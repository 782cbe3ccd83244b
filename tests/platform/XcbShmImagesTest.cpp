/*
 * Checks that XcbShmImages reads a window's pixels through shared memory exactly as a plain
 * GetImage over the socket does, and how it keeps its segments. The fixture shows a frameless
 * window painted with a pattern and waits until the server shows the pattern's far corner. Each
 * test then reads rectangles through request() followed by take(). The tests cover segments that
 * are reused once free, replaced when too small, capped while held, and left to a picture after
 * the reader is gone.
 */
#include "platform/linux/XcbShmImages.h"

#include "tests/support/InkoraFixture.h"

#include <QGuiApplication>
#include <QPainter>
#include <QTest>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// Every pixel different from its neighbours, so a read off by a pixel or a row shows.
class PatternWindow final : public QWidget
{
public:
    PatternWindow()
    {
        // Bypassing the window manager keeps the window unframed and at the geometry set here, so
        // window and pattern coordinates agree.
        setWindowFlags(Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
        setGeometry(40, 40, 420, 420);
    }

    // Across x, red steps by 7 and blue by 1; down y, green steps by 5 and blue by 1. For example,
    // (419, 419) gives (2933 % 256, 2095 % 256, 838 % 256) = (117, 47, 70).
    static QColor colourAt(int x, int y) { return QColor((x * 7) % 256, (y * 5) % 256, (x + y) % 256); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // The whole pattern is built off screen and drawn in one call, so the window gets it
        // opaque and complete.
        QImage picture(size(), QImage::Format_RGB32);
        for (int y = 0; y < height(); ++y)
            for (int x = 0; x < width(); ++x)
                picture.setPixelColor(x, y, colourAt(x, y));
        QPainter(this).drawImage(0, 0, picture);
    }
};

// The pixels of a rectangle of a drawable through the socket, opaque.
QImage plainRead(xcb_connection_t *c, xcb_drawable_t drawable, const QRect &r)
{
    // An xcb reply is malloc'd and the caller frees it; the unique_ptr frees it on every return.
    // The plane mask ~0u asks for all planes.
    const std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> reply(
        xcb_get_image_reply(c,
                            xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, int16_t(r.x()), int16_t(r.y()),
                                          uint16_t(r.width()), uint16_t(r.height()), ~0u),
                            nullptr),
        &std::free);
    // Four bytes per pixel are expected. A missing reply or another length gives a null image; for
    // example, 67 x 33 must be 8,844 bytes.
    if (!reply || xcb_get_image_data_length(reply.get()) != r.width() * r.height() * 4)
        return {};
    // This image only wraps the reply's buffer, which is freed when the function returns, so the
    // conversion below must make the copy that is returned.
    const QImage image(xcb_get_image_data(reply.get()), r.width(), r.height(), r.width() * 4, QImage::Format_RGB32);
    return image.convertToFormat(QImage::Format_ARGB32).convertToFormat(QImage::Format_RGB32); // a deep copy
}

// Forces the top byte of every pixel to 0xff, so that comparing against a shared read looks only
// at colour; the shared read itself must give alpha 255.
QImage opaque(QImage image)
{
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<quint32 *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] |= 0xff000000u;
    }
    return image;
}

} // namespace

class XcbShmImagesTest : public InkoraFixture
{
protected:
    // Order matters: the connection, then the reader (null means the server offers no shared
    // memory), then the window. Exposure alone does not mean painted, hence the wait for the
    // corner pixel.
    void SetUp() override
    {
        InkoraFixture::SetUp();
        auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        ASSERT_TRUE(x11 && x11->connection());
        m_connection = x11->connection();
        m_images = platform::XcbShmImages::create(m_connection);
        ASSERT_TRUE(m_images) << "Xvfb offers shared memory";
        m_window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_window));
        m_drawable = xcb_drawable_t(m_window.winId());
        // Painted once the server shows the pattern's far corner.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                const QImage corner = plainRead(m_connection, m_drawable, QRect(419, 419, 1, 1));
                return !corner.isNull() && corner.pixelColor(0, 0) == PatternWindow::colourAt(419, 419);
            },
            10000));
    }

    void TearDown() override
    {
        m_images.reset();
        InkoraFixture::TearDown();
    }

    // Asks for the rectangle and takes the result at once, passing false as take()'s second
    // argument.
    QImage read(const QRect &r) { return m_images->take(m_images->request(m_drawable, r), false); }

    xcb_connection_t *m_connection = nullptr;
    std::unique_ptr<platform::XcbShmImages> m_images;
    PatternWindow m_window;
    xcb_drawable_t m_drawable = XCB_NONE;
};

// The cases catch stride and offset mistakes: an odd origin and size, a single row, and the
// rightmost column.
TEST_F(XcbShmImagesTest, ASharedReadGivesThePixelsOfAPlainOne)
{
    const struct
    {
        QRect rect;
        const char *what;
    } cases[] = {
        {QRect(0, 0, 420, 420), "the whole window"},
        {QRect(13, 29, 67, 33), "an odd part inside"},
        {QRect(0, 211, 420, 1), "one row"},
        {QRect(419, 0, 1, 420), "one column"},
    };
    for (const auto &c : cases) {
        const QImage shared = read(c.rect);
        const QImage plain = plainRead(m_connection, m_drawable, c.rect);
        ASSERT_FALSE(shared.isNull()) << c.what;
        ASSERT_FALSE(plain.isNull()) << c.what;
        EXPECT_EQ(shared.format(), QImage::Format_RGB32) << c.what;
        EXPECT_EQ(shared, opaque(plain)) << c.what;
        // Checks that the rectangle's origin, not the window's, lands at (0, 0).
        EXPECT_EQ(shared.pixelColor(0, 0), PatternWindow::colourAt(c.rect.x(), c.rect.y())) << c.what;
        // Reads the raw first word, because pixelColor would hide the alpha byte of an RGB32
        // image.
        EXPECT_EQ(qAlpha(reinterpret_cast<const quint32 *>(shared.constBits())[0]), 255) << c.what;
    }
}

// A picture that shares a segment's memory, even only through a copy, keeps that segment from
// being read into.
TEST_F(XcbShmImagesTest, APictureKeepsItsSegmentUntilItsLastCopyIsGone)
{
    QImage first = read(QRect(0, 0, 100, 100));
    ASSERT_FALSE(first.isNull());
    const QImage copy = first; // shares the segment's pixels
    const uchar *firstPixels = first.constBits();

    const QImage second = read(QRect(200, 200, 100, 100));
    ASSERT_FALSE(second.isNull());
    // The first segment is still held, so the second read must use new memory, and the count
    // becomes 2.
    EXPECT_NE(second.constBits(), firstPixels);
    EXPECT_EQ(copy.pixelColor(10, 10), PatternWindow::colourAt(10, 10)) << "the second read left the first alone";
    EXPECT_EQ(m_images->segmentCount(), 2);

    first = QImage();
    const QImage third = read(QRect(100, 100, 100, 100));
    // Dropping first alone frees nothing, because copy still points at the same pixels.
    EXPECT_NE(third.constBits(), firstPixels) << "a copy still holds the first";
    EXPECT_EQ(copy.pixelColor(10, 10), PatternWindow::colourAt(10, 10));
}

// The picture is gone at the end of the inner scope, so its segment is free, and the next read
// reuses the very same memory.
TEST_F(XcbShmImagesTest, AFreedSegmentIsReadIntoAgain)
{
    const uchar *pixels = nullptr;
    {
        const QImage small = read(QRect(0, 0, 16, 16));
        ASSERT_FALSE(small.isNull());
        pixels = small.constBits();
    }
    const QImage again = read(QRect(5, 5, 16, 16));
    EXPECT_EQ(again.constBits(), pixels);
    EXPECT_EQ(again.pixelColor(0, 0), PatternWindow::colourAt(5, 5));
    EXPECT_EQ(m_images->segmentCount(), 1);
}

TEST_F(XcbShmImagesTest, AReadLargerThanAFreeSegmentReplacesIt)
{
    {
        const QImage small = read(QRect(0, 0, 16, 16));
    }
    // 420 x 420 x 4 = 705,600 bytes, against 1,024 for 16 x 16; the count staying at 1 shows the
    // segment was replaced, not added to.
    const QImage large = read(QRect(0, 0, 420, 420)); // more than a segment made for 16 x 16 holds
    ASSERT_FALSE(large.isNull());
    EXPECT_EQ(large.pixelColor(419, 419), PatternWindow::colourAt(419, 419));
    EXPECT_EQ(m_images->segmentCount(), 1);
}

// Every picture is kept, so each request needs a segment of its own until the cap is reached.
TEST_F(XcbShmImagesTest, WhileEverySegmentIsShownAReadGetsNoneAndTheNextOneAfterARelease)
{
    std::vector<QImage> shown;
    for (int i = 0; i < 8; ++i) {
        const platform::XcbShmImages::Request request = m_images->request(m_drawable, QRect(i, i, 50, 50));
        // A request without a segment still goes to take(), which must give a null image.
        if (!request.segment) {
            EXPECT_TRUE(m_images->take(request, false).isNull());
            break;
        }
        shown.push_back(m_images->take(request, false));
        ASSERT_FALSE(shown.back().isNull());
    }
    // Ending before eight requests proves the cap is below eight.
    ASSERT_LT(shown.size(), 8u) << "the segments kept are bounded";
    EXPECT_EQ(m_images->segmentCount(), int(shown.size()));
    for (size_t i = 0; i < shown.size(); ++i)
        EXPECT_EQ(shown[i].pixelColor(0, 0), PatternWindow::colourAt(int(i), int(i))) << i;

    // Dropping the last picture frees exactly one segment, which the next read must get.
    shown.pop_back();
    const QImage next = read(QRect(7, 7, 50, 50));
    ASSERT_FALSE(next.isNull());
    EXPECT_EQ(next.pixelColor(0, 0), PatternWindow::colourAt(7, 7));
}

TEST_F(XcbShmImagesTest, APictureOutlivesItsReader)
{
    const QImage kept = read(QRect(0, 0, 64, 64));
    ASSERT_FALSE(kept.isNull());
    // The picture is read after its reader is gone.
    m_images.reset(); // lets the server go of the segment; the memory stays this picture's

    EXPECT_EQ(kept.pixelColor(63, 63), PatternWindow::colourAt(63, 63));
}
