#include "app/KeyboardKeeperRule.h"

#include "platform/WindowSystem.h"

namespace inkora {

void KeyboardKeeperRule::start()
{
    m_state = State::Keeping;
}

void KeyboardKeeperRule::userActed(Act act)
{
    m_state = act == Act::WithUs ? State::Keeping : State::Chosen;
}

KeyboardKeeperRule::Decision KeyboardKeeperRule::keyboardWent(platform::KeyboardHolder holder) const
{
    if (holder == platform::KeyboardHolder::Ours)
        return Decision::Leave;
    if (m_state == State::Chosen && holder == platform::KeyboardHolder::AnotherProgram)
        return Decision::Leave; // the user's choice, however late the chosen window came
    return Decision::TakeBack;
}

} // namespace inkora
