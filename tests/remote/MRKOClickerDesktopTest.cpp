#include "tests/remote/LateNamed.h"
#include "tests/remote/PhoneProgramFixture.h"
#include "tests/remote/Presentation.h"
#include "tests/support/KeyPrinter.h"
#include "tests/support/OverlayProbe.h"
#include "tests/support/Processes.h"
#include "tests/support/Screenshot.h"
#include "tests/support/WaitFor.h"
#include "tests/support/WindowManagerReplacement.h"
#include "tests/support/XcbWindowProbe.h"

#include <QStringList>
#include <QTest>

#include <functional>
#include <string>

// The real program under a window manager, with a phone of the test's own and the presentation in front: another
// program's window, which prints the keys that reach it.
namespace {

class MRKOClickerDesktopTest : public PhoneProgramFixture
{
protected:
    void TearDown() override
    {
        if (HasFailure())
            ADD_FAILURE() << "the program said:\n"
                          << output.constData() << "\nthe presentation got:\n"
                          << m_presentation.output().constData();
        PhoneProgramFixture::TearDown();
    }

    /// Starts the presentation and gives it the keyboard; its window, or 0 with a failure.
    quint64 startPresentation()
    {
        const quint64 window = m_presentation.start();
        if (!window || !giveKeyboard(window)) {
            ADD_FAILURE() << "the presentation does not show and take the keyboard";
            return 0;
        }
        return window;
    }

    /// Activates another program's window until it has the keyboard and the window manager names it the active one,
    /// which it does after it moved the keyboard, a while later under load: a presenter's press on the phone comes
    /// after both.
    static bool giveKeyboard(quint64 window)
    {
        return waitFor([&] {
            (void)xdotool({QStringLiteral("windowactivate"), QString::number(window)});
            QByteArray active;
            return focusedWindow() == window && xdotool({QStringLiteral("getactivewindow")}, &active) &&
                   active.trimmed().toULongLong() == window;
        });
    }

    /// Makes another program's window the active one as the window manager or a pager does, with no input.
    static bool activateUnasked(quint64 window)
    {
        return waitFor([&] {
            (void)xdotool({QStringLiteral("windowactivate"), QString::number(window)});
            QByteArray active;
            return xdotool({QStringLiteral("getactivewindow")}, &active) && active.trimmed().toULongLong() == window;
        });
    }

    /// Whether a window of the program has the keyboard.
    bool programHasKeyboard()
    {
        const quint64 focus = focusedWindow();
        for (const XcbWindowProbe::Window &window : m_probe.mappedWindowsOfProcess(program.process.processId()))
            if (window.id == focus)
                return true;
        return false;
    }

    /// The phone's "next slide", `count` times in a row, as quickly as a presenter taps.
    void nextSlides(int count)
    {
        for (int i = 0; i < count; ++i)
            phone.reply(hex("FEEDFACEE1"));
    }

    /// The keys that reached the presentation but for the modifiers, which our shortcuts leave with the window that has
    /// the keyboard, separated by spaces.
    std::string presentedKeys() { return keysButModifiers(m_presentation).join(QLatin1Char(' ')).toStdString(); }

    /// The keys that reached a window that prints them, but for the modifiers.
    static QStringList keysButModifiers(KeyPrinter &printer)
    {
        QStringList keys = printer.pressed();
        keys.removeIf([](const QString &key) { return key.endsWith(QLatin1String("_L")); });
        return keys;
    }

    /// The presentation got `count` Right keys and nothing else, once the keyboard is back where it was.
    void expectRights(int count, const std::function<bool()> &keyboardBack)
    {
        const std::string rights = QStringList(count, QStringLiteral("Right")).join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(waitFor([&] { return presentedKeys().size() >= rights.size() && keyboardBack(); }))
            << "keys: " << presentedKeys();
        EXPECT_EQ(presentedKeys(), rights);
    }

