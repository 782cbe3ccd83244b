#pragma once

#include "platform/RawInput.h"
#include "platform/Services.h"
#include "platform/SyntheticInput.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace platform {

/// Records what would have been sent, one line per call ("click 20,33", "move 5,6", "key 123 to 42",
/// "key 123 to 42 window 7", "forward 123 to 42 window 7"); can be told to fail, and to be handing a key over. The raw
/// input expects the presses sent back, as from the window system.
class FakeSyntheticInput final : public SyntheticInput
{
public:
    bool clickAt(QPointF p) override
    {
        return record(QStringLiteral("click %1,%2").arg(p.x()).arg(p.y()), EventType::LeftMouseDown);
    }
    bool movePointerTo(QPointF p) override { return record(QStringLiteral("move %1,%2").arg(p.x()).arg(p.y())); }
    bool postKeystroke(quint16 keyCode, qint64 processId, quint64 window) override
    {
        const QString line = QStringLiteral("key %1 to %2").arg(keyCode).arg(processId);
        return record(window ? line + QStringLiteral(" window %1").arg(window) : line, EventType::KeyDown, keyCode);
    }
    bool forwardKeystroke(quint16 keyCode, qint64 processId, quint64 window) override
    {
        return (processId != 0 || window != 0) &&
               record(QStringLiteral("forward %1 to %2 window %3").arg(keyCode).arg(processId).arg(window),
                      EventType::KeyDown, keyCode);
    }
    [[nodiscard]] bool isHandingOver() const override { return m_handingOver; }
    [[nodiscard]] const QStringList &sent() const { return m_sent; }
    void setFails(bool fails) { m_fails = fails; }
    void setHandingOver(bool handingOver) { m_handingOver = handingOver; }

private:
    bool record(const QString &line, std::optional<EventType> press = std::nullopt, quint16 keyCode = 0)
    {
        if (m_fails)
            return false;
        m_sent << line;
        if (press && services().rawInput)
            services().rawInput->expectSentPress(*press, keyCode);
        return true;
    }
    QStringList m_sent;
    bool m_fails = false;
    bool m_handingOver = false;
};

} // namespace platform
