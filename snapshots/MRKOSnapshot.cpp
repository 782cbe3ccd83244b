/*
 * Holds one snapshot, made of a screen picture, whiteboard settings and drawing layers over a
 * bounds rectangle in y-up points, and turns it into archives, thumbnails, PNG, PDF and PSD files
 * and clipboard images. An archive read from outside passes through decodeSnapshot, which checks
 * sizes, counts and scale against the limits below before any snapshot is returned;
 * encodeWithCoder writes the same keys back. Thumbnails, PNG and PDF pictures come from fitBounds,
 * which scales the bounds into a target size, and drawContents, which paints the screen picture,
 * the whiteboard and then the layers into a y-up painter. Reading the name, archiving and
 * rendering all hold m_renderMutex, and archives, PNG and PSD files are written through
 * writeAtomically.
 */
#include "snapshots/MRKOSnapshot.h"

#include "canvas/CanvasSnapshots.h"
#include "canvas/MRKODraw.h"
#include "canvas/MRKOWhiteBoardColorController.h"
#include "canvas/Overlay.h"
#include "foundation/FailedSaves.h"
#include "foundation/FoundationShell.h"
#include "foundation/InkoraLog.h"
#include "foundation/MRKOInkoraState.h"
#include "foundation/MRKOUtils.h"
#include "foundation/NSColor+OnOffColor.h"
#include "objects/CALayer+OpaqueContent.h"
#include "platform/Contents.h"
#include "platform/Dispatch.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"
#include "platform/LayerRenderer.h"
#include "platform/OwnSaveFile.h"
#include "platform/PrivateFiles.h"
#include "platform/RegularFile.h"
#include "platform/SavePanel.h"
#include "platform/Services.h"
#include "snapshots/MRKOPSDEngine.h"
#include "snapshots/MRKOSnapshotManager.h"
#include "snapshots/NSData+Representations.h"
#include "snapshots/PDFContext.h"
#include "snapshots/SnapshotsShell.h"

#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

namespace {

// The class name the archive records; registerArchiveClass maps it to decodeSnapshot.
const QString kClassName = QStringLiteral("MRKOSnapshot");
const QString kExtension = QStringLiteral("iksnapshot");

// What a snapshot archive from outside may hold.
constexpr double kMaxBoundsSize = 32768;       // points, width and height
constexpr double kMaxDisplayScale = 16;        // pixels per point
constexpr qint64 kMaxBitmapPixels = 1LL << 26; // 8192 x 8192
constexpr qsizetype kMaxLayers = 10000;
// Data handed to snapshotWithData is held to the same byte limit the class sets for its files,
// whether or not it came from a file.
constexpr qsizetype kMaxArchiveBytes = MRKOSnapshot::kMaxFileBytes;
// Checked in imageWithSize against the size of the image about to be made, before anything is
// allocated.
constexpr qint64 kMaxRenderPixels = 1LL << 28; // pixels of one rendered picture

// Written only on the main thread and read from any thread; 0 means nothing has been read since
// start or since forgetDisplayScale.
std::atomic<double> s_displayScaleReadOnMain = 0;

// An empty result means the writer failed, and every caller takes it as a failure.
QByteArray pngData(const QImage &image)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(image))
        return {};
    return data;
}

/// Whose a written file is: Inkora's own files are the user's alone; an export is a document of the user's, made
/// with their umask as any program's saved file is.
enum class FileFor { Inkora, User };

/// Writes the file whole or not at all; the cause of a failure goes to the log and to `error`.
bool writeAtomically(const QString &path, const QByteArray &data, const char *operation,
                     FileFor owner = FileFor::Inkora, QString *error = nullptr)
{
    // error is set only on a failure, so on success the caller's text is left untouched.
    QString cause;
    // A file of ours is replaced, never written through; at the place the user chose for an export a link leads
    // where they want the file.
    const bool written = platform::OwnSaveFile::write(path, data, operation, &cause,
                                                      owner == FileFor::Inkora ? platform::OwnSaveFile::Kind::Own
                                                                               : platform::OwnSaveFile::Kind::Document);
    if (!written) {
        qCWarning(lcSnapshots).noquote()
            << QStringLiteral("%1: cannot write %2 (%3)").arg(QLatin1String(operation), path, cause);
        if (error)
            *error = cause;
    }
    return written;
}

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

// The pixel size a PNG declares, without decoding it; invalid when the header cannot be read.
QSize pngSize(const QByteArray &data)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "png");
    // The data is read as PNG only, so anything else gives an invalid size instead of being
    // decoded as another format.
    reader.setDecideFormatFromContent(false);
    return reader.size();
}

