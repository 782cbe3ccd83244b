// The bytes that finished drawings turn into: layer archives, snapshots, PSD and PNG files, composites, hit tests
// and what the screen shows. Each figure is a digest of what the program made when these drawings were first
// recorded, so any change in how drawings are held shows up here as a changed digest. Where Qt's PNG writer lays out
// the bytes (a layer's contents, the PNG export), the digest is of the premultiplied pixels a reader gets back: the
// compressed stream differs between zlib builds, and the straight colours between CPUs, while those pixels do not.
#include "canvas/CanvasUndo.h"
#include "canvas/MRKODissolveMode.h"
#include "foundation/LiveSettings.h"
#include "foundation/MRKOToolType.h"
#include "foundation/MRKOUtils.h"
#include "objects/CALayer+OpaqueContent.h"
#include "objects/MRKOArrowPill.h"
#include "platform/Keys.h"
#include "platform/PropertyList.h"
#include "snapshots/MRKOSnapshot.h"
#include "tests/canvas/CanvasFixture.h"
#include "tools/MRKOColorType.h"
#include "tools/MRKOToolColor.h"

#include <QCryptographicHash>
#include <QFile>
#include <QPainter>

#include <bit>
#include <map>
#include <string>

using platform::EventType;
using platform::LayerPtr;

namespace {

std::string digest(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex().left(16).toStdString();
}

QByteArray imageBytes(const QImage &image)
{
    QByteArray bytes;
    bytes.append(QByteArray::number(image.width()) + 'x' + QByteArray::number(image.height()) + ':' +
                 QByteArray::number(int(image.format())) + ';');
    const qsizetype rowBytes = (qsizetype(image.width()) * image.depth() + 7) / 8;
    for (int y = 0; y < image.height(); ++y)
        bytes.append(reinterpret_cast<const char *>(image.constScanLine(y)), rowBytes);
    return bytes;
}

/// A decoded PNG's pixels premultiplied with exact rounding. Qt's writer takes premultiplied pixels apart with the
/// CPU's reciprocal instructions, which differ in the last bits between processors and so may round a straight colour
/// either way where it falls half-way; premultiplying again gives the same pixel from either, the one written.
QImage premultipliedExactly(const QImage &decoded)
{
    QImage image = decoded.convertToFormat(QImage::Format_RGBA8888); // straight colours, bytes R, G, B, A
    for (int y = 0; y < image.height(); ++y) {
        uchar *pixel = image.scanLine(y);
        for (int x = 0; x < image.width(); ++x, pixel += 4) {
            const uint alpha = pixel[3];
            for (int c = 0; c < 3; ++c)
                pixel[c] = uchar((pixel[c] * alpha + 127) / 255);
        }
    }
    image.reinterpretAsFormat(QImage::Format_RGBA8888_Premultiplied);
    return image;
}

QByteArray readBack(const QVariant &value);

/// A PNG as its decoded pixels and what else a reader gets from it, a property list as its keys and values (nested
/// ones read in turn), other data as it is.
QByteArray readBackData(const QByteArray &data)
{
    if (data.startsWith("\x89PNG\r\n\x1a\n")) {
        QImage image;
        if (!image.loadFromData(data, "PNG"))
            return "png(unreadable)";
        QByteArray text;
        for (const QString &key : image.textKeys())
            text += key.toUtf8() + '=' + image.text(key).toUtf8() + ';';
        return "png(" + QByteArray::number(image.dotsPerMeterX()) + ',' + QByteArray::number(image.dotsPerMeterY()) +
               ',' + text + ',' + QByteArray::fromStdString(digest(imageBytes(premultipliedExactly(image)))) + ')';
    }
    if (data.startsWith("bplist")) {
        const platform::PropertyList::Parsed parsed = platform::PropertyList::parse(data);
        if (!parsed.value.isNull())
            return "plist(" + readBack(parsed.value) + ')';
    }
    return "data(" + data.toHex() + ')';
}

QByteArray readBack(const QVariant &value)
{
    if (value.typeId() == qMetaTypeId<platform::PropertyListUid>())
        return "uid" + QByteArray::number(value.value<platform::PropertyListUid>().value);
    switch (value.typeId()) {
    case QMetaType::QVariantMap: {
        QByteArray out = "{";
        const QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it)
            out += readBack(it.key()) + '=' + readBack(it.value()) + ';';
        return out + '}';
    }
    case QMetaType::QVariantList: {
        QByteArray out = "[";
        for (const QVariant &item : value.toList())
            out += readBack(item) + ',';
        return out + ']';
    }
    case QMetaType::QByteArray:
        return readBackData(value.toByteArray());
    case QMetaType::QString: {
        const QByteArray text = value.toString().toUtf8();
        return "s" + QByteArray::number(text.size()) + ':' + text;
    }
    case QMetaType::LongLong:
        return "i" + QByteArray::number(value.toLongLong());
    // Its bits, which read back exactly.
    case QMetaType::Double:
        return "r" + QByteArray::number(std::bit_cast<quint64>(value.toDouble()), 16);
    case QMetaType::Bool:
        return value.toBool() ? "true" : "false";
    case QMetaType::QDateTime:
        return "date" + QByteArray::number(value.toDateTime().toMSecsSinceEpoch());
    default:
        return QByteArray("?") + value.typeName();
    }
}

