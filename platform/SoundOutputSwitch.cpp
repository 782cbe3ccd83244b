/*
 * Wraps each sound of the current output in a SwitchedSound that lists its own address in a shared
 * registry for as long as it lives. switchTo goes through that registry and has each sound load
 * itself again by name from the new output, carrying over its state, and only then takes the new
 * output. The registry is a shared pointer so that a sound outliving the switch can still take
 * itself off it.
 */
#include "platform/SoundOutputSwitch.h"

#include <algorithm>

namespace platform {

class SoundOutputSwitch::SwitchedSound final : public SoundOutput::Sound
{
public:
    SwitchedSound(std::unique_ptr<Sound> inner, std::shared_ptr<std::vector<SwitchedSound *>> handedOut)
        : Sound(inner->name()), m_inner(std::move(inner)), m_handedOut(std::move(handedOut))
    {
        m_handedOut->push_back(this);
    }
    ~SwitchedSound() override { std::erase(*m_handedOut, this); }
    // The registry holds this object's address, so copying or moving it would leave a dangling
    // entry.
    Q_DISABLE_COPY_MOVE(SwitchedSound)

    void play() override { m_inner->play(); }
    void stop() override { m_inner->stop(); }
    [[nodiscard]] bool isPlaying() const override { return m_inner->isPlaying(); }
    void setLoops(bool loops) override
    {
        // The loop flag is kept here because Sound offers no getter for it, and moveTo needs it.
        m_loops = loops;
        m_inner->setLoops(loops);
    }
    [[nodiscard]] float volume() const override { return m_inner->volume(); }
    void setVolume(float volume) override { m_inner->setVolume(volume); }

    void moveTo(SoundOutput &output)
    {
        std::unique_ptr<Sound> moved = output.soundNamed(name());
        if (!moved)
            return; // logged by the output; the sound stays where it was
        moved->setLoops(m_loops);
        moved->setVolume(m_inner->volume());
        // A sound played once is over by now; one that loops goes on until it is stopped.
        const bool goesOn = m_loops && m_inner->isPlaying();
        m_inner->stop();
        m_inner = std::move(moved);
        if (goesOn)
            m_inner->play();
    }

private:
    std::unique_ptr<Sound> m_inner;
    std::shared_ptr<std::vector<SwitchedSound *>> m_handedOut;
    bool m_loops = false;
};

SoundOutputSwitch::SoundOutputSwitch(std::unique_ptr<SoundOutput> first)
    : m_output(std::move(first)), m_handedOut(std::make_shared<std::vector<SwitchedSound *>>())
{}

SoundOutputSwitch::~SoundOutputSwitch() = default;

std::unique_ptr<SoundOutput::Sound> SoundOutputSwitch::soundNamed(const QString &name)
{
    std::unique_ptr<Sound> inner = m_output->soundNamed(name);
    if (!inner)
        return nullptr;
    return std::make_unique<SwitchedSound>(std::move(inner), m_handedOut);
}

void SoundOutputSwitch::switchTo(std::unique_ptr<SoundOutput> output)
{
    // moveTo swaps only the inner sound and adds no SwitchedSound to this registry, so the vector
    // does not change while it is being walked.
    for (SwitchedSound *sound : *m_handedOut)
        sound->moveTo(*output);
    // Sounds that could not be loaded from the new output keep their old inner sound, while the
    // old output itself is released here.
    m_output = std::move(output);
}

} // namespace platform
