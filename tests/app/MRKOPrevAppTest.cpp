#include "app/MRKOPrevApp.h"

#include "platform/Keys.h"
#include "platform/Services.h"
#include "platform/SyntheticInput.h"
#include "platform/fake/FakeHotKeys.h"
#include "platform/fake/FakeRawInput.h"
#include "platform/fake/FakeSyntheticInput.h"
#include "platform/fake/FakeWindowSystem.h"
#include "tests/support/InkoraFixture.h"

#include <QCoreApplication>
#include <QTest>
#include <QWidget>

// The program the phone's slide keys go to: the last other one in front, never ours, and never the window that the
// window manager picks by itself when the one the user worked in goes; a window of the same program takes over at once.
namespace {

using platform::EventType;
using platform::FrontmostWindow;

constexpr quint64 kSlides = 0x2a00007; // other programs' windows, as the window system names them
constexpr quint64 kShell = 0x2c00009;
constexpr quint64 kNotes = 0x2e0000b;
const QString kSlidesId = QStringLiteral("org.example.Slides");
const FrontmostWindow kShellWindow{QStringLiteral("org.example.Shell"), 77, kShell};
const FrontmostWindow kNotesWindow{QStringLiteral("org.example.Notes"), 88, kNotes};

class MRKOPrevAppTest : public InkoraFixture
{
protected:
    // The user's presses go to another program unless a row says otherwise: no window of ours has the keyboard, and
    // the shell lies under the pointer.
    void SetUp() override
    {
        InkoraFixture::SetUp();
        windows().setForeignWindowUnderPointer(kShell);
    }

    platform::FakeWindowSystem &windows() { return *fakes().windowSystem; }
    platform::FakeRawInput &input() { return *fakes().rawInput; }

    /// The presentation in front and recorded; then its window goes after the presses up to the window system's time
    /// `kWent`, and the window manager, however late, makes the shell the active window.
    const MRKOPrevApp &presentationGoesAndTheShellComesUp(double late)
    {
        const MRKOPrevApp &prev = MRKOPrevApp::sharedPrevApp();
        windows().windowComesBack(kSlides); // a row's before
        windows().changeActiveWindow(kSlidesId, 4242, kSlides);
        EXPECT_EQ(prev.windowID(), kSlides);
        input().postPress(EventType::LeftMouseDown, kWent - 300); // the user's click that put it in front
        windows().windowGoes(kSlides, true, kWent);
        advance(late);
        windows().changeActiveWindow(kShellWindow);
        drainMainQueue();
        return prev;
    }

