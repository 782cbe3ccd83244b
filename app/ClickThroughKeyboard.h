#pragma once

#include "platform/RawInput.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class QWidget;
class QWindow;

namespace inkora {

/// While the overlay shows, the keyboard follows the clicks that go through it: a click that reaches another
/// program's window gives that window the keyboard, which not every window manager does (IceWM leaves it with us
/// while it still names that window the active one). When the Menu key comes up outside ghost mode the overlay draws
/// again: the window of ours that had the keyboard last takes it back from the program clicked into.
class ClickThroughKeyboard final : public QObject
{
public:
    /// `ghostMode` says whether ghost mode is on.
    explicit ClickThroughKeyboard(std::function<bool()> ghostMode);
    ~ClickThroughKeyboard() override;

    void start();
    void stop();
    [[nodiscard]] bool isRunning() const { return m_monitor != nullptr; }

private:
    void focusWindowChanged(QWindow *focus);
    void received(const platform::Event &event);
    void clicked();
    void functionKeyChanged(bool down);

    std::function<bool()> m_ghostMode;
    std::unique_ptr<platform::RawInput::Monitor> m_monitor;
    QPointer<QWidget> m_keyboardWindow; // ours that had the keyboard last
    bool m_functionDown = false;
    bool m_clickedThrough = false; // a click reached another program while Menu was held
};

} // namespace inkora
