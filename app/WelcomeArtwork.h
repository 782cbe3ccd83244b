#pragma once

#include <QImage>
#include <QString>

namespace inkora {

/// The welcome window's pictures, drawn for this program: "MRKOFirst", "MRKOSecond", "MRKOThird", "MRKOFourth" and
/// "MRKOOneSlides", 460 × 260 points at two pixels a point. A null image with one log line for any other name.
[[nodiscard]] QImage welcomeArtwork(const QString &name);

} // namespace inkora
