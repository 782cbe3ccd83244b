/*
 * Tests the welcome window of a first launch: its half-second delay and window level, paging by
 * Return, by closeWindow or by the touch bar's continue item, and page texts that name the user's
 * shortcuts. They also cover when FirstTimeRun is stored and when the delegate again watches for
 * the app becoming active. WelcomeDelegate keeps the commands the window sends, so the quick tour
 * is seen without being run. SetUp prepares the defaults and reads the app level as a launch does.
 * launchWelcome asks for the window, advances half a second and activates it, because the tests'
 * key clicks go to that window.
 */
#include "app/MRKOOne.h"

#include "app/AppDelegate.h"
#include "app/MRKOAppLevel.h"
#include "foundation/KQShortCut.h"
#include "foundation/MRKOBlueLinkButton.h"
#include "foundation/MRKOUtils.h"
#include "foundation/NSUserDefaults+ShortcutEncode.h"
#include "platform/Defaults.h"
#include "platform/Keys.h"
#include "platform/TouchBar.h"
#include "platform/WindowStack.h"
#include "tests/support/InkoraFixture.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

/// Records the commands the welcome window sends instead of running them.
class WelcomeDelegate final : public AppDelegate
{
public:
    // Overridden so each command is appended to performed and none is run.
    void performAction(const QString &action, const platform::Event *) override { performed << action; }
    QStringList performed;
};

} // namespace

class MRKOOneTest : public InkoraFixture
{
protected:
    void SetUp() override
    {
        InkoraFixture::SetUp();
        m_delegate = std::make_unique<WelcomeDelegate>();
        // Runs before updateLevel, so the level is read from defaults the delegate has already
        // prepared.
        m_delegate->prepareUserDefaults();
        MRKOAppLevel::appLevel().updateLevel(); // as a launch reads it before the welcome shows
    }
    void TearDown() override
    {
        // The delegate is destroyed before the base teardown runs.
        m_delegate.reset();
        InkoraFixture::TearDown();
    }

    /// The welcome of a launch: asked for, then 0.5 s later shown and made active.
    MRKOOne *launchWelcome()
    {
        // Returns null when the delegate decides no welcome is due, for example when FirstTimeRun
        // is already true.
        if (!m_delegate->showWelcomeWindowIfNeeded())
            return nullptr;
        advance(0.5);
        MRKOOne *welcome = m_delegate->welcome();
        if (welcome) {
            // The result of the wait is ignored; if activation fails, the page checks of the test
            // fail instead.
            welcome->activateWindow();
            (void)QTest::qWaitForWindowActive(welcome);
        }
        return welcome;
    }
    // True once the welcome has been finished with Done or the tour; test 588 shows no welcome is
    // due after that.
    static bool firstTimeRun() { return MRKOUtils::userDefaults().boolForKey(QStringLiteral("FirstTimeRun")); }

    std::unique_ptr<WelcomeDelegate> m_delegate;
};

TEST_F(MRKOOneTest, ShowsHalfASecondAfterAFirstLaunchOneLevelAboveTheOverlay)
{
    ASSERT_TRUE(m_delegate->showWelcomeWindowIfNeeded());
    // The window appears exactly at 0.5 s: it is absent at 0.49 s and shown after the last 0.01 s.
    advance(0.49);
    EXPECT_EQ(m_delegate->welcome(), nullptr);
    advance(0.01);
    ASSERT_NE(m_delegate->welcome(), nullptr);
    EXPECT_TRUE(m_delegate->welcome()->isVisible());
    EXPECT_EQ(m_delegate->welcome()->windowTitle(), QStringLiteral("Welcome to Inkora"));
    EXPECT_EQ(platform::WindowStack::shared().level(*m_delegate->welcome()), 30);
}

TEST_F(MRKOOneTest, ReturnWalksThePagesAndDoneStoresFirstTimeRun)
{
    MRKOOne *welcome = launchWelcome();
    ASSERT_NE(welcome, nullptr);
    const QStringList titles = {"How to Start?", "How to Hide?", "How to click and scroll through drawings?",
                                "Change Slides of Presentations"};
    // Each Return moves state up by one, from 0 to 4, and shows the next title; the link button is
    // visible only on the last page.
    for (int page = 0; page < titles.size(); ++page) {
        QTest::keyClick(welcome, Qt::Key_Return);
        EXPECT_EQ(welcome->state(), page + 1);
        EXPECT_EQ(welcome->topLabel()->text(), titles[page]);
        EXPECT_EQ(welcome->linkButton()->isVisibleTo(welcome), page == 3) << page;
    }
    // FirstTimeRun stays false through the pages; only the Return given on the last page, where
    // the button reads Done, stores it.
    EXPECT_FALSE(firstTimeRun());
    EXPECT_EQ(welcome->continueButton()->text(), QStringLiteral("Done"));
    EXPECT_TRUE(welcome->tourButton()->hasFocus());

    QTest::keyClick(welcome, Qt::Key_Return);
    EXPECT_TRUE(firstTimeRun());
    EXPECT_FALSE(welcome->isVisible());
    EXPECT_TRUE(m_delegate->observesBecomeActive()); // closed while the overlay is hidden
    EXPECT_FALSE(m_delegate->showWelcomeWindowIfNeeded());
}

