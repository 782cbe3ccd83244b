/*
 * Tests the status bar item that AppDelegate drives, using a fake status item from the fixture.
 * The tests cover which phase and icon each mix of states gives, when the icon is really reset,
 * the green dot badge, the timed highlight, the two menus a press opens and what their items run,
 * finishing a delayed launch, and pixel checks on the mark images. StandInDelegate overrides the
 * delegate's queries with public fields, so each test sets the state directly and reads back the
 * commands it received. Most tests call makeStatusBarItem first so that the fake tray exists
 * before they press it or read its image.
 */
#include "app/AppDelegate.h"
#include "app/MRKOGreenStatusImageView.h"
#include "app/StatusBarImages.h"
#include "foundation/KQShortCut.h"
#include "foundation/MRKOUtils.h"
#include "platform/Defaults.h"
#include "platform/Event.h"
#include "platform/ImageLoader.h"
#include "platform/fake/FakeStatusItem.h"
#include "tests/support/InkoraFixture.h"

#include <QMenu>
#include <QPainter>

namespace {

// A delegate whose only commands are stand-ins that count their calls, and whose ghost mode, Function key and
// remote link a test sets.
class StandInDelegate final : public AppDelegate
{
public:
    // The list decides which actions respondsToAction accepts; with the empty default, none are
    // accepted.
    explicit StandInDelegate(const QStringList &commands = {}) : m_commands(commands) {}
    // Menu items whose command is not in the list come out disabled, as the hidden-press test
    // checks.
    [[nodiscard]] bool respondsToAction(const QString &action) const override { return m_commands.contains(action); }
    void performAction(const QString &action, const platform::Event *event) override
    {
        // A failing ASSERT returns from this void method, so an unexpected action fails the test
        // and is never recorded.
        ASSERT_TRUE(respondsToAction(action)) << action.toStdString();
        calls.append(action);
        events.append(event);
        // Toggling here lets toolMenuSelected see the overlay shown after it asked for runInkora:,
        // so a second tool pick does not show it again.
        if (action == QLatin1String("runInkora:"))
            setActiveAndShown(!isActiveAndShown());
    }
    // Sets the shown state directly, without recording a call.
    void setShown(bool shown) { setActiveAndShown(shown); }
    // Each query returns a field a test sets, so the delegate's phase logic can be driven row by
    // row.
    [[nodiscard]] bool isPinnedOnTop() const override { return ghost; }
    [[nodiscard]] bool fnPressed() const override { return fn; }
    [[nodiscard]] bool isRemoteConnected() const override { return remote; }
    // The toolbar is always reported as shown.
    [[nodiscard]] bool isToolbarHidden() const override { return false; }

    bool ghost = false;
    bool fn = false;
    bool remote = false;
    // calls and events grow together, so the same index pairs an action with the event it came
    // with.
    QStringList calls;
    QList<const platform::Event *> events;

private:
    QStringList m_commands;
};

// Separators are skipped, so expected lists name only the item texts.
QStringList titles(const QMenu *menu)
{
    QStringList list;
    for (const QAction *action : menu->actions()) {
        if (!action->isSeparator())
            list.append(action->text());
    }
    return list;
}

// Returns the first action with exactly this text, or nullptr when there is none.
QAction *item(const QMenu *menu, const QString &title)
{
    for (QAction *action : menu->actions()) {
        if (action->text() == title)
            return action;
    }
    return nullptr;
}

} // namespace

class StatusItemTest : public InkoraFixture
{
protected:
    // The fake item belongs to the fixture's fakes and lives for the whole test.
    platform::FakeStatusItem &tray() { return *fakes().statusItem; }
    // setObject takes the value first and the key second.
    void setSetting(const QString &key, const QVariant &value) { MRKOUtils::userDefaults().setObject(value, key); }
    void expectIcon(const char *name)
    {
        // The name is streamed so a failure shows which icon was expected.
        EXPECT_EQ(tray().image(), inkora::statusBarImage(QLatin1String(name))) << name;
    }
};

