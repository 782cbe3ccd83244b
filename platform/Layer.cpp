/*
 * Implements a tree of layers: setters change a model State, attached animations rewrite that
 * state into a presentation state, and repaint areas are reported to an observer held by the root
 * layer. Each State member has a string key, and stateValue and setStateValue map keys to members
 * so animations and presentationState can read and write any member by name. Sublayers are owned
 * through shared pointers in m_sublayers, while m_superlayer and m_maskOwner are plain back
 * pointers that the destructor clears. Changes that move or reshape what is drawn usually
 * invalidate both before and after, so the old area and the new one are both repainted. Animation
 * ends are driven by main run-loop timers, and start and stop callbacks are posted to the main
 * dispatch queue.
 */
#include "platform/Layer.h"

#include "platform/Animation.h"
#include "platform/Clock.h"
#include "platform/Dispatch.h"
#include "platform/LayerRenderer.h"
#include "platform/PlatformLog.h"
#include "platform/Services.h"
#include "platform/Transaction.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <typeinfo>

namespace platform {

namespace {

// Property keys shared by the setters, the animations and stateValue; an animation names the
// member it drives by one of these strings.
const QString kBounds = QStringLiteral("bounds");
const QString kPosition = QStringLiteral("position");
const QString kAnchorPoint = QStringLiteral("anchorPoint");
const QString kTransform = QStringLiteral("transform");
const QString kZPosition = QStringLiteral("zPosition");
const QString kOpacity = QStringLiteral("opacity");
const QString kHidden = QStringLiteral("hidden");
const QString kBackgroundColor = QStringLiteral("backgroundColor");
const QString kBorderColor = QStringLiteral("borderColor");
const QString kBorderWidth = QStringLiteral("borderWidth");
const QString kCornerRadius = QStringLiteral("cornerRadius");
const QString kShadowColor = QStringLiteral("shadowColor");
const QString kShadowOpacity = QStringLiteral("shadowOpacity");
const QString kShadowOffset = QStringLiteral("shadowOffset");
const QString kShadowRadius = QStringLiteral("shadowRadius");

// Every key that stateValue and setStateValue know; presentationState walks this list to find
// which members any animation drives.
const QString *const kStateKeys[] = {&kBounds,       &kPosition,    &kAnchorPoint,     &kTransform,    &kZPosition,
                                     &kOpacity,      &kHidden,      &kBackgroundColor, &kBorderColor,  &kBorderWidth,
                                     &kCornerRadius, &kShadowColor, &kShadowOpacity,   &kShadowOffset, &kShadowRadius};

// Reads one member into a QVariant; an unknown key gives an invalid QVariant.
QVariant stateValue(const Layer::State &s, const QString &key)
{
    if (key == kBounds)
        return s.bounds;
    if (key == kPosition)
        return s.position;
    if (key == kAnchorPoint)
        return s.anchorPoint;
    if (key == kTransform)
        return s.transform;
    if (key == kZPosition)
        return s.zPosition;
    if (key == kOpacity)
        return s.opacity;
    if (key == kHidden)
        return s.hidden;
    if (key == kBackgroundColor)
        return s.backgroundColor;
    if (key == kBorderColor)
        return s.borderColor;
    if (key == kBorderWidth)
        return s.borderWidth;
    if (key == kCornerRadius)
        return s.cornerRadius;
    if (key == kShadowColor)
        return s.shadowColor;
    if (key == kShadowOpacity)
        return s.shadowOpacity;
    if (key == kShadowOffset)
        return s.shadowOffset;
    if (key == kShadowRadius)
        return s.shadowRadius;
    return {};
}

// Writes one member from a QVariant; an unknown key leaves the state unchanged, and a value that
// does not convert gives that type's default, for example an empty rect.
void setStateValue(Layer::State &s, const QString &key, const QVariant &v)
{
    if (key == kBounds)
        s.bounds = v.toRectF();
    else if (key == kPosition)
        s.position = v.toPointF();
    else if (key == kAnchorPoint)
        s.anchorPoint = v.toPointF();
    else if (key == kTransform)
        s.transform = v.value<QMatrix4x4>();
    else if (key == kZPosition)
        s.zPosition = v.toDouble();
    else if (key == kOpacity)
        s.opacity = v.toDouble();
    else if (key == kHidden)
        s.hidden = v.toBool();
    else if (key == kBackgroundColor)
        s.backgroundColor = v.value<QColor>();
    else if (key == kBorderColor)
        s.borderColor = v.value<QColor>();
    else if (key == kBorderWidth)
        s.borderWidth = v.toDouble();
    else if (key == kCornerRadius)
        s.cornerRadius = v.toDouble();
    else if (key == kShadowColor)
        s.shadowColor = v.value<QColor>();
    else if (key == kShadowOpacity)
        s.shadowOpacity = v.toDouble();
    else if (key == kShadowOffset)
        s.shadowOffset = v.toPointF();
    else if (key == kShadowRadius)
        s.shadowRadius = v.toDouble();
}

} // namespace

// Maps layer-local points into the superlayer: the anchor point inside bounds moves to the origin,
// the 3D transform applies there as an affine one, then the result moves to position. Example:
// bounds (0,0,100,50), anchor (0.5,0.5), position (200,100) and identity transform send local
// (0,0) to (-50,-25) and then to (150,75).
QTransform Layer::transformForState(const State &s)
{
    const QRectF b = s.bounds;
    const QPointF anchorInBounds(b.x() + s.anchorPoint.x() * b.width(), b.y() + s.anchorPoint.y() * b.height());
    QTransform t = QTransform::fromTranslate(-anchorInBounds.x(), -anchorInBounds.y());
    if (!s.transform.isIdentity())
        t *= s.transform.toTransform();
    t *= QTransform::fromTranslate(s.position.x(), s.position.y());
    return t;
}

// Mirrors y within b, so y becomes 2*b.y + b.height - y and x is unchanged. Example: for b =
// (0,10,50,100), y=10 maps to 110 and y=110 maps to 10.
QTransform Layer::flipForBounds(const QRectF &b)
{
    return QTransform(1, 0, 0, -1, 0, 2 * b.y() + b.height());
}

namespace {

// Animations attached to any layer that have not reached their end. Every invalidation asks whether some tree
// animates; while none does, no tree needs to be searched.
int s_runningAnimations = 0;

} // namespace

// Bookkeeping for one animation on one layer. It counts in s_runningAnimations from construction
// until end() or destruction, whichever comes first, so the count stays right whether the
// animation finishes, is stopped or its layer dies.
struct Layer::AttachedAnimation
{
    AttachedAnimation() { ++s_runningAnimations; }
    ~AttachedAnimation()
    {
        if (!ended)
            --s_runningAnimations;
    }
    // Copying is deleted: a copy would skip the constructor's increment yet still decrement the
    // count when destroyed.
    AttachedAnimation(const AttachedAnimation &) = delete;
    AttachedAnimation &operator=(const AttachedAnimation &) = delete;
    void end()
    {
        if (!ended)
            --s_runningAnimations;
        ended = true;
    }

