#pragma once

#include <QColor>
#include <QImage>
#include <QRect>

#include <functional>
#include <optional>

/// The whole X screen as the server composes it (through ImageMagick's `import`); null when it cannot be taken.
[[nodiscard]] QImage screenshot();

/// The pixel at (x, y) of a screenshot; invalid for a null image or a point outside it.
[[nodiscard]] QColor screenshotPixel(const QImage &image, int x, int y);

/// The bounds, in screen coordinates, of what is drawn in `area` of a screenshot on the area's plain background (the
/// colour of its pixel (1, 1)), as an icon on a panel; none when nothing of at least 4 x 4 pixels is drawn there.
[[nodiscard]] std::optional<QRect> markOnPlainBackground(const QImage &shot, const QRect &area);

/// Presses the left button at (from, from) and drags down the diagonal to (to, to) in 20-pixel steps with xdotool.
/// While the button is still down it takes screenshots (from inside whatever loop the press runs) until (probe,
/// probe) shows `colour` or about twenty seconds passed, then lets the button go. Returns that last screenshot; null
/// when the drag did not happen.
[[nodiscard]] QImage screenshotWhileDraggingDiagonally(int from, int to, int probe, const QColor &colour);

/// Waits until two screenshots of `area` in a row are the same: a fade, a slide or a spinner has ended. False when the
/// area still moves after twenty seconds.
[[nodiscard]] bool waitUntilStill(const QRect &area);

/// Waits until `area` of the screen holds still, runs `act` and waits until the area shows something else: what `act`
/// started has been handled and drawn. False when `act` fails or nothing changes within twenty seconds.
[[nodiscard]] bool actUntilAreaChanges(const QRect &area, const std::function<bool()> &act);
