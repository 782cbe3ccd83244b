/*
 * Answers remote-control requests by forwarding each one to the shared application delegate, its
 * active tool bar, the colour popover, MRKODraw's statics or the user defaults. The delegate is
 * fetched anew on every call and each use is guarded. When it is missing, commands do nothing and
 * queries answer 0, false or std::nullopt. Commands that take an event receive nullptr.
 * EditorTextView puts the canvases' common editor behind RemoteTextView. commonTextView rebinds
 * the single adapter this object owns on every call, and hands it out only while an editor exists.
 */
#include "app/AppRemoteNeighbours.h"

#include "app/AppDelegate.h"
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
    // Accepts null, which leaves the adapter unbound; commonTextView rebinds it on every call.
    void setEditor(MRKOTextView *editor) { m_editor = editor; }
    // Turns false on its own once the bound editor is destroyed, because the QPointer clears
    // itself.
    [[nodiscard]] bool hasEditor() const { return m_editor; }

    // QTextCursor::selectionStart gives the lower end of the selection whichever way it was
    // dragged, or the caret position when nothing is selected; with no editor the answer is 0.
    [[nodiscard]] qsizetype selectedLocation() const override
    {
        return m_editor ? m_editor->textCursor().selectionStart() : 0;
    }
    // An empty string while unbound, so callers see zero-length text.
    [[nodiscard]] QString string() const override { return m_editor ? m_editor->string() : QString(); }
    // Without an editor the edit is dropped with no error; otherwise location, length and text are
    // passed on as given.
    void replaceCharactersInRangeWithString(qsizetype location, qsizetype length, const QString &text) override
    {
        if (m_editor)
            m_editor->replaceCharactersInRange(location, length, text);
    }
    // Always the application's undo manager, even with no editor bound, so remote edits and every
    // other undoable action share one history.
    [[nodiscard]] platform::UndoManager &undoManager() override { return AppDelegate::undoManager(); }

private:
    // Non-owning: once the editor is destroyed this reads null, and each method above takes its
    // no-editor branch.
    QPointer<MRKOTextView> m_editor;
};

// Creates the one adapter, unbound; it lives as long as this object, so the pointer commonTextView
// hands out stays valid with it.
AppRemoteNeighbours::AppRemoteNeighbours() : m_textView(std::make_unique<EditorTextView>()) {}

// Defaulted here, where EditorTextView is a complete type, since the deleter of std::unique_ptr
// needs the full type.
AppRemoteNeighbours::~AppRemoteNeighbours() = default;

bool AppRemoteNeighbours::isActiveAndShown()
{
    const AppDelegate *delegate = AppDelegate::shared();
    return delegate && delegate->isActiveAndShown();
}

void AppRemoteNeighbours::toggleInkora()
{
    if (AppDelegate *delegate = AppDelegate::shared())
        delegate->toggleInkora();
}

void AppRemoteNeighbours::undoWithEvent()
{
    if (AppDelegate *delegate = AppDelegate::shared())
        delegate->undoWithEvent(nullptr);
}

void AppRemoteNeighbours::redoWithEvent()
{
    if (AppDelegate *delegate = AppDelegate::shared())
        delegate->redoWithEvent(nullptr);
}

void AppRemoteNeighbours::repeatLayer()
{
    if (AppDelegate *delegate = AppDelegate::shared())
        delegate->repeatLayer();
}

void AppRemoteNeighbours::nextThickness()
{
    if (AppDelegate *delegate = AppDelegate::shared())
        delegate->nextThickness(nullptr);
}

void AppRemoteNeighbours::dissolveModeWithEvent()
{
    if (AppDelegate *delegate = AppDelegate::shared())
        delegate->dissolveModeWithEvent(nullptr);
}

void AppRemoteNeighbours::makeNextScreenActive()
{
    if (AppDelegate *delegate = AppDelegate::shared())
        delegate->makeNextScreenActive();
}

void AppRemoteNeighbours::showHideToolbar()
{
    if (AppDelegate *delegate = AppDelegate::shared())
        delegate->showHideToolbar(nullptr);
}

void AppRemoteNeighbours::nextColorType()
{
    if (AppDelegate *delegate = AppDelegate::shared())
        delegate->nextColorType(nullptr);
}

quint64 AppRemoteNeighbours::colorType()
{
    const AppDelegate *delegate = AppDelegate::shared();
    return delegate ? delegate->colorType() : 0;
}

void AppRemoteNeighbours::setColorType(quint64 colorType)
{
    if (AppDelegate *delegate = AppDelegate::shared())
        delegate->setColorType(colorType);
}

