#pragma once

#include <QString>

class QWidget;

namespace inkora {

/// Writes the whole container, also what its scroll view hides, as one PDF page of its size in points: an opaque
/// grey of 0.13 (dark) or 0.95 (light), then the container's drawing. The file is replaced whole or not at all; when
/// it cannot be written, false with one log line (`operation` names the caller in it) and the user is told.
bool writePanePdf(QWidget &container, const QString &path, bool dark, const char *operation);

} // namespace inkora
