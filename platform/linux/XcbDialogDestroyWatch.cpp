#include "platform/linux/XcbDialogDestroyWatch.h"

#include <QCoreApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <set>

namespace platform {

namespace {

/// Swallows the errors of requests on our windows that another program destroyed, for the rest of the process: Qt
/// makes such requests until it lets the window go, and their errors come back later still.
class GoneWindowErrors final : public QAbstractNativeEventFilter
{
public:
    static GoneWindowErrors &shared()
    {
        static GoneWindowErrors errors;
        return errors;
    }
    void add(quint32 window)
    {
        if (!m_installed && QCoreApplication::instance()) {
            QCoreApplication::instance()->installNativeEventFilter(this);
            m_installed = true;
        }
        m_windows.insert(window);
    }
    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        if (event->response_type != 0)
            return false;
        return m_windows.count(static_cast<const xcb_generic_error_t *>(message)->resource_id) != 0;
    }

private:
    std::set<quint32> m_windows;
    bool m_installed = false;
};

} // namespace

XcbDialogDestroyWatch::XcbDialogDestroyWatch(QWidget &dialog, std::function<void()> dismiss)
    : m_dialog(&dialog), m_dismiss(std::move(dismiss))
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installNativeEventFilter(this);
}

XcbDialogDestroyWatch::~XcbDialogDestroyWatch()
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool XcbDialogDestroyWatch::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t" || m_destroyed || !m_dialog)
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    if ((event->response_type & 0x7f) != XCB_DESTROY_NOTIFY)
        return false;
    const quint32 window = quint32(m_dialog->internalWinId());
    if (window == 0 || reinterpret_cast<const xcb_destroy_notify_event_t *>(event)->window != window)
        return false;
    // Not Qt's doing: the dialog holds its window until its loop has ended.
    m_destroyed = true;
    GoneWindowErrors::shared().add(window);
    // From the event loop, not from within Qt's handling of the event.
    QMetaObject::invokeMethod(
        m_dialog, [dismiss = m_dismiss] { dismiss(); }, Qt::QueuedConnection);
    return false;
}

} // namespace platform
