#pragma once

#include "platform/DragHandoff.h"
#include "platform/DragMotion.h"

#include <memory>

namespace platform {

/// Reads a drag's XInput2 motion on Qt's own X connection, in a native event filter that runs in the order Qt reads,
/// and keeps it from Qt, which would make a mouse event of the master pointer's copy and drop the slave's.
class XInputDragMotion final : public DragMotion
{
public:
    /// Null when Qt does not run on X11 or the server has no XInput 2.
    [[nodiscard]] static std::unique_ptr<XInputDragMotion> create();
    ~XInputDragMotion() override;

    [[nodiscard]] std::unique_ptr<View> addView(QWidget &view, Take take) override;

    /// What Qt would read of an XInput2 button or motion event (`event` points at the whole event as xcb holds it);
    /// `plainPointer` is left false. Nothing for other events.
    [[nodiscard]] static std::optional<DragHandoff::Read> readOf(const void *event);

private:
    struct Private;
    explicit XInputDragMotion(std::unique_ptr<Private> d);
    const std::unique_ptr<Private> d;
};

} // namespace platform
