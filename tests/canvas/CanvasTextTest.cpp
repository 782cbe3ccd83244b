/*
 * Exercises CanvasText on a real MRKODraw inside a widget: the timers holder layer, starting and
 * concluding text editing, turning time-like text into a timer, and badges. SetUp builds an 800 by
 * 600 canvas with the text tool, rainbow colour and freeze dissolve mode, then a CanvasText over
 * its stroke and layer trees. The editor is reached through static calls such as commonTextView
 * and isTextEditing, so TearDown closes it and drains the main queue before it frees the helper
 * and the view.
 */
#include "canvas/CanvasText.h"

#include "canvas/CanvasUndo.h"
#include "canvas/MRKODissolveMode.h"
#include "canvas/MRKODraw.h"
#include "foundation/LiveSettings.h"
#include "foundation/MRKOToolType.h"
#include "objects/CALayer+OpaqueContent.h"
#include "objects/MRKOTextPill.h"
#include "objects/MRKOTextView.h"
#include "objects/MRKOTimerLayer.h"
#include "tests/canvas/CanvasFixture.h"
#include "tools/MRKOColorType.h"

#include <QTest>

using platform::LayerPtr;

namespace {

class CanvasTextTest : public CanvasFixture
{
protected:
    void SetUp() override
    {
        CanvasFixture::SetUp();
        // A fixed font size keeps the text layer's placement, checked against the pointer below,
        // independent of stored settings.
        inkora::liveSettings().fontSize = 48;
        m_view = std::make_unique<QWidget>();
        m_view->resize(800, 600);
        m_canvas = new MRKODraw(QRectF(0, 0, 800, 600), 1.0, m_view.get()); // a plain canvas opens its editor
        m_canvas->setColorType(MRKOColorTypeRainbow);
        m_canvas->setToolType(MRKOToolTypeText);
        m_canvas->setDissolveMode(MRKODissolveModeFreeze);
        m_text = std::make_unique<inkora::CanvasText>(*m_canvas, m_canvas->stroke(), m_canvas->layerTrees());
    }
    void TearDown() override
    {
        inkora::CanvasText::removeTextViewAndUndoActionsIfNeeded();
        // Queued work from closing the editor runs here, while the canvas it touches still exists.
        drainMainQueue();
        m_text.reset();
        // The canvas is a Qt child of the view, so resetting the view deletes the canvas as well.
        m_view.reset();
        CanvasFixture::TearDown();
    }

    /// A text object at the point, open empty in the editor.
    LayerPtr openNewText(QPointF point)
    {
        // Puts the pointer at the point, forces the editor open there, and gives it a short time
        // step so the text object can be made. The newest layer in the undo order is that object,
        // or null when none was made.
        pointAt(*m_canvas, point);
        m_text->forceStartTextTyping();
        advance(0.02);
        return m_canvas->undo().layers().empty() ? nullptr : m_canvas->undo().layers().back();
    }

    std::unique_ptr<QWidget> m_view;
    MRKODraw *m_canvas = nullptr; // child of the view
    std::unique_ptr<inkora::CanvasText> m_text;
};

} // namespace

TEST_F(CanvasTextTest, TheTimersHolderIsMadeOnFirstUseBeneathEverythingAndGoesOnlyWhenEmpty)
{
    EXPECT_FALSE(m_text->existingTimersContainer());
    // Before first use there is no holder, and asking to remove it does nothing.
    m_text->removeTimersContainerIfNeeded(); // nothing to remove

    const LayerPtr holder = m_text->timersContainer();
    ASSERT_TRUE(holder);
    EXPECT_EQ(m_text->timersContainer(), holder) << "made once";
    ASSERT_FALSE(m_canvas->viewLayer().sublayers().empty());
    // Being first among the view layer's sublayers puts the holder beneath every other layer.
    EXPECT_EQ(m_canvas->viewLayer().sublayers().front(), holder);
    EXPECT_EQ(holder->frame(), m_canvas->bounds());

    // Any sublayer counts as content, so the "if needed" removal keeps the holder.
    // removeTimersContainer takes it away regardless and detaches it from its superlayer.
    holder->addSublayer(platform::Layer::create());
    m_text->removeTimersContainerIfNeeded();
    EXPECT_EQ(m_text->existingTimersContainer(), holder) << "it still holds a timer";
    m_text->removeTimersContainer();
    EXPECT_FALSE(m_text->existingTimersContainer());
    EXPECT_FALSE(holder->superlayer());
}

