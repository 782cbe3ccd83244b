/*
 * Queues notices as title and text pairs until they may show. showWaiting hands each one to the
 * show callback, numbers it and starts its timer. ended acts only for the newest number, and then
 * runs the blocks that were waiting for the notices. The weak pointer to m_alive stops a timer
 * that fires after destruction from touching the object.
 */
#include "platform/StatusItemMessages.h"

#include "platform/Dispatch.h"
#include "platform/StatusItem.h"

namespace platform {

StatusItemMessages::StatusItemMessages(Show show) : m_show(std::move(show)) {}

StatusItemMessages::~StatusItemMessages() = default;

void StatusItemMessages::post(const QString &title, const QString &text)
{
    m_waiting << title << text;
    showWaiting();
}

void StatusItemMessages::setCanShow(bool canShow)
{
    m_canShow = canShow;
    showWaiting();
}

void StatusItemMessages::setHeld(bool held)
{
    m_held = held;
    showWaiting();
}

void StatusItemMessages::dismiss()
{
    // Only the newest notice can be ended; the timers of earlier ones stay without effect.
    ended(m_notice);
}

void StatusItemMessages::afterMessages(std::function<void()> block)
{
    if (!block)
        return;
    if (!m_showing) {
        block();
        return;
    }
    // Blocks wait while a notice is up and run in order when it ends.
    m_afterMessages.push_back(std::move(block));
}

void StatusItemMessages::showWaiting()
{
    // Blocked pairs stay queued until a later post, setCanShow or setHeld calls this again.
    if (!m_canShow || m_held || m_waiting.isEmpty())
        return;
    const QStringList waiting = std::exchange(m_waiting, {});
    for (qsizetype i = 0; i + 1 < waiting.size(); i += 2) {
        m_show(waiting.at(i), waiting.at(i + 1));
        // A later notice takes the place of an earlier one, and its time starts anew.
        m_showing = true;
        // With two pairs waiting, they get numbers 1 and 2: ended(1) from the first timer does
        // nothing, and the second timer ends both.
        const quint64 notice = ++m_notice;
        DispatchQueue::main().after(StatusItem::kMessageSeconds, [this, notice, alive = std::weak_ptr<int>(m_alive)] {
            // m_alive has no other owner, so lock fails once this object is destroyed.
            if (alive.lock())
                ended(notice);
        });
    }
}

void StatusItemMessages::ended(quint64 notice)
{
    if (!m_showing || notice != m_notice)
        return;
    m_showing = false;
    // The list is emptied before the loop, so a block that queues another block starts a fresh
    // list.
    for (const std::function<void()> &block : std::exchange(m_afterMessages, {}))
        block();
}

} // namespace platform
