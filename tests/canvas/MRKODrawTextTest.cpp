/*
 * Drives the text tool of MRKODraw through posted pointer events, key clicks on the shared text
 * editor and direct calls. It checks the text model, the undo manager's step names and the layers
 * the canvas keeps. Each test starts from a canvas that is the child of a plain 800×600 widget,
 * set to the text tool, rainbow colours and freeze dissolving. Text and keys go to the single
 * common MRKOTextView that CanvasText owns, and each helper drains the main queue afterwards so
 * queued updates reach the model before it is read. TearDown removes the editor and its undo
 * actions before the widget and canvas are destroyed.
 */
#include "app/AppDelegate.h"
#include "canvas/CanvasText.h"
#include "canvas/CanvasUndo.h"
#include "canvas/DrawingFinisher.h"
#include "canvas/MRKODissolveMode.h"
#include "canvas/MRKODraw.h"
#include "canvas/MRKOProxyDoc.h"
#include "canvas/MRKOWindow.h"
#include "canvas/StaticSelection.h"
#include "foundation/LiveSettings.h"
#include "foundation/MRKOToolType.h"
#include "objects/CALayer+OpaqueContent.h"
#include "objects/MRKOPillHandlesView.h"
#include "objects/MRKOSelectedLayerControls.h"
#include "objects/MRKOTextBadgeController.h"
#include "objects/MRKOTextPill.h"
#include "objects/MRKOTextView.h"
#include "objects/MRKOTimerLayer.h"
#include "platform/Popover.h"
#include "platform/Screens.h"
#include "platform/Services.h"
#include "platform/UndoManager.h"
#include "tests/canvas/CanvasFixture.h"
#include "tools/KVPopover.h"
#include "tools/MRKOColorType.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QImage>
#include <QInputMethodEvent>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>

#include <cmath>
#include <functional>
#include <limits>

using platform::EventType;
using platform::LayerPtr;

namespace {

// Shown and taking the mouse, so that scrolls and pinches reach the canvas.
class ShownDelegate final : public AppDelegate
{
public:
    ShownDelegate() { setActiveAndShown(true); }
};

/// A shown delegate whose autosave only counts, so that its proxy document's timer can be watched.
class AutosavingDelegate final : public AppDelegate
{
public:
    AutosavingDelegate() { setActiveAndShown(true); }
    int autosaves = 0;
    void autosaveIfNeeded() override { ++autosaves; }
};

class MRKODrawTextTest : public CanvasFixture
{
protected:
    void SetUp() override
    {
        CanvasFixture::SetUp();
        inkora::liveSettings().limitMouseFPS = false;
        // Size 48 is the base for every font-size check in these tests, such as the 48-point paste
        // and the 50.5 after a scroll.
        inkora::liveSettings().fontSize = 48;
        m_view = std::make_unique<QWidget>();
        m_view->resize(800, 600);
        // The canvas is parented to m_view, so resetting m_view in TearDown deletes it; m_canvas
        // is never deleted directly.
        m_canvas = new MRKODraw(QRectF(0, 0, 800, 600), 1.0, m_view.get()); // a plain canvas opens its editor
        m_canvas->setColorType(MRKOColorTypeRainbow);
        m_canvas->setToolType(MRKOToolTypeText);
        // Freeze mode is the default here; the tests about fading switch to MRKODissolveModeFade
        // themselves.
        m_canvas->setDissolveMode(MRKODissolveModeFreeze);
    }
    void TearDown() override
    {
        // The editor and its undo actions are removed, and the queue drained, while the canvas
        // still exists, before the view and canvas are deleted.
        inkora::CanvasText::removeTextViewAndUndoActionsIfNeeded();
        drainMainQueue();
        m_view.reset();
        CanvasFixture::TearDown();
    }

    // Every undo step goes to the application delegate's manager, which all canvases share; this
    // is why several tests clear it with removeAllActions.
    static platform::UndoManager &undo() { return AppDelegate::undoManager(); }
    // Null when no text is being edited, so tests assert it before using it.
    static MRKOTextView *editor() { return inkora::CanvasText::commonTextView(); }
    static QString modelText(const LayerPtr &layer)
    {
        // Reads the text from the layer's pill model rather than from the editor, so it shows what
        // has reached the model.
        return OpaqueContent::textPill(*layer)->attributedString().string();
    }

    /// A text-tool click at the point: the new text object opens empty in the editor.
    LayerPtr clickText(QPointF point)
    {
        // The release is queued before the press so that it is already waiting when the press is
        // handled; the short advance then lets time pass before the layer is read.
        post(pointerEvent(EventType::LeftMouseUp, point));
        press(*m_canvas, point);
        advance(0.02);
        // The new text is the last layer the undo model holds; the result is null when the click
        // added no layer.
        return m_canvas->undo().layers().empty() ? nullptr : m_canvas->undo().layers().back();
    }

    void type(const QString &text)
    {
        // Key clicks go to the editor widget, and draining afterwards lets queued updates reach
        // the model before the test reads it.
        QTest::keyClicks(editor(), text);
        drainMainQueue();
    }

    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(editor(), key, modifiers);
        drainMainQueue();
    }

