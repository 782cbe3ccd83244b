/*
 * Converts between QVariant trees and property lists through libplist. parse picks the format from
 * the first bytes: binary for a "bplist" head, XML for leading markup, and plain text otherwise,
 * which its own parser reads. Binary and XML data are checked against the limits before libplist
 * reads them, and fromNode then turns the node tree into QVariants. Writing goes through toNode,
 * which builds a libplist tree held by PlistPtr and stops at the first value it cannot write, with
 * a reason. normalized maps a value to the kinds toNode accepts, or to an invalid QVariant when
 * any part of it cannot be written.
 */
#include "platform/PropertyList.h"

#include "platform/BinaryPropertyListWriter.h"
#include "platform/PlainTextPropertyList.h"
#include "platform/PlatformLog.h"
#include "platform/PlistNodes.h"
#include "platform/PropertyListCheck.h"

#include <QDateTime>
#include <QStringList>
#include <QVariantHash>
#include <QVariantList>
#include <QVariantMap>

#include <plist/plist.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace platform {

namespace {

// Used as the deleter of every node this code owns, so each early return frees a partly built
// tree, children included.
struct PlistFree
{
    void operator()(void *node) const { plist_free(static_cast<plist_t>(node)); }
};
using PlistPtr = std::unique_ptr<void, PlistFree>;

// Releases the text that plist_to_xml allocates.
struct XmlFree
{
    void operator()(char *bytes) const { plist_to_xml_free(bytes); }
};
constexpr qint64 kEpoch2001 = 978307200; // seconds from 1970-01-01 to 2001-01-01, the property-list epoch
// The root counts as depth 0, so a value at depth 513 fails.
constexpr int kWriteDepth = 512;         // nesting of values we write; deeper is a programming error

bool isIntegerType(int type)
{
    // The char types count too, so a QVariant holding a char is written as an integer.
    switch (type) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

/// Seconds and microseconds since 2001, as the date writer takes them; false outside its 32-bit range.
bool splitDate(const QDateTime &date, qint32 *seconds, qint32 *micros)
{
    if (!date.isValid())
        return false;
    const qint64 msecs = date.toMSecsSinceEpoch() - kEpoch2001 * 1000;
    // Rounds toward negative infinity so that the microseconds never come out negative: msecs =
    // -1500 gives whole = -2 and micros = (-1500 + 2000) * 1000 = 500000.
    const qint64 whole = msecs >= 0 ? msecs / 1000 : -((-msecs + 999) / 1000);
    if (whole < std::numeric_limits<qint32>::min() || whole > std::numeric_limits<qint32>::max())
        return false;
    *seconds = qint32(whole);
    *micros = qint32((msecs - whole * 1000) * 1000);
    return true;
}

bool isWritableDate(const QDateTime &date)
{
    qint32 seconds = 0;
    qint32 micros = 0;
    return splitDate(date, &seconds, &micros);
}

} // namespace

void PropertyListOrderedMap::insert(const QString &key, const QVariant &value)
{
    // A linear search keeps the insertion order, and a key that is already there keeps its place
    // and only takes the new value.
    for (auto &entry : entries) {
        if (entry.first == key) {
            entry.second = value;
            return;
        }
    }
    entries.append({key, value});
}

namespace {

QVariant normalize(const QVariant &value, int depth)
{
    if (depth > kWriteDepth)
        return {};
    const int type = value.typeId();
    // Written as signed 64 bits, so an unsigned value above the qint64 maximum (2^63, say) has no
    // normal form.
    if (type == QMetaType::ULongLong || type == QMetaType::ULong) {
        const qulonglong u = value.toULongLong();
        if (u > qulonglong(std::numeric_limits<qint64>::max()))
            return {};
        return QVariant(qint64(u));
    }
    if (isIntegerType(type))
        return QVariant(value.toLongLong());
    switch (type) {
    case QMetaType::Bool:
    case QMetaType::Double:
    case QMetaType::QByteArray:
        return value;
    case QMetaType::QString:
        // Refused for the same reason toNode refuses it: the UTF-8 C string it is handed would end
        // at the NUL.
        return value.toString().contains(QChar(0)) ? QVariant() : value;
    case QMetaType::Float:
        return QVariant(static_cast<double>(value.toFloat()));
    case QMetaType::QDateTime:
        // Converted to UTC, which is the form fromNode reads dates back in.
        return isWritableDate(value.toDateTime()) ? QVariant(value.toDateTime().toUTC()) : QVariant();
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        QVariantList list;
        const QVariantList source = value.toList();
        list.reserve(source.size());
        for (const QVariant &item : source) {
            QVariant normal = normalize(item, depth + 1);
            // One item that cannot be written makes the whole list invalid, and with it every
            // container above it.
            if (!normal.isValid())
                return {};
            list.append(std::move(normal));
        }
        return list;
    }
    case QMetaType::QVariantMap:
    // A hash comes out as a QVariantMap, so its entries are ordered by key.
    case QMetaType::QVariantHash: {
        QVariantMap map;
        const QVariantMap source = value.toMap();
        for (auto it = source.cbegin(); it != source.cend(); ++it) {
            QVariant normal = normalize(it.value(), depth + 1);
            if (!normal.isValid())
                return {};
            map.insert(it.key(), std::move(normal));
        }
        return map;
    }
    default:
        // A UID is kept as it is, since toNode writes it directly.
        if (type == qMetaTypeId<PropertyListUid>())
            return value;
        if (type == qMetaTypeId<PropertyListOrderedMap>()) {
            PropertyListOrderedMap map;
            for (const auto &[key, item] : value.value<PropertyListOrderedMap>().entries) {
                QVariant normal = normalize(item, depth + 1);
                if (!normal.isValid())
                    return {};
                map.entries.append({key, std::move(normal)});
            }
            return QVariant::fromValue(map);
        }
        // Any other type, an invalid QVariant included, has no normal form.
        return {};
    }
}

/// Builds a libplist node; on failure sets `error` and returns null.
PlistPtr toNode(const QVariant &value, int depth, QString *error)
{
    if (depth > kWriteDepth) {
        *error = QStringLiteral("values nested deeper than %1").arg(kWriteDepth);
        return nullptr;
    }
    const int type = value.typeId();
    if (isIntegerType(type)) {
        // Goes through normalize only to apply the unsigned range check and to widen every integer
        // type to qint64.
        const QVariant normal = normalize(value, depth);
        if (!normal.isValid()) {
            *error = QStringLiteral("integer %1 out of range").arg(value.toString());
            return nullptr;
        }
        // libplist keeps integers as 64 bits; a negative value is its two's complement.
        return PlistPtr(plist_new_uint(static_cast<quint64>(normal.toLongLong())));
    }
    switch (type) {
    case QMetaType::Bool:
        return PlistPtr(plist_new_bool(value.toBool() ? 1 : 0));
    case QMetaType::Double:
    case QMetaType::Float:
        // normalize widens a float to double; a double comes back as it is.
        return PlistPtr(plist_new_real(normalize(value, depth).toDouble()));
    case QMetaType::QString: {
        const QString text = value.toString();
        if (text.contains(QChar(0))) {
            *error = QStringLiteral("string holds a NUL character");
            return nullptr;
        }
        // Checked before the conversion, because the C string handed to libplist would silently
        // end at a NUL.
        return PlistPtr(plist_new_string(text.toUtf8().constData()));
    }
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        return PlistPtr(plist_new_data(bytes.constData(), quint64(bytes.size())));
    }
    case QMetaType::QDateTime: {
        const QDateTime date = value.toDateTime();
        qint32 seconds = 0;
        qint32 micros = 0;
        if (!splitDate(date, &seconds, &micros)) {
            *error = QStringLiteral("date %1 outside the writable range").arg(date.toString(Qt::ISODate));
            return nullptr;
        }
        return PlistPtr(plist_new_date(seconds, micros));
    }
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        PlistPtr array(plist_new_array());
        const QVariantList list = value.toList();
        for (const QVariant &item : list) {
            PlistPtr child = toNode(item, depth + 1, error);
            if (!child)
                return nullptr;
            // The child is released only once the array takes it. On a later failure, the array's
            // deleter frees every child appended so far.
            plist_array_append_item(array.get(), child.release()); // the array owns it now
        }
        return array;
    }
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash: {
        PlistPtr dict(plist_new_dict());
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            if (it.key().contains(QChar(0))) {
                *error = QStringLiteral("dictionary key holds a NUL character");
                return nullptr;
            }
            PlistPtr child = toNode(it.value(), depth + 1, error);
            if (!child)
                return nullptr;
            // The key goes to libplist as a C string, which is why it was checked for NUL above.
            plist_dict_set_item(dict.get(), it.key().toUtf8().constData(), child.release());
        }
        return dict;
    }
    default:
        if (type == qMetaTypeId<PropertyListUid>())
            return PlistPtr(plist_new_uid(value.value<PropertyListUid>().value));
        if (type == qMetaTypeId<PropertyListOrderedMap>()) {
            PlistPtr dict(plist_new_dict());
            for (const auto &[key, item] : value.value<PropertyListOrderedMap>().entries) {
                if (key.contains(QChar(0))) {
                    *error = QStringLiteral("dictionary key holds a NUL character");
                    return nullptr;
                }
                PlistPtr child = toNode(item, depth + 1, error);
                if (!child)
                    return nullptr;
                // Entries are set in their stored order, unlike a QVariantMap, which is walked in
                // key order.
                plist_dict_set_item(dict.get(), key.toUtf8().constData(), child.release());
            }
            return dict;
        }
        *error = QStringLiteral("a value of type %1 has no property-list kind")
                     .arg(QString::fromLatin1(value.isValid() ? value.typeName() : "(none)"));
        return nullptr;
    }
}

