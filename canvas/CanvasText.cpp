// Text objects on the canvas: the in-place editing lifecycle, the text box of a drag, badges, timers made from text
// and the gestures that change the edited text's size and colour.
#include "canvas/CanvasText.h"

#include "canvas/CanvasLayers.h"
#include "canvas/CanvasSelection.h"
#include "canvas/CanvasShapes.h"
#include "canvas/CanvasShell.h"
#include "canvas/CanvasSnapshotPanel.h"
#include "canvas/CanvasUndo.h"
#include "canvas/DrawingFinisher.h"
#include "canvas/HueWrap.h"
#include "canvas/MRKODissolveMode.h"
#include "canvas/MRKODraw.h"
#include "canvas/MRKOHolder.h"
#include "canvas/MRKOLayerOrder.h"
#include "canvas/MRKOWindow.h"
#include "canvas/MRKOWindowController.h"
#include "canvas/Overlay.h"
#include "canvas/StaticSelection.h"
#include "canvas/StrokeCache.h"
#include "canvas/StrokeState.h"
#include "foundation/FoundationShell.h"
#include "foundation/InkoraLog.h"
#include "foundation/LiveSettings.h"
#include "foundation/MRKOUtils.h"
#include "foundation/NSColor+OnOffColor.h"
#include "foundation/NSEvent+MouseEvent.h"
#include "foundation/SharedUndo.h"
#include "objects/CALayer+OpaqueContent.h"
#include "objects/MRKOFontController.h"
#include "objects/MRKOFontUtils.h"
#include "objects/MRKOSelectedLayerControls.h"
#include "objects/MRKOTextBadgeController.h"
#include "objects/MRKOTextPill.h"
#include "objects/MRKOTextView.h"
#include "objects/MRKOTimerLayer.h"
#include "objects/NSArray+VariFilters.h"
#include "objects/NSAttributedString+CIImage.h"
#include "objects/NSString+BezierText.h"
#include "objects/TextLayoutCache.h"
#include "platform/BitmapContext.h"
#include "platform/Dispatch.h"
#include "platform/EventQueue.h"
#include "platform/Geometry.h"
#include "platform/NotificationCenter.h"
#include "platform/Screens.h"
#include "platform/Services.h"
#include "platform/Transaction.h"
#include "platform/UndoManager.h"
#include "tools/KVPopover.h"
#include "tools/MRKOToolColor.h"
#include "tools/MRKOTools.h"

#include <QPointer>

#include <cmath>

namespace {

// Only one editor exists across all canvases; parentDrawView tells which canvas it edits on.
// QPointer turns it null if the widget is destroyed, and null means no editing is under way.
QPointer<MRKOTextView> s_editor;               // the one editor; a child widget of the canvas it edits on
// This is set when an editor opens. It is put back on the layer by revert, by an unedited
// conclusion or by an emptied freeze-mode object. It is read for the "Change Text" undo and
// cleared at the end of concludeTextEditing.
std::shared_ptr<MRKOTextPill> s_savedTextPill; // the edited model as it was when editing began

// The start notice is posted by makeTextViewWithLayer once an editor opens. The end notice is
// posted by removeTextViewAndUndoActionsIfNeeded once one goes.
const QString kEditingDidStart = QStringLiteral("MRKONotificationTextEditingDidStart");
const QString kEditingDidEnd = QStringLiteral("MRKONotificationTextEditingDidEnd");

// This delay is used for clearing a new object's placeholder and for refreshing the insertion
// point's colour.
constexpr double kOpenDelay = 0.01;       // seconds
// A burst of selection changes runs the typing-attribute check only once, this long after the last
// change.
constexpr double kTypingCheckDelay = 0.1; // seconds
// A dragged text box smaller than this in width or height draws nothing.
constexpr double kMinimumBox = 4;         // points
constexpr double kSmallestFontSize = 10;  // points
// For example, a first display 1080 points high allows fonts up to 648 points.
constexpr double kLargestFontShare = 0.6; // of the first display's height
// This is added to the click's x to place the far corner (point3) of a clicked text or a badge.
constexpr double kBadgeWidth = 200;       // points
// Two gradient hues closer than this are spread apart before a hue change, so the gradient does
// not collapse into one colour.
constexpr double kSeparatedHues = 0.01;

// The tool bar's touch strip shows its tools again once the keyboard changes hands.
void resetActiveToolBarTouchBar()
{
    // There may be no active tool bar, in which case nothing happens.
    if (MRKOTools *toolBar = inkora::overlay().activeToolBar())
        toolBar->resetTouchBarIfAvailable();
}

// Start direction of a text gradient: from the corner the drag started at.
quint64 startDirection(QPointF from, QPointF to)
{
    // For example, from (100,100) to (50,200) gives 10 + 8 + 2 = 20, and from (0,0) to (10,10)
    // gives 10 + 0 + 2 = 12.
    return 10 + (from.x() > to.x() ? 8 : 0) + (from.y() <= to.y() ? 2 : 0);
}

double firstScreenHeight()
{
    const QList<platform::ScreenInfo> screens = platform::services().screens->screens();
    // With no screens this gives 0. The font size limit then becomes 0, so every size change is
    // refused.
    return screens.isEmpty() ? 0 : screens.first().frame.height();
}

std::optional<QFont> defaultTextFont()
{
    return MRKOFontController::sharedFontController().defaultFont();
}

// A text box dragged open is fitted, measured and drawn at every sample, mostly at sizes it had before. Never
// destroyed: its fonts must not go after the application's font database.
inkora::TextLayoutCache &draggedTextLayouts()
{
    static auto &layouts = *new inkora::TextLayoutCache;
    return layouts;
}

// This is declared ahead because the two undo functions each register the other as their undo.
void addTimersUndoably(MRKODraw &canvas, const std::vector<platform::LayerPtr> &timers);

// Timers live outside the drawings, so they are removed and put back here rather than by the layer order: an undo
// brings them back as timers, running again from their full time, not as drawings.
void removeTimersUndoably(MRKODraw &canvas, const std::vector<platform::LayerPtr> &timers)
{
    platform::UndoManager &manager = inkora::sharedUndoManager();
    // The inverse is registered before the removal. Each undo then registers its own inverse, so
    // undo and redo alternate between removing and adding the same timer layers.
    manager.registerUndo(static_cast<QObject *>(&canvas), [&canvas, timers] { addTimersUndoably(canvas, timers); });
    manager.setActionName(QStringLiteral("Remove Layers"));
    canvas.undo().updateRedoFlag();
    for (const platform::LayerPtr &timer : timers)
        timer->removeFromSuperlayer();
    // Once the last timer has gone, the container is removed from the view layer as well.
    canvas.text().removeTimersContainerIfNeeded();
}

void addTimersUndoably(MRKODraw &canvas, const std::vector<platform::LayerPtr> &timers)
{
    platform::UndoManager &manager = inkora::sharedUndoManager();
    manager.registerUndo(static_cast<QObject *>(&canvas), [&canvas, timers] { removeTimersUndoably(canvas, timers); });
    manager.setActionName(QStringLiteral("Add Layers"));
    canvas.undo().updateRedoFlag();
    {
        // All timers are added within one transaction scope that closes before any timer starts.
        platform::TransactionScope noAnimation(true);
        for (const platform::LayerPtr &timer : timers)
            canvas.text().timersContainer()->addSublayer(timer);
    }
    // Only layers that are MRKOTimerLayer are started; any other layer in the list is added but
    // not started.
    for (const platform::LayerPtr &layer : timers)
        if (const auto timer = std::dynamic_pointer_cast<MRKOTimerLayer>(layer))
            timer->start();
}

} // namespace

