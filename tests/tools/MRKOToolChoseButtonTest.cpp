/*
 * Checks the group tool button. A click on the selected button swaps to the group's other tool and
 * stores it under the group's identifier. A click on an unselected button, or one made while the
 * hand is on, only sends the action. Holding the press for about 0.25 s opens a menu of the
 * group's tools, and dragging more than 10 points cancels that. Stored choices are read at
 * construction and taken only when they name a tool of the group; the fixture counts each
 * actionSent and keeps the sender's tag, so tests see which tool the action carried.
 */
#include "tools/MRKOToolChoseButton.h"

#include "foundation/MRKOUtils.h"
#include "platform/Defaults.h"
#include "tests/tools/ToolsFixture.h"

#include <QAction>
#include <QMenu>
#include <QTest>

#include <functional>
#include <vector>

class MRKOToolChoseButtonTest : public ToolsFixture
{
protected:
    platform::Defaults &defaults() { return MRKOUtils::userDefaults(); }

    /// A group button on the panel that counts the actions it sends.
    std::unique_ptr<MRKOToolChoseButton> makeButton(const QString &identifier, qint64 interfaceTag)
    {
        // The button reads any stored choice for its identifier when constructed.
        auto button = std::make_unique<MRKOToolChoseButton>(identifier, interfaceTag);
        QObject::connect(button.get(), &MRKOButton::actionSent, [this](MRKOButton *sender) {
            ++m_actions;
            m_lastTag = sender->tag();
        });
        place(*button);
        return button;
    }

    int m_actions = 0;
    qint64 m_lastTag = -1;
};

TEST_F(MRKOToolChoseButtonTest, ClickOnTheSelectedButtonSwitchesToTheOtherToolAndRemembersIt)
{
    auto brush = makeButton(QStringLiteral("Brush"), 0);
    // State 1 makes the button selected, which is what turns a click into a switch.
    brush->setState(1);

    click(*brush);
    // The Brush group holds tools 0 and 4, so a click on tool 0 moves to 4 and the sent action
    // already carries 4.
    EXPECT_EQ(brush->tag(), 4);
    EXPECT_EQ(m_lastTag, 4);
    EXPECT_EQ(brush->descIdentifier(), QStringLiteral("Quick Arrow"));
    EXPECT_EQ(brush->imageName(), QStringLiteral("QuickArrowMedium"));
    // The choice is stored as a string under the group's identifier.
    EXPECT_EQ(defaults().stringForKey(QStringLiteral("Brush")), QStringLiteral("4"));

    click(*brush);
    EXPECT_EQ(brush->tag(), 0);
    EXPECT_EQ(defaults().stringForKey(QStringLiteral("Brush")), QStringLiteral("0"));
    EXPECT_EQ(m_actions, 2);

    // The choice survives a restart.
    defaults().setObject(QStringLiteral("4"), QStringLiteral("Brush"));
    // Flushing and reloading stands for a restart; a new button with interface tag 0 must still
    // come up with the stored 4.
    ASSERT_TRUE(defaults().flush());
    defaults().reload();
    EXPECT_EQ(MRKOToolChoseButton(QStringLiteral("Brush"), 0).tag(), 4);
}

TEST_F(MRKOToolChoseButtonTest, UnselectedButtonKeepsItsToolAndOnlySendsTheAction)
{
    auto arrow = makeButton(QStringLiteral("Arrow"), 1);

    click(*arrow);

    EXPECT_EQ(arrow->tag(), 1);
    EXPECT_EQ(m_actions, 1);
    // An unselected click writes no choice at all.
    EXPECT_FALSE(defaults().objectForKey(QStringLiteral("Arrow")).isValid());
}

TEST_F(MRKOToolChoseButtonTest, WhileTheHandIsOnTheToolStaysAndTheActionIsSent)
{
    auto rectangle = makeButton(QStringLiteral("Rectangle"), 2);
    rectangle->setState(1);
    // auxAction on is the hand being on, which blocks the switch.
    m_delegate->auxAction = true;

    click(*rectangle);

    EXPECT_EQ(rectangle->tag(), 2);
    EXPECT_EQ(m_actions, 1);
}

TEST_F(MRKOToolChoseButtonTest, OnlyTheGroupsOwnRememberedToolIsTaken)
{
    struct Row
    {
        const char *name;
        QVariant stored;
        qint64 tag;
    };
    // The Arrow group holds tools 1 and 5, so only 5, as a string or a number, is taken; every
    // other value leaves the interface tag 1.
    const std::vector<Row> rows = {
        {"Line", QStringLiteral("5"), 5},           {"LineAsNumber", qint64(5), 5},
        {"NoRelatedTypes", QStringLiteral("9"), 1}, {"TextHasNoGroupButton", QStringLiteral("3"), 1},
        {"BrushGroup", QStringLiteral("0"), 1},     {"NotANumber", QStringLiteral("abc"), 1},
        {"Negative", QStringLiteral("-3"), 1},      {"Fraction", 5.5, 1},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        defaults().setObject(row.stored, QStringLiteral("Arrow"));
        MRKOToolChoseButton arrow(QStringLiteral("Arrow"), 1);
        EXPECT_EQ(arrow.tag(), row.tag);
        EXPECT_EQ(arrow.toolTypes(), (QList<quint64>{1, 5}));
        // Reading a stored value never rewrites or removes it, even when it is rejected.
        EXPECT_EQ(defaults().objectForKey(QStringLiteral("Arrow")), row.stored); // left as it was
        // Cycling and the menu work from the group's own tools.
        arrow.setState(1);
        place(arrow);
        click(arrow);
        // A selected click cycles to the group's other tool: from 5 to 1, or from 1 to 5.
        EXPECT_EQ(arrow.tag(), row.tag == 1 ? 5 : 1);
    }
}

