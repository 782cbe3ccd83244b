#pragma once

#include "platform/Event.h"
#include "platform/TrackingArea.h"

#include <QRectF>

#include <memory>

class MRKODraw;

namespace inkora {

/// The canvas's tracking areas (its bounds and the whiteboard's buttons), entering and leaving it, and the menus it
/// opens at a frame or under the status item.
class CanvasTracking final
{
public:
    explicit CanvasTracking(MRKODraw &canvas);
    CanvasTracking(const CanvasTracking &) = delete;
    CanvasTracking &operator=(const CanvasTracking &) = delete;

    void updateTrackingAreas();
    void updateWhiteBackTrackingAreas();
    void mouseEntered(const platform::Event &event);
    void mouseExited(const platform::Event &event);
    /// The application's menu at the frame (view points); the zero rectangle opens it under the status item.
    void showMenuWithCustomFrame(const QRectF &frame);
    /// Whether a press (its location in the canvas's window) falls on the tray item, which the overlay covers.
    [[nodiscard]] bool pressIsOnStatusBarButton(const platform::Event &press) const;
    void showWhiteboardMenuWithCustomFrame(const QRectF &frame);

    [[nodiscard]] bool isMouseIn() const { return m_mouseIn; }

private:
    MRKODraw &m_canvas;                       // not owned; owns this
    platform::TrackingAreaPtr m_trackingArea; // over the bounds
    std::shared_ptr<platform::TrackingAreaOwner> m_trackingOwner;
    bool m_mouseIn = false;
};

} // namespace inkora
