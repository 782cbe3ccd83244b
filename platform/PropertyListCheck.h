#pragma once

#include "platform/PropertyList.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace platform {

/// Checks a binary property list's structure without building it: header, trailer and offsets inside the data,
/// no cycles, nesting and value count (shared objects counted at every use) within the limits.
/// Empty when it passes, otherwise the reason.
[[nodiscard]] QString checkBinaryPropertyList(const QByteArray &data, const PropertyListLimits &limits);

/// The keys of the dictionary at the top of a binary property list that passed `checkBinaryPropertyList`, read
/// without building any value; none when the top object is no dictionary.
[[nodiscard]] std::optional<QStringList> binaryTopLevelKeys(const QByteArray &data);

struct PropertyListTopLevelKeys
{
    std::optional<QStringList> keys; // none when the top is no dictionary or on failure
    PropertyListFormat format = PropertyListFormat::Binary;
    QString error; // why PropertyList::parse would fail
};
/// The keys of the dictionary at the top of a property list in any format. A binary list's values are never built,
/// so asking whether a key is there costs a fraction of a parse; its structure is checked as parse checks it, but a
/// value the format library would still refuse goes unnoticed.
[[nodiscard]] PropertyListTopLevelKeys propertyListTopLevelKeys(const QByteArray &data,
                                                                const PropertyListLimits &limits = {});

/// Checks the element nesting and count of an XML property list before the XML parser sees it.
[[nodiscard]] QString checkXmlPropertyList(const QByteArray &data, const PropertyListLimits &limits);

} // namespace platform