// Builds a snapshot from the archive's keys. Any refusal records its reason on the coder and
// yields null, so a partly checked snapshot is never returned. The bounds are read first but
// checked last, because whether a zero size is allowed depends on the pictures decoded in between.
platform::ArchivablePtr decodeSnapshot(platform::KeyedUnarchiver &coder)
{
    auto snapshot = std::make_shared<MRKOSnapshot>();
    // failWithError stores the reason that snapshotWithData later logs, and the null becomes
    // decodeSnapshot's result.
    const auto refuse = [&coder](const QString &reason) {
        coder.failWithError(reason);
        return nullptr;
    };

    snapshot->setScreenIndex(coder.decodeInt(QStringLiteral("screenIndex")));
    const QRectF bounds = coder.decodeRect(QStringLiteral("bounds"));
    snapshot->setName(coder.decodeObjectOfClasses({QStringLiteral("NSString")}, QStringLiteral("name")).toString());

    if (coder.containsValueForKey(QStringLiteral("screenBitmap"))) {
        const QByteArray png =
            coder.decodeObjectOfClasses({QStringLiteral("NSData")}, QStringLiteral("screenBitmap")).toByteArray();
        const QSize size = pngSize(png);
        // The pixel count comes from the header before any decoding, so a huge declared image is
        // refused without being allocated; the 64-bit product keeps, for example, 70000 x 70000
        // from overflowing int.
        if (size.isValid() && qint64(size.width()) * size.height() > kMaxBitmapPixels)
            return refuse(QStringLiteral("the screen image has more than %1 pixels").arg(kMaxBitmapPixels));
        // Data that is no PNG leaves the snapshot without a screen image, and says so.
        if (!coder.hasFailed() && size.isValid())
            snapshot->setScreenBitmap(Representations::repFromPNGData(png));
        // Damaged means the data was present and the coder had not failed, but no image came of
        // it, either because the header could not be read or because decoding gave nothing.
        snapshot->setScreenBitmapWasDamaged(!coder.hasFailed() && snapshot->screenBitmap().isNull());
    }

    snapshot->setWhiteboard(coder.decodeBool(QStringLiteral("whiteboard")));
    snapshot->setWhiteboardColorType(coder.decodeInt(QStringLiteral("whiteboardColorType")));
    snapshot->setWhiteboardLayout(quint64(coder.decodeInt(QStringLiteral("whiteboardLayout"))));
    const QVariant color =
        coder.decodeObjectOfClasses({QStringLiteral("NSString")}, QStringLiteral("whiteboardCustomColor"));
    snapshot->setWhiteboardCustomColor(OnOffColor::srgbColorWithString(color.toString()));
    snapshot->setOverallShadow(coder.decodeBool(QStringLiteral("overallShadow")));

    // Absent, not above 0 or NaN: 1.0 as ever; infinite or beyond any display: no snapshot.
    const double scale = coder.decodeUncheckedDouble(QStringLiteral("displayScale"));
    // isinf refuses infinity of either sign; NaN makes both comparisons false and keeps the
    // default scale.
    if (std::isinf(scale) || scale > kMaxDisplayScale)
        return refuse(QStringLiteral("displayScale %1 is beyond %2").arg(scale).arg(kMaxDisplayScale));
    if (scale > 0)
        snapshot->setDisplayScale(scale);

    std::vector<platform::LayerPtr> layers;
    if (coder.containsValueForKey(QStringLiteral("layers"))) {
        const QVariantList entries =
            coder.decodeArrayOfObjectsOfClasses({QStringLiteral("NSData")}, QStringLiteral("layers"));
        // The count is checked before any layer is decoded, so an oversized list costs no layer
        // work.
        if (entries.size() > kMaxLayers)
            return refuse(QStringLiteral("more than %1 layers").arg(kMaxLayers));
        // The loop also stops once the coder has failed, and the final hasFailed check then
        // returns null.
        for (qsizetype i = 0; i < entries.size() && !coder.hasFailed(); ++i) {
            // The layer's own refusal becomes part of the snapshot's one line.
            const platform::KeyedUnarchiver::QuietRefusals quiet;
            bool pictureDamaged = false;
            platform::LayerPtr layer = OpaqueContent::layerWithData(entries.at(i).toByteArray(), &pictureDamaged);
            if (!layer)
                return refuse(QStringLiteral("layer %1 cannot be read (%2)").arg(i).arg(quiet.lastReason()));
            // The drawing is kept without its picture, and the snapshot says it is incomplete.
            if (pictureDamaged)
                snapshot->setDamagedDrawingCount(snapshot->damagedDrawingCount() + 1);
            layers.push_back(std::move(layer));
        }
    }
    snapshot->setLayers(layers);

    // Written as negated comparisons so that NaN sizes are refused too, since NaN >= 0 is false.
    if (!std::isfinite(bounds.x()) || !std::isfinite(bounds.y()) || !(bounds.width() >= 0) || !(bounds.height() >= 0) ||
        bounds.width() > kMaxBoundsSize || bounds.height() > kMaxBoundsSize)
        return refuse(QStringLiteral("bounds are not within 0 to %1 points").arg(kMaxBoundsSize));
    // Nothing can be drawn without a size; a snapshot with nothing to draw may have none.
    if ((bounds.width() == 0 || bounds.height() == 0) && (!snapshot->screenBitmap().isNull() || !layers.empty()))
        return refuse(QStringLiteral("bounds have no size but there are pictures"));
    snapshot->setBounds(bounds);
    // A failure recorded by a decode call, even without a refusal here, still gives null.
    if (coder.hasFailed())
        return nullptr;
    return snapshot;
}

// The rectangle R of rendering: the bounds scaled by `fit`, rounded down, at `origin`.
struct Fit
{
    double fit = 0;
    QRectF drawn;
};

// A uniform scale that fits the whole bounds into width x height, with the drawn size floored to
// whole pixels. Example: bounds of 400 x 300 into 200 x 200 give fit = min(0.5, 0.667) = 0.5 and a
// drawn size of 200 x 150; when centred, the origin is (0, 25). It divides by the bounds' size, so
// callers check first that it is above 0.
Fit fitBounds(const QRectF &bounds, double width, double height, bool centre, bool singlePrecision = false)
{
    Fit result;
    result.fit = std::min(width / bounds.width(), height / bounds.height());
    const double fw = result.fit * bounds.width();
    const double fh = result.fit * bounds.height();
    const double dw = singlePrecision ? std::floor(float(fw)) : std::floor(fw);
    const double dh = singlePrecision ? std::floor(float(fh)) : std::floor(fh);
    const QPointF origin = centre ? QPointF((width - dw) / 2, (height - dh) / 2) : QPointF(0, 0);
    result.drawn = QRectF(origin, QSizeF(dw, dh));
    return result;
}

