#pragma once

#include <QImage>
#include <QString>

namespace inkora {

/// The status item's pictures by name ("MRKOStatusBar", "MRKOStatusBarActive", "MRKOStatusBarInactivePin",
/// "MRKOStatusBarActivePin", "MRKOStatusBarAir", "MRKOStatusBarAirActive", and the dots "MRKOStatusBarActiveGreen",
/// "MRKOStatusBarAirActiveGreen"): 26 x 22 points at twice the density, the marks in the ink colour. A dot lies in
/// the same rectangle as the marks so that it falls over them. Null with one log line for any other name.
[[nodiscard]] QImage statusBarImage(const QString &name);

} // namespace inkora
