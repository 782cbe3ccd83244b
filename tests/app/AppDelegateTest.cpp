#include "app/AppDelegate.h"

#include "platform/Popover.h"
#include "tests/support/InkoraFixture.h"

#include <QApplication>
#include <QLabel>
#include <QTimer>

#include <memory>
#include <vector>

namespace {

class CountingDelegate final : public AppDelegate
{
public:
    CountingDelegate()
    {
        setActionHandler(QStringLiteral("undoWithEvent:"), [this](const platform::Event *event) {
            ++undos;
            lastEvent = event;
        });
        setActiveAndShown(true);
    }
    int undos = 0;
    const platform::Event *lastEvent = reinterpret_cast<const platform::Event *>(1);
};

} // namespace

class AppDelegateTest : public InkoraFixture
{
};

TEST_F(AppDelegateTest, OneDelegateIsReachableWhileItExists)
{
    EXPECT_EQ(AppDelegate::shared(), nullptr);
    {
        CountingDelegate delegate;
        EXPECT_EQ(AppDelegate::shared(), &delegate);

        log().expectWarning("a delegate exists already");
        AppDelegate second;
        EXPECT_EQ(AppDelegate::shared(), &delegate);
    }
    EXPECT_EQ(AppDelegate::shared(), nullptr);
}

TEST_F(AppDelegateTest, ActionsRunByTheirSelectorText)
{
    CountingDelegate delegate;
    EXPECT_TRUE(delegate.respondsToAction(QStringLiteral("undoWithEvent:")));
    EXPECT_FALSE(delegate.respondsToAction(QStringLiteral("undoWithEvent")));

    delegate.performAction(QStringLiteral("undoWithEvent:"), nullptr);
    EXPECT_EQ(delegate.undos, 1);
    EXPECT_EQ(delegate.lastEvent, nullptr);

    log().expectWarning("performAction: no command for redoWithEvent:");
    delegate.performAction(QStringLiteral("redoWithEvent:"), nullptr);
    EXPECT_EQ(delegate.undos, 1);
}

TEST_F(AppDelegateTest, ClosingTheOverlayClearsTheShownState)
{
    CountingDelegate delegate;
    EXPECT_TRUE(delegate.isActiveAndShown());
    EXPECT_FALSE(delegate.isFirstResponderTextInput());

    delegate.closeAllDrawableScreens();

    EXPECT_FALSE(delegate.isActiveAndShown());
}

// A popover refuses a close it did not start and closes itself instead; a quit that first closed every window gave up
// there, leaving the windows after it open and the program running. Many windows make the popover come early in
// Qt's unordered walk of them.
TEST_F(AppDelegateTest, TerminateEndsTheEventLoopWhileAPopoverShows)
{
    AppDelegate delegate;
    std::vector<std::unique_ptr<QWidget>> windows;
    for (int i = 0; i < 40; ++i) {
        windows.push_back(std::make_unique<QWidget>());
        windows.back()->setGeometry(10 * i, 10, 50, 50);
        windows.back()->show();
    }
    platform::Popover popover;
    auto *label = new QLabel(QStringLiteral("Tip")); // owned by the popover
    label->resize(120, 40);
    popover.setContentWidget(label);
    popover.showRelativeToRect({0, 0, 10, 10}, windows.front().get(), platform::RectEdge::MaxX);
    ASSERT_TRUE(popover.window()->isVisible());

    QTimer::singleShot(0, &delegate, [&] { delegate.terminate(); });
    QTimer::singleShot(5000, qApp, [] { QCoreApplication::exit(1); }); // a quit that did not happen
    EXPECT_EQ(QApplication::exec(), 0);
}
