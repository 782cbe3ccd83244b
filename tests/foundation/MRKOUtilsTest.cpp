/*
 * Tests the shared helpers: flags read at launch, the flashlight ratio, system checks under a fake
 * system profile, shortcuts handed back for typing, colours, fade times, bundled page links,
 * synthetic events, and keystrokes forwarded to the program that was in front before.
 * InkoraFixture's fakes() supplies the system profile, window system and synthetic input, and its
 * advance() moves time forward. Links are caught by setting a UrlRecorder as QDesktopServices'
 * handler for a scheme. The handler is unset again before the recorder is destroyed.
 */
#include "foundation/MRKOUtils.h"

#include "app/AppDelegate.h"
#include "app/MRKOPrevApp.h"
#include "foundation/KQShortCut.h"
#include "foundation/NSAppearance+isDarkAppearance.h"
#include "foundation/NSEvent+MouseEvent.h"
#include "foundation/SrgbColor.h"
#include "platform/Defaults.h"
#include "platform/EventQueue.h"
#include "platform/ProgramLayout.h"
#include "platform/fake/FakeServices.h"
#include "platform/fake/FakeSyntheticInput.h"
#include "platform/fake/FakeSystemProfile.h"
#include "platform/fake/FakeWindowSystem.h"
#include "shortcuts/KQShortCutMonitor.h"
#include "tests/support/InkoraFixture.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPalette>
#include <QUrl>
#include <QWidget>

#include <vector>

namespace {

/// A delegate whose overlay is shown until it is told to close.
class ShownDelegate final : public AppDelegate
{
public:
    // Starts active and shown, so the delayed close has an overlay to close.
    ShownDelegate() { setActiveAndShown(true); }
    // Counts each close before the base class does it, so a test can tell whether the delayed
    // close has run and when.
    void closeAllDrawableScreens() override
    {
        ++closed;
        AppDelegate::closeAllDrawableScreens();
    }
    int closed = 0;
};

/// Receives the URLs the program asks the desktop to open.
class UrlRecorder final : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    // Qt calls this slot by the name "open" given to setUrlHandler, passing each URL instead of
    // opening it.
    void open(const QUrl &url) { urls << url; }
};

} // namespace

class MRKOUtilsTest : public InkoraFixture
{
protected:
    // Every settings read and write in these tests goes through the same store the helpers use.
    platform::Defaults &defaults() { return MRKOUtils::userDefaults(); }
};

TEST_F(MRKOUtilsTest, FlashlightRatioKeepsOneAndAboveAndMapsBelowOne)
{
    EXPECT_EQ(MRKOUtils::flashLightRatio(), 1.0);
    struct Row
    {
        double ratio;
        double expected;
    };
    // Ratios of 1 and above are kept. Ratios below 1 map to 0.5 + 0.45 × ratio: 0.5 gives 0.725,
    // 0.1 gives 0.545 and 0 gives 0.5.
    for (const Row row : {Row{1, 1.0}, Row{0.5, 0.725}, Row{0.1, 0.545}, Row{2, 2}, Row{0, 0.5}}) {
        SCOPED_TRACE(row.ratio);
        MRKOUtils::setFlashLightRatio(row.ratio);
        EXPECT_DOUBLE_EQ(MRKOUtils::flashLightRatio(), row.expected);
    }
    // A ratio that is not finite keeps the one in force.
    MRKOUtils::setFlashLightRatio(std::nan(""));
    MRKOUtils::setFlashLightRatio(HUGE_VAL);
    // Both the NaN and the infinite value are ignored, leaving the 0.5 set from the last row's 0.
    EXPECT_EQ(MRKOUtils::flashLightRatio(), 0.5);
}

