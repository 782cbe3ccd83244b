#include "tests/support/ProgramFixture.h"

#include <QColor>

// The real program under the test's X server, its settings written by Python's plistlib: the colour of the tool
// the settings name (the Line tool) is the colour a drag draws with.
class ToolColorX11Test : public ProgramFixture
{
protected:
    /// Starts the program, shows the overlay and draws a line down the diagonal; the colour at its middle.
    QColor drawnColour(const QColor &expected)
    {
        if (!startAndShowOverlay())
            return {};
        // The line is read while the button is still down: in the default fade mode the finished line fades at once.
        return ProgramFixture::drawnColour(150, 350, 250, expected);
    }
};

TEST_F(ToolColorX11Test, PerToolColourOfTheStoredToolIsDrawn)
{
    writeSettings(QStringLiteral("'ToolTypeKey': 5, 'ToolColorFormat': 2,\n"
                                 "'LineColorSavedKey': '0.000000+0.000000+1.000000+1.000000',\n"
                                 "'ArrowColorSavedKey': '0.000000+1.000000+0.000000+1.000000'"));

    EXPECT_EQ(drawnColour(QColor(Qt::blue)), QColor(Qt::blue));
}

TEST_F(ToolColorX11Test, PerGroupColourOfTheStoredToolsGroupIsDrawn)
{
    writeSettings(QStringLiteral("'ToolTypeKey': 5, 'ToolColorFormat': 1,\n"
                                 "'LineColorSavedKey': '0.000000+0.000000+1.000000+1.000000',\n"
                                 "'GroupArrowColorSavedKey': '0.000000+1.000000+0.000000+1.000000'"));

    EXPECT_EQ(drawnColour(QColor(Qt::green)), QColor(Qt::green));
}
