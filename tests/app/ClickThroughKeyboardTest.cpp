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

    QWidget m_toolBar;
    inkora::ClickThroughKeyboard m_keyboard;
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

// The click with Menu held was the user's choice: nothing takes the keyboard back from that program as Menu comes up.
TEST_F(ClickThroughKeyboardTest, TheProgramClickedWithMenuHeldKeepsTheKeyboardAsMenuComesUp)
{
    menu(true);
    click(kOtherWindow);
    menu(false);
    EXPECT_EQ(fakes().windowSystem->keyboardReturns(), QList<quint64>{kOtherWindow});
    EXPECT_TRUE(fakes().windowSystem->keyboardTakers().isEmpty());
}