    std::unique_ptr<QWidget> m_view;
    MRKODraw *m_canvas = nullptr; // child of the view
};

} // namespace

TEST_F(MRKODrawTextTest, AClickMakesAnEmptyTextThatTypingFillsAsOneAddedLayer)
{
    const LayerPtr layer = clickText(QPointF(100, 300));
    ASSERT_TRUE(layer);
    EXPECT_EQ(layer->name(), QStringLiteral("MRKOTypeText"));
    ASSERT_TRUE(editor());
    EXPECT_TRUE(editor()->string().isEmpty());
    EXPECT_TRUE(modelText(layer).isEmpty());
    ASSERT_TRUE(layer->contents()); // the dashed placeholder

    type(QStringLiteral("Hello"));
    EXPECT_EQ(modelText(layer), QStringLiteral("Hello"));
    // Escape ends editing but keeps the typed text; creating and filling the text is a single Add
    // Layer step, so one undo removes the layer.
    key(Qt::Key_Escape);
    EXPECT_FALSE(inkora::CanvasText::isTextEditing());
    EXPECT_EQ(modelText(layer), QStringLiteral("Hello"));
    EXPECT_EQ(undo().undoActionName(), QStringLiteral("Add Layer"));
    undo().undo();
    EXPECT_TRUE(m_canvas->undo().layers().empty());
}

TEST_F(MRKODrawTextTest, ALaterChangeIsOneChangeTextStepAndNoChangeIsNone)
{
    const LayerPtr layer = clickText(QPointF(100, 300));
    type(QStringLiteral("Hi"));
    key(Qt::Key_Return);
    drainMainQueue();

    // Reopens the same layer's editor; Escape with no change adds no step, so Add Layer stays on
    // top.
    m_canvas->text().makeTextViewWithLayer(layer);
    ASSERT_TRUE(editor());
    key(Qt::Key_Escape);
    EXPECT_EQ(undo().undoActionName(), QStringLiteral("Add Layer"));

    m_canvas->text().makeTextViewWithLayer(layer);
    ASSERT_TRUE(editor());
    key(Qt::Key_End);
    type(QStringLiteral("!"));
    // After Tab, the edit is recorded as one Change Text step, which undo and redo switch between
    // Hi and Hi!.
    key(Qt::Key_Tab);
    EXPECT_EQ(modelText(layer), QStringLiteral("Hi!"));
    EXPECT_EQ(undo().undoActionName(), QStringLiteral("Change Text"));
    undo().undo();
    EXPECT_EQ(modelText(layer), QStringLiteral("Hi"));
    undo().redo();
    EXPECT_EQ(modelText(layer), QStringLiteral("Hi!"));
}

TEST_F(MRKODrawTextTest, ASelectedTextTakesAColourInTheEditorAndAHandleDragIsUndoneToItsPicture)
{
    const LayerPtr layer = clickText(QPointF(100, 300));
    type(QStringLiteral("Hello"));
    key(Qt::Key_Escape);
    // Selecting the finished text makes it the target of applySelectedLayerColor.
    m_canvas->staticSelection().setStaticSelectionLayer(layer);
    ASSERT_FALSE(inkora::CanvasText::isTextEditing());

    // The colour opens the editor on the selected text.
    m_canvas->applySelectedLayerColor(inkora::srgbColorWithHsb(0.6, 1, 1, 1));
    ASSERT_TRUE(inkora::CanvasText::isTextEditing());
    EXPECT_EQ(undo().undoActionName(), QStringLiteral("Change Text Color"));
    double hue = 0, saturation = 0, brightness = 0;
    inkora::srgbToHsb(OpaqueContent::textPill(*layer)->color1(), &hue, &saturation, &brightness);
    EXPECT_NEAR(hue, 0.6, 1e-6);
    // Cleared so that the drag's step is the only one the later undo can take.
    undo().removeAllActions();

    // The bottom-right handle makes the letters larger; the undo brings back the picture of the smaller ones.
    const QRectF frame = layer->frame();
    const QImage picture = layer->contents()->toImage();
    MRKOPillHandlesView *handles = m_canvas->selectedLayerControls()->pillHandlesView();
    ASSERT_TRUE(handles);
    const QPointF corner = MRKOPill::handlePoint(MRKOPillHandleBottomRight,
                                                 MRKOPill::handlesFrameFromHandlesViewFrame(handles->frameInCanvas()));
    // Six drags of 8 points each carry the corner 48 points out on both axes, and the release at
    // +48 ends the drag; all are queued before the press on the corner.
    for (int i = 1; i <= 6; ++i) {
        platform::Event e = pointerEvent(EventType::LeftMouseDragged, corner + QPointF(8 * i, 8 * i));
        e.deltaX = e.deltaY = 8;
        post(e);
    }
    post(pointerEvent(EventType::LeftMouseUp, corner + QPointF(48, 48)));
    press(*m_canvas, corner);
    drainMainQueue();
    ASSERT_GT(layer->frame().width(), frame.width() + 10) << "larger letters";
    ASSERT_EQ(undo().undoActionName(), QStringLiteral("Change Graphic Object"));

    undo().undo();
    EXPECT_EQ(layer->frame(), frame);
    ASSERT_TRUE(layer->contents());
    EXPECT_EQ(layer->contents()->toImage(), picture);
}

