#include "platform/Keys.h"
#include "platform/linux/XTestSyntheticInput.h"
#include "tests/support/InkoraFixture.h"
#include "tests/support/KeyCounter.h"
#include "tests/support/KeyPrinter.h"
#include "tests/support/Processes.h"
#include "tests/support/WaitFor.h"

#include <QScopeGuard>
#include <QTest>
#include <QWidget>

// Without a window manager: the focus is set directly.
namespace {

using XTestSyntheticInputX11Test = InkoraFixture;

} // namespace

// A key pressed in one of our windows goes on to the other program's window, never back to ours, and the keyboard
// comes back to ours afterwards.
TEST_F(XTestSyntheticInputX11Test, AForwardedKeyReachesTheOtherWindowAndNeverOurs)
{
    const auto input = platform::XTestSyntheticInput::create();
    ASSERT_TRUE(input);
    KeyPrinter other;
    const quint64 xev = other.start();
    ASSERT_NE(xev, 0u) << other.output().constData();

    KeyCounter ours;
    ours.setGeometry(500, 100, 200, 200);
    ours.show();
    ours.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&ours, 10000));
    ASSERT_TRUE(waitFor([&] { return focusedWindow() == ours.winId(); }));
    other.clear();

    EXPECT_TRUE(input->forwardKeystroke(platform::kKeyJ, 0, xev));
    EXPECT_TRUE(waitFor([&] { return other.released() == 1; })) << other.output().constData();
    EXPECT_EQ(other.pressed(), QStringList{QStringLiteral("j")});
    EXPECT_TRUE(waitFor([&] { return !input->isHandingOver() && focusedWindow() == ours.winId(); }))
        << "the keyboard comes back";

    // Our own window, or none: nothing is sent, so nothing can come back.
    other.clear();
    log().expectWarning(QStringLiteral("forwardKeystroke: no window of another program"));
    EXPECT_FALSE(input->forwardKeystroke(platform::kKeyJ, 0, ours.winId()));
    log().expectWarning(QStringLiteral("forwardKeystroke: no window of another program"));
    EXPECT_FALSE(input->forwardKeystroke(platform::kKeyJ, 0, 0));
    QTest::qWait(500); // time for a key that was sent after all to arrive: none must
    EXPECT_EQ(ours.keys, 0);
    EXPECT_TRUE(other.pressed().isEmpty());
}

// The key being forwarded is still held, as a person holds it for a moment: the X server takes no second press of a
// key that is down, so the other program gets the press once the key has come up, not only the release.
TEST_F(XTestSyntheticInputX11Test, AKeyStillHeldReachesTheOtherWindowWholeOnceItComesUp)
{
    const auto input = platform::XTestSyntheticInput::create();
    ASSERT_TRUE(input);
    KeyPrinter other;
    const quint64 xev = other.start();
    ASSERT_NE(xev, 0u) << other.output().constData();
    // xev has the keyboard already, so that nothing waits for its window to take it.
    ASSERT_TRUE(waitFor([&] {
        (void)xdotool({QStringLiteral("windowfocus"), QString::number(xev)});
        return focusedWindow() == xev;
    }));
    ASSERT_TRUE(xdotool({QStringLiteral("keydown"), QStringLiteral("j")}));
    auto release = qScopeGuard([] { (void)xdotool({QStringLiteral("keyup"), QStringLiteral("j")}); });
    ASSERT_TRUE(waitFor([&] { return !other.pressed().isEmpty(); })) << other.output().constData();
    other.clear();

    // Posted while the key is down; it comes up a moment later.
    EXPECT_TRUE(input->forwardKeystroke(platform::kKeyJ, 0, xev));
    EXPECT_TRUE(xdotool({QStringLiteral("keyup"), QStringLiteral("j")}));
    release.dismiss();

    EXPECT_TRUE(waitFor([&] { return other.released() == 2; })) << other.output().constData();
    EXPECT_EQ(other.pressed(), QStringList{QStringLiteral("j")}) << other.output().constData();
}
