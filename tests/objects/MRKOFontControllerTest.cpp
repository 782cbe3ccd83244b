/*
 * Exercises the shared font controller: previews while family and face menu items are highlighted,
 * restoring when a menu closes without a choice, and undo and redo of a changed font. It also
 * covers storing a default face by its PostScript name and turning PostScript names back into
 * faces. SetUp waits for the family menu, which is built on a worker and delivered through the
 * main queue. It then sets DejaVu Sans 48 as the current font and registers a target whose
 * callback records the family it reads at each notification. Undo history is cleared after that
 * setup and again in TearDown, so only the test's own steps can be undone.
 */
#include "objects/MRKOFontController.h"

#include "app/AppDelegate.h"
#include "foundation/MRKOUtils.h"
#include "objects/MRKOFontUtils.h"
#include "platform/Defaults.h"
#include "platform/UndoManager.h"
#include "tests/support/InkoraFixture.h"

#include <QAction>
#include <QFontDatabase>
#include <QFontInfo>
#include <QMenu>
#include <QThread>

namespace {

// The defaults key under which the chosen default face's PostScript name is stored.
const QString kDefaultFontKey = QStringLiteral("DefaultFont");

class MRKOFontControllerTest : public InkoraFixture
{
protected:
    void SetUp() override
    {
        InkoraFixture::SetUp();
        // Removing the stored default first means the default-face test begins with no face saved
        // by an earlier run.
        MRKOUtils::userDefaults().removeObjectForKey(kDefaultFontKey);
        // The family list is made on a worker; its menu arrives through the main queue.
        for (int i = 0; i < 10000 && !controller().isPopulated(); ++i) {
            drainMainQueue();
            QThread::msleep(1);
        }
        ASSERT_TRUE(controller().isPopulated());
        controller().setFont(MRKOFontUtils::fontWithFamilyName(QStringLiteral("DejaVu Sans"), 48));
        // The callback appends the family of the controller's font as it stands when notified.
        // m_told therefore records both how many notifications came and what each one saw.
        controller().setTarget(&m_client, [this](MRKOFontController &c) { m_told.push_back(family(c.font())); });
        // The setFont above is not meant to be undoable by the tests, so the history is emptied
        // after it.
        AppDelegate::undoManager().removeAllActions();
    }
    void TearDown() override
    {
        // The controller is shared across tests, so the target must be dropped before m_client
        // goes away with the fixture.
        controller().clearTarget();
        AppDelegate::undoManager().removeAllActions();
        InkoraFixture::TearDown();
    }

    static MRKOFontController &controller() { return MRKOFontController::sharedFontController(); }
    static QString family(const QFont &font) { return QFontInfo(font).family(); }

    static QAction *familyItem(const QString &identifier)
    {
        // Items are matched by the controller's identifier, not by title.
        for (QAction *item : controller().fontFamiliesMenu()->actions())
            if (MRKOFontController::identifierOfItem(item) == identifier)
                return item;
        ADD_FAILURE() << "no family item " << identifier.toStdString();
        return nullptr;
    }
    static QAction *itemTitled(const QMenu &menu, const QString &title)
    {
        for (QAction *item : menu.actions())
            if (item->text() == title)
                return item;
        ADD_FAILURE() << "no item " << title.toStdString();
        return nullptr;
    }

    QObject m_client;
    std::vector<QString> m_told; // the family the client read, per notification
};

} // namespace

