#pragma once

#include "platform/Dispatch.h"
#include "platform/Layer.h"
#include "platform/Sound.h"

#include <QString>

#include <memory>

/// A text object that counts down from its length (or up from zero) and shows the time in its text model, once a
/// second. At the end it shows zeros, pulses and plays its end sound once. Its ticks run in every run-loop mode, so
/// they go on while a menu or a drag runs. States: stopped (not started, or removed), running, ended (pulsing).
class MRKOTimerLayer final : public platform::Layer
{
public:
    MRKOTimerLayer() = default;
    ~MRKOTimerLayer() override;

    /// Seconds; an ascending timer uses 86400.
    [[nodiscard]] double timeInterval() const { return m_timeInterval; }
    void setTimeInterval(double seconds) { m_timeInterval = seconds; }
    [[nodiscard]] bool ascending() const { return m_ascending; }
    void setAscending(bool ascending) { m_ascending = ascending; }
    /// 1: an ascending timer always shows hours; otherwise hours only once an hour has passed.
    [[nodiscard]] qint64 ascendingFormat() const { return m_ascendingFormat; }
    void setAscendingFormat(qint64 format) { m_ascendingFormat = format; }
    [[nodiscard]] bool loopSound() const { return m_loopSound; }
    void setLoopSound(bool loops);

    /// Nothing unless the layer is in a layer tree.
    void start();
    void disableTimers();
    void stop();
    [[nodiscard]] bool isStoppedAndHasNoAnimation() const;
    [[nodiscard]] bool isRunning() const { return m_timer != 0; }
    /// The time to show now: "M:SS" or "H:MM:SS".
    [[nodiscard]] QString stringOnCurrentTime() const;
    /// The text with every character but ":" turned to "0"; "0:00" for no text.
    [[nodiscard]] QString referenceZeroTimerString() const;
    void animationTimerTick();
    void finalTimerTick();
    void applyPulsatingAnimation();
    [[nodiscard]] platform::SoundOutput::Sound *sound() const { return m_sound.get(); }

    /// Removed from the canvas (clearing, undo, erasing), a timer falls silent at once.
    void removeFromSuperlayer() override;

    /// "m:ss" or "H:mm:ss" read strictly: the seconds it stands for, or 0 when the text is no such time.
    [[nodiscard]] static double intervalOfTimerString(const QString &text);
    /// Seconds written "M:SS", or "H:MM:SS" with hours; whole seconds, fractions cut off.
    [[nodiscard]] static QString formattedTime(double seconds, bool withHours);

private:
    double m_timeInterval = 0;
    bool m_ascending = false;
    qint64 m_ascendingFormat = 0;
    bool m_loopSound = false;
    platform::RunLoop::TimerId m_timer = 0;          // the end, one-shot
    platform::RunLoop::TimerId m_animationTimer = 0; // the one-second tick
    double m_startTime = 0;                          // media time of start()
    double m_fireTime = 0;                           // media time of the end
    std::unique_ptr<platform::SoundOutput::Sound> m_sound;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0); // lets queued re-renders see that the layer is gone
};