    /// The phone's slide commands, one a letter ('n' next, 'p' previous), `apart` ms from one to the next as a
    /// presenter taps them; the keys they turn into are added to `keys`.
    void slideCommands(const char *commands, int apart, QStringList &keys)
    {
        for (const char *command = commands; *command; ++command) {
            if (command != commands)
                QTest::qWait(apart); // the presenter's pace
            const bool next = *command == 'n';
            phone.reply(hex(next ? "FEEDFACEE1" : "FEEDFACEE0"));
            keys << (next ? QStringLiteral("Right") : QStringLiteral("Left"));
        }
    }

    /// The presentation got `keys` and nothing else, once the keyboard is back with `holder`.
    void expectKeys(const QStringList &keys, quint64 holder)
    {
        const std::string expected = keys.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(waitFor([&] { return presentedKeys().size() >= expected.size() && focusedWindow() == holder; }))
            << "keys: " << presentedKeys() << "; the keyboard is on " << focusedWindow() << ", not on " << holder;
        EXPECT_EQ(presentedKeys(), expected);
    }

    KeyPrinter m_presentation;
    XcbWindowProbe m_probe;
};

// Commands in a row at a person's pace and quicker, in each state of the overlay: each reaches the presentation once
// and in order, and the keyboard comes back each time.
TEST_F(MRKOClickerDesktopTest, EveryCommandInARowReachesThePresentationOnceAndInOrderWhateverTheOverlayShows)
{
    constexpr const char *kCommands = "nnpnpn";
    const quint64 presentation = startPresentation();
    ASSERT_NE(presentation, 0u);
    ASSERT_TRUE(startConnected());
    QStringList keys;
    const auto commandsInARow = [&](const char *state, quint64 holder) {
        SCOPED_TRACE(state);
        slideCommands(kCommands, 1000, keys);
        expectKeys(keys, holder);
        slideCommands(kCommands, 300, keys);
        expectKeys(keys, holder);
    };

    commandsInARow("hidden", presentation);

    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("super+alt+d")}));
    ASSERT_TRUE(waitFor([&] { return overlayVisible() && programHasKeyboard(); })) << "the overlay shows";
    const quint64 toolBar = focusedWindow();
    commandsInARow("shown", toolBar);

    // A stroke held down over the slide while the commands come.
    const QPoint from(600, 500);
    const QPoint to(900, 500);
    ASSERT_TRUE(movePointer(from));
    ASSERT_TRUE(xdotool({QStringLiteral("mousedown"), QStringLiteral("1"), QStringLiteral("mousemove"),
                         QStringLiteral("--sync"), QString::number(to.x()), QString::number(to.y())}));
    commandsInARow("during a stroke", toolBar);
    ASSERT_TRUE(xdotool({QStringLiteral("mouseup"), QStringLiteral("1")}));
    const QPoint middle = (from + to) / 2;
    EXPECT_TRUE(waitFor([&] {
        return screenshotPixel(screenshot(), middle.x(), middle.y()) != screenshotPixel(before, middle.x(), middle.y());
    })) << "the stroke shows";

    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("F1")}));
    ASSERT_TRUE(waitFor([&] { return overlayInputRects(program.process.processId()) == 0 && programHasKeyboard(); }))
        << "ghost mode";
    commandsInARow("in ghost mode", focusedWindow());
    EXPECT_TRUE(overlayVisible());
}

// The presentation quits while the overlay shows; the window manager may then hand the keyboard to the program below,
// a shell, which must never get the slide keys.
TEST_F(MRKOClickerDesktopTest, WithThePresentationsWindowGoneASlideKeyGoesNowhereWithOneLogLine)
{
    KeyPrinter below;
    ASSERT_NE(below.start(QStringLiteral("400x400+40+40")), 0u) << below.output().constData();
    const quint64 presentation = startPresentation();
    ASSERT_NE(presentation, 0u);
    ASSERT_TRUE(startConnected());
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("super+alt+d")}));
    ASSERT_TRUE(waitFor([&] { return overlayVisible() && programHasKeyboard(); })) << "the overlay shows";
    QStringList keys;
    slideCommands("n", 0, keys);
    expectKeys(keys, focusedWindow());
    below.clear();

    m_presentation.quit();
    ASSERT_TRUE(waitFor(
        [&] { return !m_probe.window(std::uint32_t(presentation)).value_or(XcbWindowProbe::Window()).mapped; }));
    const qsizetype linesBefore = output.count("not sent");
    QStringList lost;
    slideCommands("npn", 300, lost);
    EXPECT_TRUE(waitFor([&] { return output.count("not sent") - linesBefore >= lost.size(); }))
        << "each key that goes nowhere says so";
    EXPECT_EQ(output.count("not sent") - linesBefore, lost.size()) << "one line a key";
    EXPECT_TRUE(below.pressed().isEmpty()) << below.pressed().join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(overlayVisible());
}

