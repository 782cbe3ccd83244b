/*
 * Tests inkora::ToolTouchBar, the strip built over an MRKOTools toolbar. A TypingShell installed
 * as the foundation shell says whether text is being typed, and that decides whether a newly made
 * strip includes the repeat button. The tests find items by identifier and check the strip's
 * identifier list, how many times it was made, how show calls update items already made, and how
 * pressing or selecting items changes the toolbar's state.
 */
#include "tools/ToolTouchBar.h"

#include "foundation/FoundationShell.h"
#include "platform/TouchBar.h"
#include "tests/support/InkoraFixture.h"
#include "tools/MRKOThicknessButton.h"
#include "tools/MRKOToolButton.h"
#include "tools/MRKOTools.h"
#include "tools/MRKOTouchBarItems.h"

#include <functional>
#include <memory>

namespace {

// The only answer this shell gives is the typing flag, which a test flips directly.
class TypingShell final : public inkora::FoundationShell
{
public:
    [[nodiscard]] bool isFirstResponderTextInput() const override { return typing; }
    bool typing = false;
};

class ToolTouchBarTest : public InkoraFixture
{
protected:
    void SetUp() override
    {
        InkoraFixture::SetUp();
        // The shell is installed before the toolbar is made, and TearDown undoes both in reverse
        // order: the toolbar goes while m_shell is still installed, and the shell is unset before
        // m_shell itself is destroyed with the fixture.
        inkora::setFoundationShell(&m_shell);
        m_tools = std::make_unique<MRKOTools>();
    }
    void TearDown() override
    {
        m_tools.reset();
        inkora::setFoundationShell(nullptr);
        InkoraFixture::TearDown();
    }

    /// The item of the strip, group members included.
    template <typename Item = platform::TouchBarItem>
    static Item &item(inkora::ToolTouchBar &strip, const char *identifier)
    {
        (void)strip.touchBar()->items(); // group members exist once their group is made
        platform::TouchBarItem *found = strip.touchBar()->itemForIdentifier(QLatin1String(identifier));
        // EXPECT rather than ASSERT, because an ASSERT cannot return from a function that returns
        // a reference.
        EXPECT_NE(found, nullptr) << identifier;
        return *dynamic_cast<Item *>(found);
    }

    TypingShell m_shell;
    std::unique_ptr<MRKOTools> m_tools;
};

} // namespace

TEST_F(ToolTouchBarTest, TheStripLeavesTheRepeatButtonOutWhileTextIsTyped)
{
    inkora::ToolTouchBar strip(*m_tools);
    // Items are re-read on each call, so the list shows whatever the strip holds at that moment.
    const auto identifiers = [&strip] {
        QStringList shown;
        for (platform::TouchBarItem *made : strip.touchBar()->items())
            shown << made->identifier();
        return shown;
    };
    const QString space = QLatin1String(platform::TouchBar::kFixedSpaceSmall);
    // Ten entries: each of the five items is followed by a small fixed space, except the last,
    // which is followed by the other-items proxy.
    const QStringList all = {
        QStringLiteral("com.Inkora.modeGroupItem"),    space,
        QStringLiteral("com.Inkora.thicknessPopover"), space,
        QStringLiteral("com.Inkora.colorGroupItem"),   space,
        QStringLiteral("com.Inkora.dissolveButton"),   space,
        QStringLiteral("com.Inkora.repeatButton"),     QLatin1String(platform::TouchBar::kOtherItemsProxy)};
    EXPECT_EQ(identifiers(), all);

    m_shell.typing = true;
    EXPECT_EQ(identifiers(), all) << "a strip is kept until it is dropped";
    strip.resetTouchBarIfAvailable();
    QStringList typing = all;
    // Indices 7 and 8 are the space after the dissolve button and the repeat button, so the
    // dissolve button is then followed directly by the proxy.
    typing.remove(7, 2);
    EXPECT_EQ(identifiers(), typing);
    // Two makes: the first strip, plus the one made after the reset while typing.
    EXPECT_EQ(strip.makeCount(), 2);

    platform::TouchBar &bar = *strip.touchBar();
    EXPECT_EQ(strip.makeItemForIdentifier(bar, QStringLiteral("com.Inkora.unknown")), nullptr);
}