void AppRemoteNeighbours::clearCanvasWithEvent()
{
    if (AppDelegate *delegate = AppDelegate::shared())
        delegate->clearCanvasWithEvent(nullptr);
}

bool AppRemoteNeighbours::darkOverlayIsActive()
{
    const AppDelegate *delegate = AppDelegate::shared();
    return delegate && delegate->darkOverlayIsActive();
}

void AppRemoteNeighbours::toggleDarkOverlay()
{
    if (AppDelegate *delegate = AppDelegate::shared())
        delegate->toggleDarkOverlay();
}

void AppRemoteNeighbours::removeAllDarkOverlaysIfNeeded()
{
    if (AppDelegate *delegate = AppDelegate::shared())
        delegate->removeAllDarkOverlaysIfNeeded();
}

void AppRemoteNeighbours::changeHue(float hue)
{
    if (AppDelegate *delegate = AppDelegate::shared())
        delegate->changeHue(hue);
}

std::optional<QByteArray> AppRemoteNeighbours::inkoraState()
{
    const AppDelegate *delegate = AppDelegate::shared();
    if (!delegate)
        return std::nullopt;
    // The delegate's current state is serialized on each call; only a missing delegate yields
    // std::nullopt.
    return MRKOInkoraStateUtils::encodeInkoraState(delegate->inkoraState());
}

quint8 AppRemoteNeighbours::undoMask()
{
    const AppDelegate *delegate = AppDelegate::shared();
    return delegate ? delegate->undoMask() : 0;
}

bool AppRemoteNeighbours::simulateArrowKeys()
{
    // True only for a stored integer of exactly 1; any other value, 2 for instance, reads as
    // false.
    return MRKOUtils::userDefaults().integerForKey(QStringLiteral("SimulateArrowKeys")) == 1;
}

bool AppRemoteNeighbours::hasActiveToolBar()
{
    const AppDelegate *delegate = AppDelegate::shared();
    return delegate && delegate->activeToolBar();
}

void AppRemoteNeighbours::changeToolForced(quint64 toolType, bool forced)
{
    // The delegate is looked up twice; a missing delegate, or a delegate with no active tool bar,
    // leaves the request unapplied.
    if (MRKOTools *toolBar = AppDelegate::shared() ? AppDelegate::shared()->activeToolBar() : nullptr)
        toolBar->changeToolForced(toolType, forced);
}

double AppRemoteNeighbours::colorPopoverHue()
{
    double hue = 0;
    double saturation = 0;
    double brightness = 0;
    // Converts the popover's current sRGB colour to HSB and keeps only the hue; saturation and
    // brightness are computed and thrown away.
    inkora::srgbToHsb(KVPopover::sharedPopover().color(), &hue, &saturation, &brightness);
    return hue;
}

double AppRemoteNeighbours::canvasHue()
{
    return MRKODraw::hue();
}

int AppRemoteNeighbours::screensCount()
{
    // Counts every screen the platform reports, narrowed from the list's size type to int.
    return int(platform::services().screens->screens().size());
}

void AppRemoteNeighbours::openRemote()
{
    // The pane opens on the tool bar's side panel, the overlay shown with its tool bar first.
    AppDelegate *delegate = AppDelegate::shared();
    if (!delegate)
        return;
    delegate->activateInkoraWithToolbarIfNeeded();
    // The tool bar is fetched only after activation; if there is still none, the pane stays
    // closed.
    if (MRKOTools *toolBar = delegate->activeToolBar())
        toolBar->openRemote();
}

bool AppRemoteNeighbours::isTextEditing()
{
    return MRKODraw::isTextEditing();
}

RemoteTextView *AppRemoteNeighbours::commonTextView()
{
    // Rebinding on every call keeps the adapter on whichever editor MRKODraw shares now; a null
    // result leaves it unbound.
    m_textView->setEditor(MRKODraw::commonTextView());
    // Either the same adapter object each time or nullptr, never a fresh object.
    return m_textView->hasEditor() ? m_textView.get() : nullptr;
}

void AppRemoteNeighbours::removeTextViewAndUndoActionsIfNeeded()
{
    MRKODraw::removeTextViewAndUndoActionsIfNeeded();
}

void AppRemoteNeighbours::updateColorBallUnderPointer()
{
    if (AppDelegate *delegate = AppDelegate::shared()) {
        // Only the canvas under the mouse refreshes its colour ball; with no delegate or no canvas
        // there, nothing happens.
        if (MRKODraw *canvas = delegate->drawViewForMouseLocation())
            canvas->colorBallNeedUpdate();
    }
}

} // namespace inkora
