/*
 * Converts colours, Bezier paths, edge insets and attributed strings to and from keyed archives.
 * Each value is wrapped in a private Archivable class: encodeWithCoder writes the value's keys,
 * and a static decode reads them back, checks them and calls failWithError on malformed input.
 * registerObjectArchiveClasses binds the four class names to those decoders once. Every decode
 * function calls it before decodeObjectOfClass, so the registry is filled before the first read.
 * The encode functions hand a shared wrapper to encodeObject. The decode functions unwrap what
 * decodeObjectOfClass yields and return nothing, or no colour, when it yields no object.
 */
#include "objects/ObjectArchiving.h"

#include "foundation/SrgbColor.h"
#include "objects/MRKOFontUtils.h"
#include "platform/Archivable.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"

#include <QtEndian>

#include <cmath>
#include <cstring>
#include <mutex>

namespace inkora {

namespace {

// Colour keys: sRGB components, alpha last.
constexpr char kRed[] = "red";
constexpr char kGreen[] = "green";
constexpr char kBlue[] = "blue";
constexpr char kAlpha[] = "alpha";
// Extended sRGB may leave 0...1 a little; anything far outside is damage, not colour.
constexpr double kComponentLimit = 16.0;

// platform::Path keys: one byte per element, and the elements' points as little-endian doubles, x before y.
constexpr char kElementKinds[] = "elementKinds";
constexpr char kElementPoints[] = "elementPoints";
// These byte values are what archives hold, so renumbering them breaks existing files. Decode
// rejects anything outside kMove...kClose, which relies on the four values being contiguous.
enum ArchivedElement : char { kMove = 0, kLine = 1, kCurve = 2, kClose = 3 };

// Inset keys.
constexpr char kValueType[] = "valueType";
constexpr char kEdgeInsetsType[] = "edgeInsets";
constexpr char kTop[] = "top";
constexpr char kLeft[] = "left";
constexpr char kBottom[] = "bottom";
constexpr char kRight[] = "right";

// Attributed-string keys: the text and, per run, its length in UTF-16 units, font PostScript name, point size and
// alignment, as parallel arrays.
constexpr char kString[] = "string";
constexpr char kRunLengths[] = "runLengths";
constexpr char kFontNames[] = "fontNames";
constexpr char kFontSizes[] = "fontSizes";
constexpr char kAlignments[] = "alignments";
// The upper bound for a decoded run's point size, inclusive. Zero is still accepted.
constexpr double kMaxFontSize = 4096.0;

// Turns the Latin-1 key constants into the QString keys the coder API takes.
QString key(const char *text)
{
    return QString::fromLatin1(text);
}

// The archived form of one SrgbColor: four doubles under the colour keys.
class ArchivedColor final : public platform::Archivable
{
public:
    explicit ArchivedColor(const SrgbColor &color) : m_color(color) {}
    [[nodiscard]] QString archiveClassName() const override { return key(kColorClassName); }
    void encodeWithCoder(platform::KeyedArchiver &coder) const override
    {
        // An invalid colour writes no keys at all. encodeColor never passes one, because it writes
        // null instead.
        if (!m_color.isValid())
            return;
        coder.encodeDouble(m_color.red(), key(kRed));
        coder.encodeDouble(m_color.green(), key(kGreen));
        coder.encodeDouble(m_color.blue(), key(kBlue));
        coder.encodeDouble(m_color.alpha(), key(kAlpha));
    }
    [[nodiscard]] const SrgbColor &color() const { return m_color; }

