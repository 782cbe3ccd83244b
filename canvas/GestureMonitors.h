#pragma once

#include "platform/Event.h"
#include "platform/RawInput.h"

#include <memory>

class MRKODraw;
namespace platform {
class LocalEventMonitor;
}

namespace inkora {

/// Scroll, pinch and smart zoom from our windows and from anywhere else, while the canvas wants them: they change
/// the eraser size, the text size, the flashlight or the magnifier.
class GestureMonitors final
{
public:
    explicit GestureMonitors(MRKODraw &canvas);
    ~GestureMonitors();
    GestureMonitors(const GestureMonitors &) = delete;
    GestureMonitors &operator=(const GestureMonitors &) = delete;

    void setUpGestureMonitors();
    void setUpGestureMonitorsIfNeeded();
    void removeGestureMonitorsIfNeeded();
    /// Scroll, pinch and smart zoom, from our windows and from anywhere else.
    void handleGesture(const platform::Event &event);

    [[nodiscard]] bool hasGestureMonitors() const { return m_gestureLocalMonitor != nullptr; }

private:
    MRKODraw &m_canvas; // not owned; owns this
    std::unique_ptr<platform::LocalEventMonitor> m_gestureLocalMonitor;
    std::unique_ptr<platform::RawInput::Monitor> m_gestureGlobalMonitor;
};

} // namespace inkora
