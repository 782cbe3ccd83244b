#pragma once

class QImage;

/// The largest difference of one channel (alpha, red, green or blue) between two images of one size and a 32-bit
/// format, pixel by pixel.
[[nodiscard]] int worstChannelDifference(const QImage &a, const QImage &b);
