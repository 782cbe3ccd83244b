/*
 * Draws one tile of the snapshot browser and passes its mouse input to the collection view that
 * owns its item. The tile shows a spinner until setImage gets a non-null image. After that it
 * shows the image centred in the thumbnail area, with a faded badge for bin items and a dashed
 * gradient outline while highlighted. A child name field sits in the lower strip, and its edits
 * come back through undoSnapshotName as renames on the shared snapshot manager. Spinner ticks run
 * on a main run-loop timer whose handle must be cancelled before the view goes.
 */
#include "snapshots/MRKOSnapshotItemView.h"

#include "foundation/NSColor+OnOffColor.h"
#include "platform/Dispatch.h"
#include "platform/ImageLoader.h"
#include "snapshots/MRKOSnapshotCollectionView.h"
#include "snapshots/MRKOSnapshotInfoProtocol.h"
#include "snapshots/MRKOSnapshotItem.h"
#include "snapshots/MRKOSnapshotManager.h"
#include "snapshots/MRKOSnapshotNameField.h"
#include "snapshots/SnapshotItemMenus.h"
#include "snapshots/SnapshotsShell.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPointer>

namespace {

// The thumbnail area is 152 x 110 from (9, 8), so its centre, where both image and spinner are
// centred, is (85, 63).
constexpr QRectF kThumbnailRect(9, 8, 152, 110); // Qt coordinates inside the 170 x 150 item
constexpr QRect kNameRect(5, 122, 160, 22);
constexpr QRectF kBadgeRect(4, 4, 29, 30);
// Twelve ticks a second, one per spoke of the twelve-spoke spinner, so the spinner turns once each
// second.
constexpr double kSpinnerInterval = 1.0 / 12; // seconds
const QColor kTrashHighlight = QColor::fromRgbF(0.92f, 0.78f, 0.2f, 1);

} // namespace

MRKOSnapshotItemView::MRKOSnapshotItemView(MRKOSnapshotItem &item, QWidget *parent) : QWidget(parent), m_item(item)
{
    // The fixed size is the one the layout constants above assume.
    resize(170, 150);
    m_nameField = new MRKOSnapshotNameField(this); // child
    m_nameField->setGeometry(kNameRect);
    // Every edit of the name field reaches undoSnapshotName, which decides whether it becomes a
    // rename.
    connect(m_nameField, &MRKOSnapshotNameField::nameFieldChanged, this, &MRKOSnapshotItemView::undoSnapshotName);
    // Each tile starts out spinning, and setImage stops the spinner once a real image has arrived.
    startProgressIndicator();
}

MRKOSnapshotItemView::~MRKOSnapshotItemView()
{
    // The timer's callback captures this raw pointer, so the timer has to be cancelled here or it
    // would fire on a destroyed view.
    if (m_spinnerTimer != 0)
        platform::RunLoop::main().cancel(m_spinnerTimer);
}

void MRKOSnapshotItemView::setName(const QString &name)
{
    m_name = name;
    // Only the shown text changes here; m_name is what undoSnapshotName compares new text against.
    m_nameField->setShownName(name);
}

void MRKOSnapshotItemView::setTrashItem(bool trash)
{
    m_trash = trash;
    // Names in the bin cannot be edited.
    m_nameField->setEnabled(!trash);
}

void MRKOSnapshotItemView::setImage(const QImage &image)
{
    m_image = image;
    // The badge is set only for bin items that already have an image, and setTrashItem does not
    // recompute it, so setTrashItem must run before setImage.
    m_badge = m_trash && !image.isNull();
    update();
    if (image.isNull())
        return;
    // The QPointer turns null if the view is destroyed before the delayed block runs, so the block
    // checks it before touching the view.
    const QPointer<MRKOSnapshotItemView> self(this);
    platform::DispatchQueue::main().after(kSpinnerStopDelay, [self] {
        // The image is checked again because a later setImage with a null image keeps the spinner
        // going.
        if (self && !self->m_image.isNull())
            self->stopProgressIndicator();
    });
}

void MRKOSnapshotItemView::startProgressIndicator()
{
    m_spinning = true;
    // A second start while a timer is live only sets the flag, so calls never stack timers.
    if (m_spinnerTimer == 0) {
        m_spinnerTimer = platform::RunLoop::main().schedule(
            kSpinnerInterval,
            [this] {
                // The step cycles through 0 to 11, and only the thumbnail area is repainted, not
                // the name strip.
                m_spinnerStep = (m_spinnerStep + 1) % 12;
                update(kThumbnailRect.toAlignedRect());
            },
            platform::RunLoop::CommonModes, kSpinnerInterval);
    }
}

void MRKOSnapshotItemView::stopProgressIndicator()
{
    m_spinning = false;
    if (m_spinnerTimer != 0) {
        platform::RunLoop::main().cancel(m_spinnerTimer);
        // Zeroing the handle lets the next start schedule a fresh timer and keeps the destructor
        // from cancelling it again.
        m_spinnerTimer = 0;
    }
    update();
}

void MRKOSnapshotItemView::setHighlight(bool highlight)
{
    if (m_highlight == highlight)
        return;
    m_highlight = highlight;
    update();
}

void MRKOSnapshotItemView::undoSnapshotName(const QString &text)
{
    const std::shared_ptr<MRKOSnapshotInfoProtocol> &record = m_item.representedObject();
    // A tile with no record behind it takes no rename.
    if (!record)
        return;
    // Empty text is refused: the field goes back to the record's stored name and nothing is
    // renamed.
    if (text.isEmpty()) {
        m_nameField->setShownName(record->name());
        return;
    }
    // Unchanged text is skipped, so no undo step is registered for it.
    if (text == m_name)
        return;
    // The manager saves the new name and calls setName back on this view when the record is still
    // shown.
    MRKOSnapshotManager::sharedSnapshotManager().renameSnapshot(record, text);
}

