#include "tests/remote/PhoneProgramFixture.h"
#include "tests/support/KeyPrinter.h"
#include "tests/support/OverlayProbe.h"
#include "tests/support/Processes.h"
#include "tests/support/Screenshot.h"
#include "tests/support/WaitFor.h"
#include "tests/support/XcbWindowProbe.h"

#include <QStringList>
#include <QTest>

#include <functional>
#include <string>

// The real program under a window manager, with a phone of the test's own and the presentation in front: another
// program's window, which prints the keys that reach it.
namespace {

class MRKOClickerDesktopTest : public PhoneProgramFixture
{
protected:
    void TearDown() override
    {
        if (HasFailure())
            ADD_FAILURE() << "the program said:\n"
                          << output.constData() << "\nthe presentation got:\n"
                          << m_presentation.output().constData();
        PhoneProgramFixture::TearDown();
    }

    /// Starts the presentation and gives it the keyboard; its window, or 0 with a failure.
    quint64 startPresentation()
    {
        const quint64 window = m_presentation.start();
        if (!window || !waitFor([&] {
                (void)xdotool({QStringLiteral("windowactivate"), QString::number(window)});
                return focusedWindow() == window;
            })) {
            ADD_FAILURE() << "the presentation does not show and take the keyboard";
            return 0;
        }
        return window;
    }

    /// Whether a window of the program has the keyboard.
    bool programHasKeyboard()
    {
        const quint64 focus = focusedWindow();
        for (const XcbWindowProbe::Window &window : m_probe.mappedWindowsOfProcess(program.process.processId()))
            if (window.id == focus)
                return true;
        return false;
    }

    /// The phone's "next slide", `count` times in a row, as quickly as a presenter taps.
    void nextSlides(int count)
    {
        for (int i = 0; i < count; ++i)
            phone.reply(hex("FEEDFACEE1"));
    }

    /// The keys that reached the presentation but for the modifiers, which our shortcuts leave with the window that has
    /// the keyboard, separated by spaces.
    std::string presentedKeys()
    {
        QStringList keys = m_presentation.pressed();
        keys.removeIf([](const QString &key) { return key.endsWith(QLatin1String("_L")); });
        return keys.join(QLatin1Char(' ')).toStdString();
    }

    /// The presentation got `count` Right keys and nothing else, once the keyboard is back where it was.
    void expectRights(int count, const std::function<bool()> &keyboardBack)
    {
        const std::string rights = QStringList(count, QStringLiteral("Right")).join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(waitFor([&] { return presentedKeys().size() >= rights.size() && keyboardBack(); }))
            << "keys: " << presentedKeys();
        EXPECT_EQ(presentedKeys(), rights);
    }

    KeyPrinter m_presentation;
    XcbWindowProbe m_probe;
};

TEST_F(MRKOClickerDesktopTest, TurnsTheSlideWithTheOverlayHiddenShownAndInGhostMode)
{
    const quint64 presentation = startPresentation();
    ASSERT_NE(presentation, 0u);
    ASSERT_TRUE(startConnected());

    // Hidden: the presentation has the keyboard, and keeps it.
    nextSlides(2);
    expectRights(2, [&] { return focusedWindow() == presentation; });

    // Shown, with a stroke over the slide: the tool bar has the keyboard, and has it again after three quick taps.
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("super+alt+d")}));
    ASSERT_TRUE(waitFor([&] { return overlayVisible() && programHasKeyboard(); })) << "the overlay shows";
    const quint64 toolBar = focusedWindow();
    const QPoint from(600, 500);
    const QPoint to(900, 500);
    const QPoint middle = (from + to) / 2;
    ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(from.x()),
                         QString::number(from.y()), QStringLiteral("mousedown"), QStringLiteral("1"),
                         QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(to.x()),
                         QString::number(to.y()), QStringLiteral("mouseup"), QStringLiteral("1")}));
    const auto inkShows = [&] {
        return screenshotPixel(screenshot(), middle.x(), middle.y()) != screenshotPixel(before, middle.x(), middle.y());
    };
    ASSERT_TRUE(waitFor(inkShows)) << "the stroke shows";
    nextSlides(3);
    expectRights(5, [&] { return focusedWindow() == toolBar; });
    EXPECT_TRUE(overlayVisible());
    EXPECT_TRUE(inkShows()) << "the stroke stays over the slide";
    // Escape reaches the tool bar, not the presentation.
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Escape")}));
    EXPECT_TRUE(waitFor([] { return !overlayVisible(); })) << "Escape hides the overlay";

    // Ghost mode, which leaves the keyboard with the tool bar: it is there again afterwards.
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("super+alt+d")}));
    ASSERT_TRUE(waitFor([&] { return overlayVisible() && programHasKeyboard(); })) << "the overlay shows again";
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("F1")}));
    ASSERT_TRUE(waitFor([&] { return overlayInputRects(program.process.processId()) == 0 && programHasKeyboard(); }))
        << "ghost mode";
    const quint64 holder = focusedWindow();
    nextSlides(2);
    expectRights(7, [&] { return focusedWindow() == holder; });
    EXPECT_TRUE(overlayVisible());
}

} // namespace