TEST_F(MRKODrawTextTest, EmptyingAnOldTextRemovesItUndoablyInFreezeMode)
{
    const LayerPtr layer = clickText(QPointF(100, 300));
    type(QStringLiteral("Hi"));
    key(Qt::Key_Escape);
    m_canvas->text().makeTextViewWithLayer(layer);
    ASSERT_TRUE(editor());
    // Selecting all and deleting empties a committed text; in freeze mode, ending the edit then
    // removes the layer as an undoable step.
    editor()->selectAll();
    key(Qt::Key_Backspace);
    key(Qt::Key_Escape);
    EXPECT_TRUE(m_canvas->undo().layers().empty());
    undo().undo();
    ASSERT_EQ(m_canvas->undo().layers().size(), 1u);
    EXPECT_EQ(modelText(m_canvas->undo().layers().front()), QStringLiteral("Hi"));
}

TEST_F(MRKODrawTextTest, AnEmptiedNewTextInFadeModeLeavesNoRedo)
{
    // In fade mode, a new text left empty is dropped without leaving a redo.
    m_canvas->setDissolveMode(MRKODissolveModeFade);
    clickText(QPointF(100, 300));
    ASSERT_TRUE(editor());
    key(Qt::Key_Escape);
    drainMainQueue();
    EXPECT_TRUE(m_canvas->undo().layers().empty());
    EXPECT_FALSE(undo().canRedo());
}

