/*
 * Keeps hot-key grabs in memory, each under a reference that starts at 1 and grows with every
 * successful registration. A registration can be refused for a reserved modifier bit, by the
 * scripted refusal rule, or because the combination is already grabbed. press() looks up a grab by
 * its key and modifiers and calls the installed handler with the clock's current time. The
 * `m_calls` string records only successful registrations and unregistrations.
 */
#include "platform/fake/FakeHotKeys.h"

#include "platform/Clock.h"
#include "platform/Keys.h"
#include "platform/Services.h"

namespace platform {

bool FakeHotKeys::installHandler(Handler handler)
{
    if (m_installFails)
        return false;
    m_handler = std::move(handler);
    return true;
}

bool FakeHotKeys::removeHandler()
{
    const bool had = static_cast<bool>(m_handler);
    m_handler = nullptr;
    return had;
}

HotKeys::Registration FakeHotKeys::registerHotKey(std::uint16_t keyCode, std::uint32_t hotKeyModifiers,
                                                  std::uint32_t signature, std::uint32_t id)
{
    // Counted before any check, so refused attempts count too.
    ++m_attempts;
    // This check runs before the refusal rule, so the rule never sees such a registration.
    if (hotKeyModifiers & 0x20000)
        return {false, 0, kErrorFunctionKey};
    if (m_refuse) {
        // A nonzero code from the rule refuses the registration with that code.
        if (const int error = m_refuse(keyCode, hotKeyModifiers))
            return {false, 0, error};
    }
    if (isGrabbed(keyCode, hotKeyModifiers))
        return {false, 0, -9878}; // held already, as another client would hold it
    // References are never reused, even after an unregistration.
    const std::uint64_t ref = m_nextRef++;
    m_grabs.emplace(ref, Grab{keyCode, hotKeyModifiers, signature, id});
    m_calls += 'r';
    return {true, ref, 0};
}

bool FakeHotKeys::holds(std::uint16_t keyCode, std::uint64_t modifierFlags) const
{
    std::uint32_t modifiers = 0;
    // Translates event modifier flags into the modifier bits that registrations use:
    // kCommandFlag|kShiftFlag gives 0x300.
    const std::pair<std::uint64_t, std::uint32_t> bits[] = {
        {kCommandFlag, 0x100}, {kShiftFlag, 0x200}, {kOptionFlag, 0x800}, {kControlFlag, 0x1000}};
    for (const auto &[flag, modifier] : bits) {
        if (modifierFlags & flag)
            modifiers |= modifier;
    }
    return isGrabbed(keyCode, modifiers);
}

bool FakeHotKeys::unregisterHotKey(std::uint64_t ref)
{
    // An unknown or already removed reference gives false and records no 'u'.
    if (m_grabs.erase(ref) == 0)
        return false;
    m_calls += 'u';
    return true;
}

bool FakeHotKeys::press(std::uint16_t keyCode, std::uint32_t modifiers, std::uint64_t modifierFlags)
{
    // Registration refuses a combination that is already grabbed, so at most one grab matches.
    for (const auto &[ref, grab] : m_grabs) {
        if (grab.keyCode == keyCode && grab.modifiers == modifiers) {
            // A match reports true even when no handler is installed.
            if (m_handler)
                m_handler({grab.signature, grab.id, {}, modifierFlags, services().clock->now()});
            return true;
        }
    }
    return false;
}

bool FakeHotKeys::isGrabbed(std::uint16_t keyCode, std::uint32_t modifiers) const
{
    for (const auto &[ref, grab] : m_grabs) {
        if (grab.keyCode == keyCode && grab.modifiers == modifiers)
            return true;
    }
    return false;
}

std::vector<FakeHotKeys::Grab> FakeHotKeys::grabs() const
{
    std::vector<Grab> out;
    for (const auto &[ref, grab] : m_grabs)
        out.push_back(grab);
    return out;
}

} // namespace platform
