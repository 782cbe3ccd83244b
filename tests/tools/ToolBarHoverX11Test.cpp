#include "tests/support/InkoraFixture.h"
#include "tests/support/OptionsProgram.h"

#include <QTest>

// The real program's tool panel with the pointer resting on a button, its help read from the program's widgets as a
// screen reader reads them.
class ToolBarHoverX11Test : public InkoraFixture
{
};

TEST_F(ToolBarHoverX11Test, APointerRestingOnAToolButtonShowsItsDescriptionUntilItMoves)
{
    ASSERT_TRUE(writeProgramSettings(QStringLiteral("'UseToolTips': True")));
    OptionsProgram program(QStringLiteral(INKORA_PROGRAM));
    ASSERT_TRUE(program.makeReadable());
    ASSERT_TRUE(program.startAndShowOverlay()) << program.output().constData();

    // The Rectangle button's centre lies 124 pixels below the panel's top.
    ASSERT_TRUE(program.hoverInPanel(QPoint(30, 124)));
    const QString description = QStringLiteral("Rectangle Tool");
    ASSERT_TRUE(program.waitUntilShown(description)) << program.showingTexts().join(QLatin1Char('\n')).toStdString();
    QTest::qWait(1500); // a resting pointer's time, in which the description must not go
    EXPECT_TRUE(program.shows(description)) << "it stays while the pointer rests";

    ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), QStringLiteral("700"), QStringLiteral("400")}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !program.shows(description); }, 10000)) << "it goes with the pointer";
    EXPECT_TRUE(program.terminate()) << program.output().constData();
}
