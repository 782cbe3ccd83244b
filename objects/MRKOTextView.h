#pragma once

#include "foundation/SrgbColor.h"
#include "objects/AttributedString.h"
#include "platform/Layer.h"

#include <QPointer>
#include <QTextEdit>

#include <memory>

class MRKOTextPill;
class QMenu;

/// What the in-place editor needs of the canvas that shows the edited text.
class MRKOTextViewClient
{
public:
    virtual ~MRKOTextViewClient() = default;
    /// After every change of the text, its fonts or its style: the model follows and the layer is rendered again.
    virtual void textDidChange() = 0;
    /// The editor gave up the keyboard: editing ends.
    virtual void textDidEndEditing() = 0;
    virtual void textViewDidChangeSelection() = 0;
    /// The canvas's bounds (points, y up), which limit the editor's size.
    [[nodiscard]] virtual QRectF textViewClientBounds() const = 0;
    virtual void textViewMenuDidClose() {}
    virtual void textViewDidChangeColors() {}
};

/// The one in-place text editor. It lies over the edited text object's layer, exactly where the text is rendered;
/// its own glyphs are clear (colour emoji excepted, see MRKOEmojiHighlighter), so what shows is the layer, re-rendered
/// after every change. Frames are in the canvas's points, y up. Its document lays out on the 72-dpi text device, so a
/// point of type is one unit as on the layer. Document edits become steps of the application's undo manager.
class MRKOTextView final : public QTextEdit
{
    Q_OBJECT
public:
    ~MRKOTextView() override;

    static constexpr double insetFontDivider() { return 4.0; }
    static constexpr double insetPillShapedScale() { return 3.0; }
    static constexpr double insetHeightScale() { return 3.0; }
    [[nodiscard]] static QString placeholderStringValue() { return QStringLiteral("Text"); }
    [[nodiscard]] static QString placeholderLetterValue() { return QStringLiteral("T"); }
    [[nodiscard]] static QString lLetterValue() { return QStringLiteral("l"); }

    /// Default colours from the preferences; opaque red for text and half-transparent black for backgrounds when
    /// no colour is stored.
    [[nodiscard]] static inkora::SrgbColor textForegroundColor();
    [[nodiscard]] static inkora::SrgbColor textBackgroundColor();
    [[nodiscard]] static inkora::SrgbColor badgeBackgroundColor();
    [[nodiscard]] static inkora::SrgbColor timerBackgroundColor();

    /// The editor on screen, if any; the canvas sets it while editing.
    [[nodiscard]] static MRKOTextView *commonTextView();
    static void setCommonTextView(MRKOTextView *view);

    /// The editor frame over a layer frame: inside the vertical insets when the model has a background.
    [[nodiscard]] static QRectF textViewFrameWithRect(const QRectF &layerFrame, const MRKOTextPill &pill);
    /// A new editor for the layer; `client` (may be null) is the canvas, `parent` the canvas's widget.
    [[nodiscard]] static std::unique_ptr<MRKOTextView> textViewWithLayer(const platform::LayerPtr &layer,
                                                                         MRKOTextViewClient *client, QWidget *parent);

    [[nodiscard]] MRKOTextViewClient *parentDrawView() const { return m_client; }
    [[nodiscard]] platform::LayerPtr currentTextLayer() const { return m_layer.lock(); }
    [[nodiscard]] std::shared_ptr<MRKOTextPill> currentTextPill() const;

    /// The editor's frame (canvas points, y up).
    [[nodiscard]] QRectF frame() const { return m_frame; }
    void setFrame(const QRectF &frame);

    /// The text with its fonts as the model keeps it.
    [[nodiscard]] inkora::AttributedString attributedString() const;
    [[nodiscard]] QString string() const { return toPlainText(); }
    /// The view's font: what new text gets.
    [[nodiscard]] QFont viewFont() const { return m_font; }
    [[nodiscard]] QFont effectiveFont() const;
    [[nodiscard]] inkora::AttributedString matchedAttributedString(const QString &text) const;
    [[nodiscard]] inkora::AttributedString matchedPlaceholderString() const;
    [[nodiscard]] inkora::AttributedString matchedPlaceholderLetter() const;
    [[nodiscard]] inkora::AttributedString matchedPlaceholderLLetter() const;
    [[nodiscard]] int numberOfLines() const;
    [[nodiscard]] bool hasEmoji() const;
    /// Used rectangles of the text, the placeholder and one letter, in points.
    [[nodiscard]] QRectF ensuredUsedTextContainerRect() const;
    [[nodiscard]] QRectF ensuredUsedTextContainerRectOfPlaceholder() const;
    [[nodiscard]] QRectF ensuredUsedTextContainerRectOfOneLetter() const;
    [[nodiscard]] QRectF ensuredUsedTextContainerRectOfLLetter() const;
    [[nodiscard]] static QSizeF ensuredSizeOfString(const inkora::AttributedString &string);
    [[nodiscard]] static int numberOfLinesOfWrappedString(const inkora::AttributedString &string);
    /// Lines of a plain text, each ended by a line break or the end; 0 for no text.
    [[nodiscard]] static int numberOfLinesOfString(const QString &string);
    /// The width of the letter "l" in the string's first attributes, rounded up to a whole point.
    [[nodiscard]] static double ensuredLLetterWidthOfString(const inkora::AttributedString &string);
    /// The font made again by its name at the size (see MRKOFontUtils::fontWithNewSize).
    [[nodiscard]] static QFont fontWithNewSize(const QFont &font, double size);
    /// The text with the first character's attributes over all of it.
    [[nodiscard]] inkora::AttributedString processedAttributedString() const;
    /// A copy of the text with every soft wrap written as a line break that takes the attributes of the character
    /// before it; no break after the last line.
    [[nodiscard]] inkora::AttributedString wrappedAttributedString() const;

