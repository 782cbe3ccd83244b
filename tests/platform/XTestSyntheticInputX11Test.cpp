#include "platform/KeyPlacement.h"
#include "platform/KeyboardLayout.h"
#include "platform/Keys.h"
#include "platform/NotificationCenter.h"
#include "platform/linux/XTestSyntheticInput.h"
#include "platform/linux/XcbSpareKeys.h"
#include "platform/linux/XkbKeyboardLayout.h"
#include "tests/support/ForeignWindows.h"
#include "tests/support/InkoraFixture.h"
#include "tests/support/KeyCounter.h"
#include "tests/support/KeyPrinter.h"
#include "tests/support/Processes.h"
#include "tests/support/WaitFor.h"
#include "tests/support/XcbDisplay.h"

#include <QGuiApplication>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QTest>
#include <QWidget>

#include <xcb/xcb.h>
#include <xkbcommon/xkbcommon-keysyms.h>

#include <cstdlib>
#include <cstring>
#include <memory>

// Without a window manager: the focus is set directly.
namespace {

std::uint32_t atomOf(xcb_connection_t *c, const char *name)
{
    xcb_intern_atom_reply_t *atom =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name), nullptr);
    const std::uint32_t found = atom ? atom->atom : XCB_ATOM_NONE;
    std::free(atom);
    return found;
}

class XTestSyntheticInputX11Test : public InkoraFixture
{
protected:
    void TearDown() override
    {
        // The next tests on the display find no window manager named.
        if (m_connection) {
            xcb_delete_property(m_connection, m_root, atomOf(m_connection, "_NET_SUPPORTING_WM_CHECK"));
            xcb_delete_property(m_connection, m_root, atomOf(m_connection, "_NET_ACTIVE_WINDOW"));
            xcb_disconnect(m_connection);
        }
        InkoraFixture::TearDown();
    }

    /// What a window manager that ended (crashed, or killed) leaves on the root window: the name of its own window,
    /// which named itself and is gone now, and of the window that was active.
    void leaveEndedWindowManager(std::uint32_t active)
    {
        m_connection = connectToDisplay(m_root);
        ASSERT_NE(m_root, 0u);
        std::uint32_t check = 0;
        {
            ForeignWindows manager;
            ASSERT_TRUE(manager.isConnected());
            check = manager.create(false);
            for (const std::uint32_t window : {check, m_root})
                manager.setProperty(window, "_NET_SUPPORTING_WM_CHECK", XCB_ATOM_WINDOW, check);
            manager.setProperty(m_root, "_NET_ACTIVE_WINDOW", XCB_ATOM_WINDOW, active);
        }
        ASSERT_TRUE(waitFor([&] {
            xcb_get_window_attributes_reply_t *attributes =
                xcb_get_window_attributes_reply(m_connection, xcb_get_window_attributes(m_connection, check), nullptr);
            std::free(attributes);
            return !attributes;
        })) << "the server ends the window manager's connection";
    }

private:
    xcb_connection_t *m_connection = nullptr;
    std::uint32_t m_root = 0;
};

} // namespace

// A key pressed in one of our windows goes on to the other program's window, never back to ours, and the keyboard
// comes back to ours afterwards. A window manager that ended answers no request to activate a window: where it left
// its names on the root window, the keyboard goes there and back directly all the same.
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

    for (const bool endedWindowManager : {false, true}) {
        SCOPED_TRACE(endedWindowManager ? "a window manager that ended left its names" : "no window manager ran");
        if (endedWindowManager)
            ASSERT_NO_FATAL_FAILURE(leaveEndedWindowManager(std::uint32_t(ours.winId())));
        other.clear();
        EXPECT_TRUE(input->forwardKeystroke(platform::kKeyJ, 0, xev));
        EXPECT_TRUE(waitFor([&] { return other.released() == 1; })) << other.output().constData();
        EXPECT_EQ(other.pressed(), QStringList{QStringLiteral("j")});
        EXPECT_TRUE(waitFor([&] { return !input->isHandingOver() && focusedWindow() == ours.winId(); }))
            << "the keyboard is on " << focusedWindow() << ", not back on " << ours.winId();
    }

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
    ASSERT_TRUE(giveKeyboardTo(xev));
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

namespace {

/// What the display's keymap has on a keycode, as xmodmap reads it ("Right NoSymbol Right"); empty for no keysym.
QString keysymsOn(quint32 x11KeyCode)
{
    const QRegularExpression line(QStringLiteral("^keycode\\s+%1 =(.*)$").arg(x11KeyCode),
                                  QRegularExpression::MultilineOption);
    return line.match(runForOutput(QStringLiteral("xmodmap"), {QStringLiteral("-pke")})).captured(1).trimmed();
}

} // namespace

