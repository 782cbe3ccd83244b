#pragma once

#include <atomic>

namespace inkora {

/// Where the application shell hands a lower folder's interface over: the handed-over implementation, else the
/// interface's own answers, those of no shell at all. Each folder instantiates its slot once, in its interface's
/// source file, so that the whole program shares one.
template <class Shell> class ShellSlot final
{
public:
    ShellSlot() = delete;

    [[nodiscard]] static Shell &get()
    {
        static Shell none;
        Shell *shell = s_shell.load();
        return shell ? *shell : none;
    }
    /// Not owned: it must outlive its use. Null takes it back.
    static void set(Shell *shell) { s_shell.store(shell); }

private:
    static std::atomic<Shell *> s_shell;
};

template <class Shell> std::atomic<Shell *> ShellSlot<Shell>::s_shell = nullptr;

} // namespace inkora
