#pragma once

#include <QPointF>
#include <QtGlobal>

namespace platform {

/// Pointer and key input sent through the window system as if it came from the devices, so that other programs
/// receive it; the presses come back as raw input marked as ours (RawInput::expectSentPress). Global points count from
/// the top left of the whole screen space, y down, as the window system does.
class SyntheticInput
{
public:
    virtual ~SyntheticInput() = default;
    /// Left button down, then up, at the point; false when the input could not be sent.
    virtual bool clickAt(QPointF globalPoint) = 0;
    virtual bool movePointerTo(QPointF globalPoint) = 0;
    /// Key down, then key up of a key code (the program's key codes) for another program's top-level `window`, or
    /// when 0 for a window of the process; both 0 send it to whatever has the keyboard focus. Never waits: the key
    /// goes once the window holds the keyboard, which it is given for the key, and afterwards the keyboard goes back
    /// where it was. Keys arrive in the order they were posted. False when the key cannot be sent at all.
    virtual bool postKeystroke(quint16 keyCode, qint64 processId, quint64 window) = 0;
    /// The same, but only into another program's window: the given top-level window, or when 0 one of the
    /// process, and the key may still be held (it goes once it came up). False, with nothing sent, when there is no
    /// such window; a key pressed in our own window must never come back to it.
    virtual bool forwardKeystroke(quint16 keyCode, qint64 processId, quint64 window) = 0;
    /// Whether the keyboard is away with another program's window for a key of ours now; it comes back by itself.
    [[nodiscard]] virtual bool isHandingOver() const { return false; }
};

} // namespace platform
