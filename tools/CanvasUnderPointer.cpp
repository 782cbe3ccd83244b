/*
 * Builds a mouse-moved event for the canvas whose window lies under the pointer, turning the
 * global cursor position into that canvas's y-up coordinates. It does nothing when no controller
 * or canvas is found.
 */
#include "tools/CanvasUnderPointer.h"

#include "canvas/MRKODraw.h"
#include "canvas/MRKOWindowController.h"
#include "canvas/Overlay.h"
#include "platform/Event.h"
#include "tools/ToolsShell.h"

#include <QCursor>
#include <QWidget>

namespace inkora {

void passMouseMovedToCanvasUnderPointer()
{
    MRKOWindowController *controller = inkora::overlay().windowControllerForMouseLocation();
    MRKODraw *canvas = controller ? controller->drawView() : nullptr;
    if (!canvas)
        return;
    const QPointF local = canvas->mapFromGlobal(QCursor::pos());
    platform::Event event;
    event.type = platform::EventType::MouseMoved;
    // Flips to y up: on a 300-point-high canvas, Qt's y = 20 becomes 280.
    event.locationInWindow = QPointF(local.x(), canvas->height() - local.y());
    canvas->mouseMoved(event);
}

} // namespace inkora