// The presentation's program ends, with the overlay hidden and shown, and the keyboard goes to the program below, a
// shell: by the window manager's own pick, or as a busy window manager makes it the active window more than a second
// later; another program starts meanwhile. The commands that come at a presenter's pace afterwards reach nothing; each
// says so in one line. Nobody chose the shell.
TEST_F(MRKOClickerDesktopTest, WithThePresentationsProgramEndedTheSlideKeysReachNoOtherProgram)
{
    KeyPrinter below;
    const quint64 shell = below.start(QStringLiteral("400x400+40+40"));
    ASSERT_NE(shell, 0u) << below.output().constData();
    ASSERT_TRUE(startConnected());
    for (const bool shown : {false, true}) {
        SCOPED_TRACE(shown ? "shown" : "hidden");
        KeyPrinter presentation;
        const quint64 window = presentation.start(QStringLiteral("300x300+50+50"));
        ASSERT_NE(window, 0u) << presentation.output().constData();
        // The user clicks it, which puts it in front.
        ASSERT_TRUE(movePointer(QPoint(200, 200)));
        ASSERT_TRUE(xdotool({QStringLiteral("click"), QStringLiteral("1")}));
        ASSERT_TRUE(waitFor([&] { return focusedWindow() == window; })) << "the click gives it the keyboard";
        if (shown) {
            ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("super+alt+d")}));
            ASSERT_TRUE(waitFor([&] { return overlayVisible() && programHasKeyboard(); })) << "the overlay shows";
        }
        phone.reply(hex("FEEDFACEE1"));
        ASSERT_TRUE(waitFor([&] { return keysButModifiers(presentation) == QStringList{QStringLiteral("Right")}; }));
        below.clear();

        presentation.quit();
        ASSERT_TRUE(
            waitFor([&] { return !m_probe.window(std::uint32_t(window)).value_or(XcbWindowProbe::Window()).mapped; }));
        // A program that starts meanwhile: the window system tends to give its window the id the presentation's had.
        KeyPrinter newcomer;
        ASSERT_NE(newcomer.start(QStringLiteral("200x200+900+500")), 0u) << newcomer.output().constData();
        QTest::qWait(1200); // the window manager's pace on a busy machine
        ASSERT_TRUE(activateUnasked(shell)) << "the window manager makes the shell the active window";
        const qsizetype linesBefore = output.count("not sent");
        QStringList lost;
        slideCommands("npn", 700, lost);
        EXPECT_TRUE(waitFor([&] { return output.count("not sent") - linesBefore >= lost.size(); }))
            << "each key that goes nowhere says so";
        EXPECT_EQ(output.count("not sent") - linesBefore, lost.size()) << "one line a key";
        EXPECT_TRUE(below.pressed().isEmpty()) << below.pressed().join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(newcomer.pressed().isEmpty()) << newcomer.pressed().join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(overlayVisible(), shown);
        if (shown) {
            ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("super+alt+d")}));
            ASSERT_TRUE(waitFor([] { return !overlayVisible(); })) << "the overlay hides";
        }
    }
}

