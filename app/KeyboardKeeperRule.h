#pragma once

#include <vector>

namespace platform {
enum class KeyboardHolder : int;
}

namespace inkora {

/// Whether the keyboard that left our window is taken back, from what the user did last. States: Keeping (the user's
/// last act was with us, or there was none: the keyboard is taken back wherever it went), Chosen (the user's last act
/// chose elsewhere: another program keeps the keyboard however late it takes it; no window does not), GivenUp (taken
/// back too often in a short while: nothing is taken back until the user acts with us again).
class KeyboardKeeperRule final
{
public:
    enum class State : int { Keeping, Chosen, GivenUp };
    /// A click, or a key combination (not mere typing): on a window of ours or a shortcut of ours (also one the
    /// window manager holds, which then moves the keyboard by itself), or elsewhere.
    enum class Act : int { WithUs, Elsewhere };
    enum class Decision : int { Leave, TakeBack, GiveUp };

    /// Keeping, with no take-backs counted.
    void start();
    void userActed(Act act);
    /// The keyboard left our window for `holder`, at `now` (seconds): what to do. GiveUp comes once, as the state
    /// becomes GivenUp; the keyboard is left where it went.
    [[nodiscard]] Decision keyboardWent(platform::KeyboardHolder holder, double now);
    [[nodiscard]] State state() const { return m_state; }

private:
    void enter(State state);

    State m_state = State::Keeping;
    std::vector<double> m_takeBacks; // when, since the user's last act and within the fight time
};

} // namespace inkora
