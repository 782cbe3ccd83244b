#pragma once

#include <QByteArray>

#include <cstdint>

struct xcb_connection_t;

/// Top-level windows of "another program" on the test's display, through a connection of the test's own: each call is
/// done at the server before it returns.
class ForeignWindows
{
public:
    ForeignWindows();
    ~ForeignWindows();
    ForeignWindows(const ForeignWindows &) = delete;
    ForeignWindows &operator=(const ForeignWindows &) = delete;

    [[nodiscard]] bool isConnected() const;
    /// A new window of 50 x 50 pixels that names nothing; `mapped`: mapped at once, override-redirect, whatever window
    /// manager runs.
    [[nodiscard]] std::uint32_t create(bool mapped);
    /// Sets the property `name` to one 32-bit value of the type (XCB_ATOM_CARDINAL, XCB_ATOM_WINDOW).
    void setProperty(std::uint32_t window, const char *name, std::uint32_t type, std::uint32_t value);
    /// Sets WM_CLASS to its two strings.
    void setClass(std::uint32_t window, const QByteArray &instance, const QByteArray &windowClass);
    void destroy(std::uint32_t window);
    /// Moves `window` into `parent` (the root window when 0), as a window manager frames a window or lets go of it;
    /// the server unmaps a mapped window for that and maps it again.
    void reparent(std::uint32_t window, std::uint32_t parent);
    void unmap(std::uint32_t window);

private:
    void roundTrip();

    xcb_connection_t *m_connection = nullptr;
    std::uint32_t m_root = 0;
};
