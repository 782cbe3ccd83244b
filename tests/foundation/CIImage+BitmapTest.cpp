/*
 * Runs one parameterised test over a table of ways to turn filter images into bitmaps, PNG and
 * icon data, or screen captures. Each row makes a QImage, names the size it must have and the
 * pixels to probe (counted from the top), and may name a warning the log must show. Input images
 * are built by filled in pixel coordinates counted upwards, so several rows check that rows flip
 * between the two conventions. The helpers turn results they cannot vouch for into null images,
 * which then fail the size check.
 */
#include "foundation/CIImage+Bitmap.h"
#include "foundation/FilterContext.h"
#include "foundation/MRKOUtils.h"
#include "foundation/NSBitmapImageRep+Representations.h"
#include "platform/FilterImage.h"
#include "tests/support/InkoraFixture.h"

#include <QScreen>
#include <QWidget>

#include <functional>

namespace {

const QColor kRed(255, 0, 0);
const QColor kClear(0, 0, 0, 0);

// An image of one colour over `extent` (pixels, y up).
platform::FilterImage filled(const QRect &extent, const QColor &color)
{
    // The picture is premultiplied, so a colour with alpha is stored already scaled, which the
    // half-transparent white row relies on; its corner goes to the extent's x and y.
    QImage picture(extent.size(), QImage::Format_RGBA8888_Premultiplied);
    picture.fill(color);
    return platform::FilterImage::fromImage(picture, QPoint(extent.x(), extent.y()));
}

// The picture of an icon file of one PNG element; null when the file is not laid out so.
QImage pictureOfIconFile(const std::optional<QByteArray> &data, const char *type)
{
    // Reads four bytes at at as a big-endian number; it runs only after the size check below, so
    // offsets up to 15 stay inside the data.
    const auto bigEndian = [&data](int at) {
        const auto *bytes = reinterpret_cast<const uchar *>(data->constData() + at);
        return qsizetype(quint32(bytes[0]) << 24 | quint32(bytes[1]) << 16 | quint32(bytes[2]) << 8 | bytes[3]);
    };
    // A one-element icon file has a 16 byte header: the tag, the whole length, the element type,
    // and the element length, which counts its own 8 header bytes and so equals the file length
    // minus 8.
    if (!data || data->size() < 16 || !data->startsWith("icns") || bigEndian(4) != data->size() ||
        data->mid(8, 4) != type || bigEndian(12) != data->size() - 8)
        return {};
    return QImage::fromData(data->mid(16), "PNG");
}

// The top-left 2 x 2 pixels of a capture that covers the whole display of the window; null for any other capture.
QImage cornerIfWholeDisplay(const QImage &capture, const QWidget &window)
{
    const QScreen *screen = window.screen();
    // The screen geometry is in logical units, so it is scaled by the device pixel ratio before
    // being compared with the capture's pixels.
    return screen && capture.size() == screen->geometry().size() * screen->devicePixelRatio() ? capture.copy(0, 0, 2, 2)
                                                                                              : QImage();
}

struct Probe
{
    QPoint pixel; // row 0 at the top
    QColor color;
};

struct Row
{
    const char *name;
    std::function<QImage()> make;
    QSize size;
    std::vector<Probe> probes;
    // Text the log must contain while the row runs; null when no warning is expected.
    const char *warning = nullptr;

