#pragma once

#include <QtGlobal>

class MRKOTools;
namespace platform {
struct Event;
} // namespace platform

namespace inkora {

/// The keys pressed while a tool bar's panel has the keyboard: the quick tour's and the snapshot browser's arrows,
/// the static selection's moves, Escape's steps back, the single-key actions and, last, the forwarding of keys
/// nothing here wants to the program below.
class ToolKeys final
{
public:
    explicit ToolKeys(const MRKOTools &tools);

    /// True when the key was consumed.
    bool keyDown(const platform::Event &event);

private:
    [[nodiscard]] static bool routeArrowOrSpace(quint16 keyCode);

    const MRKOTools &m_tools; // not owned; owns this
};

} // namespace inkora
