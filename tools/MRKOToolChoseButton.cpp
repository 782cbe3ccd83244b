/*
 * A tool button that stands for a group of related tool types. Its tag picks the current type,
 * which sets the icon and the description, and the choice is kept in defaults. Holding a press for
 * 0.25 s without dragging opens a menu of the group with icons. A click inside a button already in
 * state 1, with no aux actions, steps to the next type and wraps round. mouseDown, mouseDragged,
 * mouseUp and menuDidClose share the press flags and a counter, so a timer left from an earlier
 * press never opens the menu.
 */
#include "tools/MRKOToolChoseButton.h"

#include "foundation/MRKOUtils.h"
#include "foundation/NSColor+OnOffColor.h"
#include "foundation/NSImage+ImageNamedWithColor.h"
#include "foundation/ToolTables.h"
#include "platform/Defaults.h"
#include "platform/Dispatch.h"
#include "tools/ButtonImage.h"
#include "tools/NSButtonCell+isMouseIn.h"
#include "tools/ToolsShell.h"

#include <QIcon>
#include <QLineF>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>

namespace {

constexpr double kLongPress = 0.25;    // seconds a press is held before the menu opens
constexpr double kDragDistance = 10.0; // points the pointer may move before a press counts as a drag
constexpr int kMenuIconSize = 24;      // points

} // namespace

MRKOToolChoseButton::MRKOToolChoseButton(const QString &identifier, qint64 interfaceTag, QWidget *parent)
    : MRKOToolButton(identifier, parent)
{
    // A saved tool is accepted only if it belongs to the interface tag's group; otherwise the
    // interface tag is used. The group is then computed again from the tag actually set.
    const QList<quint64> group = MRKOUtils::relatedTypesForToolType(quint64(interfaceTag));
    setTag(savedTool(identifier, group).value_or(interfaceTag));
    m_toolTypes = MRKOUtils::relatedTypesForToolType(quint64(tag()));
}

std::optional<qint64> MRKOToolChoseButton::savedTool(const QString &identifier, const QList<quint64> &group)
{
    const QVariant stored = MRKOUtils::userDefaults().objectForKey(identifier);
    bool ok = false;
    qint64 type = -1;
    // A stored string (trimmed) or any integer type is accepted. Anything else, a negative value
    // or a type outside the group gives nullopt; for example " 12 " gives 12 only if 12 is in the
    // group.
    switch (stored.typeId()) {
    case QMetaType::QString:
        type = stored.toString().trimmed().toLongLong(&ok);
        break;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        type = stored.toLongLong(&ok);
        break;
    default:
        break;
    }
    if (!ok || type < 0 || !group.contains(quint64(type)))
        return std::nullopt;
    return type;
}

void MRKOToolChoseButton::setTag(qint64 tag)
{
    MRKOToolButton::setTag(tag);
    setImageName(inkora::ToolTables::imageNameForToolType(quint64(tag)));
    setDescIdentifier(MRKOUtils::stringForToolType(quint64(tag)));
    updateDescPopoverContent();
}

void MRKOToolChoseButton::saveTool()
{
    platform::Defaults &defaults = MRKOUtils::userDefaults();
    // The tool is stored as decimal text under objectName(); savedTool parses text as well as
    // integer values.
    defaults.setObject(QString::number(tag()), objectName());
    defaults.synchronize();
}

void MRKOToolChoseButton::popUpMenu()
{
    auto menu = std::make_unique<QMenu>(QString(), this);
    for (quint64 type : m_toolTypes) {
        QAction *item = menu->addAction(MRKOUtils::stringForToolType(type));
        item->setData(qint64(type));
        const QImage icon = inkora::buttonImage(inkora::ToolTables::imageNameForToolType(type), devicePixelRatioF());
        // A type with no loadable image gets a text-only item.
        if (!icon.isNull()) {
            // The icon is scaled to 24 points in device pixels with its aspect ratio kept, for
            // example to at most 48×48 at scale 2.
            QPixmap pixmap = QPixmap::fromImage(icon.scaled(QSize(kMenuIconSize, kMenuIconSize) * devicePixelRatioF(),
                                                            Qt::KeepAspectRatio, Qt::SmoothTransformation));
            pixmap.setDevicePixelRatio(devicePixelRatioF());
            item->setIcon(QIcon(pixmap));
        }
        item->setCheckable(true);
        item->setChecked(qint64(type) == tag());
        connect(item, &QAction::triggered, this, [this, item] { menuItemSelected(item); });
    }
    popUpMenuAtButton(std::move(menu));
}

