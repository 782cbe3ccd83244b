#include "platform/CoarseRects.h"

namespace platform {

namespace {

// A box may hold this much more than the region's area in it before the rows are taken apart.
constexpr double kMostWaste = 1.5;

qint64 areaOf(const QRect &rect)
{
    return qint64(rect.width()) * rect.height();
}

} // namespace

std::vector<QRect> coarseRects(const QRegion &region)
{
    // The region's rectangles come in rows: the same top and bottom for a row, rows apart from each other.
    struct Row
    {
        QRect box;
        qint64 area = 0;
        std::vector<QRect> parts;
    };
    std::vector<Row> rows;
    for (const QRect &rect : region) {
        if (rows.empty() || rows.back().box.top() != rect.top() || rows.back().box.bottom() != rect.bottom())
            rows.push_back(Row{});
        Row &row = rows.back();
        row.box |= rect;
        row.area += areaOf(rect);
        row.parts.push_back(rect);
    }
    std::vector<QRect> rects;
    QRect group;
    qint64 groupArea = 0;
    const auto close = [&] {
        if (!group.isEmpty())
            rects.push_back(group);
        group = QRect();
        groupArea = 0;
    };
    for (const Row &row : rows) {
        if (areaOf(row.box) > kMostWaste * double(row.area)) {
            // Parts far apart in one row (two holes side by side) stay apart.
            close();
            rects.insert(rects.end(), row.parts.begin(), row.parts.end());
            continue;
        }
        if (!group.isEmpty() && areaOf(group | row.box) > kMostWaste * double(groupArea + row.area))
            close();
        group |= row.box;
        groupArea += row.area;
    }
    close();
    return rects;
}

} // namespace platform