TEST_F(MRKODrawTextTest, UndoOfANewEmptyTextLeavesARedoOnlyWhereTheTextCouldComeBack)
{
    struct Row
    {
        MRKODissolveMode mode;
        bool redo;
    } rows[] = {
        {MRKODissolveModeFade, false}, // an empty text in fade mode would only fade away again
        {MRKODissolveModeFreeze, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(int(row.mode));
        // Each row clears the shared undo stack and calls undoWithEvent on a delegate of its own.
        undo().removeAllActions();
        m_canvas->setDissolveMode(row.mode);
        AppDelegate delegate;
        advance(1); // no double click with the row before
        ASSERT_TRUE(clickText(QPointF(100, 300)));
        ASSERT_TRUE(editor());
        ASSERT_EQ(undo().undoActionName(), QStringLiteral("Add Layer"));

        // undoWithEvent with no event undoes the Add Layer while the editor is still open.
        delegate.undoWithEvent(nullptr);
        drainMainQueue();
        EXPECT_TRUE(m_canvas->undo().layers().empty());
        EXPECT_EQ(undo().canRedo(), row.redo);
        // Registration must be enabled again after the undo; otherwise later edits would not be
        // recorded.
        EXPECT_TRUE(undo().isUndoRegistrationEnabled());
        inkora::CanvasText::removeTextViewAndUndoActionsIfNeeded();
        drainMainQueue();
    }
}

TEST_F(MRKODrawTextTest, ConvertToTimerLeavesARunningTimerInPlaceOfTheText)
{
    clickText(QPointF(100, 300));
    type(QStringLiteral("x"));
    // Choosing 5:00 turns the edited text into a timer: the text layer leaves the undo model, and
    // a running 300-second MRKOTimerLayer appears in the timers container.
    editor()->timerSelected(QStringLiteral("5:00"));
    drainMainQueue();
    EXPECT_FALSE(inkora::CanvasText::isTextEditing());
    EXPECT_TRUE(m_canvas->undo().layers().empty());
    const std::vector<LayerPtr> timers = m_canvas->text().timersContainer()->sublayers();
    ASSERT_EQ(timers.size(), 1u);
    const auto timer = std::dynamic_pointer_cast<MRKOTimerLayer>(timers.front());
    ASSERT_TRUE(timer);
    EXPECT_EQ(timer->timeInterval(), 300.0);
    EXPECT_TRUE(timer->isRunning());
    // One second later, the timer's own text reads 4:59.
    advance(1.0);
    EXPECT_EQ(modelText(timer), QStringLiteral("4:59"));
}

TEST_F(MRKODrawTextTest, StylesKeepTheBackgroundColourAndPillMakesABadge)
{
    const LayerPtr layer = clickText(QPointF(100, 300));
    type(QStringLiteral("Hi"));
    const std::shared_ptr<MRKOTextPill> pill = OpaqueContent::textPill(*layer);
    // Style 1 turns the background on; going back to 0 turns it off, but the pill keeps its
    // background colour for later use.
    editor()->setBackgroundStyleWithBackStyle(1);
    ASSERT_TRUE(pill->wantsBackground());
    const inkora::SrgbColor colour = pill->backgroundColor();
    editor()->setBackgroundStyleWithBackStyle(0);
    EXPECT_FALSE(pill->wantsBackground());
    EXPECT_EQ(pill->backgroundColor(), colour);
    // Style 3 makes a badge with pill layout, and style 2 leaves badge mode.
    editor()->setBackgroundStyleWithBackStyle(3);
    EXPECT_TRUE(pill->isBadge());
    EXPECT_TRUE(pill->wantsPillLayout());
    editor()->setBackgroundStyleWithBackStyle(2);
    EXPECT_FALSE(pill->isBadge());

    // Menu titles are compared in order, with separators skipped.
    const std::unique_ptr<QMenu> menu = editor()->makeContextMenu();
    QStringList titles;
    for (const QAction *action : menu->actions())
        if (!action->isSeparator())
            titles << action->text();
    const QStringList expected = {QStringLiteral("Cut"),
                                  QStringLiteral("Copy"),
                                  QStringLiteral("Paste"),
                                  QStringLiteral("Select All"),
                                  QStringLiteral("Fonts"),
                                  QStringLiteral("Typefaces"),
                                  QStringLiteral("Set as Default Font"),
                                  QStringLiteral("Background Style"),
                                  QStringLiteral("Cut Out Text Shape"),
                                  QStringLiteral("Background Color"),
                                  QStringLiteral("Convert to Timer")};
    EXPECT_EQ(titles, expected) << "no emoji chooser runs here";
}

TEST_F(MRKODrawTextTest, EmojiAndSymbolsIsNotOfferedEvenWhereAnInputMethodRuns)
{
    // The input method's tool, answering as with a daemon running.
    const QString bin = home() + QStringLiteral("/bin");
    // The script is placed in a bin directory under the fixture's home, which is put first on
    // PATH, and it is made executable for its owner only.
    ASSERT_TRUE(QDir().mkpath(bin));
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", (bin + QLatin1Char(':')).toLocal8Bit() + path);
    QFile tool(bin + QStringLiteral("/ibus"));
    ASSERT_TRUE(tool.open(QIODevice::WriteOnly | QIODevice::Truncate));
    tool.write("#!/bin/sh\ncase \"$1\" in\naddress) echo 'unix:path=/tmp/ibus-test' ;;\nesac\n");
    tool.close();
    ASSERT_TRUE(tool.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    ASSERT_TRUE(clickText(QPointF(100, 300)));

    const std::unique_ptr<QMenu> menu = editor()->makeContextMenu();
    for (QAction *action : menu->actions())
        EXPECT_FALSE(action->text().startsWith(QStringLiteral("Emoji"))) << "its chooser would open out of reach";
    // The saved PATH is restored so later tests find the usual tools.
    qputenv("PATH", path);
}

TEST_F(MRKODrawTextTest, InputMethodPreeditStaysOutOfTheModelAndACommitIsOneStep)
{
    const LayerPtr layer = clickText(QPointF(100, 300));
    type(QStringLiteral("a"));
    drainMainQueue();
    const QString before = undo().undoActionName();
    // The input method shows a preedit string, but that string must not reach the model or the
    // editor's string.
    QInputMethodEvent preedit(QStringLiteral("при"), {});
    QApplication::sendEvent(editor(), &preedit);
    drainMainQueue();
    EXPECT_EQ(modelText(layer), QStringLiteral("a"));
    EXPECT_EQ(editor()->string(), QStringLiteral("a"));

    QInputMethodEvent commit(QString(), {});
    // A commit with no preedit inserts the whole word at once, and one undo removes all of it,
    // back to a.
    commit.setCommitString(QStringLiteral("привет"));
    QApplication::sendEvent(editor(), &commit);
    drainMainQueue();
    EXPECT_EQ(modelText(layer), QStringLiteral("aпривет"));
    undo().undo();
    EXPECT_EQ(editor()->string(), QStringLiteral("a"));
    Q_UNUSED(before)
}

TEST_F(MRKODrawTextTest, ScrollAndPinchWhileEditingResizeTheLettersAndNonFiniteDeltasChangeNothing)
{
    const ShownDelegate delegate;
    const LayerPtr layer = clickText(QPointF(100, 300));
    type(QStringLiteral("Hi"));
    auto own = [this](platform::Event e) {
        e.windowNumber = qint64(m_canvas->window()->winId());
        return e;
    };
    // Builds a scroll with both delta fields set; the precise flag chooses between the precise
    // rule and the wheel-notch rule.
    auto scroll = [&own](double dy, bool precise, quint64 flags = 0) {
        platform::Event e;
        e.type = EventType::ScrollWheel;
        e.modifierFlags = flags;
        e.hasPreciseScrollingDeltas = precise;
        e.deltaY = e.scrollingDeltaY = dy;
        return own(e);
    };
    auto pinch = [&own](double magnification) {
        platform::Event e;
        e.type = EventType::Magnify;
        e.magnification = magnification;
        return own(e);
    };
    auto size = [] { return editor()->effectiveFont().pointSizeF(); };
    auto frameWidth = [&layer] { return layer->frame().width(); };

    struct Row
    {
        const char *name;
        platform::Event event;
        double size;
    };
    const double inf = std::numeric_limits<double>::infinity(), nan = std::nan("");
    // Sizes build on each other from 48. A precise 10 adds 10/4 = 2.5, giving 50.5; a notch adds
    // 2, giving 52.5; a 0.1 pinch adds 10, giving 62.5. Infinite and NaN deltas leave 62.5, and so
    // does a -0.6 pinch, which would subtract 60 and drop below ten points.
    const std::vector<Row> rows = {
        {"APreciseScrollOfTenAddsAQuarterOfIt", scroll(10, true), 50.5},
        {"AWheelNotchAddsTwo", scroll(1, false), 52.5},
        {"APinchAddsAHundredTimesItsMagnification", pinch(0.1), 62.5},
        {"AnInfiniteScroll", scroll(inf, true), 62.5},
        {"ANaNScroll", scroll(nan, false), 62.5},
        {"ANaNPinch", pinch(nan), 62.5},
        {"AnInfinitePinch", pinch(-inf), 62.5},
        {"BelowTenPoints", pinch(-0.6), 62.5},
    };
    double width = frameWidth();
    for (const Row &row : rows) {
        m_canvas->handleGesture(row.event);
        drainMainQueue();
        EXPECT_DOUBLE_EQ(size(), row.size) << row.name;
        // From the pinch onwards, the layer's width must not shrink below the previous row's,
        // because the frame follows the font size.
        if (row.size > 52.5)
            EXPECT_GE(frameWidth(), width) << row.name << ": the layer follows the letters";
        width = frameWidth();
    }
    EXPECT_EQ(modelText(layer), QStringLiteral("Hi"));

    // With Option a scroll turns the colours; a delta that is not finite leaves them.
    const inkora::SrgbColor colour = OpaqueContent::textPill(*layer)->color1();
    // With Option, a scroll changes the colour instead of the size; the NaN scroll leaves the
    // colour as it was, and the size stays at 62.5.
    m_canvas->handleGesture(scroll(nan, true, platform::kOptionFlag));
    EXPECT_EQ(OpaqueContent::textPill(*layer)->color1(), colour);
    m_canvas->handleGesture(scroll(20, true, platform::kOptionFlag));
    EXPECT_NE(OpaqueContent::textPill(*layer)->color1(), colour);
    EXPECT_DOUBLE_EQ(size(), 62.5);
}

TEST_F(MRKODrawTextTest, PastingRichTextInsertsThePlainStringAndTheClipboardKeepsItsImage)
{
    clickText(QPointF(100, 300));
    auto *data = new QMimeData;
    // The clipboard holds 90-point bold HTML, plain text and an image at the same time.
    data->setHtml(QStringLiteral("<b style='font-size:90pt'>Bold</b>"));
    data->setText(QStringLiteral("Bold"));
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(Qt::red);
    data->setImageData(image);
    QApplication::clipboard()->setMimeData(data);
    editor()->paste();
    drainMainQueue();
    EXPECT_EQ(editor()->string(), QStringLiteral("Bold"));
    const inkora::AttributedString text = editor()->attributedString();
    EXPECT_EQ(text.runs().size(), 1u);
    // Only the plain string goes in, as one run at the 48-point typing font, and the image stays
    // on the clipboard.
    EXPECT_EQ(text.fontAtIndex(0)->pointSizeF(), 48.0);
    EXPECT_TRUE(QApplication::clipboard()->mimeData()->hasImage());
}

TEST_F(MRKODrawTextTest, DroppingRichTextInsertsThePlainStringAndSaysSo)
{
    clickText(QPointF(100, 300));
    QMimeData data;
    data.setHtml(QStringLiteral("<b style='font-size:90pt'>Bold</b>"));
    data.setText(QStringLiteral("Bold"));
    // Qt hands a drop only to a widget the drag entered.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(editor()->viewport(), &enter);
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(editor()->viewport(), &drop);
    drainMainQueue();
    EXPECT_EQ(editor()->string(), QStringLiteral("Bold"));
    const inkora::AttributedString text = editor()->attributedString();
    EXPECT_EQ(text.runs().size(), 1u);
    EXPECT_EQ(text.fontAtIndex(0)->pointSizeF(), 48.0);
    // The drop logs exactly one clean-up line, counted through the fixture's log.
    EXPECT_EQ(log().count(QStringLiteral("performDragOperation Clean Up String")), 1);
}

TEST_F(MRKODrawTextTest, ALetterAfterAnEmojiKeepsTheTextFont)
{
    clickText(QPointF(100, 300));
    // The warning is expected because the emoji alone yields an empty path.
    log().expectWarning(QStringLiteral("BezierPath Is Empty. Make a placeholder path.")); // the emoji alone
    QKeyEvent emoji(QEvent::KeyPress, 0, Qt::NoModifier, QStringLiteral("😀"));
    QApplication::sendEvent(editor(), &emoji);
    type(QStringLiteral("b"));
    const inkora::AttributedString text = editor()->attributedString();
    // The letter typed after the emoji keeps the first character's family, and the editor stays at
    // 48 points.
    EXPECT_EQ(text.fontAtIndex(text.length() - 1)->family(), text.fontAtIndex(0)->family());
    EXPECT_EQ(editor()->effectiveFont().pointSizeF(), 48.0);
}

TEST_F(MRKODrawTextTest, EmojiShowInColourInTheEditorWhileItsLettersStayClear)
{
    clickText(QPointF(100, 300));
    log().expectWarning(QStringLiteral("BezierPath Is Empty. Make a placeholder path.")); // the emoji alone
    QKeyEvent emoji(QEvent::KeyPress, 0, Qt::NoModifier, QStringLiteral("😀"));
    QApplication::sendEvent(editor(), &emoji);
    type(QStringLiteral("b"));
    editor()->setCursorWidth(0); // no caret in the picture
    // A caret at the right edge does not scroll the editor's glyphs away from the layer's.
    EXPECT_EQ(editor()->horizontalScrollBar()->value(), 0);
    // The editor viewport is grabbed as ARGB32 so each pixel's alpha and saturation can be read
    // directly.
    const QImage shot = editor()->viewport()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    int coloured = 0, other = 0;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            const QColor pixel = shot.pixelColor(x, y);
            // A pixel counts as coloured when nearly opaque with saturation above 100; any other
            // visible pixel counts as other.
            if (pixel.alpha() > 200 && pixel.hsvSaturation() > 100)
                ++coloured;
            else if (pixel.alpha() > 0)
                ++other;
        }
    }
    // More than 300 coloured pixels show the emoji drawn in colour, and fewer other pixels than
    // coloured ones keep the letter's share small.
    EXPECT_GT(coloured, 300) << "the emoji";
    EXPECT_LT(other, coloured) << "the letter is clear";
    // The emoji font is for display only: the model keeps the text font.
    const inkora::AttributedString text = editor()->attributedString();
    EXPECT_EQ(text.fontAtIndex(0)->family(), text.fontAtIndex(text.length() - 1)->family());
}