void MRKOToolChoseButton::menuItemSelected(QAction *item)
{
    setTag(item->data().toLongLong());
    saveTool();
    sendAction();
}

void MRKOToolChoseButton::drawRect(QPainter &painter, const QRectF &rect)
{
    MRKOToolButton::drawRect(painter, rect);
    if (isMouseIn::isMouseIn(*this))
        ImageNamedWithColor::drawAlternateInRect(
            painter, inkora::buttonImage(QStringLiteral("MRKOPopUpTriangle"), devicePixelRatioF()), rect,
            OnOffColor::iconOnDarkColor());
}

void MRKOToolChoseButton::mouseDown(QMouseEvent *event)
{
    // Unlike other buttons the press keeps a description already due from the pointer's entry.
    m_mouseDownLocation = event->globalPosition();
    m_mouseIsDown = true;
    m_menuWasShownForLastMouseDown = false;
    // Each press gets a fresh number. The delayed check compares against it, so the timer from a
    // press that was released and pressed again cannot open the menu.
    const qint32 press = ++m_mouseDownUniquenessCounter;
    highlight(true);
    QPointer<MRKOToolChoseButton> weakSelf(this);
    // The QPointer lets the delayed block notice a button that was destroyed during the wait.
    platform::DispatchQueue::main().after(kLongPress, [weakSelf, press] {
        // The menu opens only if the button still exists, the pointer hasn't dragged, the button
        // is still held, and no newer press has started.
        if (!weakSelf || weakSelf->m_mouseIsDragged || !weakSelf->m_mouseIsDown ||
            weakSelf->m_mouseDownUniquenessCounter != press)
            return;
        weakSelf->m_menuWasShownForLastMouseDown = true;
        weakSelf->popUpMenu();
    });
}

void MRKOToolChoseButton::mouseDragged(QMouseEvent *event)
{
    // Distance is measured from the press point in global coordinates. Moving more than 10 points
    // marks a drag, which only stops the long press; the flag stays set until the release.
    if (QLineF(event->globalPosition(), m_mouseDownLocation).length() > kDragDistance)
        m_mouseIsDragged = true;
}

void MRKOToolChoseButton::mouseUp(QMouseEvent *event)
{
    m_mouseIsDown = false;
    m_mouseIsDragged = false;
    // If the long press already showed the menu, the release only clears the highlight: no action
    // is sent and nothing cycles.
    if (m_menuWasShownForLastMouseDown) {
        highlight(false);
        return;
    }
    if (isInside(event, *this)) {
        const bool auxAction = inkora::toolsShell().hasAuxActions();
        // Cycling wraps: with 3 types and the tag at index 2, (2 + 1) % 3 gives 0. If the tag
        // isn't found, indexOf gives -1 and the result is the first type.
        if (state() == 1 && !auxAction && !m_toolTypes.isEmpty()) {
            const qsizetype index = m_toolTypes.indexOf(quint64(tag()));
            setTag(qint64(m_toolTypes[(index + 1) % m_toolTypes.size()]));
            saveTool();
        }
        // The action is sent for every inside release, whether or not the type changed.
        sendAction();
    }
    highlight(false);
}

void MRKOToolChoseButton::menuDidClose()
{
    // The menu took the release, so the press ends here.
    m_mouseIsDown = false;
    m_mouseIsDragged = false;
    MRKOToolButton::menuDidClose();
}