TEST_F(MRKOOneTest, SecondPageNamesTheActivationShortcutAsThePcKeyboardWritesIt)
{
    MRKOOne *welcome = launchWelcome();
    ASSERT_NE(welcome, nullptr);
    welcome->closeWindow();
    // Each closeWindow moves on one page; the default activation shortcut is written with Super
    // and Alt, the names a PC keyboard uses.
    EXPECT_EQ(welcome->secondaryLabel()->text(),
              QStringLiteral("Click on Inkora icon in status bar or by shortcut Super+Alt+D"));
    welcome->closeWindow();
    EXPECT_EQ(welcome->secondaryLabel()->text(),
              QStringLiteral("By right mouse click on the screen or by shortcut Super+Alt+D"));
}

// The pages name the keys the user has set, and on this desktop a phone and a presentation program in general words.
TEST_F(MRKOOneTest, PagesNameTheUsersKeysAndNoProgramOfAnotherPlatform)
{
    const auto store = [](const char *key, const char *action, quint16 keyCode, quint64 flags) {
        ShortcutEncode::setShortcutForKey(
            MRKOUtils::userDefaults(), KQShortCut::shortCutWithKeyCode(keyCode, flags, nullptr, QLatin1String(action)),
            QLatin1String(key));
    };
    // Stored as Control+Shift+I, it is shown below as Super+Shift+I; the ghost-mode key F2 is
    // shown by its own name.
    store("ShortcutActivate", "runInkora:", platform::kKeyI, platform::kControlFlag | platform::kShiftFlag);
    store("ShortcutGhostMode", "pinOnTopWithEvent:", platform::kKeyF2, 0);
    MRKOOne *welcome = launchWelcome();
    ASSERT_NE(welcome, nullptr);
    welcome->closeWindow();
    EXPECT_EQ(welcome->secondaryLabel()->text(),
              QStringLiteral("Click on Inkora icon in status bar or by shortcut Super+Shift+I"));
    welcome->closeWindow();
    // Two more steps pass over a page whose text is not checked here.
    welcome->closeWindow();
    EXPECT_EQ(welcome->secondaryLabel()->text(),
              QStringLiteral("Access another app by holding Menu key or using Ghost Mode by F2 key"));
    welcome->closeWindow();
    EXPECT_EQ(welcome->secondaryLabel()->text(),
              QStringLiteral("Using Inkora Remote on your phone with your presentation program"));
}

TEST_F(MRKOOneTest, ClosingBeforeDoneLeavesTheWelcomeForTheNextLaunch)
{
    MRKOOne *welcome = launchWelcome();
    ASSERT_NE(welcome, nullptr);
    welcome->closeWindow();
    welcome->closeWindow(); // page 3
    // A plain close on an early page stores no FirstTimeRun but arms the watch for becoming
    // active, so the next launch offers the welcome again.
    welcome->close();
    EXPECT_FALSE(firstTimeRun());
    EXPECT_TRUE(m_delegate->observesBecomeActive());

    EXPECT_TRUE(m_delegate->showWelcomeWindowIfNeeded()); // as the next launch asks
}

TEST_F(MRKOOneTest, ClosedOverTheShownOverlayItLeavesReactivationToTheHiding)
{
    // After launch the welcome is only scheduled, and the watch for becoming active is not armed
    // at this point.
    m_delegate->applicationDidFinishLaunching();
    drainMainQueue();
    ASSERT_TRUE(m_delegate->launchCompleted());
    EXPECT_FALSE(m_delegate->observesBecomeActive()) << "the welcome is due: nothing is armed at launch";
    advance(0.5);
    MRKOOne *welcome = m_delegate->welcome();
    ASSERT_NE(welcome, nullptr);

    // While the overlay is shown, closing the welcome arms nothing; the later call to
    // closeAllDrawableScreens is what arms it.
    m_delegate->activateInkoraNoToolbar(false);
    ASSERT_TRUE(m_delegate->isActiveAndShown());
    welcome->close();
    EXPECT_FALSE(m_delegate->observesBecomeActive());

    m_delegate->closeAllDrawableScreens();
    EXPECT_TRUE(m_delegate->observesBecomeActive());
}

