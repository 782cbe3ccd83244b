#include "canvas/OverlayShape.h"

#include "canvas/DirectFrames.h"
#include "canvas/MRKOWindow.h"
#include "foundation/InkoraLog.h"
#include "platform/Services.h"
#include "platform/WindowStack.h"

#include <QBackingStore>
#include <QChildEvent>
#include <QGuiApplication>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>
#include <vector>

namespace inkora {

QRegion paintedRegion(const QImage &image, const QRect &rect)
{
    const QRect area = rect & image.rect();
    std::vector<QRect> runs;
    // Alpha is the last byte of each pixel in the formats painted here (premultiplied RGBA and ARGB32 on little
    // endian machines alike read the alpha from the same place through qAlpha).
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        int x = area.left();
        while (x <= area.right()) {
            while (x <= area.right() && qAlpha(line[x]) == 0)
                ++x;
            const int start = x;
            while (x <= area.right() && qAlpha(line[x]) != 0)
                ++x;
            if (x > start)
                runs.emplace_back(start, y, x - start, 1);
        }
    }
    QRegion region;
    region.setRects(runs.data(), int(runs.size()));
    return region;
}

void showPaintedAtFullColour(QImage &image, const QRect &rect)
{
    if (image.depth() != 32 || !image.hasAlphaChannel())
        return;
    const QRect area = rect & image.rect();
    if (area.isEmpty())
        return;
    // Read from a copy with a pixel of margin: a faint pixel, whose own colour rounding has lost, takes the colour of
    // the most opaque pixel around it, the ink it is the edge of.
    const QRect source = area.adjusted(-1, -1, 1, 1) & image.rect();
    const QImage before = image.copy(source);
    const auto at = [&](int x, int y) {
        return reinterpret_cast<const QRgb *>(before.constScanLine(y - source.y()))[x - source.x()];
    };
    for (int y = area.top(); y <= area.bottom(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = area.left(); x <= area.right(); ++x) {
            QRgb best = at(x, y);
            if (qAlpha(best) == 0 || qAlpha(best) == 255)
                continue;
            for (int ny = std::max(y - 1, source.top()); ny <= std::min(y + 1, source.bottom()); ++ny) {
                for (int nx = std::max(x - 1, source.left()); nx <= std::min(x + 1, source.right()); ++nx) {
                    if (qAlpha(at(nx, ny)) > qAlpha(best))
                        best = at(nx, ny);
                }
            }
            // The three colour bytes alike, whichever order they come in.
            line[x] = qUnpremultiply(best) | 0xff000000u;
        }
    }
}

namespace {

// Covers the window above its other children, so that its paint event comes once they have all painted into the
// backing store and before Qt puts it on the screen.
class FlushProbe final : public QWidget
{
public:
    FlushProbe(QWidget &window, std::function<void(const QRegion &)> painted)
        : QWidget(&window), m_painted(std::move(painted))
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        setProperty(DirectFrames::kPaintsNothing, true);
        setGeometry(window.rect());
    }

protected:
    void paintEvent(QPaintEvent *event) override { m_painted(event->region()); }

private:
    std::function<void(const QRegion &)> m_painted;
};

const QWidget *g_renderingOffscreen = nullptr; // the window OverlayShape::renderInto draws

// The window's backing store while it paints, when it is an image whose alpha tells ink from clear pixels.
QImage *backingStoreImage(const QWidget &window)
{
    QBackingStore *store = window.backingStore();
    QPaintDevice *device = store ? store->paintDevice() : nullptr;
    if (!device || device->devType() != QInternal::Image)
        return nullptr;
    auto *image = static_cast<QImage *>(device);
    return image->hasAlphaChannel() ? image : nullptr;
}

} // namespace

OverlayShape::OverlayShape(QWidget &window) : QObject(&window), m_window(window)
{
    auto &windowSystem = platform::services().windowSystem;
    if (!windowSystem)
        return;
    m_compositingMonitor = windowSystem->addCompositingMonitor([this](bool compositing) { setShaped(!compositing); });
    watch(&m_window);
    // Raising the overlay over another program's window leaves the catcher under that window.
    platform::WindowStack::shared().addRestackObserver(this, [this] {
        if (m_catching)
            platform::services().windowSystem->setPointerCatcher(m_window, true);
    });
    m_shaped = !windowSystem->hasCompositingManager();
    if (m_shaped)
        qCInfo(lcCanvas) << "OverlayShape: no compositing manager; the overlay shows only its ink";
    // Made once, before the window shows: made on a compositing manager stopping, its showing would repaint the
    // whole window.
    m_probe = new FlushProbe(m_window, [this](const QRegion &region) { shapeBeforeFlush(region); });
    m_probe->show();
}

OverlayShape::~OverlayShape()
{
    delete m_probe; // its paint calls us
}

void OverlayShape::watch(QObject *object)
{
    object->installEventFilter(this);
    for (QObject *child : object->children()) {
        if (child->isWidgetType())
            watch(child);
    }
}