// The presentation's program shows a dialog of its own that takes the keyboard ("Open...", "Save changes?") and closes
// it; the window manager gives the keyboard back to the main window. The next commands turn its slides, with the
// overlay hidden and shown.
TEST_F(MRKOClickerDesktopTest, AfterADialogOfThePresentationClosedTheKeysReachItsMainWindow)
{
    Presentation slides;
    const quint64 main = slides.start();
    ASSERT_NE(main, 0u) << slides.output().constData();
    ASSERT_TRUE(giveKeyboard(main)) << "the presentation takes the keyboard";
    ASSERT_TRUE(startConnected());
    QStringList keys;
    const auto dialogComesAndGoes = [&](bool shown) {
        SCOPED_TRACE(shown ? "shown" : "hidden");
        const quint64 dialog = slides.openDialog();
        ASSERT_NE(dialog, 0u) << slides.output().constData();
        ASSERT_TRUE(waitFor([&] { return focusedWindow() == dialog; })) << "the dialog takes the keyboard";
        ASSERT_TRUE(slides.closeDialog()) << slides.output().constData();
        // The window manager hands the keyboard to the main window; with the overlay shown our tool bar takes it back,
        // now or later.
        ASSERT_TRUE(waitFor([&] { return focusedWindow() == main || (shown && programHasKeyboard()); }));
        const quint64 holder = focusedWindow();
        const auto keyboardBack = [&] { return focusedWindow() == holder || (shown && programHasKeyboard()); };
        slideCommands("nnpn", 700, keys);
        const std::string expected = keys.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(waitFor([&] {
            return slides.pressed(QStringLiteral("main")).join(QLatin1Char(' ')).size() >= qsizetype(expected.size()) &&
                   keyboardBack();
        })) << "the keyboard is on "
            << focusedWindow() << ", not on " << holder;
        EXPECT_EQ(slides.pressed(QStringLiteral("main")).join(QLatin1Char(' ')).toStdString(), expected);
        EXPECT_TRUE(slides.pressed(QStringLiteral("dialog")).isEmpty());
    };

    dialogComesAndGoes(false);
    EXPECT_FALSE(overlayVisible());
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("super+alt+d")}));
    ASSERT_TRUE(waitFor([&] { return overlayVisible() && programHasKeyboard(); })) << "the overlay shows";
    dialogComesAndGoes(true);
    EXPECT_TRUE(overlayVisible());
    EXPECT_EQ(output.count("not sent"), 0);
}

// The user closes the presentation and at once clicks another one: the next command turns its slide, and nothing
// reaches the program the window manager may have handed the keyboard to meanwhile.
TEST_F(MRKOClickerDesktopTest, ANewPresentationClickedRightAfterTheOldOneClosedGetsTheNextKey)
{
    KeyPrinter below;
    ASSERT_NE(below.start(QStringLiteral("400x400+40+40")), 0u) << below.output().constData();
    KeyPrinter next;
    const quint64 nextWindow = next.start(QStringLiteral("300x300+700+100"));
    ASSERT_NE(nextWindow, 0u) << next.output().constData();
    const quint64 presentation = startPresentation();
    ASSERT_NE(presentation, 0u);
    ASSERT_TRUE(startConnected());
    QStringList keys;
    slideCommands("n", 0, keys);
    expectKeys(keys, presentation);
    below.clear();

    m_presentation.quit();
    ASSERT_TRUE(waitFor(
        [&] { return !m_probe.window(std::uint32_t(presentation)).value_or(XcbWindowProbe::Window()).mapped; }));
    ASSERT_TRUE(movePointer(QPoint(850, 250)));
    ASSERT_TRUE(xdotool({QStringLiteral("click"), QStringLiteral("1")}));
    // The window manager names the active window after it moved the keyboard, IceWM a while later under load; a
    // presenter's next press on the phone comes after both.
    ASSERT_TRUE(waitFor([&] {
        QByteArray active;
        return focusedWindow() == nextWindow && xdotool({QStringLiteral("getactivewindow")}, &active) &&
               active.trimmed().toULongLong() == nextWindow;
    })) << "the click gives it the keyboard";
    phone.reply(hex("FEEDFACEE1"));
    EXPECT_TRUE(waitFor([&] { return next.pressed() == QStringList{QStringLiteral("Right")}; }))
        << "keys: " << next.pressed().join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(below.pressed().isEmpty()) << below.pressed().join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(output.count("not sent"), 0);
}

