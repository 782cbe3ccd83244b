#pragma once

#include "foundation/SrgbColor.h"
#include "platform/Event.h"
#include "platform/Layer.h"

#include <QPointF>
#include <QString>

#include <memory>

class MRKODraw;
class MRKOTextPill;
class MRKOTextView;

namespace inkora {

struct StrokeState;
struct CanvasLayers;

/// Text objects on one canvas: the in-place editing lifecycle with the one shared editor, the text box of a drag,
/// badges, timers made from text and the gestures that change the edited text's size and colour. Held by the canvas,
/// whose methods of the same names forward here; works on the canvas's stroke state.
class CanvasText final
{
public:
    CanvasText(MRKODraw &canvas, StrokeState &stroke, CanvasLayers &layers)
        : m_canvas(canvas), m_stroke(stroke), m_layers(layers)
    {}
    CanvasText(const CanvasText &) = delete;
    CanvasText &operator=(const CanvasText &) = delete;

    // The one editor, shared by every canvas
    /// Takes the shared editor away with its undo actions, without concluding the edit.
    static void removeTextViewAndUndoActionsIfNeeded();
    /// Concludes the edit in progress, if any, as a press elsewhere does.
    static void endTextEditingIfNeeded();
    /// Whether text is being typed on a canvas.
    [[nodiscard]] static bool isTextEditing();
    [[nodiscard]] static MRKOTextView *commonTextView();
    static void cleanUpTextViewUndoActions();
    static void becomeTextViewAsFirstResponder();
    /// No "Add Layer" step for a text that was just made empty in fade mode.
    [[nodiscard]] static bool shouldRegisterUndoForAddLayerAction();
    /// A running timer is never selected.
    [[nodiscard]] static bool isTimerInactive(const platform::Layer &layer);

    /// Whether the pointer lies over the text being edited.
    [[nodiscard]] bool textViewFrameContainsPointer() const;
    /// The drawing whose text is being edited on this canvas; null when none is.
    [[nodiscard]] platform::LayerPtr editedTextLayerHere() const;
    /// The text editor gives the edited text both colours.
    void applyColorsToEditedText(const SrgbColor &color1, const SrgbColor &color2, bool registerUndo);

    // Starting, editing and concluding
    void forceStartTextTyping();
    void showEmojiAndSymbols();
    /// With Option the next counter badge, else a text object at the press point.
    void makeTextOrBadgeByClick();
    /// A text drawing at the press point, finished at once.
    bool finalizeTextLayerByClick();
    /// Opens the editor on the text object at the point (view points); false when there is none to edit.
    bool shouldAppearTextViewWithPoint(QPointF point);
    void makeTextViewWithLayer(const platform::LayerPtr &layer);
    void updateTextAddEmoji(bool addEmoji);
    void revertCurrentTextPillToLayer();
    void textDidChange();
    void textDidEndEditing();
    void textViewDidChangeSelection();
    void textViewMenuDidClose();
    void textViewDidChangeColors();
    void concludeTextEditing();
    void makeTextPillUndoIfNeededWithTextLayer(const platform::LayerPtr &layer);
    void undoTextPillForLayer(const std::shared_ptr<MRKOTextPill> &pill, const platform::LayerPtr &layer);

    // Timers
    /// The edited text as a running timer when it reads as one; null otherwise.
    platform::LayerPtr timerLayerIfNeeded();
    /// The running timers' holder, made on first use beneath everything else the canvas shows.
    [[nodiscard]] const platform::LayerPtr &timersContainer();
    /// The holder when timers run; null otherwise.
    [[nodiscard]] const platform::LayerPtr &existingTimersContainer() const { return m_timersContainer; }
    void removeTimersContainerIfNeeded();
    void removeTimersContainer();
    void removeAllTimersIfNeeded();

    // Clearing all but some kinds
    void clearCanvasExclusion();
    void clearCanvasExclusionAuxillary();

    /// The "Text" box of a drag with the text tool.
    void drawTextToCache();
    /// A numeral badge with the text at the pointer.
    void showTextBadgeWithString(const QString &string);

    // Gestures while editing
    /// Font size of the edited text by scroll, pinch or drag; with Option a scroll changes its colour.
    void performFontSizeChangeWithEvent(const platform::Event &event);
    void performTextColorChangeWithEvent(const platform::Event &event);

private:
    MRKODraw &m_canvas;                   // owns this
    StrokeState &m_stroke;                // not owned; the canvas's
    CanvasLayers &m_layers;               // not owned; the canvas's
    platform::LayerPtr m_timersContainer; // none until a timer runs
};

} // namespace inkora