/// XML has no element for UIDs: they are written as a dictionary holding the single integer "CF$UID".
bool isXmlUid(plist_t node)
{
    // Any one-entry dictionary whose single key is "CF$UID" and whose value is an integer reads
    // back as a UID, in either format.
    if (plist_dict_get_size(node) != 1)
        return false;
    const plist_t value = plist_dict_get_item(node, "CF$UID");
    return value && plist_get_node_type(value) == PLIST_UINT;
}

QVariant fromNode(plist_t node, int depth, const PropertyListLimits &limits, QString *error)
{
    // The depth comes from the caller's limits, not from kWriteDepth, so reading can be held
    // tighter than writing.
    if (depth > limits.maxDepth) {
        *error = QStringLiteral("nested deeper than %1").arg(limits.maxDepth);
        return {};
    }
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t b = 0;
        plist_get_bool_val(node, &b);
        return QVariant(b != 0);
    }
    case PLIST_UINT: {
        uint64_t u = 0;
        plist_get_uint_val(node, &u);
        // Taken as signed, which mirrors toNode: -1 is written as 2^64-1 and read back as -1.
        return QVariant(static_cast<qint64>(u));
    }
    case PLIST_REAL: {
        double d = 0;
        plist_get_real_val(node, &d);
        return QVariant(d);
    }
    case PLIST_KEY:
    case PLIST_STRING:
        return QString::fromUtf8(plistnodes::stringBytes(node));
    case PLIST_DATA: {
        uint64_t length = 0;
        const char *bytes = plist_get_data_ptr(node, &length);
        // A null data pointer gives an empty QByteArray.
        return QByteArray(bytes ? bytes : "", bytes ? qsizetype(length) : 0);
    }
    case PLIST_DATE: {
        // To the nearest millisecond, the finest a QDateTime keeps; beyond what the writer can write (and for a
        // value that is no number) the nearest date it can, so that what is read can be written back.
        const double seconds = plistnodes::dateSeconds(node);
        // For example, 1.5 seconds gives 978307200000 + 1500 ms. A NaN becomes the lowest writable
        // second, and values outside the range are clamped to its ends.
        const double writable = std::isnan(seconds) ? double(std::numeric_limits<qint32>::min())
                                                    : std::clamp(seconds, double(std::numeric_limits<qint32>::min()),
                                                                 double(std::numeric_limits<qint32>::max()));
        const qint64 msecs = kEpoch2001 * 1000 + std::llround(writable * 1000.0);
        return QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC);
    }
    case PLIST_UID: {
        uint64_t uid = 0;
        plist_get_uid_val(node, &uid);
        return QVariant::fromValue(PropertyListUid{uid});
    }
    case PLIST_ARRAY: {
        QVariantList list;
        list.reserve(plist_array_get_size(node));
        const bool whole = plistnodes::forEachArrayItem(node, [&](plist_t child) {
            QVariant item = fromNode(child, depth + 1, limits, error);
            if (!item.isValid())
                return false;
            list.append(std::move(item));
            return true;
        });
        // When a child fails, it has already set `error`, so only the invalid result is passed up.
        return whole ? QVariant(list) : QVariant();
    }
    case PLIST_DICT: {
        // The UID check comes before the general case, so such a dictionary never becomes a
        // QVariantMap.
        if (isXmlUid(node)) {
            uint64_t uid = 0;
            plist_get_uint_val(plist_dict_get_item(node, "CF$UID"), &uid);
            return QVariant::fromValue(PropertyListUid{uid});
        }
        QVariantMap map;
        const bool whole = plistnodes::forEachDictionaryEntry(node, [&](const QByteArray &key, plist_t item) {
            QVariant value = fromNode(item, depth + 1, limits, error);
            if (!value.isValid())
                return false;
            map.insert(QString::fromUtf8(key), std::move(value));
            return true;
        });
        return whole ? QVariant(map) : QVariant();
    }
    case PLIST_NONE:
    default:
        *error = QStringLiteral("value of unknown kind");
        return {};
    }
}

