#pragma once

#include <QtGlobal>

#include <set>

namespace inkora {

/// Item indexes of the browser's one section, ascending.
using ItemIndexes = std::set<qint64>;

} // namespace inkora