QImage contentsImage(const platform::Layer &layer)
{
    return layer.contents() ? layer.contents()->toImage() : QImage();
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class StoredDrawingsTest : public CanvasFixture
{
protected:
    void SetUp() override
    {
        CanvasFixture::SetUp();
        inkora::liveSettings().limitMouseFPS = false;
        MRKOToolColor::toolColor().setColor(QColor::fromRgbF(0.9, 0.2, 0.1, 1));
        // Every arrow stores the side the process's last arc arrow bent to, and the figures were recorded before any
        // had bent: an arc arrow turning down leaves that side, whatever an earlier test drew.
        inkora::liveSettings().arrowStyle = MRKOArrowStyleCurved;
        RecordingCanvas &scratch = makeDrawingCanvas(QSizeF(400, 400), 1.0);
        scratch.setToolType(MRKOToolTypeArrow);
        stroke(scratch, {QPointF(100, 100), QPointF(300, 100), QPointF(300, 20)});
        inkora::liveSettings().arrowStyle = inkora::LiveSettings().arrowStyle;
    }

    RecordingCanvas &makeDrawingCanvas(QSizeF size, double scale)
    {
        RecordingCanvas &canvas = makeCanvas(size, scale);
        canvas.setDissolveMode(MRKODissolveModeFreeze);
        canvas.setColorType(MRKOColorTypeCustom);
        canvas.setThickness(3);
        return canvas;
    }

    /// Super goes down just after the press: held at the press it would take the scissors.
    static void stroke(MRKODraw &canvas, std::initializer_list<QPointF> points, quint64 flags = 0, int steps = 12)
    {
        const quint64 atPress = flags & ~quint64(platform::kControlFlag);
        if (atPress != flags)
            post(keyEvent(EventType::FlagsChanged, platform::kKeyControl, flags));
        const QPointF first = *points.begin();
        QPointF last = first;
        for (QPointF p : points) {
            if (p == first)
                continue;
            postDrags(last, p, steps, flags);
            last = p;
        }
        post(pointerEvent(EventType::LeftMouseUp, last, flags));
        press(canvas, first, atPress);
    }

    /// The drawings of the set: a diagonal across the display (a box mostly empty), a rainbow zigzag, an arrow, a
    /// dot, a semitransparent stroke, a stroke carried with Space and a filled rectangle covering almost the whole
    /// display.
    static void drawTheSet(MRKODraw &canvas)
    {
        const QSizeF size = canvas.bounds().size();
        canvas.setToolType(MRKOToolTypeBrush);
        stroke(canvas, {QPointF(2, 3), QPointF(size.width() - 3, size.height() - 2)}, 0, 40);

        canvas.setColorType(MRKOColorTypeRainbow);
        stroke(canvas, {QPointF(40, 300), QPointF(120, 200), QPointF(200, 310), QPointF(330, 190)});
        canvas.setColorType(MRKOColorTypeCustom);

        canvas.setToolType(MRKOToolTypeArrow);
        stroke(canvas, {QPointF(300, 60), QPointF(420, 150)});

        inkora::liveSettings().splashMethod = 2;
        canvas.setToolType(MRKOToolTypeBrush);
        post(pointerEvent(EventType::LeftMouseUp, QPointF(77, 333)));
        press(canvas, QPointF(77, 333));
        inkora::liveSettings().splashMethod = 0;

        inkora::liveSettings().needSemitransparent = true;
        inkora::liveSettings().drawingOpacity = 0.5;
        stroke(canvas, {QPointF(450, 50), QPointF(500, 350)});
        inkora::liveSettings().needSemitransparent = false;

        post(keyEvent(EventType::KeyDown, platform::kKeySpace));
        postDrags(QPointF(100, 150), QPointF(210, 150), 11);
        postDrags(QPointF(210, 150), QPointF(260, 90), 5);
        post(keyEvent(EventType::KeyUp, platform::kKeySpace));
        postDrags(QPointF(260, 90), QPointF(300, 120), 4);
        post(pointerEvent(EventType::LeftMouseUp, QPointF(300, 120)));
        press(canvas, QPointF(100, 150));

        canvas.setToolType(MRKOToolTypeRectangle);
        stroke(canvas, {QPointF(5, 5), QPointF(size.width() - 5, size.height() - 5)}, platform::kControlFlag, 3);
    }

    /// Every stored form and reading of the canvas's drawings, by name.
    std::map<std::string, std::string> figures(MRKODraw &canvas, const std::string &prefix)
    {
        std::map<std::string, std::string> out;
        const std::vector<LayerPtr> drawings = canvas.undo().layers();
        for (size_t i = 0; i < drawings.size(); ++i) {
            const platform::Layer &layer = *drawings[i];
            const std::string name = prefix + "layer" + std::to_string(i);
            const QRectF f = layer.frame();
            out[name + ".frame"] = QString::asprintf("%g %g %g %g", f.x(), f.y(), f.width(), f.height()).toStdString();
            out[name + ".pixels"] = digest(imageBytes(contentsImage(layer)));
            const std::optional<QByteArray> archive = OpaqueContent::layerDataToSave(layer);
            out[name + ".archive"] = archive ? digest(readBackData(*archive)) : "none";
            // The pixel hit test on a grid over the drawing's bounds.
            QByteArray hits;
            const QRectF bounds = layer.bounds();
            for (double y = bounds.top(); y < bounds.bottom(); y += 1.5)
                for (double x = bounds.left(); x < bounds.right(); x += 1.5)
                    hits.append(OpaqueContent::isContentHasOpaquePixelAtPoint(layer, QPointF(x, y)) ? '1' : '0');
            out[name + ".hits"] = digest(hits);
        }

        const double scale = canvas.displayScale();
        const QSize pixels = (canvas.bounds().size() * scale).toSize();
        QImage screen(pixels, QImage::Format_ARGB32_Premultiplied);
        screen.fill(Qt::transparent);
        {
            QPainter painter(&screen);
            painter.setTransform(QTransform(scale, 0, 0, -scale, 0, pixels.height()));
            canvas.layersContainer()->renderInContext(painter);
        }
        out[prefix + "screen"] = digest(imageBytes(screen));
        QImage part(pixels, QImage::Format_ARGB32_Premultiplied);
        part.fill(Qt::transparent);
        {
            QPainter painter(&part);
            painter.setTransform(QTransform(scale, 0, 0, -scale, 0, pixels.height()));
            canvas.layersContainer()->renderPresentationInContext(painter, QRectF(90, 70, 150, 130));
        }
        out[prefix + "screenPart"] = digest(imageBytes(part));

        const LayerPtr composite = MRKOUtils::compositeOfLayers(OpaqueContent::layersCopyFromArray(drawings));
        out[prefix + "composite"] = composite ? digest(imageBytes(contentsImage(*composite))) : "none";

        const std::shared_ptr<MRKOSnapshot> snapshot = MRKOSnapshot::snapshotWithLayers(
            OpaqueContent::layersCopyFromArray(drawings), QImage(), canvas.bounds(), 0);
        out[prefix + "snapshot"] = digest(readBackData(snapshot->encodedSnapshotData()));
        const QString psd = home() + QStringLiteral("/drawings.psd");
        const QString png = home() + QStringLiteral("/drawings.png");
        EXPECT_TRUE(snapshot->savePSDWithPath(psd, false));
        EXPECT_TRUE(snapshot->savePNGWithPath(png, false));
        out[prefix + "psd"] = digest(fileBytes(psd));
        out[prefix + "png"] = digest(readBackData(fileBytes(png)));
        out[prefix + "snapshotImage"] =
            digest(imageBytes(snapshot->snapshotImage().convertToFormat(QImage::Format_RGBA8888_Premultiplied)));
        const std::shared_ptr<MRKOSnapshot> back = MRKOSnapshot::snapshotWithData(snapshot->encodedSnapshotData());
        out[prefix + "snapshotReadBack"] = back ? digest(readBackData(back->encodedSnapshotData())) : "none";
        return out;
    }
};

} // namespace