// The presentation closes while the overlay shows, and the keyboard goes to the shell below. A stroke on the overlay,
// hiding the overlay with the shortcut, and showing and hiding it again are presses that went to Inkora, none the
// user's choice of the shell: each next key goes nowhere, with one log line.
TEST_F(MRKOClickerDesktopTest, AStrokeOrTheShortcutAfterThePresentationClosedChoosesNotTheShellBelow)
{
    KeyPrinter below;
    const quint64 shell = below.start(QStringLiteral("400x400+40+40"));
    ASSERT_NE(shell, 0u) << below.output().constData();
    const quint64 presentation = startPresentation();
    ASSERT_NE(presentation, 0u);
    ASSERT_TRUE(startConnected());
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("super+alt+d")}));
    ASSERT_TRUE(waitFor([&] { return overlayVisible() && programHasKeyboard(); })) << "the overlay shows";
    QStringList keys;
    slideCommands("n", 0, keys);
    expectKeys(keys, focusedWindow());
    below.clear();

    m_presentation.quit();
    ASSERT_TRUE(waitFor(
        [&] { return !m_probe.window(std::uint32_t(presentation)).value_or(XcbWindowProbe::Window()).mapped; }));
    ASSERT_TRUE(activateUnasked(shell)) << "the shell becomes the active window";
    const auto goesNowhere = [&](const char *after) {
        SCOPED_TRACE(after);
        const qsizetype linesBefore = output.count("not sent");
        QStringList lost;
        slideCommands("n", 0, lost);
        EXPECT_TRUE(waitFor([&] { return output.count("not sent") - linesBefore >= 1; })) << "the key says so";
        QTest::qWait(300); // a key sent would be typed by now
        EXPECT_EQ(output.count("not sent") - linesBefore, 1) << "one line";
        // Our shortcut's modifiers reach the window that has the keyboard, as they do any shortcut's.
        EXPECT_TRUE(keysButModifiers(below).isEmpty()) << below.pressed().join(QLatin1Char(' ')).toStdString();
    };

    ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QStringLiteral("600"),
                         QStringLiteral("500"), QStringLiteral("mousedown"), QStringLiteral("1"),
                         QStringLiteral("mousemove"), QStringLiteral("--sync"), QStringLiteral("900"),
                         QStringLiteral("500"), QStringLiteral("mouseup"), QStringLiteral("1")}));
    ASSERT_TRUE(waitFor([&] { return screenshotPixel(screenshot(), 750, 500) != screenshotPixel(before, 750, 500); }))
        << "the stroke shows";
    goesNowhere("a stroke on the overlay");

    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("super+alt+d")}));
    ASSERT_TRUE(waitFor([] { return !overlayVisible(); })) << "the overlay hides";
    goesNowhere("the overlay hidden with its shortcut");

    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("super+alt+d")}));
    ASSERT_TRUE(waitFor([] { return overlayVisible(); })) << "the overlay shows again";
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("super+alt+d")}));
    ASSERT_TRUE(waitFor([] { return !overlayVisible(); })) << "the overlay hides again";
    goesNowhere("the overlay shown and hidden");
}

// A program that names its process only after its window shows (Tk, plain Xlib) was first seen nameless. Going full
// screen in a new window and back in another, each new window keeps its slide keys.
TEST_F(MRKOClickerDesktopTest, AProgramThatNamesItsProcessLateKeepsItsKeysInTheWindowsItShowsAnew)
{
    KeyPrinter below;
    ASSERT_NE(below.start(QStringLiteral("400x400+40+40")), 0u) << below.output().constData();
    LateNamed late;
    const quint64 first = late.start();
    ASSERT_NE(first, 0u) << late.output().constData();
    ASSERT_TRUE(giveKeyboard(first)) << "its window takes the keyboard, nameless";
    ASSERT_TRUE(startConnected());
    phone.reply(hex("FEEDFACEE1"));
    ASSERT_TRUE(waitFor([&] { return late.rights() == 1; })) << late.output().constData();
    ASSERT_TRUE(late.name()) << late.output().constData();

    int shown = 1;
    for (const char *step : {"full", "back"}) {
        SCOPED_TRACE(step);
        const quint64 window = late.show(step);
        ASSERT_NE(window, 0u) << late.output().constData();
        ++shown;
        ASSERT_TRUE(late.name()) << late.output().constData();
        ASSERT_TRUE(giveKeyboard(window)) << "the new window takes the keyboard";
        phone.reply(hex("FEEDFACEE1"));
        EXPECT_TRUE(waitFor([&] { return late.rights() == shown; })) << late.output().constData();
    }
    EXPECT_EQ(output.count("not sent"), 0);
    EXPECT_TRUE(below.pressed().isEmpty()) << below.pressed().join(QLatin1Char(' ')).toStdString();
}