std::shared_ptr<MRKOSnapshot> MRKOSnapshotItemView::snapshot() const
{
    return m_item.snapshot();
}

void MRKOSnapshotItemView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!m_image.isNull()) {
        // Drawn at its own point size, centred in the thumbnail area.
        const QSizeF size = QSizeF(m_image.size()) / m_image.devicePixelRatio();
        // The size in points is the pixel size over the device pixel ratio, so a 304 x 220 image
        // at ratio 2 counts as 152 x 110.
        const QSizeF fitted = size.scaled(kThumbnailRect.size(), Qt::KeepAspectRatio);
        // Images that already fit keep their size and are never enlarged, while larger ones shrink
        // with their aspect kept, e.g. 200 x 100 becomes 152 x 76.
        const QSizeF shown = size.width() <= fitted.width() && size.height() <= fitted.height() ? size : fitted;
        const QRectF target(kThumbnailRect.center().x() - shown.width() / 2,
                            kThumbnailRect.center().y() - shown.height() / 2, shown.width(), shown.height());
        painter.drawImage(target, m_image);
    } else if (m_spinning) {
        const QPointF centre = kThumbnailRect.center();
        for (int i = 0; i < 12; ++i) {
            // age is how many steps ago spoke i led. With step 3, spoke 3 has age 0 and full
            // alpha, spoke 2 has age 1 and alpha 11/12, and spoke 4 has age 11 and alpha 1/12.
            const int age = (m_spinnerStep - i + 12) % 12;
            QColor color(230, 230, 230);
            color.setAlphaF(float(1.0 - age / 12.0));
            painter.save();
            painter.translate(centre);
            // The spokes lie 30 degrees apart, each drawn from radius 5 to 9 above the centre
            // after rotating about it.
            painter.rotate(i * 30.0);
            painter.setPen(QPen(color, 2, Qt::SolidLine, Qt::RoundCap));
            painter.drawLine(QPointF(0, -5), QPointF(0, -9));
            painter.restore();
        }
    }
    if (m_badge) {
        // Half opacity applies to the badge only and is set back before the outline is drawn.
        painter.setOpacity(0.5);
        painter.drawImage(kBadgeRect, platform::ImageLoader::namedImage(QStringLiteral("MRKORemovedSnapshot"), 2));
        painter.setOpacity(1);
    }
    if (!m_highlight)
        return;
    // Bin items use one flat colour at both ends of the gradient, while others run from the on
    // colour at the top left to the pressed colour at the bottom right.
    const QColor first = m_trash ? kTrashHighlight : OnOffColor::iconOnColor();
    const QColor second = m_trash ? kTrashHighlight : OnOffColor::iconPressedColor();
    QPainterPath outline;
    // The outline is inset by one pixel so the 2-pixel stroke centred on it stays inside the
    // widget.
    outline.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 8, 8);
    QPainterPathStroker stroker;
    stroker.setWidth(2);
    // QPainterPathStroker measures dashes in stroke widths, so at width 2 this gives 10-pixel
    // dashes with 2-pixel gaps.
    stroker.setDashPattern({10.0 / 2, 2.0 / 2});
    // The dashes become an area that is filled, so the gradient runs along them instead of a
    // single pen colour.
    const QPainterPath clip = stroker.createStroke(outline);
    QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
    gradient.setColorAt(0, first);
    gradient.setColorAt(1, second);
    painter.fillPath(clip, gradient);
}

void MRKOSnapshotItemView::mousePressEvent(QMouseEvent *event)
{
    // Other buttons get QWidget's default handling.
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_pressed = true;
    m_dragged = false;
    m_pressPoint = event->position().toPoint();
    // Selection is left to the collection view, which gets the press together with its modifiers.
    m_item.collectionView().itemPressed(m_item, event->modifiers());
}

void MRKOSnapshotItemView::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressed || m_dragged)
        return;
    // Moves shorter than the drag distance, measured as |dx| + |dy|, count as part of the click.
    // With a distance of 10, a move of 4 right and 5 down sums to 9 and stays a click.
    if ((event->position().toPoint() - m_pressPoint).manhattanLength() < QApplication::startDragDistance())
        return;
    m_dragged = true;
    // Clearing m_pressed as the drag starts means the release that ends the drag returns early
    // instead of reaching itemReleased.
    m_pressed = false;
    m_item.collectionView().startDragFromItem(m_item);
}

void MRKOSnapshotItemView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_pressed)
        return;
    m_pressed = false;
    m_item.collectionView().itemReleased(m_item, event->modifiers(), m_dragged);
}

void MRKOSnapshotItemView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Clearing the press keeps the double-click's release from reaching itemReleased.
    m_pressed = false;
    // The tile's shot is applied through the manager, which shows an alert instead when the shot's
    // file cannot be read.
    MRKOSnapshotManager::sharedSnapshotManager().applySnapshotOfRecord(m_item.representedObject());
}

void MRKOSnapshotItemView::contextMenuEvent(QContextMenuEvent *event)
{
    inkora::SnapshotItemMenus menus(m_item);
    std::unique_ptr<QMenu> menu = menus.menuForEvent();
    if (menu)
        menu->exec(event->globalPos());
    // exec blocks until the menu closes, so this runs only after the menu is gone.
    inkora::snapshotsShell().handleFlagsChangedWithCurrentEvent();
}
