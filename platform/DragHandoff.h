#pragma once

#include "platform/DragMotion.h"
#include "platform/Event.h"

#include <QPointF>
#include <QPointer>

#include <deque>
#include <memory>
#include <optional>
#include <vector>

class QMouseEvent;
class QWidget;

namespace platform {

/// Keeps the motion of a drag, read from the window system before Qt reads it, in order with the press and release
/// that Qt delivers later through its own queue. A drag goes Awaiting (its press was read, Qt has not delivered it
/// yet: motion stays Qt's and is counted) -> CatchingUp (Qt delivered the press but not yet every motion it was
/// handed: motion read now waits here) -> Taking (motion goes to the view at once); GivenBack (the rest of the drag
/// is Qt's again) is entered from the last two. A drag whose release was read lives on until Qt delivers that
/// release. Window-system input comes in the order it was read, before Qt sees it. Main thread only.
class DragHandoff final
{
public:
    /// One pointer event as read from the window system.
    struct Read
    {
        quint32 window = 0;        // the window it is reported to
        int device = 0;            // the master pointer
        int source = 0;            // the physical device behind it; the master's slave sends the same motion
        quint32 time = 0;          // the window system's milliseconds, which Qt gives its events as timestamps
        quint32 modifierState = 0; // as the window system reports it
        QPointF position;          // in the window, device pixels, as Qt rounds them
        Qt::MouseButtons buttons;  // held
        bool onlyPosition = true;  // no axis beyond the position (a scroll, a pressure), which Qt would read
        bool plainPointer = false; // a mouse-like source, not a tablet or a touch screen, and not emulated
    };

    DragHandoff();
    ~DragHandoff();
    DragHandoff(const DragHandoff &) = delete;
    DragHandoff &operator=(const DragHandoff &) = delete;

    [[nodiscard]] std::unique_ptr<DragMotion::View> addView(QWidget &view, DragMotion::Take take);
    /// Whether any view takes motion: nothing else needs reading.
    [[nodiscard]] bool hasViews() const { return !m_views.empty(); }

    void pressRead(const Read &press, Qt::MouseButton button);
    /// True when the motion was taken or is a duplicate of taken motion: Qt must not see it.
    [[nodiscard]] bool motionRead(const Read &motion);
    void releaseRead(const Read &release, Qt::MouseButton button);

private:
    struct Registration;
    class ViewShare;
    enum class Phase { Awaiting, CatchingUp, Taking, GivenBack };
    struct Drag
    {
        Phase phase = Phase::Awaiting;
        Read press;
        Qt::MouseButton button = Qt::NoButton;
        Registration *view = nullptr; // the view Qt delivered the press to; null before
        Qt::KeyboardModifiers qtModifiers;
        int passedToQt = 0;    // motion Qt was handed while the drag was Awaiting
        int deliveredByQt = 0; // of those, the motion Qt delivered to the view
        std::vector<Event> waiting;
        std::optional<QPointF> lastTaken; // in the window, Qt's points
        bool released = false;
        quint32 releaseTime = 0;
    };

    void handleQtMouseEvent(Registration &view, const QMouseEvent &event, const std::function<void()> &handle);
    void removeView(Registration *view);
    [[nodiscard]] Drag *liveDrag();
    /// The oldest drag the view took whose release Qt has not delivered.
    [[nodiscard]] Drag *dragOf(const Registration *view);
    void handOverWaiting(Drag &drag);
    void forget(const Drag *drag);

    std::vector<Registration *> m_views;   // each owned by its ViewShare
    std::deque<Drag> m_drags;              // in the order they were read
    std::shared_ptr<DragHandoff *> m_self; // a share outliving the handoff finds it gone
};

} // namespace platform
