/*
 * Radial menu built from layers. setMenuImages stores the icons and rebuilds a translucent ring
 * with one 32-point item per image, placed around the centre. During a press, each mouseMoved
 * draws a line from the press point toward the pointer. Past a 45-point dead zone, the pointer's
 * angle selects the item that is drawn highlighted. mouseUpped reports the highlighted item
 * through invokeDelegate, clears it and removes the line. The swatch subclass uses ten slots,
 * draws colour swatches and reports only the raw index.
 */
#include "tools/MRKOCircleMenu.h"

#include "foundation/MRKOToolType.h"
#include "foundation/NSColor+OnOffColor.h"
#include "foundation/NSImage+ImageNamedWithColor.h"
#include "platform/ShapeLayer.h"
#include "platform/Transaction.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDeadZone = 45.0;      // points from the press
constexpr double kDefaultLength = 80.0; // points
constexpr double kItemSide = 32.0;      // points

// A flat translucent fill stands for the blurred menu material.
const QColor kDarkFill(40, 40, 44, 215);
const QColor kLightFill(236, 236, 238, 215);
const QColor kOutline(128, 128, 128, 64);
const QColor kSecondaryLabel(150, 150, 155, 200);

// Even-odd fill leaves a hole inset by a quarter of the width. A 200-wide bounds gives a 100-wide
// hole.
QPainterPath ringPath(const QRectF &bounds)
{
    QPainterPath ring;
    ring.setFillRule(Qt::OddEvenFill);
    ring.addEllipse(bounds);
    const double inset = bounds.width() / 4;
    ring.addEllipse(bounds.adjusted(inset, inset, -inset, -inset));
    return ring;
}

/// A new image of the item's size in which `draw` paints, at the layer's contents scale.
platform::ImagePtr itemImage(const platform::Layer &layer, const std::function<void(QPainter &, QRectF)> &draw)
{
    // Pixel size is points times scale, and the painter is scaled so draw works in points. A
    // 32-point item at scale 2 gets a 64 × 64 image.
    const double scale = layer.contentsScale();
    const QSizeF size = layer.bounds().size();
    QImage image((size * scale).toSize(), QImage::Format_RGBA8888_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(scale, scale);
        draw(painter, QRectF(QPointF(0, 0), size));
    }
    return platform::Contents::fromImage(std::move(image));
}

} // namespace

MRKOCircleMenu::MRKOCircleMenu(const QRectF &frame, bool darkAppearance)
    : m_layer(platform::Layer::create()), m_dark(darkAppearance)
{
    m_layer->setFrame(frame);
}

MRKOCircleMenu::~MRKOCircleMenu()
{
    m_layer->removeFromSuperlayer();
}

double MRKOCircleMenu::stepAngle() const
{
    // Seven slots, each about 0.898 radians.
    return 2 * kPi / 7;
}

void MRKOCircleMenu::setMenuImages(const QList<QImage> &images, double length, double scale, QObject *target,
                                   Action action)
{
    m_angle = stepAngle();
    // A length of 0 selects the default radius of 80 points.
    m_length = length == 0 ? kDefaultLength : length;
    // A null target or empty action keeps the previous one.
    if (target)
        m_target = target;
    if (action)
        m_action = std::move(action);
    m_scale = scale;
    m_images = images;
    m_count = quint64(images.size());
    resetResult();
    setUpView();
}

void MRKOCircleMenu::resetResult()
{
    m_toolType = kNotFound;
    m_rawSelection = kNotFound;
}