TEST_F(MRKOUtilsTest, LaunchFlagsReadTheirSettings)
{
    EXPECT_FALSE(MRKOUtils::cachedLogToDocuments());
    defaults().setBool(true, QStringLiteral("EnableLog"));
    // Writing the setting leaves the cached answer unchanged. shouldLogToDocuments reads the store
    // and refreshes the cache, which the next check then sees.
    EXPECT_FALSE(MRKOUtils::cachedLogToDocuments());
    EXPECT_TRUE(MRKOUtils::shouldLogToDocuments());
    EXPECT_TRUE(MRKOUtils::cachedLogToDocuments());

    // On exactly at 1.
    defaults().setInteger(2, QStringLiteral("AllowFnShortcutsInGhostMode"));
    EXPECT_FALSE(MRKOUtils::updatedFnShortcutsInGhostMode());
    defaults().setInteger(1, QStringLiteral("AllowFnShortcutsInGhostMode"));
    // The cached flag keeps its last reading until updatedFnShortcutsInGhostMode reads the store
    // again and stores the answer.
    EXPECT_FALSE(MRKOUtils::cachedFnShortcutsInGhostMode());
    EXPECT_TRUE(MRKOUtils::updatedFnShortcutsInGhostMode());
    EXPECT_TRUE(MRKOUtils::cachedFnShortcutsInGhostMode());

    EXPECT_FALSE(MRKOUtils::disableFullLoadAtLaunch());
    defaults().setBool(true, QStringLiteral("DisableFullLoadAtLaunch"));
    defaults().setInteger(1, QStringLiteral("StartGhostModeAtLaunch"));
    // The string "YES" stored as an object reads as true, as a stored boolean would.
    defaults().setObject(QStringLiteral("YES"), QStringLiteral("HighlightClicksGhostMode"));
    EXPECT_TRUE(MRKOUtils::disableFullLoadAtLaunch());
    EXPECT_TRUE(MRKOUtils::shouldEnterGhostModeAtLaunch());
    EXPECT_TRUE(MRKOUtils::shouldHighlightClicksGhostMode());

    // The rating key ends in the app version, so each version gets its own key.
    EXPECT_EQ(MRKOUtils::ratingNameKey(), QStringLiteral("RateSavedKey_") + MRKOUtils::appVersion());
    EXPECT_EQ(MRKOUtils::appVersion(), QStringLiteral("1.0.0"));
}

TEST_F(MRKOUtilsTest, TouchBarDefaultIsSetOnlyOnTheFirstRun)
{
    AppDelegate delegate;

    MRKOUtils::touchBarAvailable();

    EXPECT_EQ(defaults().integerForKey(QStringLiteral("KeepTouchBarKey")), 1);
    EXPECT_TRUE(delegate.keepTouchBarWOToolbar());
    // Writes the scheduled settings, so a second Defaults opened on the same file can show that
    // the check flag reached the file.
    writeScheduledSettings();
    platform::Defaults reread(defaults().filePath());
    EXPECT_TRUE(reread.boolForKey(QStringLiteral("TouchBarAvailableChecked"))); // synchronised

    // The user's later choice is left alone.
    defaults().setInteger(0, QStringLiteral("KeepTouchBarKey"));
    // The check flag is already set, so this call leaves the user's 0 as it is.
    MRKOUtils::touchBarAvailable();
    EXPECT_EQ(defaults().integerForKey(QStringLiteral("KeepTouchBarKey")), 0);
}

TEST_F(MRKOUtilsTest, OverlayClosesThreeTenthsOfASecondAfterAPrivacyPaneOrTheLog)
{
    ShownDelegate delegate;

    // Opening a privacy pane schedules the overlay's close 0.3 s later: 0.29 s is not enough, and
    // one more 0.01 s is.
    MRKOUtils::openPrivacyScreenRecPreferences();
    advance(0.29);
    EXPECT_EQ(delegate.closed, 0);
    advance(0.01);
    EXPECT_EQ(delegate.closed, 1);

    // Nothing to close once the overlay is hidden.
    MRKOUtils::openPrivacyAccessibilityPreferences();
    advance(0.3);
    EXPECT_EQ(delegate.closed, 1);

    // Opening the log: only when it exists, then the same delayed close.
    UrlRecorder recorder;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &recorder, "open");
    MRKOUtils::openLog();
    // No log file exists yet, so nothing is opened.
    EXPECT_TRUE(recorder.urls.isEmpty());
    QFile file(MRKOUtils::logPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    MRKOUtils::openLog();
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    ASSERT_EQ(recorder.urls.size(), 1);
    // The log is console.log in the home's Documents folder, with its backup beside it.
    EXPECT_EQ(recorder.urls.first().toLocalFile(), home() + "/Documents/console.log");
    EXPECT_EQ(MRKOUtils::logBakPath(), home() + "/Documents/console.bak.log");
}