namespace inkora {

// ---------------------------------------------------------------------------------------------------------------
// The shared editor

bool CanvasText::isTextEditing()
{
    // This is true exactly while the shared editor exists, on any canvas.
    return s_editor != nullptr;
}

MRKOTextView *CanvasText::commonTextView()
{
    return s_editor;
}

void CanvasText::cleanUpTextViewUndoActions()
{
    if (s_editor)
        s_editor->cleanUpAllUndoActions();
}

void CanvasText::becomeTextViewAsFirstResponder()
{
    // With no editor, nothing is activated or focused.
    if (!s_editor)
        return;
    // Typing comes to us as to a program in front when the hidden tool bar keeps its keyboard or the tools show.
    inkora::CanvasShell &shell = inkora::canvasShell();
    // There may be no active window controller. Then only the shell's touch-bar setting decides
    // which branch runs.
    const MRKOWindowController *active = inkora::overlay().activeWindowController();
    if (shell.keepTouchBarWOToolbar() || (active && !active->toolsHidden())) {
        // The program is activated only when it is not already effective.
        if (!inkora::foundationShell().isSelfAppEffective())
            MRKOUtils::activateAppDecide(true);
    } else {
        shell.forceBringAppOnFrontWithoutToolbarIfNeeded();
    }
    // The overlay window updates its key acceptance before it is activated and raised. Focus goes
    // to the editor last, once its window is in front.
    if (QWidget *window = s_editor->window()) {
        auto *overlay = qobject_cast<MRKOWindow *>(window);
        if (overlay)
            overlay->updateKeyAcceptance();
        window->activateWindow();
        // In front of its own level only: the tool bar and what else stands above the overlay stays above it.
        if (overlay)
            overlay->orderFront();
        else
            window->raise();
    }
    s_editor->setFocus(Qt::OtherFocusReason);
}

void CanvasText::removeTextViewAndUndoActionsIfNeeded()
{
    if (!s_editor)
        return;
    // The shared pointer is cleared before any teardown, so a call that re-enters from the hide or
    // the cleanup finds no editor and returns at once.
    MRKOTextView *editor = s_editor;
    s_editor = nullptr;
    editor->cleanUpAllUndoActions();
    MRKOTextView::setCommonTextView(nullptr);
    editor->hide();
    if (auto *overlay = qobject_cast<MRKOWindow *>(editor->window()))
        overlay->updateKeyAcceptance();
    // It may be running one of its own handlers: it goes once that has returned.
    editor->deleteLater();
    // This is the counterpart of unregisterKeysForTypingIfNeeded in makeTextViewWithLayer: the
    // typing keys come back once no editor is open.
    MRKOUtils::registerKeysForTypingIfNeeded();
    platform::NotificationCenter::defaultCenter().post(kEditingDidEnd);
    inkora::ensureSnapshotPanelKeyWindowIfNeededAfterDelay();
    resetActiveToolBarTouchBar();
}

void CanvasText::endTextEditingIfNeeded()
{
    // Only resigning is asked for here. The editor stays until
    // removeTextViewAndUndoActionsIfNeeded is called.
    if (s_editor)
        s_editor->resignEditing();
}

bool CanvasText::shouldRegisterUndoForAddLayerAction()
{
    // The answer is false only while an editor holds a fresh (initial) object that is still empty,
    // on a canvas in fade mode. Every other case registers an undo.
    if (!s_editor || !s_editor->string().isEmpty() || !s_savedTextPill || !s_savedTextPill->initialPill())
        return true;
    const auto *canvas = dynamic_cast<const MRKODraw *>(s_editor->parentDrawView());
    return !canvas || canvas->dissolveMode() != MRKODissolveModeFade;
}

bool CanvasText::isTimerInactive(const platform::Layer &layer)
{
    return OpaqueContent::isTimerInactive(layer);
}

bool CanvasText::textViewFrameContainsPointer() const
{
    // This is true only when the editor belongs to this canvas and its frame contains the
    // pointer's current location.
    return s_editor && s_editor->parentDrawView() == &m_canvas && s_editor->frame().contains(m_canvas.mouseLocation());
}

platform::LayerPtr CanvasText::editedTextLayerHere() const
{
    // The edited layer is returned only when the editor works on this canvas; otherwise the result
    // is null.
    return s_editor && s_editor->parentDrawView() == &m_canvas ? s_editor->currentTextLayer() : nullptr;
}

void CanvasText::applyColorsToEditedText(const inkora::SrgbColor &color1, const inkora::SrgbColor &color2,
                                         bool registerUndo)
{
    // Colours are applied only to an editor on this canvas.
    if (s_editor && s_editor->parentDrawView() == &m_canvas)
        s_editor->undoColorsRegisterUndo(color1, color2, registerUndo);
}

// ---------------------------------------------------------------------------------------------------------------
// Starting text

void CanvasText::forceStartTextTyping()
{
    m_canvas.staticSelection().removeStaticSelectionIfNeeded();
    endTextEditingIfNeeded();
    // The new text is placed where the pointer is now, because finalizeTextLayerByClick builds at
    // mouseDownPoint.
    m_stroke.mouseDownPoint = m_canvas.mouseLocation();
    finalizeTextLayerByClick();
}

void CanvasText::showEmojiAndSymbols()
{
    if (!s_editor) {
        m_canvas.staticSelection().removeStaticSelectionIfNeeded();
        m_stroke.mouseDownPoint = m_canvas.mouseLocation();
        finalizeTextLayerByClick();
    }
    // The picker is opened a moment later whether or not an editor was just made. The block checks
    // for an editor only when it runs.
    platform::RunLoop::main().schedule(0.1, [] {
        if (s_editor)
            s_editor->emojiAndSymbols();
    });
}

void CanvasText::makeTextOrBadgeByClick()
{
    // With Option held, a badge showing the badge controller's next counter string is made instead
    // of a text.
    if (platform::EventQueue::shared().currentModifierFlags() & platform::kOptionFlag)
        showTextBadgeWithString(MRKOTextBadgeController::textBadgeController().stringByIncrementingCounter());
    else
        finalizeTextLayerByClick();
}

bool CanvasText::finalizeTextLayerByClick()
{
    const inkora::LiveSettings &live = inkora::liveSettings();
    // A font size setting of 0 stands for 64 points.
    const double size = live.fontSize == 0 ? 64.0 : live.fontSize;
    const double x0 = std::floor(m_stroke.mouseDownPoint.x()), y0 = std::floor(m_stroke.mouseDownPoint.y());
    // For example, a click at (120.7, 40.2) with a size of 64 gives x0 = 120, y0 = 40 and point3 =
    // (320, 104).
    m_stroke.point3 = QPointF(x0 + kBadgeWidth, y0 + size);
    // The hue before the click is kept. It is raised by 0.1 to make the colours, then lowered by
    // 0.05, so the shared hue ends 0.05 past where it began (after wrapping).
    m_stroke.mouseDownHue = MRKODraw::hue();
    MRKODraw::setHue(inkora::wrapHue(MRKODraw::hue() + 0.1));
    m_canvas.makeColorsAccordingType();
    MRKODraw::setHue(inkora::wrapHue(MRKODraw::hue() - 0.05));

    m_stroke.currentString =
        Bezier::attributedStringsWithFontSize(MRKOTextView::placeholderStringValue(), size, defaultTextFont(), 0);
    const QSizeF textSize = MRKOTextView::ensuredSizeOfString(*m_stroke.currentString);
    inkora::SrgbColor first = m_stroke.hueFirstColor, second = m_stroke.hueColor;
    quint64 colorType = quint64(m_canvas.colorType());
    // A constant text colour replaces both gradient colours and forces colour type 1.
    if (live.useConstantTextColor) {
        first = second = MRKOTextView::textForegroundColor();
        colorType = 1;
    }
    const inkora::SrgbColor background =
        live.useTextBackground ? MRKOTextView::textBackgroundColor() : inkora::SrgbColor();
    // point3 lies 200 points to the right and the font size below, so for any size of at least 1
    // this gives 8 + 4 = 12.
    const quint64 direction = (m_stroke.mouseDownPoint.x() > m_stroke.point3.x() ? 16 : 8) +
                              (m_stroke.mouseDownPoint.y() > m_stroke.point3.y() ? 2 : 4);
    auto pill =
        std::make_shared<MRKOTextPill>(*m_stroke.currentString, first, second, colorType, direction, background);
    if (live.textBackgroundSharpCorners)
        pill->setTextBackgroundCornerStyle(MRKOTextBackgroundCornerStyleSharp);
    double radius = 0;
    const inkora::EdgeInsets insets =
        pill->textContainerInsetsWithFont(CIImage::effectiveFont(*m_stroke.currentString), &radius);
    QRectF frame = MRKOTextPill::layerFrameWithInsets(insets, QRectF(QPointF(x0, y0), textSize), textSize);
    // The frame is shifted left and down by the insets, so the text itself starts at the clicked
    // point rather than the background's edge.
    frame.translate(-insets.left, -insets.bottom);
    pill->setTextContainerInsets(insets);
    pill->setCornerRadius(radius);
    m_stroke.workingTextPill = pill;
    m_stroke.currentRect = frame;
    m_canvas.updateColorBall();

    // The drawing is the rendered text, not whatever the cache holds.
    auto layer = platform::Layer::create();
    layer->setContentsScale(m_canvas.displayScale());
    layer->setFrame(frame);
    OpaqueContent::setTextPill(*layer, pill);
    OpaqueContent::updateTextLayer(*layer);
    // The canvas finishes the new layer as it would a drawn one, which makes the editor for it.
    m_canvas.finalizeDrawWithLayerOrNil(layer);
    return true;
}

bool CanvasText::shouldAppearTextViewWithPoint(QPointF point)
{
    const platform::LayerPtr layer = m_canvas.selection().selectedLayerWithPoint(point);
    // Only fully opaque text objects that are not running timers can be edited. A drawing in the
    // middle of a fade fails the opacity test.
    if (!layer || !OpaqueContent::textPill(*layer) || !OpaqueContent::isTimerInactive(*layer) ||
        layer->presentationOpacity() != 1.0)
        return false;
    makeTextViewWithLayer(layer);
    // The click is turned into the editor's coordinates by subtracting its frame's top-left
    // corner.
    if (s_editor)
        s_editor->placeInsertionPointToPointInView(point - s_editor->frame().topLeft());
    return true;
}

void CanvasText::makeTextViewWithLayer(const platform::LayerPtr &layer)
{
    // Only one editor exists, so any current editing is ended and its editor removed before a new
    // one opens.
    endTextEditingIfNeeded();
    removeTextViewAndUndoActionsIfNeeded();
    const std::shared_ptr<MRKOTextPill> saved = layer ? OpaqueContent::textPill(*layer) : nullptr;
    if (!saved)
        return;
    layer->removeAllAnimations();
    m_stroke.textHasEdited = false;
    // The original model is kept aside and the layer is given a copy. Edits change the copy, and
    // the original can be put back by revert or an unedited conclusion.
    s_savedTextPill = saved;
    const bool initial = saved->initialPill();
    OpaqueContent::setTextPill(*layer, std::static_pointer_cast<MRKOTextPill>(saved->copy()));

    std::unique_ptr<MRKOTextView> editor = MRKOTextView::textViewWithLayer(layer, &m_canvas, &m_canvas);
    // If no editor can be made, the layer keeps its copy and s_savedTextPill stays set.
    if (!editor)
        return;
    s_editor = editor.release(); // the canvas widget owns it from here
    MRKOTextView::setCommonTextView(s_editor);
    s_editor->show();
    const QPointer<MRKODraw> self(&m_canvas);
    const QPointer<MRKOTextView> editing = s_editor;
    // The settle step may run later, after the canvas or editor has gone or another editor has
    // replaced this one, so it checks all three first.
    auto settle = [self, editing] {
        if (!self || !editing || editing != s_editor)
            return;
        self->text().updateTextAddEmoji(false);
        editing->ensureTextViewFrameTopSticking();
        editing->updateInsertionPointColor();
    };
    if (initial) {
        // A new object starts empty and shows the dashed placeholder.
        platform::RunLoop::main().schedule(kOpenDelay, [settle, editing] {
            if (!editing)
                return;
            {
                // The placeholder is cleared with the editor's signals blocked and the document's
                // undo switched off. No text-change handling runs, and Qt empties the document's
                // undo stack, so the clearing itself cannot be undone.
                const QSignalBlocker blocker(editing.data());
                editing->document()->setUndoRedoEnabled(false);
                editing->clear();
                editing->document()->setUndoRedoEnabled(true);
            }
            settle();
        });
    } else {
        // An existing object keeps its text, so only the typing attributes are checked and the
        // settle step runs at once.
        s_editor->validateTypingAttributesIfNeeded();
        settle();
    }
    becomeTextViewAsFirstResponder();
    // The typing keys are released so that keystrokes reach the editor.
    // removeTextViewAndUndoActionsIfNeeded registers them again.
    MRKOUtils::unregisterKeysForTypingIfNeeded();
    platform::NotificationCenter::defaultCenter().post(kEditingDidStart);
    resetActiveToolBarTouchBar();
}

void CanvasText::updateTextAddEmoji(bool addEmoji)
{
    if (!s_editor)
        return;
    const platform::LayerPtr layer = s_editor->currentTextLayer();
    const std::shared_ptr<MRKOTextPill> pill = layer ? OpaqueContent::textPill(*layer) : nullptr;
    if (!pill)
        return;
    // The editor's text is written into the layer's model and the layer redrawn. A static
    // selection's bounding box follows the new frame.
    pill->setAttributedString(s_editor->attributedString());
    OpaqueContent::updateTextLayer(*layer);
    if (addEmoji)
        OpaqueContent::appendEmojiIfNeeded(*layer);
    if (m_canvas.hasStaticSelectionLayer() && m_layers.selectedLayerControls)
        m_layers.selectedLayerControls->setBoundingBoxFrame(layer->frame());
}

void CanvasText::revertCurrentTextPillToLayer()
{
    // Nothing happens without an editor and a saved model.
    if (!s_editor || !s_savedTextPill)
        return;
    if (const platform::LayerPtr layer = s_editor->currentTextLayer())
        OpaqueContent::setTextPill(*layer, s_savedTextPill);
}

void CanvasText::textDidChange()
{
    // This flag decides at conclusion whether the edited model is kept and flattened, or the saved
    // one put back.
    m_stroke.textHasEdited = true;
    updateTextAddEmoji(false);
    if (s_editor)
        s_editor->ensureTextViewFrameTopSticking();
    inkora::postUpdateUndoRedo();
}

void CanvasText::textDidEndEditing()
{
    // While a popover prevents window ordering, ending the edit does not conclude it, and the
    // editor stays.
    if (KVPopover *popover = KVPopover::existingPopover(); popover && popover->shouldPreventWindowOrdering())
        return;
    concludeTextEditing();
}

void CanvasText::textViewDidChangeSelection()
{
    // The editor is held weakly, so either delayed block does nothing once the editor has gone.
    const QPointer<MRKOTextView> editor = s_editor;
    if (!editor || !editor->wantsBlendedInsertionPointColor())
        return;
    platform::RunLoop::main().schedule(kOpenDelay, [editor] {
        if (editor)
            editor->updateInsertionPointColor();
    });
    // The earlier request under the same key is cancelled before a new one is queued. Several
    // selection changes in a row therefore run the check once, 0.1 s after the last.
    platform::RunLoop::main().cancelPreviousPerformRequests(editor, QStringLiteral("validateTypingAttributes"));
    platform::RunLoop::main().performAfterDelay(editor, QStringLiteral("validateTypingAttributes"), kTypingCheckDelay,
                                                [editor] {
                                                    if (editor)
                                                        editor->validateTypingAttributesIfNeeded();
                                                });
}

void CanvasText::textViewMenuDidClose()
{
    m_canvas.colorBallNeedUpdate();
    inkora::canvasShell().handleFlagsChangedWithCurrentEvent();
}

void CanvasText::textViewDidChangeColors()
{
    m_canvas.staticSelection().updateStaticSelectionUIIfNeeded();
}

// ---------------------------------------------------------------------------------------------------------------
// Concluding

void CanvasText::concludeTextEditing()
{
    const QPointer<MRKOTextView> editor = s_editor;
    if (!editor)
        return;
    // Text that reads as a timer is made into a timer, and the editor is emptied. The empty-text
    // branch below then takes the text object away.
    if (timerLayerIfNeeded())
        editor->removeAllText();
    m_canvas.staticSelection().removeStaticSelectionIfNeeded();
    const QString text = editor->string();
    const platform::LayerPtr layer = editor->currentTextLayer();
    const std::shared_ptr<MRKOTextPill> saved = s_savedTextPill;
    // Without a layer or a saved model, there is nothing to conclude: the editor is removed and
    // the saved model cleared.
    if (!layer || !saved) {
        removeTextViewAndUndoActionsIfNeeded();
        s_savedTextPill.reset();
        return;
    }
    bool changed = false;
    if (!text.isEmpty()) {
        // Edited text is flattened and redrawn with its emoji, and counts as changed. Unedited
        // text gets back its original model, so the working copy is dropped.
        if (m_stroke.textHasEdited) {
            editor->flattenWrappedStringToTextStorage();
            updateTextAddEmoji(true);
            changed = true;
        } else {
            OpaqueContent::setTextPill(*layer, saved);
            OpaqueContent::appendEmojiIfNeeded(*layer);
        }
        // In fade mode, the finished text goes to repeatLayer and leaves the layer order.
        if (m_canvas.dissolveMode() == MRKODissolveModeFade) {
            m_canvas.finishing().repeatLayer(layer);
            if (m_layers.layerOrder)
                m_layers.layerOrder->forgetLayer(layer.get());
        }
    } else {
        // Emptied text: in fade mode, the last undo is run without registering anything, then the
        // layer is taken off and the repeat holder cleared. In freeze mode, the original model
        // goes back. A fresh object is undone the same way, and an existing one gets an undoable
        // removal.
        editor->cleanUpAllUndoActions();
        if (m_canvas.dissolveMode() == MRKODissolveModeFade) {
            inkora::invokeUndoByDisablingUndoRegistration();
            m_canvas.undo().removeLayerFromCanvas(layer);
            MRKOHolder &holder = MRKOHolder::sharedHolder();
            holder.setLayer(nullptr);
            holder.setDraw(nullptr);
        } else {
            OpaqueContent::setTextPill(*layer, saved);
            if (saved->initialPill())
                inkora::invokeUndoByDisablingUndoRegistration();
            else
                m_canvas.undo().undoRemoveLayer(layer);
        }
    }
    // The editor goes before the undo step is registered. The saved model is still needed by
    // makeTextPillUndoIfNeededWithTextLayer, so it is cleared only afterwards.
    removeTextViewAndUndoActionsIfNeeded();
    if (changed) {
        makeTextPillUndoIfNeededWithTextLayer(layer);
        // A changed fresh object gets no "Change Text" step, since that function skips initial
        // models. Instead, the shell marks the document kept across quits as edited.
        if (saved->initialPill()) {
            inkora::canvasShell().markProxyDocAsEditedIfNeeded();
            inkora::canvasShell().undoManagerDidSomeAction();
        }
    }
    s_savedTextPill.reset();
    // A freeze-mode object that is still attached is redrawn with its emoji.
    if (m_canvas.dissolveMode() == MRKODissolveModeFreeze && layer->superlayer()) {
        OpaqueContent::updateTextLayer(*layer);
        OpaqueContent::appendEmojiIfNeeded(*layer);
    }
    inkora::canvasShell().updateToolbarKeyStatus();
    inkora::postUpdateUndoRedo();
    m_canvas.setCursor(Qt::ArrowCursor);
}

void CanvasText::makeTextPillUndoIfNeededWithTextLayer(const platform::LayerPtr &layer)
{
    const std::shared_ptr<MRKOTextPill> saved = s_savedTextPill;
    // Only an existing object gets this step. Fresh objects are undone by removing the layer they
    // were added in.
    if (!saved || saved->initialPill() || !layer)
        return;
    platform::UndoManager &manager = inkora::sharedUndoManager();
    // Grouping by event is switched off, so this single registration forms its own group. It is
    // switched back on afterwards.
    manager.setGroupsByEvent(false);
    manager.beginUndoGrouping();
    m_canvas.undo().registerCanvasUndo(QStringLiteral("Change Text"),
                                       [this, saved, layer] { undoTextPillForLayer(saved, layer); });
    manager.endUndoGrouping();
    manager.setGroupsByEvent(true);
}

void CanvasText::undoTextPillForLayer(const std::shared_ptr<MRKOTextPill> &pill, const platform::LayerPtr &layer)
{
    removeTextViewAndUndoActionsIfNeeded();
    // A copy of the current model is registered as the inverse before the swap, so redo brings
    // back exactly what was shown. The editor is closed first, so it does not keep editing a model
    // being replaced.
    const std::shared_ptr<MRKOTextPill> current = OpaqueContent::textPill(*layer);
    if (current) {
        const auto copy = std::static_pointer_cast<MRKOTextPill>(current->copy());
        m_canvas.undo().registerCanvasUndo(QStringLiteral("Change Text"),
                                           [this, copy, layer] { undoTextPillForLayer(copy, layer); });
    }
    m_canvas.undo().updateRedoFlag();
    OpaqueContent::setTextPill(*layer, pill);
    OpaqueContent::updateTextLayer(*layer);
    OpaqueContent::appendEmojiIfNeeded(*layer);
}

// ---------------------------------------------------------------------------------------------------------------
// Timers

platform::LayerPtr CanvasText::timerLayerIfNeeded()
{
    if (!s_editor)
        return nullptr;
    const QString text = s_editor->string();
    const platform::LayerPtr layer = s_editor->currentTextLayer();
    if (!layer)
        return nullptr;
    // A positive interval makes a countdown. "00:00" and "0:00" give an ascending timer in format
    // 0, and "00:00:00" and "0:00:00" one in format 1. Both ascending kinds get 86400 seconds (24
    // × 3600). Any other text makes no timer.
    double interval = MRKOTimerLayer::intervalOfTimerString(text);
    bool ascending = false;
    qint64 format = 0;
    if (interval <= 0) {
        // The comparison is exact, so text with spaces or other digits is not an ascending timer.
        if (text == QLatin1String("00:00") || text == QLatin1String("0:00")) {
            ascending = true;
        } else if (text == QLatin1String("00:00:00") || text == QLatin1String("0:00:00")) {
            ascending = true;
            format = 1;
        } else {
            return nullptr;
        }
        interval = 86400.0;
    }
    // The model is brought up to date with the editor's text before the timer layer is derived
    // from it.
    updateTextAddEmoji(false);
    const auto timer = std::static_pointer_cast<MRKOTimerLayer>(OpaqueContent::timerLayer(*layer));
    // If the layer yields no timer, nothing is added or started.
    if (!timer)
        return nullptr;
    timer->setTimeInterval(interval);
    timer->setAscending(ascending);
    timer->setAscendingFormat(format);
    {
        platform::TransactionScope noAnimation(true);
        // The timer joins the timers container, which is made here if needed. It starts only once
        // the transaction scope has closed.
        timersContainer()->addSublayer(timer);
    }
    timer->start();
    return timer;
}

const platform::LayerPtr &CanvasText::timersContainer()
{
    // The container is made on first use, at the canvas's bounds. It is inserted at index 0, first
    // among the view layer's sublayers.
    if (!m_timersContainer) {
        m_timersContainer = platform::Layer::create();
        platform::TransactionScope transaction(true);
        m_timersContainer->setFrame(m_canvas.bounds());
        m_layers.viewLayer->insertSublayer(m_timersContainer, 0);
    }
    return m_timersContainer;
}

void CanvasText::removeTimersContainerIfNeeded()
{
    // The container is removed only when it holds no timers.
    if (m_timersContainer && m_timersContainer->sublayers().empty())
        removeTimersContainer();
}

void CanvasText::removeTimersContainer()
{
    if (m_timersContainer)
        m_timersContainer->removeFromSuperlayer();
    m_timersContainer.reset();
}

void CanvasText::removeAllTimersIfNeeded()
{
    // All current timers are removed as one undoable "Remove Layers" step. Without a container,
    // nothing is done.
    if (m_timersContainer)
        removeTimersUndoably(*&m_canvas, m_timersContainer->sublayers());
}

// ---------------------------------------------------------------------------------------------------------------
// Clearing all but some kinds

void CanvasText::clearCanvasExclusion()
{
    // Nothing happens when the finisher cancels the clear, or when there is no container.
    if (m_canvas.finishing().shouldCancelClearAction() || !m_layers.layersContainer)
        return;
    const std::vector<platform::LayerPtr> all = m_layers.layersContainer->sublayers();
    const std::vector<platform::LayerPtr> kept = VariFilters::filteredLayersForClearCanvasExclusion(all);
    // If nothing is kept, this is a plain clear. If everything is kept, nothing is cleared at all.
    if (kept.empty()) {
        m_canvas.finishing().clearCanvas();
        return;
    }
    if (kept.size() == all.size())
        return;
    // For example, with 5 drawings of which 2 are kept, the other 3 are listed to fade. The canvas
    // is then cleared, and in freeze mode the 2 kept are added back as an undoable step.
    if (inkora::liveSettings().fadeClearScreenInFreezeMode) {
        std::vector<platform::LayerPtr> fading;
        for (const platform::LayerPtr &layer : all) {
            if (std::find(kept.begin(), kept.end(), layer) == kept.end())
                fading.push_back(layer);
        }
        if (!fading.empty())
            m_layers.layersToFade = fading;
    }
    m_canvas.finishing().clearCanvas();
    if (m_canvas.dissolveMode() == MRKODissolveModeFreeze)
        m_canvas.undo().undoAddLayers(kept);
}

void CanvasText::clearCanvasExclusionAuxillary()
{
    // Bit 64 of the custom mask keeps timers. For example, a mask of 65 keeps them, while a mask
    // of 1 removes them undoably.
    constexpr qint64 kKeepTimersBit = 64;
    if (!(inkora::liveSettings().customClearScreenMask & kKeepTimersBit))
        removeAllTimersIfNeeded();
}

// ---------------------------------------------------------------------------------------------------------------
// The text box of a drag and badges

void CanvasText::drawTextToCache()
{
    const inkora::LiveSettings &live = inkora::liveSettings();
    // The box runs from the drag's start to point3 in either direction and is rounded outward to
    // whole points. For example, a start at (10.5, 20) and point3 at (3.2, 50.7) give (3, 20, 8,
    // 31).
    const QRectF box = QRectF(std::min(float(m_stroke.mouseDownPoint.x()), float(m_stroke.point3.x())),
                              std::min(float(m_stroke.mouseDownPoint.y()), float(m_stroke.point3.y())),
                              std::abs(float(m_stroke.point3.x() - m_stroke.mouseDownPoint.x())),
                              std::abs(float(m_stroke.point3.y() - m_stroke.mouseDownPoint.y())))
                           .toAlignedRect();
    inkora::SrgbColor first = m_stroke.hueFirstColor, second = m_stroke.hueColor;
    quint64 colorType = quint64(m_canvas.colorType());
    if (live.useConstantTextColor) {
        first = second = MRKOTextView::textForegroundColor();
        colorType = 1;
    }
    // A box under 4 points in width or height leaves the previous render as it is.
    if (box.width() < kMinimumBox || box.height() < kMinimumBox)
        return;
    // The previous render is erased before the new one is drawn.
    if (m_stroke.cache)
        m_stroke.cache->clearRect(m_stroke.prevRendRect);
    inkora::TextLayoutCache &layouts = draggedTextLayouts();
    // The text is fitted to the box by measuring candidate sizes through the shared layout cache,
    // which reuses layouts seen on earlier samples. No fit means nothing is drawn.
    m_stroke.currentString = Bezier::fittedAttributedStringsWithRect(
        MRKOTextView::placeholderStringValue(), box, defaultTextFont(), 0,
        [&layouts](const inkora::AttributedString &string) { return layouts.layout(string).usedSize().width(); });
    if (!m_stroke.currentString)
        return;
    const QSizeF size = layouts.layout(*m_stroke.currentString).usedSize();
    const inkora::SrgbColor background =
        live.useTextBackground ? MRKOTextView::textBackgroundColor() : inkora::SrgbColor();
    auto pill = std::make_shared<MRKOTextPill>(*m_stroke.currentString, first, second, colorType,
                                               startDirection(m_stroke.mouseDownPoint, m_stroke.point3), background);
    if (live.textBackgroundSharpCorners)
        pill->setTextBackgroundCornerStyle(MRKOTextBackgroundCornerStyleSharp);
    double radius = 0;
    const inkora::EdgeInsets insets =
        pill->textContainerInsetsWithFont(CIImage::effectiveFont(*m_stroke.currentString), &radius);
    const QRectF frame =
        MRKOTextPill::layerFrameWithInsets(insets, QRectF(box.x(), box.y(), size.width(), box.height()), size);
    pill->setTextContainerInsets(insets);
    pill->setCornerRadius(radius);
    m_stroke.workingTextPill = pill;
    // The cache may be absent. The working model and frames are still recorded, so the text can be
    // finished.
    if (m_stroke.cache) {
        platform::BitmapContext &context = m_stroke.cache->context();
        context.saveGState();
        context.clipToRect(frame);
        CIImage::drawInContext(context, *m_stroke.currentString, *pill, &layouts);
        context.restoreGState();
    }
    // The dirty rectangle joins the old and new frames, so a box that shrinks is also erased on
    // screen.
    m_canvas.setNeedsDisplayInRect(platform::unionRectKeepingPoints(m_stroke.prevRendRect, frame));
    m_stroke.prevRendRect = frame;
    m_stroke.currentRect = frame;
}

void CanvasText::showTextBadgeWithString(const QString &string)
{
    // An empty string is logged and makes no badge.
    if (string.isEmpty()) {
        qCWarning(lcCanvas) << "Error creating Text Badge. text length is 0";
        return;
    }
    const inkora::LiveSettings &live = inkora::liveSettings();
    m_canvas.staticSelection().removeStaticSelectionIfNeeded();
    endTextEditingIfNeeded();
    const std::optional<QFont> font = defaultTextFont();
    // A badge font size setting of 0 stands for 64 points.
    const double size = live.badgeFontSize == 0 ? 64.0 : live.badgeFontSize;
    const QPointF p = m_canvas.mouseLocation();
    m_stroke.mouseDownPoint = p;
    m_stroke.point3 = QPointF(std::floor(p.x()) + kBadgeWidth, std::floor(p.y()) + size);
    m_stroke.mouseDownHue = MRKODraw::hue();
    MRKODraw::setHue(inkora::wrapHue(MRKODraw::hue() + 0.1));
    m_canvas.makeColorsAccordingType();
    MRKODraw::setHue(inkora::wrapHue(MRKODraw::hue() - 0.05));

    const inkora::AttributedString text = Bezier::attributedStringsWithFontSize(string, size, font, 0);
    const QSizeF textSize = MRKOTextView::ensuredSizeOfString(text);
    const inkora::SrgbColor background =
        live.useBadgeBackground ? MRKOTextView::badgeBackgroundColor() : inkora::SrgbColor();
    auto pill =
        std::make_shared<MRKOTextPill>(text, m_stroke.hueFirstColor, m_stroke.hueColor, quint64(m_canvas.colorType()),
                                       startDirection(m_stroke.mouseDownPoint, m_stroke.point3), background);
    // Badges always take pill-shaped corners. They are not initial models, so concluding an edit
    // of one later registers "Change Text".
    pill->setTextBackgroundCornerStyle(MRKOTextBackgroundCornerStylePill);
    pill->setCutOutBackground(live.badgeCutOutBackground);
    pill->setBadge(true);
    pill->setInitialPill(false);

    auto layer = platform::Layer::create();
    layer->setContentsScale(m_canvas.displayScale());
    // The badge layer is given a z position of -1, below layers at the default 0.
    layer->setZPosition(-1.0);
    layer->setName(QStringLiteral("MRKOTypeText"));
    OpaqueContent::setTextPill(*layer, pill);
    const inkora::EdgeInsets insets = OpaqueContent::textContainerInsetsWithCornerRadius(*layer, nullptr);
    QRectF frame = MRKOTextPill::layerFrameWithInsets(
        insets, QRectF(std::floor(p.x()), std::floor(p.y()), textSize.width(), textSize.height()), textSize);
    frame.translate(-insets.left, -insets.bottom);
    pill->setTextContainerInsets(insets);
    // Half the shorter side, rounded down, gives round ends. For example, a frame of 180×75 gets a
    // radius of 37.
    pill->setCornerRadius(std::floor(std::min(frame.width(), frame.height()) * 0.5));
    layer->setFrame(frame);
    OpaqueContent::updateTextLayer(*layer);
    OpaqueContent::appendEmojiIfNeeded(*layer);
    m_canvas.finalizeDrawWithLayerOrNil(layer);
    if (live.badgeAppearAnimated)
        CanvasShapes::applyScaleAnimationToLayer(*layer);
}

// ---------------------------------------------------------------------------------------------------------------
// Gestures while editing

void CanvasText::performFontSizeChangeWithEvent(const platform::Event &event)
{
    using platform::EventType;
    if (!s_editor || s_editor->string().isEmpty())
        return;
    // Option with a key or scroll event changes the colour instead. An Option drag or click still
    // changes the size.
    if ((event.modifierFlags & platform::kOptionFlag) && event.type != EventType::LeftMouseDown &&
        event.type != EventType::LeftMouseDragged && event.type != EventType::LeftMouseUp) {
        performTextColorChangeWithEvent(event);
        return;
    }
    const QFont font = s_editor->effectiveFont();
    const double s = font.pointSizeF();
    double size = s;
    switch (event.type) {
    case EventType::LeftMouseDragged:
        // For example, at 48 points, a drag of 10 right and 6 down gives 48 + 16 × 0.25 = 52. A
        // pinch of 0.1 adds 10 points.
        size = s + (event.deltaX + event.deltaY) * 0.25;
        break;
    case EventType::ScrollWheel:
        size = s + MouseEvent::scrollingDeltaForFontSize(event);
        break;
    case EventType::Magnify:
        size = s + event.magnification * 100;
        break;
    default:
        break;
    }
    // A delta that is not finite changes nothing.
    if (!std::isfinite(size))
        return;
    const double limit = kLargestFontShare * firstScreenHeight();
    // A size outside 10 points to 0.6 of the first display's height is refused rather than
    // clamped, so the font stays as it was.
    if (size < kSmallestFontSize || size > limit)
        return;
    const QFont sized =
        MRKOFontUtils::fontWithName(MRKOFontUtils::postScriptName(font), size, MRKOFontUtils::traitsOfFont(font),
                                    MRKOFontUtils::weightOfFont(font));
    // The font is rebuilt with the same name, traits and weight, and is applied only when the size
    // actually changed.
    if (size != s)
        s_editor->applyCustomFont(sized);
}

void CanvasText::performTextColorChangeWithEvent(const platform::Event &event)
{
    // Only scroll events change the colour, and only for an editor whose layer has a model.
    if (event.type != platform::EventType::ScrollWheel || !s_editor)
        return;
    const platform::LayerPtr layer = s_editor->currentTextLayer();
    const std::shared_ptr<MRKOTextPill> pill = layer ? OpaqueContent::textPill(*layer) : nullptr;
    if (!pill)
        return;
    const double d = MouseEvent::scrollingDeltaForColorHue(event);
    if (!std::isfinite(d))
        return;
    // For a non-gradient colour type, the hue is shifted and one colour fills both ends as type 1.
    // Monochrome colours take the colour wheel's saturation and brightness instead of their own.
    if (m_canvas.colorType() != 0) {
        double h = 0, saturation = 0, brightness = 0;
        inkora::srgbToHsb(pill->color1(), &h, &saturation, &brightness);
        if (OnOffColor::monochromeType(pill->color1()) != 0) {
            saturation = inkora::liveSettings().colorWheelSaturation;
            brightness = inkora::liveSettings().colorWheelBrightness;
        }
        const inkora::SrgbColor color =
            OnOffColor::rainbowColorWithHueSaturationBrightness(inkora::wrapHue(h + d), saturation, brightness);
        pill->setColor1(color);
        pill->setColor2(color);
        pill->setColorType(1);
    } else {
        double h1 = 0, h2 = 0, unused = 0;
        inkora::srgbToHsb(pill->color1(), &h1, &unused, &unused);
        inkora::srgbToHsb(pill->color2(), &h2, &unused, &unused);
        // For example, two hues both at 0.30 become 0.25 and 0.35 before both are shifted by the
        // scroll's delta, as a gradient of type 0.
        if (std::abs(h1 - h2) < kSeparatedHues) {
            h1 = inkora::wrapHue(h1 - 0.05);
            h2 = inkora::wrapHue(h2 + 0.05);
        }
        pill->setColor1(OnOffColor::rainbowColorWithHue(inkora::wrapHue(h1 + d)));
        pill->setColor2(OnOffColor::rainbowColorWithHue(inkora::wrapHue(h2 + d)));
        pill->setColorType(0);
    }
    s_editor->updateInsertionPointColor();
    // The change counts as an edit, so concluding keeps the new colours rather than restoring the
    // saved model.
    m_stroke.textHasEdited = true;
    OpaqueContent::updateTextLayer(*layer);
}

} // namespace inkora
