/*
 * Edits a text object in place: a frameless, transparent text editor placed over the object's
 * layer. Its glyphs are made fully transparent, so the layer drawn from the text model shows
 * through, and the editor supplies only the caret, the selection and keyboard input.
 * textViewWithLayer builds it from a layer's model and wraps the text at a width limited by the
 * canvas. The frame is kept in y-up canvas points in m_frame, and applyFrameToGeometry flips it
 * into widget geometry. Each text change resizes the frame, keeping its top, and notifies the
 * client. Each undo step of the document is mirrored as an action in the shared undo manager. The
 * style, colour, timer and font commands change the model and then refresh the frame and insets.
 */
#include "objects/MRKOTextView.h"

#include "foundation/InkoraLog.h"
#include "foundation/SharedUndo.h"
#include "objects/CALayer+OpaqueContent.h"
#include "objects/MRKOEmojiHighlighter.h"
#include "objects/MRKOEmojiUtilities.h"
#include "objects/MRKOFontController.h"
#include "objects/MRKOFontUtils.h"
#include "objects/MRKOTextPill.h"
#include "objects/NSAttributedString+CIImage.h"
#include "objects/TextDocumentFonts.h"
#include "objects/TextLayout.h"
#include "platform/Dispatch.h"
#include "platform/NotificationCenter.h"
#include "platform/UndoManager.h"
#include "settings/MRKOPreferencesViewController.h"
#include "tools/KVPopover.h"

#include <QAbstractTextDocumentLayout>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>

#include <cmath>

namespace {

// Set through setCommonTextView. The destructor clears it only when it still points at the editor
// being destroyed.
MRKOTextView *s_commonTextView = nullptr; // not owned; the canvas owns the editor

const QString kDefaultFontChanged = QStringLiteral("MRKODefaultFontChangedNotification");

// The editor's own glyphs: practically invisible, so that the rendered layer below is what shows.
const QColor kClearGlyphs(255, 255, 255, 0);

inkora::SrgbColor preferenceOr(inkora::SrgbColor color, const inkora::SrgbColor &fallback)
{
    // A preference with an invalid colour falls back to the built-in colour.
    return color.isValid() ? color : fallback;
}

const inkora::SrgbColor kDefaultTextColor(1, 0, 0, 1);
const inkora::SrgbColor kDefaultBackgroundColor(0, 0, 0, 0.5);

// Where the laid-out document wraps a line without a break of its own, as indexes of its text, ascending.
std::vector<qsizetype> softWrapIndexes(const QTextDocument &document)
{
    std::vector<qsizetype> indexes;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QTextLayout *layout = block.layout();
        const QString text = block.text();
        for (int i = 0; layout && i + 1 < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            const int end = line.textStart() + line.textLength();
            // end > 0 keeps text.at(end - 1) inside the block's text.
            if (end > 0 && text.at(end - 1) != QChar::LineSeparator)
                indexes.push_back(block.position() + end);
        }
    }
    return indexes;
}

} // namespace

// ---- Class level ----

inkora::SrgbColor MRKOTextView::textForegroundColor()
{
    return preferenceOr(MRKOPreferencesViewController::sharedController().colorTextForeground(), kDefaultTextColor);
}

inkora::SrgbColor MRKOTextView::textBackgroundColor()
{
    return preferenceOr(MRKOPreferencesViewController::sharedController().colorTextBackground(),
                        kDefaultBackgroundColor);
}

inkora::SrgbColor MRKOTextView::badgeBackgroundColor()
{
    return preferenceOr(MRKOPreferencesViewController::sharedController().colorBadgeBackground(),
                        kDefaultBackgroundColor);
}

inkora::SrgbColor MRKOTextView::timerBackgroundColor()
{
    return preferenceOr(MRKOPreferencesViewController::sharedController().colorTimerBackground(),
                        kDefaultBackgroundColor);
}

MRKOTextView *MRKOTextView::commonTextView()
{
    return s_commonTextView;
}

void MRKOTextView::setCommonTextView(MRKOTextView *view)
{
    s_commonTextView = view;
}

QRectF MRKOTextView::textViewFrameWithRect(const QRectF &layerFrame, const MRKOTextPill &pill)
{
    // Only the vertical insets are taken off here: y moves up by the bottom inset and the height
    // loses both. For example, layer (0, 0, 100, 40) with top 5 and bottom 7 gives (0, 7, 100,
    // 28). The horizontal insets become viewport margins in updateWidthInsetWithTextPill instead.
    if (!pill.wantsBackground())
        return layerFrame;
    const inkora::EdgeInsets &insets = pill.textContainerInsets();
    return {layerFrame.x(), layerFrame.y() + insets.bottom, layerFrame.width(),
            layerFrame.height() - insets.top - insets.bottom};
}

const QStringList &MRKOTextView::timerPresets()
{
    // The order here is the order of the "Convert to Timer" submenu.
    static const QStringList presets = {QStringLiteral("1:00"),    QStringLiteral("2:00"),    QStringLiteral("3:00"),
                                        QStringLiteral("5:00"),    QStringLiteral("10:00"),   QStringLiteral("15:00"),
                                        QStringLiteral("20:00"),   QStringLiteral("25:00"),   QStringLiteral("30:00"),
                                        QStringLiteral("45:00"),   QStringLiteral("55:00"),   QStringLiteral("1:00:00"),
                                        QStringLiteral("1:20:00"), QStringLiteral("1:30:00"), QStringLiteral("2:00:00"),
                                        QStringLiteral("2:30:00"), QStringLiteral("3:00:00")};
    return presets;
}

QSizeF MRKOTextView::ensuredSizeOfString(const inkora::AttributedString &string)
{
    return inkora::TextLayout(string).usedSize();
}

int MRKOTextView::numberOfLinesOfWrappedString(const inkora::AttributedString &string)
{
    return inkora::TextLayout(string).numberOfLines();
}

