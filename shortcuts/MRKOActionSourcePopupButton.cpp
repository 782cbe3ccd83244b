/*
 * A combo box that lists the actions a single key can trigger, filled from a fixed table in which
 * a sentinel entry becomes a separator and every other entry stores its action number as item
 * data. Icons are added afterwards by finding items through that data: colour swatches for the
 * slots the hue controller provides, one black-and-white swatch, and tool images for a fixed range
 * of slots. An action a slot yields that has no item in the table is skipped, because its lookup
 * gives -1.
 */
#include "shortcuts/MRKOActionSourcePopupButton.h"

#include "foundation/MRKOUtils.h"
#include "shortcuts/MRKOSingleKeyActionController.h"
#include "tools/MRKOColorHueController.h"

#include <QIcon>
#include <QPixmap>

#include <array>

namespace {

// One table row: the action number kept as the item's data and the visible title.
struct Item
{
    quint64 action; // kSeparator stands for a separator
    const char *title;
};

// The largest quint64, a value no real action number in the table takes, so it can mark separator
// rows.
constexpr quint64 kSeparator = quint64(-1);
constexpr quint64 kBlackAndWhite = 47;
constexpr quint64 kFirstToolSlot = 11;
constexpr quint64 kLastToolSlot = 17;

// Grouped as the overlay's commands are: tools, colours, drawing, canvas, views.
constexpr std::array<Item, 55> kItems = {{
    {0, "No Action"},
    {kSeparator, ""},
    {37, "Brush Tool"},
    {38, "Quick Arrow Tool"},
    {39, "Arrow Tool"},
    {40, "Line Tool"},
    {41, "Rectangle Tool"},
    {42, "Ellipse Tool"},
    {43, "Text Tool"},
    {2, "Next Tool"},
    {3, "Recent Tool"},
    {kSeparator, ""},
    {27, "Color 1"},
    {28, "Color 2"},
    {29, "Color 3"},
    {30, "Color 4"},
    {31, "Color 5"},
    {32, "Color 6"},
    {33, "Color 7"},
    {34, "Color 8"},
    {35, "Color 9"},
    {36, "Color 10"},
    {47, "Black and White"},
    {7, "Switch Color Mode"},
    {44, "Color Picker"},
    {46, "Color Wheel"},
    {kSeparator, ""},
    {4, "Next Thickness"},
    {45, "Previous Thickness"},
    {18, "Semi-Transparent Drawing"},
    {15, "Repeat Last Drawing"},
    {16, "Undo"},
    {17, "Redo"},
    {25, "Selection"},
    {48, "Group"},
    {23, "Text Typing"},
    {24, "Emoji & Symbols"},
    {22, "Pointing Dot"},
    {kSeparator, ""},
    {5, "Clear Screen"},
    {26, "Clear Screen Except Selection"},
    {6, "Freeze Mode"},
    {11, "Flashlight"},
    {12, "Magnifier"},
    {14, "Whiteboard"},
    {13, "Ghost Mode"},
    {49, "Lower Third"},
    {kSeparator, ""},
    {8, "Take Snapshot"},
    {9, "Snapshots"},
    {10, "Copy Screen"},
    {19, "Menu"},
    {20, "Tools Circle Menu"},
    {21, "Colors Circle Menu"},
    {1, "Hide Inkora"},
}};

} // namespace

MRKOActionSourcePopupButton::MRKOActionSourcePopupButton(QWidget *parent) : QComboBox(parent)
{
    // Separators are inserted at count(), the current end, so the list keeps the table's order; a
    // separator carries no data and so never matches indexOfTag.
    for (const Item &item : kItems) {
        if (item.action == kSeparator)
            insertSeparator(count());
        else
            addItem(QLatin1String(item.title), item.action);
    }
    updateMenuImages();
}

// Gives -1 when no item holds that action; every caller checks for a non-negative index before
// setting an icon.
int MRKOActionSourcePopupButton::indexOfTag(quint64 action) const
{
    return findData(action);
}

// Swatches first, then black and white, then tools; if two steps reach the same item, the later
// icon replaces the earlier one.
void MRKOActionSourcePopupButton::updateMenuImages()
{
    updateMenuImagesSwatches();
    if (const int index = indexOfTag(kBlackAndWhite); index >= 0)
        setItemIcon(index, QIcon(QPixmap::fromImage(MRKOColorHueController::smallSwatchBlackWhite())));
    updateMenuImagesTools();
}

void MRKOActionSourcePopupButton::updateMenuImagesTools()
{
    // Inclusive range, seven slots from 11 to 17; a null tool image leaves that item's icon as it
    // was.
    for (quint64 slot = kFirstToolSlot; slot <= kLastToolSlot; ++slot) {
        const quint64 action = MRKOSingleKeyActionController::defaultActionWithSlot(slot);
        const QImage icon = MRKOUtils::smallImageForToolType(quint64(MRKOUtils::toolTypeForExtraAction(action)));
        if (const int index = indexOfTag(action); index >= 0 && !icon.isNull())
            setItemIcon(index, QIcon(QPixmap::fromImage(icon)));
    }
}

void MRKOActionSourcePopupButton::updateMenuImagesSwatches()
{
    // Swatches are made for this widget's device pixel ratio; swatch i goes to the default action
    // of slot i, so ten swatches look up slots 0 to 9.
    const QList<QImage> swatches = MRKOColorHueController::sharedHueController().allSwatchesSmall(devicePixelRatioF());
    for (qsizetype slot = 0; slot < swatches.size(); ++slot) {
        const quint64 action = MRKOSingleKeyActionController::defaultActionWithSlot(quint64(slot));
        if (const int index = indexOfTag(action); index >= 0)
            setItemIcon(index, QIcon(QPixmap::fromImage(swatches.at(slot))));
    }
}
