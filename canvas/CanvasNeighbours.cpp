#include "canvas/CanvasNeighbours.h"

#include "app/AppDelegate.h"
#include "app/MRKOQuickTour.h"
#include "canvas/MRKODraw.h"
#include "foundation/MRKOUtils.h"
#include "snapshots/MRKOSnapshot.h"
#include "snapshots/MRKOSnapshotManager.h"
#include "tools/MRKODrawMan.h"
#include "tools/MRKOSmallButton.h"
#include "tools/MRKOTools.h"

#include <QGuiApplication>

namespace inkora {

void addSnapshotOfCanvasBeforeClear(MRKODraw &canvas)
{
    MRKOSnapshotManager::sharedSnapshotManager().addSnapshot(canvas.snapshot());
}

void resetSnapshotPanelFirstResponderIfNeeded()
{
    if (MRKOSnapshotManager::isMade())
        MRKOSnapshotManager::sharedSnapshotManager().resetFirstResponderIfNeeded();
}

void hideSnapshotPanelIfNeededAnimated()
{
    MRKOSnapshotManager::hidePanelIfNeededAnimated();
}

bool isSelfAppEffective()
{
    return QGuiApplication::applicationState() == Qt::ApplicationActive;
}

bool makeFrontmostIfNeeded()
{
    // Activation of the program belongs to the shell; until it exists nothing is activated.
    return false;
}

void setQuickTourFlashlight(bool on)
{
    const MRKOQuickTour *tour = MRKOQuickTour::existingQuickTour();
    MRKODrawMan *demo = tour && tour->isTourShown() ? tour->drawMan() : nullptr;
    if (demo && demo->flashlight() != on)
        demo->setFlashlight(on);
}

void showMagnifyFlashlightToolTip()
{
    AppDelegate *delegate = AppDelegate::shared();
    MRKOTools *toolBar = delegate ? delegate->activeToolBar() : nullptr;
    MRKOUtils::magnifyFlashLightToolTipWithView(toolBar ? toolBar->flashlightButton() : nullptr);
}

} // namespace inkora