int MRKOTextView::numberOfLinesOfString(const QString &string)
{
    return inkora::numberOfLinesOfString(string);
}

double MRKOTextView::ensuredLLetterWidthOfString(const inkora::AttributedString &string)
{
    // Measures lLetterValue() in the text's first font, or in its effective font when the first
    // character has none, with the first character's alignment.
    const QFont font = string.fontAtIndex(0).value_or(CIImage::effectiveFont(string));
    return ensuredSizeOfString({lLetterValue(), font, string.alignmentAtIndex(0)}).width();
}

QFont MRKOTextView::fontWithNewSize(const QFont &font, double size)
{
    return MRKOFontUtils::fontWithNewSize(font, size);
}

// ---- Creation ----

MRKOTextView::MRKOTextView(MRKOTextViewClient *client, QWidget *parent) : QTextEdit(parent), m_client(client)
{
    MRKOFontController::sharedFontController();
    setFrameStyle(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAttribute(Qt::WA_TranslucentBackground);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Window, Qt::transparent);
    setPalette(palette);
    // The wrap width is fixed in pixels; textViewWithLayer sets it from the available canvas
    // width.
    setLineWrapMode(QTextEdit::FixedPixelWidth);
    setTabChangesFocus(false);
    setUndoRedoEnabled(true);
    // With no document margin, text positions in the editor line up with the frame's edges.
    document()->setDocumentMargin(0);
    // The layout measures text with inkora::textPaintDevice() rather than the screen.
    document()->documentLayout()->setPaintDevice(inkora::textPaintDevice());
    new MRKOEmojiHighlighter(document()); // owned by the document
    // The frame grows with the text, so the view never scrolls: a caret at the right edge would otherwise move the
    // editor's glyphs away from the layer's.
    for (QScrollBar *bar : {horizontalScrollBar(), verticalScrollBar()}) {
        // setValue(0) emits valueChanged again; the value != 0 test stops that second emission
        // from recursing.
        connect(bar, &QScrollBar::valueChanged, bar, [bar](int value) {
            if (value != 0)
                bar->setValue(0);
        });
    }
    connect(this, &QTextEdit::textChanged, this, &MRKOTextView::didChangeText);
    // Both a selection change and a plain caret move notify the client, so one key press can
    // notify it twice.
    connect(this, &QTextEdit::selectionChanged, this, [this] {
        if (m_client)
            m_client->textViewDidChangeSelection();
    });
    connect(this, &QTextEdit::cursorPositionChanged, this, [this] {
        if (m_client)
            m_client->textViewDidChangeSelection();
    });
}

MRKOTextView::~MRKOTextView()
{
    if (s_commonTextView == this)
        s_commonTextView = nullptr;
    // Undo actions that target this editor are removed, so none of them can run against a
    // destroyed editor.
    inkora::sharedUndoManager().removeAllActionsWithTarget(static_cast<QObject *>(this));
}

std::unique_ptr<MRKOTextView> MRKOTextView::textViewWithLayer(const platform::LayerPtr &layer,
                                                              MRKOTextViewClient *client, QWidget *parent)
{
    // A null layer, or a layer that holds no text model, gives no editor.
    const std::shared_ptr<MRKOTextPill> pill = layer ? OpaqueContent::textPill(*layer) : nullptr;
    if (!pill)
        return nullptr;
    std::unique_ptr<MRKOTextView> view(new MRKOTextView(client, parent));
    view->m_layer = layer;
    const QRectF layerFrame = layer->frame();
    const QRectF canvas = client ? client->textViewClientBounds() : layerFrame;
    // When the layer's right edge is inside the canvas, the editor may grow to the canvas's right
    // edge; otherwise it keeps the layer's width. For example, a canvas right edge of 800 and a
    // layer at x = 600 give 200. The height limit is twice the canvas height, and the width is
    // never below 1.
    const double maxWidth = layerFrame.right() < canvas.right() ? canvas.right() - layerFrame.x() : layerFrame.width();
    view->m_maxSize = QSizeF(std::max(1.0, maxWidth), 2 * canvas.height());
    view->setLineWrapColumnOrWidth(int(std::floor(view->m_maxSize.width())));
    view->m_font = CIImage::effectiveFont(pill->attributedString());
    view->document()->setDefaultFont(view->m_font);
    {
        // Blocking signals keeps textChanged, and with it sizeToFit and the client, from firing
        // while the text loads.
        const QSignalBlocker blocker(view.get());
        pill->attributedString().writeToDocument(*view->document());
        QTextCursor all(view->document());
        all.select(QTextCursor::Document);
        // Merging only the clear foreground keeps each character's loaded font.
        all.mergeCharFormat(view->clearFormat());
        QTextCharFormat typing = view->clearFormat();
        typing.setFont(view->m_font, QTextCharFormat::FontPropertiesAll);
        view->setCurrentCharFormat(typing);
        // Clearing the stacks keeps the initial load from being undone.
        view->document()->clearUndoRedoStacks();
    }
    // Connected only after the load, so loading registers no undo action; from here on each
    // document undo command becomes a shared undo action.
    connect(view->document(), &QTextDocument::undoCommandAdded, view.get(), &MRKOTextView::registerDocumentUndo);
    if (pill->backgroundColor().isValid())
        view->updateWidthInsetWithTextPill();
    // The frame is the layer's frame minus the vertical insets; the minimum size then follows from
    // the font set above.
    view->setFrame(textViewFrameWithRect(layerFrame, *pill));
    view->adjustMinSizeToOneLetter();
    view->updateInsertionPointColor();
    return view;
}

std::shared_ptr<MRKOTextPill> MRKOTextView::currentTextPill() const
{
    // The layer is held weakly and may already be gone, so every caller checks for a null model.
    const platform::LayerPtr layer = m_layer.lock();
    return layer ? OpaqueContent::textPill(*layer) : nullptr;
}

