/*
 * Draws brief animated marks at a click point, as a burst of rays or a growing ring chosen by a
 * live setting. Each mark builds shape layers on the parent inside a setup transaction scope, then
 * opens a second transaction whose completion block removes those layers through weak pointers
 * once their animation groups end. The groups fill forwards and stay after completion, so each
 * mark keeps its faded last frame until that removal.
 */
#include "canvas/ClickHighlight.h"

#include "foundation/LiveSettings.h"
#include "platform/Animation.h"
#include "platform/ShapeLayer.h"
#include "platform/Transaction.h"

#include <QPainterPath>

#include <array>
#include <memory>
#include <vector>

namespace inkora {

namespace {

constexpr double kRayDuration = 0.35; // seconds
constexpr double kRingDuration = 0.5; // seconds
// Each ray's 124-point square is centred on the click: a click at (300, 200) gives origin (238,
// 138).
constexpr QPointF kRayCentre(62, 62); // of the 124-point square of each ray
constexpr QPointF kRingCentre(102.5, 102.5);

// With no valid from value, none is set and the animation starts from the layer's current value.
// Forward fill with no removal on completion holds the end value until the layer itself is
// removed.
std::shared_ptr<platform::BasicAnimation> basicAnimation(const char *key, const QVariant &from, const QVariant &to,
                                                         double duration)
{
    auto basic = std::make_shared<platform::BasicAnimation>(QLatin1String(key));
    if (from.isValid())
        basic->setFromValue(from);
    basic->setToValue(to);
    basic->setDuration(duration);
    basic->setFillMode(platform::Animation::FillMode::Forwards);
    basic->setRemovedOnCompletion(false);
    return basic;
}

// Circles are always centred in the ring's 205-point square.
QPainterPath circle(double radius)
{
    QPainterPath path;
    path.addEllipse(kRingCentre, radius, radius);
    return path;
}

} // namespace

void addRayBurst(platform::Layer &parent, QPointF point, const QColor &color)
{
    // Four ends lie 60 points along the axes and four on the diagonals at 42.42 points per axis,
    // about 60 points along the diagonal, so all eight rays have the same length.
    static constexpr std::array<QPointF, 8> kEnds = {
        QPointF(62, 122),        QPointF(62, 2),         QPointF(122, 62),      QPointF(2, 62),
        QPointF(104.42, 104.42), QPointF(104.42, 19.58), QPointF(19.58, 19.58), QPointF(19.58, 104.42),
    };
    std::vector<std::shared_ptr<platform::ShapeLayer>> rays;
    {
        platform::TransactionScope setUp(true);
        for (const QPointF &end : kEnds) {
            auto ray = platform::ShapeLayer::create();
            ray->setFrame(QRectF(point - kRayCentre, QSizeF(124, 124)));
            QPainterPath path(kRayCentre);
            path.lineTo(end);
            ray->setPath(path);
            // Only the first 35% of each ray (about 21 points) shows at the start.
            ray->setStrokeEnd(0.35);
            ray->setLineWidth(4.0);
            ray->setLineCap(Qt::RoundCap);
            ray->setStrokeColor(color);
            ray->setFillColor(QColor());
            parent.addSublayer(ray);
            rays.push_back(ray);
        }
    }
    platform::Transaction::begin();
    // Weak: the layers hold their animations, whose completion must not hold the layers.
    std::vector<std::weak_ptr<platform::ShapeLayer>> weakRays(rays.begin(), rays.end());
    // Set inside the same transaction as the animations below, so it fires when those animations
    // finish.
    platform::Transaction::setCompletionBlock([weakRays] {
        for (const auto &weak : weakRays) {
            if (const auto ray = weak.lock())
                ray->removeFromSuperlayer();
        }
    });
    const auto eased = platform::TimingFunction::named(platform::TimingFunction::EaseInEaseOut);
    auto strokeStart = basicAnimation("strokeStart", {}, 1.0, kRayDuration);
    strokeStart->setTimingFunction(eased);
    // strokeStart runs from its current value to 1 while strokeEnd goes from 0.35 to 1, so the
    // dash slides outward and shrinks to nothing at the tip while its opacity falls to 0.
    auto strokeEnd = basicAnimation("strokeEnd", 0.35, 1.0, kRayDuration);
    strokeEnd->setTimingFunction(eased);
    platform::AnimationGroup group;
    group.setDuration(kRayDuration);
    group.setTimingFunction(platform::TimingFunction::named(platform::TimingFunction::Linear));
    group.setFillMode(platform::Animation::FillMode::Forwards);
    group.setRemovedOnCompletion(false);
    group.setAnimations({strokeStart, strokeEnd, basicAnimation("opacity", {}, 0.0, kRayDuration)});
    for (const auto &ray : rays)
        ray->addAnimation(group);
    platform::Transaction::commit();
}

void addGrowingRing(platform::Layer &parent, QPointF point, const QColor &color)
{
    auto ring = platform::ShapeLayer::create();
    {
        platform::TransactionScope setUp(true);
        // The square is centred on the click. A 205-point square fits the final radius of 100 plus
        // half the 5-point line (102.5 from the centre).
        ring->setFrame(QRectF(point - kRingCentre, QSizeF(205, 205)));
        ring->setPath(circle(5));
        ring->setLineWidth(5.0);
        ring->setLineCap(Qt::RoundCap);
        ring->setStrokeColor(color);
        ring->setFillColor(QColor());
        parent.addSublayer(ring);
    }
    platform::Transaction::begin();
    platform::Transaction::setCompletionBlock([weak = std::weak_ptr(ring)] {
        if (const auto layer = weak.lock())
            layer->removeFromSuperlayer();
    });
    auto grow = std::make_shared<platform::KeyframeAnimation>(QStringLiteral("path"));
    // Two keyframes, at the start and the end, grow the path from radius 5 to 100.
    grow->setValues({QVariant::fromValue(circle(5)), QVariant::fromValue(circle(100))});
    grow->setKeyTimes({0.0, 1.0});
    grow->setDuration(kRingDuration);
    grow->setTimingFunction(platform::TimingFunction::named(platform::TimingFunction::EaseInEaseOut));
    grow->setRemovedOnCompletion(false);
    platform::AnimationGroup group;
    group.setDuration(kRingDuration);
    group.setTimingFunction(platform::TimingFunction::named(platform::TimingFunction::Linear));
    group.setFillMode(platform::Animation::FillMode::Forwards);
    group.setRemovedOnCompletion(false);
    group.setAnimations({grow, basicAnimation("opacity", {}, 0.0, kRingDuration)});
    ring->addAnimation(group);
    platform::Transaction::commit();
}

void addClickMark(platform::Layer &parent, QPointF point, const QColor &color)
{
    // Read at each click, so a change to the setting applies to the next mark.
    switch (inkora::liveSettings().splashMethod) {
    case 0:
        addRayBurst(parent, point, color);
        break;
    case 1:
        addGrowingRing(parent, point, color);
        break;
    default:
        break;
    }
}

} // namespace inkora