// A rounded rectangle whose corners are quadratic curves with the corner as control point.
QPainterPath quarterWhiteboardPath(const QRectF &rect, double r)
{
    // r is how far each corner's curve reaches along its edges; drawContents passes 10 x fit, so
    // the corners shrink along with the picture.
    const double x0 = rect.left();
    const double y0 = rect.top(); // y up: the bottom edge
    const double x1 = rect.right();
    const double y1 = rect.bottom();
    QPainterPath path(QPointF(x0 + r, y1));
    path.lineTo(x1 - r, y1);
    path.quadTo(QPointF(x1, y1), QPointF(x1, y1 - r));
    path.lineTo(x1, y0 + r);
    path.quadTo(QPointF(x1, y0), QPointF(x1 - r, y0));
    path.lineTo(x0 + r, y0);
    path.quadTo(QPointF(x0, y0), QPointF(x0, y0 + r));
    path.lineTo(x0, y1 - r);
    path.quadTo(QPointF(x0, y1), QPointF(x0 + r, y1));
    path.closeSubpath();
    return path;
}

// setScreenBitmap passes every bitmap it is given through here, so a stored screen picture is in
// this one format.
QImage premultipliedBitmap(const QImage &image)
{
    return image.format() == QImage::Format_RGBA8888_Premultiplied
               ? image
               : image.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
}

// A layer without contents drawn into a picture of its bounds at its contents scale.
QImage renderedBitmap(const platform::Layer &layer)
{
    // A missing or zero scale counts as 1. The size is rounded up, so bounds of 100.5 x 40 at
    // scale 2 give a picture of 201 x 80.
    const double scale = layer.contentsScale() > 0 ? layer.contentsScale() : 1.0;
    const QSize size(int(std::ceil(layer.bounds().width() * scale)), int(std::ceil(layer.bounds().height() * scale)));
    // With nothing to draw, the result is a null image.
    if (size.isEmpty())
        return {};
    QImage image(size, QImage::Format_RGBA8888_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // Flips the painter to the layer's y-up coordinates and moves the origin of its bounds to the
    // picture's corner.
    painter.translate(0, size.height());
    painter.scale(scale, -scale);
    painter.translate(-layer.bounds().topLeft());
    layer.renderInContext(painter);
    return image;
}

// The part of a drawn layer's picture that holds ink, and where that part starts in the picture: the kept tiles'
// bounds, so a drawing gives the same part whether its contents are held as tiles or as one image. A picture
// without ink is kept whole.
std::pair<QImage, QPoint> inkedBitmap(const platform::Layer &layer)
{
    // The contents end up tiled in every case: rendered when the layer holds none, and split into
    // tiles when they are held as one image.
    platform::ImagePtr contents = layer.contents();
    if (!contents || contents->isNull())
        contents = platform::Contents::tiledFromImage(renderedBitmap(layer));
    else if (!contents->isTiled())
        contents = platform::Contents::tiledFromImage(contents->toImage());
    if (!contents)
        return {};
    QRect inked;
    // The part kept is the union of every tile's rectangle.
    for (const platform::Contents::Tile &tile : contents->tiles())
        inked |= QRect(tile.origin, tile.image.size());
    if (inked.isEmpty())
        inked = QRect(QPoint(0, 0), contents->size());
    QImage image(inked.size(), QImage::Format_ARGB32_Premultiplied); // the tiles' format
    if (image.isNull())
        return {};
    // Filled with zeros so that the pixels between tiles stay transparent.
    image.fill(0);
    for (const platform::Contents::Tile &tile : contents->tiles()) {
        // Rows are copied raw, at 4 bytes per pixel, to the tile's place relative to the inked
        // corner; for example, a tile at (64, 128) with the inked part starting at (64, 0) lands
        // at row 128, column 0.
        const qsizetype bytes = qsizetype(tile.image.width()) * 4;
        const QPoint at = tile.origin - inked.topLeft();
        for (int y = 0; y < tile.image.height(); ++y)
            std::memcpy(image.scanLine(at.y() + y) + qsizetype(at.x()) * 4, tile.image.constScanLine(y), size_t(bytes));
    }
    image.convertTo(QImage::Format_RGBA8888_Premultiplied); // the stored form; the same values, bytes reordered
    return {image, inked.topLeft()};
}

MRKOPSDLayer::ShadowSource shadowOf(const platform::Layer &layer)
{
    // The layer's shadow settings, passed with the contents scale its pixels are at.
    return {layer.shadowOpacity(), layer.shadowRadius(), layer.shadowOffset(), layer.contentsScale()};
}

} // namespace

MRKOSnapshot::MRKOSnapshot() = default;

MRKOSnapshot::~MRKOSnapshot() = default;

void MRKOSnapshot::registerArchiveClass()
{
    static std::once_flag once;
    // Registered once, however many threads archive or read; encodedSnapshotData and
    // snapshotWithData both call this before the archiver runs.
    std::call_once(once, [] { platform::ArchiveClasses::registerClass(kClassName, QString(), decodeSnapshot); });
}

QString MRKOSnapshot::name() const
{
    // The name is read under m_renderMutex, the same lock held while the snapshot is archived or
    // rendered.
    const std::lock_guard lock(m_renderMutex);
    return m_name;
}

void MRKOSnapshot::setName(const QString &name)
{
    const std::lock_guard lock(m_renderMutex);
    m_name = name;
}

double MRKOSnapshot::displayScaleForRendering()
{
    // Only the main thread reads the canvas; other threads get the value it last stored, or 0.
    if (platform::isMainThread()) {
        const MRKODraw *canvas = inkora::overlay().activeDrawView();
        if (canvas && canvas->displayScale() > 0)
            s_displayScaleReadOnMain = canvas->displayScale();
    }
    return s_displayScaleReadOnMain;
}

void MRKOSnapshot::forgetDisplayScale()
{
    s_displayScaleReadOnMain = 0;
}

void MRKOSnapshot::setScreenBitmap(const QImage &bitmap)
{
    m_screenBitmap = bitmap.isNull() ? QImage() : premultipliedBitmap(bitmap);
}