TEST_F(MRKOUtilsTest, SystemAnswersOnX11AreTheNewestOnes)
{
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(30, 30, 30));
    // Dark appearance is judged from the palette's window colour: grey 30 counts as dark and grey
    // 236 does not.
    EXPECT_TRUE(isDarkAppearance::effectiveAppearanceIsDark(palette));
    palette.setColor(QPalette::Window, QColor(236, 236, 236));
    EXPECT_FALSE(isDarkAppearance::effectiveAppearanceIsDark(palette));

    // The default fake profile passes the version checks and grants both permissions, so the
    // newest pane names and materials come back.
    EXPECT_TRUE(MRKOUtils::mojaveOrLater());
    EXPECT_TRUE(MRKOUtils::sequoiaOrLater());
    EXPECT_FALSE(MRKOUtils::functionKeyDefaultsApply()); // no Function key
    EXPECT_TRUE(MRKOUtils::isTrusted());
    EXPECT_TRUE(MRKOUtils::canRecordScreen());
    EXPECT_EQ(MRKOUtils::screenRecordingPrefString(), QStringLiteral("System Settings > Privacy > Screen Recording"));
    EXPECT_EQ(MRKOUtils::accesibilityPrefString(), QStringLiteral("System Settings > Privacy > Accessibility"));
    EXPECT_EQ(MRKOUtils::moveToBinName(), QStringLiteral("Move to Bin"));
    EXPECT_EQ(MRKOUtils::effectViewMaterial(), 15);
    EXPECT_EQ(MRKOUtils::effectViewMaterialSnapshotsTopBar(), 6);
}

TEST_F(MRKOUtilsTest, OlderSystemsTakeTheOlderBranches)
{
    // With the fake at version 13 and both permissions refused, the checks up to venturaOrLater
    // pass, the two later ones fail, and both permission checks fail.
    fakes().systemProfile->setVersion(13);
    fakes().systemProfile->setAccessibilityTrusted(false);
    fakes().systemProfile->setCanRecordScreen(false);

    EXPECT_TRUE(MRKOUtils::mojaveOrLater());
    EXPECT_TRUE(MRKOUtils::catalinaOrLater());
    EXPECT_TRUE(MRKOUtils::bigSurOrLater());
    EXPECT_TRUE(MRKOUtils::montereyOrLater());
    EXPECT_TRUE(MRKOUtils::venturaOrLater());
    EXPECT_FALSE(MRKOUtils::sonomaOrLater());
    EXPECT_FALSE(MRKOUtils::sequoiaOrLater());
    EXPECT_FALSE(MRKOUtils::isTrusted());
    EXPECT_FALSE(MRKOUtils::canRecordScreen());
}

TEST_F(MRKOUtilsTest, SystemsBeforeTheNewerPanesUseTheOlderNames)
{
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(30, 30, 30));
    fakes().systemProfile->setVersion(10, 13);
    fakes().systemProfile->setCanRecordScreen(false);

    EXPECT_EQ(MRKOUtils::accesibilityPrefString(), QStringLiteral("System Preferences > Privacy > Accessibility"));
    EXPECT_EQ(MRKOUtils::screenRecordingPrefString(),
              QStringLiteral("System Preferences > Privacy > Screen Recording"));
    EXPECT_EQ(MRKOUtils::moveToBinName(), QStringLiteral("Move to Trash"));
    // On this version one material, 2, serves both the main view and the snapshots top bar.
    EXPECT_EQ(MRKOUtils::effectViewMaterial(), 2);
    EXPECT_EQ(MRKOUtils::effectViewMaterialSnapshotsTopBar(), 2);
    EXPECT_TRUE(MRKOUtils::canRecordScreen());                       // no permission to ask for before 10.15
    EXPECT_FALSE(isDarkAppearance::effectiveAppearanceIsDark(dark)); // no dark appearance before 10.14
}

