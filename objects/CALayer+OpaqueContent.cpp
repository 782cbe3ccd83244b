/*
 * Gives plain layers the behaviour of drawing objects: a pill model hangs on a layer, and from it
 * the layer's contents bitmap, frame and border colour are drawn. updatePillLayer is the entry
 * point; text pills go through updateTextLayer and then appendEmojiIfNeeded, which paints over
 * what the first left, and other pills through updateGraphicLayer. Text measurement defers to the
 * shared text view while it edits the layer at hand, and a small process-wide list of shown
 * pictures lets a text be redrawn against its last picture. The rest copies layer trees, hit-tests
 * by contents alpha and archives layers.
 */
#include "foundation/InkoraLog.h"
#include "foundation/LiveSettings.h"
#include "objects/CALayer+OpaqueContent.h"
#include "objects/MRKOEmojiUtilities.h"
#include "objects/MRKOPill.h"
#include "objects/MRKOTextPill.h"
#include "objects/MRKOTextView.h"
#include "objects/MRKOTimerLayer.h"
#include "objects/NSAttributedString+CIImage.h"
#include "objects/NSBezierPath+Path.h"
#include "objects/ObjectArchiving.h"
#include "objects/ObjectGeometry.h"
#include "objects/TextLayout.h"
#include "objects/TextPicture.h"
#include "platform/BitmapContext.h"
#include "platform/ImageLoader.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"
#include "platform/Path.h"
#include "platform/Transaction.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <typeinfo>

