#pragma once

#include <QColor>

#include <memory>

class KQShortCut;

namespace inkora {

/// The recorder field's fixed colours, and whether a shortcut has a key.
namespace shortcutfield {

/// The text of a field with no key, and a warning flash.
[[nodiscard]] QColor warningOrange();
/// The text of a pressed field, and a drag's source outline.
[[nodiscard]] QColor pressedBlue();
/// Neither null nor "not assigned".
[[nodiscard]] bool hasKey(const std::shared_ptr<KQShortCut> &shortCut);

} // namespace shortcutfield
} // namespace inkora
