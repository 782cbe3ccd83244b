/*
 * Thin forwarders from the canvas to the snapshot manager, the quick tour, the tool bar and the
 * application delegate, each reaching a shared or existing instance and doing only the one call.
 * The ones that may run before those objects exist check for them first, so a call then changes
 * nothing.
 */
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

void setQuickTourFlashlight(bool on)
{
    const MRKOQuickTour *tour = MRKOQuickTour::existingQuickTour();
    // The demo canvas is touched only while a tour exists and is shown; otherwise demo stays null
    // and nothing is set.
    MRKODrawMan *demo = tour && tour->isTourShown() ? tour->drawMan() : nullptr;
    if (demo && demo->flashlight() != on)
        demo->setFlashlight(on);
}

void showMagnifyFlashlightToolTip()
{
    AppDelegate *delegate = AppDelegate::shared();
    MRKOTools *toolBar = delegate ? delegate->activeToolBar() : nullptr;
    // With no delegate or active tool bar the tip is still asked for, with a null view.
    MRKOUtils::magnifyFlashLightToolTipWithView(toolBar ? toolBar->flashlightButton() : nullptr);
}

void ensureSnapshotPanelKeyWindowIfNeededAfterDelay()
{
    MRKOSnapshotManager::ensureKeyWindowIfNeededAfterDelay();
}

} // namespace inkora