qint64 MRKOSnapshot::cost() const
{
    // The screen bitmap's bytes at 4 per pixel, e.g. 1920 x 1080 gives 8,294,400; the drawings are
    // not counted.
    return m_screenBitmap.isNull() ? 0 : qint64(m_screenBitmap.width()) * m_screenBitmap.height() * 4;
}

// The picture's size in pixels: the screen bitmap's size when there is one, otherwise the bounds
// times the first layer's contents scale (1440 x 900 points at scale 2 give 2880 x 1800), and 0 x
// 0 when there is neither.
QSizeF MRKOSnapshot::documentSize() const
{
    if (!m_screenBitmap.isNull())
        return QSizeF(m_screenBitmap.width(), m_screenBitmap.height());
    if (m_layers.empty())
        return QSizeF(0, 0);
    const double scale = m_layers.front()->contentsScale();
    return QSizeF(m_bounds.width() * scale, m_bounds.height() * scale);
}

QColor MRKOSnapshot::whiteboardColor() const
{
    // Type 3 takes the custom colour, or black when none is set; every other type comes from the
    // colour controller.
    if (m_whiteboardColorType == 3)
        return m_whiteboardCustomColor.isValid() ? m_whiteboardCustomColor.toQColor() : QColor::fromRgbF(0, 0, 0);
    return MRKOWhiteBoardColorController::whiteboardColor(m_whiteboardColorType);
}

// Equal when the bounds, the screen index and every layer, in order, match; the name, the screen
// picture and the whiteboard settings are not compared.
bool MRKOSnapshot::isEqualToSnapshot(const MRKOSnapshot *other) const
{
    if (other == this)
        return true;
    if (!other || m_bounds != other->m_bounds || m_screenIndex != other->m_screenIndex ||
        m_layers.size() != other->m_layers.size())
        return false;
    for (size_t i = 0; i < m_layers.size(); ++i) {
        if (!OpaqueContent::isEqual(*m_layers[i], *other->m_layers[i]))
            return false;
    }
    return true;
}

QString MRKOSnapshot::archiveClassName() const
{
    return kClassName;
}

// Writes the keys decodeSnapshot reads. The screen image key is written only when there is an
// image, and the layers key only when there are layers, which is why decoding checks
// containsValueForKey for both.
void MRKOSnapshot::encodeWithCoder(platform::KeyedArchiver &coder) const
{
    coder.encodeInt(m_screenIndex, QStringLiteral("screenIndex"));
    coder.encodeRect(m_bounds, QStringLiteral("bounds"));
    coder.encodeString(m_name, QStringLiteral("name"));
    if (!m_screenBitmap.isNull()) {
        const QByteArray png = pngData(m_screenBitmap);
        if (png.isEmpty())
            coder.failWithError(QStringLiteral("the screen image cannot be written as PNG"));
        coder.encodeData(png, QStringLiteral("screenBitmap"));
    }
    coder.encodeBool(m_whiteboard, QStringLiteral("whiteboard"));
    coder.encodeInt(m_whiteboardColorType, QStringLiteral("whiteboardColorType"));
    coder.encodeInt(qint64(m_whiteboardLayout), QStringLiteral("whiteboardLayout"));
    coder.encodeObject(m_whiteboardCustomColor.isValid()
                           ? QVariant(OnOffColor::srgbColorStringValue(m_whiteboardCustomColor))
                           : QVariant(),
                       QStringLiteral("whiteboardCustomColor"));
    coder.encodeDouble(m_displayScale, QStringLiteral("displayScale"));
    coder.encodeBool(m_overallShadow, QStringLiteral("overallShadow"));
    if (m_layers.empty())
        return;
    QVariantList entries;
    for (const platform::LayerPtr &layer : m_layers) {
        const std::optional<QByteArray> data = OpaqueContent::layerDataToSave(*layer);
        // A single drawing that cannot be archived fails the whole archive, and no layers key is
        // written.
        if (!data) {
            coder.failWithError(QStringLiteral("a drawing cannot be archived"));
            return;
        }
        entries.append(*data);
    }
    coder.encodeArray(entries, QStringLiteral("layers"));
}

// Empty when archiving failed; writeSnapshotToFile and saveToDocumentsDirectory both treat empty
// as a failure.
QByteArray MRKOSnapshot::encodedSnapshotData() const
{
    registerArchiveClass();
    // Held while encodeWithCoder reads the fields directly, so the name and layers cannot change
    // halfway through.
    const std::lock_guard lock(m_renderMutex);
    return platform::KeyedArchiver::archivedData(*this).value_or(QByteArray());
}

// A name is given only when there is a screen picture: the manager's dazadUdizName when there are
// no drawings, and its snapshotName otherwise.
std::shared_ptr<MRKOSnapshot> MRKOSnapshot::snapshotWithLayers(const std::vector<platform::LayerPtr> &layers,
                                                               const QImage &screenBitmap, const QRectF &bounds,
                                                               qint64 screenIndex)
{
    auto snapshot = std::make_shared<MRKOSnapshot>();
    if (!screenBitmap.isNull()) {
        const MRKOSnapshotManager &manager = MRKOSnapshotManager::sharedSnapshotManager();
        snapshot->setName(layers.empty() ? manager.dazadUdizName() : manager.snapshotName());
    }
    snapshot->setScreenBitmap(screenBitmap);
    snapshot->setBounds(bounds);
    snapshot->setLayers(layers);
    snapshot->setScreenIndex(screenIndex);
    if (!screenBitmap.isNull() && bounds.width() > 0) {
        // Pixels per point; for example, a 2880-pixel-wide picture of 1440-point bounds gives 2.
        const double scale = screenBitmap.width() / bounds.width();
        if (scale > 0)
            snapshot->setDisplayScale(scale);
    }
    return snapshot;
}

