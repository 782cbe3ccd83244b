#pragma once

#include <QSet>
#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <vector>

class MRKOSnapshot;

namespace inkora {

/// The files in the Documents folder that keep each display's drawings across quits. They are named by the display's
/// number ("Display-0000002A.iksnapshot"), which holds from run to run whatever displays are there; earlier versions
/// named them by the display's position in the list ("0001.iksnapshot"), which is still read and gives way to the
/// numbered file once its drawings went back to a display. A file that cannot be read is left where it is with one
/// line, is never removed, and is moved aside before a write would replace it.
class KeptDrawingFiles final
{
public:
    /// "Display-%08X.iksnapshot"; a reader of position files passes it by.
    [[nodiscard]] static QString fileNameForDisplay(quint32 number);
    /// The display a file of that name keeps; none for any other name.
    [[nodiscard]] static std::optional<quint32> displayOfFileName(const QString &name);

    struct Found
    {
        /// Those of numbered files carry their display's number; those of position files only their position.
        std::vector<std::shared_ptr<MRKOSnapshot>> snapshots;
        /// Files that are there but could not be read.
        QSet<QString> unreadable;
    };
    /// Every numbered file in `folder`, and the position files of the positions below `positions`.
    [[nodiscard]] static Found read(const QString &folder, qint64 positions);

    /// What one save does: runs on any thread, in order.
    struct Save
    {
        QString folder;
        /// Written to their display's file; each has its display's number.
        std::vector<std::shared_ptr<MRKOSnapshot>> writes;
        /// Displays without drawings: their files go.
        std::vector<quint32> cleared;
        /// Position files whose drawings a display took: they go once that display's file is written or cleared.
        std::map<quint32, std::vector<qint64>> adopted;
        /// Files that could not be read: moved aside before a write replaces them, else never removed.
        QSet<QString> unreadable;
    };
    static void save(const Save &save);
};

} // namespace inkora