QTextCharFormat MRKOTextView::clearFormat() const
{
    // Only the foreground is set, so merging this format changes a character's colour and leaves
    // its font alone.
    QTextCharFormat format;
    format.setForeground(kClearGlyphs);
    return format;
}

// ---- Frame ----

void MRKOTextView::setFrame(const QRectF &frame)
{
    m_frame = frame;
    applyFrameToGeometry();
}

void MRKOTextView::applyFrameToGeometry()
{
    const QWidget *parent = parentWidget();
    const double parentHeight = parent ? parent->height() : m_frame.bottom();
    // Flips y-up canvas points into the parent's y-down widget coordinates. For example, with a
    // parent 600 high, the frame (10, 100, 50, 20) has its top at 120, so the widget's y is 480.
    setGeometry(int(std::lround(m_frame.x())), int(std::lround(parentHeight - m_frame.bottom())),
                int(std::ceil(m_frame.width())), int(std::ceil(m_frame.height())));
}

void MRKOTextView::sizeToFit()
{
    const QRectF used = ensuredUsedTextContainerRect();
    // The width adds both width insets, because the viewport margins take them from the widget.
    // Neither side drops below the one-letter minimum size.
    const double width = std::max(m_minSize.width(), used.width()) + 2 * m_widthInset;
    const double height = std::max(m_minSize.height(), used.height());
    // Keeps the top edge where it is (in y-up points, bottom() is the top), so the frame grows and
    // shrinks downward. For example, top 120 and a new height of 40 give y = 80.
    const double top = m_frame.bottom();
    setFrame(QRectF(m_frame.x(), top - height, width, height));
}

void MRKOTextView::ensureTextViewFrameTopSticking()
{
    const platform::LayerPtr layer = m_layer.lock();
    const std::shared_ptr<MRKOTextPill> pill = currentTextPill();
    if (!layer || !pill)
        return;
    const QRectF layerFrame = layer->frame();
    // Moves the editor so that its top sits exactly the top inset below the layer's top. For
    // example, a layer top of 200, an inset of 6 and an editor top of 190 give d = 4.
    const double d = layerFrame.bottom() - m_frame.bottom() - pill->textContainerInsets().top;
    if (d != 0)
        setFrame(m_frame.translated(0, d));
}

void MRKOTextView::updateTextViewFrameUsingTextPill()
{
    const platform::LayerPtr layer = m_layer.lock();
    const std::shared_ptr<MRKOTextPill> pill = currentTextPill();
    if (layer && pill)
        setFrame(textViewFrameWithRect(layer->frame(), *pill));
}

void MRKOTextView::updateWidthInsetWithTextPill()
{
    const std::shared_ptr<MRKOTextPill> pill = currentTextPill();
    // Without a model the inset is 0. The same value pads both sides, rounded to whole pixels for
    // the viewport margins.
    m_widthInset = pill ? pill->textContainerInsets().left : 0;
    const int inset = int(std::lround(m_widthInset));
    setViewportMargins(inset, 0, inset, 0);
}

void MRKOTextView::adjustMinSizeToOneLetter()
{
    const QRectF letter = ensuredUsedTextContainerRectOfOneLetter();
    // The minimum size is the size of one placeholder letter in the current font, rounded down.
    m_minSize = QSizeF(std::floor(letter.width()), std::floor(letter.height()));
}

// ---- Text and measures ----

inkora::AttributedString MRKOTextView::attributedString() const
{
    return inkora::AttributedString::fromDocument(*document());
}

QFont MRKOTextView::effectiveFont() const
{
    const inkora::AttributedString text = attributedString();
    // An empty text has no characters to ask, so the stored font answers.
    if (text.isEmpty())
        return m_font;
    // The nearest font to the caret that is not the emoji font, looking below before above.
    const QTextCursor cursor = textCursor();
    const qsizetype s = cursor.selectionStart(), l = cursor.selectionEnd() - cursor.selectionStart();
    const qsizetype n = text.length();
    // With a bare caret, the search starts at the character before it; with a selection, it starts
    // at the selection's start. Then it widens outwards one step at a time, below first and then
    // above. For a caret at 5, it checks 4, then 3, 5, 2, 6 and so on.
    const qsizetype i0 = s > 0 && l == 0 ? s - 1 : s;
    auto check = [&](qsizetype i) -> std::optional<QFont> {
        if (i < 0 || i >= n)
            return std::nullopt;
        const std::optional<QFont> font = text.fontAtIndex(i);
        if (!font || MRKOFontUtils::isEmojiFont(*font))
            return std::nullopt;
        return font;
    };
    std::optional<QFont> found = check(i0);
    // The larger of the distances to either end is enough to reach every character on both sides.
    for (qsizetype k = 1; !found && k <= std::max(n - s, s); ++k) {
        found = check(i0 - k);
        if (!found)
            found = check(i0 + k);
    }
    const QFont font = found.value_or(m_font);
    // m_font itself may be an emoji font; it is then swapped for the system font at the same size.
    return MRKOFontUtils::isEmojiFont(font) ? MRKOFontUtils::systemFontOfSize(font.pointSizeF()) : font;
}

inkora::AttributedString MRKOTextView::matchedAttributedString(const QString &text) const
{
    return {text, m_font, 0};
}

inkora::AttributedString MRKOTextView::matchedPlaceholderString() const
{
    return matchedAttributedString(placeholderStringValue());
}

inkora::AttributedString MRKOTextView::matchedPlaceholderLetter() const
{
    return matchedAttributedString(placeholderLetterValue());
}

inkora::AttributedString MRKOTextView::matchedPlaceholderLLetter() const
{
    return matchedAttributedString(lLetterValue());
}