std::shared_ptr<MRKOSnapshot> MRKOSnapshot::snapshotWithData(const QByteArray &data)
{
    if (data.isNull()) {
        qCWarning(lcSnapshots) << "snapshotWithData: Can't creat snapshot. data is nil";
        return nullptr;
    }
    registerArchiveClass();
    // Data handed in directly is held to the same byte limit the file reader uses.
    platform::KeyedArchiveLimits limits;
    limits.propertyList.maxBytes = kMaxArchiveBytes;
    // Whatever refused it, inner layer archives included, the reader's one line says why.
    const platform::KeyedUnarchiver::QuietRefusals quiet;
    auto snapshot = platform::KeyedUnarchiver::unarchivedObjectOfClass<MRKOSnapshot>(kClassName, data, limits);
    if (!snapshot) {
        const QString reason = quiet.lastReason().isEmpty() ? QStringLiteral("no snapshot inside") : quiet.lastReason();
        qCWarning(lcSnapshots).noquote() << QStringLiteral("not a snapshot: %1,").arg(reason);
    }
    return snapshot;
}

std::shared_ptr<MRKOSnapshot> MRKOSnapshot::snapshotWithContentsOfFile(const QString &path)
{
    // Reading stops at kMaxArchiveBytes; a missing file is not logged, but any other refusal is.
    const platform::RegularFile file = platform::RegularFile::read(path, kMaxArchiveBytes);
    if (file.outcome == platform::RegularFile::Outcome::Missing)
        return nullptr;
    if (!file.isRead()) {
        qCWarning(lcSnapshots).noquote()
            << QStringLiteral("snapshotWithContentsOfFile: %1 %2; not read").arg(path, file.refusal());
        return nullptr;
    }
    return snapshotWithData(file.data);
}

bool MRKOSnapshot::writeSnapshotToFile(const QString &path, QString *error) const
{
    const QByteArray data = encodedSnapshotData();
    if (data.isEmpty()) {
        if (error)
            *error = QStringLiteral("The snapshot could not be archived.");
        return false;
    }
    return writeAtomically(path, data, "writeSnapshotToFile", FileFor::Inkora, error);
}

bool MRKOSnapshot::writeArchiveToFile(const QByteArray &archive, const QString &path, QString *error)
{
    return writeAtomically(path, archive, "writeSnapshotToFile", FileFor::Inkora, error);
}

// Hex, upper case, padded to at least 4 digits: index 26 gives 001A.iksnapshot and 70000 gives
// 11170.iksnapshot; a negative index is read as unsigned and gives 16 digits.
QString MRKOSnapshot::fileNameWithIndex(qint64 index)
{
    return QStringLiteral("%1.%2").arg(QString::number(quint64(index), 16).toUpper().rightJustified(4, u'0'),
                                       kExtension);
}

QString MRKOSnapshot::filePathInDocumentsWhithIndex(qint64 index)
{
    return QDir(MRKOUtils::appDocumentsDir()).filePath(fileNameWithIndex(index));
}

void MRKOSnapshot::removeSnapshotsFromDocumentsDirectoryAtIndex(qint64 index)
{
    QFile::remove(filePathInDocumentsWhithIndex(index));
}

std::shared_ptr<MRKOSnapshot> MRKOSnapshot::snapshotFromDocumentsAtIndex(qint64 index)
{
    return snapshotWithContentsOfFile(filePathInDocumentsWhithIndex(index));
}

QString MRKOSnapshot::filePathInDocuments() const
{
    return filePathInDocumentsWhithIndex(m_screenIndex);
}

void MRKOSnapshot::saveToDocumentsDirectory() const
{
    const QByteArray data = encodedSnapshotData();
    // An empty archive removes the stored file, so no older file stays behind for this index.
    if (data.isEmpty()) {
        QFile::remove(filePathInDocuments());
        return;
    }
    (void)platform::makePrivateFolder(QFileInfo(filePathInDocuments()).absolutePath(), false); // the user's folder
    writeAtomically(filePathInDocuments(), data, "saveToDocumentsDirectory");
}

// Paints into a painter already set to y-up pixels, inside the drawn rectangle that fitBounds gave
// for scale fit: the screen picture, then the whiteboard, then the layers clipped to drawn. Both
// callers hold m_renderMutex around it.
void MRKOSnapshot::drawContents(QPainter &painter, const QRectF &drawn, double fit, bool drawScreenShot,
                                bool drawLayers, bool renderEmptyLayers)
{
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // A whole-screen whiteboard hides the screen image.
    if (drawScreenShot && !m_screenBitmap.isNull() && (!m_whiteboard || m_whiteboardLayout != 0))
        platform::LayerRenderer::drawImageUpright(painter, drawn, m_screenBitmap);
    if (drawScreenShot && m_whiteboard) {
        // The area is floored through float, as fitBounds does with singlePrecision, so for PDF
        // pages it matches drawn exactly.
        const QRectF area(0, 0, std::floor(float(fit * m_bounds.width())), std::floor(float(fit * m_bounds.height())));
        const QRectF board =
            MRKOInkoraStateUtils::whiteboardRectWithRect(area, qint64(m_whiteboardLayout)).translated(drawn.topLeft());
        // Layouts up to 4 are filled as plain rectangles; higher layouts get corners rounded by 10
        // x fit, e.g. 5 pixels at fit 0.5.
        if (m_whiteboardLayout <= 4)
            painter.fillRect(board, whiteboardColor());
        else
            painter.fillPath(quarterWhiteboardPath(board, 10 * fit), whiteboardColor());
    }
    // With renderEmptyLayers false, an empty layer list stops here before any container is made.
    if (!drawLayers || (!renderEmptyLayers && m_layers.empty()))
        return;
    painter.save();
    painter.setClipRect(drawn, Qt::IntersectClip);
    // A temporary container at the snapshot's bounds holds the layers for one render; its
    // sublayers are emptied afterwards so that it keeps no hold on them.
    const platform::LayerPtr container = platform::Layer::create();
    container->setFrame(m_bounds);
    container->setSublayers(m_layers);
    // The drawings' shadow is meant as 2 x fit pixels of blur and fit pixels of offset. Our layer renderer scales a
    // shadow with the drawing, so it is given at scale 1 and the fit scales it on the way.
    if (m_overallShadow)
        inkora::CanvasSnapshots::enableShadowOnLayerScale(std::nullopt, *container, 1.0);
    // Scaled first, so the translation is in point units: a drawn.y of 25 at fit 0.5 moves by 50
    // points, which is 25 pixels.
    painter.scale(fit, fit);
    painter.translate(drawn.x() / fit, drawn.y() / fit);
    container->renderInContext(painter);
    container->setSublayers({});
    painter.restore();
}

