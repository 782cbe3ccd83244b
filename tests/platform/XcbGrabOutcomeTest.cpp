#include "platform/linux/XcbGrabOutcome.h"

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A grab of the keyboard is judged by the top-level window the focus lies in once the window manager has done with the
// key that ended it. The rows are the focus events each window manager's display sent, in the server's order, as the
// user pressed Alt+Tab, cancelled the switcher or opened the window menu over a shell, with another program's window
// beside it.
namespace {

constexpr xcb_window_t kRoot = 0x50d;
constexpr xcb_window_t kShell = 0x200261; // frames, the top-level windows
constexpr xcb_window_t kOther = 0x2002d1;
constexpr xcb_window_t kManagers = 0x20020b; // the window manager's own, which grabs the keyboard
constexpr xcb_window_t kSwitcher = 0x20544a; // IceWM's switcher, a top-level window made as it shows
constexpr xcb_window_t kShellsClient = 0x400001;
constexpr xcb_window_t kMenuButton = 0x2000f3; // IceWM's, on the shell's frame
constexpr xcb_window_t kLate = 0x800001c;      // given the focus as it was made, before its focus events were followed

enum class Kind { In, Out, Settle, Found };

struct Step
{
    Kind kind;
    xcb_window_t window = 0;
    std::uint8_t mode = 0;
    std::uint8_t detail = 0;
};

Step in(xcb_window_t window, std::uint8_t mode, std::uint8_t detail)
{
    return {Kind::In, window, mode, detail};
}
Step out(xcb_window_t window, std::uint8_t mode, std::uint8_t detail)
{
    return {Kind::Out, window, mode, detail};
}
// The window manager answers: what it did before has been read.
const Step kSettle{Kind::Settle};
// The server answers where the focus lies, as asked once `window` was followed.
Step found(xcb_window_t window)
{
    return {Kind::Found, window};
}

constexpr std::uint8_t kNormal = XCB_NOTIFY_MODE_NORMAL;
constexpr std::uint8_t kGrab = XCB_NOTIFY_MODE_GRAB;
constexpr std::uint8_t kUngrab = XCB_NOTIFY_MODE_UNGRAB;
constexpr std::uint8_t kWhileGrabbed = XCB_NOTIFY_MODE_WHILE_GRABBED;
constexpr std::uint8_t kAncestor = XCB_NOTIFY_DETAIL_ANCESTOR;
constexpr std::uint8_t kVirtual = XCB_NOTIFY_DETAIL_VIRTUAL;
constexpr std::uint8_t kInferior = XCB_NOTIFY_DETAIL_INFERIOR;
constexpr std::uint8_t kNonlinear = XCB_NOTIFY_DETAIL_NONLINEAR;
constexpr std::uint8_t kNonlinearVirtual = XCB_NOTIFY_DETAIL_NONLINEAR_VIRTUAL;
constexpr std::uint8_t kPointer = XCB_NOTIFY_DETAIL_POINTER;

// openbox and xfwm4 let go of the keyboard first, with the focus back where it was, and then give it to the window
// chosen; the passive grab of the key and the window manager's own grab may follow one another.
const std::vector<Step> kOpenboxSwitch = {
    out(kShell, kGrab, kVirtual),           in(kRoot, kGrab, kInferior),
    out(kShell, kGrab, kPointer),           out(kRoot, kGrab, kInferior),
    in(kManagers, kGrab, kAncestor),        out(kManagers, kUngrab, kNonlinear),
    in(kShell, kUngrab, kNonlinearVirtual), out(kShell, kNormal, kNonlinearVirtual),
    in(kOther, kNormal, kNonlinearVirtual), kSettle,
};
const std::vector<Step> kOpenboxCancel = {
    out(kShell, kGrab, kVirtual),           in(kRoot, kGrab, kInferior),
    out(kShell, kGrab, kPointer),           out(kRoot, kGrab, kInferior),
    in(kManagers, kGrab, kAncestor),        out(kManagers, kUngrab, kNonlinear),
    in(kShell, kUngrab, kNonlinearVirtual), kSettle,
};
// Answered between the passive grab and the window manager's own: nothing is judged while it holds the keyboard.
const std::vector<Step> kTwoGrabsAnsweredBetween = {
    out(kShell, kGrab, kVirtual),
    in(kRoot, kGrab, kInferior),
    out(kShell, kUngrab, kPointer),
    out(kRoot, kUngrab, kInferior),
    in(kShell, kUngrab, kVirtual),
    out(kShell, kGrab, kNonlinearVirtual),
    in(kManagers, kGrab, kNonlinear),
    kSettle,
    out(kManagers, kUngrab, kNonlinear),
    in(kShell, kUngrab, kNonlinearVirtual),
    out(kShell, kNormal, kNonlinearVirtual),
    in(kOther, kNormal, kNonlinearVirtual),
    kSettle,
};
// IceWM moves the focus while its switcher holds the keyboard, and after a cancel moves it back once it let go.
const std::vector<Step> kIceWmSwitch = {
    out(kShell, kGrab, kVirtual),
    in(kRoot, kGrab, kInferior),
    out(kRoot, kGrab, kInferior),
    out(kShell, kWhileGrabbed, kNonlinearVirtual),
    in(kOther, kWhileGrabbed, kNonlinearVirtual),
    out(kSwitcher, kUngrab, kNonlinear),
    in(kOther, kUngrab, kNonlinearVirtual),
    kSettle,
};
const std::vector<Step> kIceWmCancel = {
    out(kShell, kGrab, kVirtual),
    in(kRoot, kGrab, kInferior),
    out(kRoot, kGrab, kInferior),
    out(kShell, kWhileGrabbed, kNonlinearVirtual),
    in(kOther, kWhileGrabbed, kNonlinearVirtual),
    out(kOther, kWhileGrabbed, kNonlinearVirtual),
    in(kShell, kWhileGrabbed, kNonlinearVirtual),
    out(kShell, kWhileGrabbed, kNonlinearVirtual),
    in(kOther, kWhileGrabbed, kNonlinearVirtual),
    out(kSwitcher, kUngrab, kNonlinear),
    in(kOther, kUngrab, kNonlinearVirtual),
    out(kOther, kNormal, kNonlinearVirtual),
    in(kShell, kNormal, kNonlinearVirtual),
    kSettle,
};
// IceWM's window menu grabs the keyboard on a button of the shell's frame: its end shows only to the window with the
// focus inside it.
const std::vector<Step> kIceWmWindowMenu = {
    out(kShellsClient, kGrab, kAncestor),
    in(kShell, kGrab, kInferior),
    out(kMenuButton, kGrab, kPointer),
    out(kShell, kGrab, kInferior),
    out(kMenuButton, kUngrab, kNonlinear),
    in(kShellsClient, kUngrab, kNonlinear),
    kSettle,
};

// The focus leaves the shell for a window followed too late to see it enter, and Alt+Tab begins before the server
// answers where the focus is (openbox, from a window that took the focus as it was made).
const std::vector<Step> kSwitchFromAWindowFollowedLate = {
    out(kShell, kNormal, kNonlinearVirtual),
    in(kRoot, kGrab, kInferior),
    out(kRoot, kGrab, kInferior),
    in(kManagers, kGrab, kAncestor),
    found(kLate),
    out(kManagers, kUngrab, kNonlinear),
    in(kLate, kUngrab, kNonlinear),
    out(kLate, kNormal, kNonlinear),
    in(kShell, kNormal, kNonlinearVirtual),
    kSettle,
};
const std::vector<Step> kCancelFromAWindowFollowedLate = {
    out(kShell, kNormal, kNonlinearVirtual),
    in(kRoot, kGrab, kInferior),
    out(kRoot, kGrab, kInferior),
    in(kManagers, kGrab, kAncestor),
    found(kLate),
    out(kManagers, kUngrab, kNonlinear),
    in(kLate, kUngrab, kNonlinear),
    kSettle,
};

struct Row
{
    const char *name;
    std::vector<Step> steps;
    xcb_window_t focusBefore;
    std::vector<std::optional<xcb_window_t>> settled; // as each answer comes; none where nothing was judged
};

const std::vector<Row> kRows = {
    {"OpenboxSwitchGivesTheFocusAfterLettingGo", kOpenboxSwitch, kShell, {kOther}},
    {"OpenboxCancel", kOpenboxCancel, kShell, {0}},
    {"TwoGrabsOfOneSwitchAnsweredBetweenThem", kTwoGrabsAnsweredBetween, kShell, {std::nullopt, kOther}},
    {"IceWmSwitchMovesTheFocusWhileItHoldsTheKeyboard", kIceWmSwitch, kShell, {kOther}},
    {"IceWmCancelMovesTheFocusBackAfterLettingGo", kIceWmCancel, kShell, {0}},
    {"IceWmWindowMenuInsideTheFrame", kIceWmWindowMenu, kShell, {0}},
    // The window that had the keyboard went: the focus lies on no window (xfwm4, IceWM), and Alt+Tab chooses one.
    {"SwitchFromNoWindow", kOpenboxSwitch, 0, {kOther}},
    {"NoGrabEnded",
     {out(kShell, kNormal, kNonlinearVirtual), in(kOther, kNormal, kNonlinearVirtual), kSettle},
     kShell,
     {std::nullopt}},
    {"SwitchFromAWindowFollowedTooLateToSeeTheFocusEnter", kSwitchFromAWindowFollowedLate, kShell, {kShell}},
    {"CancelInAWindowFollowedTooLateToSeeTheFocusEnter", kCancelFromAWindowFollowedLate, kShell, {0}},
    // Where the focus went is never told: no window to name.
    {"EndsWhereNoAnswerTold",
     {out(kShell, kGrab, kNonlinearVirtual), in(kManagers, kGrab, kNonlinear), out(kManagers, kUngrab, kNonlinear),
      in(kShell, kUngrab, kNonlinearVirtual), out(kShell, kNormal, kNonlinearVirtual), kSettle},
     kShell,
     {0}},
    // Judged once: the window manager's later pick is no grab's.
    {"AFocusChangeAfterTheAnswer",
     {out(kShell, kGrab, kNonlinearVirtual), in(kManagers, kGrab, kNonlinear), out(kManagers, kUngrab, kNonlinear),
      in(kShell, kUngrab, kNonlinearVirtual), kSettle, out(kShell, kNormal, kNonlinearVirtual),
      in(kOther, kNormal, kNonlinearVirtual), kSettle},
     kShell,
     {0, std::nullopt}},
    // Closed from the window menu: the focus goes back to the root window, and the window manager picks another after.
    {"TheWindowWithTheFocusGoesBeforeTheAnswer",
     {out(kManagers, kGrab, kNonlinear), out(kManagers, kUngrab, kNonlinear), in(kShell, kUngrab, kNonlinearVirtual),
      out(kShell, kNormal, kNonlinearVirtual), in(kRoot, kNormal, XCB_NOTIFY_DETAIL_POINTER_ROOT), kSettle},
     kShell,
     {0}},
};

class XcbGrabOutcomeTest : public testing::TestWithParam<Row>
{
};

TEST_P(XcbGrabOutcomeTest, JudgesAGrabByTheFocusOnceTheWindowManagerIsDone)
{
    const Row &row = GetParam();
    platform::XcbGrabOutcome outcome(kRoot);
    for (const xcb_window_t top : {kShell, kOther, kManagers, kSwitcher, kLate})
        outcome.addTopLevel(top);
    outcome.setFocusTopLevel(row.focusBefore);

    std::vector<std::optional<xcb_window_t>> settled;
    for (const Step &step : row.steps) {
        if (step.kind == Kind::Settle) {
            settled.push_back(outcome.settled());
            continue;
        }
        if (step.kind == Kind::Found) {
            outcome.focusFound(step.window);
            continue;
        }
        xcb_focus_in_event_t event{};
        event.response_type = step.kind == Kind::In ? XCB_FOCUS_IN : XCB_FOCUS_OUT;
        event.event = step.window;
        event.mode = step.mode;
        event.detail = step.detail;
        const bool grabbedBefore = outcome.grabbed();
        const bool ended = outcome.read(event);
        EXPECT_EQ(outcome.grabbed(), step.mode == kGrab || step.mode == kWhileGrabbed);
        EXPECT_EQ(ended, grabbedBefore && !outcome.grabbed()) << "a grab ends as the first event without it comes";
    }
    EXPECT_EQ(settled, row.settled);
}
INSTANTIATE_TEST_SUITE_P(All, XcbGrabOutcomeTest, testing::ValuesIn(kRows),
                         [](const auto &info) { return std::string(info.param.name); });

/// Reads a focus event of the focus moving between top-level windows.
bool readFocus(platform::XcbGrabOutcome &outcome, bool focusIn, xcb_window_t window, std::uint8_t mode)
{
    xcb_focus_in_event_t event{};
    event.response_type = focusIn ? XCB_FOCUS_IN : XCB_FOCUS_OUT;
    event.event = window;
    event.mode = mode;
    event.detail = kNonlinearVirtual;
    return outcome.read(event);
}

// A window made after the watch began counts as the focus enters it.
TEST(XcbGrabOutcomeTopLevelsTest, AWindowMadeLaterCountsOnceItIsTold)
{
    constexpr xcb_window_t kNew = 0x2200001;
    platform::XcbGrabOutcome outcome(kRoot);
    outcome.addTopLevel(kShell);
    outcome.setFocusTopLevel(kShell);
    const auto read = [&](bool focusIn, xcb_window_t window, std::uint8_t mode) {
        return readFocus(outcome, focusIn, window, mode);
    };

    (void)read(false, kShell, kGrab);
    (void)read(true, kNew, kWhileGrabbed);
    EXPECT_TRUE(read(false, kManagers, kUngrab));
    EXPECT_EQ(outcome.settled(), 0u) << "not told of it yet: no top-level window";
    EXPECT_EQ(outcome.settled(), std::nullopt) << "judged once";

    outcome.addTopLevel(kNew);
    (void)read(false, kShell, kGrab);
    (void)read(true, kNew, kWhileGrabbed);
    EXPECT_TRUE(read(false, kManagers, kUngrab));
    EXPECT_EQ(outcome.settled(), kNew);
}

// A grab of the caller's own (a shortcut that shows its window and gives it the focus) and another program's that
// begins before the first is judged: forgotten, the first leaves the second to be judged from where the focus was as it
// began; not forgotten, the two are one, from where the focus was before both.
TEST(XcbGrabOutcomeTopLevelsTest, AnEndForgottenLeavesTheNextGrabJudgedOnItsOwn)
{
    for (const bool forget : {false, true}) {
        SCOPED_TRACE(forget ? "forgotten" : "kept");
        platform::XcbGrabOutcome outcome(kRoot);
        for (const xcb_window_t top : {kShell, kOther, kManagers})
            outcome.addTopLevel(top);
        outcome.setFocusTopLevel(kShell);
        const auto read = [&](bool focusIn, xcb_window_t window, std::uint8_t mode) {
            return readFocus(outcome, focusIn, window, mode);
        };

        (void)read(false, kShell, kGrab);
        EXPECT_TRUE(read(true, kShell, kUngrab));
        (void)read(true, kOther, kNormal); // the caller's window takes the focus
        EXPECT_TRUE(outcome.endUnjudged());
        if (forget)
            outcome.forgetEnd();
        EXPECT_EQ(outcome.endUnjudged(), !forget);
        (void)read(false, kOther, kGrab);
        EXPECT_TRUE(read(true, kShell, kUngrab)); // the switcher brings the window that had the focus before
        EXPECT_EQ(outcome.settled(), forget ? kShell : 0u);
    }
}

} // namespace
