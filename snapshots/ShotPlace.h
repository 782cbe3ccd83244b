#pragma once

#include <QString>

#include <optional>

namespace inkora {

/// Where a shot's file lies below the application data folder: a kind folder, a sequence folder in it and the file.
struct ShotPlace final
{
    qint64 type = 0;  // the sequence type whose kind folder holds it
    QString sequence; // the sequence folder's name
    QString file;     // "….iksnapshot"

    /// The place of `path`; none when it is no place of ours.
    [[nodiscard]] static std::optional<ShotPlace> of(const QString &path);
    /// "kind/sequence/file": its path below the application data folder, or below a folder laid out as that one.
    [[nodiscard]] QString relativePath() const;
};

} // namespace inkora
