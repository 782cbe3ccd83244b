#pragma once

#include "foundation/FoundationShell.h"

/// The program that was in front before ours, as the program's record of it reads.
class PrevAppShell final : public inkora::FoundationShell
{
public:
    PrevAppShell(qint32 process, quint64 window, bool went = false) : m_process(process), m_window(window), m_went(went)
    {}
    [[nodiscard]] qint32 prevAppProcessID() const override { return m_process; }
    [[nodiscard]] quint64 prevAppWindowID() const override { return m_window; }
    [[nodiscard]] bool prevAppWindowWent() const override { return m_went; }

private:
    qint32 m_process;
    quint64 m_window;
    bool m_went;
};