bool looksLikeXml(const QByteArray &data)
{
    // Skips an optional three-byte prefix and any whitespace, then looks only at the next six
    // bytes.
    qsizetype i = data.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (i < data.size() && (data.at(i) == ' ' || data.at(i) == '\t' || data.at(i) == '\r' || data.at(i) == '\n'))
        ++i;
    const QByteArray head = data.mid(i, 6);
    // "<!" admits a document that opens with a declaration or a comment before its root element.
    return head.startsWith("<?xml") || head.startsWith("<!") || head.startsWith("<plist");
}

} // namespace

PropertyList::Parsed PropertyList::parse(const QByteArray &data, const PropertyListLimits &limits)
{
    Parsed result;
    if (data.isEmpty()) {
        result.error = QStringLiteral("empty data");
        return result;
    }
    // The size is checked before any parser sees the data.
    if (data.size() > limits.maxBytes) {
        result.error = QStringLiteral("%1 bytes exceed the limit of %2").arg(data.size()).arg(limits.maxBytes);
        return result;
    }
    plist_t raw = nullptr;
    if (data.startsWith("bplist")) {
        result.format = PropertyListFormat::Binary;
        // The checks run first, so libplist only ever reads data within the limits.
        result.error = checkBinaryPropertyList(data, limits);
        if (!result.error.isEmpty())
            return result;
        // When libplist fails it leaves `raw` null; the check below turns that into an error.
        plist_from_bin(data.constData(), uint32_t(data.size()), &raw);
    } else if (looksLikeXml(data)) {
        result.format = PropertyListFormat::Xml;
        result.error = checkXmlPropertyList(data, limits);
        if (!result.error.isEmpty())
            return result;
        plist_from_xml(data.constData(), uint32_t(data.size()), &raw);
    } else {
        result.format = PropertyListFormat::PlainText;
        // The plain-text parser sets its own error and needs no libplist tree, so it returns here.
        result.value = parsePlainTextPropertyList(data, limits, &result.error);
        return result;
    }
    const PlistPtr root(raw);
    if (!root) {
        result.error = result.format == PropertyListFormat::Binary ? QStringLiteral("malformed binary property list")
                                                                   : QStringLiteral("malformed XML property list");
        return result;
    }
    result.value = fromNode(root.get(), 0, limits, &result.error);
    // Makes sure an invalid value always comes with a reason.
    if (!result.value.isValid() && result.error.isEmpty())
        result.error = QStringLiteral("no value");
    return result;
}

