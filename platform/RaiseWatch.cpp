#include "platform/RaiseWatch.h"

#include <QEvent>
#include <QWidget>

namespace platform {

RaiseWatch::RaiseWatch(std::function<void(QWidget &)> raised) : m_raised(std::move(raised)) {}

void RaiseWatch::watch(QWidget &window)
{
    // Installed again, a filter moves to the front of the list rather than being called twice.
    window.installEventFilter(this);
}

bool RaiseWatch::eventFilter(QObject *watched, QEvent *event)
{
    // A child widget raised among its siblings is told the same; only a window changes the stacking of windows.
    if (event->type() == QEvent::ZOrderChange && watched->isWidgetType()) {
        auto *window = static_cast<QWidget *>(watched);
        if (window->isWindow())
            m_raised(*window);
    }
    return false;
}

} // namespace platform
