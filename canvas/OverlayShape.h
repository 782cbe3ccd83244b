#pragma once

#include "platform/WindowSystem.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QRegion>

#include <memory>

class QImage;
class QWidget;

namespace inkora {

/// The painted pixels of `image` inside `rect` (device pixels) as a region of one-pixel rows: what stays visible
/// of a shaped window there.
[[nodiscard]] QRegion paintedRegion(const QImage &image, const QRect &rect);
/// Gives the partly clear pixels of `image` (premultiplied, 32 bits a pixel) inside `rect` their full colour, opaque:
/// without a compositing manager the X server shows a pixel's colour as it is stored, as if over black. A faint pixel
/// takes the colour of the most opaque pixel beside it.
void showPaintedAtFullColour(QImage &image, const QRect &rect);

/// Keeps an overlay window from hiding the desktop when no compositing manager runs: the window's X shape follows
/// its painted pixels, so the desktop stays visible around the ink; an invisible window under it keeps taking the
/// pointer while the overlay takes mouse events. The shape changes while Qt repaints, after the widgets painted and
/// before the new pixels go to the screen: shaped later, ink that went away would show black for a moment (without a
/// compositing manager an ARGB window's clear pixels are black).
/// With a compositing manager the window is plainly transparent. Follows a compositing manager that starts or stops.
class OverlayShape final : public QObject
{
    Q_OBJECT
public:
    explicit OverlayShape(QWidget &window);
    ~OverlayShape() override;

    [[nodiscard]] bool isShaped() const { return m_shaped; }
    /// Whether the window is being drawn into an image of the shape's own: its widgets then paint there, not into
    /// the window's backing store, which may have no pixels yet (asked for them at a scale factor, Qt crashes).
    [[nodiscard]] static bool isRenderingOffscreen(const QWidget &window);
    /// The window's pointer input changed (click-through, showing, hiding).
    void updatePointerCatcher();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setShaped(bool shaped);
    void watch(QObject *object);
    void scheduleFrame();
    void applyFrame();
    void rebuild();
    void renderInto(QImage &image, const QRect &logical);
    void shapeBeforeFlush(const QRegion &logical);
    [[nodiscard]] QRect deviceRect(const QRect &logical) const;

    QWidget &m_window; // owns us
    std::unique_ptr<platform::WindowSystem::Monitor> m_compositingMonitor;
    QPointer<QWidget> m_probe; // the window's topmost child: its paint comes last
    QRegion m_dirty;           // logical window coordinates, painted since the last frame and not shaped yet
    bool m_shaped = false;
    bool m_framePending = false;
    bool m_rendering = false;
    bool m_storePainted = false; // the backing store has pixels to read
    bool m_catching = false;
};

} // namespace inkora
