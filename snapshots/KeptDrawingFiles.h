#pragma once

#include "platform/Alerts.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <optional>
#include <vector>

class MRKOSnapshot;

namespace inkora {

/// The files in the Documents folder that keep each display's drawings across quits. They are named by the display's
/// number ("Display-0000002A.iksnapshot"), which holds from run to run whatever displays are there; earlier versions
/// named them by the display's position in the list ("0001.iksnapshot"), which is still read and gives way to the
/// numbered file. A file is read only once its display is there. One that cannot be read is moved aside with one line
/// and told of; one that cannot be moved aside is left where it is and never replaced.
class KeptDrawingFiles final
{
public:
    /// "Display-%08X.iksnapshot"; a reader of position files passes it by.
    [[nodiscard]] static QString fileNameForDisplay(quint32 number);
    /// The display a file of that name keeps; none for any other name.
    [[nodiscard]] static std::optional<quint32> displayOfFileName(const QString &name);

    /// A kept file, found by its name and not read yet.
    struct Kept
    {
        QString path;
        std::optional<quint32> display; // a numbered file's
        qint64 position = -1;           // a position file's
    };
    /// Kept files that could not be read.
    struct Unreadable
    {
        /// Where each went when it was moved aside, or where it still lies.
        QStringList places;
        /// Those that could not be moved aside: never replaced.
        QSet<QString> stayed;
    };
    struct Found
    {
        std::vector<Kept> files;
        Unreadable unreadable;
    };
    /// Every numbered file in `folder`, and the position files of the positions below `positions`, by their names;
    /// whatever else carries such a name (a FIFO, a device, a folder) is moved aside.
    [[nodiscard]] static Found find(const QString &folder, qint64 positions);
    /// The drawings in the file: those of a numbered file carry their display's number, those of a position file its
    /// position. Null when the file is gone or does not read; one that does not read, or only in part, is moved aside
    /// and joins `unreadable`.
    [[nodiscard]] static std::shared_ptr<MRKOSnapshot> read(const Kept &kept, Unreadable *unreadable);
    /// What the user is told of kept files that could not be read.
    [[nodiscard]] static platform::ErrorReport unreadableReport(const QStringList &places);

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
        /// Files that could not be read nor moved aside: moved aside before a write replaces them, else never removed.
        QSet<QString> unreadable;
    };
    static void save(const Save &save);
};

} // namespace inkora