// A keymap without Right, as a remote-desktop server may have: the slide key goes on a key code lent to Right, the
// same one while it is lent, which the key tables never take for a key of the keyboard; it is given back afterwards.
TEST_F(XTestSyntheticInputX11Test, AKeysymNoKeyTypesGoesOnALentKeyCodeThatIsGivenBack)
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    ASSERT_TRUE(x11);
    const auto layout = platform::XkbKeyboardLayout::fromX11(x11->connection());
    ASSERT_TRUE(layout);
    int changes = 0;
    const platform::ObserverToken token = platform::NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(platform::kKeyboardLayoutDidChangeNotification), layout.get(),
        [&](const platform::Notification &) { ++changes; });
    // The display serves the next tests with the keymap it started with.
    const auto restore = qScopeGuard([] {
        EXPECT_TRUE(run(QStringLiteral("setxkbmap"), {QStringLiteral("us")}));
        platform::setKeyPlacement({});
    });
    const quint32 evdevRight = platform::x11KeyCodeFromKeyCode(platform::kKeyRightArrow);
    ASSERT_NE(evdevRight, 0u);
    ASSERT_TRUE(run(QStringLiteral("xmodmap"), {QStringLiteral("-e"), QStringLiteral("keycode %1 =").arg(evdevRight)}));
    ASSERT_TRUE(waitFor([&] {
        drainMainQueue();
        return platform::x11KeyCodeFromKeyCode(platform::kKeyRightArrow) == 0;
    })) << "the key tables follow: no key has Right";

    const auto input = platform::XTestSyntheticInput::create();
    ASSERT_TRUE(input);
    KeyPrinter presentation;
    const quint64 xev = presentation.start();
    ASSERT_NE(xev, 0u) << presentation.output().constData();
    ASSERT_TRUE(giveKeyboardTo(xev));
    presentation.clear();
    changes = 0;

    EXPECT_TRUE(input->postKeystroke(platform::kKeyRightArrow, 0, xev));
    EXPECT_TRUE(input->postKeystroke(platform::kKeyRightArrow, 0, xev));
    ASSERT_TRUE(waitFor([&] { return presentation.released() == 2; })) << presentation.output().constData();
    EXPECT_EQ(presentation.pressed(), QStringList(2, QStringLiteral("Right"))) << presentation.output().constData();
    static const QRegularExpression lentRight(QStringLiteral("keycode (\\d+) \\(keysym 0xff53, Right\\)"));
    QList<quint32> lent;
    for (QRegularExpressionMatchIterator it = lentRight.globalMatch(QString::fromLatin1(presentation.output()));
         it.hasNext();)
        lent << it.next().captured(1).toUInt();
    ASSERT_EQ(lent.size(), 4) << "press and release of each";
    EXPECT_EQ(QSet<quint32>(lent.begin(), lent.end()).size(), 1) << "one key code while it is lent";
    EXPECT_NE(lent.front(), evdevRight);

    // The keymap changed as the key code was lent: the tables, read again, leave it out.
    ASSERT_TRUE(waitFor([&] {
        drainMainQueue();
        return changes > 0;
    }));
    EXPECT_EQ(platform::x11KeyCodeFromKeyCode(platform::kKeyRightArrow), 0u);
    EXPECT_EQ(platform::keyCodeFromX11(lent.front()), platform::kNoKeyCode);

    EXPECT_TRUE(waitFor([&] { return keysymsOn(lent.front()).isEmpty(); })) << "the key code is given back";
}

// A run that ends without giving back what it lent (killed, or its connection lost) leaves the key codes noted: the
// next start gives them back, but never those of a lender that still runs, which gives them back itself.
TEST_F(XTestSyntheticInputX11Test, KeyCodesLeftLentByALenderThatIsGoneAreGivenBackByTheNextStart)
{
    for (const bool killed : {false, true}) {
        SCOPED_TRACE(killed ? "the lender is killed" : "the lender runs");
        xcb_connection_t *lenderConnection = xcb_connect(nullptr, nullptr);
        const auto disconnect = qScopeGuard([&] { xcb_disconnect(lenderConnection); });
        auto lender = std::make_unique<platform::XcbSpareKeys>(lenderConnection);
        const quint32 lent = lender->lend(XKB_KEY_F35);
        ASSERT_NE(lent, 0u);
        ASSERT_TRUE(keysymsOn(lent).startsWith(QLatin1String("F35"))) << qPrintable(keysymsOn(lent));

        if (killed) {
            // As a kill -9 ends it: the server closes its connection, and nothing of it runs.
            const xcb_window_t resource = xcb_generate_id(lenderConnection);
            const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(lenderConnection)).data->root;
            xcb_create_window(lenderConnection, 0, resource, root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                              XCB_COPY_FROM_PARENT, 0, nullptr);
            std::free(xcb_get_input_focus_reply(lenderConnection, xcb_get_input_focus(lenderConnection), nullptr));
            xcb_connection_t *killer = xcb_connect(nullptr, nullptr);
            std::free(xcb_request_check(killer, xcb_kill_client_checked(killer, resource)));
            xcb_disconnect(killer);
        }
        xcb_connection_t *nextConnection = xcb_connect(nullptr, nullptr);
        const auto disconnectNext = qScopeGuard([&] { xcb_disconnect(nextConnection); });
        const platform::XcbSpareKeys next(nextConnection);
        if (killed)
            EXPECT_EQ(keysymsOn(lent).toStdString(), "") << "the next start gives it back";
        else
            EXPECT_TRUE(keysymsOn(lent).startsWith(QLatin1String("F35"))) << "a running lender's is left alone";

        lender.reset();
        EXPECT_EQ(keysymsOn(lent).toStdString(), "") << "given back";
    }
}