    QString key;
    std::shared_ptr<Animation> animation; // the layer's own copy
    double begin = 0;                     // media time
    // Run-loop timer that calls animationReachedEnd; 0 when the end is not finite, or when the
    // timer has fired or been cancelled.
    RunLoop::TimerId timer = 0;
    // finish() is called when the animation reaches its end or is stopped before that.
    std::unique_ptr<Transaction::AnimationTicket> ticket;
    bool ended = false; // reached its end; still attached when it is not removed on completion
};

// m_self is a shared cell that holds this delegate. Layers keep a copy of the cell, and the
// destructor nulls it, so a layer that outlives its delegate finds null in the cell.
LayerDelegate::LayerDelegate() : m_self(std::make_shared<LayerDelegate *>(this)) {}

LayerDelegate::~LayerDelegate()
{
    *m_self = nullptr;
}

Layer::Layer() = default;

// Cancels pending end timers, whose callbacks capture this, and posts didStop(false) for each
// animation that has not ended. Then it unlinks the sublayers and the mask so their back pointers
// do not dangle.
Layer::~Layer()
{
    for (const auto &record : m_animations) {
        if (record->timer)
            RunLoop::main().cancel(record->timer);
        if (!record->ended) {
            if (const auto &stop = record->animation->didStop())
                DispatchQueue::main().async([stop] { stop(false); });
        }
    }
    m_animations.clear();
    for (const auto &sublayer : m_sublayers)
        sublayer->m_superlayer = nullptr;
    if (m_mask)
        m_mask->m_maskOwner = nullptr;
}

// Current time from the services clock; begin times and animation ages are measured against it.
double Layer::mediaTime()
{
    return services().clock->now();
}

// Geometry

void Layer::setBounds(const QRectF &bounds)
{
    setStateMember(&State::bounds, bounds, kBounds);
}

void Layer::setPosition(QPointF position)
{
    setStateMember(&State::position, position, kPosition);
}

void Layer::setAnchorPoint(QPointF anchorPoint)
{
    setStateMember(&State::anchorPoint, anchorPoint, kAnchorPoint);
}

QRectF Layer::frame() const
{
    // In the superlayer's own terms: a flipped superlayer reads the same numbers from its top edge.
    return transformForState(m_state).mapRect(m_state.bounds);
}

// Keeps the origin of bounds and takes the frame's size, then places position so the anchor lands
// at the same fraction of the frame. Example: anchor (0.5,0.5) and frame (10,20,100,50) give size
// 100x50 and position (60,45), and frame() then returns (10,20,100,50) when the transform is
// identity.
void Layer::setFrame(const QRectF &frame)
{
    setBounds(QRectF(m_state.bounds.topLeft(), frame.size()));
    setPosition(QPointF(frame.x() + m_state.anchorPoint.x() * frame.width(),
                        frame.y() + m_state.anchorPoint.y() * frame.height()));
}

void Layer::setTransform(const QMatrix4x4 &transform)
{
    setStateMember(&State::transform, transform, kTransform);
}

// Drops the z and perspective parts of the 3D transform.
QTransform Layer::affineTransform() const
{
    return m_state.transform.toTransform();
}

void Layer::setAffineTransform(const QTransform &transform)
{
    setTransform(QMatrix4x4(transform));
}

void Layer::setZPosition(double zPosition)
{
    setStateMember(&State::zPosition, zPosition, kZPosition);
}

// Flipping changes where every sublayer sits, so the first invalidation marks the area drawn under
// the old flip and the second the area drawn under the new one.
void Layer::setGeometryFlipped(bool flipped)
{
    if (m_geometryFlipped == flipped)
        return;
    invalidateVisual();
    m_geometryFlipped = flipped;
    invalidateVisual();
}

// Appearance

void Layer::setOpacity(double opacity)
{
    setStateMember(&State::opacity, opacity, kOpacity);
}

void Layer::setHidden(bool hidden)
{
    setStateMember(&State::hidden, hidden, kHidden);
}

void Layer::setBackgroundColor(const QColor &color)
{
    setStateMember(&State::backgroundColor, color, kBackgroundColor);
}

void Layer::setBorderColor(const QColor &color)
{
    setStateMember(&State::borderColor, color, kBorderColor);
}

void Layer::setBorderWidth(double width)
{
    setStateMember(&State::borderWidth, width, kBorderWidth);
}

void Layer::setCornerRadius(double radius)
{
    setStateMember(&State::cornerRadius, radius, kCornerRadius);
}

void Layer::setMasksToBounds(bool masks)
{
    if (m_masksToBounds == masks)
        return;
    // Clipping changes how much of the sublayers shows, so both the old and the new visual areas
    // are repainted.
    invalidateVisual();
    m_masksToBounds = masks;
    invalidateVisual();
}

// A mask may belong to only one layer, may not be a sublayer and may not be the layer itself; a
// rejected mask is only logged. The old mask's owner pointer is cleared before the new mask takes
// the role.
void Layer::setMask(LayerPtr mask)
{
    if (mask == m_mask)
        return;
    if (mask && (mask.get() == this || mask->m_superlayer || mask->m_maskOwner)) {
        qCWarning(lcPlatform) << "setMask: the mask belongs to another layer; mask not set";
        return;
    }
    // Invalidates while the old mask is still in place, so the area it uncovered is repainted, and
    // again once the new mask is set.
    invalidateVisual();
    if (m_mask)
        m_mask->m_maskOwner = nullptr;
    m_mask = std::move(mask);
    if (m_mask)
        m_mask->m_maskOwner = this;
    invalidateVisual();
}

void Layer::setShadowColor(const QColor &color)
{
    setStateMember(&State::shadowColor, color, kShadowColor);
}

void Layer::setShadowOpacity(double opacity)
{
    setStateMember(&State::shadowOpacity, opacity, kShadowOpacity);
}

void Layer::setShadowOffset(QPointF offset)
{
    setStateMember(&State::shadowOffset, offset, kShadowOffset);
}

void Layer::setShadowRadius(double radius)
{
    setStateMember(&State::shadowRadius, radius, kShadowRadius);
}

// No comparison with the current path, so each call repaints. A set path replaces the visual rect
// as the base of the shadow area in withEffects.
void Layer::setShadowPath(std::optional<QPainterPath> path)
{
    invalidateVisual();
    m_shadowPath = std::move(path);
    invalidateVisual();
}

void Layer::setContents(ImagePtr contents)
{
    // An identical pointer is ignored; a single invalidation follows the change.
    if (contents == m_contents)
        return;
    m_contents = std::move(contents);
    invalidateVisual();
}

void Layer::setContents(std::shared_ptr<const QImage> image)
{
    // A null image pointer clears the contents.
    setContents(image ? Contents::fromImage(*image) : ImagePtr());
}

void Layer::setContentsScale(double scale)
{
    if (scale == m_contentsScale)
        return;
    m_contentsScale = scale;
    invalidateVisual();
}

void Layer::setContentsGravity(ContentsGravity gravity)
{
    if (gravity == m_contentsGravity)
        return;
    m_contentsGravity = gravity;
    invalidateVisual();
}

void Layer::setMagnificationFilter(Filter filter)
{
    m_magnificationFilter = filter;
    invalidateVisual();
}

void Layer::setMinificationFilter(Filter filter)
{
    m_minificationFilter = filter;
    invalidateVisual();
}

void Layer::setDelegate(LayerDelegate *delegate)
{
    // Keeps the delegate's shared self cell rather than the raw pointer; a null delegate drops the
    // cell.
    m_delegate = delegate ? delegate->m_self : nullptr;
    invalidateVisual();
}

// Tree

void Layer::setSublayers(const std::vector<LayerPtr> &sublayers)
{
    const std::vector<LayerPtr> old = m_sublayers; // keeps them alive while they leave
    for (const auto &layer : old)
        layer->removeFromSuperlayer();
    for (const auto &layer : sublayers)
        addSublayer(layer);
}

void Layer::addSublayer(const LayerPtr &layer)
{
    insertAt(layer, m_sublayers.size());
}

void Layer::insertSublayer(const LayerPtr &layer, size_t index)
{
    insertAt(layer, index);
}

void Layer::insertSublayerBelow(const LayerPtr &layer, const Layer *sibling)
{
    const auto it = std::find_if(m_sublayers.begin(), m_sublayers.end(),
                                 [sibling](const LayerPtr &l) { return l.get() == sibling; });
    // A sibling that is not found, or a layer given as its own sibling, puts the layer at the
    // bottom, index 0.
    if (it == m_sublayers.end() || sibling == layer.get()) {
        insertAt(layer, 0);
        return;
    }
    // The sibling's index may shift when `layer` leaves this same superlayer: find it again after the removal.
    const LayerPtr keep = layer;
    // Only a move within this superlayer shifts the sibling's index; insertAt itself removes a
    // layer from any other superlayer.
    if (keep && keep->m_superlayer == this)
        keep->removeFromSuperlayer();
    const auto again = std::find_if(m_sublayers.begin(), m_sublayers.end(),
                                    [sibling](const LayerPtr &l) { return l.get() == sibling; });
    insertAt(keep, size_t(again - m_sublayers.begin()));
}

// A missing sibling puts the layer on top. Otherwise it goes just after the sibling, at the index
// found after removal. Example: [A, L, B] with L placed above B becomes [A, B] once L leaves, B is
// at 1, and L is inserted at 2.
void Layer::insertSublayerAbove(const LayerPtr &layer, const Layer *sibling)
{
    const auto it = std::find_if(m_sublayers.begin(), m_sublayers.end(),
                                 [sibling](const LayerPtr &l) { return l.get() == sibling; });
    if (it == m_sublayers.end() || sibling == layer.get()) {
        insertAt(layer, m_sublayers.size());
        return;
    }
    const LayerPtr keep = layer;
    if (keep && keep->m_superlayer == this)
        keep->removeFromSuperlayer();
    const auto again = std::find_if(m_sublayers.begin(), m_sublayers.end(),
                                    [sibling](const LayerPtr &l) { return l.get() == sibling; });
    insertAt(keep, size_t(again - m_sublayers.begin()) + 1);
}

// newLayer takes oldLayer's index. Example: for [New, Old], index 1 is found, removing Old leaves
// [New], insertAt removes New again, and the clamp turns index 1 into 0, giving [New].
void Layer::replaceSublayer(const Layer *oldLayer, const LayerPtr &newLayer)
{
    const auto it = std::find_if(m_sublayers.begin(), m_sublayers.end(),
                                 [oldLayer](const LayerPtr &l) { return l.get() == oldLayer; });
    if (it == m_sublayers.end()) {
        qCWarning(lcPlatform) << "replaceSublayer: the old layer is not a sublayer; nothing replaced";
        return;
    }
    if (oldLayer == newLayer.get())
        return;
    const size_t index = size_t(it - m_sublayers.begin());
    const LayerPtr old = *it; // alive until the end of the swap
    old->removeFromSuperlayer();
    insertAt(newLayer, index);
}

// All insertions pass through here. It rejects null, the layer itself or any geometry ancestor
// (either would make a cycle) and a layer serving as a mask; otherwise it detaches the layer from
// its superlayer, clamps the index and links both directions.
void Layer::insertAt(const LayerPtr &layer, size_t index)
{
    if (!layer) {
        qCWarning(lcPlatform) << "addSublayer: no layer given; nothing added";
        return;
    }
    for (const Layer *l = this; l; l = l->geometryParent()) {
        if (l == layer.get()) {
            qCWarning(lcPlatform) << "addSublayer: a layer cannot contain itself; nothing added";
            return;
        }
    }
    if (layer->m_maskOwner) {
        qCWarning(lcPlatform) << "addSublayer: the layer is a mask; nothing added";
        return;
    }
    // The copy matters when `layer` refers to an element of a sublayer list: removing it would
    // otherwise destroy the reference's target.
    const LayerPtr keep = layer;
    if (keep->m_superlayer)
        keep->removeFromSuperlayer();
    // The index may be past the end, from the caller or because the removal just shortened this
    // list.
    index = std::min(index, m_sublayers.size());
    m_sublayers.insert(m_sublayers.begin() + std::ptrdiff_t(index), keep);
    keep->m_superlayer = this;
    // Invalidated after linking, so the root's observer is reached through the new superlayer.
    keep->invalidateVisual();
}

void Layer::removeFromSuperlayer()
{
    Layer *parent = m_superlayer;
    if (!parent)
        return;
    // Invalidates while the layer is still linked, because afterwards the root, and so the
    // observer, can no longer be reached through it.
    invalidateVisual();
    const auto it = std::find_if(parent->m_sublayers.begin(), parent->m_sublayers.end(),
                                 [this](const LayerPtr &l) { return l.get() == this; });
    m_superlayer = nullptr;
    if (it != parent->m_sublayers.end()) {
        const LayerPtr keep = *it; // this layer may die when the last owner is the list
        parent->m_sublayers.erase(it);
    }
}

// Follows geometryParent to the top; a layer without a parent is its own root.
Layer *Layer::rootLayer()
{
    Layer *l = this;
    while (Layer *p = l->geometryParent())
        l = p;
    return l;
}

namespace {

// Reads the animated zPosition only when presentation is asked for and animations are attached,
// avoiding the QVariant path otherwise.
double drawingZ(const Layer &layer, bool presentation)
{
    return presentation && layer.hasAnimations() ? layer.presentationValue(kZPosition).toDouble()
                                                 : layer.modelState().zPosition;
}

} // namespace

// Stable sort by z, so layers with equal z keep their list order; later entries draw on top and
// hitTest tries them first. Example: z values [0, -1, 0] for [A, B, C] give [B, A, C].
std::vector<Layer *> Layer::sublayersInDrawingOrder(bool presentation) const
{
    std::vector<std::pair<double, Layer *>> keyed;
    keyed.reserve(m_sublayers.size());
    for (const auto &l : m_sublayers)
        keyed.emplace_back(drawingZ(*l, presentation), l.get());
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    std::vector<Layer *> ordered;
    ordered.reserve(keyed.size());
    for (const auto &k : keyed)
        ordered.push_back(k.second);
    return ordered;
}

// True when z never decreases along the list, which lets a caller skip the copy and sort in
// sublayersInDrawingOrder.
bool Layer::sublayersAreInDrawingOrder(bool presentation) const
{
    double lowest = -std::numeric_limits<double>::infinity();
    for (const auto &l : m_sublayers) {
        const double z = drawingZ(*l, presentation);
        if (!(z >= lowest))
            return false; // a NaN too: the sort decides then
        lowest = z;
    }
    return true;
}

// Coordinates

QTransform Layer::transformToSuperlayer(bool presentation) const
{
    // Uses the model unless presentation is asked for and animations are attached; the
    // superlayer's flip is included either way.
    return presentation && hasAnimations() ? toSuperlayerSpace(presentationState()) : toSuperlayerSpace(m_state);
}

QTransform Layer::transformToRoot(bool presentation) const
{
    // Composes each layer's transform on the way up; because Qt maps row vectors, this layer's
    // transform applies first.
    QTransform t;
    for (const Layer *l = this; l; l = l->geometryParent())
        t *= l->transformToSuperlayer(presentation);
    return t;
}

// Goes through root coordinates: other's transform to the root, then the inverse of this layer's.
// A null other means the point is already in root coordinates.
QPointF Layer::convertPointFromLayer(QPointF point, const Layer *other) const
{
    const QPointF inRoot = other ? other->transformToRoot().map(point) : point;
    return transformToRoot().inverted().map(inRoot);
}

QPointF Layer::convertPointToLayer(QPointF point, const Layer *other) const
{
    const QPointF inRoot = transformToRoot().map(point);
    return other ? other->transformToRoot().inverted().map(inRoot) : inRoot;
}

QRectF Layer::convertRectFromLayer(const QRectF &rect, const Layer *other) const
{
    const QTransform toRoot = other ? other->transformToRoot() : QTransform();
    // Applies other's transform before the inverse of this layer's; mapRect returns a bounding
    // box, so a rotation enlarges the rect.
    return (toRoot * transformToRoot().inverted()).mapRect(rect);
}

QRectF Layer::convertRectToLayer(const QRectF &rect, const Layer *other) const
{
    const QTransform fromRoot = other ? other->transformToRoot().inverted() : QTransform();
    return (transformToRoot() * fromRoot).mapRect(rect);
}

// Takes a point in the superlayer's coordinates and returns the deepest layer under it, trying
// sublayers from the top of the drawing order down. A hidden layer or a transform that cannot be
// inverted excludes the whole subtree, and a sublayer can match outside this layer's bounds unless
// masksToBounds is set.
Layer *Layer::hitTest(QPointF pointInSuperlayer)
{
    if (m_state.hidden)
        return nullptr;
    bool invertible = false;
    const QPointF local = transformToSuperlayer().inverted(&invertible).map(pointInSuperlayer);
    if (!invertible)
        return nullptr;
    const bool inside = containsPoint(local);
    if (m_masksToBounds && !inside)
        return nullptr;
    const std::vector<Layer *> ordered = sublayersInDrawingOrder();
    for (auto it = ordered.rbegin(); it != ordered.rend(); ++it)
        if (Layer *hit = (*it)->hitTest(local))
            return hit;
    return inside ? this : nullptr;
}

bool Layer::containsPoint(QPointF point) const
{
    // Tests against the bounds rectangle only; the corner radius is not considered.
    return m_state.bounds.contains(point);
}

// Animations

void Layer::addAnimation(const Animation &animation, const QString &key)
{
    if (!key.isEmpty())
        removeAnimation(key);
    auto record = std::make_shared<AttachedAnimation>();
    record->key = key;
    record->animation = animation.clone();
    record->animation->resolveDuration(Transaction::animationDuration());
    const double now = mediaTime();
    record->begin = animation.beginTime() > 0 ? animation.beginTime() : now;
    record->ticket = std::make_unique<Transaction::AnimationTicket>();
    const double end = record->begin + record->animation->activeDuration();
    // An end that is not finite gets no timer: the animation runs until it is removed.
    if (std::isfinite(end)) {
        // Weak reference: a timer that fires after the record was removed finds nothing and does
        // nothing.
        const std::weak_ptr<AttachedAnimation> weak = record;
        // Clamped to 0 so that an end already in the past fires at once.
        record->timer = RunLoop::main().schedule(std::max(0.0, end - now), [this, weak] {
            if (const auto r = weak.lock())
                animationReachedEnd(r);
        });
    }
    // Posted rather than called, so the callback runs after addAnimation returns.
    if (const auto &start = record->animation->didStart())
        DispatchQueue::main().async([start] { start(); });
    m_animations.push_back(record);
    invalidateVisual();
}

// Marks the record ended, posts didStop(true) and finishes the ticket. A record kept on completion
// stays attached and still passes through applyAnimations.
void Layer::animationReachedEnd(const std::shared_ptr<AttachedAnimation> &record)
{
    record->timer = 0;
    record->end();
    if (const auto &stop = record->animation->didStop())
        DispatchQueue::main().async([stop] { stop(true); });
    record->ticket->finish();
    if (record->animation->isRemovedOnCompletion()) {
        // Invalidates around the erase, so both the area of the animated picture and the area of
        // the model picture repaint.
        invalidateVisual();
        std::erase(m_animations, record);
        invalidateVisual();
    }
}

// Handles a record that has already left m_animations: its timer is cancelled, and if it had not
// ended it is ended, didStop(false) is posted and the ticket is finished. A record that had
// already ended only loses its timer.
void Layer::stopAnimation(const std::shared_ptr<AttachedAnimation> &record)
{
    if (record->timer)
        RunLoop::main().cancel(record->timer);
    record->timer = 0;
    if (!record->ended) {
        record->end();
        if (const auto &stop = record->animation->didStop())
            DispatchQueue::main().async([stop] { stop(false); });
        record->ticket->finish();
    }
}

void Layer::removeAnimation(const QString &key)
{
    const auto it =
        std::find_if(m_animations.begin(), m_animations.end(), [&key](const auto &r) { return r->key == key; });
    if (it == m_animations.end())
        return;
    invalidateVisual();
    const auto record = *it;
    m_animations.erase(it);
    stopAnimation(record);
    invalidateVisual();
}

void Layer::removeAllAnimations()
{
    if (m_animations.empty())
        return;
    invalidateVisual();
    const auto records = std::move(m_animations);
    // A moved-from vector is valid but unspecified, so it is cleared explicitly.
    m_animations.clear();
    for (const auto &record : records)
        stopAnimation(record);
    invalidateVisual();
}

const Animation *Layer::animationForKey(const QString &key) const
{
    // An empty key returns null even when unkeyed animations exist.
    if (key.isEmpty())
        return nullptr;
    for (const auto &r : m_animations)
        if (r->key == key)
            return r->animation.get();
    return nullptr;
}

QStringList Layer::animationKeys() const
{
    QStringList keys;
    for (const auto &r : m_animations)
        if (!r->key.isEmpty())
            keys.append(r->key);
    return keys;
}

// Records that ended but were kept on completion do not count.
bool Layer::hasRunningAnimations() const
{
    for (const auto &r : m_animations)
        if (!r->ended)
            return true;
    return false;
}

bool Layer::hasRunningAnimationsInTree() const
{
    // The global count answers for every tree at once while nothing runs; otherwise the search
    // covers this layer, its mask and its sublayers, depth first.
    if (s_runningAnimations <= 0)
        return false;
    if (hasRunningAnimations())
        return true;
    if (m_mask && m_mask->hasRunningAnimationsInTree())
        return true;
    for (const auto &l : m_sublayers)
        if (l->hasRunningAnimationsInTree())
            return true;
    return false;
}

QVariant Layer::modelValue(const QString &key) const
{
    return stateValue(m_state, key);
}

// Each attached animation that drives the key rewrites value at age now minus begin, in the order
// they were attached, so later animations act on the result of earlier ones. Ended records still
// apply, and the age is negative before a future begin.
void Layer::applyAnimations(const QString &key, QVariant &value) const
{
    if (m_animations.empty())
        return;
    const double now = mediaTime();
    for (const auto &r : m_animations)
        if (r->animation->animatesKey(key))
            r->animation->apply(key, now - r->begin, value);
}

QVariant Layer::presentationValue(const QString &key) const
{
    QVariant value = modelValue(key);
    applyAnimations(key, value);
    return value;
}

// Starts from the model and replaces only the members that some animation drives; all other
// members keep the model values.
Layer::State Layer::presentationState() const
{
    State s = m_state;
    if (m_animations.empty())
        return s;
    for (const QString *key : kStateKeys) {
        bool animated = false;
        for (const auto &r : m_animations)
            animated = animated || r->animation->animatesKey(*key);
        if (!animated)
            continue;
        // Each key starts from the model, not from s, so animated keys do not feed into one
        // another.
        QVariant value = stateValue(m_state, *key);
        applyAnimations(*key, value);
        setStateValue(s, *key, value);
    }
    return s;
}

double Layer::presentationOpacity() const
{
    return presentationValue(kOpacity).toDouble();
}

QMatrix4x4 Layer::presentationTransform() const
{
    return presentationValue(kTransform).value<QMatrix4x4>();
}

QPointF Layer::presentationPosition() const
{
    return presentationValue(kPosition).toPointF();
}

QRectF Layer::presentationBounds() const
{
    return presentationValue(kBounds).toRectF();
}

// Rendering

void Layer::renderInContext(QPainter &painter) const
{
    LayerRenderer::render(*this, painter, {});
}

void Layer::renderPresentationInContext(QPainter &painter, const std::optional<QRectF> &dirtyRect) const
{
    LayerRenderer::Options options;
    options.presentation = true;
    options.dirtyRect = dirtyRect;
    LayerRenderer::render(*this, painter, options);
}

// The default drawing asks the delegate, if there is one; the flag is unused here.
void Layer::drawInContext(QPainter &painter, bool) const
{
    if (LayerDelegate *d = delegate())
        d->drawLayerInContext(const_cast<Layer &>(*this), painter);
}

QRectF Layer::visualRectInSuperlayer(bool presentation) const
{
    // Only an animated layer's presentation differs from its model; the model is read in place.
    std::optional<State> animated;
    if (presentation && hasAnimations())
        animated = presentationState();
    const State &s = animated ? *animated : m_state;
    return toSuperlayerSpace(s).mapRect(visualRectInSelf(s, presentation));
}

// Works in local coordinates: bounds count when the layer clips or paints itself, and when it does
// not clip, drawnRect and the sublayers' rects are added, before border and shadow widen the
// result. With presentation, hidden sublayers count as well, since their presentation may show
// them.
QRectF Layer::visualRectInSelf(const State &s, bool presentation) const
{
    QRectF local = m_masksToBounds || paintsItself(s) ? s.bounds : QRectF();
    if (!m_masksToBounds) {
        if (const QRectF drawn = drawnRect(presentation); !drawn.isEmpty())
            local |= drawn;
        for (const auto &l : m_sublayers)
            if (!l->m_state.hidden || presentation)
                local |= l->visualRectInSuperlayer(presentation);
    }
    return withEffects(s, local);
}

// Union of the model and presentation areas; invalidateVisual uses it so that a change repaints
// whatever either picture shows.
QRectF Layer::visualRectInSuperlayerEitherWay() const
{
    if (hasAnimations())
        return visualRectInSuperlayer(true) | visualRectInSuperlayer(false);
    // Without animations the presentation is the model, but for the hidden sublayers it also counts.
    QRectF local = m_masksToBounds || paintsItself(m_state) ? m_state.bounds : QRectF();
    if (!m_masksToBounds) {
        if (const QRectF drawn = drawnRect(false); !drawn.isEmpty())
            local |= drawn;
        for (const auto &l : m_sublayers)
            local |= l->visualRectInSuperlayerEitherWay();
    }
    return toSuperlayerSpace(m_state).mapRect(withEffects(m_state, local));
}

// Adds one pixel around a border for antialiasing, and for a shadow adds its shape, offset and
// grown by 2*radius+1. Example: local (0,0,100,100), offset (0,5) and radius 4 give blur 9 and a
// result of (-9,-4,118,118).
QRectF Layer::withEffects(const State &s, QRectF local) const
{
    // A null rect gains no border margin.
    if (s.borderWidth > 0 && !local.isNull())
        local.adjust(-1, -1, 1, 1); // antialiasing of the edge
    if (s.shadowOpacity > 0) {
        QRectF shadow = m_shadowPath ? m_shadowPath->boundingRect() : local;
        shadow.translate(s.shadowOffset);
        const double blur = s.shadowRadius * 2 + 1;
        local |= shadow.adjusted(-blur, -blur, blur, blur);
    }
    return local;
}

QTransform Layer::toSuperlayerSpace(const State &s) const
{
    QTransform t = transformForState(s);
    // The superlayer's flip applies after this layer's own transform and mirrors within the
    // superlayer's bounds.
    if (m_superlayer && m_superlayer->m_geometryFlipped) {
        t *= flipForBounds(m_superlayer->m_state.bounds);
    }
    return t;
}

QRectF Layer::drawnRect(bool) const
{
    // The base layer draws nothing outside its state's area.
    return {};
}

std::optional<std::vector<QRectF>> Layer::shapeBands() const
{
    // The base layer has no band shape, so invalidation and mask cutting fall back to rectangles.
    return std::nullopt;
}

bool Layer::paintsItself(const State &state) const
{
    // A colour counts only when it is valid and not fully transparent. A border needs a width and
    // a colour; a shadow needs an opacity and a colour.
    const auto shows = [](const QColor &c) { return c.isValid() && c.alpha() > 0; };
    return drawsBeyondState() || contents() || shows(state.backgroundColor) ||
           (state.borderWidth > 0 && shows(state.borderColor)) || (state.shadowOpacity > 0 && shows(state.shadowColor));
}

bool Layer::drawsBeyondState() const
{
    // A delegate or any subclass may draw more than the state describes, so such a layer always
    // counts as painting itself.
    return delegate() || typeid(*this) != typeid(Layer);
}

void Layer::setNeedsDisplay()
{
    invalidateVisual();
}

void Layer::setNeedsDisplayInRect(const QRectF &rect)
{
    // The rect is in this layer's coordinates; invalidateRectInRoot maps it into the superlayer
    // with the presentation transform before walking up.
    invalidateRectInRoot(rect);
}

bool Layer::wantsImplicitAnimation() const
{
    return Transaction::wantsImplicitAnimation();
}

void Layer::propertyWillChange()
{
    invalidateVisual();
}

// After a model change, if the transaction wants implicit animation and the old presentation value
// is valid, it adds an animation from that value, using the transaction's duration and timing,
// under the property's key. The key makes a newer change replace it, and starting from the
// presentation value continues an animation already in flight from where it shows.
void Layer::propertyDidChange(const QString &key, const QVariant &oldPresentation)
{
    invalidateVisual();
    if (oldPresentation.isValid() && Transaction::wantsImplicitAnimation()) {
        BasicAnimation implicit(key);
        implicit.setFromValue(oldPresentation);
        implicit.setDuration(Transaction::animationDuration());
        implicit.setTimingFunction(Transaction::animationTimingFunction());
        addAnimation(implicit, key);
    }
}

void Layer::invalidateRectInRoot(const QRectF &rectInSelf)
{
    invalidateInSuperlayer(transformToSuperlayer(true).mapRect(rectInSelf));
}

// Carries a dirty rect up to the root. At each ancestor it clips to bounds when masksToBounds is
// set, cuts to the mask's bands, and maps through that ancestor's presentation transform; the
// root's own transform is applied last. An area can split into pieces or vanish on the way.
void Layer::invalidateInSuperlayer(const QRectF &rectInSuperlayer)
{
    // Cheap when nobody shows the tree: find the root and its observer first.
    const Layer *root = this;
    while (const Layer *p = root->geometryParent())
        root = p;
    if (!root->m_displayObserver)
        return;
    std::vector<QRectF> areas{rectInSuperlayer};
    const Layer *from = this;
    // `from` is the layer the areas just came out of; it tells a change of the mask from a change
    // of a layer the mask covers.
    for (const Layer *l = geometryParent(); l && !areas.empty(); from = l, l = l->geometryParent()) {
        if (l->m_masksToBounds) {
            for (QRectF &area : areas)
                area &= l->m_state.bounds;
        }
        // A change of the mask itself shows where the mask was and where it is, not within either alone.
        if (l->m_mask && from != l->m_mask.get())
            l->cutToMask(areas);
        const QTransform t = l->transformToSuperlayer(true);
        for (QRectF &area : areas)
            area = t.mapRect(area);
    }
    // Empty pieces are dropped, so the observer hears only real areas.
    for (const QRectF &area : areas) {
        if (!area.isEmpty())
            root->m_displayObserver(area);
    }
}

// Replaces each area by its overlaps with the mask's bands, mapped into this layer. If no band
// meets any area the list ends up empty, which stops the caller's walk.
void Layer::cutToMask(std::vector<QRectF> &areas) const
{
    // A shadow falls outside the mask; an animated mask's presentation lies elsewhere than its model.
    const bool shadow = m_state.shadowOpacity > 0 && m_state.shadowColor.isValid() && m_state.shadowColor.alpha() > 0;
    if (shadow || m_mask->hasAnimations())
        return;
    const std::optional<std::vector<QRectF>> bands = m_mask->shapeBands();
    if (!bands)
        return;
    const QTransform t = m_mask->transformToSuperlayer(true);
    std::vector<QRectF> cut;
    for (const QRectF &area : areas) {
        for (const QRectF &band : *bands) {
            const QRectF part = area & t.mapRect(band);
            if (!part.isEmpty())
                cut.push_back(part);
        }
    }
    areas = std::move(cut);
}

// Returns at once when the root has no observer. A layer with no animations and a band shape
// invalidates each band; any other layer invalidates the union of its model and presentation
// areas.
void Layer::invalidateVisual()
{
    const Layer *root = this;
    while (const Layer *p = root->geometryParent())
        root = p;
    if (!root->m_displayObserver)
        return;
    // A shape that knows the bands it covers repaints those (a round hole moving in a shade).
    if (!hasAnimations()) {
        if (const std::optional<std::vector<QRectF>> bands = shapeBands()) {
            const QTransform t = transformToSuperlayer();
            for (const QRectF &band : *bands)
                invalidateInSuperlayer(t.mapRect(band));
            return;
        }
    }
    // Both the model and the presentation picture may be on screen around a change.
    invalidateInSuperlayer(visualRectInSuperlayerEitherWay());
}

} // namespace platform
