#include "tests/remote/PhoneProgramFixture.h"
#include "tests/support/KeyPrinter.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/Processes.h"
#include "tests/support/WaitFor.h"

#include <QRegularExpression>
#include <QScopeGuard>

// The real program on Xorg without input devices, whose keymap has the keycodes of the older X servers and of some
// remote-desktop servers rather than evdev's: Right is key 102 there, and evdev's 114 has no keysym.
namespace {

using MRKOClickerMonitorsTest = PhoneProgramFixture;

/// The keycode of the display's first key that types `keysym` ("Right"), as xmodmap reads the keymap; 0 for none.
int keycodeOf(const QString &keysym)
{
    const QRegularExpression line(QStringLiteral("^keycode\\s+(\\d+) = %1\\b").arg(keysym),
                                  QRegularExpression::MultilineOption);
    const QRegularExpressionMatch found = line.match(runForOutput(QStringLiteral("xmodmap"), {QStringLiteral("-pke")}));
    return found.hasMatch() ? found.captured(1).toInt() : 0;
}

// The phone's next and previous turn the slides as Right and Left, on the keys that type them on this server.
TEST_F(MRKOClickerMonitorsTest, NextAndPreviousTypeRightAndLeftWhereverTheServersKeymapHasThem)
{
    const int right = keycodeOf(QStringLiteral("Right"));
    ASSERT_NE(right, 0);
    ASSERT_NE(right, 114) << "this display's keymap has evdev's keycodes, which would test nothing here";
    KeyPrinter presentation;
    const quint64 window = presentation.start(QStringLiteral("400x300+200+200"));
    ASSERT_NE(window, 0u) << presentation.output().constData();
    // No window manager: the presentation takes the keyboard itself, as a click gives it.
    ASSERT_TRUE(giveKeyboardTo(window));
    // A session bus of the program's own: the shared one has the programs of other displays' tests.
    PrivateBus bus;
    ASSERT_TRUE(bus.isRunning());
    const QByteArray shared = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address().toUtf8());
    const auto restore = qScopeGuard([&] { qputenv("DBUS_SESSION_BUS_ADDRESS", shared); });
    ASSERT_TRUE(startConnected());
    presentation.clear();

    for (const char *command : {"FEEDFACEE1", "FEEDFACEE0", "FEEDFACEE1"})
        phone.reply(hex(command));

    EXPECT_TRUE(waitFor([&] { return presentation.released() >= 3 && focusedWindow() == window; }))
        << presentation.output().constData() << "\nthe program said:\n"
        << output.constData();
    EXPECT_EQ(presentation.pressed().join(QLatin1Char(' ')).toStdString(), "Right Left Right")
        << presentation.output().constData();
    EXPECT_TRUE(
        presentation.output().contains(QByteArray("keycode ") + QByteArray::number(right) + " (keysym 0xff53, Right)"))
        << presentation.output().constData();
    EXPECT_EQ(output.count("not sent"), 0) << output.constData();
}

} // namespace
