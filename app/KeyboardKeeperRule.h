#pragma once

namespace platform {
enum class KeyboardHolder : int;
}

namespace inkora {

/// Whether the keyboard that left our window is taken back, from what the user did last. States: Keeping (the user's
/// last act was with us, or there was none: the keyboard is taken back wherever it went), Chosen (the user's last act
/// chose elsewhere: another program keeps the keyboard however late it takes it; no window does not).
class KeyboardKeeperRule final
{
public:
    enum class State : int { Keeping, Chosen };
    /// A click, or a key combination (not mere typing): on a window of ours or a shortcut of ours (also one the
    /// window manager holds, which then moves the keyboard by itself), or elsewhere.
    enum class Act : int { WithUs, Elsewhere };
    enum class Decision : int { Leave, TakeBack };

    /// Keeping.
    void start();
    void userActed(Act act);
    /// The keyboard left our window for `holder`: what to do.
    [[nodiscard]] Decision keyboardWent(platform::KeyboardHolder holder) const;
    [[nodiscard]] State state() const { return m_state; }

private:
    State m_state = State::Keeping;
};

} // namespace inkora
