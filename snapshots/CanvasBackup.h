#pragma once

#include "snapshots/KeptDrawingFiles.h"

#include <QSet>
#include <QString>

#include <chrono>
#include <map>
#include <memory>
#include <vector>

class MRKOSnapshot;
namespace platform {
class DispatchQueue;
}

namespace inkora {

/// The drawings of every display kept across display changes (in memory) and across launches (one snapshot file
/// per display in the Documents folder, KeptDrawingFiles). Each snapshot goes back to the canvas of the display it
/// was taken from (by the display's number; by its position for one read from a file of an earlier version), never to
/// another; one without such a canvas is kept, in memory, for when that display returns. A file is read only once its
/// display is there, and is then dropped from memory with the drawings on their canvas. The autosave writes run in
/// order on one serial queue. Main thread only.
class CanvasBackup final
{
public:
    /// How long a write of `saveCanvasToDocuments` waits for the autosaves before it; 3 s.
    static constexpr std::chrono::seconds kWaitForEarlierWrites{3};

    CanvasBackup();
    ~CanvasBackup();
    CanvasBackup(const CanvasBackup &) = delete;
    CanvasBackup &operator=(const CanvasBackup &) = delete;

    [[nodiscard]] const std::vector<std::shared_ptr<MRKOSnapshot>> &snapshots() const { return m_snapshots; }

    /// Before the displays change in freeze mode: the drawings of every canvas, unless a restore is pending.
    void createSnapshotsBackupIfNeeded();
    /// After the overlay was shown in freeze mode: each kept snapshot onto its display's canvas.
    void loadBackedUpSnapshotsToCanvasIfNeeded();
    /// At launch: the Documents files, those of displays not there now included, are noted, not read.
    void loadCanvasFromDocumentsIfNeeded();
    /// Writes every display's drawings, those kept for a display that is away included, and removes the file of a
    /// display without any; with `now` before returning, unless the writes before it take longer than
    /// `kWaitForEarlierWrites`, else in the background. False when saving and loading is not wanted.
    bool saveCanvasToDocuments(bool now);
    /// Waits for the background writes queued so far.
    void waitForWrites();
    /// Waits for them until `deadline` at most; false when time ran out, and they go on.
    [[nodiscard]] bool waitForWritesUntil(std::chrono::steady_clock::time_point deadline);

private:
    /// Reads the kept files of the displays there now into the kept snapshots; a position file gives way, unread, to
    /// its display's own drawings.
    void readKeptFilesOfDisplaysThere();
    /// Notes the kept files that could not be read, and tells the user of them once the work at hand is done.
    void tell(const KeptDrawingFiles::Unreadable &unreadable);

    std::vector<std::shared_ptr<MRKOSnapshot>> m_snapshots;
    std::shared_ptr<platform::DispatchQueue> m_writes;
    // Kept files found at launch, not read yet: their displays have not been there since.
    std::vector<KeptDrawingFiles::Kept> m_kept;
    // Position files whose drawings went to the canvas of the display of that number, or gave way to its own.
    std::map<quint32, std::vector<qint64>> m_adoptedPositions;
    // Files found at launch that could not be read nor moved aside.
    QSet<QString> m_unreadable;
};

} // namespace inkora
