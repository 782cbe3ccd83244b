/*
 * Chooses, from a list of drawing layers, the ones the clear-except command keeps and the ones the
 * eraser may act on. The choice uses the tool group of each layer's model, read through
 * OpaqueContent::pill(). Both filters read the live settings on every call, so a settings change
 * applies to the next call.
 */
#include "foundation/LiveSettings.h"
#include "objects/CALayer+OpaqueContent.h"
#include "objects/MRKOPill.h"
#include "objects/MRKOTextPill.h"
#include "objects/NSArray+VariFilters.h"

namespace VariFilters {

namespace {

constexpr qint64 kBrushBit = 2;
constexpr qint64 kArrowBit = 4;
constexpr qint64 kRectangleBit = 8;
constexpr qint64 kTextBit = 16;
constexpr qint64 kBadgeBit = 32;
constexpr qint64 kTextGroup = 3;

bool isNumeralBadge(const MRKOPill &pill)
{
    const auto *text = dynamic_cast<const MRKOTextPill *>(&pill);
    return text && text->isBadge();
}

} // namespace

QList<qint64> excludedToolGroupsForClearCanvasExclusion()
{
    const qint64 mask = inkora::liveSettings().customClearScreenMask;
    QList<qint64> groups;
    if (mask & kBrushBit)
        groups.append(0);
    if (mask & kArrowBit)
        groups.append(1);
    if (mask & kRectangleBit)
        groups.append(2);
    // Either text bit keeps the whole text group here; the narrowing to badges only happens in
    // filteredLayersForClearCanvasExclusion().
    if (mask & (kTextBit | kBadgeBit))
        groups.append(kTextGroup);
    return groups;
}

std::vector<platform::LayerPtr> filteredLayersForClearCanvasExclusion(const std::vector<platform::LayerPtr> &layers)
{
    const QList<qint64> excluded = excludedToolGroupsForClearCanvasExclusion();
    std::vector<platform::LayerPtr> kept;
    // When no group is kept the command keeps nothing, not even drawings without a model.
    if (excluded.isEmpty())
        return kept;
    const qint64 mask = inkora::liveSettings().customClearScreenMask;
    // True only when bit 32 is set and bit 16 is not. Example: mask 34 (2 | 32) keeps brush
    // strokes and numeral badges but drops other text.
    const bool badgesOnly = (mask & (kTextBit | kBadgeBit)) == kBadgeBit;
    for (const platform::LayerPtr &layer : layers) {
        if (!layer)
            continue;
        const std::shared_ptr<MRKOPill> pill = OpaqueContent::pill(*layer);
        if (!pill) {
            if (mask & kBrushBit)
                kept.push_back(layer);
            continue;
        }
        if (!excluded.contains(pill->toolGroup()))
            continue;
        if (pill->toolGroup() == kTextGroup && badgesOnly && !isNumeralBadge(*pill))
            continue;
        kept.push_back(layer);
    }
    return kept;
}

QList<qint64> excludedToolGroupsForEraser()
{
    const inkora::LiveSettings &live = inkora::liveSettings();
    QList<qint64> groups;
    if (live.eraserPreserveArrowLine)
        groups.append(1);
    if (live.eraserPreserveRectEllipse)
        groups.append(2);
    if (live.eraserPreserveText)
        groups.append(kTextGroup);
    return groups;
}

std::vector<platform::LayerPtr> filteredLayersWithExcludedToolGroups(const std::vector<platform::LayerPtr> &layers)
{
    const QList<qint64> excluded = excludedToolGroupsForEraser();
    // With nothing protected, the input comes back unchanged, null entries included. Otherwise
    // null entries are dropped and layers without a model stay erasable.
    if (excluded.isEmpty())
        return layers;
    std::vector<platform::LayerPtr> result;
    for (const platform::LayerPtr &layer : layers) {
        if (!layer)
            continue;
        const std::shared_ptr<MRKOPill> pill = OpaqueContent::pill(*layer);
        if (!pill || !excluded.contains(pill->toolGroup()))
            result.push_back(layer);
    }
    return result;
}

} // namespace VariFilters
