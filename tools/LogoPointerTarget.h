#pragma once

#include <QRectF>

namespace platform {
struct Event;
}

namespace inkora {

/// The animated logo's hover rectangle (points, y up), in the coordinates of the first options page, of its demo
/// canvas and of the logo itself, which all share the page's origin.
inline constexpr QRectF kLogoPointerRect(167, 245, 96, 108);

/// What takes a click on the logo's hover rectangle when the demo canvas of the first page receives it.
class LogoPointerTarget
{
public:
    virtual ~LogoPointerTarget() = default;
    virtual void logoMouseDown(const platform::Event &event) = 0;
};

} // namespace inkora
