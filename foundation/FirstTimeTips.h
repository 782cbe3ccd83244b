#pragma once

#include "foundation/MRKOLink.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QWidget;
namespace platform {
class Popover;
enum class RectEdge : int;
} // namespace platform

namespace inkora {

/// The one-time tips: a small popover beside a control, shown once per user and remembered under a key in the
/// settings. At most one tip is current; closing the tips also drops one still waiting to show. Main thread only.
class FirstTimeTips final
{
public:
    /// The process's tips, whose popovers go when the application ends, before the widgets do.
    [[nodiscard]] static FirstTimeTips &shared();

    FirstTimeTips();
    /// Releases every tip popover not yet released.
    ~FirstTimeTips();
    FirstTimeTips(const FirstTimeTips &) = delete;
    FirstTimeTips &operator=(const FirstTimeTips &) = delete;

    /// Whether the tip remembered under the key was shown.
    [[nodiscard]] static bool isShownForKey(const QString &key);
    /// Shows a tip beside the view's bounds (at the pointer without a view) unless its key says it was shown: true
    /// when shown now. The current tip closes first. Without a content maker the tip shows the title, the text,
    /// the link and "Got it".
    bool firstTimeToolTip(const QString &key, QWidget *view, platform::RectEdge edge, const QString &title,
                          const QString &string, const std::optional<MRKOLink> &link,
                          const std::function<std::unique_ptr<QWidget>()> &viewController = {});
    /// The tip's content; "Got it" closes the popover.
    [[nodiscard]] static std::unique_ptr<QWidget> toolTipViewControllerWithTitle(const QString &title,
                                                                                 const QString &string,
                                                                                 const std::optional<MRKOLink> &link,
                                                                                 platform::Popover *popover);
    /// The tip shown last while it is open; null once it is gone.
    [[nodiscard]] platform::Popover *currentToolTipPopover() const;
    void closeToolTips();
    /// Closes the current tip when it is the one remembered under the key; other tips stay.
    void closeToolTipForKey(const QString &key);
    void flashLightToolTipWithView(QWidget *view);
    void magnifyFlashLightToolTipWithView(QWidget *view);
    void scissorsToolTipWithView(QWidget *view);
    void handToolTipWithView(QWidget *view);
    /// The full tip for a new user (who then never sees the update note), else the update note once.
    void snapshotsToolTipWithView(QWidget *view);
    /// 0.3 s later, and once no notice of the status item is up, unless the quick tour shows then or the tips close
    /// meanwhile: what the status icon's pictures mean, at the tray icon. The item's notices wait while it stands.
    void statusBarIndicationToolTip();
    /// Releases every tip popover not yet released.
    void releaseToolTips();

private:
    using ContentMaker = std::function<std::unique_ptr<QWidget>(platform::Popover *)>;
    platform::Popover *makeTipPopover();
    bool presentTip(const QString &key, const ContentMaker &makeContent,
                    const std::function<void(platform::Popover &)> &present);

    QPointer<platform::Popover> m_current;
    QString m_currentKey;                          // the key of m_current
    QList<QPointer<platform::Popover>> m_popovers; // every tip not yet released
    /// Times the tips were closed; a tip waiting from before drops. Shared with the waiting tip, which also learns
    /// from it that these tips are gone.
    std::shared_ptr<quint64> m_closed = std::make_shared<quint64>(0);
};

} // namespace inkora
