#pragma once

#include <QWidget>

class QImage;

/// A window for the overlay to lie over: all white, or vertical black and white stripes 4 pixels wide.
class Backdrop final : public QWidget
{
public:
    bool stripes = false;

    /// Shows the window and waits until the screen shows it: exposed is not yet on screen under a compositing manager.
    [[nodiscard]] bool showOnScreen();

protected:
    void paintEvent(QPaintEvent *) override;
};

/// The longest run of pixels on one side of `threshold` (grey) along row y, from x0 to x1: a stripe's width, however
/// its edges were smoothed.
[[nodiscard]] int longestRun(const QImage &image, int y, int x0, int x1, int threshold);
