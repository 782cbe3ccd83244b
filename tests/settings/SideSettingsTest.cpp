/*
 * Tests the hidden side-settings panel and the ghost-mode popover through the shared preferences
 * fixture. The tests check which modifier and click combinations open the panel from the
 * preferences pane, how the panel's reset clears its stored keys and stops logging, and when the
 * ghost-mode hint appears. They drive real widgets and send synthetic mouse events, then call
 * drainMainQueue before checking anything the code under test hands to the main queue. Stored
 * values are read back through the fixture's stored helper and through the live settings object,
 * so each check sees both the store and what the running code uses.
 */
#include "foundation/LiveSettings.h"
#include "foundation/MRKOUtils.h"
#include "foundation/MRKOUtilsAux.h"
#include "platform/Defaults.h"
#include "platform/Popover.h"
#include "platform/fake/FakeStatusItem.h"
#include "settings/MRKOGhostModePopover.h"
#include "settings/MRKOPreferencesClipView.h"
#include "settings/MRKOSideSettings.h"
#include "tests/settings/PreferencesFixture.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QPushButton>
#include <QScrollArea>
#include <QStyleHints>
#include <QTest>

using inkora::liveSettings;

namespace {

// These are the four modifier bits the gesture test combines; control, option and command together
// are the required set, and shift may be added on top.
constexpr quint64 kShift = 0x20000;
constexpr quint64 kControl = 0x40000;
constexpr quint64 kOption = 0x80000;
constexpr quint64 kCommand = 0x100000;

class SideSettingsTest : public PreferencesFixture
{
protected:
    void SetUp() override
    {
        PreferencesFixture::SetUp();
        // The warning is marked as expected for every test of this suite, so its appearance does
        // not fail them.
        log().expectWarning(QStringLiteral("This plugin does not support"));
    }

