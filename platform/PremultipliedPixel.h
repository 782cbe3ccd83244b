#pragma once

#include <cstdint>

namespace platform {

/// A premultiplied ARGB pixel times an alpha (0...255), rounded as QPainter does.
inline uint32_t timesAlpha(uint32_t pixel, uint32_t alpha)
{
    uint32_t rb = (pixel & 0xff00ffu) * alpha;
    rb = ((rb + ((rb >> 8) & 0xff00ffu) + 0x800080u) >> 8) & 0xff00ffu;
    uint32_t ag = ((pixel >> 8) & 0xff00ffu) * alpha;
    ag = (ag + ((ag >> 8) & 0xff00ffu) + 0x800080u) & 0xff00ff00u;
    return ag | rb;
}

} // namespace platform
