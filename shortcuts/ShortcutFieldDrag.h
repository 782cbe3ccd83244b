#pragma once

#include "shortcuts/ShortcutOutline.h"

#include <QPointer>

class KQTextField;
class QDragEnterEvent;
class QDragLeaveEvent;
class QDropEvent;
class QMimeData;
class QObject;
class QPoint;
class QPointF;

namespace inkora {

/// A recorder field as the source and the target of a drag that exchanges two fields' shortcuts: the dashed outline
/// of the source, the outline of the field a drop would land on, and the closed-hand cursor while the drag lasts.
class ShortcutFieldDrag final
{
public:
    explicit ShortcutFieldDrag(KQTextField &field);
    ~ShortcutFieldDrag();
    ShortcutFieldDrag(const ShortcutFieldDrag &) = delete;
    ShortcutFieldDrag &operator=(const ShortcutFieldDrag &) = delete;

    [[nodiscard]] bool draggingHasStarted() const { return m_draggingHasStarted; }
    void setDraggingHasStarted(bool started);
    /// Drags the field from `hotSpot` (field coordinates) until the drop; returns once the drag ends.
    void startDrag(const QPoint &hotSpot);

    /// `source` is the drag's source object (null from another program).
    [[nodiscard]] bool draggingEntered(const QMimeData &data, QObject *source);
    void draggingExited();
    /// Whether the drop was taken; a drop of the field on itself is a click and is not taken.
    bool performDragOperation(const QMimeData &data, QObject *source, const QPointF &position);

    void dragEnterEvent(QDragEnterEvent &event);
    void dragLeaveEvent(QDragLeaveEvent &event);
    void dropEvent(QDropEvent &event);

    [[nodiscard]] ShortcutOutline *sourceLayer() const { return m_sourceLayer; }
    [[nodiscard]] ShortcutOutline *insertionLayer() const { return m_insertionLayer; }

private:
    KQTextField &m_field;                       // not owned; owns this
    QPointer<ShortcutOutline> m_insertionLayer; // child of the field's parent while shown
    QPointer<ShortcutOutline> m_sourceLayer;    // child of the field's parent while shown
    bool m_draggingHasStarted = false;
    bool m_cursorPushed = false;
};

} // namespace inkora
