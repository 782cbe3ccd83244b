#pragma once

#include <QtGlobal>

#include <functional>
#include <utility>
#include <vector>

namespace platform {

/// Pairs of key code and X11 keycode; 0 for a key code that no key of the keymap has.
using KeyPlacement = std::vector<std::pair<quint16, quint32>>;
/// The symbol a layout types on an X11 keycode at a shift level (0 plain, 1 shifted), as a code point; 0 for none.
using LayoutSymbol = std::function<char32_t(quint32 x11KeyCode, int level)>;

/// Where each key code of the main block goes in a layout: on the key that types its US symbol (letters first, then
/// digits, plain or shifted, then punctuation); a key code whose symbol the layout lacks keeps its own position when
/// that is free, else takes a key that is left. Every key of the block gets exactly one key code.
[[nodiscard]] KeyPlacement placeKeysBySymbol(const LayoutSymbol &symbol);
/// The placement that keyCodeFromX11 and x11KeyCodeFromKeyCode follow from now on, so that a key code names the key
/// that types its US symbol or its keysym (KeySyms.h); the block's keys only change places among themselves, and keys
/// that it leaves out keep their evdev positions where no placed key took them. Main thread.
void setKeyPlacement(const KeyPlacement &placement);

} // namespace platform
