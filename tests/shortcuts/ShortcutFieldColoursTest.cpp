/*
 * Checks two helpers of the shortcut field: hasKey, which tells whether a shortcut has a real key
 * code, and the two opaque sRGB colours the field draws with, compared channel by channel within
 * one 8-bit step.
 */
#include "shortcuts/ShortcutFieldColours.h"

#include "foundation/KQShortCut.h"
#include "foundation/SrgbColor.h"

#include <gtest/gtest.h>

namespace {

using namespace inkora::shortcutfield;

TEST(ShortcutFieldColoursTest, OnlyAShortcutWithAKeyHasOne)
{
    // A null shortcut and one made with the not-assigned key code both count as keyless; a real
    // key code such as 6 counts.
    EXPECT_FALSE(hasKey(nullptr));
    EXPECT_FALSE(hasKey(KQShortCut::shortCutWithKeyCode(KQShortCut::kNotAssignedKeyCode, 0, nullptr,
                                                        QStringLiteral("undoWithEvent:"))));
    EXPECT_TRUE(hasKey(KQShortCut::shortCutWithKeyCode(6, 0, nullptr, QStringLiteral("undoWithEvent:"))));
}

TEST(ShortcutFieldColoursTest, ColoursAreOpaqueSrgbValues)
{
    struct Case
    {
        const char *name;
        QColor colour;
        double red, green, blue;
    };
    for (const Case &c :
         {Case{"warning", warningOrange(), 0.95, 0.68, 0.2}, Case{"pressed", pressedBlue(), 0.0, 0.5686, 1.0}}) {
        const inkora::SrgbColor srgb(c.colour);
        EXPECT_NEAR(srgb.red(), c.red, 1.0 / 255) << c.name;
        EXPECT_NEAR(srgb.green(), c.green, 1.0 / 255) << c.name;
        EXPECT_NEAR(srgb.blue(), c.blue, 1.0 / 255) << c.name;
        EXPECT_EQ(c.colour.alphaF(), 1.0) << c.name;
    }
}

} // namespace
