#pragma once

#include <QRect>

#include <cstdint>

struct xcb_connection_t;

/// A desktop panel of the test's own, as panels announce themselves to other programs: a mapped dock window of its
/// own connection at `frame` (the root window's pixels) that reserves a strut along its screen edge, or none. Gone
/// with the object.
class PanelWindow final
{
public:
    enum Edge : int { Top, Bottom, Left, Right };

    PanelWindow(const QRect &frame, Edge edge, bool reservesStrut = true);
    ~PanelWindow();
    PanelWindow(const PanelWindow &) = delete;
    PanelWindow &operator=(const PanelWindow &) = delete;

    /// Whether the server shows it now.
    [[nodiscard]] bool isShown() const;
    [[nodiscard]] QRect frame() const { return m_frame; }

private:
    xcb_connection_t *m_connection = nullptr;
    std::uint32_t m_window = 0;
    QRect m_frame;
};