inkora::AttributedString MRKOTextView::processedAttributedString() const
{
    inkora::AttributedString processed = attributedString();
    processed.replaceAllCharacters(processed.string());
    return processed;
}

int MRKOTextView::numberOfLines() const
{
    // An empty document has 0 lines. Any other block counts at least 1, even when it is empty or
    // has no layout.
    if (document()->isEmpty())
        return 0;
    int lines = 0;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
        lines += block.layout() ? std::max(1, block.layout()->lineCount()) : 1;
    return lines;
}

inkora::AttributedString MRKOTextView::wrappedAttributedString() const
{
    (void)document()->size(); // lays the whole text out
    const inkora::AttributedString text = attributedString();
    const std::vector<qsizetype> breaks = softWrapIndexes(*document());
    inkora::AttributedString wrapped;
    qsizetype start = 0;
    auto next = breaks.begin();
    // Copies each run, cutting it at every soft wrap that falls inside it and adding a newline at
    // each cut. For example, one run "hello world" with a break at 6 becomes "hello \n" followed
    // by "world".
    for (const inkora::TextRun &run : text.runs()) {
        const qsizetype end = start + run.length;
        qsizetype from = start;
        // A break at the end of a run belongs to it: it takes the attributes of the character before it.
        for (; next != breaks.end() && *next <= end; ++next) {
            wrapped.append(text.string().mid(from, *next - from) + QLatin1Char('\n'), run.font, run.alignment);
            from = *next;
        }
        wrapped.append(text.string().mid(from, end - from), run.font, run.alignment);
        start = end;
    }
    return wrapped;
}

bool MRKOTextView::hasEmoji() const
{
    return MRKOEmojiUtilities::containsEmoji(toPlainText()) != 0;
}

QRectF MRKOTextView::ensuredUsedTextContainerRect() const
{
    QTextDocument *doc = document();
    doc->documentLayout(); // lays the document out if it is not yet
    // The width is the widest line, and the height is the whole laid-out text, both rounded up to
    // whole points.
    return {0, 0, std::ceil(doc->idealWidth()), std::ceil(doc->size().height())};
}

QRectF MRKOTextView::ensuredUsedTextContainerRectOfPlaceholder() const
{
    return QRectF(QPointF(), ensuredSizeOfString(matchedPlaceholderString()));
}

QRectF MRKOTextView::ensuredUsedTextContainerRectOfOneLetter() const
{
    return QRectF(QPointF(), ensuredSizeOfString(matchedPlaceholderLetter()));
}

QRectF MRKOTextView::ensuredUsedTextContainerRectOfLLetter() const
{
    return QRectF(QPointF(), ensuredSizeOfString(matchedPlaceholderLLetter()));
}

// ---- Caret ----

bool MRKOTextView::wantsBlendedInsertionPointColor() const
{
    const std::shared_ptr<MRKOTextPill> pill = currentTextPill();
    // Blending applies only to colour type 0 and only to a bare caret; otherwise
    // updateInsertionPointColor uses color1.
    return pill && pill->colorType() == 0 && !textCursor().hasSelection();
}

inkora::SrgbColor MRKOTextView::blendedInsertionPointColor() const
{
    const QRect caret = cursorRect();
    // The caret's top-left corner in the editor's own y-up points.
    const QPointF p(caret.x(), height() - caret.y());
    return blendedColorOfGradientForPointInView(p);
}

inkora::SrgbColor MRKOTextView::blendedColorOfGradientForPointInView(QPointF p) const
{
    const std::shared_ptr<MRKOTextPill> pill = currentTextPill();
    if (!pill)
        return {};
    const QRectF bounds(0, 0, m_frame.width(), m_frame.height());
    const QPointF s = pill->startPointWithRect(bounds), e = pill->endPointWithRect(bounds);
    const QPointF v = e - s;
    // Projects p onto the line from s to e and takes the fraction t along it. For example, s (0,
    // 0), e (100, 0) and p (25, 10) give t = 0.25, a colour a quarter of the way from color1 to
    // color2. Equal points give 0 / 0, which is NaN, so t is set to 0 for that case.
    double t = QPointF::dotProduct(p - s, v) / QPointF::dotProduct(v, v);
    if (std::isnan(t))
        t = 0;
    t = std::clamp(t, 0.0, 1.0);
    const inkora::SrgbColor &a = pill->color1(), &b = pill->color2();
    // If either colour is invalid there is nothing to blend, and color1 is returned as it is,
    // invalid or not.
    if (!a.isValid() || !b.isValid())
        return a;
    return {a.red() + (b.red() - a.red()) * t, a.green() + (b.green() - a.green()) * t,
            a.blue() + (b.blue() - a.blue()) * t, a.alpha() + (b.alpha() - a.alpha()) * t};
}

void MRKOTextView::updateInsertionPointColor()
{
    const std::shared_ptr<MRKOTextPill> pill = currentTextPill();
    if (!pill)
        return;
    setInsertionPointColor(wantsBlendedInsertionPointColor() ? blendedInsertionPointColor() : pill->color1());
}

void MRKOTextView::setInsertionPointColor(const inkora::SrgbColor &color)
{
    const std::shared_ptr<MRKOTextPill> pill = currentTextPill();
    inkora::SrgbColor shown = color;
    if (pill && pill->wantsCutOutBackground() && color.isValid()) {
        // On a background of the text's colours the caret takes the contrasting colour.
        const double luminance = 0.299 * color.red() + 0.587 * color.green() + 0.114 * color.blue();
        shown = luminance > 0.5 ? inkora::SrgbColor(0, 0, 0, 1) : inkora::SrgbColor(1, 1, 1, 1);
    }
    m_caretColor = shown;
    QPalette palette = this->palette();
    // The caret is drawn in the palette's Text colour. The glyphs keep their own clear foreground,
    // so only the caret shows this colour. An invalid colour gives black.
    palette.setColor(QPalette::Text, shown.isValid() ? shown.toQColor() : QColor(Qt::black));
    setPalette(palette);
}

