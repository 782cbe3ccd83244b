#pragma once

#include <QString>

namespace inkora {

/// Moves what lies at `path` to a new name beside it ("….damaged-<time>"), never over anything, with one log line
/// from `who` that goes on from the path with `why` ("is damaged"). Where it went; empty when it stays where it is.
QString setAside(const QString &who, const QString &path, const QString &why);

} // namespace inkora
