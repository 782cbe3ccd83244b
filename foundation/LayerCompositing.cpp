/*
 * Grabs screen images through the screen-grabber service, flattens layer trees into single
 * bitmap-backed layers and cuts rectangles out of a layer's contents. Rectangles arrive in points
 * with y up from a display's bottom, while grabs address pixels with y down, so capturePixels
 * converts each grab area using the CaptureDisplay's frame, scale and pixel origin. Each grab
 * returns an empty image when the grabber is missing or the grab fails. Each layer operation
 * leaves its layers as they were when its bitmap cannot be made.
 */
#include "foundation/LayerCompositing.h"

#include "foundation/BezierPath.h"
#include "foundation/InkoraLog.h"
#include "foundation/NSBitmapImageRep+Representations.h"
#include "platform/BitmapContext.h"
#include "platform/Geometry.h"
#include "platform/ScreenGrabber.h"
#include "platform/Screens.h"
#include "platform/Services.h"
#include "platform/Transaction.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace inkora {

namespace {

// This is the name a masked composite gets when the mask erased every pixel.
const QString kEmptyName = QStringLiteral("Empty");

// A bitmap of ceil(width x scale) by ceil(height x scale) pixels; null when that is no usable size.
std::unique_ptr<platform::BitmapContext> bitmapFor(QSizeF points, double scale)
{
    // Worked: 10.2 by 3 points at scale 2 give ceil(20.4) = 21 by 6 pixels.
    const double width = std::ceil(points.width() * scale), height = std::ceil(points.height() * scale);
    constexpr double kLargest = 1 << 30;
    // Because the test is negated, it also rejects NaN sizes, which fail every comparison.
    if (!(width >= 1 && height >= 1 && width < kLargest && height < kLargest))
        return nullptr;
    return platform::BitmapContext::create(int(width), int(height));
}

platform::ScreenGrabber *grabber()
{
    // Null when no screen grabber is installed; every grab checks this first.
    return platform::services().screenGrabber.get();
}

// Qt hands a fill of 96 spans or more (a tall shape has one to three per row) to its thread pool, and waiting for
// the pool costs far more than the fill itself. Drawn in bands of 31 rows, a thin line's fills stay on this thread;
// fewer rows would only add passes over the tree.
constexpr int kBandRows = 31;

// Renders the layer's tree into a painter over `pixels`, band by band.
void renderInBands(const platform::Layer &layer, QPainter &painter, QSize pixels)
{
    // The painter's transform from points to pixels is kept, so that each band can clip in pixels
    // and then draw in points again.
    const QTransform toPixels = painter.transform();
    // The whole tree renders once per band: 100 pixel rows give bands at 0, 31, 62 and 93, and the
    // last band has 7 rows.
    for (int top = 0; top < pixels.height(); top += kBandRows) {
        painter.save();
        painter.resetTransform();
        painter.setClipRect(QRect(0, top, pixels.width(), std::min(kBandRows, pixels.height() - top)),
                            Qt::IntersectClip);
        painter.setTransform(toPixels);
        layer.renderInContext(painter);
        painter.restore();
    }
}

} // namespace

QRectF globalCaptureRect(const QRectF &rect, const CaptureDisplay &display)
{
    const QRectF &s = display.frame;
    const QRectF &f = display.firstFrame;
    // Moves the rect from display-local y-up points to y-down points measured from the first
    // screen's top. With both frames at y 0 and 1000 high, a rect at y 100 and 50 high gets y 1000
    // - 150 = 850.
    return {rect.x() + s.x(), (f.height() - (s.y() + s.height())) + (s.height() - rect.y() - rect.height()),
            rect.width(), rect.height()};
}

QRect capturePixels(const QRectF &rect, const CaptureDisplay &display)
{
    const double s = display.scale;
    const double top = display.frame.height() - rect.y() - rect.height(); // y down from the display's top
    // Worked: a display 800 points high at scale 2 with pixel origin 0,0 and rect (10, 20, 30, 40)
    // gives top 740 and pixels (20, 1480, 60, 80); toAlignedRect then rounds outward to whole
    // pixels.
    return QRectF(display.pixelOrigin.x() + rect.x() * s, display.pixelOrigin.y() + top * s, rect.width() * s,
                  rect.height() * s)
        .toAlignedRect();
}

QImage fullScreenRepWithWindowID(quint64 window, const CaptureDisplay &display, bool includingWindow,
                                 const QList<quint64> &leftOut)
{
    platform::ScreenGrabber *g = grabber();
    if (!g)
        return {};
    const QRect area = capturePixels(QRectF(QPointF(), display.frame.size()), display);
    // Only a non-empty leftOut list takes the grab that leaves those windows out.
    const QImage image = leftOut.isEmpty() ? g->grabBelowWindow(window, includingWindow, area)
                                           : g->grabBelowWindowLeavingOut(window, includingWindow, area, leftOut);
    return image.isNull() ? QImage() : Representations::bitmapWithCGImageSRGB(image);
}