TEST_F(MRKOUtilsTest, TypingShortcutsGiveWayAndComeBack)
{
    // The default monitor is shared across the program. Three shortcuts are bound so the test can
    // see which ones the typing helpers remove and restore.
    auto &monitor = KQShortCutMonitor::defaultMonitor();
    const auto selectAll = monitor.bindShortCut(KQShortCut::shortCutWithKeyCode(0, 0x100000, nullptr, "selectAll:"));
    const auto slash = monitor.bindShortCut(KQShortCut::shortCutWithKeyCode(44, 0, nullptr, "x:"));
    const auto undo = monitor.bindShortCut(KQShortCut::shortCutWithKeyCode(6, 0x100000, nullptr, "undo:"));

    // Select-all and the plain slash key are taken away for typing, and undo stays bound.
    MRKOUtils::unregisterKeysForTypingIfNeeded();
    EXPECT_EQ(monitor.allShortCuts(), QList<std::shared_ptr<KQShortCut>>{undo});

    // Registering puts both back, leaving three bound.
    MRKOUtils::registerKeysForTypingIfNeeded();
    EXPECT_EQ(monitor.allShortCuts().size(), 3);
    EXPECT_TRUE(monitor.allShortCuts().contains(selectAll));
    EXPECT_TRUE(monitor.allShortCuts().contains(slash));
}

TEST(MRKOUtilsColourTest, RainbowAndRandomColours)
{
    const QList<inkora::SrgbColor> rainbow = MRKOUtils::rainbowColorsArray();
    ASSERT_EQ(rainbow.size(), 7);
    // Seven entries, and the rainbow ends on the colour it starts with.
    EXPECT_EQ(rainbow.first(), rainbow.last());
    EXPECT_EQ(rainbow[2], inkora::SrgbColor(0.35, 0.35, 1, 1));

    // Fifty draws check the bounds every random colour keeps: red and blue at most 254/255, and
    // full alpha.
    for (int i = 0; i < 50; ++i) {
        const inkora::SrgbColor c = MRKOUtils::randomColor();
        ASSERT_TRUE(c.isValid());
        EXPECT_LE(c.red(), 254 / 255.0);
        EXPECT_LE(c.blue(), 254 / 255.0);
        EXPECT_EQ(c.alpha(), 1.0);
    }
    const inkora::SrgbColor ranged = MRKOUtils::randomColorHueIntervalWithMinHueMaxHue(0.5, 0.5);
    // A hue interval of zero width gives exactly that hue, at saturation 0.8 and brightness 1.
    EXPECT_EQ(ranged, inkora::srgbColorWithHsb(0.5, 0.8, 1, 1));
}

TEST(MRKOUtilsFadeTest, FadeTimesInSeconds)
{
    // Settings 0 to 9 index this table of seconds, and setting 9 repeats setting 0's 1.5 s.
    const std::vector<double> seconds = {1.5, 2.0, 0.5, 3.0, 4.0, 5.0, 0.25, 0.15, 0.075, 1.5};
    for (qint64 setting = 0; setting < qint64(seconds.size()); ++setting)
        EXPECT_EQ(MRKOUtils::secondsWithFadeoutTime(setting), seconds[size_t(setting)]) << setting;
    // A negative setting also falls back to 1.5 s.
    EXPECT_EQ(MRKOUtils::secondsWithFadeoutTime(-1), 1.5);
}

