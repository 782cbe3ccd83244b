/*
 * Runs the drag that swaps two recorder fields' shortcuts, from both sides. As the source,
 * startDrag hides the field's buttons, shows the blue source outline and the closed hand, then
 * blocks in QDrag::exec until the drop. As the target, Qt's drag events go through
 * draggingEntered, draggingExited and performDragOperation. These show the insertion outline and,
 * on a drop from another field of exactly this class, exchange the two shortcuts. The payload is
 * placeholder bytes; the drag's source object identifies the field.
 */
#include "shortcuts/ShortcutFieldDrag.h"

#include "foundation/NSColor+OnOffColor.h"
#include "shortcuts/KQTextField.h"
#include "shortcuts/ShortcutFieldColours.h"
#include "shortcuts/ShortcutOutline.h"

#include <QCursor>
#include <QDrag>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QToolButton>

namespace inkora {

ShortcutFieldDrag::ShortcutFieldDrag(KQTextField &field) : m_field(field) {}

ShortcutFieldDrag::~ShortcutFieldDrag()
{
    // Pairs with the setOverrideCursor in startDrag whenever that call did not get to restore the
    // cursor itself.
    if (m_cursorPushed)
        QGuiApplication::restoreOverrideCursor();
}

void ShortcutFieldDrag::setDraggingHasStarted(bool started)
{
    m_draggingHasStarted = started;
    if (started) {
        // The source outline is made once and reused; stopping fades it out and clears the
        // pointer, so the next drag makes a new one.
        if (!m_sourceLayer)
            m_sourceLayer = m_field.makeOutline(ShortcutOutline::sourceFrame(m_field.geometry()),
                                                shortcutfield::pressedBlue(), true);
        m_sourceLayer->fadeIn();
    } else if (m_sourceLayer) {
        m_sourceLayer->fadeOut(0);
        m_sourceLayer = nullptr;
    }
}

void ShortcutFieldDrag::startDrag(const QPoint &hotSpot)
{
    m_field.restoreButton()->hide();
    m_field.enableButton()->hide();
    m_field.dropdownButton()->hide();
    // m_cursorPushed ensures each push of the override cursor is undone exactly once, here or in
    // the destructor.
    QGuiApplication::setOverrideCursor(Qt::ClosedHandCursor);
    m_cursorPushed = true;

    auto *drag = new QDrag(&m_field); // deleted by Qt when the drag ends
    auto data = std::make_unique<QMimeData>();
    // A zero point: the source tells all.
    data->setData(QLatin1String(KQTextField::kDragPasteboardType), QByteArray(16, '\0'));
    drag->setMimeData(data.release());
    // The drag image is a snapshot of the field as it looks now, with its buttons hidden.
    drag->setPixmap(m_field.grab());
    drag->setHotSpot(hotSpot);
    setDraggingHasStarted(true);
    // exec runs a nested event loop; if the field is deleted during it, the guard stops the
    // clean-up below from touching it.
    QPointer<KQTextField> alive(&m_field);
    drag->exec(Qt::CopyAction);
    if (!alive)
        return;
    setDraggingHasStarted(false);
    if (m_cursorPushed) {
        QGuiApplication::restoreOverrideCursor();
        m_cursorPushed = false;
    }
    // With the drag over, the field's colour and cursor follow wherever the mouse now is.
    m_field.setColorDependingOnMousePosition();
    m_field.updateCursor(m_field.mapFromGlobal(QCursor::pos()));
}

bool ShortcutFieldDrag::draggingEntered(const QMimeData &data, QObject *source)
{
    if (!data.hasFormat(QLatin1String(KQTextField::kDragPasteboardType)))
        return false;
    // The field's own drag is accepted without highlighting, so dropping it back reaches
    // performDragOperation and is handled as a click.
    if (source == &m_field)
        return true;
    m_field.setHighlightedColor();
    // The insertion outline is made once per entry and cleared on exit.
    if (!m_insertionLayer)
        m_insertionLayer = m_field.makeOutline(ShortcutOutline::insertionFrame(m_field.geometry()),
                                               OnOffColor::iconPressedColor(), false);
    m_insertionLayer->fadeIn();
    return true;
}

void ShortcutFieldDrag::draggingExited()
{
    if (m_insertionLayer) {
        m_insertionLayer->fadeOut(0);
        m_insertionLayer = nullptr;
    }
    m_field.setNormalColor();
    m_field.updateCursor(m_field.mapFromGlobal(QCursor::pos()));
}

bool ShortcutFieldDrag::performDragOperation(const QMimeData &data, QObject *source, const QPointF &position)
{
    if (!data.hasFormat(QLatin1String(KQTextField::kDragPasteboardType)))
        return false;
    if (source == &m_field) {
        // A drop on itself is passed on as a mouse-up at the drop point.
        m_field.mouseUpINKRA(position, 0);
        return false;
    }
    // Only a field of exactly this kind can give its shortcut.
    auto *other = qobject_cast<KQTextField *>(source);
    // Comparing metaObject excludes subclasses that qobject_cast alone would let through.
    if (!other || other->metaObject() != &KQTextField::staticMetaObject)
        return false;
    m_field.exchangeShortcutWithTextField(*other);
    return true;
}

void ShortcutFieldDrag::dragEnterEvent(QDragEnterEvent &event)
{
    if (draggingEntered(*event.mimeData(), event.source())) {
        event.setDropAction(Qt::CopyAction);
        event.accept();
    } else {
        event.ignore();
    }
}

void ShortcutFieldDrag::dragLeaveEvent(QDragLeaveEvent &event)
{
    draggingExited();
    event.accept();
}

void ShortcutFieldDrag::dropEvent(QDropEvent &event)
{
    const bool taken = performDragOperation(*event.mimeData(), event.source(), event.position());
    // The insertion outline and highlight go whether or not the drop was taken.
    draggingExited();
    if (taken) {
        event.setDropAction(Qt::CopyAction);
        event.accept();
    } else {
        event.ignore();
    }
}

} // namespace inkora
