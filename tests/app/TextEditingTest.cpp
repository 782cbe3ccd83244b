#include "app/MRKOFrontmostApp.h"
#include "canvas/CanvasText.h"
#include "canvas/MRKODraw.h"
#include "canvas/MRKOWindowController.h"
#include "platform/Defaults.h"
#include "platform/fake/FakeServices.h"
#include "platform/fake/FakeWindowSystem.h"
#include "snapshots/MRKOSnapshotManager.h"
#include "snapshots/MRKOSnapshotPanel.h"
#include "tests/tools/ToolBarFixture.h"
#include "tools/MRKOToolPanel.h"
#include "tools/MRKOTools.h"

// Text typed on a canvas of the shown overlay, as the shell around the canvas sees it: who gets the keyboard, the
// tool bar's touch strip and the pointer.
class TextEditingTest : public ToolBarFixture
{
protected:
    void SetUp() override
    {
        ToolBarFixture::SetUp();
        fakes().windowSystem->setFrontmost(QStringLiteral("com.Inkora.Inkora"), 1);
    }
    void TearDown() override
    {
        inkora::CanvasText::removeTextViewAndUndoActionsIfNeeded();
        drainMainQueue();
        ToolBarFixture::TearDown();
    }

    void startTyping()
    {
        canvas(0)->text().forceStartTextTyping();
        drainMainQueue();
        ASSERT_TRUE(inkora::CanvasText::isTextEditing());
    }
    void endTyping()
    {
        inkora::CanvasText::endTextEditingIfNeeded();
        drainMainQueue();
        ASSERT_FALSE(inkora::CanvasText::isTextEditing());
    }
    /// Marks the windows asked for the keyboard so far as seen.
    void forgetActivations() { m_seen = fakes().windowSystem->activated().size(); }
    /// Whether the window was asked for the keyboard since the last `forgetActivations`.
    [[nodiscard]] bool activatedSince(const QWidget *window)
    {
        const auto &activated = fakes().windowSystem->activated();
        for (qsizetype i = m_seen; i < activated.size(); ++i) {
            if (activated.at(i) == window)
                return true;
        }
        return false;
    }

private:
    qsizetype m_seen = 0;
};

TEST_F(TextEditingTest, StartAndEndRemakeTheTouchStripAndTheEndGivesTheToolBarTheKeyboardAndTheArrow)
{
    launchAndShow();
    (void)toolBar()->touchBar();
    const int made = toolBar()->touchBarMakeCount();

    startTyping();
    (void)toolBar()->touchBar();
    EXPECT_EQ(toolBar()->touchBarMakeCount(), made + 1) << "a strip for typing";

    canvas(0)->setCursor(Qt::CrossCursor);
    forgetActivations();
    endTyping();
    (void)toolBar()->touchBar();
    EXPECT_EQ(toolBar()->touchBarMakeCount(), made + 2) << "and one for the tools again";
    EXPECT_TRUE(activatedSince(panel())) << "single keys reach the tool bar again";
    EXPECT_EQ(canvas(0)->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(TextEditingTest, WhileASnapshotNameIsEditedThePanelTakesTheKeyboardBackAfterTyping)
{
    log().expectWarning(QStringLiteral("This plugin does not support setting window masks"));
    launchAndShow();
    MRKOSnapshotManager::showPanel();
    advance(0.3);
    MRKOSnapshotManager::sharedSnapshotManager().setSnapshotNameEditing(true);
    startTyping();

    forgetActivations();
    endTyping();
    EXPECT_FALSE(activatedSince(&MRKOSnapshotPanel::sharedSnapshotPanel())) << "not at once";
    advance(0.1);
    drainMainQueue();
    EXPECT_TRUE(activatedSince(&MRKOSnapshotPanel::sharedSnapshotPanel()));
    MRKOSnapshotManager::sharedSnapshotManager().setSnapshotNameEditing(false);
}

// Without the tool bar, and without keeping the hidden one for the keyboard, typing that starts while another
// program is in front first gives the hidden tool bar the keyboard, as when the overlay came up; not when this program
// is in front.
TEST_F(TextEditingTest, TypingOverAnotherProgramWithTheToolBarHiddenBringsTheHiddenToolBarForward)
{
    defaults().setInteger(0, QStringLiteral("KeepTouchBarKey"));
    launchAndShow();
    delegate().performAction(QStringLiteral("showHideToolbar:"), nullptr);
    ASSERT_TRUE(delegate().activeWindowController()->toolsHidden());
    fakes().windowSystem->setFrontmost(QStringLiteral("org.example.Slides"), 4242, 77);
    MRKOFrontmostApp::updateFrontmostApp();

    forgetActivations();
    startTyping();
    EXPECT_TRUE(activatedSince(panel()));
    EXPECT_EQ(panel()->alphaValue(), 0.0) << "still out of sight";
    endTyping();

    fakes().windowSystem->setFrontmost(QStringLiteral("com.Inkora.Inkora"), 1);
    MRKOFrontmostApp::updateFrontmostApp();
    forgetActivations();
    startTyping();
    EXPECT_FALSE(activatedSince(panel()));
}