TEST_F(MRKODrawTextTest, WrappedTextEndsWithHardBreaks)
{
    clickText(QPointF(100, 300));
    // A 20-point wrap width puts each letter on its own line; flattening turns the soft wrap into
    // a hard newline in the stored string.
    editor()->setLineWrapColumnOrWidth(20);
    type(QStringLiteral("ab"));
    editor()->flattenWrappedStringToTextStorage();
    EXPECT_EQ(editor()->string(), QStringLiteral("a\nb"));
}

TEST_F(MRKODrawTextTest, BadgesCountUpWithTheirOwnHues)
{
    // The counter is reset so badge numbers and hues start fresh.
    MRKOTextBadgeController::textBadgeController().resetCounter();
    // A badge appears where the pointer is, so the pointer is placed first.
    pointAt(*m_canvas, QPointF(200, 200));
    m_canvas->text().showTextBadgeWithString(QStringLiteral("1"));
    const double firstHue = MRKODraw::hue();
    m_canvas->text().showTextBadgeWithString(QStringLiteral("2"));
    // Each badge moves the shared hue on by 0.05; adding 1 before fmod keeps the difference
    // positive when the hue wraps past 1.
    EXPECT_NEAR(std::fmod(MRKODraw::hue() - firstHue + 1, 1), 0.05, 1e-9);
    ASSERT_EQ(m_canvas->undo().layers().size(), 2u);
    const std::shared_ptr<MRKOTextPill> badge = OpaqueContent::textPill(*m_canvas->undo().layers().back());
    EXPECT_TRUE(badge->isBadge());
    EXPECT_TRUE(badge->wantsPillLayout());
    // The corner radius is half the smaller side, rounded down, which gives the pill shape.
    EXPECT_EQ(badge->cornerRadius(), std::floor(std::min(m_canvas->undo().layers().back()->frame().width(),
                                                         m_canvas->undo().layers().back()->frame().height()) *
                                                0.5));

    // With a badge font size of 0, the badge falls back to 64 points.
    inkora::liveSettings().badgeFontSize = 0;
    m_canvas->text().showTextBadgeWithString(QStringLiteral("3"));
    EXPECT_EQ(
        OpaqueContent::textPill(*m_canvas->undo().layers().back())->attributedString().fontAtIndex(0)->pointSizeF(),
        64.0);

    log().expectWarning(QStringLiteral("Error creating Text Badge. text length is 0"));
    // An empty string logs the warning and adds no layer, so the count stays at 3.
    m_canvas->text().showTextBadgeWithString(QString());
    EXPECT_EQ(m_canvas->undo().layers().size(), 3u);
}

