#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace platform {

/// The turns of a status item's notices. A notice shows at once unless the item cannot show it yet (no tray) or
/// something standing at the item holds notices back; it is up for kMessageSeconds of the media clock, or until the
/// user clicks it away. What waits for the notices runs once none is up, so that nothing covers a notice.
class StatusItemMessages final
{
public:
    using Show = std::function<void(const QString &title, const QString &text)>;

    explicit StatusItemMessages(Show show);
    ~StatusItemMessages();
    StatusItemMessages(const StatusItemMessages &) = delete;
    StatusItemMessages &operator=(const StatusItemMessages &) = delete;

    /// Shows the notice now, or once it may show.
    void post(const QString &title, const QString &text);
    /// Whether notices can show (the item has a tray); those kept meanwhile show when it can.
    void setCanShow(bool canShow);
    /// While held, notices wait; they show once released.
    void setHeld(bool held);
    /// The user clicked the notice away.
    void dismiss();
    [[nodiscard]] bool isShowing() const { return m_showing; }
    /// Runs the block once no notice is up: at once when none is.
    void afterMessages(std::function<void()> block);

private:
    void showWaiting();
    void ended(quint64 notice);

    Show m_show;
    QStringList m_waiting; // title and text, in pairs
    bool m_canShow = true;
    bool m_held = false;
    bool m_showing = false;
    quint64 m_notice = 0; // counts the notices shown: the end of an earlier one ends nothing
    std::vector<std::function<void()>> m_afterMessages;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0); // for the delayed ends
};

} // namespace platform