TEST_F(StatusItemTest, PhaseFollowsShownGhostFunctionKeyAndRemote)
{
    StandInDelegate app;
    // Before makeStatusBarItem the phase holds the unset marker, not 0.
    EXPECT_EQ(app.statusBarPhase(), AppDelegate::kStatusBarPhaseUnset);
    app.makeStatusBarItem();
    EXPECT_TRUE(tray().isVisible());
    // Creating the item sets phase 0 with the base icon.
    EXPECT_EQ(app.statusBarPhase(), 0u);
    expectIcon("MRKOStatusBar");

    struct Row
    {
        bool shown, ghost, fn, remote;
        quint64 phase;
        const char *image;
    };
    // The remote wins over ghost mode and the Function key.
    const Row rows[] = {
        {true, false, false, false, 1, "MRKOStatusBarActive"},
        {true, true, false, false, 2, "MRKOStatusBarInactivePin"},
        {true, false, true, false, 2, "MRKOStatusBarInactivePin"},
        {true, true, true, false, 3, "MRKOStatusBarActivePin"},
        {false, true, true, true, 4, "MRKOStatusBarAir"},
        {true, true, true, true, 5, "MRKOStatusBarAirActive"},
        {false, true, true, false, 0, "MRKOStatusBar"},
    };
    // The rows run in order on one delegate, and each sets all four inputs, so no state carries
    // over. For example, shown with both ghost and fn gives 3, and remote while hidden gives 4.
    // Hidden without the remote gives 0 even with ghost and fn on.
    for (const Row &row : rows) {
        SCOPED_TRACE(row.image);
        app.setShown(row.shown);
        app.ghost = row.ghost;
        app.fn = row.fn;
        app.remote = row.remote;
        // The phase is recomputed only on this call; changing the fields alone changes nothing.
        app.updateStatusBarPhase();
        // The phase is checked before the icon, so a failure tells whether the mapping or the
        // image lookup went wrong.
        EXPECT_EQ(app.statusBarPhase(), row.phase);
        expectIcon(row.image);
    }
}

TEST_F(StatusItemTest, SamePhaseTwiceLeavesTheIconAlone)
{
    StandInDelegate app;
    app.makeStatusBarItem();
    // imageChanges counts how often the icon was set; creating the item accounts for 1.
    const int changes = tray().imageChanges();
    EXPECT_EQ(changes, 1); // the first phase always sets the icon

    // Phase 0 is already current, so neither setting it nor recomputing it sets the image again.
    app.setStatusBarPhase(0);
    app.updateStatusBarPhase();
    EXPECT_EQ(tray().imageChanges(), changes);

    // Unknown phases are stored but keep the icon.
    app.setStatusBarPhase(7);
    // Phase 7 has no row in the mapping above; it is kept as given.
    EXPECT_EQ(app.statusBarPhase(), 7u);
    EXPECT_EQ(tray().imageChanges(), changes);
}

TEST_F(StatusItemTest, GhostModeAtLaunchShowsBeforeTheOverlayExists)
{
    // With this setting at 1, the item starts at phase 2 although the delegate reports neither
    // ghost nor shown.
    setSetting(QStringLiteral("StartGhostModeAtLaunch"), qint64(1));
    StandInDelegate app;
    app.makeStatusBarItem();
    EXPECT_EQ(app.statusBarPhase(), 2u);
    expectIcon("MRKOStatusBarInactivePin");
}

TEST_F(StatusItemTest, DotFollowsOddPhasesOnlyWhenWanted)
{
    StandInDelegate app;
    app.makeStatusBarItem();

    // Not wanted: never added.
    MRKOGreenStatusImageView::updateWantsGreenStatus();
    // Phase 1 is odd, but UseGreenStatus is unset, so no dot and no badge appear.
    app.setStatusBarPhase(1);
    EXPECT_FALSE(MRKOGreenStatusImageView::isShown());
    EXPECT_TRUE(tray().badge().isNull());

    setSetting(QStringLiteral("UseGreenStatus"), qint64(1));
    // The wish is read from the defaults only on this call, and the dot appears only once the
    // current phase is applied.
    MRKOGreenStatusImageView::updateWantsGreenStatus();
    MRKOGreenStatusImageView::updateGreenForCurrentPhase();
    EXPECT_TRUE(MRKOGreenStatusImageView::isShown());
    EXPECT_EQ(tray().badge(), inkora::statusBarImage(QStringLiteral("MRKOStatusBarActiveGreen")));

    // The remote's colour replaces the dot on show.
    MRKOGreenStatusImageView::statusAir();
    // While the dot shows, the remote's state swaps the badge to the green remote image.
    EXPECT_EQ(tray().badge(), inkora::statusBarImage(QStringLiteral("MRKOStatusBarAirActiveGreen")));
    // This puts the normal colour back, so the later checks start from the plain dot.
    MRKOGreenStatusImageView::statusNormal();

    // Switched off while shown: a change between odd phases leaves it, an even phase removes it.
    setSetting(QStringLiteral("UseGreenStatus"), qint64(2));
    // Value 2, unlike 1, turns the wish off, but the dot already shown stays until the phase
    // decides.
    MRKOGreenStatusImageView::updateWantsGreenStatus();
    app.setStatusBarPhase(3);
    EXPECT_TRUE(MRKOGreenStatusImageView::isShown());
    // An even phase removes the dot and clears the badge.
    app.setStatusBarPhase(2);
    EXPECT_FALSE(MRKOGreenStatusImageView::isShown());
    EXPECT_TRUE(tray().badge().isNull());
}

