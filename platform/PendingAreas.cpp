/*
 * Gathers repaint rectangles, joining each to the one before when their bounding rectangle covers
 * no more pixels, and hands them out together as one region.
 */
#include "platform/PendingAreas.h"

#include <utility>

namespace platform {

namespace {

qint64 pixels(const QRect &r)
{
    return qint64(r.width()) * r.height();
}

} // namespace

void PendingAreas::add(const QRect &area)
{
    if (area.isEmpty())
        return;
    if (!m_areas.empty()) {
        QRect &last = m_areas.back();
        const QRect joined = last | area;
        // Last 10x10 at (0,0), new 10x10 at (5,0): joined 15x10 is 150 pixels, at most 200, so
        // merged.
        if (pixels(joined) <= pixels(last) + pixels(area)) {
            last = joined;
            return;
        }
    }
    m_areas.push_back(area);
}

QRegion PendingAreas::take()
{
    QRegion region;
    for (const QRect &area : m_areas)
        region += area;
    m_areas.clear();
    return region;
}

} // namespace platform
