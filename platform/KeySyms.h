#pragma once

#include "platform/KeyPlacement.h"

#include <QtGlobal>

#include <functional>
#include <vector>

namespace platform {

/// The keysym that a key code outside the main block types (Right, F5, Escape, KP_Enter): what a key typed for it
/// must produce. 0 for a key code of the block, whose symbol is the layout's, and for keys known only by position.
[[nodiscard]] quint32 keysymOfKeyCode(quint16 keyCode);

/// The keysyms an X11 keycode types at its plain and shifted levels in the layout in use; empty for none.
using KeySymbolsOf = std::function<std::vector<quint32>(quint32 x11KeyCode)>;
/// The X11 keycode of the key that the keymap names so ("RGHT", "FK13", aliases too); 0 when it has none.
using KeyNamed = std::function<quint32(const char *name)>;

/// Where the key codes outside the main block lie in a keymap, whatever its keycodes are: each on the key that types
/// its keysym (the key of its usual name when that one does, else the lowest), and 0, no key, when none does. Key codes
/// known only by position (F13-F20, the Japanese and Korean keys) go to the key of their name. No key is given twice,
/// nor one of `block`. X11 keycodes run from `minX11KeyCode` to `maxX11KeyCode`.
[[nodiscard]] KeyPlacement placeOtherKeys(const KeySymbolsOf &symbols, const KeyNamed &named, const KeyPlacement &block,
                                          quint32 minX11KeyCode, quint32 maxX11KeyCode);

} // namespace platform