TEST_F(MRKODrawTextTest, AnOptionClickWithTheTextToolGivesTheNextBadge)
{
    MRKOTextBadgeController::textBadgeController().resetCounter();
    // Option on both the queued release and the press turns the text-tool click into the next
    // badge, numbered 1, and leaves no editor open.
    post(pointerEvent(EventType::LeftMouseUp, QPointF(100, 100), platform::kOptionFlag));
    press(*m_canvas, QPointF(100, 100), platform::kOptionFlag);
    drainMainQueue();
    ASSERT_EQ(m_canvas->undo().layers().size(), 1u);
    const std::shared_ptr<MRKOTextPill> badge = OpaqueContent::textPill(*m_canvas->undo().layers().front());
    ASSERT_TRUE(badge);
    EXPECT_TRUE(badge->isBadge());
    EXPECT_EQ(badge->attributedString().string(), QStringLiteral("1"));
    EXPECT_FALSE(inkora::CanvasText::isTextEditing());
}

TEST_F(MRKODrawTextTest, ARemotePressAndReleaseTypesTextThereOrReopensTheTextUnderTheBall)
{
    // With textOnClick on, a simulated press and release opens a new text where the ball is.
    inkora::liveSettings().textOnClick = true;
    m_canvas->setBallPosition(QPointF(300.6, 200.2));
    m_canvas->simulateMouseDown();
    m_canvas->simulateMouseUp();
    advance(0.02);
    ASSERT_EQ(m_canvas->undo().layers().size(), 1u);
    const LayerPtr layer = m_canvas->undo().layers().front();
    EXPECT_EQ(layer->name(), QStringLiteral("MRKOTypeText"));
    EXPECT_TRUE(layer->frame().contains(QPointF(300.6, 200.2))) << "the text opens where the ball is";
    ASSERT_TRUE(editor());
    type(QStringLiteral("Hi"));
    key(Qt::Key_Escape);
    EXPECT_EQ(modelText(layer), QStringLiteral("Hi"));

    // A second press on the text edits it instead of adding another.
    m_canvas->setBallPosition(layer->frame().center());
    m_canvas->simulateMouseDown();
    m_canvas->simulateMouseUp();
    advance(0.02);
    EXPECT_EQ(m_canvas->undo().layers().size(), 1u);
    ASSERT_TRUE(inkora::CanvasText::isTextEditing());
    EXPECT_EQ(editor()->string(), QStringLiteral("Hi"));
    key(Qt::Key_Escape);

    // Without "TextOnClick" the press leaves the dot its splash method asks for.
    inkora::liveSettings().textOnClick = false;
    // With textOnClick off and splash method 2, the press adds a layer named Dot and opens no
    // editor.
    inkora::liveSettings().splashMethod = 2;
    m_canvas->setBallPosition(QPointF(600, 100));
    m_canvas->simulateMouseDown();
    m_canvas->simulateMouseUp();
    advance(0.02);
    ASSERT_EQ(m_canvas->undo().layers().size(), 2u);
    EXPECT_EQ(m_canvas->undo().layers().back()->name(), QStringLiteral("Dot"));
    EXPECT_FALSE(inkora::CanvasText::isTextEditing());
}