CaptureDisplay captureDisplayOfWindow(const QWidget &window)
{
    CaptureDisplay display;
    const QScreen *screen = window.screen();
    const QScreen *primary = QGuiApplication::primaryScreen();
    // Without a screen, the window's own geometry and scale 1 stand in; without a primary screen,
    // the first frame is this display's frame. pixelOrigin is not set here and keeps its default.
    display.frame = screen ? platform::frameFromQt(screen->geometry()) : platform::frameFromQt(window.geometry());
    display.firstFrame = primary ? platform::frameFromQt(primary->geometry()) : display.frame;
    display.scale = screen ? screen->devicePixelRatio() : 1.0;
    return display;
}

QImage fullScreenRepBelowWindow(const QWidget &window, bool includeWindow)
{
    return fullScreenRepWithWindowID(quint64(window.winId()), captureDisplayOfWindow(window), includeWindow);
}

QImage fullScreenRepWithDisplayID(const CaptureDisplay &display)
{
    platform::ScreenGrabber *g = grabber();
    if (!g)
        return {};
    const QImage image = g->grabArea(capturePixels(QRectF(QPointF(), display.frame.size()), display));
    return image.isNull() ? QImage() : Representations::bitmapWithCGImageSRGB(image);
}

QImage screenPortionWithRect(const QRectF &rect, quint64 window, const CaptureDisplay &display, bool cut, bool cutShape,
                             const QRectF &fromRect)
{
    platform::ScreenGrabber *g = grabber();
    if (!g)
        return {};
    // The grab area is aligned outward first, so fromRect below is measured from this aligned
    // origin.
    const QRectF r = platform::alignedRect(rect, platform::EdgeAlignment::Outward);
    const double s = display.scale;
    // Opaque: whatever alpha the windows had is not kept.
    const QImage image =
        g->grabBelowWindow(window, true, capturePixels(r, display)).convertToFormat(QImage::Format_RGB32);
    if (image.isNull())
        return {};
    if (!cut)
        return Representations::bitmapWithCGImageSRGB(image);
    // The kept part in the capture's pixels, y up from its bottom-left corner.
    const QRectF kept((fromRect.x() - r.x()) * s, (fromRect.y() - r.y()) * s, fromRect.width() * s,
                      fromRect.height() * s);
    // Worked: r at (100, 200), fromRect (110, 210, 20, 20) and scale 2 give kept (20, 20, 40, 40);
    // cutShape makes the mask an oval in that box.
    BezierPath mask;
    if (cutShape)
        mask.appendOval(kept);
    else
        mask.appendRect(kept);
    return Representations::bitmapWithCGImageSRGBMask(image, mask);
}

QImage bitmapWithSize(QSizeF size, const QColor &color)
{
    std::unique_ptr<platform::BitmapContext> context;
    // Here the size is taken as pixels, not points, and is truncated: 10.7 by 5 gives a 10 by 5
    // bitmap. Sizes below 1, or from 2^30 up, fail.
    if (size.width() >= 1 && size.height() >= 1 && size.width() < (1 << 30) && size.height() < (1 << 30))
        context = platform::BitmapContext::create(int(size.width()), int(size.height()));
    if (!context) {
        qCWarning(lcFoundation) << "emptyBitmapWithSize: Failed to create context.";
        return {};
    }
    // An invalid colour falls back to an opaque dark grey.
    context->setFillColor(color.isValid() ? color : QColor::fromRgbF(0.2f, 0.2f, 0.2f, 1.0f));
    context->fillRect(QRectF(0, 0, context->width(), context->height()));
    return context->takeImage();
}

