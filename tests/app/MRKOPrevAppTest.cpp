#include "app/MRKOPrevApp.h"

#include "platform/fake/FakeWindowSystem.h"
#include "tests/support/InkoraFixture.h"

#include <QCoreApplication>

// The program the phone's slide keys go to: the last other one in front, never ours, and never the window that the
// window manager picks by itself when the one the user worked in goes.
namespace {

constexpr quint64 kShell = 0x2c00009; // other programs' windows, as the window system names them
constexpr quint64 kNotes = 0x2e0000b;
const QString kSlidesId = QStringLiteral("org.example.Slides");

using MRKOPrevAppTest = InkoraFixture;

TEST_F(MRKOPrevAppTest, FollowsAnotherProgramInFrontButNeverOursNorNone)
{
    platform::FakeWindowSystem &windows = *fakes().windowSystem;
    const MRKOPrevApp &prev = MRKOPrevApp::sharedPrevApp();
    windows.changeActiveWindow(kSlidesId, 4242, 0x2a00007);
    windows.changeActiveWindow(QStringLiteral("com.Inkora.Inkora"), QCoreApplication::applicationPid(), 0x3000001);
    windows.changeActiveWindow(QString(), 0, 0);

    EXPECT_EQ(prev.windowID(), 0x2a00007u);
    EXPECT_EQ(prev.processID(), 4242);
    EXPECT_EQ(prev.appIdentifier(), kSlidesId);
}

TEST_F(MRKOPrevAppTest, TheWindowTheWindowManagerPicksAsTheOneInFrontGoesIsNobodysChoice)
{
    struct Row
    {
        const char *what;
        bool told;     // the watch of the window that went has told
        double picked; // seconds after it went, the window manager or the user makes the shell the active window
        quint64 expected;
    };
    const Row rows[] = {
        {"the window manager's pick, once the watch told", true, 0.2, 0},
        {"the window manager's pick, before the watch tells", false, 0.0, 0},
        {"the user's pick a while later", true, 4.0, kShell},
    };
    platform::FakeWindowSystem &windows = *fakes().windowSystem;
    const MRKOPrevApp &prev = MRKOPrevApp::sharedPrevApp();
    quint64 slides = 0x2a00007;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        ++slides;
        windows.changeActiveWindow(kSlidesId, 4242, slides);
        ASSERT_EQ(prev.windowID(), slides);

        windows.windowGoes(slides, row.told);
        advance(row.picked);
        windows.changeActiveWindow(QStringLiteral("org.example.Shell"), 77, kShell);
        EXPECT_EQ(prev.windowID(), row.expected ? row.expected : slides) << "the keys go nowhere";

        // What the user puts in front afterwards is followed.
        advance(2.0);
        windows.changeActiveWindow(QStringLiteral("org.example.Notes"), 88, kNotes);
        EXPECT_EQ(prev.windowID(), kNotes);
    }
}

} // namespace
