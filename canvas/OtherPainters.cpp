/*
 * Tells whether other widgets in the canvas's window paint over a rectangle, and finds the
 * window's `OverlayShape` child. The widget tree is learned lazily into chains of rectangles. It
 * is relearned only after an event filter on every watched widget reports a change or the canvas's
 * window changes.
 */
#include "canvas/OtherPainters.h"

#include "canvas/OverlayShape.h"

#include <QEvent>
#include <QWidget>

#include <algorithm>

namespace inkora {

namespace {

// The widget's rectangle in the canvas's pixels.
QRect rectInCanvas(const QWidget &widget, const QWidget &canvas)
{
    // Both origins are mapped to the shared top-level window and subtracted, which works for
    // widgets that are not inside the canvas.
    return QRect(widget.mapTo(canvas.window(), QPoint()) - canvas.mapTo(canvas.window(), QPoint()), widget.size());
}

} // namespace

OtherPainters::OtherPainters(QWidget &canvas) : m_canvas(canvas) {}

bool OtherPainters::paintIn(const QRect &bounds)
{
    learnIfNeeded();
    // A chain lists a painting widget's rectangle after those of its ancestors that paint nothing.
    // The widget counts only if all of them meet `bounds`, since Qt clips children to their
    // parents. For example, with parent (0,0,50,50), child (40,40,30,30) and bounds (60,60,5,5),
    // the child's rectangle meets the bounds but the parent's does not, so the chain does not
    // count.
    return std::any_of(m_painters.begin(), m_painters.end(), [&](const std::vector<QRect> &chain) {
        return std::all_of(chain.begin(), chain.end(), [&](const QRect &r) { return r.intersects(bounds); });
    });
}

const OverlayShape *OtherPainters::shape()
{
    learnIfNeeded();
    return m_shape;
}

bool OtherPainters::eventFilter(QObject *, QEvent *event)
{
    switch (event->type()) {
    case QEvent::ChildAdded:
        m_known = false;
        // Watched from now on, with whatever it holds already.
        if (QObject *child = static_cast<QChildEvent *>(event)->child(); child && m_window)
            watchTree(*child);
        break;
    case QEvent::ChildRemoved:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::ParentChange:
    case QEvent::DynamicPropertyChange:
        m_known = false;
        break;
    default:
        break;
    }
    return false;
}

void OtherPainters::learnIfNeeded()
{
    QWidget *window = m_canvas.window();
    if (window != m_window) {
        // The canvas moved to another window, so the old tree stops reporting to this filter.
        for (const QPointer<QObject> &object : m_watched) {
            if (object)
                object->removeEventFilter(this);
        }
        m_watched.clear();
        m_window = window;
        watchTree(*window);
        m_known = false;
    }
    if (m_known)
        return;
    // `QPointer` entries of deleted widgets become null and are pruned, so the list does not grow
    // with churn.
    m_watched.erase(std::remove(m_watched.begin(), m_watched.end(), nullptr), m_watched.end());
    m_painters.clear();
    std::vector<QRect> probes;
    // Both the window's children and the canvas's own children are collected. `collect` skips the
    // canvas itself but not what lies inside it.
    collect(*window, probes);
    collect(m_canvas, probes);
    m_shape = window->findChild<const OverlayShape *>(QString(), Qt::FindDirectChildrenOnly);
    m_known = true;
}

void OtherPainters::watchTree(QObject &object)
{
    // Widgets only, and the window for its shape keeper: what paints is a widget, and widgets hold widgets.
    if (!object.isWidgetType())
        return;
    // The list check keeps a widget from being recorded twice when a subtree is watched again
    // after `ChildAdded`.
    const bool watched =
        std::any_of(m_watched.begin(), m_watched.end(), [&](const QPointer<QObject> &w) { return w == &object; });
    if (!watched) {
        object.installEventFilter(this);
        m_watched.emplace_back(&object);
    }
    for (QObject *child : object.children())
        watchTree(*child);
}

void OtherPainters::collect(const QWidget &parent, std::vector<QRect> &probes)
{
    for (const QObject *child : parent.children()) {
        const auto *widget = qobject_cast<const QWidget *>(child);
        // Separate top-level windows and hidden widgets paint nothing over the canvas.
        if (!widget || widget == &m_canvas || widget->isWindow() || !widget->isVisible())
            continue;
        probes.push_back(rectInCanvas(*widget, m_canvas));
        // A widget marked as painting nothing only limits its children: its rectangle stays on the
        // probe stack while they are collected. A painting widget copies the stack as a chain, and
        // `pop_back` restores the stack for its siblings.
        if (widget->property(kPaintsNothing).toBool())
            collect(*widget, probes);
        else
            m_painters.push_back(probes);
        probes.pop_back();
    }
}

} // namespace inkora
