/*
 * Tests the installed remote shell in front of a real MRKODraw canvas. SetUp selects the text tool
 * and text-on-click, so a simulated click opens the canvas's text editor. deliver pushes a typing
 * datagram through the shared UDP controller, then processes events so the edit has landed before
 * the checks. TearDown removes the text view and its undo actions, and drains the main queue,
 * before destroying the view that owns the canvas.
 */
#include "remote/RemoteShell.h"

#include "app/AppDelegate.h"
#include "canvas/CanvasText.h"
#include "canvas/MRKODissolveMode.h"
#include "canvas/MRKODraw.h"
#include "foundation/LiveSettings.h"
#include "foundation/MRKOToolType.h"
#include "objects/CALayer+OpaqueContent.h"
#include "objects/MRKOTextPill.h"
#include "objects/MRKOTextView.h"
#include "platform/UndoManager.h"
#include "remote/MRKOUDPController.h"
#include "tests/support/InkoraFixture.h"

#include <QTest>
#include <QWidget>

namespace {

QByteArray typing(const QByteArray &utf8)
{
    // The datagram is a five-byte prefix, eight zero bytes, a four-byte little-endian length and
    // then the UTF-8 bytes.
    QByteArray data = QByteArray::fromHex("FEEDFACED4") + QByteArray(8, '\0');
    const quint32 n = quint32(utf8.size());
    // For " th\xC3\xA9re" the length is 7 bytes, because é takes two, so the bytes appended are 07
    // 00 00 00.
    data.append(char(n & 0xFF)).append(char((n >> 8) & 0xFF)).append(char((n >> 16) & 0xFF)).append(char(n >> 24));
    return data + utf8;
}

// The remote's own shell in front of a real canvas whose text editor a remote press opens.
class RemoteShellTest : public InkoraFixture
{
protected:
    void SetUp() override
    {
        InkoraFixture::SetUp();
        inkora::installRemoteShell(nullptr);
        // Without textOnClick the click in openEditorAt would not open the editor.
        inkora::liveSettings().textOnClick = true;
        inkora::liveSettings().fontSize = 48;
        m_view = std::make_unique<QWidget>();
        m_view->resize(800, 600);
        m_canvas = new MRKODraw(QRectF(0, 0, 800, 600), 1.0, m_view.get());
        m_canvas->setToolType(MRKOToolTypeText);
        m_canvas->setDissolveMode(MRKODissolveModeFreeze);
    }
    void TearDown() override
    {
        // The text view is removed and queued work run first, while the canvas still exists;
        // resetting the view then deletes the canvas, which is its child.
        inkora::CanvasText::removeTextViewAndUndoActionsIfNeeded();
        drainMainQueue();
        m_view.reset();
        InkoraFixture::TearDown();
    }

    void openEditorAt(QPointF point)
    {
        m_canvas->setBallPosition(point);
        m_canvas->simulateMouseDown();
        m_canvas->simulateMouseUp();
        advance(0.02);
    }

    static void deliver(const QByteArray &datagram)
    {
        MRKOUDPController::sharedController().processTypingData(datagram);
        // Processing events lets queued work from the controller reach the editor before the
        // caller checks it.
        QCoreApplication::processEvents();
    }

    std::unique_ptr<QWidget> m_view;
    MRKODraw *m_canvas = nullptr; // child of the view
};

} // namespace

TEST_F(RemoteShellTest, TypingFromThePhoneGoesIntoTheOpenEditorOneUndoStepPerDatagram)
{
    EXPECT_FALSE(inkora::remoteShell().isTextEditing());
    EXPECT_EQ(inkora::remoteShell().commonTextView(), nullptr);
    // With no editor open the datagram is dropped, which the empty editor checked below confirms.
    deliver(typing("lost")); // nothing is being edited

    openEditorAt(QPointF(300, 200));
    ASSERT_TRUE(inkora::remoteShell().isTextEditing());
    MRKOTextView *editor = inkora::CanvasText::commonTextView();
    ASSERT_TRUE(editor);
    ASSERT_TRUE(editor->string().isEmpty());
    const platform::LayerPtr layer = editor->currentTextLayer();
    ASSERT_TRUE(layer);

    deliver(typing("Hi"));
    deliver(typing(" th\xC3\xA9re")); // " thére"
    EXPECT_EQ(editor->string(), QString::fromUtf8("Hi th\xC3\xA9re"));
    EXPECT_EQ(OpaqueContent::textPill(*layer)->attributedString().string(), editor->string())
        << "the text object shows what the phone typed";
    EXPECT_EQ(editor->textCursor().position(), editor->string().size()) << "the caret follows the typed text";

    // A typing datagram with no bytes deletes the character before the caret, as the expected
    // string shows.
    deliver(typing("")); // a backspace
    EXPECT_EQ(editor->string(), QStringLiteral("Hi th\u00E9r"));

    // A selection stays on its letters; the typed text goes in before it.
    editor->setSelectedRange(3, 2);
    deliver(typing("x"));
    EXPECT_EQ(editor->string(), QStringLiteral("Hi xth\u00E9r"));
    EXPECT_EQ(editor->textCursor().selectedText(), QStringLiteral("th"));

    platform::UndoManager &undo = AppDelegate::undoManager();
    // Each datagram was one undo step, so three undos take back, in order, the x, the backspace
    // and " thére"; the redo then brings back " thére".
    undo.undo();
    EXPECT_EQ(editor->string(), QStringLiteral("Hi th\u00E9r"));
    undo.undo();
    EXPECT_EQ(editor->string(), QStringLiteral("Hi th\u00E9re"));
    undo.undo();
    EXPECT_EQ(editor->string(), QStringLiteral("Hi"));
    undo.redo();
    EXPECT_EQ(editor->string(), QStringLiteral("Hi th\u00E9re"));
}
