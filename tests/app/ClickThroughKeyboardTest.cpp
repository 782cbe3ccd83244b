#include "app/ClickThroughKeyboard.h"

#include "platform/fake/FakeRawInput.h"
#include "platform/fake/FakeWindowSystem.h"
#include "tests/support/InkoraFixture.h"

#include <QTest>
#include <QWidget>

namespace {

constexpr quint64 kOtherWindow = 0x2a00007; // another program's, as the window system names it

platform::Event eventOf(platform::EventType type, quint64 flags = 0)
{
    platform::Event event;
    event.type = type;
    event.modifierFlags = flags;
    return event;
}

} // namespace

class ClickThroughKeyboardTest : public InkoraFixture
{
protected:
    void SetUp() override
    {
        InkoraFixture::SetUp();
        // Ours with the keyboard, as the tool bar has it while the overlay shows.
        m_toolBar.setGeometry(0, 0, 60, 400);
        m_toolBar.show();
        m_toolBar.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&m_toolBar));
        m_keyboard.start();
    }

    void click(quint64 foreignWindow)
    {
        fakes().windowSystem->setForeignWindowUnderPointer(foreignWindow);
        fakes().rawInput->post(eventOf(platform::EventType::LeftMouseDown));
        fakes().rawInput->post(eventOf(platform::EventType::LeftMouseUp));
    }
    void menu(bool down) { fakes().rawInput->postFlagsChanged(down ? platform::kFunctionFlag : 0); }

    bool m_ghostMode = false;
    QWidget m_toolBar;
    inkora::ClickThroughKeyboard m_keyboard{[this] { return m_ghostMode; }};
};

TEST_F(ClickThroughKeyboardTest, AClickThatReachesAnotherProgramGivesItTheKeyboard)
{
    click(0);
    EXPECT_TRUE(fakes().windowSystem->keyboardReturns().isEmpty()) << "the overlay took the click";

    click(kOtherWindow);
    fakes().rawInput->post(eventOf(platform::EventType::RightMouseDown));
    EXPECT_EQ(fakes().windowSystem->keyboardReturns(), (QList<quint64>{kOtherWindow, kOtherWindow}));

    m_keyboard.stop();
    click(kOtherWindow);
    EXPECT_EQ(fakes().windowSystem->keyboardReturns().size(), 2) << "stopped with the overlay";
}

// Menu let go outside ghost mode: the overlay draws again, and the keys go to its tool bar again.
TEST_F(ClickThroughKeyboardTest, AsMenuComesUpOutsideGhostModeOurWindowTakesBackTheKeyboardAClickGaveAway)
{
    struct Row
    {
        const char *name;
        bool ghostMode;
        quint64 clicked; // 0: the click stays with the overlay
        bool takenBack;
    };
    const Row rows[] = {
        {"ClickedIntoAnotherProgram", false, kOtherWindow, true},
        {"InGhostModeTheKeyboardStaysWhereTheUserClicked", true, kOtherWindow, false},
        {"NoClickWentThrough", false, 0, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        m_ghostMode = row.ghostMode;
        const qsizetype before = fakes().windowSystem->keyboardTakers().size();

        menu(true);
        click(row.clicked);
        menu(false);

        const auto &takers = fakes().windowSystem->keyboardTakers();
        ASSERT_EQ(takers.size(), before + (row.takenBack ? 1 : 0));
        if (row.takenBack)
            EXPECT_EQ(takers.back(), &m_toolBar);
    }
}

TEST_F(ClickThroughKeyboardTest, AClickBeforeMenuWentDownTakesNothingBackAsItComesUp)
{
    click(kOtherWindow);
    menu(true);
    menu(false);
    EXPECT_TRUE(fakes().windowSystem->keyboardTakers().isEmpty());
}