PropertyListTopLevelKeys propertyListTopLevelKeys(const QByteArray &data, const PropertyListLimits &limits)
{
    PropertyListTopLevelKeys result;
    // Only binary data within the size limit takes the fast path that reads just the top-level
    // keys. All other data is parsed in full, and keys are returned only when the root is a
    // dictionary; they come in key order.
    if (!data.startsWith("bplist") || data.size() > limits.maxBytes) {
        const PropertyList::Parsed parsed = PropertyList::parse(data, limits);
        result.format = parsed.format;
        result.error = parsed.error;
        if (parsed.value.typeId() == QMetaType::QVariantMap)
            result.keys = parsed.value.toMap().keys();
        return result;
    }
    // The checks run before binaryTopLevelKeys reads the data, just as parse does.
    result.error = checkBinaryPropertyList(data, limits);
    if (result.error.isEmpty())
        result.keys = binaryTopLevelKeys(data);
    return result;
}

QVariant PropertyList::fromData(const QByteArray &data, const PropertyListLimits &limits)
{
    Parsed parsed = parse(data, limits);
    // Any failure, limits included, gives an invalid QVariant and one warning.
    if (!parsed.value.isValid()) {
        qCWarning(lcPlatform).noquote() << QStringLiteral("PropertyList::fromData: %1; nothing read").arg(parsed.error);
        return {};
    }
    return std::move(parsed.value);
}

std::optional<QByteArray> PropertyList::toBinary(const QVariant &value)
{
    QString error;
    const PlistPtr root = toNode(value, 0, &error);
    if (!root) {
        qCWarning(lcPlatform).noquote() << QStringLiteral("PropertyList::toBinary: %1; nothing written").arg(error);
        return std::nullopt;
    }
    // Binary output goes through this code's own writer rather than libplist's.
    return writeBinaryPropertyList(root.get());
}

std::optional<QByteArray> PropertyList::toXml(const QVariant &value)
{
    QString error;
    const PlistPtr root = toNode(value, 0, &error);
    if (!root) {
        qCWarning(lcPlatform).noquote() << QStringLiteral("PropertyList::toXml: %1; nothing written").arg(error);
        return std::nullopt;
    }
    char *raw = nullptr;
    uint32_t length = 0;
    // On failure the writer leaves `raw` null, which the check below catches.
    plist_to_xml(root.get(), &raw, &length);
    const std::unique_ptr<char, XmlFree> bytes(raw);
    if (!bytes) {
        qCWarning(lcPlatform) << "PropertyList::toXml: the writer failed; nothing written";
        return std::nullopt;
    }
    return QByteArray(bytes.get(), qsizetype(length));
}

QVariant PropertyList::normalized(const QVariant &value)
{
    // Depth starts at 0, so the nesting limit is the same one toNode applies.
    return normalize(value, 0);
}

} // namespace platform
