#pragma once

#include <QByteArray>

#include <plist/plist.h>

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

} // namespace platform::plistnodes
