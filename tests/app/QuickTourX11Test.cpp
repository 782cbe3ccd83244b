#include "tests/app/QuickTourProgram.h"
#include "tests/support/InkoraFixture.h"

// The quick tour of the real program under Xvfb with a compositing manager and no window manager.
class QuickTourX11Test : public InkoraFixture
{
};

TEST_F(QuickTourX11Test, EveryPageKeepsTheKeyboardAndTheTourEndsAsTheOverlayWas)
{
    QuickTourProgram program;
    ASSERT_TRUE(program.startIntoTheTour()) << program.output().constData();
    program.expectEveryPageKeepsTheKeyboard();
}

TEST_F(QuickTourX11Test, AClickedTextOnTheTextPageTakesWhatIsTyped)
{
    QuickTourProgram program;
    ASSERT_TRUE(program.startIntoTheTour()) << program.output().constData();
    program.expectAClickedTextTakesWhatIsTyped();
}
