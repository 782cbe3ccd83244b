/*
 * Implements drag-and-drop between shortcut fields. A press on the handle, or a drag past the
 * threshold, calls startDrag, which runs a modal Qt drag carrying only a custom format; the field
 * that receives the drop swaps its shortcut with the source field's. Qt's drag events are passed
 * to draggingEntered, draggingExited and performDragOperation, which check the format and the
 * source. Two outlines are kept: m_sourceLayer marks the dragged field while the drag runs, and
 * m_insertionLayer marks a field under the pointer. Each outline is made on first need, then faded
 * out and dropped when its state ends.
 */
#include "foundation/InkoraLog.h"
#include "foundation/MRKOUtils.h"
#include "foundation/NSColor+OnOffColor.h"
#include "foundation/NSUserDefaults+ShortcutEncode.h"
#include "foundation/SrgbColor.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "platform/Dispatch.h"
#include "platform/Keys.h"
#include "platform/Popover.h"
#include "platform/Services.h"
#include "shortcuts/KQShortCut.h"
#include "shortcuts/KQShortCutMonitor.h"
#include "shortcuts/KQShortCutPopover.h"
#include "shortcuts/KQShortCutTextField.h"
#include "shortcuts/KQTextField.h"
#include "shortcuts/KeyNames.h"
#include "shortcuts/MRKOShortcutTextFieldCell.h"
#include "shortcuts/ShortcutFieldColours.h"
#include "shortcuts/ShortcutFieldImages.h"
#include "shortcuts/ShortcutOutline.h"
#include "shortcuts/ShortcutsNeighbours.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDrag>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLineF>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

#include <algorithm>
#include <cmath>

// The source outline is built at most once per drag, and a repeated true only fades the existing
// one in again. On false the pointer is cleared after the fade-out starts, so the next drag builds
// a fresh outline from the geometry at that time.
void KQTextField::setDraggingHasStarted(bool started)
{
    m_draggingHasStarted = started;
    if (started) {
        if (!m_sourceLayer)
            m_sourceLayer = makeOutline(inkora::ShortcutOutline::sourceFrame(geometry()),
                                        inkora::shortcutfield::pressedBlue(), true);
        m_sourceLayer->fadeIn();
    } else if (m_sourceLayer) {
        m_sourceLayer->fadeOut(0);
        m_sourceLayer = nullptr;
    }
}

void KQTextField::startDrag(const QPoint &hotSpot)
{
    // The hover buttons are hidden before grab() below, so they stay out of the drag pixmap.
    m_restoreButton->hide();
    m_enableButton->hide();
    m_dropdownButton->hide();
    QGuiApplication::setOverrideCursor(Qt::ClosedHandCursor);
    // Records that an override cursor was pushed, so that it is popped exactly once after exec
    // returns.
    m_cursorPushed = true;

    auto *drag = new QDrag(this); // deleted by Qt when the drag ends
    auto data = std::make_unique<QMimeData>();
    data->setData(QLatin1String(kDragPasteboardType), QByteArray(16, '\0')); // a zero point: the source tells all
    drag->setMimeData(data.release());
    drag->setPixmap(grab());
    drag->setHotSpot(hotSpot);
    setDraggingHasStarted(true);
    // exec runs a nested event loop until the drop or cancel, and the field can be destroyed
    // meanwhile; the QPointer is checked before any member is touched.
    QPointer<KQTextField> self(this);
    drag->exec(Qt::CopyAction);
    if (!self)
        return;
    setDraggingHasStarted(false);
    if (m_cursorPushed) {
        QGuiApplication::restoreOverrideCursor();
        m_cursorPushed = false;
    }
    // The pointer may have left the field during the drag, so colour and cursor are recomputed
    // from where it is now.
    setColorDependingOnMousePosition();
    updateCursor(mapFromGlobal(QCursor::pos()));
}

bool KQTextField::draggingEntered(const QMimeData &data, QObject *source)
{
    // Drags of any other format are refused, so no outline appears for them.
    if (!data.hasFormat(QLatin1String(kDragPasteboardType)))
        return false;
    // Hovering back over the source is accepted, so a drop there reaches performDragOperation, but
    // no insertion outline or highlight is drawn for it.
    if (source == this)
        return true;
    setHighlightedColor();
    if (!m_insertionLayer)
        m_insertionLayer =
            makeOutline(inkora::ShortcutOutline::insertionFrame(geometry()), OnOffColor::iconPressedColor(), false);
    m_insertionLayer->fadeIn();
    return true;
}

void KQTextField::draggingExited()
{
    if (m_insertionLayer) {
        m_insertionLayer->fadeOut(0);
        m_insertionLayer = nullptr;
    }
    setNormalColor();
    updateCursor(mapFromGlobal(QCursor::pos()));
}

bool KQTextField::performDragOperation(const QMimeData &data, QObject *source, const QPointF &position)
{
    if (!data.hasFormat(QLatin1String(kDragPasteboardType)))
        return false;
    if (source == this) {
        // A drop on the source counts as a plain mouse-up with no modifiers: it opens the editor
        // if the point lies inside the field. Returning false makes dropEvent ignore the drop.
        mouseUpINKRA(position, 0);
        return false;
    }
    // Only a field of exactly this kind can give its shortcut.
    auto *other = qobject_cast<KQTextField *>(source);
    // qobject_cast also accepts subclasses, and the metaObject comparison shuts them out.
    if (!other || other->metaObject() != &KQTextField::staticMetaObject)
        return false;
    exchangeShortcutWithTextField(*other);
    return true;
}

void KQTextField::dragEnterEvent(QDragEnterEvent *event)
{
    if (draggingEntered(*event->mimeData(), event->source())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void KQTextField::dragLeaveEvent(QDragLeaveEvent *event)
{
    draggingExited();
    event->accept();
}

void KQTextField::dropEvent(QDropEvent *event)
{
    const bool taken = performDragOperation(*event->mimeData(), event->source(), event->position());
    // Runs whether or not the drop was taken, which removes the insertion outline and restores the
    // normal colour.
    draggingExited();
    if (taken) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}
