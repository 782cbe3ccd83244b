/*
 * Tests the helper's indicator controller through its shared instance. It checks the image and
 * label each tool type or freeze mode shows, and the timeline of full opacity, fade and close that
 * the fixture's advance() moves through. Over an X connection it also checks where the window
 * sits, that it stays above other windows and that it takes no input. SetUp resets the shared
 * controller, so each test starts with a fresh one whose window has not yet been shown.
 */
#include "helper/MRKOShowController.h"

#include "helper/MRKOShowWindow.h"
#include "tests/support/InkoraFixture.h"
#include "tests/support/XcbWindowProbe.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

class MRKOShowControllerTest : public InkoraFixture
{
protected:
    void SetUp() override
    {
        InkoraFixture::SetUp();
        // Without the reset, the label, image and timers of the previous test would carry over
        // into this one.
        MRKOShowController::resetShared();
    }
    // Each helper goes through sharedShow(), so it always sees the controller created after the
    // reset.
    MRKOShowController &show() { return *MRKOShowController::sharedShow(); }
    [[nodiscard]] double opacity() { return show().window()->windowOpacity(); }
    [[nodiscard]] bool visible() { return show().window()->isVisible(); }
};

TEST_F(MRKOShowControllerTest, ShowsEachToolAndModeAndKeepsTheLastForUnknownValues)
{
    enum Kind { Tool, Mode };
    struct Step
    {
        Kind kind;
        std::uint64_t value;
        const char *image;
        const char *label;
    };
    // The first request shows the window's own (empty) content; unknown values keep what was shown last.
    const Step steps[] = {
        {Tool, 7, "", ""},
        {Tool, 0, "BrushMedium", "Brush Tool"},
        {Tool, 1, "ArrowMedium", "Arrow Tool"},
        {Tool, 7, "ArrowMedium", "Arrow Tool"},
        {Tool, 0xFFFFFFFFFFFFFFFF, "ArrowMedium", "Arrow Tool"},
        {Tool, 2, "RectangleMedium", "Rectangle Tool"},
        {Tool, 3, "TextMedium", "Text Tool"},
        {Tool, 4, "QuickArrowMedium", "Quick Arrow Tool"},
        {Tool, 5, "LineMedium", "Line Tool"},
        {Tool, 6, "EllipseMedium", "Ellipse Tool"},
        {Mode, 1, "DissolveOffMedium", "Freeze Mode On"},
        {Mode, 2, "DissolveOffMedium", "Freeze Mode On"},
        {Mode, 0, "DissolveMedium", "Freeze Mode Off"},
    };
    // The steps run in order on one controller, so each unknown value is checked against what the
    // step before it showed.
    for (const Step &step : steps) {
        SCOPED_TRACE(testing::Message() << (step.kind == Tool ? "tool " : "mode ") << step.value);
        if (step.kind == Tool)
            show().showToolForToolType(step.value);
        else
            show().showDissolveMode(step.value);
        EXPECT_EQ(show().imageName(), QString::fromLatin1(step.image));
        EXPECT_EQ(show().showLabel()->text(), QString::fromLatin1(step.label));
        // Measured with the font the desktop has (DejaVu here), the whole text fits between the window's margins.
        const QLabel *label = show().showLabel();
        EXPECT_LE(QFontMetricsF(label->font()).horizontalAdvance(label->text()), MRKOShowWindow::kSide - 40);
        // The button has no icon exactly when the step names no image, as in the first request.
        EXPECT_EQ(show().showTool()->icon().isNull(), *step.image == '\0');
        EXPECT_TRUE(visible());
        // Every request, known or unknown, brings the window up at full opacity.
        EXPECT_EQ(opacity(), 1.0);
    }
}