    static constexpr quint32 kWent = 50000; // the window system's time (ms) as the presentation went
};

TEST_F(MRKOPrevAppTest, FollowsAnotherProgramInFrontButNeverOursNorNone)
{
    const MRKOPrevApp &prev = MRKOPrevApp::sharedPrevApp();
    windows().changeActiveWindow(kSlidesId, 4242, kSlides);
    windows().changeActiveWindow(QStringLiteral("com.Inkora.Inkora"), QCoreApplication::applicationPid(), 0x3000001);
    windows().changeActiveWindow(QString(), 0, 0);

    EXPECT_EQ(prev.windowID(), kSlides);
    EXPECT_EQ(prev.processID(), 4242);
    EXPECT_EQ(prev.appIdentifier(), kSlidesId);

    // While the presentation is on screen, whatever the user puts in front next is followed.
    windows().changeActiveWindow(kNotesWindow);
    EXPECT_EQ(prev.windowID(), kNotes);
}

// However long the window manager takes, its pick of the next window is nobody's choice: the keys go nowhere (to the
// window gone) until the user presses a key or a button, and then to the window in front.
TEST_F(MRKOPrevAppTest, AnotherProgramTakesOverAfterTheWindowWentOnlyOnceTheUserPresses)
{
    struct Row
    {
        const char *what;
        EventType type;
        quint32 time; // the window system's, of the press
        bool userActed;
    };
    const Row rows[] = {
        {"a key made after the going", EventType::KeyDown, kWent + 700, true},
        {"a right click made after the going", EventType::RightMouseDown, kWent + 700, true},
        {"a key made before the going, read late", EventType::KeyDown, kWent - 20, false},
        {"a key made as the window went, in the same millisecond", EventType::KeyDown, kWent, false},
    };
    for (const double late : {0.0, 0.4, 3.0}) {
        for (const Row &row : rows) {
            SCOPED_TRACE(testing::Message() << row.what << ", the window manager " << late << " s late");
            MRKOPrevApp::resetShared();
            const MRKOPrevApp &prev = presentationGoesAndTheShellComesUp(late);
            EXPECT_EQ(prev.windowID(), kSlides) << "the window manager's pick";

            input().postPress(row.type, row.time, platform::kKeyA);
            drainMainQueue();
            EXPECT_EQ(prev.windowID(), row.userActed ? kShell : kSlides);
            EXPECT_EQ(prev.processID(), row.userActed ? 77 : 4242);
        }
    }
}

TEST_F(MRKOPrevAppTest, TheSlideKeysInkoraTypesAreNoActOfTheUsers)
{
    const MRKOPrevApp &prev = presentationGoesAndTheShellComesUp(1.5);
    // "next" from the phone: its key goes to the presentation's window, and comes back as raw input.
    ASSERT_TRUE(platform::services().syntheticInput->postKeystroke(platform::kKeyRightArrow, prev.processID(),
                                                                   prev.windowID()));
    input().postPress(EventType::KeyDown, kWent + 100, platform::kKeyRightArrow, true);
    advance(2.0);
    windows().changeActiveWindow(kShellWindow); // the keyboard back to where it was
    drainMainQueue();
    EXPECT_EQ(prev.windowID(), kSlides);

    // The user's own Right arrow, a moment later, is.
    input().postPress(EventType::KeyDown, kWent + 900, platform::kKeyRightArrow);
    drainMainQueue();
    EXPECT_EQ(prev.windowID(), kShell);
}

// A dialog of the presentation's program ("Open...", "Save changes?") took the keyboard and closes: the window manager
// gives the keyboard back to the main window, which takes the keys over at once, also without a press of the user's.
TEST_F(MRKOPrevAppTest, TheMainWindowTakesOverFromItsProgramsDialogThatWent)
{
    constexpr quint64 kDialog = 0x2a00042;
    constexpr quint64 kLeader = 0x2a00001; // a window of the program that is never shown
    struct Row
    {
        const char *what;
        FrontmostWindow main;
        FrontmostWindow dialog;
    };
    const Row rows[] = {
        {"one process", {kSlidesId, 4242, kSlides}, {kSlidesId, 4242, kDialog}},
        {"one client leader", {kSlidesId, 0, kSlides, kLeader}, {kSlidesId, 0, kDialog, kLeader}},
        {"a dialog of the main window", {QString(), 0, kSlides}, {QString(), 0, kDialog, 0, kSlides}},
        {"the main window leads the dialog", {QString(), 0, kSlides}, {QString(), 0, kDialog, kSlides}},
    };
    for (const double late : {0.2, 3.0}) {
        for (const Row &row : rows) {
            SCOPED_TRACE(testing::Message() << row.what << ", the window manager " << late << " s late");
            MRKOPrevApp::resetShared();
            const MRKOPrevApp &prev = MRKOPrevApp::sharedPrevApp();
            windows().changeActiveWindow(row.main);
            windows().changeActiveWindow(row.dialog);
            ASSERT_EQ(prev.windowID(), kDialog);

            windows().windowGoes(kDialog, true, kWent);
            advance(late);
            windows().changeActiveWindow(row.main);
            drainMainQueue();
            EXPECT_EQ(prev.windowID(), kSlides);
            windows().windowComesBack(kDialog); // the next row's
        }
    }
}

// The dialog closes and nobody chooses another window: the window manager makes another program's window active, or
// none, or the keyboard stays with our overlay. The main window takes the keys back all the same, and keeps them when
// the other program's window comes up again unasked (as the keyboard comes back to it after each key), until the user
// clicks there.
TEST_F(MRKOPrevAppTest, TheMainWindowTakesTheKeysBackWhenItsDialogClosesAndNobodyChoosesAnother)
{
    constexpr quint64 kDialog = 0x2a00042;
    const FrontmostWindow ours{QStringLiteral("com.Inkora.Inkora"), QCoreApplication::applicationPid(), 0x3000001};
    struct Row
    {
        const char *what;
        FrontmostWindow active; // after the dialog went
    };
    const Row rows[] = {{"another program's", kShellWindow}, {"none", {}}, {"ours", ours}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        MRKOPrevApp::resetShared();
        windows().windowComesBack(kDialog); // a row's before
        const MRKOPrevApp &prev = MRKOPrevApp::sharedPrevApp();
        windows().changeActiveWindow(kSlidesId, 4242, kSlides);
        windows().changeActiveWindow({kSlidesId, 4242, kDialog, 0, kSlides});
        ASSERT_EQ(prev.windowID(), kDialog);

        windows().windowGoes(kDialog, true, kWent);
        windows().changeActiveWindow(row.active);
        drainMainQueue();
        EXPECT_EQ(prev.windowID(), kSlides);
        windows().changeActiveWindow(kShellWindow);
        drainMainQueue();
        EXPECT_EQ(prev.windowID(), kSlides) << "unasked";

        input().postPress(EventType::LeftMouseDown, kWent + 2000);
        drainMainQueue();
        EXPECT_EQ(prev.windowID(), kShell) << "the user's click";
    }
}

// The user closes the presentation and clicks another one: the click, made after the going, chooses it, in whatever
// order its raw event, the window manager's change and the window's going are heard.
TEST_F(MRKOPrevAppTest, ANewPresentationClickedRightAfterTheOldOneWentTakesOver)
{
    constexpr quint64 kNew = 0x3400005;
    const FrontmostWindow newPresentation{QStringLiteral("org.example.Viewer"), 99, kNew};
    struct Row
    {
        const char *what;
        const char *order; // g: the going is heard; c: the click; a: the window manager activates the new one
    };
    const Row rows[] = {
        {"as made", "gca"},
        {"the click first", "cga"},
        {"the window manager's change first", "acg"},
        {"the going last", "cag"},
        {"the click while the window gone is still named active", "gcna"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        MRKOPrevApp::resetShared();
        const MRKOPrevApp &prev = MRKOPrevApp::sharedPrevApp();
        windows().windowComesBack(kSlides); // a row's before
        windows().changeActiveWindow(kShellWindow);
        windows().changeActiveWindow(kSlidesId, 4242, kSlides);
        windows().windowGoes(kSlides, false, kWent);
        windows().setServerTime(kWent + 100); // a watch begun from now on
        for (const char *step = row.order; *step; ++step) {
            if (*step == 'g')
                windows().tellWindowGone(kSlides);
            else if (*step == 'c')
                input().postPress(EventType::LeftMouseDown, kWent + 40);
            else if (*step == 'n')
                windows().changeActiveWindow(kSlidesId, 4242, kSlides); // as it was, heard again
            else
                windows().changeActiveWindow(newPresentation);
            drainMainQueue();
        }
        EXPECT_EQ(prev.windowID(), kNew);
        EXPECT_EQ(prev.appIdentifier(), QStringLiteral("org.example.Viewer"));
    }
}

// The phone's key comes right after the user clicked the new presentation, before the click was read, or before what
// it frees was weighed: the click, which the window system made first, chooses the presentation before the key goes.
TEST_F(MRKOPrevAppTest, AClickMadeBeforeTheKeyChoosesTheNewPresentationWhateverIsReadFirst)
{
    constexpr quint64 kNew = 0x3400005;
    for (const bool read : {false, true}) {
        SCOPED_TRACE(read ? "read, not yet weighed" : "not yet read");
        MRKOPrevApp::resetShared();
        windows().windowComesBack(kSlides); // a row's before
        MRKOPrevApp &prev = MRKOPrevApp::sharedPrevApp();
        windows().changeActiveWindow(kSlidesId, 4242, kSlides);
        windows().windowGoes(kSlides, true, kWent);
        windows().changeActiveWindow(QStringLiteral("org.example.Viewer"), 99, kNew);
        drainMainQueue();
        ASSERT_EQ(prev.windowID(), kSlides);

        if (read)
            input().postPress(EventType::LeftMouseDown, kWent + 40);
        else
            input().makePress(EventType::LeftMouseDown, kWent + 40);
        prev.updatePrevApp(); // as the key is about to go
        EXPECT_EQ(prev.windowID(), kNew);
        EXPECT_FALSE(prev.windowWent());
    }
}

// Presses that went to this program choose no other: a stroke or a click on the overlay, its tool bar or tray icon, a
// key typed into the tool bar, and our shortcut pressed while the program below has the keyboard. The keys go nowhere
// until the user presses in another program.
TEST_F(MRKOPrevAppTest, APressOnInkoraIsNoChoiceOfTheWindowBelow)
{
    platform::FakeHotKeys &hotKeys = *fakes().hotKeys;
    ASSERT_TRUE(hotKeys.registerHotKey(platform::kKeyD, 0x1000 | 0x800, 1, 1).ok); // Super+Alt+D
    struct Row
    {
        const char *what;
        EventType type;
        quint16 keyCode;
        quint64 flags;
        bool reachesUs; // a window of ours got the press: by the focus, under the pointer or by a grab
        quint64 underPointer;
        bool chooses;
    };
    const quint64 superAlt = platform::kControlFlag | platform::kOptionFlag;
    const Row rows[] = {
        {"a stroke on the overlay", EventType::LeftMouseDown, 0, 0, true, 0, false},
        {"a right click on the overlay", EventType::RightMouseDown, 0, 0, true, 0, false},
        {"a key in the tool bar", EventType::KeyDown, platform::kKeyA, 0, true, kShell, false},
        {"our shortcut over the shell", EventType::KeyDown, platform::kKeyD, superAlt, false, kShell, false},
        {"a key with nobody holding the keyboard that no grab took", EventType::KeyDown, platform::kKeyA, 0, false, 0,
         true},
        {"a click on the shell", EventType::LeftMouseDown, 0, 0, false, kShell, true},
        {"a key in the shell", EventType::KeyDown, platform::kKeyD, 0, false, 0, true},
    };
    quint32 time = kWent + 500;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        MRKOPrevApp::resetShared();
        const MRKOPrevApp &prev = presentationGoesAndTheShellComesUp(0.5);
        windows().setForeignWindowUnderPointer(row.underPointer);
        platform::Event press;
        press.type = row.type;
        press.keyCode = row.keyCode;
        press.modifierFlags = row.flags;
        press.windowServerTime = ++time;
        press.fromSyntheticDevice = false;
        if (row.reachesUs)
            windows().pressReachesUs(press.windowServerTime);
        input().post(press);
        drainMainQueue();
        EXPECT_EQ(prev.windowID(), row.chooses ? kShell : kSlides);
        EXPECT_EQ(prev.windowWent(), !row.chooses);
    }
}

// Another program's grab of the keyboard (the window manager's switcher, its window menu) is weighed by how it ends,
// never by its keys: one that moved the focus to another program's window after the going chose that window, whoever
// had the keyboard before, the overlay too, and the window takes over once the window manager names it, which it may
// do after naming the one before again. One that ended where it began chose nothing.
TEST_F(MRKOPrevAppTest, AGrabOfTheKeyboardChoosesTheWindowItMovedTheFocusTo)
{
    constexpr quint64 kNotesFrame = 0x200300;
    struct Row
    {
        const char *what;
        quint16 key;   // the key the grab took
        bool oursHeld; // the overlay held the keyboard
        quint64 movedTo;
        quint32 movedAt; // the window system's time of the input before the grab's end
        quint64 expected;
    };
    const Row rows[] = {
        {"Alt+Tab to the notes", platform::kKeyTab, false, kNotesFrame, kWent + 600, kNotes},
        {"Alt+Tab to the notes from the overlay", platform::kKeyTab, true, kNotesFrame, kWent + 600, kNotes},
        {"the switcher cancelled", platform::kKeyTab, false, 0, 0, kSlides},
        {"the window menu opened by Alt+Space and closed", platform::kKeySpace, false, 0, 0, kSlides},
        {"Alt+Tab to the notes before the going, read late", platform::kKeyTab, false, kNotesFrame, kWent - 40,
         kSlides},
    };
    windows().setClientIn(kNotesFrame, kNotes);
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        MRKOPrevApp::resetShared();
        windows().setForeignWindowUnderPointer(kShell);
        const MRKOPrevApp &prev = presentationGoesAndTheShellComesUp(0.5);
        QWidget overlay;
        if (row.oursHeld) {
            overlay.show();
            overlay.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&overlay));
        }
        platform::Event key;
        key.type = EventType::KeyDown;
        key.keyCode = row.key;
        key.modifierFlags = platform::kOptionFlag;
        key.windowServerTime = kWent + 500;
        key.fromSyntheticDevice = false;
        key.keyboardGrabbed = true;
        input().post(key);
        if (row.movedTo) {
            platform::Event moved;
            moved.type = EventType::GrabMovedFocus;
            moved.windowNumber = qint64(row.movedTo);
            moved.windowServerTime = row.movedAt;
            input().post(moved);
        }
        windows().changeActiveWindow(kShellWindow); // named again before the window chosen
        drainMainQueue();
        EXPECT_EQ(prev.windowID(), kSlides);

        windows().changeActiveWindow(kNotesWindow); // unasked where nothing chose it
        drainMainQueue();
        EXPECT_EQ(prev.windowID(), row.expected);
        EXPECT_EQ(prev.windowWent(), row.expected == kSlides);
    }
}