TEST_F(MRKOUtilsTest, LinksOpenTheBundlesOwnPagesAndTheMailIsEncoded)
{
    UrlRecorder recorder;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &recorder, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("mailto"), &recorder, "open");
    MRKOUtils::openWebPage();
    MRKOUtils::openInkoraWebPage();
    MRKOUtils::openAppStore();
    MRKOUtils::openAppStoreGetInkroaRemote();
    MRKOUtils::openMail();
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));

    // URLs are recorded in call order: four bundled pages as local files, then the mail link.
    ASSERT_EQ(recorder.urls.size(), 5);
    const QStringList pages = {"about.html", "index.html", "feedback.html", "remote.html"};
    for (int i = 0; i < pages.size(); ++i) {
        SCOPED_TRACE(pages[i].toStdString());
        ASSERT_TRUE(recorder.urls[i].isLocalFile());
        const QString path = recorder.urls[i].toLocalFile();
        EXPECT_TRUE(path.endsWith("/Contents/Resources/pages/" + pages[i]));
        EXPECT_TRUE(QFile::exists(path));
    }
    // The space in the subject is percent-encoded, and the body is left empty.
    EXPECT_EQ(recorder.urls[4].toString(QUrl::FullyEncoded), QStringLiteral("mailto:?SUBJECT=Inkora%20Feedback&BODY="));
}

TEST_F(MRKOUtilsTest, PageOutsideTheBundleHasNoPath)
{
    // A page name with no file gives an empty path, not a path to a file that does not exist.
    EXPECT_TRUE(MRKOUtils::pagePath(QStringLiteral("nowhere.html")).isEmpty());
    EXPECT_FALSE(MRKOUtils::pagePath(QStringLiteral("index.html")).isEmpty());
}

TEST_F(MRKOUtilsTest, InstalledProgramFindsThePagesBelowItsPrefix)
{
    const QString built = platform::mainProgramPath();
    const QString prefix = home() + QStringLiteral("/usr");
    QDir().mkpath(prefix + QStringLiteral("/share/inkora/pages"));
    QFile page(prefix + QStringLiteral("/share/inkora/pages/index.html"));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.close();

    // With the program path under prefix/bin, pages are looked up in prefix/share/inkora/pages.
    // The built path is restored before any check runs, so later tests never see the changed path.
    platform::setMainProgramPath(prefix + QStringLiteral("/bin/inkora"));
    const QString found = MRKOUtils::pagePath(QStringLiteral("index.html"));
    const QString missing = MRKOUtils::pagePath(QStringLiteral("about.html"));
    platform::setMainProgramPath(built);

    EXPECT_EQ(found, page.fileName());
    // about.html has no file under the prefix, so its path is empty, even though the bundle holds
    // that page.
    EXPECT_TRUE(missing.isEmpty());
}

TEST_F(MRKOUtilsTest, SyntheticEventsForTheToolbarAndTheQueue)
{
    const platform::Event noWindow = MRKOUtils::mouseDownWithToolbar(nullptr);
    EXPECT_EQ(noWindow.type, platform::EventType::LeftMouseDown);
    // The point is at x 20 and 2 below the toolbar's height. With no toolbar the height is 0,
    // giving -2; the 40-high toolbar gives 38.
    EXPECT_EQ(noWindow.locationInWindow, QPointF(20, -2));
    QWidget toolbar;
    toolbar.resize(300, 40);
    const platform::Event up = MRKOUtils::mouseUpWithToolbar(&toolbar);
    EXPECT_EQ(up.type, platform::EventType::LeftMouseUp);
    EXPECT_EQ(up.locationInWindow, QPointF(20, 38));

    const platform::Event detached = MRKOUtils::mouseUpWithNoContext();
    EXPECT_EQ(detached.type, platform::EventType::LeftMouseUp);
    EXPECT_EQ(detached.windowNumber, 0);
    EXPECT_EQ(detached.timestamp, 0);
    EXPECT_EQ(detached.clickCount, 1);
    EXPECT_EQ(detached.pressure, 1.0);

    // Return goes ahead of what already waits.
    platform::EventQueue &queue = platform::EventQueue::shared();
    platform::Event waiting;
    waiting.type = platform::EventType::LeftMouseDragged;
    queue.postEvent(waiting);
    MRKOUtils::postReturnPressing();
    const auto first = queue.nextEventMatchingMask(platform::EventQueue::kAnyEventMask, 0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->type, platform::EventType::KeyDown);
    EXPECT_EQ(first->keyCode, 36);
    // Emptied so the shared queue holds nothing into later tests.
    queue.discardEventsMatchingMask(platform::EventQueue::kAnyEventMask);
}

