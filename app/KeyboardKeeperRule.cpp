#include "app/KeyboardKeeperRule.h"

#include "platform/WindowSystem.h"

#include <QtGlobal>

#include <algorithm>

namespace {

// A window manager or program that hands the keyboard back to its own window would fight for ever: this many
// take-backs within the fight time, with no act of the user's in between, and the next one is not made.
constexpr std::size_t kMostTakeBacks = 3;
constexpr double kFightTime = 10.0; // seconds

} // namespace

namespace inkora {

void KeyboardKeeperRule::start()
{
    m_state = State::Keeping;
    m_takeBacks.clear();
}

void KeyboardKeeperRule::userActed(Act act)
{
    m_takeBacks.clear();
    if (act == Act::WithUs)
        enter(State::Keeping);
    else if (m_state != State::GivenUp)
        enter(State::Chosen);
}

KeyboardKeeperRule::Decision KeyboardKeeperRule::keyboardWent(platform::KeyboardHolder holder, double now)
{
    if (holder == platform::KeyboardHolder::Ours || m_state == State::GivenUp)
        return Decision::Leave;
    if (m_state == State::Chosen && holder == platform::KeyboardHolder::AnotherProgram)
        return Decision::Leave; // the user's choice, however late the chosen window came
    m_takeBacks.erase(
        std::remove_if(m_takeBacks.begin(), m_takeBacks.end(), [now](double then) { return now - then > kFightTime; }),
        m_takeBacks.end());
    if (m_takeBacks.size() >= kMostTakeBacks) {
        enter(State::GivenUp);
        return Decision::GiveUp;
    }
    m_takeBacks.push_back(now);
    return Decision::TakeBack;
}

void KeyboardKeeperRule::enter(State state)
{
    // Only an act with us ends giving up.
    Q_ASSERT(m_state != State::GivenUp || state != State::Chosen);
    Q_ASSERT(state != State::GivenUp || m_state != State::GivenUp);
    m_state = state;
}

} // namespace inkora