    // Makes gtest print only the row's name when it reports a parameter.
    friend void PrintTo(const Row &row, std::ostream *out) { *out << row.name; }
};

const std::vector<Row> kRows = {
    {"SeparateContextDrawsTheExtentFromTheOrigin",
     [] {
         return Bitmap::bitmapUsingSeparateCIContext(filled({0, 0, 4, 2}, kRed));
     },
     {4, 2},
     {{{0, 0}, kRed}, {{3, 1}, kRed}}},
    {"SeparateContextLeavesOutWhatLiesBesideTheOrigin",
     [] {
         // The extent covers x 2 to 5 and y 1 to 2 counted upwards, the bitmap x 0 to 3 and y 0 to
         // 1, so only x 2 and 3 of its upper row are red.
         return Bitmap::bitmapUsingSeparateCIContext(filled({2, 1, 4, 2}, kRed));
     },
     {4, 2},
     {{{2, 0}, kRed}, {{3, 0}, kRed}, {{0, 0}, kClear}, {{3, 1}, kClear}}},
    {"SizedFormDrawsIntoTheWholePixelsOfTheSize",
     [] {
         // 6.9 by 3.2 keeps whole pixels, 6 by 3; the 4 by 2 image fills the lowest two rows from
         // the left, so column 5 and the top row stay clear.
         return Bitmap::bitmapUsingSeparateCIContextWithSize(filled({0, 0, 4, 2}, kRed), QSizeF(6.9, 3.2));
     },
     {6, 3},
     {{{0, 2}, kRed}, {{3, 1}, kRed}, {{5, 2}, kClear}, {{0, 0}, kClear}}},
    {"BlurredFormMovesTheExtentToTheOrigin",
     [] {
         return Bitmap::bitmapUsingSeparateCIContextBlurred(filled({2, 1, 4, 2}, kRed));
     },
     {4, 2},
     {{{0, 0}, kRed}, {{3, 1}, kRed}}},
    {"GrayscaleIsTheLuminanceOverBlack",
     [] {
         // Pure red gives 54 on every channel, and the extent's offset of 5, 5 is dropped: the
         // bitmap is just 2 by 1.
         return Bitmap::grayscaleBitmap(filled({5, 5, 2, 1}, kRed));
     },
     {2, 1},
     {{{0, 0}, QColor(54, 54, 54)}, {{1, 0}, QColor(54, 54, 54)}}},
    {"GrayscaleOfHalfTransparentWhiteIsMidGrey",
     [] {
         // Premultiplied white at alpha 128 holds 128 on each channel, which over black stays 128.
         return Bitmap::grayscaleBitmap(filled({0, 0, 1, 1}, QColor(255, 255, 255, 128)));
     },
     {1, 1},
     {{{0, 0}, QColor(128, 128, 128)}}},
    {"GrayscalePngHoldsTheGreyPicture",
     [] {
         return QImage::fromData(Bitmap::grayscalePNGData(filled({0, 0, 3, 2}, kRed)).value_or(""), "PNG");
     },
     {3, 2},
     {{{2, 1}, QColor(54, 54, 54)}}},
    {"PngDataGivesTheImageBackFromTheOrigin",
     [] {
         QImage picture(2, 2, QImage::Format_RGBA8888_Premultiplied);
         picture.fill(kClear);
         picture.setPixelColor(0, 1, kRed); // the bottom-left pixel
         const platform::FilterImage image =
             Bitmap::imageWithPNGData(Representations::singlePNGData(picture).value_or(""));
         // pixelAt counts rows from the bottom, so a red channel of 1 at 0, 0 shows the PNG's
         // bottom-left pixel landed at the origin; any other result gives a null image.
         return image.pixelExtent() == QRect(0, 0, 2, 2) && image.pixelAt(0, 0).r == 1.0f ? image.toImage() : QImage();
     },
     {2, 2},
     {{{0, 1}, kRed}, {{1, 0}, kClear}}},
    {"DataThatIsNoPngGivesNoImage",
     [] { return Bitmap::imageWithPNGData("not a picture").toImage(); },
     {0, 0},
     {},
     "imageWithPNGData"},
    {"IconFileHoldsThePictureAsItsOnePngElement",
     [] {
         QImage picture(32, 32, QImage::Format_RGBA8888_Premultiplied);
         picture.fill(kRed);
         return pictureOfIconFile(Representations::singleICNSData(picture), "icp5");
     },
     {32, 32},
     {{{31, 31}, kRed}}},
    {"IconFileHasNoPlaceForOtherSizes",
     [] {
         QImage picture(33, 33, QImage::Format_RGBA8888_Premultiplied);
         picture.fill(kRed);
         const std::optional<QByteArray> data = Representations::singleICNSData(picture);
         // Returning a 1 by 1 picture when data comes back makes the size check fail unless the 33
         // by 33 picture is refused.
         return data ? QImage(1, 1, QImage::Format_RGB32) : QImage();
     },
     {0, 0},
     {},
     "singleICNSData"},
    {"SharedContextIsOneForTheProcess",
     [] {
         const inkora::FilterContext &context = MRKOUtils::sharedCIContext();
         // Both calls must hand out the same object; the 1 by 1 red image is rendered into a 2 by
         // 1 target, so its right pixel stays clear.
         return &context == &MRKOUtils::sharedCIContext()
                    ? context.render(filled({0, 0, 1, 1}, kRed), QRect(0, 0, 2, 1), QSize(2, 1))
                    : QImage();
     },
     {2, 1},
     {{{0, 0}, kRed}, {{1, 0}, kClear}}},
    {"BelowAWindowIsTheWholeDisplayItIsOn",
     [] {
         QWidget window;
         window.resize(100, 50);
         return cornerIfWholeDisplay(MRKOUtils::fullScreenRepBelowWindowIncludeWindow(window, false), window);
     },
     {2, 2},
     {{{0, 0}, QColor(0, 255, 0)}, {{1, 1}, QColor(0, 255, 0)}}},
    {"BelowAndIncludingAWindow",
     [] {
         QWidget window;
         return cornerIfWholeDisplay(MRKOUtils::fullScreenRepBelowWindowIncludeWindow(window, true), window);
     },
     {2, 2},
     {{{0, 0}, QColor(255, 0, 0)}}},
};

class FilterBitmapTest : public InkoraFixture, public testing::WithParamInterface<Row>
{
};

TEST_P(FilterBitmapTest, MakesTheBitmapOfItsForm)
{
    const Row &row = GetParam();
    // The warning is announced before make runs and looked for afterwards, so a row fails if it is
    // never logged.
    if (row.warning)
        log().expectWarning(QString::fromUtf8(row.warning));
    const QImage bitmap = row.make();
    // Stops before the probes, which would read outside a bitmap of the wrong size.
    ASSERT_EQ(bitmap.size(), row.size);
    if (row.warning)
        EXPECT_TRUE(log().contains(QString::fromUtf8(row.warning)));
    for (const Probe &probe : row.probes)
        EXPECT_EQ(bitmap.pixelColor(probe.pixel), probe.color) << probe.pixel.x() << ", " << probe.pixel.y();
}

// Each test is named after its row, so row names must be plain identifiers that gtest accepts.
INSTANTIATE_TEST_SUITE_P(All, FilterBitmapTest, testing::ValuesIn(kRows),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