TEST_F(StoredDrawingsTest, DrawingsAreStoredReadAndShownByteForByteAsRecorded)
{
    std::map<std::string, std::string> actual;
    for (const double scale : {1.0, 2.0}) {
        RecordingCanvas &canvas = makeDrawingCanvas(QSizeF(520, 380), scale);
        drawTheSet(canvas);
        ASSERT_EQ(canvas.undo().layers().size(), 7u);
        const std::map<std::string, std::string> some = figures(canvas, "x" + std::to_string(int(scale)) + ".");
        actual.insert(some.begin(), some.end());
    }

    const std::map<std::string, std::string> recorded = {
        {"x1.composite", "e18b4b8b3d9e1c1b"},     {"x1.layer0.archive", "6b59d455fb38e55f"},
        {"x1.layer0.frame", "-6 -5 531 391"},     {"x1.layer0.hits", "217741a0ff00a22c"},
        {"x1.layer0.pixels", "e3fb6bf1fde03ad2"}, {"x1.layer1.archive", "99a0ef57588833a0"},
        {"x1.layer1.frame", "32 182 306 126"},    {"x1.layer1.hits", "315a2789e42f39d0"},
        {"x1.layer1.pixels", "feebe6b2c10a6473"}, {"x1.layer2.archive", "4f105ad8444e77e9"},
        {"x1.layer2.frame", "296 49 128 105"},    {"x1.layer2.hits", "fdacf27ed34010e6"},
        {"x1.layer2.pixels", "ef7e4442d70ce953"}, {"x1.layer3.archive", "7833c97721b1c263"},
        {"x1.layer3.frame", "70 326 15 15"},      {"x1.layer3.hits", "349cd58f37beea76"},
        {"x1.layer3.pixels", "42951d9c67fb6edb"}, {"x1.layer4.archive", "55f09bb726f17556"},
        {"x1.layer4.frame", "442 42 66 316"},     {"x1.layer4.hits", "0b1fcb73424b98fb"},
        {"x1.layer4.pixels", "c9d8b008602509e3"}, {"x1.layer5.archive", "e112a68d0e36a962"},
        {"x1.layer5.frame", "132 94 176 34"},     {"x1.layer5.hits", "5780f58a94085331"},
        {"x1.layer5.pixels", "1806e164d509f45f"}, {"x1.layer6.archive", "7f946ae5ccbf35d0"},
        {"x1.layer6.frame", "-3 -3 526 386"},     {"x1.layer6.hits", "a5251bfe38e73e0f"},
        {"x1.layer6.pixels", "bd3075ecffbda7c8"}, {"x1.png", "294cf90b7468a788"},
        {"x1.psd", "c4017918ec104644"},           {"x1.screen", "feca5e8973d87784"},
        {"x1.screenPart", "8b5fb3a5b301cfec"},    {"x1.snapshot", "1fe4f321137e1cad"},
        {"x1.snapshotImage", "6bf462beb896b564"}, {"x1.snapshotReadBack", "a90a1769266d0b86"},
        {"x2.composite", "13a3f4bef750189d"},     {"x2.layer0.archive", "69827674e3904165"},
        {"x2.layer0.frame", "-6 -5 531 391"},     {"x2.layer0.hits", "9975cd8f53c34c49"},
        {"x2.layer0.pixels", "34859b73d05562c8"}, {"x2.layer1.archive", "e598ea7814548e28"},
        {"x2.layer1.frame", "32 182 306 126"},    {"x2.layer1.hits", "47adfa2a3c3d6afa"},
        {"x2.layer1.pixels", "ef197cf60d0d98ca"}, {"x2.layer2.archive", "711d07da5f75c81c"},
        {"x2.layer2.frame", "296 49 128 105"},    {"x2.layer2.hits", "81c00ab10dda3106"},
        {"x2.layer2.pixels", "6f734576bc00a07e"}, {"x2.layer3.archive", "23b90a593266821b"},
        {"x2.layer3.frame", "70 326 15 15"},      {"x2.layer3.hits", "45211345b821fbdd"},
        {"x2.layer3.pixels", "3d41c0b207beb10b"}, {"x2.layer4.archive", "940947681d089c0a"},
        {"x2.layer4.frame", "442 42 66 316"},     {"x2.layer4.hits", "3547c4b230de0b52"},
        {"x2.layer4.pixels", "61e7b37ccb750c56"}, {"x2.layer5.archive", "8a1f236eda938d91"},
        {"x2.layer5.frame", "132 94 176 34"},     {"x2.layer5.hits", "95bccb7a475ad8ba"},
        {"x2.layer5.pixels", "26ed17a4340c5ef0"}, {"x2.layer6.archive", "9c5f77fce23446d8"},
        {"x2.layer6.frame", "-3 -3 526 386"},     {"x2.layer6.hits", "61ef0ee4c7dace87"},
        {"x2.layer6.pixels", "122c720c59c80edb"}, {"x2.png", "1fe8176a5d14f509"},
        {"x2.psd", "2d573a81a188f3d6"},           {"x2.screen", "ccd0be0e1bdfced2"},
        {"x2.screenPart", "a6d95c5d600e43b3"},    {"x2.snapshot", "b0129f4d1f448694"},
        {"x2.snapshotImage", "4615c8e704a420a4"}, {"x2.snapshotReadBack", "b0129f4d1f448694"},
    };
    for (const auto &[name, value] : actual) {
        const auto found = recorded.find(name);
        EXPECT_TRUE(found != recorded.end() && found->second == value) << "{\"" << name << "\", \"" << value << "\"},";
    }
    EXPECT_EQ(recorded.size(), actual.size());
}
