/*
 * Plays named sounds through QSoundEffect once the sound server has answered, and stays silent
 * until then. Requests go through a SoundOutputSwitch that starts on a silent output. The server
 * watch calls takeUp with its verdict, which switches to the effect output only when the server
 * answered and Qt lists an audio output.
 */
#include "platform/linux/QtSoundOutput.h"

#include "platform/PlatformLog.h"

#include <QAudioDevice>
#include <QFile>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

namespace platform {

namespace {

class EffectSound final : public SoundOutput::Sound
{
public:
    explicit EffectSound(const QString &name) : Sound(name)
    {
        // The path that soundNamed checks, with a qrc scheme in front, so that QSoundEffect loads
        // the same resource.
        m_effect.setSource(QUrl(QStringLiteral("qrc") + SoundOutput::resourcePath(name)));
    }

    void play() override
    {
        // Started again while playing, an effect would cut itself off.
        if (!m_effect.isPlaying())
            m_effect.play();
    }
    void stop() override { m_effect.stop(); }
    [[nodiscard]] bool isPlaying() const override { return m_effect.isPlaying(); }
    void setLoops(bool loops) override { m_effect.setLoopCount(loops ? QSoundEffect::Infinite : 1); }
    [[nodiscard]] float volume() const override { return m_effect.volume(); }
    void setVolume(float volume) override { m_effect.setVolume(volume); }

private:
    QSoundEffect m_effect;
};

class EffectOutput final : public SoundOutput
{
public:
    [[nodiscard]] std::unique_ptr<Sound> soundNamed(const QString &name) override
    {
        if (!QFile::exists(resourcePath(name))) {
            qCWarning(lcPlatform).noquote() << QStringLiteral("soundNamed: no sound \"%1\"").arg(name);
            // A missing resource gives no sound rather than an effect that never plays.
            return nullptr;
        }
        return std::make_unique<EffectSound>(name);
    }
};

} // namespace

QtSoundOutput::QtSoundOutput()
    : m_switch(std::make_unique<SilentSoundOutput>()), m_watch([this](bool answers) { takeUp(answers); })
{}

std::unique_ptr<SoundOutput::Sound> QtSoundOutput::soundNamed(const QString &name)
{
    return m_switch.soundNamed(name);
}

void QtSoundOutput::takeUp(bool answers)
{
    // Qt's audio connects now, to a server that has just answered.
    if (!answers || QMediaDevices::audioOutputs().isEmpty()) {
        qCInfo(lcPlatform) << "QtSoundOutput: no audio output; click sounds are only logged";
        return;
    }
    m_switch.switchTo(std::make_unique<EffectOutput>());
}

} // namespace platform
