#pragma once

#include "foundation/SrgbColor.h"

#include <QRectF>
#include <QWidget>

#include <memory>

/// A tiny floating window, 20 × 20 points, showing a filled circle of its colour centred on the pointer, at level
/// 102 on every desktop. It moves only when told (`updatePosition`, `orderFront`); nothing in the program shows
/// one, as the canvas draws its own colour ball.
class MRKOColorBall final : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kLevel = 102;
    static constexpr double kSide = 20; // points

    /// A new window with its circle view; the caller owns it.
    [[nodiscard]] static std::unique_ptr<MRKOColorBall> colorBall();
    explicit MRKOColorBall(const QRectF &contentRect);
    ~MRKOColorBall() override;

    void prepareWindow();
    /// Centres the window on the pointer.
    void updatePosition();
    /// Centres it on the pointer, then shows it above the others of its level.
    void orderFront();
    [[nodiscard]] const inkora::SrgbColor &color() const { return m_color; }
    /// Stores the colour and redraws the circle.
    void setColor(const inkora::SrgbColor &color);
    /// The circle's diameter in points; 0 until set. Setting it does not redraw.
    [[nodiscard]] double ballSize() const { return m_ballSize; }
    void setBallSize(double size) { m_ballSize = size; }
    /// Global frame in points, y up.
    [[nodiscard]] QRectF frame() const;

private:
    inkora::SrgbColor m_color;
    double m_ballSize = 0;
};

/// Draws its window's circle, clipped to its bounds.
class MRKOColorBallView final : public QWidget
{
    Q_OBJECT
public:
    explicit MRKOColorBallView(MRKOColorBall &ball, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    MRKOColorBall &m_ball; // not owned; the window that holds the view
};
