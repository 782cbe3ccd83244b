#pragma once

#include <QStringList>

#include <functional>

namespace platform {

/// Keeps one copy of the program running per user and display: the first start claims the program's name and the
/// display's lock, a later start hands its arguments over to that copy and ends.
class SingleInstance
{
public:
    using ActivationHandler = std::function<void(const QStringList &arguments)>;

    virtual ~SingleInstance() = default;

    /// Claims the name and the user's lock of the display; false when another copy holds either.
    [[nodiscard]] virtual bool claim() = 0;
    /// Asks the copy that holds the name to come forward, with our arguments; false when it could not be asked.
    [[nodiscard]] virtual bool handOver(const QStringList &arguments) = 0;
    /// Runs on the main thread when a later start handed over to this copy.
    virtual void setActivationHandler(ActivationHandler handler) = 0;
    /// Whether another copy of the program runs on our display all the same (another user's, or one that keeps its
    /// lock elsewhere): it may hold the keys we want.
    [[nodiscard]] virtual bool anotherCopyOnDisplay() const = 0;
};

} // namespace platform
