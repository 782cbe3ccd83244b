/*
 * Keeps the pane's recorder fields in a process-wide list and draws small round hue swatches.
 * Fields are held as QPointer, so a destroyed field reads null and is skipped on the next query.
 * Each swatch is a 15-point image drawn at twice the density. Its colour is the one stored under
 * the hue's key, or else a rainbow colour of the table's hue.
 */
#include "shortcuts/ShortcutsNeighbours.h"

#include "foundation/MRKOUtils.h"
#include "foundation/NSColor+OnOffColor.h"
#include "foundation/NSUserDefaults+ShortcutEncode.h"
#include "shortcuts/KQTextField.h"

#include <QPainter>
#include <QPointer>

#include <array>
#include <functional>

namespace inkora {

namespace {

constexpr double kSmallSwatchSide = 15; // points

QList<QPointer<KQTextField>> &fieldList()
{
    // A function-local static, built on first use, shared by the getter and the setter.
    static QList<QPointer<KQTextField>> fields;
    return fields;
}

// The swatch keys and default hues of the ten colours, in hue-index order.
struct Hue
{
    const char *key;
    double hue;
};
// allSwatchesSmall walks this table in order, so an index into its result matches an index here.
constexpr std::array<Hue, 10> kHues = {{
    {"HueRed", 0.0},
    {"HueOrange", 0.08},
    {"HueYellow", 0.15},
    {"HueGreen", 0.3},
    {"HueTurquoise", 0.45},
    {"HueCyan", 0.5},
    {"HueBlue", 0.65},
    {"HuePurple", 0.75},
    {"HueMagenta", 0.85},
    {"HueCrimson", 0.93},
}};

/// The bounds inset by 2 points, an oval filled in the colour, at twice the density.
QImage smallSwatch(const std::function<void(QPainter &, const QRectF &)> &fill)
{
    // The image is 30 by 30 pixels at ratio 2, so it paints as 15 by 15 points. It is filled
    // transparent first because a new QImage's pixels are uninitialised.
    QImage image(QSize(int(kSmallSwatchSide * 2), int(kSmallSwatchSide * 2)), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The rectangle from 2 to 13 points gives an 11-point circle centred in the 15-point image.
    fill(painter, QRectF(2, 2, kSmallSwatchSide - 4, kSmallSwatchSide - 4));
    return image;
}

} // namespace

QList<KQTextField *> shortcutsTextFields()
{
    QList<KQTextField *> fields;
    // std::as_const keeps the loop from detaching the shared list; a field that has been destroyed
    // is left out.
    for (const QPointer<KQTextField> &field : std::as_const(fieldList())) {
        if (field)
            fields.append(field.data());
    }
    return fields;
}

void setShortcutsTextFields(const QList<KQTextField *> &fields)
{
    // Replaces the whole list rather than adding to it.
    fieldList().clear();
    for (KQTextField *field : fields)
        fieldList().append(field);
}

QList<QImage> allSwatchesSmall()
{
    QList<QImage> swatches;
    for (const Hue &hue : kHues) {
        const SrgbColor stored = ShortcutEncode::srgbColorForKey(MRKOUtils::userDefaults(), QLatin1String(hue.key));
        // A valid stored colour wins; only a missing or invalid one falls back to the default hue.
        const QColor colour = (stored.isValid() ? stored : OnOffColor::rainbowColorWithHue(hue.hue)).toQColor();
        swatches.append(smallSwatch([&colour](QPainter &painter, const QRectF &oval) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(colour);
            painter.drawEllipse(oval);
        }));
    }
    return swatches;
}

QImage smallSwatchBlackWhite()
{
    return smallSwatch([](QPainter &painter, const QRectF &oval) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        painter.drawEllipse(oval);
        painter.setBrush(Qt::black);
        // Qt measures pie angles in sixteenths of a degree: the arc starts at 45 degrees and spans
        // 180 degrees counter-clockwise.
        painter.drawPie(oval, 45 * 16, 180 * 16); // the upper-left half
    });
}

} // namespace inkora
