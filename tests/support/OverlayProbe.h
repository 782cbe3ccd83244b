#pragma once

#include "tests/support/Processes.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

/// The mapped windows that xdotool's search finds with these criteria ("--pid", "123"); none when it finds none.
[[nodiscard]] QList<quint64> searchVisibleWindows(const QStringList &criteria);

/// Whether a window named "Inkora" is mapped on the test's X server: the overlay, which changes nothing on screen
/// by itself.
[[nodiscard]] bool overlayVisible();

/// The rectangles of the input shape of the process's screen-sized window, the overlay (0: clicks go through it);
/// none while it is not mapped.
[[nodiscard]] std::optional<int> overlayInputRects(qint64 processId);

/// Waits until the program's output says its launch completed (its shortcuts are grabbed by then), types `keys` once
/// and waits for `shown`. Once only: a second press would hide an overlay that is merely slow to appear on a busy
/// machine. `output` returns all the program has written so far.
[[nodiscard]] bool showOverlayOnceLaunched(const std::function<QByteArray()> &output,
                                           const std::function<bool()> &shown = overlayVisible,
                                           const QString &keys = QStringLiteral("super+alt+d"));