// Renders an image of size points. For display, the size is multiplied by the display scale, the
// image is cut to the drawn rectangle and its pixel ratio is set to that scale; otherwise the
// image is exactly the size given and the drawing is centred in it. Example: the 152 x 110
// thumbnail at scale 2 is 304 x 220 pixels, and bounds of 1440 x 900 give fit = min(0.211, 0.244)
// = 0.211 and an image of 304 x 190, shown as 152 x 95 points.
QImage MRKOSnapshot::imageWithSize(QSizeF size, bool drawScreenShot, bool drawLayers, bool shouldDrawToDisplay,
                                   bool useNativeDisplayScale)
{
    const std::lock_guard lock(m_renderMutex);
    double s = 1.0;
    if (shouldDrawToDisplay) {
        // The canvas's scale comes first, then the snapshot's own, then 1.
        s = displayScaleForRendering();
        if (!(s > 0))
            s = m_displayScale > 0 ? m_displayScale : 1.0;
    }
    const double width = std::trunc(size.width() * s);
    const double height = std::trunc(size.height() * s);
    // Bounds without a size would make fitBounds divide by zero.
    if (!(m_bounds.width() > 0) || !(m_bounds.height() > 0) || !(width >= 1) || !(height >= 1)) {
        qCWarning(lcSnapshots) << "imageWithSize: the snapshot or the picture has no size; no image";
        return {};
    }
    const Fit fit = fitBounds(m_bounds, width, height, !shouldDrawToDisplay);
    const QSizeF pixels = shouldDrawToDisplay ? fit.drawn.size() : QSizeF(width, height);
    if (pixels.width() < 1 || pixels.height() < 1 || pixels.width() * pixels.height() > double(kMaxRenderPixels)) {
        qCWarning(lcSnapshots) << "imageWithSize: a picture of" << pixels << "pixels cannot be made; no image";
        return {};
    }
    QImage image(int(pixels.width()), int(pixels.height()), QImage::Format_RGBA8888_Premultiplied);
    if (image.isNull()) {
        qCWarning(lcSnapshots) << "imageWithSize: no memory for" << pixels << "pixels; no image";
        return {};
    }
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        // Flipped so that drawContents paints in y-up coordinates, with the image's top row at the
        // top of the picture.
        painter.translate(0, image.height());
        painter.scale(1, -1);
        drawContents(painter, fit.drawn, fit.fit, drawScreenShot, drawLayers, false);
    }
    // When both flags are set, the display scale set next is the one kept.
    if (useNativeDisplayScale && m_displayScale > 0)
        image.setDevicePixelRatio(m_displayScale);
    if (shouldDrawToDisplay)
        image.setDevicePixelRatio(s);
    return image;
}

QImage MRKOSnapshot::snapshotImage()
{
    return imageWithSize(QSizeF(152, 110), true, true, true, false);
}

QImage MRKOSnapshot::quickLookImage()
{
    return imageWithSize(QSizeF(780, 540), true, true, true, false);
}

// One page of documentSize, with the drawing centred and empty layer lists still rendered; a page
// is begun and ended on every call, and it stays blank when there is nothing to fit.
void MRKOSnapshot::drawPDFPageInContext(inkora::PDFContext &context, bool screenShot)
{
    const std::lock_guard lock(m_renderMutex);
    const QSizeF page = documentSize();
    QPainter &painter = context.beginPage(page);
    const double width = std::trunc(page.width());
    const double height = std::trunc(page.height());
    if (m_bounds.width() > 0 && m_bounds.height() > 0 && width >= 1 && height >= 1) {
        // Single precision gives the drawn rectangle the same rounding that drawContents uses for
        // the whiteboard area.
        const Fit fit = fitBounds(m_bounds, width, height, true, true);
        drawContents(painter, fit.drawn, fit.fit, screenShot, true, true);
    }
    context.endPage();
}