void MRKOCircleMenu::setUpView()
{
    const QRectF bounds = m_layer->bounds();
    // Iterates over a copy, because removing sublayers changes the list.
    for (const platform::LayerPtr &sublayer : std::vector<platform::LayerPtr>(m_layer->sublayers()))
        sublayer->removeFromSuperlayer();
    // The line layer went with the other sublayers, so mouseMoved will make a new one.
    m_lineLayer.reset();
    m_currentSelection = nullptr;

    auto ring = platform::ShapeLayer::create();
    ring->setFrame(bounds);
    ring->setPath(ringPath(bounds));
    ring->setFillRule(platform::ShapeLayer::FillRule::EvenOdd);
    ring->setFillColor(m_dark ? kDarkFill : kLightFill);
    m_layer->addSublayer(ring);

    // The outline inside the ring's edges.
    auto outline = platform::ShapeLayer::create();
    outline->setFrame(bounds);
    outline->setPath(ringPath(bounds.adjusted(0.5, 0.5, -0.5, -0.5)));
    outline->setFillColor(Qt::transparent);
    outline->setStrokeColor(kOutline);
    outline->setLineWidth(1.0);
    m_layer->addSublayer(outline);

    m_items.clear();
    m_ranges.clear();
    for (quint64 i = 0; i < m_count; ++i) {
        auto item = platform::Layer::create();
        item->setBounds(QRectF(0, 0, kItemSide, kItemSide));
        item->setContentsScale(m_scale);
        // Every item starts unselected.
        applyStateWithImageInLayer(0, *item, i);
        item->setPosition(pointForItemAtIndex(i));
        m_ranges.push_back(radiansRangeForItemAtIndex(i));
        m_items.push_back(item);
        m_layer->addSublayer(item);
    }
}

void MRKOCircleMenu::updateDownPoint()
{
    m_downPoint = mouseLocationInView();
    resetResult();
}

QPointF MRKOCircleMenu::mouseLocationInView() const
{
    const QPointF inSuperlayer = m_mouseLocation ? m_mouseLocation() : m_downPoint + m_layer->frame().topLeft();
    return inSuperlayer - m_layer->frame().topLeft();
}

QPointF MRKOCircleMenu::radiansRangeForItemAtIndex(quint64 index) const
{
    // Each item spans half a step either side of its position angle. Item 1 is centred at 3π/2 and
    // spans 4.263…5.161. Item 0 starts at about 3.366, and item 6 ends at about 9.649.
    const double start = 3 * kPi / 2 - 1.5 * m_angle + double(index) * m_angle;
    return {start, 3 * kPi / 2 - 0.5 * m_angle + double(index) * m_angle};
}

QPointF MRKOCircleMenu::pointForItemAtIndex(quint64 index) const
{
    const QRectF b = m_layer->bounds();
    // Item i sits at 3π/2 − step + i·step. The sine is subtracted, so y grows away from the top.
    const double theta = 3 * kPi / 2 - m_angle + double(index) * m_angle;
    return {b.center().x() + m_length * std::cos(theta), b.center().y() - m_length * std::sin(theta)};
}

quint64 MRKOCircleMenu::indexForBeta(double beta) const
{
    for (quint64 i = 0; i < m_ranges.size(); ++i) {
        if (m_ranges[i].x() < beta && beta < m_ranges[i].y())
            return i;
    }
    // Beta lies in (π, 3π]. The span (π, 3.366) is not in any range and belongs to the last item,
    // which covers the same directions past 3π. A beta exactly on a boundary also lands here.
    return m_count - 1; // the interval that wraps past 3π
}

void MRKOCircleMenu::mouseMoved(const platform::Event &)
{
    const QPointF p = mouseLocationInView();
    if (!m_lineLayer) {
        m_lineLayer = platform::ShapeLayer::create();
        m_lineLayer->setFrame(m_layer->bounds());
        m_lineLayer->setLineWidth(2.0);
        m_lineLayer->setStrokeColor(OnOffColor::iconOffColor());
        m_lineLayer->setFillColor(Qt::transparent);
        m_layer->addSublayer(m_lineLayer);
    }

    const QPointF delta = p - m_downPoint;
    const float distance = std::hypot(float(delta.x()), float(delta.y()));
    const float reach = float(m_layer->bounds().width() / 2);
    QPointF end = p;
    // A reach of 100 with the pointer 150 away cuts the line at 100 in the same direction.
    if (distance > reach)
        end = m_downPoint + delta * (double(reach) / double(distance)); // stops at the ring's outer edge
    QPainterPath line(m_downPoint);
    line.lineTo(end);

    // The line and highlight changes go into one transaction, which is committed on both exits
    // below.
    platform::Transaction::begin();
    platform::Transaction::setDisableActions(true);
    m_lineLayer->setPath(line);
    // Inside the dead zone, the line is still drawn but no item is highlighted.
    if (distance < kDeadZone) {
        resetCurrentSelection();
        platform::Transaction::commit();
        return;
    }
    const float a = std::atan2(float(m_downPoint.y() - p.y()), float(m_downPoint.x() - p.x()));
    // Beta is the pointer's direction from the press as a y-up angle moved into (π, 3π]. A pointer
    // 50 below the press gives a = −π/2 and beta = 3π/2, which is item 1.
    float beta = a < 0 ? -a : float(2 * kPi) - a;
    beta += float(kPi);
    const quint64 index = indexForBeta(beta);
    // With no images, m_count − 1 wraps to the largest quint64, and this test skips the highlight.
    if (index < m_items.size()) {
        resetCurrentSelection();
        applyStateWithImageInLayer(1, *m_items[index], index);
        m_currentSelection = m_items[index].get();
    }
    platform::Transaction::commit();
}

