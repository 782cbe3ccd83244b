#include "app/PressTarget.h"

#include "platform/Keys.h"
#include "platform/fake/FakeHotKeys.h"
#include "platform/fake/FakeWindowSystem.h"
#include "tests/support/InkoraFixture.h"

#include <QApplication>
#include <QMenu>

#include <string>
#include <vector>

// Whether a press of the user's went to another program: only where it plainly did, never where one of ours had it,
// nor where the desktop's own panel or background took it.
namespace {

using platform::EventType;

constexpr quint64 kShell = 0x2c00009;
constexpr quint64 kPanel = 0x1800003;
constexpr quint32 kTime = 70000;

enum class Pointer : int { OverShell, OverOurs, OverNone, OverPanel };

struct Row
{
    const char *name;
    EventType type;
    quint16 keyCode;
    inkora::OwnInputHold hold; // as the press was read
    bool reachedUs;            // Qt got the press on a window of ours
    Pointer pointer;
    bool another;
    bool keyboardGrabbed = false; // a grab held the keyboard as the key came
};

const std::vector<Row> kRows = {
    {"KeyWithNoWindowOfOursHoldingTheKeyboard",
     EventType::KeyDown,
     platform::kKeyA,
     {},
     false,
     Pointer::OverShell,
     true},
    {"KeyWhileOurWindowHasTheFocus",
     EventType::KeyDown,
     platform::kKeyA,
     {true, false},
     false,
     Pointer::OverShell,
     false},
    {"EscapeThatClosedOurMenuBeforeItWasRead",
     EventType::KeyDown,
     platform::kKeyEscape,
     {},
     true,
     Pointer::OverShell,
     false},
    {"OurShortcutOverTheShell", EventType::KeyDown, platform::kKeyD, {}, false, Pointer::OverShell, false},
    {"ClickOnTheShell", EventType::LeftMouseDown, 0, {true, false}, false, Pointer::OverShell, true},
    {"RightClickOnTheShell", EventType::RightMouseDown, 0, {}, false, Pointer::OverShell, true},
    {"ClickOnOurWindow", EventType::LeftMouseDown, 0, {}, false, Pointer::OverOurs, false},
    {"ClickOnTheBareDesktop", EventType::LeftMouseDown, 0, {}, false, Pointer::OverNone, false},
    {"ClickOnThePanelThatDrawsOurIcon", EventType::LeftMouseDown, 0, {}, false, Pointer::OverPanel, false},
    {"ClickOverTheShellThatOurMenuGrabbed",
     EventType::LeftMouseDown,
     0,
     {true, true},
     false,
     Pointer::OverShell,
     false},
    {"ClickThatClosedOurMenuBeforeItWasRead", EventType::LeftMouseDown, 0, {}, true, Pointer::OverShell, false},
    // The desktop's menu holds the keyboard and leaves the focus on the shell.
    {"EscapeThatClosedTheDesktopsMenu",
     EventType::KeyDown,
     platform::kKeyEscape,
     {},
     false,
     Pointer::OverNone,
     false,
     true},
};

class PressTargetTest : public InkoraFixture, public testing::WithParamInterface<Row>
{
};

TEST_P(PressTargetTest, TellsWhetherThePressWentToAnotherProgram)
{
    const Row &row = GetParam();
    platform::FakeWindowSystem &windows = *fakes().windowSystem;
    ASSERT_TRUE(fakes().hotKeys->registerHotKey(platform::kKeyD, 0, 1, 1).ok);
    windows.addPanelOrDesktop(kPanel);
    windows.setPointerOverOurWindow(row.pointer == Pointer::OverOurs);
    windows.setForeignWindowUnderPointer(row.pointer == Pointer::OverShell   ? kShell
                                         : row.pointer == Pointer::OverPanel ? kPanel
                                                                             : 0);
    if (row.reachedUs)
        windows.pressReachesUs(kTime);
    platform::Event press;
    press.type = row.type;
    press.keyCode = row.keyCode;
    press.windowServerTime = kTime;
    press.keyboardGrabbed = row.keyboardGrabbed;

    EXPECT_EQ(inkora::pressWentToAnotherProgram(press, row.hold), row.another);
    if (press.type == EventType::KeyDown)
        EXPECT_EQ(windows.pressQuestions(), 0) << "a key asks the window system nothing";
}
INSTANTIATE_TEST_SUITE_P(All, PressTargetTest, testing::ValuesIn(kRows),
                         [](const auto &info) { return std::string(info.param.name); });

using WindowChosenByGrabTest = InkoraFixture;

// A grab that moved the focus (the window manager's switcher, its window list) chose the program's window in the
// frame it moved to, never a window of ours nor the desktop's own; no other event tells of a grab.
TEST_F(WindowChosenByGrabTest, IsAnotherProgramsWindowInTheFrameTheFocusMovedTo)
{
    constexpr quint64 kShellsFrame = 0x200261;
    constexpr quint64 kPanelsFrame = 0x200300;
    constexpr quint64 kOursOrNone = 0x3000001;
    struct Row
    {
        const char *what;
        EventType type;
        quint64 window;
        quint64 chosen;
    };
    const Row rows[] = {
        {"the shell", EventType::GrabMovedFocus, kShellsFrame, kShell},
        {"the panel", EventType::GrabMovedFocus, kPanelsFrame, 0},
        {"a window of ours, or none", EventType::GrabMovedFocus, kOursOrNone, 0},
        {"a key press", EventType::KeyDown, kShellsFrame, 0},
    };
    platform::FakeWindowSystem &windows = *fakes().windowSystem;
    windows.setClientIn(kShellsFrame, kShell);
    windows.setClientIn(kPanelsFrame, kPanel);
    windows.addPanelOrDesktop(kPanel);
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        platform::Event event;
        event.type = row.type;
        event.windowNumber = qint64(row.window);
        event.windowServerTime = kTime;
        EXPECT_EQ(inkora::windowChosenByGrab(event), row.chosen);
        if (row.type == EventType::GrabMovedFocus)
            EXPECT_FALSE(inkora::pressWentToAnotherProgram(event, {})) << "no press: it chose no program by itself";
    }
}

using OwnInputHoldTest = InkoraFixture;

// A menu of ours grabs the keyboard and the pointer while another program keeps the focus.
TEST_F(OwnInputHoldTest, FollowsAMenuOfOursFromItsOpeningToItsClosing)
{
    ASSERT_EQ(QApplication::activePopupWidget(), nullptr);
    const inkora::OwnInputHold before = inkora::OwnInputHold::now();
    EXPECT_FALSE(before.pointer);

    log().expectWarning(QStringLiteral("This plugin does not support grabbing the keyboard")); // offscreen
    QMenu menu;
    menu.addAction(QStringLiteral("Show Inkora"));
    menu.popup(QPoint(10, 10));
    ASSERT_EQ(QApplication::activePopupWidget(), &menu);
    const inkora::OwnInputHold open = inkora::OwnInputHold::now();
    EXPECT_TRUE(open.keyboard);
    EXPECT_TRUE(open.pointer);

    menu.close();
    EXPECT_FALSE(inkora::OwnInputHold::now().pointer);
    EXPECT_EQ(inkora::OwnInputHold::now().keyboard, before.keyboard);
}

} // namespace