    static platform::ArchivablePtr decode(platform::KeyedUnarchiver &coder)
    {
        const double r = coder.decodeDouble(key(kRed));
        const double g = coder.decodeDouble(key(kGreen));
        const double b = coder.decodeDouble(key(kBlue));
        const double a = coder.decodeDouble(key(kAlpha));
        // The test is written as !(x <= limit) so that NaN, for which every comparison is false,
        // fails too. For example, a red of NaN or of 17 is rejected, while -2 passes.
        for (double component : {r, g, b}) {
            if (!(std::abs(component) <= kComponentLimit)) {
                coder.failWithError(QStringLiteral("a colour component lies outside -16...16"));
                return nullptr;
            }
        }
        // The negated form also rejects a NaN alpha. Both 0 and 1 are accepted.
        if (!(a >= 0.0 && a <= 1.0)) {
            coder.failWithError(QStringLiteral("a colour's alpha lies outside 0...1"));
            return nullptr;
        }
        return std::make_shared<ArchivedColor>(SrgbColor(r, g, b, a));
    }

private:
    SrgbColor m_color;
};

// How many points an element holds in the archive: three for a curve (two controls, then the end
// point), none for a close, and one otherwise. The size check and the reading loop both use it, so
// they always agree.
int pointsOf(ArchivedElement kind)
{
    return kind == kCurve ? 3 : kind == kClose ? 0 : 1;
}

class ArchivedBezierPath final : public platform::Archivable
{
public:
    explicit ArchivedBezierPath(BezierPath path) : m_path(std::move(path)) {}
    [[nodiscard]] QString archiveClassName() const override { return key(kBezierPathClassName); }
    void encodeWithCoder(platform::KeyedArchiver &coder) const override
    {
        QByteArray kinds;
        QByteArray points;
        // Each point takes 16 bytes: x, then y, as little-endian doubles whatever the host's byte
        // order.
        auto addPoint = [&points](QPointF p) {
            char bytes[16];
            qToLittleEndian(p.x(), bytes);
            qToLittleEndian(p.y(), bytes + 8);
            points.append(bytes, 16);
        };
        for (const platform::Path::Element &e : m_path.elements()) {
            switch (e.type) {
            case platform::Path::ElementType::MoveTo:
                kinds.append(kMove);
                addPoint(e.points[0]);
                break;
            case platform::Path::ElementType::LineTo:
                kinds.append(kLine);
                addPoint(e.points[0]);
                break;
            case platform::Path::ElementType::QuadTo: // a Bezier path holds none; written as the cubic with both
                                                      // controls on it
                kinds.append(kCurve);
                addPoint(e.points[0]);
                addPoint(e.points[0]);
                addPoint(e.points[1]);
                break;
            case platform::Path::ElementType::CubicTo:
                kinds.append(kCurve);
                addPoint(e.points[0]);
                addPoint(e.points[1]);
                addPoint(e.points[2]);
                break;
            case platform::Path::ElementType::Close:
                kinds.append(kClose);
                break;
            }
        }
        coder.encodeData(kinds, key(kElementKinds));
        coder.encodeData(points, key(kElementPoints));
    }
    [[nodiscard]] const BezierPath &path() const { return m_path; }

    static platform::ArchivablePtr decode(platform::KeyedUnarchiver &coder)
    {
        const QByteArray kinds = coder.decodeData(key(kElementKinds));
        const QByteArray points = coder.decodeData(key(kElementPoints));
        // Counts the points the kinds call for. For example, move, curve, close needs 1 + 3 + 0 =
        // 4 points, so exactly 64 bytes.
        qsizetype needed = 0;
        for (char k : kinds) {
            // Any byte outside 0...3 fails before anything is built.
            if (k < kMove || k > kClose) {
                coder.failWithError(QStringLiteral("a path element has the unknown kind %1").arg(int(k)));
                return nullptr;
            }
            needed += pointsOf(ArchivedElement(k));
        }
        // Checking the exact size up front keeps next() from reading past the end of the data in
        // the loop below.
        if (points.size() != needed * 16) {
            coder.failWithError(QStringLiteral("a path's points do not match its elements"));
            return nullptr;
        }
        // An empty kinds array is allowed and yields an empty path.
        if (!kinds.isEmpty() && kinds.at(0) != kMove) {
            coder.failWithError(QStringLiteral("a path does not begin with a move"));
            return nullptr;
        }
        BezierPath path;
        const char *p = points.constData();
        auto next = [&p]() {
            const double x = qFromLittleEndian<double>(p);
            const double y = qFromLittleEndian<double>(p + 8);
            p += 16;
            return QPointF(x, y);
        };
        for (char k : kinds) {
            // Three slots cover the largest element, a curve.
            QPointF q[3];
            for (int i = 0; i < pointsOf(ArchivedElement(k)); ++i) {
                q[i] = next();
                // A NaN or infinite coordinate fails the decode, and the partly built path is
                // discarded.
                if (!std::isfinite(q[i].x()) || !std::isfinite(q[i].y())) {
                    coder.failWithError(QStringLiteral("a path point is not finite"));
                    return nullptr;
                }
            }
            switch (ArchivedElement(k)) {
            case kMove:
                path.moveTo(q[0]);
                break;
            case kLine:
                path.lineTo(q[0]);
                break;
            case kCurve:
                path.curveTo(q[0], q[1], q[2]);
                break;
            case kClose:
                path.closePath();
                break;
            }
        }
        return std::make_shared<ArchivedBezierPath>(std::move(path));
    }

private:
    BezierPath m_path;
};

// Edge insets are written under the generic value class name. The valueType string tells this kind
// of value apart, and decode rejects any other type.
class ArchivedEdgeInsets final : public platform::Archivable
{
public:
    explicit ArchivedEdgeInsets(const EdgeInsets &insets) : m_insets(insets) {}
    [[nodiscard]] QString archiveClassName() const override { return key(kValueClassName); }
    void encodeWithCoder(platform::KeyedArchiver &coder) const override
    {
        coder.encodeString(key(kEdgeInsetsType), key(kValueType));
        coder.encodeDouble(m_insets.top, key(kTop));
        coder.encodeDouble(m_insets.left, key(kLeft));
        coder.encodeDouble(m_insets.bottom, key(kBottom));
        coder.encodeDouble(m_insets.right, key(kRight));
    }
    [[nodiscard]] const EdgeInsets &insets() const { return m_insets; }

