#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>

#include <vector>

class QWidget;

namespace inkora {

class OverlayShape;

/// What else paints in a canvas's window besides the canvas: its visible siblings and children, through the widgets
/// that paint nothing (probes). Learnt once and again only when a widget of the window is added, removed, shown,
/// hidden, moved, resized or re-marked, which it watches, so that asking at every frame of a stroke costs no walk
/// over the window's widgets. Main thread only.
class OtherPainters final : public QObject
{
public:
    /// A widget with this property set paints nothing (a probe): the canvas may paint over it.
    static constexpr const char *kPaintsNothing = "inkoraPaintsNothing";

    explicit OtherPainters(QWidget &canvas);
    Q_DISABLE_COPY_MOVE(OtherPainters)

    /// Whether a visible widget other than the canvas, in its window or on it, paints in `bounds` (canvas pixels).
    [[nodiscard]] bool paintIn(const QRect &bounds);
    /// The window's shape keeper, if it has one.
    [[nodiscard]] const OverlayShape *shape();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    /// Watches the window's widgets and learns what paints, when the window changed or what was learnt is stale.
    void learnIfNeeded();
    void watchTree(QObject &object);
    /// Adds the visible widgets under `parent` other than the canvas that paint, each with the probes it lies in.
    void collect(const QWidget &parent, std::vector<QRect> &probes);

    QWidget &m_canvas; // not owned
    QPointer<QWidget> m_window;
    std::vector<QPointer<QObject>> m_watched;
    // Each widget that paints: its rectangle and those of the probes it lies in (canvas pixels). It paints in bounds
    // that all of them meet.
    std::vector<std::vector<QRect>> m_painters;
    QPointer<const OverlayShape> m_shape;
    bool m_known = false;
};

} // namespace inkora
