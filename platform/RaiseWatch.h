#pragma once

#include <QObject>

#include <functional>

class QEvent;
class QWidget;

namespace platform {

/// Tells of a watched window raised by QWidget::raise(): Qt stacks the native window at once, over every other, and
/// tells only the widget, by a z-order change event.
class RaiseWatch final : public QObject
{
public:
    explicit RaiseWatch(std::function<void(QWidget &)> raised);

    /// Until the window goes; a raise of a window that was taken out of the stack since finds no place there.
    void watch(QWidget &window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<void(QWidget &)> m_raised;
};

} // namespace platform