    static platform::ArchivablePtr decode(platform::KeyedUnarchiver &coder)
    {
        if (coder.decodeString(key(kValueType)) != key(kEdgeInsetsType)) {
            coder.failWithError(QStringLiteral("a value holds something other than edge insets"));
            return nullptr;
        }
        EdgeInsets insets;
        insets.top = coder.decodeDouble(key(kTop));
        insets.left = coder.decodeDouble(key(kLeft));
        insets.bottom = coder.decodeDouble(key(kBottom));
        insets.right = coder.decodeDouble(key(kRight));
        return std::make_shared<ArchivedEdgeInsets>(insets);
    }

private:
    EdgeInsets m_insets;
};

class ArchivedAttributedString final : public platform::Archivable
{
public:
    explicit ArchivedAttributedString(AttributedString string) : m_string(std::move(string)) {}
    [[nodiscard]] QString archiveClassName() const override { return key(kAttributedStringClassName); }
    void encodeWithCoder(platform::KeyedArchiver &coder) const override
    {
        // Parallel arrays: index i in each of the four describes run i, in text order.
        QVariantList lengths, names, sizes, alignments;
        for (const TextRun &run : m_string.runs()) {
            lengths.append(qint64(run.length));
            names.append(MRKOFontUtils::postScriptName(run.font));
            sizes.append(run.font.pointSizeF());
            alignments.append(run.alignment);
        }
        coder.encodeString(m_string.string(), key(kString));
        coder.encodeArray(lengths, key(kRunLengths));
        coder.encodeArray(names, key(kFontNames));
        coder.encodeArray(sizes, key(kFontSizes));
        coder.encodeArray(alignments, key(kAlignments));
    }
    [[nodiscard]] const AttributedString &string() const { return m_string; }