void MRKOCircleMenu::mouseUpped()
{
    // A release inside the dead zone reports nothing.
    for (quint64 i = 0; i < m_items.size(); ++i) {
        if (m_items[i].get() == m_currentSelection) {
            invokeDelegate(i);
            break;
        }
    }
    resetCurrentSelection();
    if (m_lineLayer) {
        m_lineLayer->removeFromSuperlayer();
        m_lineLayer.reset();
    }
}

void MRKOCircleMenu::resetCurrentSelection()
{
    for (quint64 i = 0; i < m_items.size(); ++i) {
        if (m_items[i].get() == m_currentSelection)
            applyStateWithImageInLayer(0, *m_items[i], i);
    }
    m_currentSelection = nullptr;
}

quint64 MRKOCircleMenu::toolTypeForIndex(quint64 index)
{
    // Index order of the seven items; any other index gives type 0.
    static constexpr quint64 kTypes[] = {MRKOToolTypeBrush, MRKOToolTypeQuickArrow, MRKOToolTypeArrow,
                                         MRKOToolTypeLine,  MRKOToolTypeRectangle,  MRKOToolTypeEllipse,
                                         MRKOToolTypeText};
    return index < std::size(kTypes) ? kTypes[index] : 0;
}

void MRKOCircleMenu::invokeDelegate(quint64 index)
{
    // Stored before the action runs, so the action can read the result from the menu.
    m_rawSelection = index;
    m_toolType = toolTypeForIndex(index);
    performAction();
}

void MRKOCircleMenu::performAction()
{
    // Runs only when both a target and an action have been set.
    if (m_target && m_action)
        m_action(*this);
}

void MRKOCircleMenu::applyStateWithImageInLayer(int state, platform::Layer &layer, quint64 index)
{
    // Indexes without an image are left undrawn.
    if (index >= quint64(m_images.size()))
        return;
    const QImage &icon = m_images[int(index)];
    const QColor tint = state == 1 ? OnOffColor::iconOnDarkColor() : OnOffColor::iconOffColor();
    layer.setContents(itemImage(layer, [&icon, &tint, this](QPainter &painter, QRectF rect) {
        painter.drawImage(rect, ImageNamedWithColor::imageWithColor(icon, tint, m_scale));
    }));
}

// The swatch menu

double MRKOCircleSwatchMenu::stepAngle() const
{
    // Ten slots for the ten hue swatches, each 0.628 radians.
    return 2 * kPi / 10;
}

void MRKOCircleSwatchMenu::resetResult()
{
    // The swatch menu keeps only the raw index, with no tool type.
    setRawSelection(kNotFound);
}

void MRKOCircleSwatchMenu::invokeDelegate(quint64 index)
{
    setRawSelection(index);
    performAction();
}

void MRKOCircleSwatchMenu::applyStateWithImageInLayer(int state, platform::Layer &layer, quint64 index)
{
    if (index >= quint64(images().size()))
        return;
    const QImage &swatch = images()[int(index)];
    // Unselected shows the swatch as is. Selected puts a grey disc behind it.
    if (state != 1) {
        layer.setContents(std::make_shared<QImage>(swatch));
        return;
    }
    layer.setContents(itemImage(layer, [&swatch](QPainter &painter, QRectF rect) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(kSecondaryLabel);
        painter.drawEllipse(rect);
        painter.drawImage(rect, swatch);
    }));
}
