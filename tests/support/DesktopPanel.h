#pragma once

#include <QRect>
#include <QtGlobal>

#include <optional>

/// The desktop's panel that scripts/test runs along the top of the xfwm4 display, with a tray that hosts
/// StatusNotifierItems on the display's session bus (the test's own).

/// Whether the panel's tray hosts a StatusNotifierItem of the process `pid`: one whose place the tray keeps to itself.
[[nodiscard]] bool panelTrayHostsItemOf(qint64 pid);

/// The main screen's area that the panel leaves to windows, as the X server tells it now (Qt's
/// QScreen::availableGeometry), in Qt's global coordinates.
[[nodiscard]] QRect workArea();

/// Where the tray shows the status icon of the process `pid`, in root coordinates: its own window that an XEmbed tray
/// (trayer, IceWM's task bar) embedded, or else the icon that the panel along the top draws for its
/// StatusNotifierItem, the only item of its tray, between the panel's empty middle and its clock. None while neither
/// shows it.
[[nodiscard]] std::optional<QRect> statusIconOf(qint64 pid);

/// Ends the helper that a program of the test started on the test's session bus: it outlives the program, as at log-in,
/// and would meet the display's next test.
void endHelperOnSessionBus();
