#pragma once

#include <QRect>
#include <QtGlobal>

/// The desktop's panel that scripts/test runs along the top of the xfwm4 display, with a tray that hosts
/// StatusNotifierItems on the display's session bus (the test's own).

/// Whether the panel's tray hosts a StatusNotifierItem of the process `pid`: one whose place the tray keeps to itself.
[[nodiscard]] bool panelTrayHostsItemOf(qint64 pid);

/// The main screen's area that the panel leaves to windows, as the X server tells it now (Qt's
/// QScreen::availableGeometry), in Qt's global coordinates.
[[nodiscard]] QRect workArea();

/// Ends the helper that a program of the test started on the test's session bus: it outlives the program, as at log-in,
/// and would meet the display's next test.
void endHelperOnSessionBus();
