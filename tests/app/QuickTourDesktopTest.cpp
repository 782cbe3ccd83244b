#include "tests/app/QuickTourProgram.h"
#include "tests/support/InkoraFixture.h"

// The quick tour of the real program under a window manager (openbox), without a compositing manager.
class QuickTourDesktopTest : public InkoraFixture
{
};

TEST_F(QuickTourDesktopTest, EveryPageKeepsTheKeyboardAndTheTourEndsAsTheOverlayWas)
{
    QuickTourProgram program;
    ASSERT_TRUE(program.startIntoTheTour()) << program.output().constData();
    program.expectEveryPageKeepsTheKeyboard();
}

TEST_F(QuickTourDesktopTest, AClickedTextOnTheTextPageTakesWhatIsTyped)
{
    QuickTourProgram program;
    ASSERT_TRUE(program.startIntoTheTour()) << program.output().constData();
    program.expectAClickedTextTakesWhatIsTyped();
}
