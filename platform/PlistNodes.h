#pragma once

#include <QByteArray>

#include <plist/plist.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace platform::plistnodes {

struct MallocFree
{
    void operator()(void *p) const { std::free(p); }
};

/// Calls `visit(item)` for each item of an array node in turn, until it returns false; false then. Asking for an
/// item by index would walk the array from its start each time.
template <class Visit> bool forEachArrayItem(plist_t array, Visit &&visit)
{
    plist_array_iter iter = nullptr;
    plist_array_new_iter(array, &iter);
    const std::unique_ptr<void, MallocFree> owner(iter);
    while (true) {
        plist_t item = nullptr;
        plist_array_next_item(array, iter, &item);
        if (!item)
            return true;
        if (!visit(item))
            return false;
    }
}

/// Calls `visit(key, item)` for each entry of a dictionary node in its order, until it returns false; false then.
template <class Visit> bool forEachDictionaryEntry(plist_t dictionary, Visit &&visit)
{
    plist_dict_iter iter = nullptr;
    plist_dict_new_iter(dictionary, &iter);
    const std::unique_ptr<void, MallocFree> owner(iter);
    while (true) {
        char *rawKey = nullptr;
        plist_t item = nullptr;
        plist_dict_next_item(dictionary, iter, &rawKey, &item);
        const std::unique_ptr<char, MallocFree> key(rawKey);
        if (!item)
            return true;
        if (!visit(QByteArray(rawKey ? rawKey : ""), item))
            return false;
    }
}

/// The UTF-8 bytes of a string or key node.
inline QByteArray stringBytes(plist_t node)
{
    uint64_t length = 0;
    if (const char *text = plist_get_string_ptr(node, &length))
        return QByteArray(text, qsizetype(length));
    // Keys carry no buffer pointer in this libplist; copy them out instead.
    char *copy = nullptr;
    plist_get_key_val(node, &copy);
    const std::unique_ptr<char, MallocFree> owner(copy);
    return QByteArray(copy ? copy : "");
}

/// Seconds since 2001-01-01 that a date node holds, exactly. The library's own getter splits them toward zero into
/// whole seconds and the fraction's size: a date before 2001 with a fraction comes out up to a second late, within
/// the second before 2001 its sign is lost, and the fraction can lose a microsecond. The library's binary writer
/// keeps the value whole, so it is read from there.
inline double dateSeconds(plist_t node)
{
    char *raw = nullptr;
    uint32_t length = 0;
    plist_to_bin(node, &raw, &length);
    const std::unique_ptr<char, void (*)(char *)> bytes(raw, [](char *b) { plist_to_bin_free(b); });
    // "bplist00", then the one object: the date's marker and a big-endian double.
    if (bytes && length >= 17 && static_cast<unsigned char>(raw[8]) == 0x33) {
        quint64 bits = 0;
        for (int i = 9; i < 17; ++i)
            bits = (bits << 8) | static_cast<unsigned char>(raw[i]);
        double seconds = 0;
        std::memcpy(&seconds, &bits, sizeof seconds);
        return seconds;
    }
    int32_t seconds = 0;
    int32_t micros = 0;
    plist_get_date_val(node, &seconds, &micros);
    return std::copysign(std::abs(double(seconds)) + double(micros) / 1e6, double(seconds));
}

} // namespace platform::plistnodes