TEST_F(CanvasTextTest, EditingStartsAtThePointerAndTypedTextReachesTheModelWhenConcluded)
{
    const LayerPtr layer = openNewText(QPointF(120, 300));
    ASSERT_TRUE(layer);
    ASSERT_TRUE(inkora::CanvasText::isTextEditing());
    EXPECT_EQ(m_text->editedTextLayerHere(), layer);
    // The text layer's left edge only has to fall within 40 points of the pointer's x of 120.
    EXPECT_NEAR(layer->frame().left(), 120, 40);

    // Keys go to the single shared text view; draining the queue lets them reach the text before
    // editing is concluded.
    QTest::keyClicks(inkora::CanvasText::commonTextView(), QStringLiteral("Hello"));
    drainMainQueue();
    m_text->concludeTextEditing();
    EXPECT_FALSE(inkora::CanvasText::isTextEditing());
    EXPECT_FALSE(m_text->editedTextLayerHere());
    ASSERT_EQ(m_canvas->undo().layers().size(), 1u);
    // The layer returned when editing opened is the same one that now carries the typed string in
    // its text pill.
    EXPECT_EQ(OpaqueContent::textPill(*layer)->attributedString().string(), QStringLiteral("Hello"));
}

TEST_F(CanvasTextTest, AnEditedTextThatReadsAsATimeBecomesARunningTimer)
{
    // Each row gives typed text and whether it should become a timer counting down or up. "2:00"
    // counts down, "00:00" counts up, and "soon" makes no timer.
    struct Row
    {
        QString text;
        bool timer;
        bool ascending;
    } rows[] = {
        {QStringLiteral("2:00"), true, false},
        {QStringLiteral("00:00"), true, true}, // counts up
        {QStringLiteral("soon"), false, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.text.toStdString());
        // Every row opens a fresh text and closes the editor at the end of the loop, so no row
        // sees another's text.
        ASSERT_TRUE(openNewText(QPointF(100, 300)));
        QTest::keyClicks(inkora::CanvasText::commonTextView(), row.text);
        drainMainQueue();
        const auto timer = std::dynamic_pointer_cast<MRKOTimerLayer>(m_text->timerLayerIfNeeded());
        EXPECT_EQ(timer != nullptr, row.timer);
        if (timer) {
            EXPECT_EQ(timer->ascending(), row.ascending);
            EXPECT_TRUE(timer->isRunning());
            // A running timer is kept in the timers holder rather than among the drawings.
            EXPECT_EQ(timer->superlayer(), m_text->existingTimersContainer().get());
            EXPECT_FALSE(inkora::CanvasText::isTimerInactive(*timer)) << "a running timer is never selected";
        }
        inkora::CanvasText::removeTextViewAndUndoActionsIfNeeded();
        drainMainQueue();
    }
}

TEST_F(CanvasTextTest, ABadgeIsAFinishedDrawingAndAnEmptyOneIsNone)
{
    pointAt(*m_canvas, QPointF(200, 200));
    // An empty badge string is expected to log this warning and add no layer.
    log().expectWarning(QStringLiteral("Error creating Text Badge"));
    m_text->showTextBadgeWithString(QString());
    EXPECT_TRUE(m_canvas->undo().layers().empty());

    // A non-empty badge is added straight to the drawings as a badge pill, without opening the
    // editor.
    m_text->showTextBadgeWithString(QStringLiteral("7"));
    ASSERT_EQ(m_canvas->undo().layers().size(), 1u);
    const std::shared_ptr<MRKOTextPill> pill = OpaqueContent::textPill(*m_canvas->undo().layers().front());
    ASSERT_TRUE(pill);
    EXPECT_TRUE(pill->isBadge());
    EXPECT_EQ(pill->attributedString().string(), QStringLiteral("7"));
    EXPECT_FALSE(inkora::CanvasText::isTextEditing());
}