TEST_F(StatusItemTest, OnlyAShortcutsCommandFlashesTheItem)
{
    StandInDelegate app;
    app.makeStatusBarItem();

    // A null event means the command came from a menu or the tool bar, so nothing is queued even
    // after draining.
    app.highlightStatusBarButtonWithEvent(nullptr); // a menu or the tool bar
    drainMainQueue();
    EXPECT_FALSE(tray().isHighlighted());

    // A default-built event is enough to count as coming from a shortcut.
    const platform::Event key{};
    app.highlightStatusBarButtonWithEvent(&key);
    EXPECT_FALSE(tray().isHighlighted()); // queued on the main queue
    drainMainQueue();
    EXPECT_TRUE(tray().isHighlighted());
    // The highlight lasts between 0.19 and 0.21 seconds of fake time: it is still on after 0.19 s
    // and off after 0.21 s in total.
    advance(0.19);
    EXPECT_TRUE(tray().isHighlighted());
    advance(0.02);
    EXPECT_FALSE(tray().isHighlighted());
}

TEST_F(StatusItemTest, PressWhileHiddenOpensTheStatusMenuWhoseItemsRunTheCommands)
{
    // Only these two commands respond; every other status menu item is disabled.
    StandInDelegate app({QStringLiteral("runInkora:"), QStringLiteral("togglePinOnTop:")});
    app.makeStatusBarItem();
    // Finishing the launch first makes the press open the menu at once.
    app.applicationDidFinishLaunching();

    tray().press();
    ASSERT_NE(tray().menu(), nullptr);
    // externalAppMenu is true for the status menu shown while the overlay is hidden.
    EXPECT_TRUE(app.externalAppMenu());
    EXPECT_EQ(
        titles(tray().menu()),
        (QStringList{QStringLiteral("Show Inkora"), QStringLiteral("Show Without Toolbar"),
                     QStringLiteral("Quick Tour\u2026"), QStringLiteral("Preferences\u2026"),
                     QStringLiteral("Shortcuts\u2026"), QStringLiteral("Feedback\u2026"),
                     QStringLiteral("Remote\u2026"), QStringLiteral("Welcome\u2026"), QStringLiteral("Quit Inkora")}));
    // A command nobody handles yet is offered disabled.
    EXPECT_TRUE(item(tray().menu(), QStringLiteral("Show Inkora"))->isEnabled());
    // This item's command is not in the delegate's list.
    EXPECT_FALSE(item(tray().menu(), QStringLiteral("Show Without Toolbar"))->isEnabled());

    item(tray().menu(), QStringLiteral("Show Inkora"))->trigger();
    EXPECT_EQ(app.calls, QStringList{QStringLiteral("runInkora:")});
    // value(0) returns nullptr when the list is empty, but the calls check above proves one entry
    // was recorded.
    EXPECT_EQ(app.events.value(0), nullptr); // a menu's command carries no event
    tray().closeMenu();
    // Closing the menu drops the highlight the press set.
    EXPECT_FALSE(tray().isHighlighted());

    // The ghost-mode item shows in the status menu only while ghost mode is on.
    app.setShown(false);
    // The overlay is hidden again, so the next press opens the status menu, now with the ghost
    // mode item.
    app.ghost = true;
    tray().press();
    QAction *ghost = item(tray().menu(), QStringLiteral("Exit Ghost Mode"));
    ASSERT_NE(ghost, nullptr);
    // Checked because ghost mode is on.
    EXPECT_TRUE(ghost->isChecked());
    ghost->trigger();
    EXPECT_EQ(app.calls.last(), QStringLiteral("togglePinOnTop:"));
}

