#pragma once

#include <QByteArray>
#include <QString>

/// Writes a file of the user's at `path`, `bytes` long, whose bytes differ along it so that a part of it or another
/// file is told from it; its contents, or none when it could not be written whole.
[[nodiscard]] QByteArray writeUsersFile(const QString &path, qsizetype bytes);
