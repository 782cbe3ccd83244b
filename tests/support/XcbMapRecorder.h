#pragma once

#include <QRect>

#include <cstdint>
#include <map>
#include <set>
#include <vector>

struct xcb_connection_t;

/// Records, through a connection of its own, where each window on the root lay when it was first mapped: the place
/// its creation and the moves before the map gave it, read from the server's events in their order, so that a window
/// moved right after it first shows is caught at its first place. Made before the windows are.
class XcbMapRecorder
{
public:
    struct FirstMap
    {
        std::uint32_t id = 0;
        QRect geometry; // root coordinates
    };

    XcbMapRecorder();
    ~XcbMapRecorder();
    XcbMapRecorder(const XcbMapRecorder &) = delete;
    XcbMapRecorder &operator=(const XcbMapRecorder &) = delete;

    [[nodiscard]] bool isConnected() const;
    /// Reads the events that have come: every window mapped so far, in the order of their first maps.
    [[nodiscard]] const std::vector<FirstMap> &firstMaps();

private:
    xcb_connection_t *m_connection = nullptr;
    std::uint32_t m_root = 0;
    std::map<std::uint32_t, QRect> m_places; // where each child of the root lies now
    std::set<std::uint32_t> m_mapped;
    std::vector<FirstMap> m_firstMaps;
};
