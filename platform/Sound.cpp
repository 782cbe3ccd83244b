/*
 * Gives each sample its resource path and an output for when there is no audio, whose sounds only
 * record what they are asked to do. soundNamed checks that the sample exists before it hands out a
 * sound. Each sound gets both of the output's lists through shared pointers, so it can keep
 * writing to them after the output is gone. Each play is added to one list; the other holds a name
 * from the first play until stop.
 */
#include "platform/Sound.h"

#include "platform/PlatformLog.h"

#include <QFile>

namespace platform {

namespace {

class SilentSound final : public SoundOutput::Sound
{
public:
    SilentSound(QString name, std::shared_ptr<QStringList> played, std::shared_ptr<QStringList> playing)
        : Sound(std::move(name)), m_played(std::move(played)), m_playing(std::move(playing))
    {}
    // Destroying a sound counts as stopping it, so a sound that is dropped while playing leaves
    // playing().
    ~SilentSound() override { stop(); }

    void play() override
    {
        qCDebug(lcPlatform).noquote() << QStringLiteral("play %1").arg(name());
        // Every play is appended, even when the sound already plays. For play, play, stop:
        // played() gains two entries, while playing() holds one entry and then none.
        m_played->append(name());
        if (!m_isPlaying)
            m_playing->append(name());
        m_isPlaying = true;
    }
    void stop() override
    {
        // removeOne takes out a single entry, so when two sounds of the same name play, stopping
        // one leaves the other's entry.
        if (m_isPlaying)
            m_playing->removeOne(name());
        m_isPlaying = false;
    }
    [[nodiscard]] bool isPlaying() const override { return m_isPlaying; }
    void setLoops(bool loops) override { m_loops = loops; }
    [[nodiscard]] float volume() const override { return m_volume; }
    void setVolume(float volume) override { m_volume = volume; }

private:
    std::shared_ptr<QStringList> m_played;
    std::shared_ptr<QStringList> m_playing;
    float m_volume = 1;
    bool m_isPlaying = false;
    bool m_loops = false;
};

} // namespace

QString SoundOutput::resourcePath(const QString &name)
{
    return QStringLiteral(":/sounds/%1.wav").arg(name);
}

SilentSoundOutput::SilentSoundOutput()
    : m_played(std::make_shared<QStringList>()), m_playing(std::make_shared<QStringList>())
{}

std::unique_ptr<SoundOutput::Sound> SilentSoundOutput::soundNamed(const QString &name)
{
    // No sound is made for a name without a compiled sample; the caller gets null and a warning.
    if (!QFile::exists(resourcePath(name))) {
        qCWarning(lcPlatform).noquote() << QStringLiteral("soundNamed: no sound \"%1\"").arg(name);
        return nullptr;
    }
    return std::make_unique<SilentSound>(name, m_played, m_playing);
}

} // namespace platform
