#include "canvas/GatheredRegion.h"

#include <utility>

namespace inkora {

namespace {

// Unites in pairs, each region with one of about its size, so that no large region is united again and again.
QRegion unite(std::vector<QRegion> parts)
{
    if (parts.empty())
        return {};
    while (parts.size() > 1) {
        std::size_t kept = 0;
        for (std::size_t i = 0; i < parts.size(); i += 2)
            parts[kept++] = i + 1 < parts.size() ? parts[i].united(parts[i + 1]) : std::move(parts[i]);
        parts.resize(kept);
    }
    return std::move(parts.front());
}

} // namespace

void GatheredRegion::add(const QRegion &part)
{
    if (part.isEmpty())
        return;
    m_parts.push_back(part);
    if (m_parts.size() >= kPartsKept)
        m_parts = {unite(std::exchange(m_parts, {}))};
}

QRegion GatheredRegion::region() const
{
    return unite(m_parts);
}

QRegion GatheredRegion::take()
{
    return unite(std::exchange(m_parts, {}));
}

} // namespace inkora