    // Geometry
    void ensureTextViewFrameTopSticking();
    void updateTextViewFrameUsingTextPill();
    void updateWidthInsetWithTextPill();
    void adjustMinSizeToOneLetter();

    // Caret
    [[nodiscard]] bool wantsBlendedInsertionPointColor() const;
    [[nodiscard]] inkora::SrgbColor blendedInsertionPointColor() const;
    [[nodiscard]] inkora::SrgbColor blendedColorOfGradientForPointInView(QPointF point) const;
    void updateInsertionPointColor();
    void setInsertionPointColor(const inkora::SrgbColor &color);
    [[nodiscard]] inkora::SrgbColor insertionPointColor() const { return m_caretColor; }
    /// Puts an empty selection at the point (the editor's points, y up).
    void placeInsertionPointToPointInView(QPointF point);

    // Editing
    void setSelectedRange(qsizetype location, qsizetype length);
    void removeAllText();
    /// Replaces the whole text in one undo step.
    void replaceAllText(const QString &text);
    /// Replaces the range (UTF-16 units, clamped to the text) with the text in the view's font, as one step of the
    /// document's undo. A selection after the range keeps its characters; a caret at its end moves past the text.
    void replaceCharactersInRange(qsizetype location, qsizetype length, const QString &text);
    void flattenWrappedStringToTextStorage();
    /// Gives the whole text the first character's attributes; the selection stays.
    void liveProcessedStringToTextStorage();
    /// Every font of the text and the typing font grow by `delta` points where the new size stays above 10 and
    /// below 0.6 of the first display's height.
    void changeFontSizeWithDelta(double delta);
    /// Ends editing: the canvas concludes the edit. A non-empty selection collapses to the start.
    void cancelOperation();
    void resignEditing();
    void applyCustomFont(const QFont &font);
    void validateTypingAttributesIfNeeded();
    /// No character palette exists here: logs a line and leaves the edit as it is.
    void emojiAndSymbols();
    void cleanUpAllUndoActions();
    /// What is typed next becomes an undo step of its own instead of joining the typing before it.
    void breakUndoCoalescing();
    void undoColorsRegisterUndo(const inkora::SrgbColor &color1, const inkora::SrgbColor &color2, bool registerUndo);

    // Style
    /// 0 no background, 1 round corners, 2 sharp corners, 3 pill shaped.
    void setBackgroundStyleWithBackStyle(qint64 style);
    void cutOutStyleSelected();
    void backgroundColorSelected();
    void timerSelected(const QString &title);
    void ascendingTimer();
    void setAsDefaultFont();

    /// The context menu, built afresh for every right click.
    [[nodiscard]] std::unique_ptr<QMenu> makeContextMenu();
    [[nodiscard]] static const QStringList &timerPresets();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void insertFromMimeData(const QMimeData *source) override;
    void dropEvent(QDropEvent *event) override;
    [[nodiscard]] QMimeData *createMimeDataFromSelection() const override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    MRKOTextView(MRKOTextViewClient *client, QWidget *parent);
    void rehighlightEmojiAtCaret();
    void registerDocumentUndo();
    void registerDocumentRedo();
    void didChangeText();
    void applyFrameToGeometry();
    void sizeToFit();
    /// Runs an edit with the document's undo commands merged into one step.
    void inOneUndoStep(const std::function<void()> &edit);
    void refreshStyle();
    [[nodiscard]] QTextCharFormat clearFormat() const;

    MRKOTextViewClient *m_client = nullptr; // not owned; the canvas outlives its editor
    std::weak_ptr<platform::Layer> m_layer;
    QRectF m_frame;
    QSizeF m_minSize;
    QSizeF m_maxSize;
    double m_widthInset = 0;
    QFont m_font;
    inkora::SrgbColor m_caretColor;
    bool m_ending = false;
};
