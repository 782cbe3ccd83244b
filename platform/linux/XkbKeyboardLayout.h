#pragma once

#include "platform/KeyPlacement.h"
#include "platform/KeyboardLayout.h"

#include <memory>

struct xcb_connection_t;

namespace platform {

/// Key texts and key places through libxkbcommon: the X server's keymap of the core keyboard, or a fixed keymap where
/// there is no X server. Of several layouts in the keymap, the one in use when it types ASCII letters, else the first
/// that does.
class XkbKeyboardLayout final : public KeyboardLayout
{
public:
    ~XkbKeyboardLayout() override;

    /// Null when the server has no XKB extension or its keymap cannot be read. The layout follows the server's
    /// keymap and layout switches from then on: it sets the key placement of the key tables and posts
    /// kKeyboardLayoutDidChangeNotification after each change.
    [[nodiscard]] static std::unique_ptr<XkbKeyboardLayout> fromX11(xcb_connection_t *connection);
    /// Null when the keymap data of the system cannot be compiled. The rules choose the keycodes: "evdev" those of
    /// Linux input devices, "base" the older ones some X servers still use.
    [[nodiscard]] static std::unique_ptr<XkbKeyboardLayout> fromLayoutName(const char *layout,
                                                                           const char *rules = "evdev");

    /// Texts of the keys that type the key codes' US symbols or keysyms in this layout.
    [[nodiscard]] QString textForKeyCode(quint16 keyCode, quint32 modifierState) const override;
    /// Where the key codes of the main block lie in this layout.
    [[nodiscard]] const KeyPlacement &keyPlacement() const;
    /// Where the other key codes lie: on the keys that type their keysyms (KeySyms.h); 0 where no key does.
    [[nodiscard]] const KeyPlacement &otherKeyPlacement() const;

    struct Private;

private:
    explicit XkbKeyboardLayout(std::unique_ptr<Private> d);
    const std::unique_ptr<Private> d;
};

/// Used when no keymap can be had: every key has no text.
class NullKeyboardLayout final : public KeyboardLayout
{
public:
    [[nodiscard]] QString textForKeyCode(quint16, quint32) const override { return QString(); }
};

} // namespace platform