TEST_F(MRKOFontControllerTest, HighlightsPreviewOnceSettledAndClosingWithoutAChoiceRestores)
{
    MRKOFontController &c = controller();
    QMenu *families = c.fontFamiliesMenu();
    c.menuWillOpen();
    // Three highlights come 10 ms apart, and the loop's last advance already puts 10 ms after the
    // final one.
    for (const char *name : {"DejaVu Serif", "DejaVu Sans Mono", "DejaVu Serif"}) {
        c.menuWillHighlightItem(families, familyItem(QLatin1String(name)));
        advance(0.010);
    }
    // 10 + 14 = 24 ms after the last highlight, no notification has come.
    advance(0.014);
    EXPECT_TRUE(m_told.empty()) << "still within 25 ms of the last highlight";
    advance(0.002);
    // At 26 ms exactly one notification has come, for the last highlighted family. The two earlier
    // highlights never reached the client.
    EXPECT_EQ(m_told, std::vector<QString>{QStringLiteral("DejaVu Serif")});

    // The face menu is told apart by identity: its items preview a face of the family.
    c.menuWillHighlightItem(c.fontFacesMenu(), itemTitled(*c.fontFacesMenu(), QStringLiteral("Bold")));
    // A face highlight previews at once, with no settling delay. It builds on DejaVu Sans, the
    // font set before the menu opened, and not on the previewed Serif.
    EXPECT_TRUE(c.font().bold());
    EXPECT_EQ(family(c.font()), QStringLiteral("DejaVu Sans"));

    c.menuDidClose();
    advance(0.1);
    // Closing without a choice restores the font from before the opening, non-bold, and notifies
    // the client with it.
    EXPECT_EQ(family(c.font()), QStringLiteral("DejaVu Sans"));
    EXPECT_FALSE(c.font().bold());
    EXPECT_EQ(m_told.back(), QStringLiteral("DejaVu Sans"));
    EXPECT_FALSE(AppDelegate::undoManager().canUndo()) << "previews register nothing";

    // A choice sticks; the next opening that ends without one goes back to it, not to the font before.
    c.menuWillOpen();
    c.menuWillHighlightItem(families, familyItem(QStringLiteral("DejaVu Serif")));
    // Selecting an item while the menu is open makes it the font the next close keeps.
    c.fontFamilySelected(familyItem(QStringLiteral("DejaVu Serif")));
    c.menuDidClose();
    advance(0.1);
    EXPECT_EQ(family(c.font()), QStringLiteral("DejaVu Serif"));
    c.menuWillOpen();
    c.menuWillHighlightItem(families, familyItem(QStringLiteral("DejaVu Sans Mono")));
    c.menuDidClose();
    advance(0.1);
    // Highlighting Mono and closing without a choice returns to Serif, the last choice, rather
    // than to the Sans set in SetUp.
    EXPECT_EQ(family(c.font()), QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(m_told.back(), QStringLiteral("DejaVu Serif"));
}

TEST_F(MRKOFontControllerTest, OnlyAChangeRegistersChangeFontAndItsUndoRegistersTheRedo)
{
    MRKOFontController &c = controller();
    platform::UndoManager &undo = AppDelegate::undoManager();
    c.menuWillOpen();
    c.fontFamilySelected(familyItem(QStringLiteral("DejaVu Sans")));
    // The menu shows DejaVu Sans, already current, so selecting it leaves the undo stack empty.
    EXPECT_FALSE(undo.canUndo()) << "the current font chosen again";

    c.fontFamilySelected(familyItem(QStringLiteral("DejaVu Serif")));
    EXPECT_EQ(family(c.font()), QStringLiteral("DejaVu Serif"));
    ASSERT_TRUE(undo.canUndo());
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Change Font"));
    // Undo puts back DejaVu Sans, and in doing so makes a redo action with the same name.
    undo.undo();
    EXPECT_EQ(family(c.font()), QStringLiteral("DejaVu Sans"));
    ASSERT_TRUE(undo.canRedo());
    EXPECT_EQ(undo.redoActionName(), QStringLiteral("Change Font"));
    undo.redo();
    EXPECT_EQ(family(c.font()), QStringLiteral("DejaVu Serif"));
    // 30 ms is past the 25 ms settling window seen in the highlight test. By then the client's
    // last read is the redone Serif.
    advance(0.03);
    EXPECT_EQ(m_told.back(), QStringLiteral("DejaVu Serif"));
}

TEST_F(MRKOFontControllerTest, ADefaultFaceIsStoredByItsPostScriptNameAndSystemRemovesIt)
{
    MRKOFontController &c = controller();
    // Picking a family as the default stores its PostScript name and not its family name.
    c.defaultFontFamilySelected(familyItem(QStringLiteral("DejaVu Sans")));
    EXPECT_EQ(MRKOUtils::userDefaults().stringForKey(kDefaultFontKey), QStringLiteral("DejaVuSans"))
        << "not the condensed face, which also names itself DejaVu Sans Book";
    const std::unique_ptr<QMenu> faces =
        c.fontFaceMenuWithFont(MRKOFontUtils::fontWithFamilyName(QStringLiteral("DejaVu Sans"), 14), false);
    c.defaultFontFaceSelected(itemTitled(*faces, QStringLiteral("Bold")));
    EXPECT_EQ(MRKOUtils::userDefaults().stringForKey(kDefaultFontKey), QStringLiteral("DejaVuSans-Bold"));
    ASSERT_TRUE(c.defaultFont());
    EXPECT_EQ(family(*c.defaultFont()), QStringLiteral("DejaVu Sans"));
    EXPECT_TRUE(c.defaultFont()->bold());

    // Choosing the item named after the system font removes the key entirely instead of storing a
    // name, and defaultFont then returns nothing.
    c.defaultFontFamilySelected(familyItem(MRKOFontUtils::systemFontName()));
    EXPECT_FALSE(MRKOUtils::userDefaults().objectForKey(kDefaultFontKey).isValid());
    EXPECT_FALSE(c.defaultFont());
}

TEST_F(MRKOFontControllerTest, PostScriptNamesReadBackAsTheSameFace)
{
    struct Row
    {
        const char *family;
        const char *style;
        const char *name;
    };
    // The rows include DejaVu Sans Condensed, whose PostScript name must stay distinct from the
    // regular Book face of the same family.
    const std::vector<Row> rows = {
        {"DejaVu Sans", "Book", "DejaVuSans"},
        {"DejaVu Sans", "Bold", "DejaVuSans-Bold"},
        {"DejaVu Sans", "Bold Oblique", "DejaVuSans-BoldOblique"},
        {"DejaVu Sans", "Condensed", "DejaVuSansCondensed"},
        {"DejaVu Serif", "Book", "DejaVuSerif"},
        {"DejaVu Sans Mono", "Book", "DejaVuSansMono"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const QFont font = QFontDatabase::font(QLatin1String(row.family), QLatin1String(row.style), 20);
        EXPECT_EQ(MRKOFontUtils::postScriptName(font), QLatin1String(row.name));
        // Reading the name back must give the same family and style name, so the two functions
        // invert each other for these faces.
        const std::optional<QFont> back = MRKOFontUtils::fontWithPostScriptName(QLatin1String(row.name), 20);
        ASSERT_TRUE(back);
        EXPECT_EQ(QFontInfo(*back).family(), QLatin1String(row.family));
        EXPECT_EQ(QFontInfo(*back).styleName(), QLatin1String(row.style));
    }
}