namespace OpaqueContent {

namespace {

const QString kFrameKey = QStringLiteral("frame");
const QString kNameKey = QStringLiteral("name");
const QString kContentsScaleKey = QStringLiteral("contentsScale");
const QString kZPositionKey = QStringLiteral("zPosition");
const QString kContentsKey = QStringLiteral("contents");
const QString kTextPillKey = QStringLiteral("textPill");
const QString kPillKey = QStringLiteral("pill");
const QString kShadowPathKey = QStringLiteral("shadowBezierPath");
const QString kBorderColorKey = QStringLiteral("borderColor");
const QString kCompositeName = QStringLiteral("Composite");

constexpr double kOpaqueAlpha = 0.01; // of full alpha: a byte of 3 or more counts as painted
constexpr quint64 kTextToolType = 3;

// The alpha that the one-point square at `point` gets when the image, `scale` pixels per point with its bottom-left
// corner at the origin, is drawn into one pixel: the covered pixels averaged by area, outside the image clear.
int alphaOfPointSquare(const platform::Contents &image, double scale, QPointF point)
{
    // Worked case: scale 2, point (3,4) and an image 100 pixels high give columns 6 to 8 and rows
    // 90 to 92, four whole pixels of weight 1, so the result is their average alpha.
    const double x0 = point.x() * scale, x1 = (point.x() + 1) * scale;
    // Rows count from the top of the image.
    const double r0 = image.height() - (point.y() + 1) * scale, r1 = image.height() - point.y() * scale;
    // A non-finite bound, from an infinite or NaN scale or point, reports clear.
    if (!std::isfinite(x0) || !std::isfinite(x1) || !std::isfinite(r0) || !std::isfinite(r1))
        return 0;
    // Clamped while still doubles: a damaged scale or point must not overflow an index.
    auto index = [](double v, int limit) { return int(std::clamp(v, 0.0, double(limit))); };
    const int firstColumn = index(std::floor(x0), image.width()), lastColumn = index(std::ceil(x1), image.width());
    const int firstRow = index(std::floor(r0), image.height()), lastRow = index(std::ceil(r1), image.height());
    double sum = 0;
    for (int row = firstRow; row < lastRow; ++row) {
        // h and w are each pixel's overlap with the square in pixel units, so edge pixels the
        // square only partly covers count by that fraction.
        const double h = std::min<double>(row + 1, r1) - std::max<double>(row, r0);
        for (int column = firstColumn; column < lastColumn; ++column) {
            const double w = std::min<double>(column + 1, x1) - std::max<double>(column, x0);
            sum += w * h * image.alphaAt(column, row);
        }
    }
    // Dividing by scale squared, the square's area in pixels, turns the weighted sum into an
    // average; parts outside the image add nothing and so count as clear.
    return int(std::lround(std::clamp(sum / (scale * scale), 0.0, 255.0)));
}

// Pixel counts for a bitmap of `width` by `height` points at a scale, truncated; false when they are unusable.
bool pixelSize(double width, double height, int *w, int *h)
{
    // The negated test also refuses NaN, which fails every comparison. Sizes are truncated, so a
    // width of 1.9 gives 1 pixel and anything under 1 is refused.
    constexpr double kLargest = 1 << 30;
    if (!(width >= 1 && height >= 1 && width < kLargest && height < kLargest))
        return false;
    *w = int(width);
    *h = int(height);
    return true;
}

} // namespace

void setPill(platform::Layer &layer, std::shared_ptr<MRKOPill> pill)
{
    layer.setModel(std::move(pill));
}

std::shared_ptr<MRKOPill> pill(const platform::Layer &layer)
{
    return std::dynamic_pointer_cast<MRKOPill>(layer.model());
}

void setTextPill(platform::Layer &layer, std::shared_ptr<MRKOTextPill> pill)
{
    layer.setModel(std::move(pill));
}

std::shared_ptr<MRKOTextPill> textPill(const platform::Layer &layer)
{
    auto text = std::dynamic_pointer_cast<MRKOTextPill>(layer.model());
    // Only a text pill whose tool type is the text tool counts; a text pill of any other tool type
    // yields null here.
    return text && text->toolType() == kTextToolType ? text : nullptr;
}

bool isComplexLayer(const platform::Layer &layer)
{
    // Complex means only that the layer has sublayers, whatever its model.
    return !layer.sublayers().empty();
}

bool isCompositeLayer(const platform::Layer &layer)
{
    // Composite layers are known by this name alone, which assingCompositeName sets.
    return layer.name() == kCompositeName;
}

void assingCompositeName(platform::Layer &layer)
{
    layer.setName(kCompositeName);
}

platform::LayerPtr layerCopyWithPill(const platform::Layer &layer)
{
    // The new layer takes the frame, name, z position, contents, scale, shadow and border; the
    // pill goes through its copy method and the sublayers are copied recursively.
    auto copy = platform::Layer::create();
    copy->setFrame(layer.frame());
    copy->setName(layer.name());
    copy->setZPosition(layer.zPosition());
    copy->setContents(layer.contents());
    copy->setContentsScale(layer.contentsScale());
    copy->setShadowPath(layer.shadowPath());
    copy->setBorderColor(layer.borderColor());
    if (const auto model = pill(layer))
        setPill(*copy, model->copy());
    if (!layer.sublayers().empty())
        copy->setSublayers(subLayersCopy(layer));
    return copy;
}

std::vector<platform::LayerPtr> subLayersCopy(const platform::Layer &layer)
{
    return layersCopyFromArray(layer.sublayers());
}

std::vector<platform::LayerPtr> layersCopyFromArray(const std::vector<platform::LayerPtr> &layers)
{
    std::vector<platform::LayerPtr> copies;
    copies.reserve(layers.size());
    for (const platform::LayerPtr &layer : layers)
        copies.push_back(layerCopyWithPill(*layer));
    return copies;
}

bool isContentHasOpaquePixelAtPoint(const platform::Layer &layer, QPointF point)
{
    const QRectF bounds = layer.bounds();
    // A half-open test in the layer's own bounds: a point on the far x or y edge is outside. The
    // same point is handed unchanged to every sublayer.
    const bool inside = point.x() >= bounds.x() && point.x() < bounds.x() + bounds.width() && point.y() >= bounds.y() &&
                        point.y() < bounds.y() + bounds.height();
    const platform::ImagePtr &contents = layer.contents();
    // Contents count only when present, non-null and with a positive scale, since
    // alphaOfPointSquare divides by the scale squared.
    if (inside && contents && !contents->isNull() && layer.contentsScale() > 0) {
        const int alpha = alphaOfPointSquare(*contents, layer.contentsScale(), point);
        if (alpha / 255.0 >= kOpaqueAlpha)
            return true;
    }
    // Sublayers are searched depth first even when the layer's own contents miss, stopping at the
    // first hit.
    for (const platform::LayerPtr &sublayer : layer.sublayers()) {
        if (isContentHasOpaquePixelAtPoint(*sublayer, point))
            return true;
    }
    return false;
}

std::vector<QPointF> originsOfLayers(const std::vector<platform::LayerPtr> &layers)
{
    std::vector<QPointF> origins;
    origins.reserve(layers.size());
    for (const platform::LayerPtr &layer : layers) {
        const QRectF frame = layer->frame();
        origins.emplace_back(frame.x(), frame.y());
    }
    return origins;
}

void updatePillLayer(platform::Layer &layer)
{
    // The emoji come after the text because appendEmojiIfNeeded paints over the contents that
    // updateTextLayer has just set.
    if (textPill(layer)) {
        updateTextLayer(layer);
        appendEmojiIfNeeded(layer);
        return;
    }
    updateGraphicLayer(layer);
}

namespace {

// A text bitmap larger than this is refused: a pasted book must not take the memory of the whole machine.
constexpr double kLargestTextBitmapBytes = 512.0 * 1024 * 1024;

bool textBitmapSize(double width, double height, int *w, int *h)
{
    // At four bytes a pixel, 8192 by 8192 pixels needs 256 MiB and passes, while 16384 by 16384
    // needs 1 GiB and is refused.
    return pixelSize(width, height, w, h) && double(*w) * double(*h) * 4 <= kLargestTextBitmapBytes;
}

std::unique_ptr<platform::BitmapContext> textBitmap(double width, double height)
{
    int w = 0, h = 0;
    // Null when the size is unusable or too large; the caller then logs and leaves the layer as it
    // was.
    return textBitmapSize(width, height, &w, &h) ? platform::BitmapContext::create(w, h) : nullptr;
}

// The pictures text layers show, by their contents (which never change once made), so that the next picture of a
// text is drawn against the one before. Contents replaced since (by the emoji, or a copy) find no picture.
struct ShownPicture
{
    std::weak_ptr<const platform::Contents> contents;
    std::shared_ptr<const inkora::TextPicture> picture;
};

std::vector<ShownPicture> &shownPictures()
{
    // Never destroyed: pictures hold fonts, which must not be destroyed after the application.
    static auto &shown = *new std::vector<ShownPicture>;
    return shown;
}

std::shared_ptr<const inkora::TextPicture> shownPicture(const platform::ImagePtr &contents)
{
    if (!contents)
        return nullptr;
    for (const ShownPicture &shown : shownPictures()) {
        // Weak entries are compared by locking: an expired one locks to null and never matches
        // non-null contents.
        if (shown.contents.lock() == contents)
            return shown.picture;
    }
    return nullptr;
}

void rememberShownPicture(const platform::ImagePtr &contents, std::shared_ptr<const inkora::TextPicture> picture)
{
    constexpr size_t kMostPictures = 8; // texts being edited and running timers
    std::vector<ShownPicture> &shown = shownPictures();
    // Each call prunes expired entries; the newest goes to the front, and the oldest falls off
    // once there are more than eight.
    std::erase_if(shown, [](const ShownPicture &s) { return s.contents.expired(); });
    if (!contents)
        return;
    shown.insert(shown.begin(), {contents, std::move(picture)});
    if (shown.size() > kMostPictures)
        shown.pop_back();
}

bool editorEditsLayer(const platform::Layer &layer)
{
    // Compared by address: only the layer that the shared text view currently edits counts, and
    // with no text view none does.
    const MRKOTextView *editor = MRKOTextView::commonTextView();
    return editor && editor->currentTextLayer().get() == &layer;
}

// The frame the text needs with the layer's current insets, keeping the left and top edges of its frame.
QRectF fittedTextFrame(platform::Layer &layer, MRKOTextPill &model, double *radius)
{
    // Besides returning the frame, this stores the insets on the model; radius is written only
    // when the model has a background.
    const QRectF container = textContainerFrameWithTextView(layer);
    const inkora::EdgeInsets insets = textContainerInsetsWithCornerRadius(layer, radius);
    model.setTextContainerInsets(insets);
    return MRKOTextPill::layerFrameWithInsets(insets, layer.frame(), container.size());
}

} // namespace

void updateTextLayer(platform::Layer &layer)
{
    const std::shared_ptr<MRKOTextPill> model = textPill(layer);
    if (!model) {
        qCWarning(lcObjects) << "updateTextLayer Attempt to update textLayer without textPill";
        return;
    }
    // Stays 0 when the model has no background, because the inset call then returns before
    // touching it.
    double radius = 0;
    const QRectF frame = fittedTextFrame(layer, *model, &radius);
    if (model->wantsPillLayout()) {
        if (isOneLineOfString(layer)) {
            // Round ends are half the smaller side, floored, so a 120 by 31 point frame gets 15.
            radius = std::floor(std::min(frame.width(), frame.height()) * 0.5);
        } else {
            // A badge of several lines keeps the rounding of a one-line one.
            inkora::AttributedString oneLine = model->attributedString();
            // The placeholder stands in for one line in the same font, giving the height that a
            // one-line badge would have.
            oneLine.replaceAllCharacters(MRKOTextView::placeholderStringValue());
            const QSizeF size = MRKOTextView::ensuredSizeOfString(oneLine);
            const QRectF lineFrame =
                MRKOTextPill::layerFrameWithInsets(model->textContainerInsets(), layer.frame(), size);
            // Capped at half the width, so a narrow badge gets no radius beyond its own size.
            radius = std::min(std::floor(lineFrame.height() * 0.5), std::floor(frame.width() * 0.5));
        }
    }
    model->setCornerRadius(radius);
    const double scale = layer.contentsScale();
    // Pixels are points times contentsScale, so a 100 by 30 point frame at scale 2 needs 200 by 60
    // pixels.
    const double width = frame.width() * scale, height = frame.height() * scale;
    int w = 0, h = 0;
    if (!textBitmapSize(width, height, &w, &h)) {
        qCWarning(lcObjects).noquote() << QString::asprintf(
            "updateTextLayer CGContextRef Create Failed: width %f - height %f", width, height);
        return;
    }
    // Drawn against the picture the layer shows, so that only the tiles an edit touched are drawn again.
    const auto picture = std::make_shared<const inkora::TextPicture>(model->attributedString(), *model, frame.size(),
                                                                     QSize(w, h), scale);
    // The picture remembered for the current contents, if any, is passed in as the previous one;
    // the new contents are then remembered with the picture that made them.
    platform::ImagePtr contents = picture->render(shownPicture(layer.contents()).get(), layer.contents());
    rememberShownPicture(contents, picture);

    // Contents, frame and border are set together inside one transaction scope.
    const platform::TransactionScope noAnimation(true);
    layer.setContents(std::move(contents));
    layer.setFrame(frame);
    layer.setBorderColor(model->color1().toQColor());
}

void appendEmojiIfNeeded(platform::Layer &layer)
{
    const std::shared_ptr<MRKOTextPill> model = textPill(layer);
    if (!model) {
        qCWarning(lcObjects) << "appendEmojiIfNeeded Attempt to update textLayer without textPill";
        return;
    }
    // Text without emoji keeps the contents that updateTextLayer drew.
    if (MRKOEmojiUtilities::containsEmoji(model->attributedString().string()) == 0)
        return;
    // The frame is fitted again as in updateTextLayer, with no radius asked for because it is
    // already set.
    const QRectF frame = fittedTextFrame(layer, *model, nullptr);
    const double scale = layer.contentsScale();
    const double width = frame.width() * scale, height = frame.height() * scale;
    const std::unique_ptr<platform::BitmapContext> context = textBitmap(width, height);
    if (!context) {
        qCWarning(lcObjects).noquote() << QString::asprintf(
            "appendEmojiIfNeeded CGContextRef Create Failed: width %f - height %f", width, height);
        return;
    }
    // The current contents are first drawn into the fresh bitmap over its full size, so the emoji
    // land on top of the drawn text.
    if (const platform::ImagePtr &contents = layer.contents())
        context->drawImage(QRectF(0, 0, context->width(), context->height()), contents->toImage());
    // The emoji are laid out like the outline: in the fit rect at the layer's own size, so they show with no
    // editor open as well.
    const inkora::EdgeInsets &insets = model->textContainerInsets();
    // The layout width is the room the text has inside its left and right insets.
    const double fitWidth = frame.width() - insets.left - insets.right;
    const inkora::TextLayout layout(model->attributedString(), fitWidth);
    context->draw([&](QPainter &painter) {
        // The context paints y up; the layout runs y down from the fit rect's top-left corner.
        painter.resetTransform();
        painter.scale(scale, scale);
        painter.translate(insets.left, insets.top);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        layout.drawEmoji(painter);
    });
    const platform::TransactionScope noAnimation(true);
    layer.setContents(std::make_shared<const QImage>(context->takeImage()));
    layer.setFrame(frame);
}

bool isTimerLayer(const platform::Layer &layer)
{
    // Exact type only: a class derived from MRKOTimerLayer does not count.
    return typeid(layer) == typeid(MRKOTimerLayer);
}

bool isTimerInactive(const platform::Layer &layer)
{
    // Any layer that is not a timer counts as inactive.
    if (!isTimerLayer(layer))
        return true;
    return static_cast<const MRKOTimerLayer &>(layer).isStoppedAndHasNoAnimation();
}

platform::LayerPtr timerLayer(const platform::Layer &layer)
{
    const std::shared_ptr<MRKOTextPill> model = textPill(layer);
    if (!model)
        return nullptr;
    // The timer takes the frame, name, z position, contents, scale and border, but neither the
    // shadow path nor sublayers; its model is a copy whose background is the timer colour or, with
    // the setting off, a default colour.
    auto timer = std::make_shared<MRKOTimerLayer>();
    timer->setFrame(layer.frame());
    timer->setName(layer.name());
    timer->setZPosition(layer.zPosition());
    timer->setContents(layer.contents());
    timer->setContentsScale(layer.contentsScale());
    timer->setBorderColor(layer.borderColor());
    const auto copy = std::static_pointer_cast<MRKOTextPill>(model->copy());
    copy->setBackgroundColor(inkora::liveSettings().useTimerBackground ? MRKOTextView::timerBackgroundColor()
                                                                       : inkora::SrgbColor());
    setTextPill(*timer, copy);
    return timer;
}

QRectF textContainerFrameWithTextView(const platform::Layer &layer)
{
    const MRKOTextView *editor = MRKOTextView::commonTextView();
    const std::shared_ptr<MRKOTextPill> model = textPill(layer);
    // A timer layer is never measured by the editor, even when it is the editor's current layer.
    if (editor && !isTimerLayer(layer) && editor->currentTextLayer().get() == &layer) {
        // An empty text is measured by the placeholder, so an empty badge keeps a size while it is
        // edited.
        if (model && model->attributedString().isEmpty())
            return editor->ensuredUsedTextContainerRectOfPlaceholder();
        return editor->ensuredUsedTextContainerRect();
    }
    // Away from the editor the rect sits at the origin with the size of the laid-out string; a
    // layer without a text pill gets an empty rect.
    return QRectF(QPointF(), model ? MRKOTextView::ensuredSizeOfString(model->attributedString()) : QSizeF());
}

QFont effectiveFont(const platform::Layer &layer)
{
    if (editorEditsLayer(layer) && !isTimerLayer(layer))
        return MRKOTextView::commonTextView()->viewFont();
    const std::shared_ptr<MRKOTextPill> model = textPill(layer);
    return CIImage::effectiveFont(model ? model->attributedString() : inkora::AttributedString());
}

inkora::EdgeInsets textContainerInsetsWithCornerRadius(const platform::Layer &layer, double *cornerRadius)
{
    const std::shared_ptr<MRKOTextPill> model = textPill(layer);
    // No background means no insets, zero on every side, and the corner radius is not written.
    if (!model || !model->wantsBackground())
        return {};
    return model->textContainerInsetsWithFont(effectiveFont(layer), cornerRadius);
}

bool isOneLineOfString(const platform::Layer &layer)
{
    // While the layer is edited the editor's line count decides; otherwise the wrapped string's
    // does. A layer with no text pill counts as one line.
    if (editorEditsLayer(layer))
        return MRKOTextView::commonTextView()->numberOfLines() < 2;
    const std::shared_ptr<MRKOTextPill> model = textPill(layer);
    return !model || MRKOTextView::numberOfLinesOfWrappedString(model->attributedString()) < 2;
}

void updateGraphicLayer(platform::Layer &layer)
{
    const std::shared_ptr<MRKOPill> model = pill(layer);
    if (!model)
        return;
    // A text pill at this point means the wrong update was called, so nothing is drawn.
    if (textPill(layer)) {
        qCWarning(lcObjects) << "Attempt To Update Graphic Layer with Text Pill";
        return;
    }
    // createPaths gives the drawing's bounds in points, which become the layer's frame below.
    const QRectF bounds = model->createPaths();
    const double scale = layer.contentsScale();
    const double width = bounds.width() * scale, height = bounds.height() * scale;
    int w = 0, h = 0;
    std::unique_ptr<platform::BitmapContext> context;
    if (pixelSize(width, height, &w, &h))
        context = platform::BitmapContext::create(w, h);
    if (!context) {
        qCWarning(lcObjects).noquote() << QString::asprintf(
            "updateGraphicLayer CGContextRef Create Failed: width %f - height %f", width, height);
        return;
    }
    context->saveGState();
    // Scaling first and then shifting by the bounds' origin puts a bounds corner at (10,20) on
    // pixel 0,0; the state is restored after drawing.
    context->scaleCTM(scale, scale);
    context->translateCTM(-bounds.x(), -bounds.y());
    context->draw([&model](QPainter &painter) { model->drawInContext(painter); });
    context->restoreGState();

    const platform::TransactionScope noAnimation(true);
    layer.setContents(std::make_shared<const QImage>(context->takeImage()));
    layer.setFrame(bounds);
    layer.setBorderColor(model->color1().toQColor());
}

bool isEqual(const platform::Layer &layer, const platform::Layer &other)
{
    if (&layer == &other)
        return true;
    // The other layer must be of the receiver's class; every layer is a kind of plain layer.
    if (typeid(layer) != typeid(platform::Layer) && typeid(layer) != typeid(other))
        return false;
    // Frames must match first; an equal pill then settles it, and failing that both layers must
    // hold the very same contents pointer.
    if (!inkora::rectsEqual(layer.frame(), other.frame()))
        return false;
    const std::shared_ptr<MRKOPill> model = pill(layer);
    if (model && model->isEqualToPill(pill(other).get()))
        return true;
    return layer.contents() == other.contents();
}

void inkoraEncodeWithCoder(const platform::Layer &layer, platform::KeyedArchiver &coder)
{
    coder.encodeRect(layer.frame(), kFrameKey);
    // An empty name is written as an empty variant, so it reads back as no name.
    coder.encodeObject(layer.name().isEmpty() ? QVariant() : QVariant(layer.name()), kNameKey);
    coder.encodeDouble(layer.contentsScale(), kContentsScaleKey);
    coder.encodeDouble(layer.zPosition(), kZPositionKey);
    if (const platform::ImagePtr &contents = layer.contents(); contents && !contents->isNull()) {
        QByteArray png;
        QBuffer buffer(&png);
        // An image that cannot be written as PNG is left out; the layer reads back without contents.
        if (buffer.open(QIODevice::WriteOnly) && contents->toImage().save(&buffer, "PNG"))
            coder.encodeData(png, kContentsKey);
    }
    // A text pill goes under its own key in place of the plain pill key; the reader tries the keys
    // in the same order.
    if (const auto text = textPill(layer))
        coder.encodeObject(platform::ArchivablePtr(text), kTextPillKey);
    else if (const auto model = pill(layer))
        coder.encodeObject(platform::ArchivablePtr(model), kPillKey);
    if (const std::optional<QPainterPath> &shadow = layer.shadowPath()) {
        const inkora::BezierPath bezier = inkora::archiveBezierPath(platform::Path::fromPainterPath(*shadow));
        if (!bezier.isEmpty())
            inkora::encodeBezierPath(coder, bezier, kShadowPathKey);
    }
    // An invalid border colour is not written, so the reader leaves the border unset.
    if (layer.borderColor().isValid())
        inkora::encodeColor(coder, layer.borderColor(), kBorderColorKey);
}

platform::LayerPtr inkoraInitWithCoder(platform::KeyedUnarchiver &coder, bool *pictureDamaged)
{
    // Registered before anything is decoded, so the pill classes can be found by name.
    MRKOPill::registerArchiveClasses();
    auto layer = platform::Layer::create();
    layer->setFrame(coder.decodeRect(kFrameKey));
    const QVariant name = coder.decodeObjectOfClasses({QStringLiteral("NSString")}, kNameKey);
    if (name.typeId() == QMetaType::QString)
        layer->setName(name.toString());
    layer->setContentsScale(coder.decodeDouble(kContentsScaleKey));
    layer->setZPosition(coder.decodeDouble(kZPositionKey));
    const QByteArray png = coder.decodeData(kContentsKey);
    // PNG data that will not read marks the picture damaged when the caller passed a flag; the
    // layer is still made, without contents. Readable images are converted to premultiplied
    // RGBA8888.
    if (!png.isEmpty()) {
        const QImage image = platform::ImageLoader::readImageData(png, "png");
        if (!image.isNull())
            layer->setContents(
                std::make_shared<const QImage>(image.convertToFormat(QImage::Format_RGBA8888_Premultiplied)));
        else if (pictureDamaged)
            *pictureDamaged = true;
    }
    // The text pill key is tried first, matching the order in which the encoder writes.
    if (auto text = coder.decodeObjectOfClass<MRKOTextPill>(QStringLiteral("MRKOTextPill"), kTextPillKey))
        setTextPill(*layer, std::move(text));
    else if (auto model = coder.decodeObjectOfClass<MRKOPill>(QStringLiteral("MRKOPill"), kPillKey))
        setPill(*layer, std::move(model));
    if (const auto shadow = inkora::decodeBezierPath(coder, kShadowPathKey); shadow && !shadow->isEmpty()) {
        std::optional<platform::Path> path;
        Path::quartzPathWithRef(*shadow, path);
        layer->setShadowPath(path->toPainterPath());
    }
    if (const inkora::SrgbColor border = inkora::decodeColor(coder, kBorderColorKey); border.isValid())
        layer->setBorderColor(border.toQColor());
    // Any decoding failure along the way drops the whole layer.
    return coder.hasFailed() ? nullptr : layer;
}

std::optional<QByteArray> layerDataToSave(const platform::Layer &layer)
{
    platform::KeyedArchiver archiver;
    inkoraEncodeWithCoder(layer, archiver);
    // Archives through inkoraEncodeWithCoder and hands back the archiver's encoded data as it
    // gives it.
    return archiver.encodedData();
}

platform::LayerPtr layerWithData(const QByteArray &data, bool *pictureDamaged)
{
    // Null both when the data cannot be unarchived and when inkoraInitWithCoder refuses the
    // decoded layer.
    platform::LayerPtr layer;
    // The unarchiver logs the one line when the data cannot be read.
    if (!platform::KeyedUnarchiver::unarchiveTopLevel(data, [&layer, pictureDamaged](platform::KeyedUnarchiver &coder) {
            layer = inkoraInitWithCoder(coder, pictureDamaged);
        }))
        return nullptr;
    return layer;
}

} // namespace OpaqueContent
