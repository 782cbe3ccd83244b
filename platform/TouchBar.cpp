/*
 * Keeps a model of touch-strip items and makes each one on demand. TouchBar::itemForIdentifier
 * first searches the items already made, including group members through findItem. If none
 * matches, it builds the two fixed identifiers itself, and otherwise asks the delegate; whatever
 * is made is kept so later asks return the same item. items() and dump() walk the default
 * identifiers in order, and dump() nests members and popover strips under their item. press and
 * selectSegment change a control's state before its action runs, and do nothing while the item is
 * disabled.
 */
#include "platform/TouchBar.h"

namespace platform {

namespace {

// Every Kind has a case; the empty name after the switch is only reached for a value outside the
// enum.
QString kindName(TouchBarItem::Kind kind)
{
    switch (kind) {
    case TouchBarItem::Kind::Group:
        return QStringLiteral("group");
    case TouchBarItem::Kind::Custom:
        return QStringLiteral("custom");
    case TouchBarItem::Kind::Popover:
        return QStringLiteral("popover");
    case TouchBarItem::Kind::ColorPicker:
        return QStringLiteral("colorPicker");
    case TouchBarItem::Kind::Space:
        return QStringLiteral("space");
    case TouchBarItem::Kind::OtherItemsProxy:
        return QStringLiteral("otherItems");
    }
    return {};
}

// Each level of nesting adds two spaces, and a popover strip's items() makes its items on the
// first dump.
void dumpInto(TouchBarItem &item, const QString &indent, QStringList &lines)
{
    lines.append(indent + item.describe());
    for (const auto &child : item.children())
        dumpInto(*child, indent + QStringLiteral("  "), lines);
    if (TouchBar *popover = item.popoverTouchBar()) {
        for (TouchBarItem *inner : popover->items())
            dumpInto(*inner, indent + QStringLiteral("  "), lines);
    }
}

} // namespace

TouchBarItem::TouchBarItem(const QString &identifier, Kind kind) : m_identifier(identifier), m_kind(kind) {}

TouchBarItem::~TouchBarItem() = default;

void TouchBarItem::setImage(const QString &name, const QImage &image)
{
    m_imageName = name;
    m_image = image;
}

void TouchBarItem::setSegmentImage(int segment, const QString &name, const QImage &image)
{
    // An index outside the segments is ignored, so nothing is appended.
    if (segment < 0 || segment >= m_segments.size())
        return;
    m_segments[segment].imageName = name;
    m_segments[segment].image = image;
}

void TouchBarItem::setSelectedSegment(int segment)
{
    // An index out of range, such as 5 with three segments, selects none (-1) rather than being
    // kept.
    m_selectedSegment = segment >= 0 && segment < m_segments.size() ? segment : -1;
}

void TouchBarItem::press()
{
    if (!m_enabled)
        return;
    // A toggle flips 1 to 0 and any other state, say 2 from setState, to 1; a plain button keeps
    // its state.
    if (m_controlKind == ControlKind::ToggleButton)
        m_state = m_state == 1 ? 0 : 1;
    if (m_action)
        m_action(*this);
}

void TouchBarItem::selectSegment(int segment)
{
    if (!m_enabled)
        return;
    // Going through setSelectedSegment turns an invalid index into -1, and the action still runs.
    setSelectedSegment(segment);
    if (m_action)
        m_action(*this);
}

// Depth-first through group members only, not popover strips; the first match wins.
TouchBarItem *TouchBarItem::findItem(const QString &identifier)
{
    if (m_identifier == identifier)
        return this;
    for (const auto &child : m_children) {
        if (TouchBarItem *found = child->findItem(identifier))
            return found;
    }
    return nullptr;
}

void TouchBarItem::setPopoverTouchBar(std::unique_ptr<TouchBar> bar)
{
    m_popoverTouchBar = std::move(bar);
}

QString TouchBarItem::describe() const
{
    QString line = m_identifier + QLatin1Char(' ') + kindName(m_kind);
    if (!m_label.isEmpty())
        line += QStringLiteral(" \"%1\"").arg(m_label);
    if (m_priority != 0)
        line += QStringLiteral(" priority %1").arg(m_priority);
    switch (m_controlKind) {
    case ControlKind::None:
        break;
    case ControlKind::Button:
    case ControlKind::ToggleButton:
        // For an identifier "play" of kind Custom with no image: "play custom button image - tag 0
        // state 0".
        line += QStringLiteral(" %1 image %2 tag %3 state %4")
                    .arg(m_controlKind == ControlKind::Button ? QStringLiteral("button") : QStringLiteral("toggle"),
                         m_imageName.isEmpty() ? QStringLiteral("-") : m_imageName)
                    .arg(m_tag)
                    .arg(m_state);
        if (!m_title.isEmpty())
            line += QStringLiteral(" title \"%1\"").arg(m_title);
        break;
    case ControlKind::SegmentedControl: {
        QStringList names;
        for (const Segment &segment : m_segments)
            names.append(segment.label.isEmpty() ? segment.imageName : segment.label);
        line +=
            QStringLiteral(" segments [%1] selected %2").arg(names.join(QStringLiteral(", "))).arg(m_selectedSegment);
        break;
    }
    }
    if (!m_enabled)
        line += QStringLiteral(" disabled");
    return line;
}

TouchBar::TouchBar(TouchBarDelegate *delegate) : m_delegate(delegate) {}

TouchBar::~TouchBar() = default;

TouchBarItem *TouchBar::itemForIdentifier(const QString &identifier)
{
    // Searching the made items first makes a second ask return the same item, and finds a group
    // member instead of making it anew.
    for (const auto &item : m_made) {
        if (TouchBarItem *found = item->findItem(identifier))
            return found;
    }
    std::shared_ptr<TouchBarItem> made;
    if (identifier == QLatin1String(kFixedSpaceSmall))
        made = std::make_shared<TouchBarItem>(identifier, TouchBarItem::Kind::Space);
    else if (identifier == QLatin1String(kOtherItemsProxy))
        made = std::make_shared<TouchBarItem>(identifier, TouchBarItem::Kind::OtherItemsProxy);
    else if (m_delegate)
        made = m_delegate->makeItemForIdentifier(*this, identifier);
    // A null result is not kept, so the delegate is asked again on the next request.
    if (!made)
        return nullptr;
    m_made.append(made);
    return made.get();
}

QList<TouchBarItem *> TouchBar::items()
{
    QList<TouchBarItem *> shown;
    // Iterates a copy, so a delegate that sets new default identifiers while making an item does
    // not disturb this loop.
    for (const QString &identifier : QStringList(m_defaultIdentifiers)) {
        if (TouchBarItem *item = itemForIdentifier(identifier))
            shown.append(item);
    }
    return shown;
}

QStringList TouchBar::dump()
{
    QStringList lines;
    for (TouchBarItem *item : items())
        dumpInto(*item, QString(), lines);
    return lines;
}

TouchBar *TouchBarHost::touchBar()
{
    // The count rises on each call of the maker, even one that returns null; that maker is then
    // called again on the next ask.
    if (!m_bar && m_maker) {
        m_bar = m_maker();
        ++m_makeCount;
    }
    return m_bar.get();
}

} // namespace platform
