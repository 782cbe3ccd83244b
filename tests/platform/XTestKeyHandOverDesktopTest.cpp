#include "platform/Keys.h"
#include "platform/linux/XTestSyntheticInput.h"
#include "tests/support/InkoraFixture.h"
#include "tests/support/KeyCounter.h"
#include "tests/support/KeyPrinter.h"
#include "tests/support/Processes.h"
#include "tests/support/WaitFor.h"
#include "tests/support/XcbDisplay.h"

#include <QScopeGuard>
#include <QTest>

#include <xcb/xcb.h>

#include <cstdlib>

// Keys for another program's window under a window manager (openbox), which keeps its own account of who has the
// keyboard: it is asked to hand the keyboard over, and to hand it back.
namespace {

using XTestKeyHandOverDesktopTest = InkoraFixture;

} // namespace

TEST_F(XTestKeyHandOverDesktopTest, KeysPostedInABurstArriveInOrderOnceEachAndTheKeyboardComesBack)
{
    const auto input = platform::XTestSyntheticInput::create();
    ASSERT_TRUE(input);
    KeyPrinter other;
    const quint64 xev = other.start();
    ASSERT_NE(xev, 0u) << other.output().constData();
    KeyCounter ours;
    ours.setGeometry(500, 100, 200, 200);
    ours.show();
    ASSERT_TRUE(waitFor([&] {
        ours.activateWindow();
        return focusedWindow() == ours.winId();
    })) << "our window takes the keyboard";
    other.clear();

    for (const quint16 key : {platform::kKeyRightArrow, platform::kKeyLeftArrow, platform::kKeyJ})
        EXPECT_TRUE(input->postKeystroke(key, 0, xev));
    EXPECT_TRUE(input->forwardKeystroke(platform::kKeyRightArrow, 0, xev));

    EXPECT_TRUE(waitFor([&] { return other.pressed().size() >= 4 && !input->isHandingOver(); }))
        << other.output().constData();
    EXPECT_EQ(other.pressed(), (QStringList{QStringLiteral("Right"), QStringLiteral("Left"), QStringLiteral("j"),
                                            QStringLiteral("Right")}));
    EXPECT_TRUE(waitFor([&] { return focusedWindow() == ours.winId(); }))
        << "the keyboard is on " << focusedWindow() << ", not back on " << ours.winId();
    EXPECT_EQ(ours.keys, 0);

    // Another program's window that is not on screen gets no key, and the keyboard stays.
    std::uint32_t root = 0;
    xcb_connection_t *const elsewhere = connectToDisplay(root);
    const auto disconnect = qScopeGuard([elsewhere] { xcb_disconnect(elsewhere); });
    ASSERT_NE(root, 0u);
    const std::uint32_t hidden = xcb_generate_id(elsewhere);
    xcb_create_window(elsewhere, XCB_COPY_FROM_PARENT, hidden, root, 0, 0, 10, 10, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    std::free(xcb_get_input_focus_reply(elsewhere, xcb_get_input_focus(elsewhere), nullptr)); // made by now
    log().expectWarning(QStringLiteral("is not on screen; key not sent"));
    EXPECT_TRUE(input->postKeystroke(platform::kKeyJ, 0, hidden));
    EXPECT_FALSE(input->isHandingOver());
    EXPECT_EQ(focusedWindow(), ours.winId());
    EXPECT_EQ(other.pressed().size(), 4);
}
