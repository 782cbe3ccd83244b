#pragma once

#include <QRect>
#include <QRegion>

#include <vector>

namespace platform {

/// Areas waiting to be repainted, gathered as they come (several a pointer sample) and made into one region when
/// they are painted. An area joins the one asked for just before it as their bounding rectangle when that covers no
/// more pixels than the two apart: the pointer's ball and a stroke's segment ask for overlapping areas at every
/// sample, and a region of fewer rectangles is cheaper to build, to clip to and to put on the screen.
class PendingAreas final
{
public:
    void add(const QRect &area);
    [[nodiscard]] bool isEmpty() const { return m_areas.empty(); }
    /// The region of every area added since the last take; empty afterwards.
    [[nodiscard]] QRegion take();

private:
    std::vector<QRect> m_areas;
};

} // namespace platform