// A text box dragged back to a box it had is drawn as it was the first time, when every size was new.
TEST_F(MRKODrawTextTest, ATextBoxDraggedBackToABoxItHadIsDrawnAsBefore)
{
    inkora::liveSettings().useConstantTextColor = true; // the rainbow moves on with every sample
    // The last corner repeats the first, and each drag's cache image is kept, so the first and
    // fourth images must match while those in between differ.
    const QPointF corners[] = {{420, 160}, {260, 300}, {520, 140}, {420, 160}};
    m_canvas->setBallPosition(QPointF(100, 100));
    m_canvas->simulateMouseDown();
    std::vector<QImage> drawn;
    for (const QPointF corner : corners) {
        m_canvas->setBallPosition(corner);
        m_canvas->simulateMouseDragged();
        drawn.push_back(cacheImage(*m_canvas));
    }
    m_canvas->simulateMouseUp();

    // A transparent first image would make the final equality check meaningless.
    ASSERT_FALSE(isTransparent(drawn[0]));
    EXPECT_NE(drawn[1], drawn[0]);
    EXPECT_NE(drawn[2], drawn[0]);
    EXPECT_EQ(drawn[3], drawn[0]);
}

TEST_F(MRKODrawTextTest, ClearingExceptKeepsTheChosenKinds)
{
    struct Row
    {
        const char *name;
        qint64 mask;
        int drawings; // kept on the canvas
        int timers;
    };
    // Each row pairs a clear mask with the number of layers and timers that the clear must leave
    // behind.
    const std::vector<Row> rows = {
        {"Badges", 32, 1, 0},
        {"Texts", 48, 2, 0},
        {"BadgesAndTimers", 96, 1, 1},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // All rows share the fixture's canvas, so each row starts from an empty canvas, no timers
        // and a drained queue.
        m_canvas->finishing().forceClearCanvasAndCleanUpUndo();
        m_canvas->text().removeAllTimersIfNeeded();
        drainMainQueue();
        addDrawing(*m_canvas, QRectF(10, 10, 50, 50));
        drainMainQueue();
        // Adds a drawing, a text, a badge and a text typed as 1:00 that ends up as a timer, so the
        // undo model holds three layers and the container holds one timer.
        const LayerPtr text = clickText(QPointF(100, 400));
        type(QStringLiteral("Hi"));
        key(Qt::Key_Escape);
        pointAt(*m_canvas, QPointF(300, 300));
        m_canvas->text().showTextBadgeWithString(QStringLiteral("1"));
        drainMainQueue();
        clickText(QPointF(400, 200));
        type(QStringLiteral("1:00"));
        key(Qt::Key_Escape);
        ASSERT_EQ(m_canvas->text().timersContainer()->sublayers().size(), 1u);
        ASSERT_EQ(m_canvas->undo().layers().size(), 3u);

        inkora::liveSettings().customClearScreenMask = row.mask;
        // Both clear calls run in this order, and the queue is drained before the counts are
        // taken.
        m_canvas->text().clearCanvasExclusion();
        m_canvas->text().clearCanvasExclusionAuxillary();
        drainMainQueue();
        EXPECT_EQ(int(m_canvas->undo().layers().size()), row.drawings);
        // The timers container may be gone after clearing; in that case it counts as 0 timers.
        EXPECT_EQ(m_canvas->text().timersContainer() ? int(m_canvas->text().timersContainer()->sublayers().size()) : 0,
                  row.timers);
        // For the badge row, two undos bring all three layers back.
        if (row.mask == 32) {
            undo().undo();
            undo().undo();
            drainMainQueue();
            EXPECT_EQ(m_canvas->undo().layers().size(), 3u);
            // The timer comes back as a running timer, not as a drawing.
            const std::vector<LayerPtr> timers = m_canvas->text().timersContainer()->sublayers();
            ASSERT_EQ(timers.size(), 1u);
            const auto timer = std::dynamic_pointer_cast<MRKOTimerLayer>(timers.front());
            ASSERT_TRUE(timer);
            EXPECT_TRUE(timer->isRunning());
        }
    }
}

