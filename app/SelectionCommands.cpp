// The commands that select, group and cut drawings, and the hand and scissors switches every canvas shares.
#include "app/SelectionCommands.h"

#include "app/AppDelegate.h"
#include "app/MRKOQuickTour.h"
#include "canvas/CanvasMove.h"
#include "canvas/CanvasSelection.h"
#include "canvas/CanvasSnapshots.h"
#include "canvas/MRKOAuxAction.h"
#include "canvas/MRKODraw.h"
#include "canvas/StaticSelection.h"
#include "platform/Alerts.h"
#include "platform/EventQueue.h"
#include "snapshots/MRKOSnapshot.h"
#include "snapshots/MRKOSnapshotManager.h"
#include "tools/MRKODrawMan.h"

namespace inkora {

SelectionCommands::SelectionCommands(AppDelegate &app) : m_app(app) {}

SelectionCommands::~SelectionCommands() = default;

void SelectionCommands::registerSelectionActions()
{
    // Each bound row calls a member of the delegate, not of this object. The handler reaches the
    // delegate through this, so this object must still exist whenever the action fires.
    const auto bind = [this](const char *action, void (AppDelegate::*handler)(const platform::Event *)) {
        m_app.setActionHandler(QLatin1String(action),
                               [this, handler](const platform::Event *event) { (m_app.*handler)(event); });
    };
    bind("selectAllWithEvent:", &AppDelegate::selectAllWithEvent);
    bind("selectLayerWithEvent:", &AppDelegate::selectLayerWithEvent);
    bind("groupWithEvent:", &AppDelegate::groupWithEvent);
    bind("scissorsCutWithEvent:", &AppDelegate::scissorsCutWithEvent);
    bind("handWithEvent:", &AppDelegate::handWithEvent);
    // The drawings of the display under the pointer go to the clipboard, over the screen when the setting asks.
    m_app.setActionHandler(QStringLiteral("copyWithEvent:"), [this](const platform::Event *sender) {
        // Copy has no method of its own. With no canvas under the pointer, or one with no layers,
        // the snapshot stays empty and the handler only beeps.
        MRKODraw *canvas = m_app.drawViewForMouseLocation();
        const std::shared_ptr<MRKOSnapshot> shot =
            canvas && canvas->hasLayers() ? canvas->snapshots().snapshot() : nullptr;
        if (!shot) {
            platform::beep();
            return;
        }
        // The setting picks the whole-screen image or the drawings alone. The pasteboard results
        // are discarded, so the button is highlighted whichever way the copy goes.
        if (m_app.wholeScreenToClipboard())
            (void)shot->wholeSnapshotImageToPasteboard();
        else
            (void)shot->drawingsImageToPasteboard();
        m_app.highlightStatusBarButtonWithEvent(sender);
    });
}

void SelectionCommands::selectAllWithEvent(const platform::Event *sender)
{
    // When the snapshot manager wants select-all, it takes the command, and the canvas under the
    // pointer is not looked at.
    if (MRKOSnapshotManager::wantsToSelectAllSnapshots()) {
        MRKOSnapshotManager::sharedSnapshotManager().selectAll();
        m_app.highlightStatusBarButtonWithEvent(sender);
        return;
    }
    MRKODraw *canvas = m_app.drawViewForMouseLocation();
    if (!canvas || !canvas->hasLayers()) {
        platform::beep();
        return;
    }
    canvas->selection().selectAllLayers();
    m_app.highlightStatusBarButtonWithEvent(sender);
}

void SelectionCommands::selectLayerWithEvent(const platform::Event *sender)
{
    MRKODraw *canvas = m_app.drawViewForMouseLocationRespectingQuickTour();
    // A canvas that cannot make a static selection beeps just as a missing canvas does.
    if (!canvas || !canvas->staticSelection().tryToMakeStaticSelection()) {
        platform::beep();
        return;
    }
    m_app.highlightStatusBarButtonWithEvent(sender);
}

void SelectionCommands::groupWithEvent(const platform::Event *sender)
{
    // The glue layer is created only when gluing is possible; either step failing gives the same
    // single beep.
    if (!inkora::CanvasMove::canGlueLayers() || !inkora::CanvasMove::createGlueLayer()) {
        platform::beep();
        return;
    }
    m_app.highlightStatusBarButtonWithEvent(sender);
}

void SelectionCommands::scissorsCutWithEvent(const platform::Event *sender)
{
    // Switching has no failure path, so the button is always highlighted.
    toggleScissors();
    m_app.highlightStatusBarButtonWithEvent(sender);
}

void SelectionCommands::handWithEvent(const platform::Event *sender)
{
    toggleHand();
    m_app.highlightStatusBarButtonWithEvent(sender);
}

namespace {

// The mode of the canvas under the pointer decides the new mode for all canvases. Asking for the
// mode it already has gives None, and anything else gives the mode asked for. For example, with
// scissors on under the pointer, toggleScissors sets every canvas to None, while toggleHand sets
// every canvas to Move. With no canvas under the pointer, old is None, so the request is always
// switched on.
void switchAuxAction(AppDelegate &delegate, quint64 action)
{
    MRKODraw *pointed = delegate.drawViewForMouseLocation();
    const quint64 old = pointed ? pointed->auxAction() : MRKOAuxActionNone;
    const quint64 next = old == action ? MRKOAuxActionNone : action;
    for (MRKODraw *canvas : delegate.drawViews())
        canvas->setAuxAction(next);
    // The quick tour's shown drawing takes the same mode as the canvases.
    if (MRKODrawMan *demo = MRKOQuickTour::shownDrawMan())
        demo->setAuxAction(next);
    // The pointed canvas's selection is run with the event being handled, but only when both a
    // pointed canvas and a current event exist.
    if (const platform::Event *current = platform::EventQueue::shared().currentEvent(); pointed && current)
        pointed->selection().selectWithEvent(*current);
    // The old and new modes go to the toolbar together.
    delegate.showAuxActionOnToolbar(old, next);
}

} // namespace

void SelectionCommands::toggleScissors()
{
    switchAuxAction(m_app, MRKOAuxActionScissors);
}

void SelectionCommands::toggleHand()
{
    switchAuxAction(m_app, MRKOAuxActionMove);
}

void SelectionCommands::removeAuxAction()
{
    // Only the canvas under the pointer is read. Asking again for its own mode makes
    // switchAuxAction give None for every canvas. With no canvas, or a canvas in neither mode,
    // nothing changes.
    const MRKODraw *canvas = m_app.drawViewForMouseLocation();
    if (!canvas)
        return;
    if (canvas->auxAction() == MRKOAuxActionScissors)
        toggleScissors();
    else if (canvas->auxAction() == MRKOAuxActionMove)
        toggleHand();
}

void SelectionCommands::removeAuxActionIfNeeded()
{
    if (m_app.hasAuxActions())
        removeAuxAction();
}

} // namespace inkora
