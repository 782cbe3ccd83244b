#pragma once

#include "platform/WindowSystem.h"

#include <QString>

#include <functional>
#include <memory>

struct xcb_connection_t;
struct xcb_get_property_reply_t;

namespace platform {

/// Follows what other programs' top-level windows tell of their program (process, class, client leader, transient
/// owner) through their property changes, on one X connection of its own that all its watches share: a program may
/// name itself only after its window shows. The connection goes with the last watch.
class XcbProgramWatches final : public std::enable_shared_from_this<XcbProgramWatches>
{
public:
    using Handler = std::function<void(const FrontmostWindow &)>;

    /// Null without an X server.
    [[nodiscard]] static std::shared_ptr<XcbProgramWatches> create();
    /// On `connection`, a connection of its own to the display, which it owns from now on, even when null.
    [[nodiscard]] static std::shared_ptr<XcbProgramWatches> create(xcb_connection_t *connection);
    ~XcbProgramWatches();
    Q_DISABLE_COPY_MOVE(XcbProgramWatches)

    /// Watches `window` as WindowSystem::addProgramMonitor says; the watch keeps the connection.
    [[nodiscard]] std::unique_ptr<WindowSystem::Monitor> watch(quint32 window, Handler handler);

    /// The class half of a WM_CLASS property as read (its second string); empty where it is not set.
    [[nodiscard]] static QString classIn(const xcb_get_property_reply_t *wmClass);
    /// The application id that a window's class stands for: our helper's windows are named by its id.
    [[nodiscard]] static QString applicationIdOfClass(const QString &windowClass);

private:
    struct Private;
    struct Entry;
    class Watch;
    explicit XcbProgramWatches(std::unique_ptr<Private> d);
    void catchUp();
    [[nodiscard]] bool isConnected() const;
    void readEvents();
    void tell(quint32 window, const FrontmostWindow &program);
    void unwatch(quint32 window);

    const std::unique_ptr<Private> d;
};

} // namespace platform
