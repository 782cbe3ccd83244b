/*
 * Builds the tool bar's touch strip and keeps it current. makeTouchBar lists the item identifiers,
 * and makeItemForIdentifier builds each item when the bar asks for it, storing references to the
 * items it must change later. Touches on those items call back into the tool bar for tool,
 * thickness, colour type, dissolve and repeat. The show methods and icon updates go the other way,
 * copying the tool bar's state onto whichever of those items currently exist. Updates to items not
 * yet built, or held weakly and already dropped, do nothing.
 */
#include "tools/ToolTouchBar.h"

#include "canvas/MRKODraw.h"
#include "canvas/MRKOHolder.h"
#include "foundation/FoundationShell.h"
#include "platform/ImageLoader.h"
#include "tools/MRKOButton.h"
#include "tools/MRKOColorButton.h"
#include "tools/MRKOToolButton.h"
#include "tools/MRKOToolChoseButton.h"
#include "tools/MRKOToolColor.h"
#include "tools/MRKOTools.h"
#include "tools/MRKOTouchBarItems.h"
#include "tools/ToolsShell.h"

#include <array>

namespace {

const QString kModeGroupItem = QStringLiteral("com.Inkora.modeGroupItem");
const QString kToolsSegmentedControl = QStringLiteral("com.Inkora.toolsSegmentedControl");
const QString kThicknessPopover = QStringLiteral("com.Inkora.thicknessPopover");
const QString kThicknessItem = QStringLiteral("com.Inkora.thicknessItem");
const QString kColorGroupItem = QStringLiteral("com.Inkora.colorGroupItem");
const QString kRainbowButton = QStringLiteral("com.Inkora.rainbowButton");
const QString kColorWheelButton = QStringLiteral("com.Inkora.colorWheelButton");
const QString kDissolveButton = QStringLiteral("com.Inkora.dissolveButton");
const QString kRepeatButton = QStringLiteral("com.Inkora.repeatButton");
// Shared by the tools group and the colours group.
constexpr int kGroupPriority = 1000;
constexpr double kIconSize = 24;              // points
constexpr double kThicknessSegmentWidth = 96; // points
constexpr double kRepeatWidth = 60;           // points

QImage icon(const QString &name)
{
    // Every strip icon is forced to 24 by 24 points, ignoring the source image's aspect ratio.
    return platform::ImageLoader::namedImage(name).scaled(int(kIconSize), int(kIconSize), Qt::IgnoreAspectRatio,
                                                          Qt::SmoothTransformation);
}

} // namespace

