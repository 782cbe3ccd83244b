#pragma once

#include <QByteArray>

#include <plist/plist.h>

namespace platform {

/// Writes a node tree of the format library as a binary property list, in time and memory proportional to its size
/// (the library's own writer slows down with the square of the count of values). Strings and keys are stored once;
/// dictionaries keep their keys in the tree's order.
[[nodiscard]] QByteArray writeBinaryPropertyList(plist_t root);

} // namespace platform
