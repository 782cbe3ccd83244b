/*
 * Each look replaces the kept last look and, when something moved, the moved time; stalled once
 * the gap since then reaches the bound.
 */
#include "app/StallRule.h"

namespace inkora {

void StallRule::start(const Look &look)
{
    m_last = look;
    m_movedAt = look.at;
}

bool StallRule::isStalled(const Look &look)
{
    const auto between = look.at - m_last.at;
    // At 1000 ms between looks, worked needs 20 ms more CPU.
    const bool worked = (look.cpu - m_last.cpu) * 100 >= between * kWorkingSharePercent && look.cpu > m_last.cpu;
    if (look.moves != m_last.moves || worked)
        m_movedAt = look.at;
    m_last = look;
    return look.at - m_movedAt >= m_bound;
}

std::chrono::milliseconds StallRule::stillFor() const
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(m_last.at - m_movedAt);
}

} // namespace inkora
