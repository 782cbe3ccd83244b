#pragma once

#include "platform/Alerts.h"

#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace inkora {

/// The shot files a start finds and leaves where they are, not taken in: another user's, a symbolic link, a hard link
/// where others could have named it, one in a folder that is not the user's. The user is told once, for all of them,
/// with the folders and how many lie in each; they are listed, with why, in "Shot files left out.json" in the data
/// folder, and a later start tells again only when a file not listed there is left out. A file another program holds
/// for the moment is not left out: a later start takes it. Main thread only.
class LeftOutShotFiles final
{
public:
    /// "Shot files left out.json" in the application data folder; empty without one.
    [[nodiscard]] static QString listPath();

    /// Notes the file as left out at this start, `why` a clause ("is a symbolic link"); once per file.
    void note(const QString &path, const QString &why);
    [[nodiscard]] qsizetype count() const { return qsizetype(m_files.size()); }
    /// Lists the files noted in place of those of the last start, and forgets them; what the user is to be told, when
    /// one of them was not listed before.
    [[nodiscard]] std::optional<platform::ErrorReport> takeTold();
    /// What the user is told of `files` (path and why) left out.
    [[nodiscard]] static platform::ErrorReport told(const std::vector<std::pair<QString, QString>> &files);

private:
    std::vector<std::pair<QString, QString>> m_files; // path and why, in the order found
};

} // namespace inkora