// A program that names its process only after its window shows: its window was first seen nameless. Leaving full
// screen for a new window of its own, the new one takes over at once, as its program is read again when weighed.
TEST_F(MRKOPrevAppTest, AProgramThatNamesItsProcessLateKeepsTheKeysInItsNewWindow)
{
    constexpr quint64 kFull = 0x2a00050;
    constexpr quint64 kBack = 0x2a00090;
    const MRKOPrevApp &prev = MRKOPrevApp::sharedPrevApp();
    windows().changeActiveWindow(kShellWindow);
    windows().changeActiveWindow(QString(), 0, kSlides); // nameless as it first shows
    ASSERT_EQ(prev.windowID(), kSlides);
    windows().setProgramOf({QString(), 4242, kSlides}); // named now

    windows().windowGoes(kSlides, true, kWent); // hidden as the full-screen window comes
    windows().changeActiveWindow(QString(), 4242, kFull);
    drainMainQueue();
    EXPECT_EQ(prev.windowID(), kFull);
    EXPECT_EQ(prev.processID(), 4242);

    windows().windowGoes(kFull, true, kWent + 3000);
    windows().changeActiveWindow(QString(), 0, kBack); // nameless at first again
    drainMainQueue();
    EXPECT_EQ(prev.windowID(), kFull) << "nothing yet tells it is of the same program";
    windows().setProgramOf({QString(), 4242, kBack});
    windows().setFrontmost(QString(), 4242, kBack);
    MRKOPrevApp::sharedPrevApp().updatePrevApp(); // as a key is about to go
    EXPECT_EQ(prev.windowID(), kBack);
    EXPECT_EQ(prev.processID(), 4242);
}