void MRKOTextView::placeInsertionPointToPointInView(QPointF point)
{
    // Turns a y-up point of the editor into a widget point, taking off the left viewport margin.
    const QPoint widgetPoint(int(std::lround(point.x() - m_widthInset)), int(std::lround(height() - point.y())));
    setTextCursor(cursorForPosition(widgetPoint));
}

// ---- Editing ----

void MRKOTextView::setSelectedRange(qsizetype location, qsizetype length)
{
    QTextCursor cursor = textCursor();
    // characterCount counts the final paragraph separator, so count - 1 is the last valid
    // position. Both ends are clamped, and a negative end becomes 0.
    const int end = document()->characterCount() - 1;
    cursor.setPosition(int(std::clamp<qsizetype>(location, 0, end)));
    cursor.setPosition(int(std::clamp<qsizetype>(location + length, 0, end)), QTextCursor::KeepAnchor);
    setTextCursor(cursor);
}

void MRKOTextView::inOneUndoStep(const std::function<void()> &edit)
{
    platform::UndoManager &manager = inkora::sharedUndoManager();
    // Grouping by event is turned off, so that only the explicit group below is open and the whole
    // edit becomes one step. It is turned back on afterwards.
    manager.setGroupsByEvent(false);
    manager.beginUndoGrouping();
    edit();
    manager.endUndoGrouping();
    manager.setGroupsByEvent(true);
}

void MRKOTextView::replaceAllText(const QString &text)
{
    inOneUndoStep([this, &text] {
        QTextCursor cursor(document());
        // The edit block makes the document record the whole replacement as one undo command.
        cursor.beginEditBlock();
        cursor.select(QTextCursor::Document);
        QTextCharFormat format = clearFormat();
        format.setFont(effectiveFont(), QTextCharFormat::FontPropertiesAll);
        cursor.insertText(text, format);
        cursor.endEditBlock();
        setTextCursor(cursor);
    });
}

void MRKOTextView::replaceCharactersInRange(qsizetype location, qsizetype length, const QString &text)
{
    // Works on a cursor of its own, so the user's caret and selection stay where they were.
    const int end = document()->characterCount() - 1;
    QTextCursor cursor(document());
    cursor.setPosition(int(std::clamp<qsizetype>(location, 0, end)));
    cursor.setPosition(int(std::clamp<qsizetype>(location + length, 0, end)), QTextCursor::KeepAnchor);
    QTextCharFormat format = clearFormat();
    format.setFont(effectiveFont(), QTextCharFormat::FontPropertiesAll);
    // An edit block of its own, so that the document does not merge it into the previous typing.
    cursor.beginEditBlock();
    cursor.insertText(text, format);
    cursor.endEditBlock();
}

void MRKOTextView::removeAllText()
{
    // An empty string removes the text as one undo step.
    replaceAllText(QString());
}

void MRKOTextView::flattenWrappedStringToTextStorage()
{
    const QString wrapped = inkora::wrappedStringOfDocument(*document());
    // Nothing is rewritten when the wrapped text equals the current text.
    if (wrapped == toPlainText())
        return;
    // Blocking this editor's signals keeps textChanged from resizing the frame or notifying the
    // client during the rewrite.
    const QSignalBlocker blocker(this);
    QTextCursor cursor(document());
    cursor.select(QTextCursor::Document);
    QTextCharFormat format = clearFormat();
    format.setFont(effectiveFont(), QTextCharFormat::FontPropertiesAll);
    cursor.insertText(wrapped, format);
}

void MRKOTextView::liveProcessedStringToTextStorage()
{
    inkora::applyFirstAttributesToDocument(*document(), processedAttributedString(), clearFormat());
}

void MRKOTextView::changeFontSizeWithDelta(double delta)
{
    inkora::growFontsOfDocument(*document(), delta);
    QTextCharFormat typing = currentCharFormat();
    // Every font in the document grows. The typing font and m_font change only when the new size
    // passes fontSizeFitsFirstDisplay; otherwise they keep the old size.
    if (const double size = typing.font().pointSizeF() + delta; inkora::fontSizeFitsFirstDisplay(size)) {
        m_font = fontWithNewSize(typing.font(), size);
        typing.setFont(m_font, QTextCharFormat::FontPropertiesAll);
        setCurrentCharFormat(typing);
        document()->setDefaultFont(m_font);
    }
    if (m_client)
        m_client->textDidChange();
    // The one-letter minimum size follows the new font.
    adjustMinSizeToOneLetter();
}

void MRKOTextView::cancelOperation()
{
    QTextCursor cursor = textCursor();
    // With a selection, the caret moves to the start of the text and the selection is dropped
    // before editing ends.
    if (cursor.hasSelection()) {
        cursor.setPosition(0);
        setTextCursor(cursor);
    }
    resignEditing();
}

void MRKOTextView::resignEditing()
{
    // Once m_ending is set, later calls return here, so the client hears textDidEndEditing once.
    if (m_ending)
        return;
    if (KVPopover *popover = KVPopover::existingPopover(); popover && popover->opening())
        return; // the colour popover is about to take the keyboard for this editor
    m_ending = true;
    if (m_client)
        m_client->textDidEndEditing();
}

void MRKOTextView::applyCustomFont(const QFont &font)
{
    // The caret and selection are saved and put back after the font change.
    const QTextCursor selection = textCursor();
    m_font = font;
    // The default font also covers blocks and text that carry no font of their own.
    document()->setDefaultFont(font);
    {
        QTextCursor all(document());
        all.select(QTextCursor::Document);
        QTextCharFormat format;
        format.setFont(font, QTextCharFormat::FontPropertiesAll);
        // A merge sets only the font, so the clear foreground stays.
        all.mergeCharFormat(format);
        QTextCharFormat typing = currentCharFormat();
        typing.setFont(font, QTextCharFormat::FontPropertiesAll);
        setCurrentCharFormat(typing);
    }
    setTextCursor(selection);
    adjustMinSizeToOneLetter();
    if (m_client)
        m_client->textDidChange();
    // The viewport margins are refreshed from the model's insets only when a background is shown.
    if (const std::shared_ptr<MRKOTextPill> pill = currentTextPill(); pill && pill->wantsBackground())
        updateWidthInsetWithTextPill();
}

