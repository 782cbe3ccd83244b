/*
 * Checks how ShortcutEncode stores sRGB colours and KQShortCut shortcuts in the platform Defaults.
 * Colours are stored as the OnOffColor text form and shortcuts as base64 text. Older keyed
 * archives are read once, then rewritten as text, or removed if they cannot be read. Writing an
 * invalid colour or a null shortcut removes the key, and every test goes through the fixture's
 * defaults().
 */
#include "foundation/KQShortCut.h"
#include "foundation/MRKOUtils.h"
#include "foundation/NSColor+OnOffColor.h"
#include "foundation/NSUserDefaults+ShortcutEncode.h"
#include "foundation/SrgbColor.h"
#include "platform/Defaults.h"
#include "platform/KeyedArchiver.h"
#include "tests/support/InkoraFixture.h"

using namespace ShortcutEncode;

class ShortcutEncodeTest : public InkoraFixture
{
protected:
    // Every read and write in these tests goes to the store returned by MRKOUtils::userDefaults,
    // so a value set in one call is seen by the next.
    platform::Defaults &defaults() { return MRKOUtils::userDefaults(); }
};

TEST_F(ShortcutEncodeTest, ColoursAreStoredAsTheirStringForm)
{
    // The stored value is exactly the six-decimal text, and reading it back gives an equal colour.
    setSRGBColorForKey(defaults(), inkora::SrgbColor(0.5, 0.25, 0, 1), QStringLiteral("TextBackgroundColor"));

    EXPECT_EQ(defaults().stringForKey(QStringLiteral("TextBackgroundColor")),
              QStringLiteral("0.500000+0.250000+0.000000+1.000000"));
    EXPECT_TRUE(OnOffColor::isEqualToSRGBColor(srgbColorForKey(defaults(), QStringLiteral("TextBackgroundColor")),
                                               inkora::SrgbColor(0.5, 0.25, 0, 1)));

    // An invalid colour removes the key rather than storing any text.
    setSRGBColorForKey(defaults(), inkora::SrgbColor(), QStringLiteral("TextBackgroundColor"));
    EXPECT_FALSE(defaults().objectForKey(QStringLiteral("TextBackgroundColor")).isValid());
}

TEST_F(ShortcutEncodeTest, MalformedOrOtherKindsOfStoredColourReadAsNone)
{
    // Three parts, an integer, and bytes that are not an archive are each stored under keys the
    // reader must reject.
    defaults().setObject(QStringLiteral("0.1+0.2+0.3"), QStringLiteral("Three"));
    defaults().setInteger(7, QStringLiteral("Number"));
    defaults().setObject(QByteArray("unreadable"), QStringLiteral("Archive"));

    EXPECT_FALSE(srgbColorForKey(defaults(), QStringLiteral("Three")).isValid());
    EXPECT_FALSE(srgbColorForKey(defaults(), QStringLiteral("Number")).isValid());
    EXPECT_FALSE(srgbColorForKey(defaults(), QStringLiteral("Missing")).isValid());
    // An archived colour that cannot be read is dropped in favour of the text form.
    EXPECT_FALSE(srgbColorForKey(defaults(), QStringLiteral("Archive")).isValid());
    // The read deletes the unreadable archive, while the integer under Number stays as it was.
    EXPECT_FALSE(defaults().objectForKey(QStringLiteral("Archive")).isValid());
    EXPECT_EQ(defaults().integerForKey(QStringLiteral("Number")), 7);
}

TEST_F(ShortcutEncodeTest, ShortcutsAreStoredAsBase64Text)
{
    // Built with key code 6, flags 0x100000 and an action name.
    auto undo = KQShortCut::shortCutWithKeyCode(6, 0x100000, nullptr, QStringLiteral("undoWithEvent:"));
    setShortcutForKey(defaults(), undo, QStringLiteral("ShortcutUndo"));

    // The stored text is the base64 form. Reading it back yields a shortcut equal to the original,
    // with the same action.
    EXPECT_EQ(defaults().stringForKey(QStringLiteral("ShortcutUndo")),
              QStringLiteral("dW5kb1dpdGhFdmVudDosMTA0ODU3Niw2LDA="));
    const auto read = shortcutForKey(defaults(), QStringLiteral("ShortcutUndo"));
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->isEqual(*undo));
    EXPECT_EQ(read->action(), QStringLiteral("undoWithEvent:"));

    // A null shortcut removes the key, and a number stored where a shortcut is expected reads as
    // none.
    setShortcutForKey(defaults(), nullptr, QStringLiteral("ShortcutUndo"));
    EXPECT_FALSE(shortcutForKey(defaults(), QStringLiteral("ShortcutUndo")));
    defaults().setInteger(3, QStringLiteral("ShortcutNumber"));
    EXPECT_FALSE(shortcutForKey(defaults(), QStringLiteral("ShortcutNumber")));
}

TEST_F(ShortcutEncodeTest, ArchivedShortcutIsReadOnceAndRewrittenAsText)
{
    auto legacy = KQShortCut::shortCutWithKeyCode(12, 0x100000, nullptr, QStringLiteral("quitWithEvent:"));
    legacy->setDisabled(true);
    // The shortcut is archived in the older form and disabled, so the disabled flag must survive
    // the read.
    const std::optional<QByteArray> archive = platform::KeyedArchiver::archivedData(*legacy);
    ASSERT_TRUE(archive);
    defaults().setObject(*archive, QStringLiteral("ShortcutQuit"));

    const auto read = shortcutForKey(defaults(), QStringLiteral("ShortcutQuit"));

    ASSERT_TRUE(read);
    EXPECT_EQ(read->action(), QStringLiteral("quitWithEvent:"));
    EXPECT_EQ(read->keyCode(), 12);
    EXPECT_EQ(read->modifierFlags(), 0x100000u);
    EXPECT_TRUE(read->disabled());
    // After the read, the key holds the text form from shortcutObjectStringValue instead of the
    // archive.
    EXPECT_EQ(defaults().stringForKey(QStringLiteral("ShortcutQuit")), read->shortcutObjectStringValue());
}

TEST_F(ShortcutEncodeTest, UnreadableArchivedShortcutIsRemoved)
{
    defaults().setObject(QByteArray("bplist00 but not really"), QStringLiteral("ShortcutQuit"));
    log().expectWarning(""); // the unarchiver names what was wrong in one line

    // Bytes that begin like a binary plist but do not unarchive give no shortcut, and the key is
    // deleted.
    EXPECT_FALSE(shortcutForKey(defaults(), QStringLiteral("ShortcutQuit")));
    EXPECT_FALSE(defaults().objectForKey(QStringLiteral("ShortcutQuit")).isValid());
}
