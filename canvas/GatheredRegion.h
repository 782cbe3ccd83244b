#pragma once

#include <QRegion>

#include <vector>

namespace inkora {

/// A region gathered from many small ones (a stroke's frames) and wanted whole only now and then (when the stroke
/// ends). Adding a part to a region of many rectangles costs as much as the region is large at every add; gathered
/// apart and united in pairs, the parts cost about that once for every few dozen adds.
class GatheredRegion final
{
public:
    void add(const QRegion &part);
    [[nodiscard]] bool isEmpty() const { return m_parts.empty(); }
    /// The union of every part added since the last take.
    [[nodiscard]] QRegion region() const;
    /// The same, and empty afterwards.
    [[nodiscard]] QRegion take();

private:
    static constexpr std::size_t kPartsKept = 32; // parts kept apart before they are united

    std::vector<QRegion> m_parts;
};

} // namespace inkora