TEST_F(MRKOOneTest, SpaceOnTheLastPageChoosesTheTourWithoutArmingReactivation)
{
    MRKOOne *welcome = launchWelcome();
    ASSERT_NE(welcome, nullptr);
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(welcome, Qt::Key_Return);
    // Space on the tour button after the last page stores FirstTimeRun, hides the window and sends
    // quickTour: to the delegate, and arms no watch, unlike Done.
    QTest::keyClick(welcome->tourButton(), Qt::Key_Space);
    EXPECT_TRUE(welcome->shouldOpenQuickTour());
    EXPECT_TRUE(firstTimeRun());
    EXPECT_FALSE(welcome->isVisible());
    EXPECT_FALSE(m_delegate->observesBecomeActive());
    EXPECT_EQ(m_delegate->performed, QStringList{QStringLiteral("quickTour:")});
}

TEST_F(MRKOOneTest, TouchBarOffersContinueThenDoneAndTheTour)
{
    MRKOOne *welcome = launchWelcome();
    ASSERT_NE(welcome, nullptr);
    platform::TouchBar *bar = welcome->touchBar();
    // Before the last page the bar holds the continue item and the system proxy; after four
    // presses the discover item is placed between them.
    EXPECT_EQ(bar->defaultItemIdentifiers(),
              (QStringList{MRKOOne::kContinueIdentifier, QString::fromLatin1(platform::TouchBar::kOtherItemsProxy)}));
    platform::TouchBarItem *button = bar->itemForIdentifier(QString::fromLatin1(MRKOOne::kContinueIdentifier));
    EXPECT_EQ(button->title(), QStringLiteral("Continue"));
    for (int i = 0; i < 4; ++i)
        button->press();
    EXPECT_EQ(welcome->state(), 4);
    EXPECT_EQ(button->title(), QStringLiteral("Done"));
    EXPECT_EQ(bar->defaultItemIdentifiers(), (QStringList{MRKOOne::kContinueIdentifier, MRKOOne::kDiscoverIdentifier,
                                                          QString::fromLatin1(platform::TouchBar::kOtherItemsProxy)}));
    platform::TouchBarItem *discover = bar->itemForIdentifier(QString::fromLatin1(MRKOOne::kDiscoverIdentifier));
    ASSERT_NE(discover, nullptr);
    EXPECT_EQ(discover->customizationLabel(), QStringLiteral("Quick Tour"));
    discover->press();
    EXPECT_EQ(m_delegate->performed, QStringList{QStringLiteral("quickTour:")});
    // An identifier the window does not know yields no item.
    EXPECT_EQ(welcome->makeItemForIdentifier(*bar, QStringLiteral("other")), nullptr);
}

TEST_F(MRKOOneTest, FirstTimeRunOfAnyTypeIsReadByTheStoresRules)
{
    platform::Defaults &defaults = MRKOUtils::userDefaults();
    struct Row
    {
        QVariant value;
        bool welcome;
    };
    // Read as false, garbage and a list leave the welcome due; read as true, YES and 2 do not.
    // Each row is followed by advance(0.5), so any scheduled show has finished before the next
    // row.
    const std::vector<Row> rows = {
        {QStringLiteral("garbage"), true}, {QStringLiteral("YES"), false}, {QVariantList{1}, true}, {2, false}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.value.toString().toStdString());
        defaults.setObject(row.value, QStringLiteral("FirstTimeRun"));
        EXPECT_EQ(m_delegate->showWelcomeWindowIfNeeded(), row.welcome);
        advance(0.5);
    }
}

TEST_F(MRKOOneTest, PicturesLieInTheLowerLeftCornerOfFiveHundredByThreeHundred)
{
    const QImage image = MRKOOne::welcomeImageWithName(QStringLiteral("MRKOSecond"));
    // The size is in device-independent units; the pixel at (400, 400), twice 200, shows that the
    // image holds two device pixels per unit.
    EXPECT_EQ(image.deviceIndependentSize(), QSizeF(500, 300));
    EXPECT_EQ(qAlpha(image.pixel(10, 10)), 0) << "the top 40 points stay empty";
    EXPECT_GT(qAlpha(image.pixel(2 * 200, 2 * 200)), 0);
    // A missing name logs this warning and yields an image that is transparent at the point
    // checked.
    log().expectWarning(QStringLiteral("welcomeArtwork: no picture named Missing"));
    EXPECT_EQ(qAlpha(MRKOOne::welcomeImageWithName(QStringLiteral("Missing")).pixel(400, 400)), 0);
}