TEST_F(StatusItemTest, PressWhileShownOpensTheOverlayMenuAndKeepsTheItemPressed)
{
    StandInDelegate app({QStringLiteral("runInkora:"), QStringLiteral("showHideToolbar:"),
                         QStringLiteral("togglePinOnTop:"), QStringLiteral("arrowToolWithEvent:")});
    app.makeStatusBarItem();
    app.applicationDidFinishLaunching();
    // While shown, a press opens the overlay menu instead.
    app.setShown(true);
    // Arrow = 5 picks the arrow variant that this menu shows as Line Tool.
    setSetting(QStringLiteral("Arrow"), qint64(5));

    tray().press();
    ASSERT_NE(tray().menu(), nullptr);
    EXPECT_FALSE(app.externalAppMenu());
    // While the overlay menu is open, the item stays pressed.
    EXPECT_TRUE(tray().isHighlighted());
    const QStringList shown = titles(tray().menu());
    EXPECT_EQ(shown.mid(0, 7), (QStringList{QStringLiteral("Hide Inkora"), QStringLiteral("Hide Toolbar"),
                                            QStringLiteral("Enter Ghost Mode"), QStringLiteral("Brush Tool"),
                                            QStringLiteral("Line Tool"), QStringLiteral("Rectangle Tool"),
                                            QStringLiteral("Text Tool")}));
    EXPECT_EQ(shown.last(), QStringLiteral("Quit Inkora"));

    // The arrow group's item keeps its tag whatever variant it names.
    QAction *arrow = item(tray().menu(), QStringLiteral("Line Tool"));
    // Whatever variant Arrow selects, the tag stays 1, and triggering runs the arrow command.
    EXPECT_EQ(arrow->data().toInt(), 1);
    arrow->trigger();
    // Only one call is recorded, because nothing else was triggered before.
    EXPECT_EQ(app.calls, QStringList{QStringLiteral("arrowToolWithEvent:")});

    tray().closeMenu();
    EXPECT_FALSE(tray().isHighlighted());
}

TEST_F(StatusItemTest, MenuItemsShowTheirCommandsShortcuts)
{
    StandInDelegate app(
        {QStringLiteral("runInkora:"), QStringLiteral("runInkoraWithoutToolbar:"), QStringLiteral("undoWithEvent:")});
    app.makeStatusBarItem();
    app.applicationDidFinishLaunching();
    // Registering the common shortcuts gives Show Inkora its key.
    app.registerCommonShortCuts();
    // With this shortcut disabled, the matching menu item shows no key.
    app.activateWithoutShortCut()->setDisabled(true);

    tray().press();
    ASSERT_NE(tray().menu(), nullptr);
    EXPECT_EQ(item(tray().menu(), QStringLiteral("Show Inkora"))->shortcut().toString(QKeySequence::NativeText),
              QStringLiteral("Super+Alt+D"));
    EXPECT_TRUE(item(tray().menu(), QStringLiteral("Show Without Toolbar"))->shortcut().isEmpty());
    tray().closeMenu();

    app.setShown(true);
    // The application shortcuts are registered only now, so the overlay menu can show Undo's key.
    app.registerApplicationShortCuts();
    tray().press();
    EXPECT_EQ(item(tray().menu(), QStringLiteral("Undo"))->shortcut(), QKeySequence(QStringLiteral("Ctrl+Z")));
    EXPECT_EQ(item(tray().menu(), QStringLiteral("Hide Inkora"))->shortcut(),
              QKeySequence(QStringLiteral("Meta+Alt+D")));
    tray().closeMenu();
}

TEST_F(StatusItemTest, ToolItemShowsTheOverlayFirst)
{
    StandInDelegate app({QStringLiteral("runInkora:"), QStringLiteral("textToolWithEvent:")});
    // Tag 3 is the text tool; the overlay is hidden, so runInkora: comes first.
    app.toolMenuSelected(3);
    EXPECT_EQ(app.calls, (QStringList{QStringLiteral("runInkora:"), QStringLiteral("textToolWithEvent:")}));
    EXPECT_TRUE(app.isActiveAndShown());

    // Shown already, and an unknown tag: nothing more.
    app.toolMenuSelected(9);
    // Tag 9 matches no tool and the overlay is already shown, so no call is added.
    EXPECT_EQ(app.calls.size(), 2);
}

TEST_F(StatusItemTest, FirstPressCompletesTheLaunch)
{
    StandInDelegate app({QStringLiteral("runInkora:")});
    app.makeStatusBarItem();
    // Creating the item alone does not finish the launch.
    EXPECT_FALSE(app.didFinishLaunching());

    tray().press();
    EXPECT_TRUE(app.didFinishLaunching());
    ASSERT_NE(tray().menu(), nullptr);
    // The press both finishes the launch and pops up exactly one menu.
    EXPECT_EQ(tray().menusPoppedUp(), 1);
}

