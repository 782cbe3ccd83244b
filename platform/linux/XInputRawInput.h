#pragma once

#include "platform/RawInput.h"

#include <memory>

namespace platform {

/// Raw input through XInput2 raw events selected on the root window, over an X connection of its own, so that
/// events reach it whichever window has the pointer or a grab. Keyboard grabs are followed in order with them
/// (XcbGrabWatch): a key that a grab took, or that set one off, is marked so, and another program's grab that moved
/// the focus tells. The Function key is reserved by a passive grab of
/// Menu on the root window, let go again as its press comes (the keys typed meanwhile go where the keyboard is), with
/// Menu's autorepeat off while reserved (XcbMenuRepeat). Menu and the modifiers are the keys that type them in the
/// server's keymap, followed as it changes (XcbModifierKeys).
class XInputRawInput final : public RawInput
{
public:
    /// Null when there is no X server or no XInput 2.
    [[nodiscard]] static std::unique_ptr<XInputRawInput> create();
    ~XInputRawInput() override;

    [[nodiscard]] bool isAvailable() const override { return true; }
    [[nodiscard]] quint64 heldModifierFlags() const override;
    void catchUp() override;

protected:
    void wantedMaskChanged() override;
    void functionKeyReservedChanged() override;

private:
    struct Private;
    XInputRawInput();
    void readEvents();
    void readEventsSoon();
    void keyChanged(quint8 keycode, bool press);
    void buttonChanged(quint32 button, bool press);
    void moved();
    /// A grab was judged: `window` is the top-level window it moved the focus to, 0 where it stayed.
    void grabEnded(quint32 window);
    /// A key or button press, kept while a grab holds the keyboard.
    void deliverPress(const Event &press);
    [[nodiscard]] Event makeEvent(EventType type) const;
    const std::unique_ptr<Private> d;
};

} // namespace platform