void MRKOTextView::validateTypingAttributesIfNeeded()
{
    QTextCharFormat typing = currentCharFormat();
    // Only an emoji font in the typing format is replaced, with the nearest non-emoji font, so
    // that the next typed letters do not continue in the emoji font.
    if (!MRKOFontUtils::isEmojiFont(typing.font()))
        return;
    typing.setFont(effectiveFont(), QTextCharFormat::FontPropertiesAll);
    setCurrentCharFormat(typing);
}

void MRKOTextView::emojiAndSymbols()
{
    // An outside chooser would open under the overlay, out of reach, and could not type into this editor: emoji come
    // from the keyboard or the input method.
    qCInfo(lcObjects) << "emojiAndSymbols: no character palette on this desktop; type emoji with the input method";
}

void MRKOTextView::cleanUpAllUndoActions()
{
    // A colour popover open for this editor is closed before its undo actions go.
    if (KVPopover *popover = KVPopover::existingPopover(); popover && popover->isShown() && popover->target() == this)
        popover->close();
    platform::UndoManager &manager = inkora::sharedUndoManager();
    const QPointer<MRKOTextView> self(this);
    auto remove = [self] {
        if (!self)
            return;
        inkora::sharedUndoManager().removeAllActionsWithTarget(static_cast<QObject *>(self.data()));
        inkora::sharedUndoManager().removeAllActionsWithTarget(
            static_cast<QObject *>(&MRKOFontController::sharedFontController()));
    };
    // With no undo group open, the actions are removed at once; inside a group, the removal is
    // deferred to the main run loop. The QPointer skips it if the editor is gone by then. The font
    // controller's actions are removed along with this editor's.
    if (manager.groupingLevel() == 0)
        remove();
    else
        platform::RunLoop::main().schedule(0, remove);
}

void MRKOTextView::breakUndoCoalescing()
{
    // The document merges an edit into the one before only while it counts as modified since its last clean state.
    document()->setModified(false);
}

void MRKOTextView::undoColorsRegisterUndo(const inkora::SrgbColor &color1, const inkora::SrgbColor &color2,
                                          bool registerUndo)
{
    const std::shared_ptr<MRKOTextPill> pill = currentTextPill();
    const platform::LayerPtr layer = m_layer.lock();
    if (!pill || !layer)
        return;
    // The caret takes color2 at once, before any undo is registered.
    setInsertionPointColor(color2);
    if (registerUndo) {
        platform::UndoManager &manager = inkora::sharedUndoManager();
        const inkora::SrgbColor old1 = pill->color1(), old2 = pill->color2();
        // The undo closure calls this method again with the old colours and registerUndo true, so
        // undoing registers the matching redo. It captures this raw; the destructor's removal of
        // the editor's actions keeps it from outliving the editor.
        manager.registerUndo(static_cast<QObject *>(this),
                             [this, old1, old2] { undoColorsRegisterUndo(old1, old2, true); });
        manager.setActionName(QStringLiteral("Change Text Color"));
    }
    pill->setColor1(color1);
    pill->setColor2(color2);
    // The layer is redrawn from the changed model before the client hears of it.
    OpaqueContent::updateTextLayer(*layer);
    if (m_client)
        m_client->textViewDidChangeColors();
}

void MRKOTextView::registerDocumentUndo()
{
    platform::UndoManager &manager = inkora::sharedUndoManager();
    const QPointer<MRKOTextView> self(this);
    // Each document undo command becomes one shared action. Undoing runs the document's undo and
    // registers a redo, and the redo registers an undo again, so the two alternate. A destroyed
    // editor turns the action into nothing.
    manager.registerUndo(static_cast<QObject *>(this), [self] {
        if (!self)
            return;
        self->document()->undo();
        self->registerDocumentRedo();
    });
    manager.setActionName(QStringLiteral("Typing"));
}

void MRKOTextView::registerDocumentRedo()
{
    const QPointer<MRKOTextView> self(this);
    inkora::sharedUndoManager().registerUndo(static_cast<QObject *>(this), [self] {
        if (!self)
            return;
        self->document()->redo();
        self->registerDocumentUndo();
    });
}

void MRKOTextView::didChangeText()
{
    // Resizes first, so the client sees the new frame when it is notified.
    sizeToFit();
    if (m_client)
        m_client->textDidChange();
}

// ---- Style ----

void MRKOTextView::setBackgroundStyleWithBackStyle(qint64 style)
{
    const std::shared_ptr<MRKOTextPill> pill = currentTextPill();
    if (!pill)
        return;
    // The tags are 0 for no background, 1 round, 2 sharp and 3 pill-shaped, which is the corner
    // style + 1. Only pill-shaped marks the object as a badge. Turning the background off also
    // clears cut-out.
    if (style == 0) {
        pill->setBackgroundDisabled(true);
        pill->setCutOutBackground(false);
    } else {
        if (style == 1) {
            pill->setTextBackgroundCornerStyle(MRKOTextBackgroundCornerStyleRound);
            pill->setBadge(false);
        } else if (style == 2) {
            pill->setTextBackgroundCornerStyle(MRKOTextBackgroundCornerStyleSharp);
            pill->setBadge(false);
        } else if (style == 3) {
            pill->setTextBackgroundCornerStyle(MRKOTextBackgroundCornerStylePill);
            pill->setBadge(true);
        }
        pill->setBackgroundDisabled(false);
        // A background shown with no colour yet gets the preferred badge or text background
        // colour.
        if (!pill->backgroundColor().isValid())
            pill->setBackgroundColor(pill->isBadge() ? badgeBackgroundColor() : textBackgroundColor());
    }
    refreshStyle();
}

