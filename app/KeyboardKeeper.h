#pragma once

#include "app/KeyboardKeeperRule.h"
#include "platform/RawInput.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class QWidget;
class QWindow;

namespace inkora {

/// While running, takes the keyboard back for the window of ours that last had it when it leaves without the user
/// choosing: KeyboardKeeperRule decides from the user's clicks and key combinations, whose states it names. Only our
/// windows the window manager does not manage (the tool bar, the overlay) are kept: it hands the keyboard back to its
/// own.
class KeyboardKeeper final : public QObject
{
public:
    /// `wanted` says, when the keyboard went, whether it is to be taken back at all (not in ghost mode).
    explicit KeyboardKeeper(std::function<bool()> wanted);
    ~KeyboardKeeper() override;

    void start();
    void stop();
    [[nodiscard]] bool isRunning() const { return m_running; }

private:
    void focusWindowChanged(QWindow *focus);
    void recordInput(const platform::Event &event);
    void keyboardWent();
    /// Whether the keyboard is away for a key we send another program (a slide turned from the phone, a forwarded
    /// key): that hand-over gives it back by itself when it ends, and is nobody's choice.
    [[nodiscard]] static bool isOwnHandOver();

    std::function<bool()> m_wanted;
    std::unique_ptr<platform::RawInput::Monitor> m_inputMonitor;
    QPointer<QWidget> m_keyboardWindow; // ours that had the keyboard last
    KeyboardKeeperRule m_rule;
    bool m_running = false;
    bool m_checkPending = false;
};

} // namespace inkora
