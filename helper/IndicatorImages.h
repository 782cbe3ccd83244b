#pragma once

#include <QImage>
#include <QSize>
#include <QString>

namespace inkora {

/// The helper's images in white on transparent at `size` points and device pixel ratio `scale`: the tool bar's tool
/// icons ("BrushMedium" ... "EllipseMedium"), its freeze-mode icons ("DissolveMedium", "DissolveOffMedium") and the
/// indicator's rounded shape ("MRKOLogoMask"), drawn with the program's other icons. An unknown name gives a null
/// image.
[[nodiscard]] QImage indicatorImage(const QString &name, QSize size, qreal scale = 1.0);

} // namespace inkora
