// The commands that select, group and cut drawings, and the hand and scissors switches every canvas shares.
#include "app/AppDelegate.h"
#include "app/MRKOQuickTour.h"
#include "canvas/MRKOAuxAction.h"
#include "canvas/MRKODraw.h"
#include "platform/Alerts.h"
#include "platform/EventQueue.h"
#include "snapshots/MRKOSnapshot.h"
#include "snapshots/MRKOSnapshotManager.h"
#include "tools/MRKODrawMan.h"

// Each handler passes its event on to highlightStatusBarButtonWithEvent, so only commands given by
// a shortcut flash the status item.
void AppDelegate::registerSelectionActions()
{
    const auto bind = [this](const char *action, void (AppDelegate::*handler)(const platform::Event *)) {
        setActionHandler(QLatin1String(action),
                         [this, handler](const platform::Event *event) { (this->*handler)(event); });
    };
    bind("selectAllWithEvent:", &AppDelegate::selectAllWithEvent);
    bind("selectLayerWithEvent:", &AppDelegate::selectLayerWithEvent);
    bind("groupWithEvent:", &AppDelegate::groupWithEvent);
    bind("scissorsCutWithEvent:", &AppDelegate::scissorsCutWithEvent);
    bind("handWithEvent:", &AppDelegate::handWithEvent);
    // The drawings of the display under the pointer go to the clipboard, over the screen when the setting asks.
    setActionHandler(QStringLiteral("copyWithEvent:"), [this](const platform::Event *sender) {
        MRKODraw *canvas = drawViewForMouseLocation();
        // With no canvas under the pointer, or a canvas without layers, there is nothing to copy;
        // the command beeps and does not highlight.
        const std::shared_ptr<MRKOSnapshot> shot = canvas && canvas->hasLayers() ? canvas->snapshot() : nullptr;
        if (!shot) {
            platform::beep();
            return;
        }
        if (wholeScreenToClipboard())
            (void)shot->wholeSnapshotImageToPasteboard();
        else
            (void)shot->drawingsImageToPasteboard();
        highlightStatusBarButtonWithEvent(sender);
    });
}

void AppDelegate::selectAllWithEvent(const platform::Event *sender)
{
    // When the snapshot manager asks for it, select-all goes to the snapshots and the canvases are
    // left untouched.
    if (MRKOSnapshotManager::wantsToSelectAllSnapshots()) {
        MRKOSnapshotManager::sharedSnapshotManager().selectAll();
        highlightStatusBarButtonWithEvent(sender);
        return;
    }
    MRKODraw *canvas = drawViewForMouseLocation();
    if (!canvas || !canvas->hasLayers()) {
        platform::beep();
        return;
    }
    canvas->selectAllLayers();
    highlightStatusBarButtonWithEvent(sender);
}

void AppDelegate::selectLayerWithEvent(const platform::Event *sender)
{
    MRKODraw *canvas = drawViewForMouseLocationRespectingQuickTour();
    // Beeps both when no canvas is found and when the canvas could not make a static selection.
    if (!canvas || !canvas->tryToMakeStaticSelection()) {
        platform::beep();
        return;
    }
    highlightStatusBarButtonWithEvent(sender);
}

void AppDelegate::groupWithEvent(const platform::Event *sender)
{
    // Short-circuits: creation is only tried when gluing is possible, and either failure beeps.
    if (!MRKODraw::canGlueLayers() || !MRKODraw::createGlueLayer()) {
        platform::beep();
        return;
    }
    highlightStatusBarButtonWithEvent(sender);
}

void AppDelegate::scissorsCutWithEvent(const platform::Event *sender)
{
    toggleScissors();
    highlightStatusBarButtonWithEvent(sender);
}

void AppDelegate::handWithEvent(const platform::Event *sender)
{
    toggleHand();
    highlightStatusBarButtonWithEvent(sender);
}

namespace {

// The canvas under the pointer decides the current state. Pressing the same action again switches
// to none, for example scissors on plus scissors gives none, while hand on plus scissors gives
// scissors. Every canvas and the quick tour's demo then get the same value, which keeps them in
// step.
void switchAuxAction(AppDelegate &delegate, quint64 action)
{
    MRKODraw *pointed = delegate.drawViewForMouseLocation();
    // With no canvas under the pointer the old state counts as none, so the toggle always switches
    // the action on.
    const quint64 old = pointed ? pointed->auxAction() : MRKOAuxActionNone;
    const quint64 next = old == action ? MRKOAuxActionNone : action;
    for (MRKODraw *canvas : delegate.drawViews())
        canvas->setAuxAction(next);
    if (MRKODrawMan *demo = MRKOQuickTour::shownDrawMan())
        demo->setAuxAction(next);
    // The pointed canvas reselects only when there is both a canvas and a current event.
    if (const platform::Event *current = platform::EventQueue::shared().currentEvent(); pointed && current)
        pointed->selectWithEvent(*current);
    // The tool bar gets both the old and the new action.
    delegate.showAuxActionOnToolbar(old, next);
}

} // namespace

void AppDelegate::toggleScissors()
{
    switchAuxAction(*this, MRKOAuxActionScissors);
}

void AppDelegate::toggleHand()
{
    switchAuxAction(*this, MRKOAuxActionMove);
}

// Turning off goes through the toggles: they see the same action already set and switch every
// canvas to none.
void AppDelegate::removeAuxAction()
{
    const MRKODraw *canvas = drawViewForMouseLocation();
    if (!canvas)
        return;
    if (canvas->auxAction() == MRKOAuxActionScissors)
        toggleScissors();
    else if (canvas->auxAction() == MRKOAuxActionMove)
        toggleHand();
}

void AppDelegate::removeAuxActionIfNeeded()
{
    if (hasAuxActions())
        removeAuxAction();
}
