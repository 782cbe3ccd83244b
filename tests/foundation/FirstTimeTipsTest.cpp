/*
 * Tests `FirstTimeTips`, which shows a popover tip once per key and records shown keys in settings
 * that every instance reads. Each instance still tracks only its own current popover, separate
 * from the process-wide tips reached through `MRKOUtils`. The fixture holds a shown delegate and a
 * 20×20 anchor widget. `show()` asks for a tip below the anchor's MaxY edge, with the key as
 * title, and returns whether one appeared.
 */
#include "foundation/FirstTimeTips.h"

#include "app/AppDelegate.h"
#include "foundation/MRKOUtils.h"
#include "platform/Popover.h"
#include "tests/support/InkoraFixture.h"

#include <QLabel>
#include <QPushButton>

namespace {

using inkora::FirstTimeTips;

/// A shown overlay, so that the status icon's tip may show.
class ShownDelegate final : public AppDelegate
{
public:
    // Marks the overlay active and shown before any tip is requested, which the status icon's tip
    // needs.
    ShownDelegate() { setActiveAndShown(true); }
};

/// Tips of their own, beside the process's.
class FirstTimeTipsTest : public InkoraFixture
{
protected:
    void SetUp() override
    {
        InkoraFixture::SetUp();
        // Gives the anchor a size before tips are placed against it.
        anchor.resize(20, 20);
    }

    bool show(FirstTimeTips &tips, const QString &key)
    {
        return tips.firstTimeToolTip(key, &anchor, platform::RectEdge::MaxY, key, QStringLiteral("Text"), std::nullopt);
    }

    ShownDelegate delegate;
    QWidget anchor;
};

TEST_F(FirstTimeTipsTest, AKeyShowsItsTipOnceForEveryOwnerOfTipsAndEachKeepsItsCurrentOne)
{
    FirstTimeTips one;
    FirstTimeTips two;
    ASSERT_TRUE(show(one, QStringLiteral("SharedKey")));
    QPointer<platform::Popover> shown = one.currentToolTipPopover();
    ASSERT_TRUE(shown && shown->isShown());
    EXPECT_EQ(two.currentToolTipPopover(), nullptr);
    // The key is remembered in the settings, which both read.
    EXPECT_TRUE(FirstTimeTips::isShownForKey(QStringLiteral("SharedKey")));
    // The second owner is refused because the first owner recorded the key in the shared settings;
    // it gains no current popover either.
    EXPECT_FALSE(show(two, QStringLiteral("SharedKey")));
    EXPECT_EQ(two.currentToolTipPopover(), nullptr);

    // Another owner's tip leaves this one's open.
    ASSERT_TRUE(show(two, QStringLiteral("OtherKey")));
    EXPECT_TRUE(shown && shown->isShown());
    // The process-wide tips are a separate instance, so tips shown through local owners never
    // become its current popover.
    EXPECT_EQ(MRKOUtils::currentToolTipPopover(), nullptr) << "the process's tips saw none of this";
}

// A second tip replaces the first as current. Clicking gotIt clears the current tip, but only
// after `drainMainQueue` has run the queued work.
TEST_F(FirstTimeTipsTest, TipsGoWithTheirOwnerAndGotItEndsTheCurrentOne)
{
    QPointer<platform::Popover> kept;
    {
        FirstTimeTips tips;
        ASSERT_TRUE(show(tips, QStringLiteral("FirstKey")));
        kept = tips.currentToolTipPopover();
        ASSERT_TRUE(show(tips, QStringLiteral("SecondKey")));
        QPointer<platform::Popover> second = tips.currentToolTipPopover();
        ASSERT_TRUE(second);
        EXPECT_NE(second, kept);
        second->contentWidget()->findChild<QPushButton *>(QStringLiteral("gotIt"))->click();
        drainMainQueue();
        EXPECT_EQ(tips.currentToolTipPopover(), nullptr);
        ASSERT_TRUE(show(tips, QStringLiteral("ThirdKey")));
        kept = tips.currentToolTipPopover();
        ASSERT_TRUE(kept && kept->isShown());
    }
    // The `QPointer` nulls itself when the popover is destroyed, so this shows the owner deleted
    // its open tip.
    EXPECT_TRUE(kept.isNull()) << "an open tip is released with its owner";
}

// The status tip waits before showing; 0.5 s is enough in the second half. Destroying its owner
// first cancels it, so the key stays unrecorded and a later owner can still show it.
TEST_F(FirstTimeTipsTest, TheStatusTipWaitingDropsWhenItsOwnerGoes)
{
    {
        FirstTimeTips tips;
        tips.statusBarIndicationToolTip();
    }
    advance(0.5);
    EXPECT_FALSE(FirstTimeTips::isShownForKey(QStringLiteral("StatusBarIndicationFirstTime")));

    FirstTimeTips tips;
    tips.statusBarIndicationToolTip();
    advance(0.5);
    EXPECT_NE(tips.currentToolTipPopover(), nullptr);
    EXPECT_TRUE(FirstTimeTips::isShownForKey(QStringLiteral("StatusBarIndicationFirstTime")));
}

// The content is built without an owner or popover. The widgets are found by object name: a bold
// label `title` and a `gotIt` button.
TEST_F(FirstTimeTipsTest, TheContentPutsTitleAndTextInLabelsAndAddsAGotItButton)
{
    const std::unique_ptr<QWidget> content = FirstTimeTips::toolTipViewControllerWithTitle(
        QStringLiteral("Title"), QStringLiteral("Some text"), std::nullopt, nullptr);
    const auto *title = content->findChild<QLabel *>(QStringLiteral("title"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), QStringLiteral("Title"));
    EXPECT_TRUE(title->font().bold());
    auto *gotIt = content->findChild<QPushButton *>(QStringLiteral("gotIt"));
    ASSERT_NE(gotIt, nullptr);
    gotIt->click(); // with no popover it has nothing to close
    // Everything lies inside the content.
    for (const QWidget *child : content->findChildren<QWidget *>())
        EXPECT_TRUE(content->rect().contains(child->geometry())) << child->objectName().toStdString();
}

} // namespace
