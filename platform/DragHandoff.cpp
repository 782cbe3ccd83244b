#include "platform/DragHandoff.h"

#include "platform/EventQueue.h"

#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace platform {

struct DragHandoff::Registration
{
    QPointer<QWidget> view;
    DragMotion::Take take;

    [[nodiscard]] quint32 windowId() const { return view ? quint32(view->window()->effectiveWinId()) : 0; }
    /// Qt's points per device pixel of the view's window.
    [[nodiscard]] double devicePixelRatio() const
    {
        const QWindow *handle = view ? view->window()->windowHandle() : nullptr;
        return handle ? handle->devicePixelRatio() : 1.0;
    }
};

class DragHandoff::ViewShare final : public DragMotion::View
{
public:
    ViewShare(const std::shared_ptr<DragHandoff *> &handoff, std::unique_ptr<Registration> registration)
        : m_handoff(handoff), m_registration(std::move(registration))
    {}
    ~ViewShare() override
    {
        if (const auto handoff = m_handoff.lock())
            (*handoff)->removeView(m_registration.get());
    }

    void handleQtMouseEvent(const QMouseEvent &event, const std::function<void()> &handle) override
    {
        if (const auto handoff = m_handoff.lock())
            (*handoff)->handleQtMouseEvent(*m_registration, event, handle);
        else
            handle();
    }

private:
    std::weak_ptr<DragHandoff *> m_handoff;
    std::unique_ptr<Registration> m_registration;
};

DragHandoff::DragHandoff() : m_self(std::make_shared<DragHandoff *>(this)) {}

DragHandoff::~DragHandoff() = default;

std::unique_ptr<DragMotion::View> DragHandoff::addView(QWidget &view, DragMotion::Take take)
{
    auto registration = std::make_unique<Registration>();
    registration->view = &view;
    registration->take = std::move(take);
    m_views.push_back(registration.get());
    return std::make_unique<ViewShare>(m_self, std::move(registration));
}

void DragHandoff::removeView(Registration *view)
{
    std::erase(m_views, view);
    // What the view took and did not get yet goes with it, as a hidden view takes no input.
    std::erase_if(m_drags, [view](const Drag &drag) { return drag.view == view; });
}

DragHandoff::Drag *DragHandoff::liveDrag()
{
    return !m_drags.empty() && !m_drags.back().released ? &m_drags.back() : nullptr;
}

DragHandoff::Drag *DragHandoff::dragOf(const Registration *view)
{
    const auto found = std::find_if(m_drags.begin(), m_drags.end(), [view](const Drag &d) { return d.view == view; });
    return found != m_drags.end() ? &*found : nullptr;
}

void DragHandoff::forget(const Drag *drag)
{
    // Qt delivers in the order things were read: a drag it has finished also finishes every drag read before.
    const auto found = std::find_if(m_drags.begin(), m_drags.end(), [drag](const Drag &d) { return &d == drag; });
    if (found != m_drags.end())
        m_drags.erase(m_drags.begin(), found + 1);
}

void DragHandoff::pressRead(const Read &press, Qt::MouseButton button)
{
    if (liveDrag())
        return; // another button during a drag: the drag goes on
    if (!press.plainPointer || (button != Qt::LeftButton && button != Qt::RightButton))
        return;
    const bool onAView = std::any_of(m_views.begin(), m_views.end(),
                                     [&press](const Registration *r) { return r->windowId() == press.window; });
    if (!onAView)
        return;
    Drag drag;
    drag.press = press;
    drag.button = button;
    m_drags.push_back(std::move(drag));
}

bool DragHandoff::motionRead(const Read &motion)
{
    Drag *drag = liveDrag();
    if (!drag)
        return false;
    const bool taking = drag->phase == Phase::CatchingUp || drag->phase == Phase::Taking;
    if (motion.device == drag->press.source && motion.device != drag->press.device)
        return taking; // the slave's copy of the master's motion, which Qt does not read
    if (motion.device != drag->press.device || motion.window != drag->press.window)
        return false;
    if (drag->phase == Phase::Awaiting) {
        ++drag->passedToQt;
        return false;
    }
    if (!taking)
        return false;
    // A modifier that changed would need Qt's reading of the keyboard, another axis Qt's scrolling: the rest of
    // the drag is Qt's. Motion taken so far was handed on already, so nothing Qt delivers can overtake it.
    if (motion.modifierState != drag->press.modifierState || !motion.onlyPosition || !drag->view->view) {
        drag->phase = Phase::GivenBack;
        return false;
    }
    const Registration &view = *drag->view;
    const QPointF inWindow = motion.position / view.devicePixelRatio();
    const Event event =
        EventQueue::shared().eventFromPointerMotion(inWindow, motion.buttons, drag->qtModifiers, *view.view);
    drag->lastTaken = inWindow;
    if (drag->phase == Phase::CatchingUp)
        drag->waiting.push_back(event);
    else
        view.take(event);
    return true;
}

void DragHandoff::releaseRead(const Read &release, Qt::MouseButton button)
{
    Drag *drag = liveDrag();
    if (!drag || release.device != drag->press.device || button != drag->button)
        return;
    if (drag->phase == Phase::Awaiting) {
        m_drags.pop_back(); // Qt had all of it
        return;
    }
    drag->released = true;
    drag->releaseTime = release.time;
}

void DragHandoff::handOverWaiting(Drag &drag)
{
    std::vector<Event> waiting;
    waiting.swap(drag.waiting);
    for (const Event &event : waiting)
        drag.view->take(event);
}

void DragHandoff::handleQtMouseEvent(Registration &view, const QMouseEvent &event, const std::function<void()> &handle)
{
    switch (event.type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        const auto found = std::find_if(m_drags.begin(), m_drags.end(), [&](const Drag &d) {
            return d.phase == Phase::Awaiting && d.press.time == quint32(event.timestamp()) &&
                   d.button == event.button() && d.press.window == view.windowId();
        });
        if (found != m_drags.end()) {
            m_drags.erase(m_drags.begin(), found); // read before and never delivered here
            Drag &drag = m_drags.front();
            drag.view = &view;
            drag.qtModifiers = event.modifiers();
            drag.phase = drag.passedToQt > 0 ? Phase::CatchingUp : Phase::Taking;
        }
        handle(); // may run the whole drag in a loop of its own
        return;
    }
    case QEvent::MouseMove: {
        Drag *drag = dragOf(&view);
        if (!drag) {
            handle();
            return;
        }
        if (drag->deliveredByQt < drag->passedToQt) {
            handle();
            // The drag may have ended inside, and taken motion must follow the last move Qt had.
            drag = dragOf(&view);
            if (drag && ++drag->deliveredByQt == drag->passedToQt) {
                if (drag->phase == Phase::CatchingUp)
                    drag->phase = Phase::Taking;
                handOverWaiting(*drag);
            }
            return;
        }
        // Qt saw none of the taken motion, so before a press or release it makes up a move to where the pointer
        // went: a repeat of the last motion taken.
        if (drag->phase != Phase::GivenBack && drag->lastTaken && event.scenePosition() == *drag->lastTaken)
            return;
        handle();
        return;
    }
    case QEvent::MouseButtonRelease: {
        Drag *drag = dragOf(&view);
        if (drag && drag->released && drag->releaseTime == quint32(event.timestamp()) &&
            drag->button == event.button()) {
            handOverWaiting(*drag); // read before the release, if Qt lost a move it was handed
            forget(drag);
        }
        handle();
        return;
    }
    default:
        handle();
        return;
    }
}

} // namespace platform
