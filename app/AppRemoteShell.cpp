/*
 * Serves the remote's requests to the application shell by forwarding them to the shared delegate,
 * its active tool bar, the colour popover, MRKODraw and the user defaults. The delegate is looked
 * up anew on every call. When it is missing, commands are skipped and queries answer 0, false or
 * std::nullopt. Commands that take an event are handed nullptr. Text editing goes through
 * CanvasText. commonTextView rebinds the one EditorTextView this object owns to CanvasText's
 * shared editor before lending it out.
 */
#include "app/AppRemoteShell.h"

#include "app/AppDelegate.h"
#include "canvas/CanvasText.h"
#include "canvas/MRKODraw.h"
#include "foundation/MRKOInkoraState.h"
#include "foundation/MRKOUtils.h"
#include "objects/MRKOTextView.h"
#include "platform/Defaults.h"
#include "platform/Screens.h"
#include "platform/Services.h"
#include "remote/MRKOUDPController.h"
#include "tools/KVPopover.h"
#include "tools/MRKOTools.h"

#include <QPointer>
#include <QTextCursor>
#include <QWidget>

namespace inkora {

// The canvases' shared editor as the phone types into it; its edits are steps of the application's undo manager.
class EditorTextView final : public RemoteTextView
{
public:
    // A null editor is allowed and simply leaves the adapter with nothing to act on.
    void setEditor(MRKOTextView *editor) { m_editor = editor; }
    // Reads false both before any editor is set and after the set editor is destroyed.
    [[nodiscard]] bool hasEditor() const { return m_editor; }

