#pragma once

#include "platform/Event.h"

#include <functional>
#include <memory>

class QMouseEvent;
class QWidget;

namespace platform {

/// Reads the pointer motion of a drag on a view straight from the window system, past Qt's mouse events: a drag
/// samples the pointer hundreds of times a second, and each sample costs Qt a mouse event through its own queue.
/// Presses and releases stay Qt's, so that Qt's button state and grab stay right; the motion between them reaches
/// the view as the events EventQueue::eventFromQtEvent makes of Qt's moves, in order with what Qt delivers.
class DragMotion
{
public:
    /// Motion handed to a view, as a window event.
    using Take = std::function<void(const Event &event)>;

    /// One view's share; ends when destroyed.
    class View
    {
    public:
        virtual ~View() = default;
        /// Every Qt mouse event the view receives goes through here: `handle` handles it unless it only repeats
        /// motion already taken, and motion taken around it reaches `take` in its turn before or after it.
        virtual void handleQtMouseEvent(const QMouseEvent &event, const std::function<void()> &handle) = 0;
    };

    virtual ~DragMotion() = default;
    /// The motion of the left or right button's drags that Qt delivers to `view` goes to `take` (main thread)
    /// instead of coming as Qt mouse events; null when the window system cannot be read so.
    [[nodiscard]] virtual std::unique_ptr<View> addView(QWidget &view, Take take) = 0;
};

/// Where the window system cannot be read directly: every drag stays Qt's.
class NullDragMotion final : public DragMotion
{
public:
    [[nodiscard]] std::unique_ptr<View> addView(QWidget &, Take) override { return nullptr; }
};

} // namespace platform
