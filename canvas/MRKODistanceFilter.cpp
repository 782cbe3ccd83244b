/*
 * Turns the shape of an input image into a graded image over a margin around it. The inner filter
 * masks a black shape on white, and the outer filter masks a white shape on black and inverts the
 * result. outputImage runs two named kernels, vertical then horizontal, when they load, and
 * otherwise falls back to a box blur of the inverted mask. accumImage reduces that output to 8
 * bits.
 */
#include "canvas/MRKODistanceFilter.h"

#include "foundation/InkoraLog.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace {

constexpr double kMaxMargin = 1 << 20; // pixels; beyond this no working rectangle fits the filters anyway

} // namespace

MRKODistanceFilter MRKODistanceFilter::innerFilterWithImageAndRadius(const platform::FilterImage &image, double radius)
{
    MRKODistanceFilter filter;
    filter.setInputImage(image);
    filter.setRadius(radius);
    return filter;
}

MRKODistanceFilter MRKODistanceFilter::outerFilterWithImageAndRadius(const platform::FilterImage &image, double radius)
{
    MRKODistanceFilter filter = innerFilterWithImageAndRadius(image, radius);
    filter.setOuter(true);
    return filter;
}

QRect MRKODistanceFilter::workingRect() const
{
    const QRect e = m_inputImage.isNull() || m_inputImage.isInfinite() ? QRect() : m_inputImage.pixelExtent();
    // Margin: for the outer filter, twice the truncated radius, clamped first so the int cast
    // cannot overflow; the inner filter always uses 2. A radius of 5.7 gives 10 pixels on each
    // side.
    const int p = m_outer ? 2 * int(std::trunc(std::clamp(m_radius, -kMaxMargin, kMaxMargin))) : 2;
    return QRect(e.x() - p, e.y() - p, e.width() + 2 * p, e.height() + 2 * p);
}

platform::FilterImage MRKODistanceFilter::outputImage() const
{
    if (!std::isfinite(m_radius)) {
        qCWarning(lcCanvas, "Distance filter: the radius is not a finite number");
        return {};
    }
    const QRect working = workingRect();
    if (working.isEmpty())
        return {};
    // Widened to 64 bits so that the pixel count of a large rectangle cannot overflow int before
    // the comparison.
    if (qint64(working.width()) * working.height() > platform::FilterImage::kMaxPixels) {
        qCWarning(lcCanvas, "Distance filter: a working rectangle of %d x %d pixels is too large", working.width(),
                  working.height());
        return {};
    }
    const double background = m_outer ? 0.0 : 1.0;
    const double shape = 1.0 - background;
    // Mask: the shape painted in `shape` over a background of the opposite value that fills
    // `working`.
    const platform::FilterImage shapeColor =
        platform::FilterImage::withColor(shape, shape, shape).sourceIn(m_inputImage); // lies within `working`
    const platform::FilterImage mask =
        shapeColor.over(platform::FilterImage::withColor(background, background, background).cropped(working));

    platform::FilterImage result;
    if (const inkora::FilterKernel vertical = verticalDistance()) {
        const platform::FilterImage v = vertical({mask, m_radius}, mask.pixelExtent());
        const inkora::FilterKernel horizontal = horizontalDistance();
        // If the horizontal kernel is missing or the vertical pass returns nothing, the result is
        // empty rather than half processed.
        result = horizontal && !v.isNull() ? horizontal({v, m_radius}, v.pixelExtent()) : platform::FilterImage();
    } else {
        result = mask.inverted().boxBlurred(2 * m_radius).cropped(working);
    }
    if (m_outer)
        result = result.inverted();
    return result;
}

platform::FilterImage MRKODistanceFilter::accumImage() const
{
    const platform::FilterImage output = outputImage();
    if (output.isNull())
        return {};
    const QRect f = output.pixelExtent();
    // Quantizes with the extent moved to the origin, then moves it back to its place. A null
    // output stays empty.
    return output.translated(-f.x(), -f.y()).quantized8().translated(f.x(), f.y());
}

inkora::FilterKernel MRKODistanceFilter::verticalDistance()
{
    // The lookup runs once per process under call_once. A null result is cached too, so
    // outputImage then always takes the blur path.
    static std::once_flag once;
    static inkora::FilterKernel kernel = nullptr;
    std::call_once(once, [] { kernel = inkora::filterKernelNamed("verticalDistance"); });
    return kernel;
}

inkora::FilterKernel MRKODistanceFilter::horizontalDistance()
{
    static std::once_flag once;
    static inkora::FilterKernel kernel = nullptr;
    std::call_once(once, [] { kernel = inkora::filterKernelNamed("horizontalDistance"); });
    return kernel;
}
