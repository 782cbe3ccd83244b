#pragma once

class QFont;
class QPaintDevice;

namespace platform {

/// Type sizes are logical pixels: one point is one unit of the drawing, whatever resolution the desktop reports.
/// Text is laid out and measured on this device of 72 dots per inch, where Qt turns a point into one unit.
[[nodiscard]] QPaintDevice *textPaintDevice();

/// `font` at `size` units for painting on `device`: QPainter turns points into pixels at the device's own
/// resolution (96 or the desktop's on images and windows), which would make the text larger.
[[nodiscard]] QFont fontOfSizeForDevice(const QFont &font, double size, const QPaintDevice &device);

} // namespace platform