// A launch delayed until the user first touches the program: a press on the item is such a touch, even though the
// item itself came with the delayed launch.
TEST_F(StatusItemTest, APressDuringADelayedLaunchCompletesTheLaunchAndOpensTheMenu)
{
    // With full load disabled, applicationDidFinishLaunching only schedules the launch.
    setSetting(QStringLiteral("DisableFullLoadAtLaunch"), true);
    StandInDelegate app({QStringLiteral("runInkora:")});
    app.applicationDidFinishLaunching();
    // Five seconds of fake time let the delayed item appear.
    advance(5);
    ASSERT_TRUE(tray().isVisible());
    ASSERT_FALSE(app.launchCompleted());

    tray().press();
    ASSERT_NE(tray().menu(), nullptr);
    EXPECT_TRUE(app.externalAppMenu());
    // The rest of the launch is queued on the main queue, so it completes only when the queue is
    // drained.
    drainMainQueue();
    EXPECT_TRUE(app.launchCompleted());
    EXPECT_EQ(log().count(QStringLiteral("finishAppLaunching")), 1);
    tray().closeMenu();

    // From now on a press only opens the menu.
    tray().press();
    drainMainQueue();
    EXPECT_EQ(tray().menusPoppedUp(), 2);
    // The log still holds one finishAppLaunching, so the launch is not run twice.
    EXPECT_EQ(log().count(QStringLiteral("finishAppLaunching")), 1);
}

TEST_F(StatusItemTest, TheStatusItemAndTheWhiteboardsMenuButtonShowOneMark)
{
    // The whiteboard's menu button shows the picture of that name, tinted; the status item the same in light ink,
    // with nothing but its dark outline around it.
    const QImage mark = inkora::statusBarImage(QStringLiteral("MRKOStatusBar"));
    // The named picture at scale 2 has the mark's pixel size, so the two can be compared pixel by
    // pixel.
    const QImage named = platform::ImageLoader::namedImage(QStringLiteral("MRKOStatusBar"), 2);
    ASSERT_FALSE(mark.isNull());
    ASSERT_EQ(mark.size(), named.size());
    int notLight = 0;
    int notDark = 0;
    for (int y = 0; y < mark.height(); ++y) {
        for (int x = 0; x < mark.width(); ++x) {
            const QRgb pixel = mark.pixel(x, y);
            // Where the named picture is opaque, the mark must be light (grey at least 200). Where
            // it is fully clear but the mark still draws, that outline must be dark (grey at most
            // 60).
            if (qAlpha(named.pixel(x, y)) == 255)
                notLight += qGray(pixel) < 200;
            else if (qAlpha(named.pixel(x, y)) == 0 && qAlpha(pixel) > 0)
                notDark += qGray(pixel) > 60;
        }
    }
    EXPECT_EQ(notLight, 0);
    EXPECT_EQ(notDark, 0);
}

TEST_F(StatusItemTest, EveryMarkOfTheStatusItemStandsOutOnLightAndDarkPanels)
{
    // Panels as xfce4-panel and tint2 paint them by default, and plain white and black.
    const QColor panels[] = {QColor(0xf0, 0xf0, 0xf0), QColor(0x3c, 0x3c, 0x3c), Qt::white, Qt::black};
    // Every name the mark list returns is checked.
    for (const QString &name : inkora::statusBarMarkNames()) {
        const QImage mark = inkora::statusBarImage(name);
        ASSERT_FALSE(mark.isNull()) << qPrintable(name);
        // The size of the mark's own shape, whatever is drawn around it.
        const QImage shape = inkora::statusBarImage(name, Qt::black);
        int body = 0;
        for (int y = 0; y < shape.height(); ++y) {
            for (int x = 0; x < shape.width(); ++x)
                body += qAlpha(shape.pixel(x, y)) == 255;
        }
        // With a body of 0, the ratio check below would pass for any image.
        ASSERT_GT(body, 0) << qPrintable(name);
        for (const QColor &panel : panels) {
            SCOPED_TRACE(qPrintable(name + QLatin1Char(' ') + panel.name()));
            QImage shown(mark.size(), QImage::Format_RGB32);
            shown.fill(panel);
            QImage pixels = mark.convertToFormat(QImage::Format_ARGB32_Premultiplied);
            // Without ratio 1, drawImage would scale a high-density mark and the pixel grid would
            // no longer match.
            pixels.setDevicePixelRatio(1); // pixel for pixel
            QPainter(&shown).drawImage(QPoint(0, 0), pixels);
            // Pixels that differ from the panel by at least half the grey scale, a third as many as the shape has at
            // least: the mark or its outline around a filled part shows it, not a smudge.
            int standingOut = 0;
            for (int y = 0; y < mark.height(); ++y) {
                for (int x = 0; x < mark.width(); ++x)
                    standingOut += qAbs(qGray(shown.pixel(x, y)) - qGray(panel.rgb())) >= 128;
            }
            // For example, a body of 300 pixels needs at least 100 pixels that differ from the
            // panel by 128 grey levels or more.
            EXPECT_GE(standingOut * 3, body);
        }
    }
}
