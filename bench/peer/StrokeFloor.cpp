// The least a Qt 6 program on X11 can spend on a stroke: a translucent full-screen window that takes the pointer's
// samples and, with --draw, draws each segment into an image and repaints the segment's area. stroke-cpu --floor
// runs it beside Inkora, so that what Qt's input and painting cost by themselves is known.
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRasterWindow>
#include <QScreen>

namespace {

class FloorWindow final : public QRasterWindow
{
public:
    explicit FloorWindow(bool draw) : m_draw(draw)
    {
        setFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint);
        QSurfaceFormat surface = format();
        surface.setAlphaBufferSize(8);
        setFormat(surface);
        setGeometry(screen()->geometry());
        m_ink = QImage(size(), QImage::Format_ARGB32_Premultiplied);
        m_ink.fill(Qt::transparent);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(this);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        for (const QRect &rect : event->region())
            painter.drawImage(rect, m_ink, rect);
    }

    void mousePressEvent(QMouseEvent *event) override { m_last = event->position(); }

    void mouseMoveEvent(QMouseEvent *event) override
    {
        if (!m_draw || !(event->buttons() & Qt::LeftButton))
            return;
        const QPointF to = event->position();
        QPainter painter(&m_ink);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Qt::red, 10, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(m_last, to);
        painter.end();
        update(QRectF(m_last, to).normalized().adjusted(-6, -6, 6, 6).toAlignedRect());
        m_last = to;
    }

private:
    bool m_draw;
    QImage m_ink;
    QPointF m_last;
};

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication application(argc, argv);
    FloorWindow window(application.arguments().contains(QStringLiteral("--draw")));
    window.show();
    return application.exec();
}