void MRKOTextView::refreshStyle()
{
    if (m_client)
        m_client->textDidChange();
    updateTextViewFrameUsingTextPill();
    adjustMinSizeToOneLetter();
    updateWidthInsetWithTextPill();
    setTextCursor(textCursor());
}

void MRKOTextView::cutOutStyleSelected()
{
    const std::shared_ptr<MRKOTextPill> pill = currentTextPill();
    if (!pill)
        return;
    // Toggles cut-out. With a background shown, the current style is applied again through its
    // tag; for example, sharp (1) is tag 2. Without one, only the refresh runs.
    pill->setCutOutBackground(!pill->cutOutBackground());
    if (pill->wantsBackground())
        setBackgroundStyleWithBackStyle(pill->textBackgroundCornerStyle() + 1);
    else
        refreshStyle();
}

void MRKOTextView::backgroundColorSelected()
{
    // A second press while the popover is open for this editor closes it and goes no further.
    if (KVPopover::sharedPopover().closeForButton(this))
        return;
    const QPointer<MRKOTextView> self(this);
    // Runs later on the main queue; by then the editor may be gone, which the QPointer catches.
    platform::DispatchQueue::main().async([self] {
        if (!self)
            return;
        KVPopover &shown = KVPopover::sharedPopover();
        shown.setWantsOpacity(true);
        const std::shared_ptr<MRKOTextPill> pill = self->currentTextPill();
        if (!pill)
            return;
        // The popover starts from the model's background colour, or from the preferred badge or
        // text colour when there is none.
        shown.setColor(pill->backgroundColor().isValid() ? pill->backgroundColor()
                       : pill->isBadge()                 ? badgeBackgroundColor()
                                                         : textBackgroundColor());
        shown.setTarget(self);
        shown.setAction([self](KVPopover &chosen) {
            if (!self)
                return;
            if (const std::shared_ptr<MRKOTextPill> edited = self->currentTextPill()) {
                edited->setBackgroundDisabled(false);
                // A chosen colour also turns the background back on and applies the current corner
                // style again.
                edited->setBackgroundColor(chosen.opacityColor());
                self->setBackgroundStyleWithBackStyle(edited->textBackgroundCornerStyle() + 1);
            }
        });
        shown.setDelegate(self, [self] {
            // When the popover closes, the keyboard returns here only if this is still the common
            // editor.
            if (self && commonTextView() == self)
                self->setFocus(Qt::OtherFocusReason);
        });
        shown.showRelativeToRect(QRectF(0, 0, self->width(), self->height()), self, platform::RectEdge::MinX);
    });
}

void MRKOTextView::timerSelected(const QString &title)
{
    // The title replaces all the text as one undo step, and then editing ends.
    replaceAllText(title);
    resignEditing();
}

void MRKOTextView::ascendingTimer()
{
    timerSelected(QStringLiteral("0:00"));
}

void MRKOTextView::setAsDefaultFont()
{
    MRKOFontController &controller = MRKOFontController::sharedFontController();
    QAction *checked = controller.checkedFaceItem();
    // With no typeface checked, nothing changes and nothing is posted.
    if (!checked)
        return;
    controller.defaultFontFaceSelected(checked);
    platform::NotificationCenter::defaultCenter().post(kDefaultFontChanged);
}

std::unique_ptr<QMenu> MRKOTextView::makeContextMenu()
{
    auto menu = std::make_unique<QMenu>();
    const QPointer<MRKOTextView> self(this);
    auto add = [&menu](QMenu *into, const QString &title, std::function<void()> action) {
        QAction *item = into->addAction(title);
        // Each action's connection uses the menu as its context, so it ends with the menu. The
        // QPointer skips actions for a destroyed editor.
        QObject::connect(item, &QAction::triggered, menu.get(), std::move(action));
        return item;
    };
    add(menu.get(), tr("Cut"), [self] {
        if (self)
            self->cut();
    })->setEnabled(textCursor().hasSelection());
    add(menu.get(), tr("Copy"), [self] {
        if (self)
            self->copy();
    });
    add(menu.get(), tr("Paste"), [self] {
        if (self)
            self->paste();
    });
    menu->addSeparator();
    add(menu.get(), tr("Select All"), [self] {
        if (self)
            self->selectAll();
    });

    MRKOFontController &fonts = MRKOFontController::sharedFontController();
    // The font controller sends its chosen font to this editor while the menu is open.
    fonts.setTarget(this, [self](MRKOFontController &controller) {
        if (self)
            self->applyCustomFont(controller.font());
    });
    fonts.setFont(effectiveFont());
    menu->addMenu(fonts.fontFamiliesMenu())->setText(tr("Fonts"));
    menu->addMenu(fonts.fontFacesMenu())->setText(tr("Typefaces"));
    menu->addSeparator();
    add(menu.get(), tr("Set as Default Font"), [self] {
        if (self)
            self->setAsDefaultFont();
    });
    menu->addSeparator();

    const std::shared_ptr<MRKOTextPill> pill = currentTextPill();
    menu->addSeparator();
    QMenu *style = menu->addMenu(tr("Background Style"));
    style->setTitle(tr("Background Style"));
    // The checked style is 0 without a shown background, and the corner style + 1 otherwise; for
    // example, pill-shaped gives 3.
    const qint64 current = pill && pill->wantsBackground() ? pill->textBackgroundCornerStyle() + 1 : 0;
    const QStringList styles = {tr("No Background"), tr("Round Corners"), tr("Sharp Corners"), tr("Pill Shaped")};
    for (qint64 tag = 0; tag < styles.size(); ++tag) {
        QAction *item = add(style, styles[tag], [self, tag] {
            if (self)
                self->setBackgroundStyleWithBackStyle(tag);
        });
        item->setCheckable(true);
        item->setChecked(tag == current);
    }
    menu->addSeparator();
    QAction *cutOut = add(menu.get(), tr("Cut Out Text Shape"), [self] {
        if (self)
            self->cutOutStyleSelected();
    });
    cutOut->setCheckable(true);
    cutOut->setChecked(pill && pill->cutOutBackground());
    // Background Color is offered only when a background is shown and is not cut out.
    if (pill && pill->wantsBackground() && !pill->cutOutBackground()) {
        menu->addSeparator();
        add(menu.get(), tr("Background Color"), [self] {
            if (self)
                self->backgroundColorSelected();
        });
    }

    menu->addSeparator();
    QMenu *timer = menu->addMenu(tr("Convert to Timer"));
    for (const QString &title : timerPresets()) {
        add(timer, title, [self, title] {
            if (self)
                self->timerSelected(title);
        });
    }
    add(timer, tr("Ascending Timer"), [self] {
        if (self)
            self->ascendingTimer();
    });
    connect(menu.get(), &QMenu::aboutToHide, this, [self] {
        // The target is cleared a tenth of a second after the menu starts to hide, not at once, so
        // that an item chosen as the menu closes can still reach this editor.
        platform::RunLoop::main().schedule(0.1, [] { MRKOFontController::sharedFontController().clearTarget(); });
        if (self && self->m_client)
            self->m_client->textViewMenuDidClose();
    });
    return menu;
}