TEST_F(ToolTouchBarTest, ItemsAreMadeShowingTheToolBarAndFollowWhatItShowsThem)
{
    // Tool 6 is expected to show as segment 2.
    m_tools->setToolType(6); // the ellipse: the rectangle's segment
    m_tools->setColorType(1);
    m_tools->setDissolveMode(1);
    inkora::ToolTouchBar strip(*m_tools);
    // Passing 0 before any strip exists leaves no trace: the items made later show the toolbar's
    // values 6, 1 and 1, as checked below.
    strip.showToolType(0); // no strip yet: nothing to show it on
    strip.showDissolveMode(0);

    platform::TouchBarItem &tools = item(strip, "com.Inkora.toolsSegmentedControl");
    auto &rainbow = item<MRKORainbowTouchBarItem>(strip, "com.Inkora.rainbowButton");
    auto &wheel = item<MRKOColorPickerTouchBar>(strip, "com.Inkora.colorWheelButton");
    platform::TouchBarItem &freeze = item(strip, "com.Inkora.dissolveButton");
    EXPECT_EQ(tools.selectedSegment(), 2);
    EXPECT_FALSE(rainbow.isSelected());
    EXPECT_TRUE(wheel.isSelected());
    EXPECT_EQ(freeze.state(), 1);

    const struct
    {
        const char *name;
        std::function<void()> show;
        int segment;
        bool rainbow;
        int freeze;
    } rows[] = {
        {"the arrow's variant", [&] { strip.showToolType(5); }, 1, false, 1},
        {"the text", [&] { strip.showToolType(3); }, 3, false, 1},
        {"the rainbow", [&] { strip.showColorType(0); }, 3, true, 1},
        {"no colour type", [&] { strip.showColorType(7); }, 3, true, 1},
        {"fading", [&] { strip.showDissolveMode(0); }, 3, true, 0},
        {"any freeze mode", [&] { strip.showDissolveMode(2); }, 3, true, 1},
    };
    // Rows apply one after another and their effects carry over; for example, the rainbow stays
    // selected when colour type 7 is shown.
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        row.show();
        EXPECT_EQ(tools.selectedSegment(), row.segment);
        EXPECT_EQ(rainbow.isSelected(), row.rainbow);
        EXPECT_EQ(wheel.isSelected(), !row.rainbow);
        EXPECT_EQ(freeze.state(), row.freeze);
    }

    const inkora::SrgbColor green(0.1, 0.8, 0.2, 1);
    strip.showColor(green);
    EXPECT_EQ(wheel.color(), green);
    strip.showThickness(4);
    EXPECT_EQ(item<MRKOThicknessTouchBarItem>(strip, "com.Inkora.thicknessPopover").thickness(), 4u);
    strip.showRepeatEnabled(true);
    EXPECT_TRUE(item(strip, "com.Inkora.repeatButton").isEnabled());
    strip.showRepeatEnabled(false);
    EXPECT_FALSE(item(strip, "com.Inkora.repeatButton").isEnabled());
}

TEST_F(ToolTouchBarTest, ItemsPassTheirActionsToTheToolBar)
{
    inkora::ToolTouchBar strip(*m_tools);
    // Segment -1 leaves the tool type at 0.
    item(strip, "com.Inkora.toolsSegmentedControl").selectSegment(-1);
    EXPECT_EQ(m_tools->toolType(), 0u) << "no segment: nothing chosen";

    item(strip, "com.Inkora.dissolveButton").press();
    EXPECT_EQ(m_tools->dissolveMode(), 1u);
    EXPECT_EQ(m_tools->dissolveButton()->state(), 1);

    item(strip, "com.Inkora.colorWheelButton").press();
    EXPECT_EQ(m_tools->colorType(), 1u);
    item(strip, "com.Inkora.rainbowButton").press();
    EXPECT_EQ(m_tools->colorType(), 0u);

    // The count is taken first, so only the remake caused by the thickness choice is measured.
    const int made = strip.makeCount();
    platform::TouchBar *presets = item(strip, "com.Inkora.thicknessPopover").popoverTouchBar();
    ASSERT_NE(presets, nullptr);
    platform::TouchBarItem *bold = presets->itemForIdentifier(QStringLiteral("com.Inkora.thicknessItem"));
    ASSERT_NE(bold, nullptr);
    // Selecting segment 5 sets the toolbar's thickness button to 5.
    bold->selectSegment(5);
    EXPECT_EQ(m_tools->thicknessButton()->thickness(), 5u);
    EXPECT_FALSE(strip.touchBar() == nullptr);
    EXPECT_EQ(strip.makeCount(), made + 1) << "a thickness dropped the strip, closing its popover";
}