// A program that names itself late opens a full-screen window of its own, nameless at first too, and closes it: the
// main window takes the keys back, whatever the window manager makes active, for both told their program while they
// lived; a window hidden before it named itself hands them on once it does. Not where the full-screen window named
// another program, nor where the main window was destroyed and its id is another window's now.
TEST_F(MRKOPrevAppTest, AFullScreenWindowNamedLateGivesTheKeysBackToItsMainWindow)
{
    constexpr quint64 kFull = 0x2a00050;
    constexpr quint64 kLeader = 0x2a00001; // a window of the program that is never shown
    const FrontmostWindow main{QStringLiteral("LateNamed"), 4242, kSlides, kLeader};
    const FrontmostWindow ours{QStringLiteral("com.Inkora.Inkora"), QCoreApplication::applicationPid(), 0x3000001};
    struct Row
    {
        const char *what;
        bool mainNamedLate;       // only once the full-screen window took over
        qint64 fullProcess;       // as the full-screen window names it
        bool fullNamedAfterGoing; // hidden, not destroyed, before it named itself
        bool mainDestroyed;
        FrontmostWindow active; // once the full-screen window went
        bool back;
    };
    const Row rows[] = {
        {"the main window comes up", false, 4242, false, false, main, true},
        {"ours comes up", false, 4242, false, false, ours, true},
        {"none comes up", false, 4242, false, false, {}, true},
        {"the shell comes up", false, 4242, false, false, kShellWindow, true},
        {"the main window named late too", true, 4242, false, false, ours, true},
        {"the full-screen window hidden before it named itself", false, 4242, true, false, main, true},
        {"the full-screen window another program's", false, 99, false, false, main, false},
        {"the main window destroyed", false, 4242, false, true, ours, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        MRKOPrevApp::resetShared();
        windows().windowComesBack(kFull); // a row's before
        const MRKOPrevApp &prev = MRKOPrevApp::sharedPrevApp();
        windows().changeActiveWindow(QString(), 0, kSlides); // nameless as it first shows
        if (!row.mainNamedLate)
            windows().setProgramOf(main);
        windows().changeActiveWindow(QString(), 0, kFull);
        ASSERT_EQ(prev.windowID(), kFull);
        if (row.mainNamedLate)
            windows().setProgramOf(main);
        const FrontmostWindow full{QStringLiteral("LateNamed"), row.fullProcess, kFull,
                                   row.fullProcess == 4242 ? kLeader : 0};
        if (!row.fullNamedAfterGoing) {
            windows().setProgramOf(full);
            EXPECT_EQ(prev.processID(), row.fullProcess) << "named while it is in front";
        }

        windows().windowGoes(kFull, true, kWent);
        if (!row.fullNamedAfterGoing)
            windows().tellWindowDestroyed(kFull);
        if (row.mainDestroyed)
            windows().tellWindowDestroyed(kSlides); // on screen still, as another window of that id is
        windows().changeActiveWindow(row.active);
        drainMainQueue();
        if (row.fullNamedAfterGoing) {
            EXPECT_EQ(prev.windowID(), kFull) << "nothing yet tells the two are of one program";
            windows().setProgramOf(full);
            drainMainQueue();
        }
        EXPECT_EQ(prev.windowID(), row.back ? kSlides : kFull);
        EXPECT_EQ(prev.windowWent(), !row.back);
    }
}

// The window manager makes the main window active before the going of the full-screen window is heard: the going,
// which came first, counts first, and the shell that comes up unasked afterwards takes nothing over.
TEST_F(MRKOPrevAppTest, TheMainWindowThatComesUpBeforeTheGoingIsHeardHoldsTheKeysAsAfterIt)
{
    constexpr quint64 kFull = 0x2a00050;
    const MRKOPrevApp &prev = MRKOPrevApp::sharedPrevApp();
    windows().changeActiveWindow(kSlidesId, 4242, kSlides);
    windows().changeActiveWindow(kSlidesId, 4242, kFull);
    ASSERT_EQ(prev.windowID(), kFull);

    windows().windowGoes(kFull, false, kWent);
    windows().changeActiveWindow(kSlidesId, 4242, kSlides);
    drainMainQueue();
    EXPECT_EQ(prev.windowID(), kSlides);
    windows().changeActiveWindow(kShellWindow);
    drainMainQueue();
    EXPECT_EQ(prev.windowID(), kSlides) << "unasked";
}

// A window manager that starts anew (`--replace`, as after a change of theme) takes every window out of its frame,
// which unmaps it, and puts it into a new one. The presentation, not destroyed, has the keys again once it is on
// screen, whatever the new window manager names active, and its going afterwards is heard as before. A window destroyed
// meanwhile whose id another window took is not the presentation back.
TEST_F(MRKOPrevAppTest, ThePresentationKeepsTheKeysThroughARestartOfTheWindowManager)
{
    const FrontmostWindow nameless{QString(), 0, kSlides}; // a program that names itself by nothing (xev)
    const struct
    {
        const char *what;
        FrontmostWindow front; // as the new window manager names it
    } rows[] = {
        {"the presentation", nameless},
        {"our overlay", {QStringLiteral("com.Inkora.Inkora"), QCoreApplication::applicationPid(), 0x3000001}},
        {"none", {}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        MRKOPrevApp::resetShared();
        windows().windowComesBack(kSlides); // a row's before
        MRKOPrevApp &prev = MRKOPrevApp::sharedPrevApp();
        windows().changeActiveWindow(nameless);
        ASSERT_EQ(prev.windowID(), kSlides);

        windows().windowGoes(kSlides, true, kWent); // out of the old frame
        windows().changeActiveWindow(FrontmostWindow());
        drainMainQueue();
        EXPECT_TRUE(prev.windowWent()) << "off screen meanwhile";
        windows().windowComesBack(kSlides); // in its new frame
        windows().changeActiveWindow(row.front);
        drainMainQueue();
        prev.updatePrevApp(); // as "next" comes
        EXPECT_EQ(prev.windowID(), kSlides);
        EXPECT_FALSE(prev.windowWent());

        // Closed later: the shell that comes up unasked takes nothing over.
        windows().windowGoes(kSlides, true, kWent + 5000);
        windows().changeActiveWindow(kShellWindow);
        drainMainQueue();
        EXPECT_EQ(prev.windowID(), kSlides);
        EXPECT_TRUE(prev.windowWent());
    }

    windows().tellWindowDestroyed(kSlides);
    windows().windowComesBack(kSlides);
    const FrontmostWindow stranger{QStringLiteral("org.example.Stranger"), 99, kSlides};
    windows().changeActiveWindow(stranger);
    drainMainQueue();
    MRKOPrevApp::sharedPrevApp().updatePrevApp();
    EXPECT_TRUE(MRKOPrevApp::sharedPrevApp().windowWent());
    EXPECT_EQ(MRKOPrevApp::sharedPrevApp().processID(), 0);
}

// The presentation's dialog closed and its main window has the keys back; the user clicks the shell just as the window
// manager starts anew. The click, made while the main window was out of its frame, chooses the shell: once the main
// window is back, the shell that the window manager names active takes the keys.
TEST_F(MRKOPrevAppTest, AClickOnAnotherProgramDuringARestartOfTheWindowManagerChoosesIt)
{
    constexpr quint64 kDialog = 0x2a00042;
    const MRKOPrevApp &prev = MRKOPrevApp::sharedPrevApp();
    windows().changeActiveWindow(kSlidesId, 4242, kSlides);
    windows().changeActiveWindow({kSlidesId, 4242, kDialog, 0, kSlides});
    windows().windowGoes(kDialog, true, kWent);
    windows().changeActiveWindow(kSlidesId, 4242, kSlides);
    drainMainQueue();
    ASSERT_EQ(prev.windowID(), kSlides);

    windows().windowGoes(kSlides, true, kWent + 5000); // out of the old frame
    windows().changeActiveWindow(FrontmostWindow());
    input().postPress(EventType::LeftMouseDown, kWent + 5100); // on the shell
    drainMainQueue();
    windows().windowComesBack(kSlides); // in its new frame
    windows().changeActiveWindow(kShellWindow);
    drainMainQueue();
    EXPECT_EQ(prev.windowID(), kShell);
    EXPECT_FALSE(prev.windowWent());
}

// Where the window cannot be watched for its going (no second connection to the display), the window found gone holds
// the keys from then on, until the user's next press in another program.
TEST_F(MRKOPrevAppTest, WithoutAWatchTheUsersNextPressAfterTheWindowIsSeenGoneFreesTheKeys)
{
    windows().setWindowGoneWatchable(false);
    const MRKOPrevApp &prev = MRKOPrevApp::sharedPrevApp();
    windows().changeActiveWindow(kSlidesId, 4242, kSlides);
    input().postPress(EventType::KeyDown, kWent - 100, platform::kKeyA); // before the going: forgotten
    windows().windowGoes(kSlides, false, kWent);
    windows().changeActiveWindow(kShellWindow);
    drainMainQueue();
    EXPECT_EQ(prev.windowID(), kSlides);
    EXPECT_TRUE(prev.windowWent());

    input().postPress(EventType::LeftMouseDown, kWent + 900);
    drainMainQueue();
    EXPECT_EQ(prev.windowID(), kShell);
    EXPECT_FALSE(prev.windowWent());
}

} // namespace