platform::LayerPtr compositeOfLayers(const std::vector<platform::LayerPtr> &layers, const platform::LayerPtr &mask)
{
    if (layers.empty()) {
        qCWarning(lcFoundation) << "compositeOfLayers: no layers; nothing composited";
        return nullptr;
    }
    // A single unmasked layer is returned as it is, not flattened, so the caller gets the same
    // object back.
    if (!mask && layers.size() == 1) {
        qCDebug(lcFoundation) << "compositeOfLayers: Layer already is composite";
        return layers.front();
    }
    QRectF united = layers.front()->frame();
    for (const platform::LayerPtr &layer : layers)
        united = platform::unionRectKeepingPoints(united, layer->frame());
    // floorOriginCeilSize widens the union to whole points, and the first layer's contents scale
    // serves for all layers.
    const QRectF u = platform::floorOriginCeilSize(united);
    const double scale = layers.front()->contentsScale();

    // The bitmap comes first: when it cannot be made, every layer is still where it was.
    const std::unique_ptr<platform::BitmapContext> context = bitmapFor(u.size(), scale);
    if (!context) {
        qCWarning(lcFoundation) << "compositeOfLayers: CGContextRef Create Failed";
        return nullptr;
    }
    const int w = context->width(), h = context->height();

    auto composite = platform::Layer::create();
    composite->setFrame(u);
    composite->setContentsScale(scale);
    {
        // Inside a no-animation transaction, the layers become sublayers of the composite and lose
        // their animations.
        const platform::TransactionScope noAnimation(true);
        for (const platform::LayerPtr &layer : layers) {
            composite->addSublayer(layer);
            layer->removeAllAnimations();
        }
    }
    context->saveGState();
    // Scale first, then translate, so the point (u.x(), u.y()) lands on pixel 0, 0.
    context->scaleCTM(scale, scale);
    context->translateCTM(-u.x(), -u.y());
    context->draw([&composite](QPainter &painter) { composite->renderInContext(painter); });
    if (mask) {
        // The mask's painted pixels erase what lies under them.
        context->setBlendMode(platform::BitmapContext::BlendMode::DestinationOut);
        // The sublayers are replaced by the mask alone, so this second pass draws only the mask
        // over the layers already drawn.
        composite->setSublayers({mask});
        context->draw([&composite](QPainter &painter) { composite->renderInContext(painter); });
    }
    context->restoreGState();
    QImage image = context->makeImage();

    if (mask) {
        // Only a masked composite is trimmed. An empty trim keeps the full frame and names the
        // layer Empty; a partial trim shrinks the frame and the image to the pixels left.
        const QRectF trim = Representations::efficientRectForTrimmingTransparentPixelsWithBytes(
            context->data(), w, h, context->bytesPerRow(), false, int(scale));
        if (trim.isEmpty()) {
            composite->setName(kEmptyName);
        } else if (trim != QRectF(0, 0, w, h)) {
            // Worked for the crop: h 100 with trim y 10 and height 30 gives source row 100 - 40 =
            // 60; the frame takes the same trim divided by scale, made integral.
            composite->setFrame(platform::integralRect(QRectF(u.x() + trim.x() / scale, u.y() + trim.y() / scale,
                                                              trim.width() / scale, trim.height() / scale)));
            // The trim rectangle counts rows from the bottom; the image from the top.
            image =
                image.copy(int(trim.x()), int(h - (trim.y() + trim.height())), int(trim.width()), int(trim.height()));
        }
    }
    const platform::TransactionScope noAnimation(true);
    // Held as tiles: a composite of drawings far apart costs their ink, not the box around them.
    composite->setContents(platform::Contents::tiledFromImage(image));
    // Clearing the sublayers detaches the original layers and the mask, so the composite keeps
    // only its tiled image, behind others at z -1.
    composite->setSublayers({});
    composite->setZPosition(-1);
    composite->setBorderColor(layers.back()->borderColor());
    return composite;
}

void cutRectInLayer(const QRectF &rect, platform::Layer &layer)
{
    // The bitmap follows the layer's own bounds at its contents scale, so rect is given in the
    // layer's bounds coordinates.
    const QRectF bounds = layer.bounds();
    const double scale = layer.contentsScale();
    const std::unique_ptr<platform::BitmapContext> context = bitmapFor(bounds.size(), scale);
    if (!context) {
        qCWarning(lcFoundation) << "cutRect:inLayer: CGContextRef Create Failed";
        return;
    }
    context->scaleCTM(scale, scale);
    context->translateCTM(-bounds.x(), -bounds.y());
    context->draw([&layer](QPainter &painter) { layer.renderInContext(painter); });
    // The rect is cleared after rendering, so the cut shows in the new contents.
    context->clearRect(rect);
    const platform::TransactionScope noAnimation(true);
    layer.setContents(std::make_shared<const QImage>(context->takeImage()));
}

platform::LayerPtr renderedLayerForScale(const platform::Layer &layer, double scale)
{
    // The source layer is only read. The result is a new layer with the same frame and no
    // sublayers, whose pixels are rendered at the given scale in bands.
    const QRectF bounds = layer.bounds();
    const std::unique_ptr<platform::BitmapContext> context = bitmapFor(bounds.size(), scale);
    if (!context) {
        qCWarning(lcFoundation) << "capturedLayer: CGContextRef Create Failed";
        return nullptr;
    }
    context->scaleCTM(scale, scale);
    context->translateCTM(-bounds.x(), -bounds.y());
    const QSize pixels(context->width(), context->height());
    context->draw([&layer, pixels](QPainter &painter) { renderInBands(layer, painter, pixels); });
    auto rendered = platform::Layer::create();
    rendered->setFrame(layer.frame());
    rendered->setContents(std::make_shared<const QImage>(context->takeImage()));
    rendered->setContentsScale(scale);
    return rendered;
}

QRectF unionRectOfLayers(const std::vector<platform::LayerPtr> &layers)
{
    // No layers give a null rect; otherwise the result is the union of every frame, with the first
    // frame counted twice to no effect.
    if (layers.empty())
        return {};
    QRectF united = layers.front()->frame();
    for (const platform::LayerPtr &layer : layers)
        united = platform::unionRectKeepingPoints(united, layer->frame());
    return united;
}

} // namespace inkora
