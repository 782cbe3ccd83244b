/*
 * Encodes a node tree as a binary property list. The tree is first flattened into a vector of
 * objects, numbered in the order they are reached. A leaf holds its whole encoding. A container
 * holds its marker and the indexes of its children, and an identical string or key is stored as a
 * single object. `write` then lays out the header, each object followed by its child references,
 * the offset table and the 32-byte trailer.
 */
#include "platform/BinaryPropertyListWriter.h"

#include "platform/PlistNodes.h"

#include <QHash>
#include <QString>

#include <cstring>
#include <limits>
#include <vector>

namespace platform {

namespace {

// Writes the value's lowest `bytes` bytes, most significant first; any higher bits are dropped.
void appendBigEndian(QByteArray &out, quint64 value, int bytes)
{
    for (int shift = (bytes - 1) * 8; shift >= 0; shift -= 8)
        out.append(char((value >> shift) & 0xFF));
}

/// Bytes needed for an unsigned value: 1, 2, 4 or 8.
int widthOf(quint64 value)
{
    if (value <= 0xFF)
        return 1;
    if (value <= 0xFFFF)
        return 2;
    if (value <= 0xFFFFFFFFull)
        return 4;
    return 8;
}

int log2OfWidth(int width)
{
    return width == 1 ? 0 : width == 2 ? 1 : width == 4 ? 2 : 3;
}

/// A marker with its count: in its low four bits, or 0xF and an integer object after it.
void appendMarker(QByteArray &out, int type, quint64 count)
{
    // Counts from 0 to 14 fit in the marker's low nibble. For example, an array of 20 items (type
    // 0xA) becomes 0xAF, then an integer marker 0x10 and the byte 0x14.
    if (count < 15) {
        out.append(char(type << 4 | int(count)));
        return;
    }
    out.append(char(type << 4 | 0xF));
    const int width = widthOf(count);
    // The integer marker's low bits hold the log2 of the width, so a count of 300 is written as
    // 0x11 followed by two bytes.
    out.append(char(0x10 | log2OfWidth(width)));
    appendBigEndian(out, count, width);
}

void appendDouble(QByteArray &out, double value)
{
    quint64 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    appendBigEndian(out, bits, 8);
}

/// A string as ASCII when it is, otherwise as UTF-16 big-endian.
QByteArray encodedString(const QByteArray &utf8)
{
    QByteArray out;
    bool ascii = true;
    // A single byte of 0x80 or above means the text is not ASCII, and the whole string falls back
    // to UTF-16.
    for (qsizetype i = 0; i < utf8.size() && ascii; ++i)
        ascii = static_cast<unsigned char>(utf8[i]) < 0x80;
    if (ascii) {
        appendMarker(out, 0x5, quint64(utf8.size()));
        out.append(utf8);
        return out;
    }
    const QString text = QString::fromUtf8(utf8);
    // The count is in UTF-16 code units, so a character outside the basic plane counts as two.
    appendMarker(out, 0x6, quint64(text.size()));
    for (const QChar unit : text)
        appendBigEndian(out, unit.unicode(), 2);
    return out;
}

// An object's index in `m_objects` is its reference number in the output.
class Flattener
{
public:
    struct Object
    {
        QByteArray head;               // a leaf's whole encoding, or a container's marker and count
        std::vector<quint64> children; // a dictionary's keys, then its values
    };

