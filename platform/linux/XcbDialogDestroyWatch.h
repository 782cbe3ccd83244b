#pragma once

#include <QAbstractNativeEventFilter>
#include <QPointer>

#include <functional>

class QWidget;

namespace platform {

/// Ends a modal dialog of ours as dismissed when another program destroys its X window (`xdotool windowclose`, a
/// window manager gone wrong): Qt's dialog loop would go on waiting for an answer from a window nobody can see. The
/// requests Qt makes on that window afterwards fail; those errors are expected and kept out of the log. Main thread.
class XcbDialogDestroyWatch final : public QAbstractNativeEventFilter
{
public:
    /// Watches `dialog` while this exists: `dismiss` runs once, from the event loop, after its window was destroyed.
    XcbDialogDestroyWatch(QWidget &dialog, std::function<void()> dismiss);
    ~XcbDialogDestroyWatch() override;
    XcbDialogDestroyWatch(const XcbDialogDestroyWatch &) = delete;
    XcbDialogDestroyWatch &operator=(const XcbDialogDestroyWatch &) = delete;

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    QPointer<QWidget> m_dialog;
    std::function<void()> m_dismiss;
    bool m_destroyed = false;
};

} // namespace platform
