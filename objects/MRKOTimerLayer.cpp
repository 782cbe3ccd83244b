/*
 * Runs a text object as a countdown or count-up timer. start() records the start and end times and
 * schedules two run-loop timers: a one-shot timer for the end and a repeating one-second tick.
 * Each tick rewrites the text model with stringOnCurrentTime() and queues a re-render. At the end,
 * finalTimerTick() shows zeros, adds the endless opacity pulse and plays the sound. m_timer also
 * serves as the running flag. Callbacks hold a weak copy of m_alive and do nothing once the layer
 * is destroyed.
 */
#include "objects/MRKOTimerLayer.h"

#include "foundation/InkoraLog.h"
#include "objects/CALayer+OpaqueContent.h"
#include "objects/MRKOTextPill.h"
#include "platform/Animation.h"
#include "platform/Clock.h"
#include "platform/Services.h"

#include <QRegularExpression>

#include <cmath>

namespace {

const QString kPulsatingKey = QStringLiteral("pulsating");
const QString kEndSound = QStringLiteral("TimerEnd");
constexpr double kTickInterval = 1.0;
// Counting down shows the second that has just begun, not the one that ended.
constexpr double kCountdownLead = 0.1;
constexpr double kHour = 3600.0;

double now()
{
    return platform::services().clock->now();
}

} // namespace

MRKOTimerLayer::~MRKOTimerLayer()
{
    disableTimers();
}

void MRKOTimerLayer::setLoopSound(bool loops)
{
    m_loopSound = loops;
    if (loops && m_sound)
        m_sound->setLoops(true);
}

void MRKOTimerLayer::start()
{
    if (!superlayer())
        return;
    // Restarting cancels the previous timers first, so one layer never runs two sets of ticks.
    disableTimers();
    m_startTime = now();
    m_fireTime = m_startTime + m_timeInterval;
    const std::weak_ptr<int> alive = m_alive;
    platform::RunLoop &loop = platform::RunLoop::main();
    m_timer = loop.schedule(m_timeInterval, [this, alive] {
        if (!alive.expired())
            finalTimerTick();
    });
    // Fires first one second after start, then every second, until disableTimers() cancels it.
    m_animationTimer = loop.schedule(
        kTickInterval,
        [this, alive] {
            if (!alive.expired())
                animationTimerTick();
        },
        platform::RunLoop::CommonModes, kTickInterval);
    OpaqueContent::updateTextLayer(*this);
    if (platform::SoundOutput *output = platform::services().soundOutput.get()) {
        m_sound = output->soundNamed(kEndSound);
        if (m_sound)
            m_sound->setLoops(m_loopSound);
    }
}

void MRKOTimerLayer::disableTimers()
{
    platform::RunLoop &loop = platform::RunLoop::main();
    if (m_timer)
        loop.cancel(m_timer);
    if (m_animationTimer)
        loop.cancel(m_animationTimer);
    m_timer = 0;
    m_animationTimer = 0;
}

void MRKOTimerLayer::stop()
{
    disableTimers();
    if (m_sound && m_sound->isPlaying())
        m_sound->stop();
}

bool MRKOTimerLayer::isStoppedAndHasNoAnimation() const
{
    return m_timer == 0 && animationForKey(kPulsatingKey) == nullptr;
}

void MRKOTimerLayer::finalTimerTick()
{
    // Zeroed before the tick so that stringOnCurrentTime() takes its stopped branch and shows the
    // zero string. It also keeps disableTimers() from cancelling the one-shot timer that has just
    // fired.
    m_timer = 0;
    disableTimers();
    animationTimerTick();
    applyPulsatingAnimation();
    if (m_sound)
        m_sound->play();
}

void MRKOTimerLayer::applyPulsatingAnimation()
{
    platform::BasicAnimation pulse(QStringLiteral("opacity"));
    pulse.setFromValue(1.0);
    pulse.setToValue(0.5);
    pulse.setDuration(0.6);
    pulse.setAutoreverses(true);
    // HUGE_VAL repeats the pulse without end. With forward fill and no removal on completion, the
    // pulse stays until it is removed by key, and isStoppedAndHasNoAnimation() checks for that
    // key.
    pulse.setRepeatCount(HUGE_VAL);
    pulse.setFillMode(platform::Animation::FillMode::Forwards);
    pulse.setRemovedOnCompletion(false);
    addAnimation(pulse, kPulsatingKey);
}