// ---- Events ----

void MRKOTextView::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        // Escape drops any selection and ends editing.
        cancelOperation();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Alt+Return starts a new paragraph. A plain Return or Enter ends editing, and so do Tab
        // and Backtab.
        if (event->modifiers() & Qt::AltModifier) {
            textCursor().insertBlock();
            return;
        }
        resignEditing();
        return;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        resignEditing();
        return;
    default:
        QTextEdit::keyPressEvent(event);
    }
}

void MRKOTextView::inputMethodEvent(QInputMethodEvent *event)
{
    // Without a composition, the default handling runs and the emoji of the caret's line are
    // highlighted again.
    if (event->preeditString().isEmpty()) {
        QTextEdit::inputMethodEvent(event);
        rehighlightEmojiAtCaret();
        return;
    }
    // The text's own glyphs are clear: the composition shows in the text colour, underlined.
    QList<QInputMethodEvent::Attribute> attributes;
    for (const QInputMethodEvent::Attribute &attribute : event->attributes()) {
        // The input method's own text formats are dropped; one format over the whole composition
        // takes their place.
        if (attribute.type != QInputMethodEvent::TextFormat)
            attributes.append(attribute);
    }
    const std::shared_ptr<MRKOTextPill> pill = currentTextPill();
    // The composition shows in color1, or in black when there is no valid color1.
    const QColor color = pill && pill->color1().isValid() ? pill->color1().toQColor() : QColor(Qt::black);
    QTextCharFormat format;
    format.setForeground(color);
    format.setUnderlineStyle(QTextCharFormat::SingleUnderline);
    format.setUnderlineColor(color);
    attributes.append({QInputMethodEvent::TextFormat, 0, int(event->preeditString().size()), format});
    QInputMethodEvent recoloured(event->preeditString(), attributes);
    // The commit string and the replacement range are passed on unchanged.
    recoloured.setCommitString(event->commitString(), event->replacementStart(), event->replacementLength());
    QTextEdit::inputMethodEvent(&recoloured);
    rehighlightEmojiAtCaret();
}

void MRKOTextView::rehighlightEmojiAtCaret()
{
    // A composition replaces the display formats of its line; the emoji of the line get theirs back.
    if (auto *highlighter = document()->findChild<MRKOEmojiHighlighter *>())
        highlighter->rehighlightBlock(textCursor().block());
}

void MRKOTextView::contextMenuEvent(QContextMenuEvent *event)
{
    // A new menu is built for each request; exec blocks until it closes, and the menu is destroyed
    // when this method returns.
    const std::unique_ptr<QMenu> menu = makeContextMenu();
    menu->exec(event->globalPos());
}

void MRKOTextView::insertFromMimeData(const QMimeData *source)
{
    // Only the plain string enters; the clipboard keeps every format it holds.
    if (!source || !source->hasText())
        return;
    // The text goes in with clear glyphs and the effective font, so it matches the typed text.
    QTextCursor cursor = textCursor();
    QTextCharFormat format = clearFormat();
    format.setFont(effectiveFont(), QTextCharFormat::FontPropertiesAll);
    cursor.insertText(source->text(), format);
    setTextCursor(cursor);
}

void MRKOTextView::dropEvent(QDropEvent *event)
{
    // The dropped string enters as plain text, as a paste does (insertFromMimeData).
    if (event->mimeData() && event->mimeData()->hasText())
        qCDebug(lcObjects) << "performDragOperation Clean Up String";
    // The drop itself takes the default path; the text check only logs.
    QTextEdit::dropEvent(event);
}

QMimeData *MRKOTextView::createMimeDataFromSelection() const
{
    auto *data = new QMimeData;
    const QTextCursor cursor = textCursor();
    // Without a selection, the whole text is copied, always as plain text only.
    data->setText(cursor.hasSelection() ? cursor.selection().toPlainText() : toPlainText());
    return data;
}

void MRKOTextView::focusOutEvent(QFocusEvent *event)
{
    // Menus and the colour popover take the keyboard for a while: editing ends by the editor's own keys, a press
    // elsewhere on the canvas, or its window losing the keyboard to another program (MRKOWindow::windowDidResignKey).
    QTextEdit::focusOutEvent(event);
}
