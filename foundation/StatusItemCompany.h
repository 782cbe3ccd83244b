#pragma once

#include <QRectF>

namespace platform {
class Popover;
enum class RectEdge : int;
} // namespace platform

namespace inkora {

/// What stands by the status item at once: the first-time tip, the Connect offer and the item's notice. They share
/// one anchor; one that comes while another stands goes beside it instead of over it. Main thread only.
class StatusItemCompany final
{
public:
    StatusItemCompany() = delete;

    /// Counts `popover` among those that stand by the item for as long as it lives, while it is shown.
    static void join(platform::Popover &popover);
    /// `anchor` (global points, y up) stretched along the axis of `edge` over the frames of what stands by the item
    /// but `self`: the shown popovers that joined and the item's notice. A window placed beside it, on `edge` or the
    /// opposite one, covers none of them.
    [[nodiscard]] static QRectF anchorClearOf(const QRectF &anchor, platform::RectEdge edge,
                                              const platform::Popover *self);
};

} // namespace inkora
