#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <QStringList>

namespace inkora {

/// The status item's pictures by name ("MRKOStatusBar", "MRKOStatusBarActive", "MRKOStatusBarInactivePin",
/// "MRKOStatusBarActivePin", "MRKOStatusBarAir", "MRKOStatusBarAirActive", and the dots "MRKOStatusBarActiveGreen",
/// "MRKOStatusBarAirActiveGreen"): 26 x 22 points at twice the density, the marks light in a dark outline, which
/// reads on light and dark panels alike. A dot lies in the same rectangle as the marks so that it falls over them.
/// Null with one log line for any other name.
[[nodiscard]] QImage statusBarImage(const QString &name);
/// The same with the marks in another ink, for a picture of them on a dark surface.
[[nodiscard]] QImage statusBarImage(const QString &name, const QColor &ink);
/// The marks' names, one per state of the status item in the order hidden, shown, ghost mode, ghost mode while
/// shown, remote connected, remote connected while shown.
[[nodiscard]] const QStringList &statusBarMarkNames();

} // namespace inkora