    // Lower end of the selection, or the caret when nothing is selected; 0 while unbound.
    [[nodiscard]] qsizetype selectedLocation() const override
    {
        return m_editor ? m_editor->textCursor().selectionStart() : 0;
    }
    // Full editor text, or an empty QString while unbound.
    [[nodiscard]] QString string() const override { return m_editor ? m_editor->string() : QString(); }
    // While unbound the replacement is silently skipped; otherwise location, length and text reach
    // the editor as given.
    void replaceCharactersInRangeWithString(qsizetype location, qsizetype length, const QString &text) override
    {
        if (m_editor)
            m_editor->replaceCharactersInRange(location, length, text);
    }
    // Returned even while unbound, so remote edits and their undo steps land in the one
    // application-wide manager.
    [[nodiscard]] platform::UndoManager &undoManager() override { return AppDelegate::undoManager(); }

private:
    // A QPointer, so when the editor is destroyed elsewhere this field reads null instead of
    // dangling.
    QPointer<MRKOTextView> m_editor;
};

// The adapter exists from construction on and is only rebound afterwards, never replaced.
AppRemoteShell::AppRemoteShell() : m_textView(std::make_unique<EditorTextView>()) {}

// Out of line because EditorTextView is only forward-declared in the header, and std::unique_ptr
// needs the full type to delete it.
AppRemoteShell::~AppRemoteShell() = default;

void AppRemoteShell::toggleInkora()
{
    if (AppDelegate *delegate = AppDelegate::shared())
        delegate->toggleInkora();
}

void AppRemoteShell::undoWithEvent()
{
    // nullptr is handed over as the event, as for every event-taking command in this class.
    if (AppDelegate *delegate = AppDelegate::shared())
        delegate->undoWithEvent(nullptr);
}

void AppRemoteShell::redoWithEvent()
{
    if (AppDelegate *delegate = AppDelegate::shared())
        delegate->redoWithEvent(nullptr);
}

void AppRemoteShell::repeatLayer()
{
    if (AppDelegate *delegate = AppDelegate::shared())
        delegate->repeatLayer();
}

void AppRemoteShell::nextThickness()
{
    if (AppDelegate *delegate = AppDelegate::shared())
        delegate->nextThickness(nullptr);
}

void AppRemoteShell::dissolveModeWithEvent()
{
    if (AppDelegate *delegate = AppDelegate::shared())
        delegate->dissolveModeWithEvent(nullptr);
}

void AppRemoteShell::makeNextScreenActive()
{
    if (AppDelegate *delegate = AppDelegate::shared())
        delegate->makeNextScreenActive();
}

void AppRemoteShell::showHideToolbar()
{
    if (AppDelegate *delegate = AppDelegate::shared())
        delegate->showHideToolbar(nullptr);
}

void AppRemoteShell::nextColorType()
{
    if (AppDelegate *delegate = AppDelegate::shared())
        delegate->nextColorType(nullptr);
}

quint64 AppRemoteShell::colorType()
{
    const AppDelegate *delegate = AppDelegate::shared();
    return delegate ? delegate->colorType() : 0;
}

void AppRemoteShell::setColorType(quint64 colorType)
{
    if (AppDelegate *delegate = AppDelegate::shared())
        delegate->setColorType(colorType);
}

void AppRemoteShell::clearCanvasWithEvent()
{
    if (AppDelegate *delegate = AppDelegate::shared())
        delegate->clearCanvasWithEvent(nullptr);
}

bool AppRemoteShell::darkOverlayIsActive()
{
    const AppDelegate *delegate = AppDelegate::shared();
    return delegate && delegate->darkOverlayIsActive();
}

void AppRemoteShell::toggleDarkOverlay()
{
    if (AppDelegate *delegate = AppDelegate::shared())
        delegate->toggleDarkOverlay();
}

void AppRemoteShell::removeAllDarkOverlaysIfNeeded()
{
    if (AppDelegate *delegate = AppDelegate::shared())
        delegate->removeAllDarkOverlaysIfNeeded();
}

void AppRemoteShell::changeHue(float hue)
{
    if (AppDelegate *delegate = AppDelegate::shared())
        delegate->changeHue(hue);
}

std::optional<QByteArray> AppRemoteShell::inkoraState()
{
    const AppDelegate *delegate = AppDelegate::shared();
    if (!delegate)
        return std::nullopt;
    // Encoded on each request, so every answer reflects the delegate's current state.
    return MRKOInkoraStateUtils::encodeInkoraState(delegate->inkoraState());
}

quint8 AppRemoteShell::undoMask()
{
    const AppDelegate *delegate = AppDelegate::shared();
    return delegate ? delegate->undoMask() : 0;
}

bool AppRemoteShell::simulateArrowKeys()
{
    // Only the value 1 turns this on; 0 or any other integer leaves it off.
    return MRKOUtils::userDefaults().integerForKey(QStringLiteral("SimulateArrowKeys")) == 1;
}

bool AppRemoteShell::hasActiveToolBar()
{
    const AppDelegate *delegate = AppDelegate::shared();
    return delegate && delegate->activeToolBar();
}

void AppRemoteShell::changeToolForced(quint64 toolType, bool forced)
{
    // Skipped when there is no delegate or the delegate has no active tool bar.
    if (MRKOTools *toolBar = AppDelegate::shared() ? AppDelegate::shared()->activeToolBar() : nullptr)
        toolBar->changeToolForced(toolType, forced);
}

double AppRemoteShell::colorPopoverHue()
{
    double hue = 0;
    double saturation = 0;
    double brightness = 0;
    // Only the hue is kept; saturation and brightness are filled in and discarded.
    inkora::srgbToHsb(KVPopover::sharedPopover().color(), &hue, &saturation, &brightness);
    return hue;
}

double AppRemoteShell::canvasHue()
{
    return MRKODraw::hue();
}

int AppRemoteShell::screensCount()
{
    // The platform's screen count, cast from the list size to int.
    return int(platform::services().screens->screens().size());
}

void AppRemoteShell::openRemote()
{
    // The pane opens on the tool bar's side panel, the overlay shown with its tool bar first.
    AppDelegate *delegate = AppDelegate::shared();
    if (!delegate)
        return;
    delegate->activateInkoraWithToolbarIfNeeded();
    // Looked up only after activation; if there is still no tool bar, the pane does not open.
    if (MRKOTools *toolBar = delegate->activeToolBar())
        toolBar->openRemote();
}

bool AppRemoteShell::isTextEditing()
{
    // Asks CanvasText, not the delegate, so this answers even while no delegate exists.
    return inkora::CanvasText::isTextEditing();
}

RemoteTextView *AppRemoteShell::commonTextView()
{
    // Rebinding on each request keeps the adapter on whichever editor CanvasText currently shares.
    m_textView->setEditor(inkora::CanvasText::commonTextView());
    // nullptr whenever CanvasText has no shared editor; otherwise always the same owned adapter.
    return m_textView->hasEditor() ? m_textView.get() : nullptr;
}

void AppRemoteShell::removeTextViewAndUndoActionsIfNeeded()
{
    inkora::CanvasText::removeTextViewAndUndoActionsIfNeeded();
}

void AppRemoteShell::updateColorBallUnderPointer()
{
    if (AppDelegate *delegate = AppDelegate::shared()) {
        // Only the canvas under the mouse updates; nothing happens without a delegate or such a
        // canvas.
        if (MRKODraw *canvas = delegate->drawViewForMouseLocation())
            canvas->colorBallNeedUpdate();
    }
}

} // namespace inkora
