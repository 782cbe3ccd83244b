#include "foundation/MRKOUtils.h"
#include "platform/Defaults.h"
#include "tests/support/OverlayProbe.h"
#include "tests/support/ProcessIdle.h"
#include "tests/support/Processes.h"
#include "tests/support/ProgramFixture.h"
#include "tests/support/PythonReader.h"
#include "tests/support/WaitFor.h"
#include "tests/support/XcbWindowProbe.h"

#include <QGuiApplication>
#include <QProcess>
#include <QScreen>

#include <algorithm>
#include <functional>
#include <optional>

// The real program under the window manager of the test's display (openbox, xfwm4, IceWM, or none with a compositing
// manager): whatever is placed on the canvas, the tool bar, its menus and the colour wheel stay above the overlay and
// take the pointer. No window manager stacks those windows; the program's own stack does.
class ToolBarStackingTest : public ProgramFixture
{
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        platform::Defaults &defaults = MRKOUtils::userDefaults();
        defaults.setBool(true, QStringLiteral("FirstTimeRun"));
        defaults.setBool(true, QStringLiteral("StatusBarIndicationFirstTime")); // no tip at the pointer
        defaults.setInteger(1, QStringLiteral("DissolveModeKey"));              // what is placed stays
        defaults.setInteger(0, QStringLiteral("ToolTypeKey"));                  // the Brush
        (void)defaults.flush();                                                 // the program reads the file
        m_screen = QGuiApplication::primaryScreen()->geometry();
        ASSERT_TRUE(m_probe.isConnected());
        ASSERT_TRUE(startAndShowOverlay([this] { return overlayShown(); }));
        ASSERT_TRUE(waitFor([&] { return panel().has_value(); })) << "the tool bar shows";
        m_overlay = windowOfSize(m_screen.size())->id;
        settle();
    }
    void TearDown() override
    {
        xdotool({QStringLiteral("keyup"), QStringLiteral("ctrl"), QStringLiteral("alt"), QStringLiteral("super")});
        ProgramFixture::TearDown();
        // Once the program has ended, so that what it said at its end is there too.
        if (HasFailure())
            ADD_FAILURE() << "the program said: " << output().constData();
    }

    void settle() { waitUntilIdle(m_inkora.processId()); }
    void keys(const QString &combination)
    {
        ASSERT_TRUE(xdotool({QStringLiteral("key"), combination}));
        settle();
    }
    void clickAt(QPoint p)
    {
        ASSERT_TRUE(movePointer(p));
        ASSERT_TRUE(xdotool({QStringLiteral("click"), QStringLiteral("1")}));
        settle();
    }
    /// The program's mapped window of this size, topmost first.
    std::optional<XcbWindowProbe::Window> windowOfSize(const QSize &size)
    {
        const std::vector<XcbWindowProbe::Window> windows = m_probe.mappedWindowsOfProcess(m_inkora.processId());
        for (auto it = windows.crbegin(); it != windows.crend(); ++it) {
            if (it->geometry.size() == size)
                return *it;
        }
        return std::nullopt;
    }
    std::optional<XcbWindowProbe::Window> panel() { return windowOfSize(QSize(60, 446)); }
    bool overlayShown() { return windowOfSize(m_screen.size()).has_value(); }
    /// A point of the bar, from its top left.
    QPoint onPanel(QPoint offset) { return panel()->geometry.topLeft() + offset; }
    /// The bar lies above the overlay: where the overlay shows nothing and takes no pointer (its shape without a
    /// compositing manager), the pointer alone would not tell.
    testing::AssertionResult barAboveOverlay()
    {
        const std::optional<XcbWindowProbe::Window> bar = panel();
        const std::optional<XcbWindowProbe::Window> overlay = m_probe.window(m_overlay);
        if (bar && overlay && bar->stackIndex > overlay->stackIndex)
            return testing::AssertionSuccess();
        return testing::AssertionFailure() << "the bar at " << (bar ? bar->stackIndex : -1) << " among the root's "
                                           << "children, the overlay at " << (overlay ? overlay->stackIndex : -1);
    }
    /// The top-level window under the pointer at `p` is `window`; says which it is otherwise.
    testing::AssertionResult takesThePointer(QPoint p, std::uint32_t window, const char *what)
    {
        if (!movePointer(p))
            return testing::AssertionFailure() << "the pointer did not move to " << p.x() << "," << p.y();
        if (waitFor([&] { return m_probe.windowUnderPointer() == window; }, 10000))
            return testing::AssertionSuccess();
        const std::uint32_t under = m_probe.windowUnderPointer();
        return testing::AssertionFailure() << "under the pointer over " << what << ": " << under
                                           << (under == m_overlay ? " (the overlay)" : "") << ", not " << window;
    }
    /// The colour wheel from the bar's colour button, closed again by its close button, and the thickness button's
    /// menu, closed by Escape, take the pointer.
    void expectTheWheelAndTheMenuToTakeThePointer()
    {
        const auto wheel = [&] { return windowOfSize(QSize(246, 294)); };
        ASSERT_NO_FATAL_FAILURE(clickAt(onPanel(kColourButton)));
        ASSERT_TRUE(waitFor([&] { return wheel().has_value(); })) << "the wheel opens";
        EXPECT_TRUE(takesThePointer(wheel()->geometry.center(), wheel()->id, "the colour wheel"));
        ASSERT_NO_FATAL_FAILURE(clickAt(wheel()->geometry.topLeft() + QPoint(13, 14)));
        ASSERT_TRUE(waitFor([&] { return !wheel(); })) << "the close button closes the wheel";

        // The menu is the window that maps with the click.
        const std::optional<XcbWindowProbe::Window> bar = panel();
        ASSERT_TRUE(bar);
        ASSERT_TRUE(takesThePointer(onPanel(kThicknessButton), bar->id, "the thickness button"));
        std::vector<std::uint32_t> before;
        for (const XcbWindowProbe::Window &w : m_probe.mappedWindowsOfProcess(m_inkora.processId()))
            before.push_back(w.id);
        const auto menu = [&]() -> std::optional<XcbWindowProbe::Window> {
            for (const XcbWindowProbe::Window &w : m_probe.mappedWindowsOfProcess(m_inkora.processId())) {
                if (std::find(before.cbegin(), before.cend(), w.id) == before.cend() && w.overrideRedirect &&
                    w.geometry.width() > 40 && w.geometry.height() > 40)
                    return w;
            }
            return std::nullopt;
        };
        ASSERT_NO_FATAL_FAILURE(clickAt(onPanel(kThicknessButton)));
        ASSERT_TRUE(waitFor([&] { return menu().has_value(); })) << "the menu opens";
        EXPECT_TRUE(takesThePointer(menu()->geometry.center(), menu()->id, "the menu"));
        keys(QStringLiteral("Escape"));
        EXPECT_TRUE(waitFor([&] { return !menu(); })) << "Escape closes the menu";
    }
    // Tool types as stored, and the centres of the bar's buttons from its top left.
    static constexpr qint64 kBrushTool = 0;
    static constexpr qint64 kRectangleTool = 2;
    static constexpr QPoint kBrushButton{30, 44};
    static constexpr QPoint kRectangleButton{30, 124};
    static constexpr QPoint kThicknessButton{30, 251};
    static constexpr QPoint kColourButton{30, 346};

    XcbWindowProbe m_probe;
    QRect m_screen;
    std::uint32_t m_overlay = 0;
};

