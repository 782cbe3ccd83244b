#pragma once

#include "platform/Event.h"

#include <QAbstractNativeEventFilter>

#include <array>

struct xcb_connection_t;

namespace platform {

/// Keeps the latest key and button presses that reached a window of ours on Qt's X connection: by the focus, under
/// the pointer, or by a grab of ours (a popup menu, a list, a drag) that another program's focus never shows. Raw
/// input tells of the same press on a connection of its own, read before or after Qt's; the press's server time
/// matches the two whenever each is read. Main thread only.
class XcbOwnPresses final : public QAbstractNativeEventFilter
{
public:
    /// Installs itself as a filter of the application's native events, which come on `connection`, Qt's.
    explicit XcbOwnPresses(xcb_connection_t *connection);
    ~XcbOwnPresses() override;
    Q_DISABLE_COPY_MOVE(XcbOwnPresses)

    /// Whether a press of the type and key (KeyDown, LeftMouseDown, RightMouseDown) made at the server's `time`
    /// reached us, as far as Qt has read its own input.
    [[nodiscard]] bool reached(EventType type, quint16 keyCode, quint32 time) const;

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    struct Press
    {
        EventType type = EventType::KeyDown;
        quint16 keyCode = 0; // keys only
        quint32 time = 0;
    };
    void keep(EventType type, quint16 keyCode, quint32 time);

    // Enough for the presses made while the raw input is read late on a busy machine.
    std::array<Press, 32> m_presses{};
    std::size_t m_next = 0;
    std::size_t m_kept = 0;
    quint8 m_inputOpcode = 0; // XInput's events, in which Qt reads the pointer; 0 without it
};

} // namespace platform
