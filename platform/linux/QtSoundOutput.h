#pragma once

#include "platform/Sound.h"
#include "platform/SoundOutputSwitch.h"
#include "platform/linux/SoundServerWatch.h"

namespace platform {

/// Samples played through Qt Multimedia on the default audio output. Qt's audio is let loose only once the sound
/// server has answered, on a thread of its own; until then, and where there is no audio output, sounds are silent.
class QtSoundOutput final : public SoundOutput
{
public:
    QtSoundOutput();
    [[nodiscard]] std::unique_ptr<Sound> soundNamed(const QString &name) override;

private:
    /// Where the server answered: Qt's output, unless Qt finds no device.
    void takeUp(bool answers);

    SoundOutputSwitch m_switch;
    SoundServerWatch m_watch; // ends first: nothing is taken up during the switch's end
};

} // namespace platform