TEST_F(MRKOShowControllerTest, StaysOpaqueThenFadesAndCloses)
{
    EXPECT_EQ(opacity(), 0.0); // invisible until first shown
    show().showToolForToolType(1);

    // The times add up from the request. The window is still opaque at 0.84 s and fading at 0.86
    // s, so the fade starts between the two.
    advance(0.84);
    EXPECT_EQ(show().state(), MRKOShowController::State::Shown);
    EXPECT_EQ(opacity(), 1.0);
    advance(0.02); // 0.86: the fade has begun
    EXPECT_EQ(show().state(), MRKOShowController::State::Fading);
    advance(0.115); // 0.975: half of the fade
    // The opacity changes in steps, so at the fade's middle it is only checked to within 0.07 of
    // 0.5.
    EXPECT_NEAR(opacity(), 0.5, 0.07);
    advance(0.175); // 1.15: faded out, not yet closed
    EXPECT_EQ(opacity(), 0.0);
    EXPECT_TRUE(visible());
    advance(0.04);
    EXPECT_TRUE(visible());
    advance(0.02); // 1.21: closed 0.1 s after the fade ended
    EXPECT_FALSE(visible());
    EXPECT_EQ(show().state(), MRKOShowController::State::Hidden);
}

TEST_F(MRKOShowControllerTest, SecondRequestKeepsTheWindowUpForAFullPeriod)
{
    show().showToolForToolType(1);
    // The second request comes 0.5 s in and restarts the period. The later checks run 0.8 s and
    // then 0.86 s after it, not after the first request.
    advance(0.5);
    show().showToolForToolType(2);
    advance(0.8); // 1.3 after the first request, 0.8 after the second
    EXPECT_EQ(show().state(), MRKOShowController::State::Shown);
    EXPECT_EQ(opacity(), 1.0);
    EXPECT_EQ(show().showLabel()->text(), QStringLiteral("Rectangle Tool"));
    advance(0.06);
    EXPECT_EQ(show().state(), MRKOShowController::State::Fading);
    // This reaches 1.26 s after the second request, past the close that comes at about 1.21 s.
    advance(0.4);
    EXPECT_FALSE(visible());
}

TEST_F(MRKOShowControllerTest, RequestWhileFadingRestoresTheWindowAndCancelsTheClose)
{
    show().showToolForToolType(1);
    // One second in, the window is fading but not yet closed, so the next request falls in the
    // fade.
    advance(1.0);
    ASSERT_EQ(show().state(), MRKOShowController::State::Fading);
    ASSERT_LT(opacity(), 1.0);

    show().showDissolveMode(1);
    EXPECT_EQ(opacity(), 1.0);
    advance(0.3); // past the close the fade had scheduled, and past its last opacity step
    EXPECT_TRUE(visible());
    EXPECT_EQ(opacity(), 1.0);
    EXPECT_EQ(show().state(), MRKOShowController::State::Shown);
}

TEST_F(MRKOShowControllerTest, IndicatorSitsLowAndCentredAboveOtherWindowsAndTakesNoClicks)
{
    XcbWindowProbe probe;
    ASSERT_TRUE(probe.isConnected());
    // A window that asks to stay on top and is exposed before the indicator shows. The indicator
    // must still end up above it in the stack.
    QWidget other;
    other.setWindowFlags(Qt::Window | Qt::WindowStaysOnTopHint);
    other.setGeometry(100, 100, 1200, 700);
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));

    show().showToolForToolType(1);
    const auto id = static_cast<std::uint32_t>(show().window()->winId());
    std::optional<XcbWindowProbe::Window> indicator;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (indicator = probe.window(id)) && indicator->mapped; }, 10000));
    const auto below = probe.window(static_cast<std::uint32_t>(other.winId()));
    ASSERT_TRUE(below.has_value());

    // The display under the pointer; the test display has one.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // The top-left corner is 100 pixels left of and above the point at the screen's horizontal
    // middle and 70% of its height.
    const QRect expected(screen.x() + screen.width() / 2 - 100, screen.y() + qRound(screen.height() * 0.7) - 100,
                         MRKOShowWindow::kSide, MRKOShowWindow::kSide);
    EXPECT_EQ(indicator->geometry, expected);
    EXPECT_TRUE(indicator->overrideRedirect);
    EXPECT_EQ(indicator->inputRects, 0);
    // A higher stack index means higher in the root's stack, so the indicator lies over the other
    // window.
    EXPECT_GT(indicator->stackIndex, below->stackIndex);
}