// A program that names its process, class and client leader only after its windows show opens a full-screen window of
// its own, nameless at first too, and closes it. The keys follow it there and come back to the main window, as the
// window manager gives it the keyboard back, with the overlay shown then, and as the shell below comes up unasked.
TEST_F(MRKOClickerDesktopTest, AFullScreenWindowNamedLateGivesTheKeysBackToItsMainWindowWhenItCloses)
{
    KeyPrinter below;
    const quint64 shell = below.start(QStringLiteral("400x400+40+40"));
    ASSERT_NE(shell, 0u) << below.output().constData();
    LateNamed late;
    const quint64 main = late.start();
    ASSERT_NE(main, 0u) << late.output().constData();
    ASSERT_TRUE(giveKeyboard(main)) << "its window takes the keyboard, nameless";
    ASSERT_TRUE(startConnected());
    // "next" reaches the window, which then got `count` Right keys in all.
    const auto next = [&](quint64 window, qsizetype count) {
        phone.reply(hex("FEEDFACEE1"));
        const auto rights = [&] { return late.pressed(window).count(QStringLiteral("Right")); };
        return waitFor([&] { return rights() >= count; }) && rights() == count;
    };
    // One "next" while the window is nameless, which shows it was weighed so, and one after it is named.
    const auto nextBeforeAndAfterNaming = [&](quint64 window) {
        return next(window, 1) && late.name() && next(window, 2);
    };
    ASSERT_TRUE(nextBeforeAndAfterNaming(main)) << late.output().constData();

    qsizetype inMain = 2;
    const auto twoInTheMainWindow = [&](const char *when) {
        for (int i = 0; i < 2; ++i)
            ASSERT_TRUE(next(main, ++inMain)) << when << ": " << late.output().constData();
    };
    const auto fullScreenComesAndGoes = [&](bool shellComesUp) {
        const quint64 full = late.show("open");
        ASSERT_NE(full, 0u) << late.output().constData();
        ASSERT_TRUE(giveKeyboard(full)) << "the full-screen window takes the keyboard, nameless";
        ASSERT_TRUE(nextBeforeAndAfterNaming(full)) << late.output().constData();
        ASSERT_TRUE(late.close()) << late.output().constData();
        if (shellComesUp)
            ASSERT_TRUE(activateUnasked(shell)) << "the shell becomes the active window";
        else
            ASSERT_TRUE(waitFor([&] { return focusedWindow() == main; })) << "the main window has the keyboard";
        twoInTheMainWindow("back in the main window");
    };

    fullScreenComesAndGoes(false);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("super+alt+d")}));
    ASSERT_TRUE(waitFor([&] { return overlayVisible() && programHasKeyboard(); })) << "the overlay shows";
    twoInTheMainWindow("with the overlay shown");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("super+alt+d")}));
    ASSERT_TRUE(waitFor([] { return !overlayVisible(); })) << "the overlay hides";

    // The presenter works in the main window again and opens the full-screen view from there; once it closed, the
    // shell below comes up unasked.
    ASSERT_TRUE(movePointer(m_probe.window(std::uint32_t(main)).value_or(XcbWindowProbe::Window()).geometry.center()));
    ASSERT_TRUE(xdotool({QStringLiteral("click"), QStringLiteral("1")}));
    fullScreenComesAndGoes(true);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(output.count("not sent"), 0);
    // Our shortcut's modifiers reach the window that has the keyboard, as they do any shortcut's.
    EXPECT_TRUE(keysButModifiers(below).isEmpty()) << below.pressed().join(QLatin1Char(' ')).toStdString();
}

