#pragma once

#include "platform/WindowSystem.h"

#include <functional>
#include <memory>

struct xcb_connection_t;

namespace platform {

/// Watches another program's top-level window on an X connection of its own until it is unmapped (not merely moved
/// into another frame, which unmaps and maps it again at once) or destroyed, and
/// orders its going among the key and button presses of every device: their XInput2 raw events come on the same
/// connection, in the server's order. It tells the server time up to which the presses came before the window went.
/// Presses made before the watch began, which it never sees, are bounded by the server's time at that moment, read
/// through a property change on a window of its own.
class XcbWindowGoneWatch final : public WindowSystem::Monitor
{
public:
    using Handler = std::function<void(quint32 pressesBefore)>;

    /// Null without an X server. The handler is called once, on the main thread, never from within create(); also
    /// when the window is gone already.
    [[nodiscard]] static std::unique_ptr<XcbWindowGoneWatch> create(quint32 window, Handler handler);
    /// On `connection`, a connection of its own to the display, which it owns from now on, even when null.
    [[nodiscard]] static std::unique_ptr<XcbWindowGoneWatch> create(quint32 window, Handler handler,
                                                                    xcb_connection_t *connection);
    ~XcbWindowGoneWatch() override;
    Q_DISABLE_COPY_MOVE(XcbWindowGoneWatch)

    void catchUp() override;
    /// False once its connection broke: the going is never heard then.
    [[nodiscard]] bool isWatching() const override;

private:
    struct Private;
    explicit XcbWindowGoneWatch(std::unique_ptr<Private> d);
    void readEvents();
    void tell();

    const std::unique_ptr<Private> d;
};

} // namespace platform