// Builds a PSD of documentSize: a Background group holding the screen picture and a whiteboard
// picture, then a Drawings group with one layer per drawing, each cut to its inked part. Each
// group is added as an end marker, then its layers, then the named group marker. Any
// std::exception ends the call with no file written and its message as the error.
bool MRKOSnapshot::savePSDWithPath(const QString &path, bool withScreenShot, QString *error)
{
    const QSizeF size = documentSize();
    if (int(size.width()) <= 0 || int(size.height()) <= 0) {
        qCWarning(lcSnapshots) << "savePSDWithPath: the snapshot has no picture size; nothing written to" << path;
        setError(error, QStringLiteral("The snapshot has no picture size."));
        return false;
    }
    try {
        MRKOPSDEngine engine(size);
        if (withScreenShot && (!m_screenBitmap.isNull() || m_whiteboard)) {
            engine.addEndGroupMarker();
            if (!m_screenBitmap.isNull()) {
                engine.addLayerWithPremultipledBitmap(m_screenBitmap, QStringLiteral("ScreenShot"), 1.0f, QPointF(0, 0),
                                                      std::nullopt);
            }
            if (m_whiteboard) {
                // Drawn with the screen picture and the whiteboard but no drawings, so for layouts
                // other than 0 this layer holds the screen picture as well.
                const QImage board = imageWithSize(size, true, false, false, false);
                if (!board.isNull()) {
                    engine.addLayerWithPremultipledBitmap(board, QStringLiteral("Whiteboard"), 1.0f, QPointF(0, 0),
                                                          std::nullopt);
                }
            }
            engine.addGroupMarkerWithName(QStringLiteral("Background"), 1.0f, QRectF(QPointF(0, 0), size),
                                          std::nullopt);
        }
        if (hasLayers()) {
            // Held only for the drawings, because imageWithSize above takes the same mutex itself.
            const std::lock_guard lock(m_renderMutex);
            engine.addEndGroupMarker();
            QRectF frames;
            for (size_t i = 0; i < m_layers.size(); ++i) {
                const platform::Layer &layer = *m_layers[i];
                const double c = layer.contentsScale();
                const QRectF frame = layer.frame();
                // frames grows to the union of all the layer frames and gives the group's bounds.
                frames = i == 0 ? frame : frames.united(frame);
                // Only the part with ink becomes the layer: the rest of its box is transparent anyway.
                const auto [bitmap, inkedCorner] = inkedBitmap(layer);
                if (bitmap.isNull())
                    continue;
                // The layer's y-up position in the canvas becomes a top-down pixel position.
                const QPointF offset = QPointF(frame.x() * c, (m_bounds.height() - (frame.y() + frame.height())) * c) +
                                       QPointF(inkedCorner);
                // Names run 001, 002 and on, in layer order.
                engine.addLayerWithPremultipledBitmap(bitmap, QString::asprintf("%03zu", i + 1), 1.0f, offset,
                                                      shadowOf(layer));
            }
            // The group uses the first layer's contents scale for all its frames.
            const double c = m_layers.front()->contentsScale();
            std::optional<MRKOPSDLayer::ShadowSource> groupShadow;
            if (m_overallShadow) {
                // A throwaway layer at that scale gets the canvas shadow, so the group carries the
                // same shadow settings the renderer uses.
                platform::Layer shadowLayer;
                shadowLayer.setContentsScale(c);
                inkora::CanvasSnapshots::enableShadowOnLayerScale(std::nullopt, shadowLayer, 1.0);
                groupShadow = shadowOf(shadowLayer);
            }
            // Top-down pixels, as its layers' offsets: the group's bounds enclose them.
            const QRectF groupFrame(frames.x() * c, (m_bounds.height() - (frames.y() + frames.height())) * c,
                                    frames.width() * c, frames.height() * c);
            engine.addGroupMarkerWithName(QStringLiteral("Drawings"), 1.0f, groupFrame, groupShadow);
        }
        return writeAtomically(path, engine.makePSDDataConcurrent(), "savePSDWithPath", FileFor::User, error);
    } catch (const std::exception &e) {
        qCWarning(lcSnapshots).noquote()
            << QStringLiteral("savePSDWithPath: %1; nothing written to %2").arg(QString::fromUtf8(e.what()), path);
        setError(error, QString::fromUtf8(e.what()));
        return false;
    }
}

bool MRKOSnapshot::savePNGWithPath(const QString &path, bool withScreenShot, QString *error)
{
    // Rendered at documentSize without display scaling, so the image has one pixel per document
    // pixel and the drawing is centred.
    const QImage image = imageWithSize(documentSize(), withScreenShot, true, false, true);
    QImage plain = image;
    plain.setDevicePixelRatio(1.0); // the PNG carries no point size
    const QByteArray png = image.isNull() ? QByteArray() : pngData(plain);
    if (png.isEmpty()) {
        setError(error, QStringLiteral("The picture could not be made."));
        return false;
    }
    return writeAtomically(path, png, "savePNGWithPath", FileFor::User, error);
}

bool MRKOSnapshot::savePDFWithPath(const QString &path, bool withScreenShot, QString *error)
{
    const QSizeF size = documentSize();
    // The same guard drawPDFPageInContext applies, checked first so that no PDF is started for a
    // picture without a size.
    if (!(size.width() >= 1) || !(size.height() >= 1)) {
        qCWarning(lcSnapshots) << "savePDFWithPath: the snapshot has no picture size; nothing written to" << path;
        setError(error, QStringLiteral("The snapshot has no picture size."));
        return false;
    }
    inkora::PDFContext context(path);
    drawPDFPageInContext(context, withScreenShot);
    // Errors from writing the page come back through close.
    return context.close(error);
}

bool MRKOSnapshot::saveRawBitmapPNGWithPath(const QString &path, QString *error)
{
    if (m_screenBitmap.isNull()) {
        qCWarning(lcSnapshots) << "saveRawBitmapPNGWithPath: bitmap is nil; nothing written to" << path;
        setError(error, QStringLiteral("The snapshot holds no screen picture."));
        return false;
    }
    // The stored bitmap as it is, at full resolution, with no whiteboard and no drawings.
    QImage plain = m_screenBitmap;
    plain.setDevicePixelRatio(1.0);
    const QByteArray png = pngData(plain);
    if (png.isEmpty()) {
        setError(error, QStringLiteral("The picture could not be made."));
        return false;
    }
    return writeAtomically(path, png, "saveRawBitmapPNGWithPath", FileFor::User, error);
}

