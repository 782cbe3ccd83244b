/*
 * Checks the tool tables read through MRKOUtils. These map tool type numbers to names, groups and
 * single-key extra actions, and back. The tests also cover related types that share one toolbar
 * button and missing images for unknown types. Tool tips must add the key of the slot that holds a
 * tool's action and follow the user's shortcuts. Highlight colours of snapshot panel items are
 * checked last. The fixture gives each test fresh user defaults, so slot and shortcut changes stay
 * within one test.
 */
#include "foundation/ToolTables.h"

#include "foundation/KQShortCut.h"
#include "foundation/MRKOUtils.h"
#include "foundation/NSColor+OnOffColor.h"
#include "foundation/NSUserDefaults+ShortcutEncode.h"
#include "foundation/SrgbColor.h"
#include "platform/Defaults.h"
#include "platform/Keys.h"
#include "tests/support/InkoraFixture.h"

#include <vector>

using inkora::ToolTables;

class ToolTablesTest : public InkoraFixture
{
};

TEST_F(ToolTablesTest, ToolTypesNamesGroupsAndActions)
{
    struct Row
    {
        quint64 type;
        const char *name;
        quint64 action;
        const char *group;
    };
    // Types 0 to 3 are the four base tools, and 4 to 7 are their variants in the same order.
    const std::vector<Row> rows = {
        {0, "Brush", 37, "GroupBrush"},         {1, "Arrow", 39, "GroupArrow"},
        {2, "Rectangle", 41, "GroupRectangle"}, {3, "Text", 43, "GroupText"},
        {4, "Quick Arrow", 38, "GroupBrush"},   {5, "Line", 40, "GroupArrow"},
        {6, "Ellipse", 42, "GroupRectangle"},   {7, "Plain Text", ToolTables::kNoExtraAction, "GroupText"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(MRKOUtils::stringForToolType(row.type), QLatin1String(row.name));
        EXPECT_EQ(quint64(MRKOUtils::toolTypeForString(QLatin1String(row.name))), row.type);
        EXPECT_EQ(MRKOUtils::extraActionForToolType(row.type), row.action);
        EXPECT_EQ(MRKOUtils::stringForToolGroup(row.type % 4), QLatin1String(row.group));
        // The reverse lookup is checked for types 1 to 6; Plain Text has no action to map back.
        if (row.type < 7 && row.type != 0) {
            EXPECT_EQ(quint64(MRKOUtils::toolTypeForExtraAction(row.action)), row.type);
        }
    }
    // An unknown type gives an empty name, and an unknown name gives kNoExtraAction as its type.
    EXPECT_EQ(MRKOUtils::stringForToolType(8), QStringLiteral(""));
    EXPECT_EQ(quint64(MRKOUtils::toolTypeForString(QStringLiteral("Pencil"))), ToolTables::kNoExtraAction);
    EXPECT_EQ(MRKOUtils::extraActionForToolType(9), ToolTables::kNoExtraAction);
    // A group number past 3 reads as GroupBrush.
    EXPECT_EQ(MRKOUtils::stringForToolGroup(4), QStringLiteral("GroupBrush"));
    // Outside 38 ... 43, the brush's own 37 included, an action gives the brush.
    for (quint64 action : {0ull, 37ull, 44ull})
        EXPECT_EQ(MRKOUtils::toolTypeForExtraAction(action), MRKOToolTypeBrush) << action;

    // Names that are not tools also map to actions; Undo has none.
    EXPECT_EQ(MRKOUtils::extraActionForString(QStringLiteral("Thickness")), 4u);
    EXPECT_EQ(MRKOUtils::extraActionForString(QStringLiteral("ColorWheel")), 46u);
    EXPECT_EQ(MRKOUtils::extraActionForString(QStringLiteral("FreezeMode")), 6u);
    EXPECT_EQ(MRKOUtils::extraActionForString(QStringLiteral("Quick Arrow")), 38u);
    EXPECT_EQ(MRKOUtils::extraActionForString(QStringLiteral("Undo")), ToolTables::kNoExtraAction);
}

TEST_F(ToolTablesTest, RelatedTypesShareOneButton)
{
    // A variant and its base form one list with the base first, whichever of the two is asked for.
    EXPECT_EQ(MRKOUtils::relatedTypesForToolType(4), (QList<quint64>{0, 4}));
    EXPECT_EQ(MRKOUtils::relatedTypesForToolType(1), (QList<quint64>{1, 5}));
    EXPECT_EQ(MRKOUtils::relatedTypesForToolType(6), (QList<quint64>{2, 6}));
    // Text types have no related types; the count below checks that type 7's warning is logged
    // exactly once.
    log().expectWarning("has no related types");
    EXPECT_TRUE(MRKOUtils::relatedTypesForToolType(3).isEmpty());
    EXPECT_TRUE(MRKOUtils::relatedTypesForToolType(7).isEmpty());
    EXPECT_EQ(log().count(QStringLiteral("Type 7 has no related types")), 1);
    // No image exists for type 7, and no big image exists for type 12.
    EXPECT_TRUE(MRKOUtils::imageForToolType(7).isNull());
    EXPECT_TRUE(MRKOUtils::bigImageForToolType(12).isNull());
}

TEST_F(ToolTablesTest, ToolTipsNameTheSingleKeyOfTheirAction)
{
    // The description table holds 34 entries.
    EXPECT_EQ(MRKOUtils::toolsDescriptions().size(), 34);
    // The brush sits on the B slot and the next-thickness action on the right bracket by default.
    EXPECT_EQ(MRKOUtils::toolDescriptionWithIdentifier(QStringLiteral("Brush")), QStringLiteral("Brush Tool (B)"));
    // The key in parentheses is the default slot holding the tool's action.
    EXPECT_EQ(MRKOUtils::toolDescriptionWithIdentifier(QStringLiteral("Thickness")),
              QStringLiteral("Tool Thickness (])"));
    // A tool without a slot key gets its bare description; Plain Text's tip is "Description".
    EXPECT_EQ(MRKOUtils::toolDescriptionWithIdentifier(QStringLiteral("Undo")), QStringLiteral("Undo"));
    EXPECT_EQ(MRKOUtils::toolDescriptionWithIdentifier(QStringLiteral("Plain Text")), QStringLiteral("Description"));
    // Without a Function key the flashlight's default is the grave accent alone; the tip follows the user's key.
    EXPECT_EQ(MRKOUtils::toolDescriptionWithIdentifier(QStringLiteral("Flashlight")),
              QStringLiteral("Flashlight (Shift or `)"));
    // The flag kCommandFlag reads as Ctrl, so the tip changes to "Ctrl+L".
    ShortcutEncode::setShortcutForKey(MRKOUtils::userDefaults(),
                                      KQShortCut::shortCutWithKeyCode(platform::kKeyL, platform::kCommandFlag, nullptr,
                                                                      QStringLiteral("flashlightWithEvent:")),
                                      QStringLiteral("ShortcutFlashlight"));
    EXPECT_EQ(MRKOUtils::toolDescriptionWithIdentifier(QStringLiteral("Flashlight")),
              QStringLiteral("Flashlight (Shift or Ctrl+L)"));
}

TEST_F(ToolTablesTest, ToolTipOmitsTheKeyWhenNoSlotHoldsTheAction)
{
    // Slot 11 (B) holds nothing; the arrow's slot A is given the brush's action.
    MRKOUtils::userDefaults().setInteger(0, QStringLiteral("SingleKeyActionSlot11"));
    MRKOUtils::userDefaults().setInteger(37, QStringLiteral("SingleKeyActionSlot13"));

    // The tip now names slot 13's key, A, and the arrow, having lost its slot, shows no key.
    EXPECT_EQ(MRKOUtils::toolDescriptionWithIdentifier(QStringLiteral("Brush")), QStringLiteral("Brush Tool (A)"));
    EXPECT_EQ(MRKOUtils::toolDescriptionWithIdentifier(QStringLiteral("Arrow")), QStringLiteral("Arrow Tool"));
    // With no slot holding the action, the key text is empty rather than missing.
    EXPECT_EQ(MRKOUtils::actionKeyStringDescriptionForString(QStringLiteral("Arrow")), QStringLiteral(""));
}

TEST_F(ToolTablesTest, SnapshotPanelHighlightColours)
{
    // The two snapshot items have fixed sRGB colours; other identifiers get the icon's on colour.
    EXPECT_EQ(MRKOUtils::highlightColorForIdentifier(QStringLiteral("CleanUpShots")),
              inkora::SrgbColor(0.92, 0.78, 0.2, 1).toQColor());
    EXPECT_EQ(MRKOUtils::highlightColorForIdentifier(QStringLiteral("PutBackSnapshot")),
              inkora::SrgbColor(0.2, 0.92, 0.38, 1).toQColor());
    EXPECT_EQ(MRKOUtils::highlightColorForIdentifier(QStringLiteral("Brush")), OnOffColor::iconOnColor());
}