TEST_F(MRKODrawTextTest, LosingTheKeyboardEndsTheEditUnlessTheColourPopoverHasIt)
{
    // The canvas in an overlay window that no window of ours has the keyboard beside (it is not shown).
    MRKOWindow window(QRectF(0, 0, 800, 600), platform::services().screens->screens().first());
    // The canvas is a child of the window and is deleted along with it.
    auto *canvas = new MRKODraw(QRectF(0, 0, 800, 600), 1.0, &window); // child
    canvas->setToolType(MRKOToolTypeText);
    canvas->setDissolveMode(MRKODissolveModeFreeze);
    KVPopover &popover = KVPopover::sharedPopover();
    // Only the rows where the colour popover is opening or under the pointer keep editing when the
    // window loses the keyboard.
    const struct
    {
        const char *name;
        std::function<void()> arrange;
        bool keepsEditing;
    } rows[] = {
        {"AfterEmojiAndSymbols", [] { inkora::CanvasText::commonTextView()->emojiAndSymbols(); }, false},
        {"ColourPopoverOpening", [&popover] { popover.setOpening(true); }, true},
        {"PointerInTheColourPopover",
         [&popover, canvas] {
             popover.showRelativeToRect(QRectF(0, 0, 10, 10), canvas, platform::RectEdge::MaxX);
             // Moving the pointer to the centre of the popover window is what lets this row's edit
             // survive.
             QCursor::setPos(popover.popover().window()->geometry().center());
         },
         true},
        {"AnotherProgram", [] {}, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        post(pointerEvent(EventType::LeftMouseUp, QPointF(100, 300)));
        press(*canvas, QPointF(100, 300));
        advance(0.02);
        ASSERT_TRUE(inkora::CanvasText::isTextEditing());
        row.arrange();

        // Called directly, acting as the window losing the keyboard.
        window.windowDidResignKey();
        drainMainQueue();

        EXPECT_EQ(inkora::CanvasText::isTextEditing(), row.keepsEditing);
        // The popover and editor are reset so the next row starts with neither open.
        popover.setOpening(false);
        popover.close();
        inkora::CanvasText::removeTextViewAndUndoActionsIfNeeded();
        drainMainQueue();
    }
}

TEST_F(MRKODrawTextTest, WhatIsTypedAfterAnAutosaveIsUndoneApart)
{
    AutosavingDelegate delegate;
    clickText(QPointF(100, 300));
    advance(0.2); // the proxy document counts the typing apart from here on
    type(QStringLiteral("ab"));
    // Waiting past kAutoSaveDelay lets the proxy document's timer call autosaveIfNeeded exactly
    // once.
    advance(MRKOProxyDoc::kAutoSaveDelay + 0.1);
    ASSERT_EQ(delegate.autosaves, 1);

    type(QStringLiteral("cd"));
    // Undo splits at the autosave: the first undo takes back only cd, and the second takes back
    // ab.
    undo().undo();
    ASSERT_TRUE(editor());
    EXPECT_EQ(editor()->string(), QStringLiteral("ab"));
    undo().undo();
    ASSERT_TRUE(editor());
    EXPECT_EQ(editor()->string(), QString());
}
