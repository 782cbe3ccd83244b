#include "snapshots/CanvasBackup.h"

#include "canvas/CanvasSnapshots.h"
#include "canvas/MRKODraw.h"
#include "canvas/MRKOScreensController.h"
#include "canvas/MRKOWindowController.h"
#include "canvas/Overlay.h"
#include "foundation/InkoraLog.h"
#include "foundation/MRKOUtils.h"
#include "platform/Dispatch.h"
#include "platform/Services.h"
#include "snapshots/KeptDrawingFiles.h"
#include "snapshots/MRKOSnapshot.h"
#include "snapshots/SnapshotsShell.h"

#include <QDir>

#include <algorithm>
#include <set>

namespace inkora {

namespace {

struct Canvas
{
    MRKODraw *draw;
    quint32 display;
};

std::vector<Canvas> canvases()
{
    std::vector<Canvas> found;
    for (MRKOWindowController *controller : inkora::overlay().windowControllersArray()) {
        if (MRKODraw *canvas = controller->drawView())
            found.push_back({canvas, controller->screenNumber()});
    }
    return found;
}

// The display's number, the snapshot's since it was taken or named by its file: the tool bar's display comes first in
// the list, so while it is away the other displays move up and their positions no longer name them. One of a position
// file has only its index.
bool belongsTo(const MRKOSnapshot &shot, const Canvas &canvas)
{
    if (const std::optional<quint32> display = shot.displayNumber())
        return *display == canvas.display;
    return shot.screenIndex() == canvas.draw->index();
}

bool belongsTo(const KeptDrawingFiles::Kept &kept, const Canvas &canvas)
{
    if (kept.display)
        return *kept.display == canvas.display;
    return kept.position == canvas.draw->index();
}

qint64 activeDissolveMode()
{
    const MRKODraw *active = inkora::overlay().activeDrawView();
    return active ? active->dissolveMode() : -1;
}

} // namespace

CanvasBackup::CanvasBackup()
    : m_writes(platform::DispatchQueue::createSerial(QStringLiteral("com.Inkora.Inkora.canvas-backup")))
{}

CanvasBackup::~CanvasBackup() = default;

void CanvasBackup::createSnapshotsBackupIfNeeded()
{
    if (activeDissolveMode() <= 0)
        return;
    const std::vector<Canvas> current = canvases();
    // A kept snapshot that a canvas is about to take back means a restore is pending: it is not overwritten.
    const auto pending = [&](const auto &kept) {
        return std::any_of(current.begin(), current.end(),
                           [&](const Canvas &canvas) { return belongsTo(*kept, canvas); });
    };
    if (std::any_of(m_snapshots.begin(), m_snapshots.end(), pending) ||
        std::any_of(m_kept.begin(), m_kept.end(), [&](const auto &kept) { return pending(&kept); }))
        return;
    std::vector<std::shared_ptr<MRKOSnapshot>> kept;
    for (const Canvas &canvas : current) {
        std::shared_ptr<MRKOSnapshot> shot = canvas.draw->currentSnapshot();
        shot->setDisplayNumber(canvas.display);
        kept.push_back(std::move(shot));
    }
    kept.insert(kept.end(), m_snapshots.begin(), m_snapshots.end());
    m_snapshots = std::move(kept);
}

void CanvasBackup::loadBackedUpSnapshotsToCanvasIfNeeded()
{
    if (activeDissolveMode() != 1 || (m_snapshots.empty() && m_kept.empty()))
        return;
    readKeptFilesOfDisplaysThere();
    const std::vector<Canvas> current = canvases();
    std::vector<std::shared_ptr<MRKOSnapshot>> waiting;
    for (const std::shared_ptr<MRKOSnapshot> &shot : m_snapshots) {
        const auto canvas =
            std::find_if(current.begin(), current.end(), [&](const Canvas &c) { return belongsTo(*shot, c); });
        if (canvas == current.end()) {
            waiting.push_back(shot); // its display is gone for now
            continue;
        }
        if (!shot->displayNumber())
            m_adoptedPositions[canvas->display].push_back(shot->screenIndex());
        canvas->draw->snapshots().applySnapshot(shot);
    }
    m_snapshots = std::move(waiting);
}

void CanvasBackup::readKeptFilesOfDisplaysThere()
{
    const std::vector<Canvas> current = canvases();
    KeptDrawingFiles::Unreadable unreadable;
    std::vector<KeptDrawingFiles::Kept> away;
    std::vector<std::pair<KeptDrawingFiles::Kept, Canvas>> positions;
    for (const KeptDrawingFiles::Kept &kept : m_kept) {
        const auto canvas =
            std::find_if(current.begin(), current.end(), [&](const Canvas &c) { return belongsTo(kept, c); });
        if (canvas == current.end())
            away.push_back(kept);
        else if (!kept.display)
            positions.emplace_back(kept, *canvas); // once the displays' own files are read
        else if (std::shared_ptr<MRKOSnapshot> shot = KeptDrawingFiles::read(kept, &unreadable))
            m_snapshots.push_back(std::move(shot));
    }
    m_kept = std::move(away);
    for (const auto &position : positions) {
        const KeptDrawingFiles::Kept &kept = position.first;
        const Canvas &canvas = position.second;
        // A display's own drawings win over a position file of an earlier version, which goes once they are saved.
        const bool own = std::any_of(m_snapshots.begin(), m_snapshots.end(),
                                     [&](const auto &shot) { return shot->displayNumber() == canvas.display; });
        if (own)
            m_adoptedPositions[canvas.display].push_back(kept.position);
        else if (std::shared_ptr<MRKOSnapshot> shot = KeptDrawingFiles::read(kept, &unreadable))
            m_snapshots.push_back(std::move(shot));
    }
    tell(unreadable);
}

void CanvasBackup::loadCanvasFromDocumentsIfNeeded()
{
    const qint64 displays = qint64(MRKOScreensController::screens().size());
    KeptDrawingFiles::Found found = KeptDrawingFiles::find(MRKOUtils::appDocumentsDir(), displays);
    m_snapshots.clear();
    m_kept = std::move(found.files);
    m_unreadable.clear();
    m_adoptedPositions.clear();
    tell(found.unreadable);
}

void CanvasBackup::tell(const KeptDrawingFiles::Unreadable &unreadable)
{
    m_unreadable.unite(unreadable.stayed);
    if (unreadable.places.isEmpty())
        return;
    // Once the launch or the showing at hand is done: an alert's own event loop must not find it half done.
    platform::DispatchQueue::main().async([report = KeptDrawingFiles::unreadableReport(unreadable.places)] {
        (void)platform::services().alerts->presentError(report);
    });
}

bool CanvasBackup::saveCanvasToDocuments(bool now)
{
    if (!inkora::snapshotsShell().wantsToSaveAndLoad())
        return false;
    // An autosave still queued must not land after this write: it waits for them, and goes behind them when they
    // hold the disk for longer.
    const bool here = now && waitForWritesUntil(std::chrono::steady_clock::now() + kWaitForEarlierWrites);
    if (now && !here)
        qCWarning(lcSnapshots) << "saveCanvasToDocuments: earlier writes of the drawings take long; this one is "
                                  "written after them, in the background";
    KeptDrawingFiles::Save save;
    save.folder = MRKOUtils::appDocumentsDir();
    std::set<quint32> shown;
    for (const Canvas &canvas : canvases()) {
        shown.insert(canvas.display);
        if (!canvas.draw->hasLayers()) {
            save.cleared.push_back(canvas.display);
            continue;
        }
        // Copies in the background: the drawings go on changing on this thread while the copy is written.
        std::shared_ptr<MRKOSnapshot> shot =
            here ? canvas.draw->currentSnapshot()
                 : MRKOSnapshot::snapshotWithLayers(canvas.draw->snapshots().activeLayersCopy(), QImage(),
                                                    canvas.draw->bounds(), canvas.draw->index());
        shot->setDisplayNumber(canvas.display);
        save.writes.push_back(std::move(shot));
    }
    // Kept drawings of displays away now are saved too, so that they come back with their display; those still in
    // their file stay there.
    for (const std::shared_ptr<MRKOSnapshot> &shot : m_snapshots) {
        if (shot->displayNumber() && !shown.count(*shot->displayNumber()))
            save.writes.push_back(shot);
    }
    save.adopted = m_adoptedPositions;
    save.unreadable = m_unreadable;
    // A file that could not be read is moved aside by the first write for its display, and is not ours to guard after.
    for (const std::shared_ptr<MRKOSnapshot> &shot : save.writes)
        m_unreadable.remove(QDir(save.folder).filePath(KeptDrawingFiles::fileNameForDisplay(*shot->displayNumber())));
    const auto write = [save] { KeptDrawingFiles::save(save); };
    if (here)
        write();
    else
        m_writes->async(write);
    return true;
}

void CanvasBackup::waitForWrites()
{
    m_writes->sync([] {});
}

bool CanvasBackup::waitForWritesUntil(std::chrono::steady_clock::time_point deadline)
{
    return platform::waitForQueueUntil(*m_writes, deadline);
}

} // namespace inkora
