#include "app/AppShell.h"
#include "platform/ProgramLayout.h"
#include "platform/TrashMover.h"

#include <QApplication>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {

/// The display (and its session bus) that ctest handed this test out of those scripts/test started: ctest names the
/// resource in CTEST_RESOURCE_GROUP_0_<TYPE> as "id:<id>,slots:1", scripts/test exports INKORA_TEST_<ID>_DISPLAY and
/// INKORA_TEST_<ID>_BUS for each, and INKORA_TEST_<ID>_SYSTEM_BUS, the system bus of its Avahi daemon. Without a
/// resource, the one display of `fallback` and the daemon named like it.
void useDisplay(const QByteArray &type, const char *fallback)
{
    QByteArray id;
    if (qgetenv("CTEST_RESOURCE_GROUP_0") == type) {
        const QByteArray resource = qgetenv("CTEST_RESOURCE_GROUP_0_" + type.toUpper());
        for (const QByteArray &field : resource.split(',')) {
            if (field.startsWith("id:"))
                id = field.mid(3).toUpper();
        }
    }
    const QByteArray display = id.isEmpty() ? qgetenv(fallback) : qgetenv("INKORA_TEST_" + id + "_DISPLAY");
    if (!display.isEmpty())
        qputenv("DISPLAY", display);
    if (const QByteArray bus = qgetenv("INKORA_TEST_" + id + "_BUS"); !id.isEmpty() && !bus.isEmpty())
        qputenv("INKORA_TEST_DBUS_ADDRESS", bus);
    // The command and settings of its window manager, for the tests that start it anew.
    QByteArray prefix = "INKORA_TEST_" + id;
    if (id.isEmpty())
        prefix = QByteArray(fallback).chopped(int(std::strlen("_DISPLAY")));
    for (const char *what : {"_WM", "_WM_ENV"}) {
        if (const QByteArray value = qgetenv(prefix + what); !value.isEmpty())
            qputenv(QByteArray("INKORA_TEST") + what, value);
    }
    // The display's own Avahi daemon, which finds the phones of this display's tests only.
    if (const QByteArray daemon = qgetenv(prefix + "_SYSTEM_BUS"); !daemon.isEmpty())
        qputenv("INKORA_TEST_SYSTEM_BUS_ADDRESS", daemon);
    qputenv("QT_QPA_PLATFORM", "xcb");
}

} // namespace

// One QApplication for the whole test program: offscreen, unless the test is labelled for a real X server.
int main(int argc, char *argv[])
{
    // The program's trash mover, which the code under test starts as a child of this program.
    if (const int moved = platform::TrashMover::runIfAsked(argc, argv); moved >= 0)
        return moved;
    const QByteArray label = qgetenv("INKORA_TEST_LABEL");
    if (label == "x11")
        useDisplay(label, "INKORA_TEST_DISPLAY");
    else if (label == "desktop")
        useDisplay(label, "INKORA_TEST_DESKTOP_DISPLAY");
    else if (label == "xfwm4")
        useDisplay(label, "INKORA_TEST_XFWM4_DISPLAY");
    else if (label == "icewm")
        useDisplay(label, "INKORA_TEST_ICEWM_DISPLAY");
    else if (label == "monitors")
        useDisplay(label, "INKORA_TEST_MONITORS_DISPLAY");
    else if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (const QByteArray bus = qgetenv("INKORA_TEST_DBUS_ADDRESS"); !bus.isEmpty())
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus);
    // The system bus of the test's Avahi daemon only for the daemon's own tests, and for the processes the phone tests
    // hand it to: a phone advertised there for one test would offer its Connect popover in the program another test is
    // watching. The others meet no daemon, nor the machine's.
    if (label != "avahi")
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/inkora-test-system-bus");
    else if (const QByteArray bus = qgetenv("INKORA_TEST_SYSTEM_BUS_ADDRESS"); !bus.isEmpty())
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", bus);
    testing::InitGoogleMock(&argc, argv);
    // gtest_discover_tests lists tests without needing a display or a bus.
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--gtest_list_tests") == 0)
            return RUN_ALL_TESTS();
    }
    QApplication app(argc, argv);
    platform::setMainProgramPath(QStringLiteral(INKORA_MAIN_PROGRAM));
    // As the program does at launch: the lower folders reach the shell through it.
    inkora::AppShell::install();
    return RUN_ALL_TESTS();
}