    quint64 add(plist_t node)
    {
        switch (plist_get_node_type(node)) {
        case PLIST_BOOLEAN: {
            uint8_t b = 0;
            plist_get_bool_val(node, &b);
            return leaf(QByteArray(1, b ? '\x09' : '\x08'));
        }
        case PLIST_UINT: {
            uint64_t u = 0;
            plist_get_uint_val(node, &u);
            // Negative values (two's complement above the signed range) take eight bytes, read back as signed.
            const int width = u > quint64(std::numeric_limits<qint64>::max()) ? 8 : widthOf(u);
            QByteArray out(1, char(0x10 | log2OfWidth(width)));
            appendBigEndian(out, u, width);
            return leaf(out);
        }
        case PLIST_REAL: {
            double d = 0;
            plist_get_real_val(node, &d);
            QByteArray out(1, '\x23');
            appendDouble(out, d);
            return leaf(out);
        }
        case PLIST_DATE: {
            QByteArray out(1, '\x33');
            appendDouble(out, plistnodes::dateSeconds(node));
            return leaf(out);
        }
        case PLIST_DATA: {
            uint64_t length = 0;
            const char *bytes = plist_get_data_ptr(node, &length);
            QByteArray out;
            appendMarker(out, 0x4, bytes ? length : 0);
            if (bytes)
                out.append(bytes, qsizetype(length));
            return leaf(out);
        }
        case PLIST_UID: {
            uint64_t uid = 0;
            plist_get_uid_val(node, &uid);
            const int width = widthOf(uid);
            // A UID marker holds the width minus one, not its log2, so a four-byte UID starts with
            // 0x83.
            QByteArray out(1, char(0x80 | (width - 1)));
            appendBigEndian(out, uid, width);
            return leaf(out);
        }
        case PLIST_KEY:
        case PLIST_STRING:
            return string(plistnodes::stringBytes(node));
        case PLIST_ARRAY: {
            // The container takes its index before its children are added, so a root container is
            // object 0. The slot is reached again by index because adding children can reallocate
            // the vector.
            const quint64 index = reserve();
            std::vector<quint64> children;
            children.reserve(plist_array_get_size(node));
            plistnodes::forEachArrayItem(node, [&](plist_t child) {
                children.push_back(add(child));
                return true;
            });
            appendMarker(m_objects[index].head, 0xA, children.size());
            m_objects[index].children = std::move(children);
            return index;
        }
        case PLIST_DICT: {
            const quint64 index = reserve();
            std::vector<quint64> keys;
            std::vector<quint64> values;
            plistnodes::forEachDictionaryEntry(node, [&](const QByteArray &key, plist_t item) {
                // Each key goes through `string`, so a key repeated across dictionaries becomes
                // one shared object.
                keys.push_back(string(key));
                values.push_back(add(item));
                return true;
            });
            appendMarker(m_objects[index].head, 0xD, keys.size());
            // The format stores all key references first and then all value references, in
            // matching order.
            keys.insert(keys.end(), values.begin(), values.end());
            m_objects[index].children = std::move(keys);
            return index;
        }
        case PLIST_NONE:
        default:
            return leaf(QByteArray(1, '\x00')); // the null object; toNode makes none
        }
    }

    QByteArray write(quint64 top) const
    {
        const quint64 count = m_objects.size();
        // References must be able to reach the highest index, `count - 1`; with 256 objects, one
        // byte still suffices.
        const int refSize = widthOf(count - 1);
        QByteArray out("bplist00");
        std::vector<quint64> offsets;
        offsets.reserve(count);
        for (const Object &object : m_objects) {
            offsets.push_back(quint64(out.size()));
            out += object.head;
            for (const quint64 child : object.children)
                appendBigEndian(out, child, refSize);
        }
        // The offset table starts after every object, so its own position bounds every offset and
        // sets the offset width.
        const quint64 table = quint64(out.size());
        const int offsetSize = widthOf(table);
        out.reserve(out.size() + qsizetype(count) * offsetSize + 32);
        for (const quint64 offset : offsets)
            appendBigEndian(out, offset, offsetSize);
        // Trailer: six unused bytes, the offset width, the reference width, then the object count,
        // the top object's index and the table's position, each as eight bytes.
        out.append(QByteArray(6, '\0'));
        out.append(char(offsetSize));
        out.append(char(refSize));
        appendBigEndian(out, count, 8);
        appendBigEndian(out, top, 8);
        appendBigEndian(out, table, 8);
        return out;
    }

private:
    quint64 reserve()
    {
        m_objects.push_back({});
        return m_objects.size() - 1;
    }

    quint64 leaf(QByteArray encoding)
    {
        m_objects.push_back({std::move(encoding), {}});
        return m_objects.size() - 1;
    }

    quint64 string(const QByteArray &utf8)
    {
        // Identical UTF-8 bytes return the index of the existing object instead of encoding the
        // string again.
        const auto it = m_strings.constFind(utf8);
        if (it != m_strings.cend())
            return *it;
        const quint64 index = leaf(encodedString(utf8));
        m_strings.insert(utf8, index);
        return index;
    }

    std::vector<Object> m_objects;
    QHash<QByteArray, quint64> m_strings;
};

} // namespace

QByteArray writeBinaryPropertyList(plist_t root)
{
    Flattener flattener;
    const quint64 top = flattener.add(root);
    return flattener.write(top);
}

} // namespace platform
