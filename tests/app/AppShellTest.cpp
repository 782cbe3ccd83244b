#include "app/AppShell.h"

#include "app/AppDelegate.h"
#include "canvas/CanvasShell.h"
#include "canvas/MRKOScreensController.h"
#include "foundation/FoundationShell.h"
#include "objects/ObjectsShell.h"
#include "remote/RemoteNeighbours.h"
#include "settings/SettingsShell.h"
#include "shortcuts/ShortcutsShell.h"
#include "snapshots/SnapshotsShell.h"
#include "tests/support/InkoraFixture.h"
#include "tools/ToolsShell.h"

namespace {

/// A shown overlay in ghost mode with its own answers to two questions the lower folders ask.
class GhostDelegate final : public AppDelegate
{
public:
    GhostDelegate() { setActiveAndShown(true); }
    [[nodiscard]] bool isPinnedOnTop() const override { return true; }
    [[nodiscard]] bool hasAuxActions() const override { return true; }
};

using AppShellTest = InkoraFixture;

} // namespace

TEST_F(AppShellTest, EveryLowerFolderHasTheOneShellAndGetsNoShellAnswersOnceItIsTakenBack)
{
    // The test main hands the shell over, as the program does at launch.
    const auto *shell = dynamic_cast<inkora::AppShell *>(&inkora::foundationShell());
    ASSERT_NE(shell, nullptr);
    EXPECT_EQ(dynamic_cast<inkora::AppShell *>(&inkora::canvasShell()), shell);
    EXPECT_EQ(dynamic_cast<inkora::AppShell *>(&inkora::objectsShell()), shell);
    EXPECT_EQ(dynamic_cast<inkora::AppShell *>(&inkora::toolsShell()), shell);
    EXPECT_EQ(dynamic_cast<inkora::AppShell *>(&inkora::shortcutsShell()), shell);
    EXPECT_EQ(dynamic_cast<inkora::AppShell *>(&inkora::snapshotsShell()), shell);
    EXPECT_EQ(dynamic_cast<inkora::AppShell *>(&inkora::settingsShell()), shell);

    inkora::setCanvasShell(nullptr);
    EXPECT_EQ(dynamic_cast<inkora::AppShell *>(&inkora::canvasShell()), nullptr);
    EXPECT_TRUE(inkora::canvasShell().canReceiveMouseActions());
    EXPECT_EQ(inkora::canvasShell().overlayScreens().size(), MRKOScreensController::screens().size());
    inkora::AppShell::install();
    EXPECT_EQ(dynamic_cast<inkora::AppShell *>(&inkora::canvasShell()), shell);
}

TEST_F(AppShellTest, WithoutADelegateTheShellAnswersAsIfNoneExisted)
{
    ASSERT_EQ(AppDelegate::shared(), nullptr);
    EXPECT_EQ(inkora::foundationShell().commandTarget(), nullptr);
    EXPECT_FALSE(inkora::canvasShell().hasApplicationDelegate());
    EXPECT_FALSE(inkora::canvasShell().isActiveAndShown());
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
    // The delegate's own overrides answer, whichever folder asks.
    EXPECT_TRUE(inkora::canvasShell().isPinnedOnTop());
    EXPECT_TRUE(inkora::settingsShell().isPinnedOnTop());
    EXPECT_TRUE(inkora::toolsShell().hasAuxActions());

    inkora::canvasShell().setShiftWasPressdDuringDraw(true);
    EXPECT_TRUE(delegate.shiftWasPressdDuringDraw());
    inkora::canvasShell().setNotifications(2);
    EXPECT_EQ(delegate.notifications(), 2);
    EXPECT_EQ(inkora::canvasShell().notifications(), 2);
}
