#pragma once

#include <QString>
#include <QStringList>

#include <mutex>

namespace platform {
struct ErrorReport;
}

namespace inkora {

/// The files a save could not write, gathered on the thread that writes them and told to the user once, on the main
/// thread, when the save ends. What a failed file would have replaced is still there, as it was.
class FailedSaves final
{
public:
    /// One file that could not be written, and why; any thread.
    void add(const QString &path, const QString &cause);
    [[nodiscard]] bool isEmpty() const;
    /// Tells the user what could not be saved; nothing when everything was. Main thread.
    void present() const;
    /// Tells the user that the file at `path` could not be saved, and why. Main thread.
    static void presentOne(const QString &path, const QString &cause);
    /// What the user is told of `count` files that failed, the first at `path`, for `cause`.
    [[nodiscard]] static platform::ErrorReport report(qsizetype count, const QString &path, const QString &cause);

private:
    mutable std::mutex m_mutex;
    QStringList m_paths;
    QString m_firstCause;
};

} // namespace inkora