TEST_F(MRKOToolChoseButtonTest, LongPressOpensTheGroupsMenuAndTheReleaseSendsNothing)
{
    auto brush = makeButton(QStringLiteral("Brush"), 4);
    brush->setState(1);

    press(*brush);
    // 0.24 s shows no menu and 0.26 s does, which brackets the 0.25 s long press.
    advance(0.24);
    EXPECT_EQ(brush->openMenu(), nullptr);
    advance(0.02);

    QMenu *menu = brush->openMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(brush->menuWasShownForLastMouseDown());
    const QList<QAction *> items = menu->actions();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0]->text(), QStringLiteral("Brush"));
    EXPECT_EQ(items[1]->text(), QStringLiteral("Quick Arrow"));
    EXPECT_FALSE(items[0]->isChecked());
    EXPECT_TRUE(items[1]->isChecked());
    EXPECT_FALSE(items[0]->icon().isNull());
    // Anchored 16 points in from the button's lower left corner and 4 below it.
    EXPECT_EQ(menu->pos(), brush->mapToGlobal(QPoint(16, 44)));

    // The release after the menu opened sends nothing and keeps the tool.
    release(*brush);
    EXPECT_EQ(m_actions, 0);
    EXPECT_EQ(brush->tag(), 4);

    menu->setActiveAction(items[0]);
    QTest::keyClick(menu, Qt::Key_Return); // choosing closes the menu and sends the action with the chosen tool
    EXPECT_EQ(brush->openMenu(), nullptr);
    EXPECT_EQ(m_actions, 1);
    EXPECT_EQ(m_lastTag, 0);
    // A tool chosen from the menu is stored just like one chosen by clicking.
    EXPECT_EQ(defaults().stringForKey(QStringLiteral("Brush")), QStringLiteral("0"));
    EXPECT_FALSE(brush->isHighlighted());
}

TEST_F(MRKOToolChoseButtonTest, EveryWayTheMenuClosesEndsThePress)
{
    auto arrow = makeButton(QStringLiteral("Arrow"), 1);
    // Escape, a click outside and a chosen item must each close the menu and end the press.
    const std::vector<std::pair<const char *, std::function<void(QMenu &)>>> ways = {
        {"Escape", [](QMenu &menu) { QTest::keyClick(&menu, Qt::Key_Escape); }},
        {"ClickOutside", [](QMenu &menu) { QTest::mouseClick(&menu, Qt::LeftButton, {}, QPoint(-20, -20)); }},
        {"ItemChosen",
         [](QMenu &menu) {
             menu.setActiveAction(menu.actions().constLast());
             QTest::keyClick(&menu, Qt::Key_Return);
         }},
    };
    for (const auto &[name, close] : ways) {
        SCOPED_TRACE(name);
        press(*arrow);
        advance(0.25);
        QMenu *menu = arrow->openMenu();
        ASSERT_NE(menu, nullptr);
        EXPECT_TRUE(arrow->isHighlighted());

        close(*menu);

        EXPECT_EQ(arrow->openMenu(), nullptr);
        EXPECT_FALSE(arrow->isHighlighted());
        EXPECT_FALSE(arrow->mouseIsDown());
        release(*arrow); // had the menu not taken it
    }
    // Only the chosen item sends an action; it picks the menu's last entry, Arrow's tool 5.
    EXPECT_EQ(m_actions, 1);
    EXPECT_EQ(arrow->tag(), 5);
}

TEST_F(MRKOToolChoseButtonTest, DragBeforeTheLongPressOpensNoMenuAndTheReleaseStillActs)
{
    auto arrow = makeButton(QStringLiteral("Arrow"), 1);

    press(*arrow, QPoint(20, 20));
    drag(*arrow, QPoint(30, 20)); // 10 points: still a press
    EXPECT_FALSE(arrow->mouseIsDragged());
    // 11 points passes the 10-point limit, so the press becomes a drag.
    drag(*arrow, QPoint(31, 20));
    EXPECT_TRUE(arrow->mouseIsDragged());
    // 0.5 s is past the long-press time, yet a drag opens no menu.
    advance(0.5);
    EXPECT_EQ(arrow->openMenu(), nullptr);

    release(*arrow, QPoint(31, 20));
    EXPECT_EQ(m_actions, 1);
}

TEST_F(MRKOToolChoseButtonTest, CheckOfAnEarlierPressDoesNothing)
{
    auto arrow = makeButton(QStringLiteral("Arrow"), 1);

    press(*arrow);
    advance(0.1);
    release(*arrow);
    advance(0.1);
    press(*arrow); // the first press's check falls due while this one is down
    advance(0.1);
    // Timeline: press at 0, release at 0.1, press at 0.2; the first press's check falls due at
    // 0.25 and is ignored, and this press's check at 0.45 opens the menu.
    EXPECT_EQ(arrow->openMenu(), nullptr);
    advance(0.2);
    ASSERT_NE(arrow->openMenu(), nullptr); // this press's own check

    // Closed so no popup menu is left open.
    arrow->openMenu()->close();
}

TEST_F(MRKOToolChoseButtonTest, ReleaseOutsideOnlyClearsTheHighlight)
{
    auto arrow = makeButton(QStringLiteral("Arrow"), 1);
    arrow->setState(1);

    press(*arrow);
    EXPECT_TRUE(arrow->isHighlighted());
    // (60, 20) lies outside the button, so the release is not a click.
    release(*arrow, QPoint(60, 20));

    EXPECT_FALSE(arrow->isHighlighted());
    EXPECT_EQ(arrow->tag(), 1);
    EXPECT_EQ(m_actions, 0);
}