// The window manager starts anew, as after a change of theme: the new one takes the presentation out of the old one's
// frame and puts it into a frame of its own, with the overlay hidden and again with it shown. The presentation lives on
// through it, and the commands afterwards turn its slides.
TEST_F(MRKOClickerDesktopTest, TheSlidesTurnOnAfterTheWindowManagerStartedAnew)
{
    const quint64 presentation = m_presentation.start();
    ASSERT_NE(presentation, 0u) << m_presentation.output().constData();
    // The user clicks it, which puts it in front.
    ASSERT_TRUE(movePointer(QPoint(200, 200)));
    ASSERT_TRUE(xdotool({QStringLiteral("click"), QStringLiteral("1")}));
    ASSERT_TRUE(waitFor([&] { return focusedWindow() == presentation; })) << "the click gives it the keyboard";
    ASSERT_TRUE(startConnected());
    QStringList keys;
    slideCommands("n", 0, keys);
    expectKeys(keys, presentation);
    const auto commandsArrive = [&](const char *when) {
        SCOPED_TRACE(when);
        slideCommands("nnnn", 300, keys);
        const std::string expected = keys.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(waitFor([&] { return presentedKeys().size() >= expected.size(); })) << "keys: " << presentedKeys();
        EXPECT_EQ(presentedKeys(), expected);
    };

    ASSERT_TRUE(replaceWindowManager(std::uint32_t(presentation)));
    commandsArrive("hidden");
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("super+alt+d")}));
    ASSERT_TRUE(waitFor([&] { return overlayVisible() && programHasKeyboard(); })) << "the overlay shows";
    commandsArrive("shown");

    ASSERT_TRUE(replaceWindowManager(std::uint32_t(presentation)));
    commandsArrive("shown, after a second start");
    EXPECT_TRUE(overlayVisible());
    EXPECT_EQ(output.count("not sent"), 0);
}

TEST_F(MRKOClickerDesktopTest, TurnsTheSlideWithTheOverlayHiddenShownAndInGhostMode)
{
    const quint64 presentation = startPresentation();
    ASSERT_NE(presentation, 0u);
    ASSERT_TRUE(startConnected());

    // Hidden: the presentation has the keyboard, and keeps it.
    nextSlides(2);
    expectRights(2, [&] { return focusedWindow() == presentation; });

    // Shown, with a stroke over the slide: the tool bar has the keyboard, and has it again after three quick taps.
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("super+alt+d")}));
    ASSERT_TRUE(waitFor([&] { return overlayVisible() && programHasKeyboard(); })) << "the overlay shows";
    const quint64 toolBar = focusedWindow();
    const QPoint from(600, 500);
    const QPoint to(900, 500);
    const QPoint middle = (from + to) / 2;
    ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(from.x()),
                         QString::number(from.y()), QStringLiteral("mousedown"), QStringLiteral("1"),
                         QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(to.x()),
                         QString::number(to.y()), QStringLiteral("mouseup"), QStringLiteral("1")}));
    const auto inkShows = [&] {
        return screenshotPixel(screenshot(), middle.x(), middle.y()) != screenshotPixel(before, middle.x(), middle.y());
    };
    ASSERT_TRUE(waitFor(inkShows)) << "the stroke shows";
    nextSlides(3);
    expectRights(5, [&] { return focusedWindow() == toolBar; });
    EXPECT_TRUE(overlayVisible());
    EXPECT_TRUE(inkShows()) << "the stroke stays over the slide";
    // Escape reaches the tool bar, not the presentation.
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Escape")}));
    EXPECT_TRUE(waitFor([] { return !overlayVisible(); })) << "Escape hides the overlay";

    // Ghost mode, which leaves the keyboard with the tool bar: it is there again afterwards.
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("super+alt+d")}));
    ASSERT_TRUE(waitFor([&] { return overlayVisible() && programHasKeyboard(); })) << "the overlay shows again";
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("F1")}));
    ASSERT_TRUE(waitFor([&] { return overlayInputRects(program.process.processId()) == 0 && programHasKeyboard(); }))
        << "ghost mode";
    const quint64 holder = focusedWindow();
    nextSlides(2);
    expectRights(7, [&] { return focusedWindow() == holder; });
    EXPECT_TRUE(overlayVisible());
}

} // namespace