    static platform::ArchivablePtr decode(platform::KeyedUnarchiver &coder)
    {
        const QString text = coder.decodeString(key(kString));
        // Each array may only hold objects of the listed class: numbers for lengths, sizes and
        // alignments, strings for font names.
        const QStringList number = {QStringLiteral("NSNumber")};
        const QVariantList lengths = coder.decodeArrayOfObjectsOfClasses(number, key(kRunLengths));
        const QVariantList names = coder.decodeArrayOfObjectsOfClasses({QStringLiteral("NSString")}, key(kFontNames));
        const QVariantList sizes = coder.decodeArrayOfObjectsOfClasses(number, key(kFontSizes));
        const QVariantList alignments = coder.decodeArrayOfObjectsOfClasses(number, key(kAlignments));
        // One check after all four reads: if any read failed, the decode ends here without a
        // partial string.
        if (coder.hasFailed())
            return nullptr;
        // The text's length is checked before any run or font is built.
        if (text.size() > kMaxAttributedStringLength) {
            coder.failWithError(QStringLiteral("an attributed string is longer than 100000 units"));
            return nullptr;
        }
        const qsizetype count = lengths.size();
        // Every run needs an entry in all four arrays, so unequal counts cannot be paired up.
        if (names.size() != count || sizes.size() != count || alignments.size() != count) {
            coder.failWithError(QStringLiteral("an attributed string's run arrays differ in length"));
            return nullptr;
        }
        std::vector<TextRun> runs;
        for (qsizetype i = 0; i < count; ++i) {
            const double size = sizes[i].toDouble();
            // Rejects NaN, infinity, negative sizes and sizes above 4096.
            if (!std::isfinite(size) || size < 0 || size > kMaxFontSize) {
                coder.failWithError(QStringLiteral("a font size is not finite or lies outside 0...4096"));
                return nullptr;
            }
            // The font is looked up by its PostScript name at the decoded size.
            runs.push_back({lengths[i].toLongLong(), MRKOFontUtils::fontWithName(names[i].toString(), size),
                            alignments[i].toLongLong()});
        }
        AttributedString string;
        // setRuns refuses runs whose lengths do not cover the text, for instance lengths 2 and 2
        // for a text of 5 units.
        if (!string.setRuns(text, std::move(runs))) {
            coder.failWithError(QStringLiteral("an attributed string's runs do not tile its text"));
            return nullptr;
        }
        return std::make_shared<ArchivedAttributedString>(std::move(string));
    }

private:
    AttributedString m_string;
};

} // namespace

// call_once makes repeated and concurrent calls register the four classes exactly once.
void registerObjectArchiveClasses()
{
    static std::once_flag once;
    std::call_once(once, [] {
        platform::ArchiveClasses::registerClass(key(kColorClassName), {}, &ArchivedColor::decode);
        platform::ArchiveClasses::registerClass(key(kBezierPathClassName), {}, &ArchivedBezierPath::decode);
        platform::ArchiveClasses::registerClass(key(kValueClassName), {}, &ArchivedEdgeInsets::decode);
        platform::ArchiveClasses::registerClass(key(kAttributedStringClassName), {}, &ArchivedAttributedString::decode);
    });
}

// No colour is written as a null object, which decodeColor reads back as an invalid SrgbColor.
void encodeColor(platform::KeyedArchiver &coder, const SrgbColor &color, const QString &key)
{
    if (!color.isValid()) {
        coder.encodeObject(platform::ArchivablePtr(), key);
        return;
    }
    // Shared, so the archiver keeps it alive: it tells objects apart by address.
    coder.encodeObject(std::make_shared<ArchivedColor>(color), key);
}

SrgbColor decodeColor(platform::KeyedUnarchiver &coder, const QString &key)
{
    // Registering here means decoding works even when nothing registered the classes beforehand.
    registerObjectArchiveClasses();
    const auto archived = coder.decodeObjectOfClass<ArchivedColor>(QString::fromLatin1(kColorClassName), key);
    return archived ? archived->color() : SrgbColor();
}

// Every path is wrapped, including an empty one. An empty path writes two empty byte arrays and
// reads back as an empty path.
void encodeBezierPath(platform::KeyedArchiver &coder, const BezierPath &path, const QString &key)
{
    coder.encodeObject(std::make_shared<ArchivedBezierPath>(path), key);
}

std::optional<BezierPath> decodeBezierPath(platform::KeyedUnarchiver &coder, const QString &key)
{
    registerObjectArchiveClasses();
    const auto archived = coder.decodeObjectOfClass<ArchivedBezierPath>(QString::fromLatin1(kBezierPathClassName), key);
    if (!archived)
        return std::nullopt;
    return archived->path();
}

void encodeEdgeInsets(platform::KeyedArchiver &coder, const EdgeInsets &insets, const QString &key)
{
    coder.encodeObject(std::make_shared<ArchivedEdgeInsets>(insets), key);
}

std::optional<EdgeInsets> decodeEdgeInsets(platform::KeyedUnarchiver &coder, const QString &key)
{
    registerObjectArchiveClasses();
    const auto archived = coder.decodeObjectOfClass<ArchivedEdgeInsets>(QString::fromLatin1(kValueClassName), key);
    if (!archived)
        return std::nullopt;
    return archived->insets();
}

void encodeAttributedString(platform::KeyedArchiver &coder, const AttributedString &string, const QString &key)
{
    coder.encodeObject(std::make_shared<ArchivedAttributedString>(string), key);
}

// Returns nothing when the key yields no object. When a decode failed, the coder carries the
// error.
std::optional<AttributedString> decodeAttributedString(platform::KeyedUnarchiver &coder, const QString &key)
{
    registerObjectArchiveClasses();
    const auto archived =
        coder.decodeObjectOfClass<ArchivedAttributedString>(QString::fromLatin1(kAttributedStringClassName), key);
    if (!archived)
        return std::nullopt;
    return archived->string();
}

} // namespace inkora
