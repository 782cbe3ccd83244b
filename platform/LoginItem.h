#pragma once

#include <QString>

namespace platform {

/// A program started at log-in: an XDG autostart desktop file named after the program's id.
class LoginItem
{
public:
    LoginItem(const QString &identifier, const QString &executable);

    /// $XDG_CONFIG_HOME/autostart/<identifier>.desktop
    [[nodiscard]] QString filePath() const;
    /// Writes or removes the desktop file; false with the reason in `error` when that failed. The autostart folder
    /// that this process made for the file is removed with it when nothing else is in it.
    [[nodiscard]] bool setEnabled(bool enabled, QString *error = nullptr);

private:
    QString m_identifier;
    QString m_executable;
};

} // namespace platform