namespace inkora {

ToolTouchBar::ToolTouchBar(MRKOTools &tools) : m_tools(tools) {}

ToolTouchBar::~ToolTouchBar() = default;

std::unique_ptr<platform::TouchBar> ToolTouchBar::makeTouchBar()
{
    auto bar = std::make_unique<platform::TouchBar>(this);
    const QString space = QLatin1String(platform::TouchBar::kFixedSpaceSmall);
    QStringList identifiers = {kModeGroupItem,  space, kThicknessPopover, space,
                               kColorGroupItem, space, kDissolveButton};
    // Typing text has no use for the repeat button.
    if (!foundationShell().isFirstResponderTextInput())
        identifiers << space << kRepeatButton;
    // Appended after everything, including the optional repeat button, so it always ends the list.
    identifiers << QLatin1String(platform::TouchBar::kOtherItemsProxy);
    bar->setDefaultItemIdentifiers(identifiers);
    return bar;
}

std::shared_ptr<platform::TouchBarItem> ToolTouchBar::makeItemForIdentifier(platform::TouchBar &,
                                                                            const QString &identifier)
{
    using Item = platform::TouchBarItem;
    if (identifier == kModeGroupItem) {
        // Segments follow the order brush, arrow, rectangle, text; the icon updates use indices 0,
        // 1 and 2 for the first three.
        auto control = std::make_shared<Item>(kToolsSegmentedControl, Item::Kind::Custom);
        control->setControlKind(Item::ControlKind::SegmentedControl);
        QList<Item::Segment> segments;
        for (const char *name : {"BrushMedium", "ArrowMedium", "RectangleMedium", "TextMedium"})
            segments.append({QString(), QLatin1String(name), icon(QLatin1String(name))});
        control->setSegments(segments);
        // The low two bits of the tool type pick the segment, so 0 to 3 map directly and, for
        // example, 6 shows segment 2.
        control->setSelectedSegment(int(m_tools.toolType() & 3));
        control->setAction([this](Item &sender) { segmentedControlSelected(sender.selectedSegment()); });
        // Stored before the icon updates below, which lock this reference and return early without
        // it.
        m_toolsGroupTouchBar = control;
        auto group = std::make_shared<Item>(kModeGroupItem, Item::Kind::Group);
        group->setCustomizationLabel(QStringLiteral("Tools"));
        group->setVisibilityPriority(kGroupPriority);
        group->setChildren({control});
        m_touchBarItem = group;
        // Each of these calls replaces a segment's default icon with the matching tool bar
        // button's current image when their names differ.
        touchBarUpdateIconForBrushToolGroup();
        touchBarUpdateIconForRectangleToolGroup();
        touchBarUpdateIconForArrowToolGroup();
        return group;
    }
    if (identifier == kThicknessPopover) {
        auto item = std::make_shared<MRKOThicknessTouchBarItem>(kThicknessPopover);
        item->setControlKind(Item::ControlKind::Button);
        item->loadImages();
        // With no draw view, the item starts at thickness 0.
        item->setThickness(m_tools.drawView() ? m_tools.drawView()->thickness() : 0);
        // The popover strip holds only the thickness item, which this same method builds when that
        // identifier is asked for.
        auto popover = std::make_unique<platform::TouchBar>(this);
        popover->setPrincipalItemIdentifier(kThicknessItem);
        popover->setDefaultItemIdentifiers({kThicknessItem});
        item->setPopoverTouchBar(std::move(popover));
        // A touch on the button only opens that popover.
        item->setAction([](Item &sender) { sender.showPopover(); });
        m_thicknessTouchBar = item;
        return item;
    }
    if (identifier == kThicknessItem) {
        auto item = std::make_shared<Item>(kThicknessItem, Item::Kind::Custom);
        item->setCustomizationLabel(QStringLiteral("Thickness"));
        item->setControlKind(Item::ControlKind::SegmentedControl);
        QList<Item::Segment> segments;
        for (const char *label : {"Ultralight", "Thin", "Light", "Medium", "Semibold", "Bold"})
            segments.append({QLatin1String(label), QString(), QImage()});
        item->setSegments(segments);
        // Six segments at 96 points each, so 576 points wide.
        item->setWidth(kThicknessSegmentWidth * 6);
        // The selected segment index is used directly as the thickness, 0 to 5 by the labels
        // above.
        item->setAction([this](Item &sender) { segmentedTicknessSelected(sender.selectedSegment()); });
        return item;
    }
    if (identifier == kColorGroupItem) {
        auto rainbow = std::make_shared<MRKORainbowTouchBarItem>(kRainbowButton);
        rainbow->setCustomizationLabel(QStringLiteral("Shuffle Color"));
        rainbow->setControlKind(Item::ControlKind::Button);
        rainbow->setTag(0);
        rainbow->setAction([this](Item &) { m_tools.colorTypeChanged(m_tools.rainbowButton()); });
        // Rainbow starts selected unless the tool bar's colour type is 1, in which case the wheel
        // takes the selection.
        rainbow->setSelected(true);
        m_rainbowTouchBar = rainbow;
        auto wheel = std::make_shared<MRKOColorPickerTouchBar>(kColorWheelButton);
        wheel->setCustomizationLabel(QStringLiteral("Color Wheel"));
        wheel->setControlKind(Item::ControlKind::Button);
        wheel->setTag(1);
        // The wheel's touch action chooses the custom colour type through the custom colour
        // button, while its ordinary action hands the press to the item's own touch().
        wheel->setTouchAction([this] { m_tools.colorTypeChanged(m_tools.customColorButton()); });
        wheel->setAction([](Item &sender) { static_cast<MRKOColorPickerTouchBar &>(sender).touch(); });
        m_colorWheelTouchBar = wheel;
        if (m_tools.colorType() == 1) {
            wheel->setSelected(true);
            rainbow->setSelected(false);
        }
        // Runs after m_colorWheelTouchBar is set, since the update goes only through that member.
        updateTouchBarColor();
        auto group = std::make_shared<Item>(kColorGroupItem, Item::Kind::Group);
        group->setCustomizationLabel(QStringLiteral("Colors"));
        group->setVisibilityPriority(kGroupPriority);
        group->setChildren({rainbow, wheel});
        m_colorGroupBarItem = group;
        return group;
    }
    if (identifier == kDissolveButton) {
        auto item = std::make_shared<Item>(kDissolveButton, Item::Kind::Custom);
        item->setCustomizationLabel(QStringLiteral("Freeze/Fade Mode"));
        item->setControlKind(Item::ControlKind::ToggleButton);
        item->setImage(QStringLiteral("DissolveMedium"), icon(QStringLiteral("DissolveMedium")));
        item->setAlternateImageName(QStringLiteral("DissolveOffMedium"));
        item->setTag(2);
        // The toggle starts on only when the dissolve mode is exactly 1.
        item->setState(m_tools.dissolveMode() == 1 ? 1 : 0);
        item->setAction([this](Item &sender) { freezeButtonAction(sender.state()); });
        m_freezeButton = item;
        return item;
    }
    if (identifier == kRepeatButton) {
        auto item = std::make_shared<Item>(kRepeatButton, Item::Kind::Custom);
        item->setCustomizationLabel(QStringLiteral("Repeat"));
        item->setControlKind(Item::ControlKind::Button);
        item->setImage(QStringLiteral("MRKORepeat"), icon(QStringLiteral("MRKORepeat")));
        item->setWidth(kRepeatWidth);
        const MRKOHolder &holder = MRKOHolder::sharedHolder();
        // Repeat is enabled only while the shared holder has both a layer and a draw.
        item->setEnabled(holder.layer() && holder.draw());
        item->setAction([this](Item &) { m_tools.repeat(); });
        m_repeatBarButton = item;
        return item;
    }
    // Any other identifier gets no item.
    return nullptr;
}

void ToolTouchBar::segmentedControlSelected(int segment)
{
    // Negative indices are ignored.
    if (segment < 0)
        return;
    toolsShell().selectToolWithSectionIndex(quint64(segment));
}

void ToolTouchBar::segmentedTicknessSelected(int segment)
{
    if (segment < 0)
        return;
    // The strip item shows the new thickness before the tool bar applies it.
    if (m_thicknessTouchBar)
        m_thicknessTouchBar->setThickness(quint64(segment));
    m_tools.changeThickness(quint64(segment));
    // Dropping the strip closes the popover.
    resetTouchBarIfAvailable();
}

void ToolTouchBar::freezeButtonAction(int state)
{
    // The tool bar's own dissolve button takes the strip's state before toggleDissolve is called
    // with that button.
    m_tools.dissolveButton()->setState(state);
    m_tools.toggleDissolve(m_tools.dissolveButton());
}

void ToolTouchBar::touchBarUpdateIconForToolGroup(int segment, MRKOButton *button)
{
    const std::shared_ptr<platform::TouchBarItem> control = m_toolsGroupTouchBar.lock();
    // Does nothing once the segmented control has been dropped, or when the index is past its
    // segments.
    if (!control || segment >= control->segments().size())
        return;
    const QString name = button->imageName();
    // Comparing names first avoids reloading and rescaling an icon that is already shown.
    if (control->segments().at(segment).imageName != name)
        control->setSegmentImage(segment, name, icon(name));
}

void ToolTouchBar::touchBarUpdateIconForBrushToolGroup()
{
    touchBarUpdateIconForToolGroup(0, m_tools.brushButton());
}

void ToolTouchBar::touchBarUpdateIconForArrowToolGroup()
{
    touchBarUpdateIconForToolGroup(1, m_tools.arrowButton());
}

void ToolTouchBar::touchBarUpdateIconForRectangleToolGroup()
{
    touchBarUpdateIconForToolGroup(2, m_tools.rectangleButton());
}

void ToolTouchBar::updateTouchBarColor()
{
    if (m_colorWheelTouchBar)
        m_colorWheelTouchBar->setColor(MRKOToolColor::toolColor().color());
}

void ToolTouchBar::showColorsInTouchBarIfNeeded()
{
    if (m_colorWheelTouchBar)
        m_colorWheelTouchBar->justOpen();
}

void ToolTouchBar::showToolType(quint64 toolType)
{
    // Masked the same way as when the control is built.
    if (const auto control = m_toolsGroupTouchBar.lock())
        control->setSelectedSegment(int(toolType & 3));
}

void ToolTouchBar::showColorType(quint64 colorType)
{
    // Colour types above 1 leave both items as they are; 0 selects the rainbow and 1 the wheel.
    if (!m_colorWheelTouchBar || colorType > 1)
        return;
    m_rainbowTouchBar->setSelected(colorType == 0);
    m_colorWheelTouchBar->setSelected(colorType == 1);
}

void ToolTouchBar::showDissolveMode(quint64 mode)
{
    // Any non-zero mode shows the toggle as on.
    if (const auto freeze = m_freezeButton.lock())
        freeze->setState(mode != 0 ? 1 : 0);
}

void ToolTouchBar::showColor(const SrgbColor &color)
{
    if (m_colorWheelTouchBar)
        m_colorWheelTouchBar->setColor(color);
}

void ToolTouchBar::showThickness(quint64 thickness)
{
    if (m_thicknessTouchBar)
        m_thicknessTouchBar->setThickness(thickness);
}

void ToolTouchBar::showRepeatEnabled(bool enabled)
{
    // Held weakly; once the strip has dropped the button, this does nothing.
    if (const auto repeat = m_repeatBarButton.lock())
        repeat->setEnabled(enabled);
}

} // namespace inkora