bool OverlayShape::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::ChildAdded:
        if (QObject *child = static_cast<QChildEvent *>(event)->child(); child && child->isWidgetType()) {
            watch(child);
            if (watched == &m_window && m_probe && child != m_probe)
                m_probe->raise();
        }
        break;
    case QEvent::Paint:
        if (!m_rendering)
            m_storePainted = true; // Qt paints into the store, so it has pixels from now on
        if (m_shaped && !m_rendering && watched != m_probe) {
            auto *widget = static_cast<QWidget *>(watched);
            const QRegion region = static_cast<QPaintEvent *>(event)->region();
            m_dirty += widget == &m_window ? region : region.translated(widget->mapTo(&m_window, QPoint()));
            scheduleFrame();
        }
        break;
    case QEvent::Show:
        if (watched == &m_window) {
            if (m_shaped)
                rebuild();
            updatePointerCatcher();
        }
        break;
    case QEvent::Hide:
        if (watched == &m_window)
            updatePointerCatcher();
        break;
    case QEvent::Move:
    case QEvent::Resize:
        if (watched == &m_window && m_probe)
            m_probe->setGeometry(m_window.rect());
        if (watched == &m_window && m_catching)
            updatePointerCatcher();
        break;
    default:
        break;
    }
    return false;
}

void OverlayShape::setShaped(bool shaped)
{
    if (shaped == m_shaped)
        return;
    m_shaped = shaped;
    qCInfo(lcCanvas) << (shaped ? "OverlayShape: the compositing manager stopped; the overlay shows only its ink"
                                : "OverlayShape: a compositing manager runs; the overlay is transparent");
    if (shaped) {
        rebuild();
        // What the window shows again on its next flush, its ink's edges made for a compositing manager's blending.
        if (QImage *image = m_storePainted ? backingStoreImage(m_window) : nullptr)
            showPaintedAtFullColour(*image, image->rect());
    } else if (m_window.testAttribute(Qt::WA_WState_Created)) {
        platform::services().windowSystem->removeWindowShape(m_window);
        m_window.update(); // the ink's edges to be blended again
    }
    m_dirty = QRegion();
    updatePointerCatcher();
}

void OverlayShape::shapeBeforeFlush(const QRegion &logical)
{
    if (!m_shaped || m_rendering || !m_window.isVisible())
        return;
    QImage *image = backingStoreImage(m_window);
    if (!image)
        return; // the next frame renders the window instead
    const QRect rect = logical.boundingRect() & m_window.rect();
    m_dirty -= QRegion(rect);
    const QRect device = deviceRect(rect) & image->rect();
    if (device.isEmpty())
        return;
    // Cut and added in one go before the flush: where ink went, the desktop shows; where it came, the screen keeps
    // what it showed (the window has no background) until the flush that follows puts the ink there.
    platform::services().windowSystem->updateWindowShape(m_window, QRegion(device), paintedRegion(*image, device));
    // The shape's hard edge stands for the edge's partial alpha, which nothing blends here. Qt clears what it
    // repaints, so the pixels changed are painted afresh before they are flushed again.
    showPaintedAtFullColour(*image, device);
}

void OverlayShape::updatePointerCatcher()
{
    const auto *overlay = qobject_cast<const MRKOWindow *>(&m_window);
    const bool catching = m_shaped && m_window.isVisible() && !(overlay && overlay->ignoresMouseEvents());
    if (!catching && !m_catching)
        return;
    m_catching = catching;
    platform::services().windowSystem->setPointerCatcher(m_window, catching);
}

void OverlayShape::scheduleFrame()
{
    if (m_framePending)
        return;
    m_framePending = true;
    // After the paint that reported the change, once per turn of the event loop however many paints came.
    QTimer::singleShot(0, this, [this] {
        m_framePending = false;
        applyFrame();
    });
}

QRect OverlayShape::deviceRect(const QRect &logical) const
{
    const double scale = m_window.devicePixelRatioF();
    return QRectF(logical.x() * scale, logical.y() * scale, logical.width() * scale, logical.height() * scale)
        .toAlignedRect();
}

void OverlayShape::applyFrame()
{
    if (!m_shaped || m_dirty.isEmpty() || !m_window.isVisible()) {
        m_dirty = QRegion();
        return;
    }
    const QRect logical = m_dirty.boundingRect() & m_window.rect();
    m_dirty = QRegion();
    if (logical.isEmpty())
        return;
    const QRect device = deviceRect(logical);
    QImage image(device.size(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(m_window.devicePixelRatioF());
    image.fill(Qt::transparent);
    renderInto(image, logical);
    const QRegion painted = paintedRegion(image, image.rect()).translated(device.topLeft());
    platform::services().windowSystem->updateWindowShape(m_window, QRegion(device), painted);
}

bool OverlayShape::isRenderingOffscreen(const QWidget &window)
{
    return g_renderingOffscreen == &window;
}

void OverlayShape::renderInto(QImage &image, const QRect &logical)
{
    m_rendering = true;
    const QWidget *outer = std::exchange(g_renderingOffscreen, &m_window);
    m_window.render(&image, QPoint(), QRegion(logical), QWidget::DrawChildren);
    g_renderingOffscreen = outer;
    m_rendering = false;
}

void OverlayShape::rebuild()
{
    if (!m_window.testAttribute(Qt::WA_WState_Created))
        return;
    const QRect logical = m_window.rect();
    const QRect device = deviceRect(logical);
    QImage image(device.size(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(m_window.devicePixelRatioF());
    image.fill(Qt::transparent);
    renderInto(image, logical);
    platform::services().windowSystem->updateWindowShape(m_window, QRegion(), paintedRegion(image, image.rect()));
}

} // namespace inkora
