/*
 * Builds XInput2 motion events word by word, laid out as xcb holds them, and checks that
 * XInputDragMotion::readOf reads them. Each row checks the position, the held buttons, whether the
 * valuator mask names only the two position axes, and the event's device, window, time and
 * modifier fields. A last test checks that an event of another type, or one that is no generic
 * event at all, yields nothing.
 */
#include "platform/linux/XInputDragMotion.h"

#include <gtest/gtest.h>
#include <xcb/xinput.h>

#include <cstring>
#include <vector>

using platform::XInputDragMotion;

namespace {

/// An XInput2 motion event as xcb holds it: the event, then its button mask and its valuator mask.
std::vector<quint32> motionEvent(double x, double y, const std::vector<quint32> &buttons,
                                 const std::vector<quint32> &valuators)
{
    xcb_input_motion_event_t event{};
    event.response_type = XCB_GE_GENERIC;
    event.event_type = XCB_INPUT_MOTION;
    event.deviceid = 2;
    event.sourceid = 4;
    event.event = 0x400001;
    event.time = 1234;
    // Positions are 16.16 fixed point. For example, 10.75 * 65536 = 704512, whose high half is 10
    // and whose low half is 49152, three quarters of 65536.
    event.event_x = xcb_input_fp1616_t(x * 0x10000);
    event.event_y = xcb_input_fp1616_t(y * 0x10000);
    event.mods.effective = 0x11;
    event.buttons_len = quint16(buttons.size());
    event.valuators_len = quint16(valuators.size());
    // The button mask words follow the fixed-size event, and the valuator mask words follow those.
    // Four extra zero words come after both.
    std::vector<quint32> words(sizeof(event) / 4 + buttons.size() + valuators.size() + 4, 0);
    std::memcpy(words.data(), &event, sizeof(event));
    std::copy(buttons.begin(), buttons.end(), words.begin() + sizeof(event) / 4);
    std::copy(valuators.begin(), valuators.end(), words.begin() + sizeof(event) / 4 + buttons.size());
    return words;
}

} // namespace

TEST(XInputDragMotionTest, ReadsAMotionAsQtDoes)
{
    struct Row
    {
        const char *name;
        double x, y;
        std::vector<quint32> buttons;
        std::vector<quint32> valuators;
        QPointF position; // Qt truncates towards zero
        Qt::MouseButtons held;
        bool onlyPosition;
    };
    // Button masks use X button numbers as bits: bit 1 is left, bit 2 middle and bit 3 right.
    // Valuator mask 0x3 names axes 0 and 1 and 0x1 names only axis 0, both giving onlyPosition
    // true. Mask 0x7 adds axis 2, and a second word of 0x1 names axis 32, so both of those give
    // false. Positions -0.5 and 3.99 truncate to 0 and 3.
    const std::vector<Row> rows = {
        {"LeftHeld", 10.75, 20.25, {1u << 1}, {0x3}, {10, 20}, Qt::LeftButton, true},
        {"RightAndMiddleHeldLeftOfTheWindow",
         -0.5,
         3.99,
         {(1u << 3) | (1u << 2)},
         {0x1},
         {0, 3},
         Qt::RightButton | Qt::MiddleButton,
         true},
        {"NoButtonsWordScrolling", 5, 6, {}, {0x7}, {5, 6}, Qt::NoButton, false},
        {"AxisInTheSecondWord", 7, 8, {1u << 1}, {0x3, 0x1}, {7, 8}, Qt::LeftButton, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const std::vector<quint32> event = motionEvent(row.x, row.y, row.buttons, row.valuators);

        const auto read = XInputDragMotion::readOf(event.data());

        ASSERT_TRUE(read);
        EXPECT_EQ(read->position, row.position);
        EXPECT_EQ(read->buttons, row.held);
        EXPECT_EQ(read->onlyPosition, row.onlyPosition);
        EXPECT_EQ(read->window, 0x400001u);
        EXPECT_EQ(read->device, 2);
        EXPECT_EQ(read->source, 4);
        EXPECT_EQ(read->time, 1234u);
        EXPECT_EQ(read->modifierState, 0x11u);
        EXPECT_FALSE(read->plainPointer);
    }
}

TEST(XInputDragMotionTest, ReadsNothingOfOtherEvents)
{
    std::vector<quint32> event = motionEvent(1, 1, {}, {});
    // The layout stays that of a motion, but with the enter type it must not be read as one.
    reinterpret_cast<xcb_input_motion_event_t *>(event.data())->event_type = XCB_INPUT_ENTER;
    EXPECT_FALSE(XInputDragMotion::readOf(event.data()));
    // The response type is no longer a generic event, so the XInput event type is never reached.
    reinterpret_cast<xcb_input_motion_event_t *>(event.data())->response_type = XCB_KEY_PRESS;
    EXPECT_FALSE(XInputDragMotion::readOf(event.data()));
}