// The save operation brackets both the panel and the write. A cancelled panel gives an empty path,
// which writes nothing and reports nothing; a failure is shown only after the bracket has ended.
void MRKOSnapshot::runSavePanel(const QString &type, const std::function<bool(const QString &, QString *)> &write)
{
    inkora::foundationShell().beginSaveOperation();
    const QString path = platform::services().savePanel->runModal(name(), {type});
    QString error;
    const bool failed = !path.isEmpty() && !write(path, &error);
    inkora::foundationShell().endSaveOperation();
    if (failed)
        inkora::FailedSaves::presentOne(path, error);
}

void MRKOSnapshot::savePSDWithPanelFull(bool full)
{
    runSavePanel(QStringLiteral("psd"),
                 [this, full](const QString &path, QString *error) { return savePSDWithPath(path, full, error); });
}

void MRKOSnapshot::savePNGWithPanelFull(bool full)
{
    runSavePanel(QStringLiteral("png"),
                 [this, full](const QString &path, QString *error) { return savePNGWithPath(path, full, error); });
}

void MRKOSnapshot::savePDFWithPanelFull(bool full)
{
    runSavePanel(QStringLiteral("pdf"),
                 [this, full](const QString &path, QString *error) { return savePDFWithPath(path, full, error); });
}

void MRKOSnapshot::savePNGRawBitmap()
{
    if (m_screenBitmap.isNull()) {
        qCWarning(lcSnapshots) << "Can't save Raw Bitmap as PNG. bitmap is nil";
        return;
    }
    runSavePanel(QStringLiteral("png"),
                 [this](const QString &path, QString *error) { return saveRawBitmapPNGWithPath(path, error); });
}

void MRKOSnapshot::saveWithMethod(quint64 method)
{
    // Each format's full method passes true and its drawings-only method passes false; methods not
    // listed do nothing.
    switch (method) {
    case MRKOExportMethodPSD:
    case MRKOExportMethodDrawingsPSD:
        savePSDWithPanelFull(method == MRKOExportMethodPSD);
        break;
    case MRKOExportMethodPNG:
    case MRKOExportMethodDrawingsPNG:
        savePNGWithPanelFull(method == MRKOExportMethodPNG);
        break;
    case MRKOExportMethodPDF:
    case MRKOExportMethodDrawingsPDF:
        savePDFWithPanelFull(method == MRKOExportMethodPDF);
        break;
    case MRKOExportMethodScreenShotPNG:
        savePNGRawBitmap();
        break;
    default:
        break; // multi-page PDFs are the snapshot manager's
    }
}

bool MRKOSnapshot::writeToPath(const QString &path, quint64 method, QString *error)
{
    switch (method) {
    case MRKOExportMethodPSD:
    case MRKOExportMethodDrawingsPSD:
        return savePSDWithPath(path, method == MRKOExportMethodPSD, error);
    case MRKOExportMethodPNG:
    case MRKOExportMethodDrawingsPNG:
        return savePNGWithPath(path, method == MRKOExportMethodPNG, error);
    case MRKOExportMethodPDF:
    case MRKOExportMethodDrawingsPDF:
        return savePDFWithPath(path, method == MRKOExportMethodPDF, error);
    case MRKOExportMethodScreenShotPNG:
        return saveRawBitmapPNGWithPath(path, error);
    default:
        setError(error, QStringLiteral("There is no such kind of file."));
        return false;
    }
}

QString MRKOSnapshot::freePathInFolder(const QString &folder, quint64 method) const
{
    // Names the user typed may hold "/" or begin with dots: the file stays inside the folder.
    const QString fileName = MRKOUtils::safeFileName(name(), MRKOUtils::extentionWithExportMethod(qint64(method)),
                                                     QStringLiteral("Snapshot"));
    return MRKOUtils::uniqueFilePathWithPathFolder(QDir(folder).filePath(fileName), folder);
}

// Returns the chosen file name whether or not the write worked; a failure shows only through
// error.
QString MRKOSnapshot::writeToFolder(const QString &folder, quint64 method, QString *error)
{
    const QString path = freePathInFolder(folder, method);
    (void)writeToPath(path, method, error);
    return QFileInfo(path).fileName();
}

namespace {

bool putOnClipboard(const QImage &image, const char *operation)
{
    if (image.isNull())
        return false;
    // A program run without a GUI application has no clipboard, so the copy is refused before
    // clipboard() is called.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        qCWarning(lcSnapshots).noquote() << QStringLiteral("%1: there is no clipboard").arg(QLatin1String(operation));
        return false;
    }
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setImage(image);
    return true;
}

} // namespace

bool MRKOSnapshot::drawingsImageToPasteboard()
{
    if (!hasLayers()) {
        qCWarning(lcSnapshots) << "drawingsImageToPasteboard - Can't copy to clipboard. has no Layers";
        return false;
    }
    // Drawings only, at document size and with the snapshot's native pixel ratio.
    return putOnClipboard(imageWithSize(documentSize(), false, true, false, true), "drawingsImageToPasteboard");
}

bool MRKOSnapshot::wholeSnapshotImageToPasteboard()
{
    if (!hasLayers() && m_screenBitmap.isNull()) {
        qCWarning(lcSnapshots)
            << "wholeSnapshotImageToPasteboard - Can't copy to clipboard. has no Layers and screenBitmap";
        return false;
    }
    return putOnClipboard(imageWithSize(documentSize(), true, true, false, true), "wholeSnapshotImageToPasteboard");
}

bool MRKOSnapshot::screenShotToPasteboard()
{
    if (m_screenBitmap.isNull()) {
        qCWarning(lcSnapshots) << "copyScreenShotToClipboard - Can't copy to clipboard. screenBitmap == nil";
        return false;
    }
    // Sets the pixel ratio on the stored bitmap itself, so the picture is pasted at its point
    // size, and the ratio stays on the stored image afterwards.
    if (m_displayScale > 0)
        m_screenBitmap.setDevicePixelRatio(m_displayScale);
    return putOnClipboard(m_screenBitmap, "screenShotToPasteboard");
}
