#pragma once

#include <limits>
#include <memory>

namespace platform {
class DispatchTimer;
} // namespace platform

/// The process-wide smoother of pen and trackpad pressure: pointer loops feed it raw pressure, a 60 Hz timer on
/// the main thread pulls the smoothed value towards it, and brush widths follow the smoothed value.
/// Timer states: absent -> (makeFilter) suspended -> (startFilter) running <-> (stopFilter) suspended ->
/// (removeFilter) absent. Main thread only.
class MRKOLowpassFilter final
{
public:
    /// What `pressureHolder` holds when no pressure event is waiting for the next drag.
    static constexpr double kNothingHeld = std::numeric_limits<double>::lowest();

    static MRKOLowpassFilter &sharedFilter();
    /// No timer, both pressures 1.0 and nothing held, as a new process starts; for test fixtures.
    static void resetShared();

    void makeFilter();
    void removeFilter();
    /// Both pressures become 1.0 and a new suspended timer replaces any old one.
    void makeSuspendedTimer();
    void startFilter();
    void stopFilter();
    void resetPressureHolder();
    [[nodiscard]] bool hasTimer() const { return m_timer != nullptr; }
    [[nodiscard]] bool isRunning() const { return m_running; }

    /// The latest raw pressure, 0...1.
    [[nodiscard]] double pressure() const { return m_pressure; }
    void setPressure(double pressure) { m_pressure = pressure; }
    /// The smoothed pressure.
    [[nodiscard]] double lastPressure() const { return m_lastPressure; }
    void setLastPressure(double pressure) { m_lastPressure = pressure; }
    /// A raw pressure from a pressure event, held until the next drag reads it; kNothingHeld when none.
    [[nodiscard]] double pressureHolder() const { return m_pressureHolder; }
    void setPressureHolder(double pressure) { m_pressureHolder = pressure; }

    /// One smoothing step, as the timer runs it: does nothing while pen pressure is off.
    void smoothingStep();

private:
    MRKOLowpassFilter();
    ~MRKOLowpassFilter();

    double m_pressure = 1.0;
    double m_lastPressure = 1.0;
    double m_pressureHolder = kNothingHeld;
    std::unique_ptr<platform::DispatchTimer> m_timer;
    bool m_running = false;
};