// After a text, a badge, a timer or a lower third the bar takes the pointer over its buttons, and a click there chooses
// a tool instead of starting a text on the canvas under it; after a text the colour wheel and the bar's menu too open
// above the overlay and take the pointer.
TEST_F(ToolBarStackingTest, WhateverIsPlacedTheToolBarItsMenuAndTheColourWheelStayAboveTheOverlay)
{
    const QPoint canvas(m_screen.width() / 2, m_screen.height() / 3);
    // The overlay takes the keyboard for the edit; Escape then ends the edit only.
    const auto typeAndEnd = [&](const QString &text) {
        ASSERT_TRUE(waitFor([&] { return m_probe.inputFocus() == m_overlay; }, 10000)) << "the edit starts";
        ASSERT_TRUE(xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), text,
                             QStringLiteral("key"), QStringLiteral("Escape")}));
        settle();
    };
    struct Row
    {
        const char *name;
        std::function<void()> place;
    };
    const Row rows[] = {
        {"a text",
         [&] {
             keys(QStringLiteral("ctrl+4")); // the text tool: a click on the canvas starts a text
             ASSERT_NO_FATAL_FAILURE(clickAt(canvas));
             typeAndEnd(QStringLiteral("abc"));
         }},
        {"a badge",
         [&] {
             ASSERT_TRUE(movePointer(canvas + QPoint(0, 200)));
             keys(QStringLiteral("super+equal"));
         }},
        {"a timer", // a text of this form becomes a timer
         [&] {
             ASSERT_TRUE(movePointer(canvas + QPoint(300, 0)));
             keys(QStringLiteral("alt+t")); // a text at the pointer, as a click with the text tool makes
             typeAndEnd(QStringLiteral("1:00"));
         }},
        {"a lower third", // last: its caption's animation keeps the program busy for a while
         [&] {
             ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+l")}));
             ASSERT_TRUE(waitFor([] {
                 return !searchVisibleWindows({QStringLiteral("--name"), QStringLiteral("^Lower Third$")}).isEmpty();
             })) << "the caption shows";
         }},
    };
    // Each row's click chooses another tool than the one before: the Rectangle, then the Brush.
    bool rectangle = true;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_NO_FATAL_FAILURE(row.place());
        ASSERT_TRUE(overlayShown());
        const std::optional<XcbWindowProbe::Window> bar = panel();
        ASSERT_TRUE(bar);
        const QPoint button = onPanel(rectangle ? kRectangleButton : kBrushButton);
        const testing::AssertionResult above = barAboveOverlay();
        EXPECT_TRUE(above);
        const testing::AssertionResult takesIt = takesThePointer(button, bar->id, "the bar");
        EXPECT_TRUE(takesIt);
        if (!above || !takesIt) {
            // Hiding and showing the overlay stacks it anew: the next row is judged on its own.
            keys(QStringLiteral("super+alt+d"));
            keys(QStringLiteral("super+alt+d"));
            ASSERT_TRUE(waitFor([&] { return overlayShown() && panel().has_value(); }));
            continue;
        }
        ASSERT_NO_FATAL_FAILURE(clickAt(button));
        const qint64 chosen = rectangle ? kRectangleTool : kBrushTool;
        EXPECT_TRUE(waitFor([&] { return storedInteger("ToolTypeKey") == chosen; }, 10000))
            << "a click on the button chose its tool; the stored tool is " << storedInteger("ToolTypeKey");
        rectangle = !rectangle;
        if (&row == &rows[0])
            ASSERT_NO_FATAL_FAILURE(expectTheWheelAndTheMenuToTakeThePointer());
    }
}
