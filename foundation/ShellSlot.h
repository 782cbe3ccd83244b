#pragma once

#include <atomic>

namespace inkora {

/// Where the application shell hands a lower folder's interface over: the handed-over implementation, else the
/// interface's own answers, those of no shell at all.
template <class Shell> class ShellSlot final
{
public:
    [[nodiscard]] Shell &get()
    {
        Shell *shell = m_shell.load();
        return shell ? *shell : m_none;
    }
    /// Not owned: it must outlive its use. Null takes it back.
    void set(Shell *shell) { m_shell.store(shell); }

private:
    std::atomic<Shell *> m_shell = nullptr;
    Shell m_none;
};

} // namespace inkora
