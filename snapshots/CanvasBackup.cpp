#include "snapshots/CanvasBackup.h"

#include "canvas/CanvasSnapshots.h"
#include "canvas/MRKODraw.h"
#include "canvas/MRKOScreensController.h"
#include "canvas/MRKOWindowController.h"
#include "canvas/Overlay.h"
#include "foundation/InkoraLog.h"
#include "platform/Dispatch.h"
#include "snapshots/MRKOSnapshot.h"
#include "snapshots/SnapshotsShell.h"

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

// The display's number when the snapshot was taken in this run: the tool bar's display comes first in the list, so
// while it is away the other displays move up and their positions no longer name them. A file's has only its index.
bool belongsTo(const MRKOSnapshot &shot, const Canvas &canvas)
{
    if (const std::optional<quint32> display = shot.displayNumber())
        return *display == canvas.display;
    return shot.screenIndex() == canvas.draw->index();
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
    if (std::any_of(m_snapshots.begin(), m_snapshots.end(), [&](const auto &shot) {
            return std::any_of(current.begin(), current.end(),
                               [&](const Canvas &canvas) { return belongsTo(*shot, canvas); });
        }))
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
    if (activeDissolveMode() != 1 || m_snapshots.empty())
        return;
    const std::vector<Canvas> current = canvases();
    std::vector<std::shared_ptr<MRKOSnapshot>> waiting;
    for (const std::shared_ptr<MRKOSnapshot> &shot : m_snapshots) {
        const auto canvas =
            std::find_if(current.begin(), current.end(), [&](const Canvas &c) { return belongsTo(*shot, c); });
        if (canvas != current.end())
            canvas->draw->snapshots().applySnapshot(shot);
        else
            waiting.push_back(shot); // its display is gone for now
    }
    m_snapshots = std::move(waiting);
}

void CanvasBackup::loadCanvasFromDocumentsIfNeeded()
{
    const qint64 displays = qint64(MRKOScreensController::screens().size());
    std::vector<std::shared_ptr<MRKOSnapshot>> found;
    for (qint64 index = 0; index < displays; ++index) {
        std::shared_ptr<MRKOSnapshot> shot = MRKOSnapshot::snapshotFromDocumentsAtIndex(index);
        if (!shot)
            continue;
        // The file names the display; what the archive says must agree, or the drawings would land elsewhere.
        shot->setScreenIndex(index);
        found.push_back(std::move(shot));
    }
    if (!found.empty())
        m_snapshots = std::move(found);
}

bool CanvasBackup::saveCanvasToDocuments(bool now)
{
    if (!inkora::snapshotsShell().wantsToSaveAndLoad())
        return false;
    std::vector<MRKODraw *> current;
    for (const Canvas &canvas : canvases())
        current.push_back(canvas.draw);
    std::vector<std::shared_ptr<MRKOSnapshot>> writes;
    std::vector<qint64> removals;
    std::set<qint64> indexes;
    for (MRKODraw *canvas : current) {
        indexes.insert(canvas->index());
        if (!canvas->hasLayers()) {
            removals.push_back(canvas->index());
        } else if (now) {
            writes.push_back(canvas->currentSnapshot());
        } else {
            // Copies: the drawings go on changing on this thread while the copy is written.
            writes.push_back(MRKOSnapshot::snapshotWithLayers(canvas->snapshots().activeLayersCopy(), QImage(),
                                                              canvas->bounds(), canvas->index()));
        }
    }
    // Kept drawings of displays without a canvas now are saved too, so that they come back with their display.
    for (const std::shared_ptr<MRKOSnapshot> &shot : m_snapshots) {
        if (!indexes.count(shot->screenIndex()))
            writes.push_back(shot);
    }
    const auto save = [writes, removals] {
        for (const std::shared_ptr<MRKOSnapshot> &shot : writes)
            shot->saveToDocumentsDirectory();
        for (const qint64 index : removals)
            MRKOSnapshot::removeSnapshotsFromDocumentsDirectoryAtIndex(index);
    };
    if (now) {
        // An autosave still queued must not land after this one.
        waitForWrites();
        save();
    } else {
        m_writes->async(save);
    }
    return true;
}

void CanvasBackup::waitForWrites()
{
    m_writes->sync([] {});
}

} // namespace inkora
