/*
 * Checks that one AppShell object answers for every lower folder through its shell accessor, and
 * that its answers come from AppDelegate::shared(). With no delegate the shell gives fixed
 * answers. With a delegate, each question goes to that delegate, so a subclass's overrides answer
 * whichever folder asks. Setting the canvas shell to null still leaves canvasShell() answering,
 * through an object that is not the AppShell, until install() hands the shell back.
 */
#include "app/AppShell.h"

#include "app/AppDelegate.h"
#include "canvas/CanvasShell.h"
#include "canvas/MRKOScreensController.h"
#include "canvas/Overlay.h"
#include "foundation/FoundationShell.h"
#include "remote/RemoteShell.h"
#include "settings/SettingsShell.h"
#include "shortcuts/ShortcutsShell.h"
#include "snapshots/SnapshotsShell.h"
#include "tests/support/InkoraFixture.h"
#include "tools/ToolsShell.h"

namespace {

/// A shown overlay with its own answers to two questions the lower folders ask.
class GhostDelegate final : public AppDelegate
{
public:
    // Marked shown at construction, so that isActiveAndShown answers true both on the shell and on
    // the overlay.
    GhostDelegate() { setActiveAndShown(true); }
    // Counts instead of closing, so that a call made through any folder's shell shows up here.
    void closeAllDrawableScreens() override { ++closes; }
    [[nodiscard]] bool hasAuxActions() const override { return true; }
    int closes = 0;
};

using AppShellTest = InkoraFixture;

} // namespace

TEST_F(AppShellTest, EveryLowerFolderHasTheOneShellAndGetsNoShellAnswersOnceItIsTakenBack)
{
    // The test main hands the shell over, as the program does at launch.
    const auto *shell = dynamic_cast<inkora::AppShell *>(&inkora::foundationShell());
    ASSERT_NE(shell, nullptr);
    EXPECT_EQ(dynamic_cast<inkora::AppShell *>(&inkora::canvasShell()), shell);
    EXPECT_EQ(dynamic_cast<inkora::AppShell *>(&inkora::toolsShell()), shell);
    EXPECT_EQ(dynamic_cast<inkora::AppShell *>(&inkora::shortcutsShell()), shell);
    EXPECT_EQ(dynamic_cast<inkora::AppShell *>(&inkora::snapshotsShell()), shell);
    EXPECT_EQ(dynamic_cast<inkora::AppShell *>(&inkora::settingsShell()), shell);

    // Once the shell is taken back, the canvas folder still gets an answerer: it allows mouse
    // actions and lists one overlay screen per screen of the controller, as the shell does without
    // a delegate.
    inkora::setCanvasShell(nullptr);
    EXPECT_EQ(dynamic_cast<inkora::AppShell *>(&inkora::canvasShell()), nullptr);
    EXPECT_TRUE(inkora::canvasShell().canReceiveMouseActions());
    EXPECT_EQ(inkora::canvasShell().overlayScreens().size(), MRKOScreensController::screens().size());
    // Hands the shell to the folders again, the canvas folder included.
    inkora::AppShell::install();
    EXPECT_EQ(dynamic_cast<inkora::AppShell *>(&inkora::canvasShell()), shell);
}

TEST_F(AppShellTest, WithoutADelegateTheShellAnswersAsIfNoneExisted)
{
    // A delegate leaves shared() null once it is destroyed, so none remains from another test.
    ASSERT_EQ(AppDelegate::shared(), nullptr);
    EXPECT_EQ(inkora::foundationShell().commandTarget(), nullptr);
    EXPECT_FALSE(inkora::canvasShell().hasApplicationDelegate());
    EXPECT_FALSE(inkora::foundationShell().isActiveAndShown());
    EXPECT_FALSE(inkora::overlay().isActiveAndShown());
    EXPECT_TRUE(inkora::canvasShell().canReceiveMouseActions());
    EXPECT_TRUE(inkora::canvasShell().shouldShowColorBall());
    EXPECT_EQ(inkora::canvasShell().overlayScreens().size(), MRKOScreensController::screens().size());
    EXPECT_FALSE(inkora::toolsShell().hasAuxActions());
    EXPECT_EQ(inkora::snapshotsShell().shortCutForProperty(QStringLiteral("snapshotShortCut")), nullptr);
    inkora::canvasShell().setShiftWasPressdDuringDraw(true); // nothing to tell: no crash
}

TEST_F(AppShellTest, WithADelegateEveryFolderAsksThatDelegate)
{
    GhostDelegate delegate;
    EXPECT_EQ(inkora::foundationShell().commandTarget(), &delegate);
    EXPECT_TRUE(inkora::foundationShell().isActiveAndShown());
    EXPECT_TRUE(inkora::canvasShell().hasApplicationDelegate());
    // Every folder sees the delegate's overlay.
    EXPECT_TRUE(inkora::overlay().isActiveAndShown());
    // The delegate's own overrides answer, whichever folder asks.
    inkora::canvasShell().closeAllDrawableScreens();
    inkora::settingsShell().closeAllDrawableScreens();
    // One close goes through the canvas folder and one through the settings folder, and both reach
    // the override.
    EXPECT_EQ(delegate.closes, 2);
    EXPECT_TRUE(inkora::toolsShell().hasAuxActions());

    inkora::canvasShell().setShiftWasPressdDuringDraw(true);
    EXPECT_TRUE(delegate.shiftWasPressdDuringDraw());
    // The value is kept on the delegate: 2 is set through the canvas folder and 2 reads back both
    // from the delegate and through the folder.
    inkora::canvasShell().setNotifications(2);
    EXPECT_EQ(delegate.notifications(), 2);
    EXPECT_EQ(inkora::canvasShell().notifications(), 2);
}