    void TearDown() override
    {
        // Logging is shared state, and a test that switched it on would leave it on; it is
        // suspended here, before the fixture tears down, so later tests start without it.
        if (MRKOUtilsAux::isLogging())
            MRKOUtilsAux::suspendLog();
        PreferencesFixture::TearDown();
    }
};

TEST_F(SideSettingsTest, TheGestureNeedsSuperAltCtrlAndExactlyTwoClicks)
{
    struct Case
    {
        quint64 flags;
        int clicks;
        bool opens;
    };
    // Each case gives the flags, the click count and whether the panel opens. Missing any one of
    // control, option and command gives false, and so does a click count of 1 or 3. Shift added to
    // the full set still opens it.
    for (const Case c :
         {Case{kControl | kOption | kCommand, 2, true}, Case{kControl | kOption | kCommand | kShift, 2, true},
          Case{kControl | kOption, 2, false}, Case{kOption | kCommand, 2, false}, Case{kControl | kCommand, 2, false},
          Case{kControl | kOption | kCommand, 1, false}, Case{kControl | kOption | kCommand, 3, false}})
        EXPECT_EQ(MRKOPreferencesClipView::opensSideSettings(c.flags, c.clicks), c.opens) << c.flags << " " << c.clicks;
}

TEST_F(SideSettingsTest, ADoubleClickWithTheModifiersInThePaneOpensTheSideSettings)
{
    pane().resize(600, 400);
    pane().show();
    // The viewport of the pane's scroll area must be the clip view that handles the gesture; the
    // test stops here if it is another widget.
    auto *clip = qobject_cast<MRKOPreferencesClipView *>(pane().scrollView()->viewport());
    ASSERT_NE(clip, nullptr);
    EXPECT_TRUE(clip->isFlipped());
    const Qt::KeyboardModifiers three = Qt::MetaModifier | Qt::AltModifier | Qt::ControlModifier;

    // A press, or a double click's second press, as the window system delivers it, at a time in milliseconds.
    const auto press = [clip](QEvent::Type type, Qt::KeyboardModifiers modifiers, quint64 time) {
        QMouseEvent event(type, QPointF(5, 5), clip->mapToGlobal(QPointF(5, 5)), Qt::LeftButton, Qt::LeftButton,
                          modifiers);
        event.setTimestamp(time);
        QCoreApplication::sendEvent(clip, &event);
    };
    press(QEvent::MouseButtonPress, Qt::MetaModifier | Qt::AltModifier, 1000);
    press(QEvent::MouseButtonDblClick, Qt::MetaModifier | Qt::AltModifier, 1100);
    // The double click at 1000/1100 lacks control, and the press at 5000 is a lone single press,
    // so no popover exists after the queue drains.
    press(QEvent::MouseButtonPress, three, 5000);
    drainMainQueue();
    EXPECT_EQ(clip->sideSettingsPopover(), nullptr);
    // A third quick press is no double click.
    press(QEvent::MouseButtonPress, three, 9000);
    press(QEvent::MouseButtonDblClick, three, 9100);
    press(QEvent::MouseButtonPress, three, 9200);
    drainMainQueue();
    ASSERT_NE(clip->sideSettingsPopover(), nullptr); // from the second press

    // Shift added to the three required modifiers still opens the panel, and the popover is shown
    // with semi-transient behaviour.
    press(QEvent::MouseButtonPress, three | Qt::ShiftModifier, 20000);
    press(QEvent::MouseButtonDblClick, three | Qt::ShiftModifier, 20100);
    drainMainQueue();
    ASSERT_NE(clip->sideSettingsPopover(), nullptr);
    EXPECT_TRUE(clip->sideSettingsPopover()->isShown());
    EXPECT_EQ(clip->sideSettingsPopover()->behavior(), platform::Popover::SemiTransient);
}

TEST_F(SideSettingsTest, ResetRemovesTheThreeKeysAndLoggingStops)
{
    MRKOSideSettings settings;
    // The initial states are: logging off, the custom draw layer checkbox on because its key is
    // registered as 1, and the chunks checkbox enabled.
    EXPECT_FALSE(settings.enableLog()->isChecked());
    EXPECT_TRUE(settings.useCustomDrawLayer()->isChecked()); // registered as 1
    EXPECT_TRUE(settings.drawChunks()->isEnabled());

    settings.enableLog()->click();
    EXPECT_TRUE(MRKOUtilsAux::isLogging());
    EXPECT_TRUE(stored(QStringLiteral("EnableLog")).toBool());
    settings.useCustomDrawLayer()->click();
    EXPECT_EQ(stored(QStringLiteral("AllowDrawBaseLayer")).toLongLong(), 0);
    EXPECT_FALSE(liveSettings().allowDrawBaseLayer);
    EXPECT_FALSE(settings.drawChunks()->isEnabled()); // chunks cannot change while the base layer is off
    // The base layer is switched back on first, because clicking a disabled checkbox does nothing
    // and the chunks setting would stay unchanged.
    settings.useCustomDrawLayer()->click();
    settings.drawChunks()->click();
    EXPECT_EQ(stored(QStringLiteral("DrawCroppedChunks")).toLongLong(), 0);
    EXPECT_FALSE(liveSettings().drawCroppedChunks);

    // The reset button is found by its object name. After the click every supplementary key is
    // gone from the persistent domain, logging is off, and cropped chunks are back on in both the
    // checkbox and the live settings.
    settings.findChild<QPushButton *>(QStringLiteral("resetButton"))->click();

    for (const QString &key : MRKOSideSettings::supplementarySettingsKeys())
        EXPECT_FALSE(MRKOUtils::userDefaults().persistentDomain().contains(key)) << key.toStdString();
    EXPECT_FALSE(MRKOUtilsAux::isLogging());
    EXPECT_FALSE(settings.enableLog()->isChecked());
    EXPECT_TRUE(settings.drawChunks()->isChecked());
    EXPECT_TRUE(liveSettings().drawCroppedChunks);
}

TEST_F(SideSettingsTest, TheGhostPopoverShowsAtEachEntryUntilDontShowAgain)
{
    fakes().statusItem->setGeometry(QRectF(1300, 870, 24, 24));
    showOverlay();
    platform::Popover &popover = MRKOGhostModePopover::sharedPopover();

    // The ghost-mode activation path shows nothing.
    delegate().performAction(QStringLiteral("runInkora:"), nullptr);
    delegate().activateWithGhostMode();
    EXPECT_FALSE(popover.isShown());
    EXPECT_FALSE(MRKOGhostModePopover::ghostModePopoverDisabled());

    // The two passes show the popover is offered at every entry. Each pass switches pin-on-top
    // off, closes the popover and switches pin-on-top on again, which brings the popover back at
    // the MinY edge.
    for (int entry = 0; entry < 2; ++entry) {
        delegate().setPinOnTop(false);
        popover.close();
        delegate().setPinOnTop(true);
        EXPECT_TRUE(popover.isShown()) << entry;
        EXPECT_EQ(popover.shownEdge(), platform::RectEdge::MinY);
    }
    // The don't-show-again button hides the popover and stores GhostModePopoverDontShow as true.
    // After that, entering pin-on-top again shows nothing.
    popover.contentWidget()->findChild<QPushButton *>(QStringLiteral("dontShowAgainButton"))->click();
    EXPECT_FALSE(popover.isShown());
    EXPECT_TRUE(stored(QStringLiteral("GhostModePopoverDontShow")).toBool());
    delegate().setPinOnTop(false);
    delegate().setPinOnTop(true);
    EXPECT_FALSE(popover.isShown());
}

} // namespace
