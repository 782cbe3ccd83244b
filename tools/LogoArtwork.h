#pragma once

#include <QImage>
#include <QSizeF>
#include <QString>

namespace inkora {

/// The animated logo's pictures, drawn for this program at two pixels a point: the two logo pictures
/// ("MRKOLogo", "MRKOLogoAlternate", of the logo view's size) and the element pictures "Element001" to
/// "Element004" and "Element006" (50 × 50 points). A null image with one log line for any other name.
[[nodiscard]] QImage logoArtwork(const QString &name, const QSizeF &viewSize = QSizeF(430, 500));

} // namespace inkora