QString MRKOTimerLayer::formattedTime(double seconds, bool withHours)
{
    // Negative, NaN and infinite values become 0, and fractions are cut off. Example: 3725.9 gives
    // 3725, so h is 1, m is 2 and s is 5: "1:02:05" with hours, "62:05" without.
    const qint64 total = seconds > 0 && std::isfinite(seconds) ? qint64(seconds) : 0;
    const qint64 h = total / 3600, m = (total / 60) % 60, s = total % 60;
    if (withHours)
        return QStringLiteral("%1:%2:%3").arg(h).arg(m, 2, 10, QLatin1Char('0')).arg(s, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2").arg(total / 60).arg(s, 2, 10, QLatin1Char('0'));
}

QString MRKOTimerLayer::stringOnCurrentTime() const
{
    if (m_timer == 0)
        return referenceZeroTimerString();
    if (m_ascending) {
        const double t = now() - m_startTime;
        return formattedTime(t, m_ascendingFormat == 1 || t >= kHour);
    }
    // A tick that fires slightly before a whole second still shows that second. For a 60 s timer,
    // 59.95 s left plus 0.1 gives 60, so "1:00"; 59.5 s left gives 59.6, cut to "0:59".
    const double t = (m_fireTime - now()) + kCountdownLead;
    return formattedTime(t, m_timeInterval >= kHour);
}

QString MRKOTimerLayer::referenceZeroTimerString() const
{
    const std::shared_ptr<MRKOTextPill> pill = OpaqueContent::textPill(*this);
    const QString text = pill ? pill->attributedString().string() : QString();
    if (text.isEmpty())
        return QStringLiteral("0:00");
    QString zero;
    for (const QChar c : text) {
        // A surrogate pair counts as one character, so an emoji turns into one zero. Example:
        // "1:23:45" becomes "0:00:00".
        if (c.isLowSurrogate())
            continue;
        zero += c == QLatin1Char(':') ? QLatin1Char(':') : QLatin1Char('0');
    }
    return zero;
}

void MRKOTimerLayer::animationTimerTick()
{
    const std::shared_ptr<MRKOTextPill> pill = OpaqueContent::textPill(*this);
    if (!pill)
        return;
    inkora::AttributedString text = pill->attributedString();
    text.replaceAllCharacters(stringOnCurrentTime());
    pill->setAttributedString(text);
    const std::weak_ptr<int> alive = m_alive;
    // The re-render is queued rather than done here, and the weak copy of m_alive skips it if the
    // layer is destroyed first.
    platform::DispatchQueue::main().async([this, alive] {
        if (!alive.expired())
            OpaqueContent::updateTextLayer(*this);
    });
}

void MRKOTimerLayer::removeFromSuperlayer()
{
    platform::Layer::removeFromSuperlayer();
    // The sound is silenced and the timers are cancelled, but the pulse animation stays on the
    // layer.
    stop();
}

double MRKOTimerLayer::intervalOfTimerString(const QString &text)
{
    static const QRegularExpression minutes(QStringLiteral("^([0-5]?[0-9]):([0-5][0-9])$"));
    static const QRegularExpression hours(QStringLiteral("^([01]?[0-9]|2[0-3]):([0-5][0-9]):([0-5][0-9])$"));
    const qsizetype n = text.size();
    // The length picks the pattern before matching, so "12:30" is always read as minutes and
    // seconds (750) and never as hours. "1:02:03" (7 characters) gives 3723, while "60:00" and
    // "24:00:00" fail to match and give 0.
    if (n >= 3 && n <= 5) {
        const QRegularExpressionMatch match = minutes.match(text);
        if (match.hasMatch())
            return match.captured(1).toInt() * 60.0 + match.captured(2).toInt();
    } else if (n >= 6 && n <= 8) {
        const QRegularExpressionMatch match = hours.match(text);
        if (match.hasMatch())
            return match.captured(1).toInt() * 3600.0 + match.captured(2).toInt() * 60.0 + match.captured(3).toInt();
    }
    return 0;
}
