/*
 * Builds a small frameless floating window that takes no input and paints a filled circle of the
 * stored colour at its centre, and moves it so that centre sits on the pointer. colorBall creates
 * the window at 20 × 20 points and parents a view to it. The view reads the window's colour and
 * diameter at each paint, so setColor redraws by updating the view, while a new diameter shows
 * only at the next paint.
 */
#include "canvas/MRKOColorBall.h"

#include "platform/Screens.h"
#include "platform/Services.h"
#include "platform/WindowStack.h"
#include "platform/WindowSystem.h"

#include <QCursor>
#include <QPainter>

std::unique_ptr<MRKOColorBall> MRKOColorBall::colorBall()
{
    auto ball = std::make_unique<MRKOColorBall>(QRectF(0, 0, kSide, kSide));
    // Parented to the window, the view is destroyed with it; the returned pointer is the only
    // owner of the window.
    auto *view = new MRKOColorBallView(*ball, ball.get()); // child
    view->setGeometry(0, 0, int(kSide), int(kSide));
    return ball;
}

MRKOColorBall::MRKOColorBall(const QRectF &contentRect) : QWidget(nullptr)
{
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::NoDropShadowWindowHint |
                   Qt::WindowDoesNotAcceptFocus | Qt::X11BypassWindowManagerHint | Qt::WindowTransparentForInput);
    setGeometry(platform::qtFromFrame(contentRect));
    prepareWindow();
}

MRKOColorBall::~MRKOColorBall()
{
    platform::WindowStack::shared().remove(*this);
}

void MRKOColorBall::prepareWindow()
{
    // Sticky on every desktop and out of the task bar, transparent around the circle.
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowTitle(QStringLiteral("Inkora"));
    // Forces the native window to exist before the window system and the window stack are
    // configured with it.
    winId();
    platform::services().windowSystem->prepareFloatingWindow(*this);
    platform::WindowStack::shared().setLevel(*this, kLevel);
}

QRectF MRKOColorBall::frame() const
{
    return platform::frameFromQt(geometry());
}

void MRKOColorBall::updatePosition()
{
    const QPointF pointer = platform::pointFromQt(QPointF(QCursor::pos()));
    const QRectF current = frame();
    // Keeps the current size and offsets the origin by half of it: a 20-point window with the
    // pointer at (100, 50) gets its origin at (90, 40).
    setGeometry(platform::qtFromFrame(QRectF(pointer.x() - current.width() * 0.5, pointer.y() - current.height() * 0.5,
                                             current.width(), current.height())));
}

void MRKOColorBall::orderFront()
{
    updatePosition();
    if (!isVisible())
        show();
    platform::WindowStack::shared().orderFront(*this);
}

void MRKOColorBall::setColor(const inkora::SrgbColor &color)
{
    m_color = color;
    for (QWidget *child : findChildren<MRKOColorBallView *>())
        child->update();
}

MRKOColorBallView::MRKOColorBallView(MRKOColorBall &ball, QWidget *parent) : QWidget(parent), m_ball(ball) {}

void MRKOColorBallView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipRect(rect()); // a diameter above the window's side is cut at its edge
    const double size = m_ball.ballSize();
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_ball.color().toQColor());
    painter.drawEllipse(QRectF(width() * 0.5 - size * 0.5, height() * 0.5 - size * 0.5, size, size));
}