// Shown again after another window went over it while it was closed (the overlay, raised meanwhile), the indicator
// stands above that window from the moment it maps: mapped first and raised after, it would show under it for a
// moment. The stack is followed through the root's events from its children as they were when the watch began.
TEST_F(MRKOShowControllerTest, TheIndicatorShownAgainIsOnTopFromTheMomentItMaps)
{
    show().showToolForToolType(1);
    // 1.3 s is past the close, so the window is unmapped but still exists and keeps its id.
    advance(1.3);
    ASSERT_FALSE(visible());
    const auto indicator = static_cast<xcb_window_t>(show().window()->winId());

    // A separate connection of the test's own, closed by xcb_disconnect when the test ends.
    const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> c(xcb_connect(nullptr, nullptr),
                                                                         &xcb_disconnect);
    ASSERT_EQ(xcb_connection_has_error(c.get()), 0);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c.get())).data->root;
    // X places a newly created window on top of its siblings. This full-size override-redirect
    // window therefore lands over the closed indicator, which the assertion below confirms.
    const xcb_window_t other = xcb_generate_id(c.get());
    const std::uint32_t overrideRedirect[] = {1};
    xcb_create_window(c.get(), XCB_COPY_FROM_PARENT, other, root, 0, 0, 1440, 900, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT, overrideRedirect);
    xcb_map_window(c.get(), other);
    // Asks for substructure events on the root, which report each create, destroy, restack and map
    // of its children.
    const std::uint32_t watch[] = {XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY};
    xcb_change_window_attributes(c.get(), root, XCB_CW_EVENT_MASK, watch);
    std::vector<xcb_window_t> stack; // bottom first
    {
        // The tree reply lists the children bottom first. It is allocated by xcb and freed with
        // free.
        xcb_query_tree_reply_t *tree = xcb_query_tree_reply(c.get(), xcb_query_tree(c.get(), root), nullptr);
        ASSERT_NE(tree, nullptr);
        stack.assign(xcb_query_tree_children(tree),
                     xcb_query_tree_children(tree) + xcb_query_tree_children_length(tree));
        std::free(tree);
    }
    const auto place = [&](xcb_window_t window) { return std::find(stack.begin(), stack.end(), window); };
    ASSERT_LT(place(indicator), place(other));

    show().showToolForToolType(2);
    bool mapped = false;
    bool onTop = false;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            while (xcb_generic_event_t *event = xcb_poll_for_event(c.get())) {
                // Masking with 0x7f drops the bit that marks events sent by another client, so
                // those are sorted like real ones.
                switch (event->response_type & 0x7f) {
                case XCB_CREATE_NOTIFY:
                    if (const auto *e = reinterpret_cast<xcb_create_notify_event_t *>(event);
                        e->parent == root && place(e->window) == stack.end())
                        stack.push_back(e->window);
                    break;
                case XCB_DESTROY_NOTIFY:
                    if (const auto it = place(reinterpret_cast<xcb_destroy_notify_event_t *>(event)->window);
                        it != stack.end())
                        stack.erase(it);
                    break;
                case XCB_CONFIGURE_NOTIFY:
                    if (const auto *e = reinterpret_cast<xcb_configure_notify_event_t *>(event);
                        e->event == root && place(e->window) != stack.end()) {
                        stack.erase(place(e->window));
                        const auto sibling = place(e->above_sibling);
                        // above_sibling is the window it now lies directly over. When that is none
                        // or unknown, the window goes to the bottom.
                        stack.insert(sibling == stack.end() ? stack.begin() : sibling + 1, e->window);
                    }
                    break;
                case XCB_MAP_NOTIFY:
                    // Only the first map counts: the order at that moment decides the result, so a
                    // raise after the map cannot make the check pass.
                    if (!mapped && reinterpret_cast<xcb_map_notify_event_t *>(event)->window == indicator) {
                        mapped = true;
                        onTop = place(indicator) > place(other);
                    }
                    break;
                default:
                    break;
                }
                // Each event is allocated by xcb and freed here, whichever case handled it.
                std::free(event);
            }
            return mapped;
        },
        10000));
    EXPECT_TRUE(onTop) << "mapped under the window that went over it";
}