TEST_F(MRKOUtilsTest, FunctionKeyAndDraggingFollowTheCurrentEvent)
{
    platform::EventQueue &queue = platform::EventQueue::shared();
    platform::Event event;
    event.type = platform::EventType::LeftMouseDragged;
    event.modifierFlags = platform::kFunctionFlag | platform::kShiftFlag;
    // Both answers follow the queue's current event. The function flag with a dragged type gives
    // true; a mouse-up with only shift gives false.
    queue.setCurrentEvent(event);
    EXPECT_TRUE(MRKOUtils::fnPressed());
    EXPECT_TRUE(MouseEvent::isCurrentAppEventTypeDragging());
    event.type = platform::EventType::LeftMouseUp;
    event.modifierFlags = platform::kShiftFlag;
    queue.setCurrentEvent(event);
    EXPECT_FALSE(MRKOUtils::fnPressed());
    EXPECT_FALSE(MouseEvent::isCurrentAppEventTypeDragging());
    EXPECT_EQ(MRKOUtils::screenForMouseLocation(), QGuiApplication::screens().value(0));
}

TEST_F(MRKOUtilsTest, ToolbarPressAndForwardedKeysGoThroughTheWindowSystem)
{
    const platform::FakeSyntheticInput &input = *fakes().syntheticInput;
    QWidget toolbar;
    toolbar.move(100, 50);
    toolbar.resize(300, 40);
    MRKOUtils::pressOnTheToolbarWindow(&toolbar);
    ASSERT_EQ(input.sent().size(), 2);
    // 3 points below the top edge, at x = 20 of the screen space; then the pointer goes back.
    EXPECT_EQ(input.sent()[0], QStringLiteral("click 20,53"));
    EXPECT_TRUE(input.sent()[1].startsWith(QStringLiteral("move ")));

    // Forwarded keys go to the program that was in front before this one, never to whatever has the focus.
    fakes().windowSystem->setFrontmost(QStringLiteral("org.example.Slides"), 4242, 77);
    // updatePrevApp records the process and window of the frontmost program, and forwarding then
    // sends keys to that pair.
    MRKOPrevApp::sharedPrevApp().updatePrevApp();
    MRKOUtils::forwardKeystrokeToNextApp(124);
    EXPECT_EQ(input.sent().last(), QStringLiteral("forward 124 to 4242 window 77"));
    // A program that names itself by neither class nor process still has its window; no window in front changes
    // nothing.
    fakes().windowSystem->setFrontmost(QString(), 0, 88);
    MRKOPrevApp::sharedPrevApp().updatePrevApp();
    fakes().windowSystem->setFrontmost(QString(), 0, 0);
    MRKOPrevApp::sharedPrevApp().updatePrevApp();
    MRKOUtils::forwardKeystrokeToNextApp(124);
    EXPECT_EQ(input.sent().last(), QStringLiteral("forward 124 to 0 window 88"));

    // When sending fails, the forward logs one warning that names the key code.
    fakes().syntheticInput->setFails(true);
    log().expectWarning("forwardKeystrokeToNextApp: key code 124 could not be sent");
    MRKOUtils::forwardKeystrokeToNextApp(124);
}

#include "MRKOUtilsTest.moc"
