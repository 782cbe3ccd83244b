#pragma once

#include "platform/Sound.h"

#include <memory>
#include <vector>

namespace platform {

/// Hands out the sounds of one output and moves them to another once it comes: the program starts on the silent
/// output while the sound server has not answered, and the sounds it holds play once the server has. Main thread.
class SoundOutputSwitch final : public SoundOutput
{
public:
    explicit SoundOutputSwitch(std::unique_ptr<SoundOutput> first);
    ~SoundOutputSwitch() override;
    Q_DISABLE_COPY_MOVE(SoundOutputSwitch)

    [[nodiscard]] std::unique_ptr<Sound> soundNamed(const QString &name) override;
    /// Sounds play on `output` from now on, those handed out so far too, with their volume and loops; a looping
    /// sound that plays goes on playing there.
    void switchTo(std::unique_ptr<SoundOutput> output);

private:
    class SwitchedSound;

    std::unique_ptr<SoundOutput> m_output;
    // The sounds handed out that still exist, shared with them: a sound may outlive the switch.
    std::shared_ptr<std::vector<SwitchedSound *>> m_handedOut;
};

} // namespace platform
