/*
 * Draws an animated logo: five artwork elements beneath a logo picture, a gradient shaped by an
 * arch stroke and a rounded box, and a small hover rectangle with a pointing-hand cursor. When the
 * pointer enters the view, the elements move out after a delay to their shown poses on an
 * overshooting curve, and the arch is trimmed. Leaving schedules their return to their resting
 * poses. While the elements are out, entering the hover rectangle shakes them, and a click
 * released inside it also swaps the logo picture. The hover rectangle opens a popover after a
 * delay. Delayed work runs on the main run loop keyed to each object, so it can be cancelled.
 */
#include "tools/MRKOImageView.h"

#include "platform/Animation.h"
#include "platform/Dispatch.h"
#include "platform/Event.h"
#include "platform/EventQueue.h"
#include "platform/GradientLayer.h"
#include "platform/Popover.h"
#include "platform/ShapeLayer.h"
#include "platform/Transaction.h"
#include "tools/LogoArtwork.h"

#include <QCursor>
#include <QLabel>
#include <QMouseEvent>

namespace {

constexpr quint64 kClickLoopMask = 68; // left-mouse-dragged and left-mouse-up
const QString kShowElements = QStringLiteral("showElements");
const QString kHideElements = QStringLiteral("hideElements");
// Control points of a cubic timing curve; the second y above 1 lets the motion pass its end value
// before settling.
const platform::TimingFunction kOvershoot(0.25, 1.5, 0.5, 1.0);
const platform::TimingFunction kHideCurve(0.72, 0, 0.96, 0.35);

// One element's poses: resting and shown rotation and position, the position its shake reaches,
// and the key time, as a fraction of the shake's duration, at which it gets there.
struct ElementRow
{
    const char *image;
    double restingRotation; // degrees, counter-clockwise
    QPointF restingPosition;
    double shownRotation;
    QPointF shownPosition;
    QPointF shakePeak;
    double peakTime;
};

// Rows are indexed in step with m_elements and m_elementTransforms; index 4 is the row whose show
// and shake report completion.
constexpr std::array<ElementRow, 5> kElements = {{
    {"Element001", 100, {220, 300}, -20, {230, 350}, {233, 355}, 0.25},
    {"Element002", -100, {215, 300}, 200, {215, 350}, {213, 355}, 0.27},
    {"Element003", -60, {200, 300}, 210, {200, 350}, {196, 355}, 0.3},
    {"Element004", 100, {220, 300}, 20, {184, 350}, {183, 353}, 0.25},
    {"Element006", 250, {190, 300}, -30, {245, 354}, {247, 355}, 0.25},
}};

// A rotation about the z axis, the only transform the elements use.
QMatrix4x4 rotation(double degrees)
{
    QMatrix4x4 m;
    m.rotate(float(degrees), 0, 0, 1);
    return m;
}

// Artwork is rendered for a 430 by 500 view unless a size is given, as setLogo does with the
// view's own size.
platform::ImagePtr picture(const QString &name, const QSizeF &viewSize = QSizeF(430, 500))
{
    return platform::Contents::fromImage(inkora::logoArtwork(name, viewSize));
}

/// A group moving an element's rotation and position over `duration` with `curve`, held at its end.
platform::AnimationGroup moveGroup(const QMatrix4x4 &transform, QPointF position, double duration,
                                   const platform::TimingFunction &curve)
{
    auto turn = std::make_shared<platform::BasicAnimation>(QStringLiteral("transform"));
    turn->setToValue(transform);
    turn->setDuration(duration);
    turn->setTimingFunction(curve);
    auto move = std::make_shared<platform::BasicAnimation>(QStringLiteral("position"));
    move->setToValue(position);
    move->setDuration(duration);
    move->setTimingFunction(curve);
    platform::AnimationGroup group;
    group.setAnimations({turn, move});
    group.setDuration(duration);
    group.setFillMode(platform::Animation::FillMode::Forwards);
    group.setRemovedOnCompletion(false);
    return group;
}

} // namespace

MRKOImageView::MRKOImageView(QWidget *parent, QSize size) : platform::LayerWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setMouseTracking(true);
    resize(size);
    setUpView();
}

MRKOImageView::~MRKOImageView()
{
    // Drops pending delayed show and hide calls, whose lambdas capture this.
    platform::RunLoop::main().cancelPreviousPerformRequests(this);
}

void MRKOImageView::setUpView()
{
    m_duration = 0.8;
    const QRectF b(0, 0, width(), height());
    platform::TransactionScope transaction(true);
    rootLayer()->setMasksToBounds(true);
    // Each element starts at its resting pose; its resting rotation is kept in m_elementTransforms
    // because hideElements animates back to it.
    for (size_t i = 0; i < kElements.size(); ++i) {
        const ElementRow &row = kElements[i];
        platform::LayerPtr layer = platform::Layer::create();
        layer->setBounds(QRectF(0, 0, 50, 50));
        layer->setAnchorPoint(QPointF(0.5, 0.5));
        layer->setPosition(row.restingPosition);
        layer->setContentsGravity(platform::Layer::ContentsGravity::ResizeAspect);
        // z 5 puts the elements below the gradient (10) and the logo picture (50).
        layer->setZPosition(5);
        layer->setContentsScale(2);
        layer->setContents(picture(QString::fromLatin1(row.image)));
        m_elementTransforms[i] = rotation(row.restingRotation);
        layer->setTransform(m_elementTransforms[i]);
        rootLayer()->addSublayer(layer);
        m_elements[i] = layer;
    }
    m_layer2 = platform::Layer::create();
    m_layer2->setFrame(b);
    m_layer2->setContentsScale(2);
    m_layer2->setZPosition(50);
    // setLogo fills m_layer2, so the layer must exist first.
    setLogo(true);
    rootLayer()->addSublayer(m_layer2);
    addThirdLayer();

    auto *hover = new MRKOPointerRectView(this); // child
    // The pointer rectangle is given y up; its Qt top is the view height minus its bottom edge.
    hover->setGeometry(QRect(int(pointerRect().x()), int(b.height() - pointerRect().bottom()),
                             int(pointerRect().width()), int(pointerRect().height())));
    // Entering the rectangle only tries a shake; the logo changes only on a click.
    hover->setTarget([this] { pointerRectViewMouseEntered(); });
    m_pointerRectView = hover;
}

void MRKOImageView::addThirdLayer()
{
    const QRectF b(0, 0, width(), height());
    auto gradient = platform::GradientLayer::create();
    gradient->setFrame(b);
    gradient->setColors(
        {QColor::fromRgbF(0.0892554f, 0.377432f, 0.936107f, 1), QColor::fromRgbF(0.0789656f, 0.785476f, 0.990104f, 1)});
    // Gradient points are unit coordinates, so fixed points are divided by the bounds: on a 520 by
    // 446 view the start is about (0.339, 0.626).
    gradient->setStartPoint(QPointF(176.33 / b.width(), 279.34 / b.height()));
    gradient->setEndPoint(QPointF(273.67 / b.width(), 376.68 / b.height()));
    gradient->setZPosition(10);

    platform::LayerPtr mask = platform::Layer::create();
    mask->setFrame(b);
    // Kept as a member because showing and hiding trim the ends of this stroke.
    m_strokeLayer = platform::ShapeLayer::create();
    m_strokeLayer->setFrame(b);
    QPainterPath arch(QPointF(180, 359));
    arch.lineTo(180, 364.7);
    arch.cubicTo(QPointF(180, 383.92), QPointF(195.22, 399.5), QPointF(214, 399.5));
    arch.cubicTo(QPointF(232.78, 399.5), QPointF(248, 383.92), QPointF(248, 364.7));
    arch.lineTo(248, 359);
    m_strokeLayer->setPath(arch);
    m_strokeLayer->setFillColor(Qt::transparent);
    m_strokeLayer->setStrokeColor(Qt::black);
    m_strokeLayer->setLineWidth(2);
    m_strokeLayer->setLineCap(Qt::RoundCap);
    auto box = platform::ShapeLayer::create();
    box->setFrame(b);
    QPainterPath rounded;
    rounded.addRoundedRect(QRectF(167.5, 246.68, 95, 106.85), 6, 6);
    box->setPath(rounded);
    box->setFillColor(Qt::black);
    box->setLineWidth(2);
    mask->addSublayer(m_strokeLayer);
    mask->addSublayer(box);
    // The gradient shows only where the arch stroke or the filled box is drawn.
    gradient->setMask(mask);
    rootLayer()->addSublayer(gradient);
}

void MRKOImageView::setLogo(bool logo)
{
    m_logo = logo;
    platform::TransactionScope transaction(true);
    m_layer2->setContents(
        picture(logo ? QStringLiteral("MRKOLogo") : QStringLiteral("MRKOLogoAlternate"), QSizeF(width(), height())));
}

void MRKOImageView::preparePonterRectView()
{
    if (m_pointerRectView)
        m_pointerRectView->preparePlaceholder();
}

void MRKOImageView::mouseEntered()
{
    // Entries during a hide are ignored; animationDidStop checks the pointer afterwards instead.
    if (m_animating)
        return;
    // Cancels a pending hide, so a quick exit and re-entry keeps the elements out.
    platform::RunLoop::main().cancelPreviousPerformRequests(this);
    if (!m_elementsIsShown)
        performSelectorToShowElements();
}

void MRKOImageView::mouseExited()
{
    if (m_animating)
        return;
    // Any pending show is dropped, then a hide is queued after kHideDelay.
    platform::RunLoop::main().cancelPreviousPerformRequests(this);
    platform::RunLoop::main().performAfterDelay(this, kHideElements, kHideDelay, [this] { hideElements(); });
}

void MRKOImageView::performSelectorToShowElements()
{
    // Keyed to this object, so a later enter or exit cancels it.
    platform::RunLoop::main().performAfterDelay(this, kShowElements, kShowDelay, [this] { showElements(); });
}

void MRKOImageView::showElements()
{
    // Tells animationDidStop that the finished run was a show.
    m_fadeIn = true;
    for (size_t i = 0; i < kElements.size(); ++i) {
        // Groups are built with the default curve, and each child is then switched to the
        // overshoot curve.
        platform::AnimationGroup group = moveGroup(rotation(kElements[i].shownRotation), kElements[i].shownPosition,
                                                   m_duration, platform::TimingFunction());
        for (const auto &child : group.animations())
            child->setTimingFunction(kOvershoot);
        // Only the fifth element reports its stop; all groups share m_duration, so it ends
        // together with the others.
        if (i == 4)
            group.setDidStop([self = QPointer<MRKOImageView>(this)](bool) {
                if (self)
                    self->animationDidStop();
            });
        // Show and hide use the same key for each element, so each replaces the other's group on
        // that layer.
        m_elements[i]->addAnimation(group, QStringLiteral("element%1Appear").arg(i + 1));
    }
    // The stroke trim and opacity change in one implicit transaction, with the same duration and
    // curve as the groups.
    platform::TransactionScope transaction;
    platform::Transaction::setAnimationDuration(m_duration);
    platform::Transaction::setAnimationTimingFunction(kOvershoot);
    m_strokeLayer->setStrokeStart(0.1);
    m_strokeLayer->setStrokeEnd(0.9);
    for (const platform::LayerPtr &element : m_elements)
        element->setOpacity(1);
}

void MRKOImageView::hideElements()
{
    // Blocks entry handling and shakes until a stop is reported.
    m_animating = true;
    m_fadeIn = false;
    for (size_t i = 0; i < kElements.size(); ++i) {
        // Returns to the stored resting rotation and position.
        platform::AnimationGroup group =
            moveGroup(m_elementTransforms[i], kElements[i].restingPosition, m_duration, platform::TimingFunction());
        for (const auto &child : group.animations())
            child->setTimingFunction(kHideCurve);
        // Elements 3 to 5 each report their stop; the first report clears m_animating, and the
        // later ones repeat the same checks.
        if (i >= 2)
            group.setDidStop([self = QPointer<MRKOImageView>(this)](bool) {
                if (self)
                    self->animationDidStop();
            });
        m_elements[i]->addAnimation(group, QStringLiteral("element%1Appear").arg(i + 1));
    }
    {
        platform::TransactionScope transaction;
        platform::Transaction::setAnimationDuration(m_duration);
        platform::Transaction::setAnimationTimingFunction(kHideCurve);
        // Restores the full arch that the show trimmed to 0.1 to 0.9.
        m_strokeLayer->setStrokeEnd(1.0);
        m_strokeLayer->setStrokeStart(0.0);
        for (const platform::LayerPtr &element : m_elements)
            element->setOpacity(0);
    }
    // Cleared at once rather than on completion, so shakes are refused as soon as the hide begins.
    m_elementsIsShown = false;
}

void MRKOImageView::animationDidStop()
{
    m_animating = false;
    // m_animating is cleared either way, but nothing more happens while the view is off screen.
    if (!window() || !isVisible())
        return;
    if (m_fadeIn) {
        m_elementsIsShown = true;
        return;
    }
    // The pointer is still over the logo after a hide: the elements come out again.
    if (rect().contains(mapFromGlobal(QCursor::pos())))
        performSelectorToShowElements();
}

QPointF MRKOImageView::pointInView(const platform::Event &event) const
{
    const QWidget *w = window();
    // When this view is the window, the event is already in its coordinates.
    if (w == this)
        return event.locationInWindow;
    const QPoint origin = mapTo(w, QPoint(0, 0));
    // Window locations are y up from the window's bottom: for a 600-high window with this 446-high
    // view at Qt y 100, the gap below is 54, so window point (30, 154) becomes (30, 100).
    return event.locationInWindow - QPointF(origin.x(), w->height() - (origin.y() + height()));
}

void MRKOImageView::mouseDown(const platform::Event &)
{
    platform::EventQueue &queue = platform::EventQueue::shared();
    // While this scope lives, event() posts this view's moves and releases into the queue; the
    // loop takes only dragged and up events and ends on the left release or when the queue yields
    // none.
    platform::EventQueue::TrackingScope tracking;
    while (const std::optional<platform::Event> next = queue.nextEventMatchingMask(kClickLoopMask)) {
        if (next->type == platform::EventType::LeftMouseUp) {
            invokeMouseUpEvent(*next);
            break;
        }
    }
}

void MRKOImageView::invokeMouseUpEvent(const platform::Event &event)
{
    // Only the release position counts; the press position is not checked.
    if (pointerRect().contains(pointInView(event)))
        shakeIfNeededChangeLogo(true);
}

void MRKOImageView::pointerRectViewMouseEntered()
{
    shakeIfNeededChangeLogo(false);
}

void MRKOImageView::shakeIfNeededChangeLogo(bool changeLogo)
{
    // Shakes only when the elements are fully out, no hide is running and no shake is in progress;
    // a blocked click leaves the logo unchanged too.
    if (m_animating || !m_elementsIsShown || m_isShaking)
        return;
    if (changeLogo)
        setLogo(!m_logo);
    shake();
}

void MRKOImageView::shake()
{
    // Cleared only by the completion block of the fifth element's shake.
    m_isShaking = true;
    for (size_t i = 0; i < kElements.size(); ++i) {
        const ElementRow &row = kElements[i];
        platform::KeyframeAnimation shake(QStringLiteral("position"));
        shake.setValues({row.shownPosition, row.shakePeak, row.shownPosition});
        // Each element moves to its peak at its own key time and back to its shown position over
        // kShakeDuration.
        shake.setKeyTimes({0, row.peakTime, 1});
        shake.setDuration(kShakeDuration);
        shake.setTimingFunction(platform::TimingFunction::named(platform::TimingFunction::EaseInEaseOut));
        if (i == 4) {
            // The completion block belongs to the transaction that adds the fifth shake, so it
            // runs when that animation ends.
            platform::TransactionScope transaction;
            platform::Transaction::setCompletionBlock([self = QPointer<MRKOImageView>(this)] {
                if (self)
                    self->m_isShaking = false;
            });
            m_elements[i]->addAnimation(shake, QStringLiteral("shake"));
        } else {
            m_elements[i]->addAnimation(shake, QStringLiteral("shake"));
        }
    }
}

bool MRKOImageView::event(QEvent *event)
{
    // A press that converts to a left-mouse-down is consumed and starts the tracking loop in
    // mouseDown.
    if (event->type() == QEvent::MouseButtonPress) {
        platform::EventQueue &queue = platform::EventQueue::shared();
        if (const auto converted = queue.eventFromQtEvent(*event, *this);
            converted && converted->type == platform::EventType::LeftMouseDown) {
            event->accept();
            mouseDown(*converted);
            return true;
        }
    }
    // During tracking, moves and releases are queued instead of handled, so the loop in mouseDown
    // receives them.
    if ((event->type() == QEvent::MouseMove || event->type() == QEvent::MouseButtonRelease) &&
        platform::EventQueue::shared().isTracking()) {
        if (const auto converted = platform::EventQueue::shared().eventFromQtEvent(*event, *this)) {
            platform::EventQueue::shared().postEvent(*converted);
            return true;
        }
    }
    return platform::LayerWidget::event(event);
}

void MRKOImageView::pointerMovedTo(QPoint point)
{
    // A point outside the view counts as leaving, since the container reports points anywhere on
    // the page.
    if (!rect().contains(point)) {
        pointerLeft();
        return;
    }
    // mouseEntered runs only on the edge into the view.
    if (!m_mouseIn) {
        m_mouseIn = true;
        mouseEntered();
    }
    if (m_pointerRectView)
        m_pointerRectView->setMouseIn(m_pointerRectView->geometry().contains(point));
}

void MRKOImageView::pointerLeft()
{
    // The hover rectangle is cleared first, whatever m_mouseIn says.
    if (m_pointerRectView)
        m_pointerRectView->setMouseIn(false);
    if (!m_mouseIn)
        return;
    m_mouseIn = false;
    mouseExited();
}

void MRKOImageView::mouseMoveEvent(QMouseEvent *event)
{
    platform::LayerWidget::mouseMoveEvent(event);
    // Direct events and the container's forwarded points go through the same edge tracking.
    pointerMovedTo(event->position().toPoint());
}

void MRKOImageView::enterEvent(QEnterEvent *event)
{
    platform::LayerWidget::enterEvent(event);
    pointerMovedTo(event->position().toPoint());
}

void MRKOImageView::leaveEvent(QEvent *event)
{
    platform::LayerWidget::leaveEvent(event);
    pointerLeft();
}

// ---------------------------------------------------------------------------------------------------------------

MRKOPointerRectView::MRKOPointerRectView(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents); // clicks fall through to the logo
    setCursor(Qt::PointingHandCursor);
}

MRKOPointerRectView::~MRKOPointerRectView()
{
    // Drops the delayed popover open and close, whose lambdas capture this.
    platform::RunLoop::main().cancelPreviousPerformRequests(this);
}

void MRKOPointerRectView::setMouseIn(bool in)
{
    // Only changes act, so repeated points inside the rectangle do not restart the popover delay.
    if (in == m_mouseIn)
        return;
    m_mouseIn = in;
    if (in)
        mouseEntered();
    else
        mouseExited();
}

void MRKOPointerRectView::mouseEntered()
{
    platform::RunLoop &loop = platform::RunLoop::main();
    // Drops a pending close before scheduling the popover, so a quick re-entry keeps it open.
    loop.cancelPreviousPerformRequests(this);
    loop.performAfterDelay(this, QStringLiteral("performPopover"), kPopoverDelay, [this] { performPopover(); });
    // The action set by the logo view, which tries a shake.
    if (m_action)
        m_action();
}

void MRKOPointerRectView::mouseExited()
{
    platform::RunLoop &loop = platform::RunLoop::main();
    // Drops a pending popover, so a short pass over the rectangle opens nothing.
    loop.cancelPreviousPerformRequests(this);
    loop.performAfterDelay(this, QStringLiteral("performClosePopover"), kCloseDelay, [this] { performClosePopover(); });
}

void MRKOPointerRectView::performPopover()
{
    // Content is built once and reused by later shows.
    if (!m_popover) {
        m_popover = std::make_unique<platform::Popover>();
        auto content = std::make_unique<QWidget>();
        auto *message = new QLabel(QStringLiteral("Draw, point and highlight over everything on your screen.\n"
                                                  "Move the pointer over the logo to see what it holds."),
                                   content.get()); // child
        message->adjustSize();
        const QSize size = message->size();
        // Adds a 16-point margin on each side and 60 points of height: a 300 by 40 message gives
        // 332 by 100 content, with the message at Qt y 38 and the title at y 14.
        content->resize(size.width() + 32, size.height() + 60);
        // y up: the message at (16, 22), the title above it.
        message->move(16, content->height() - 22 - size.height());
        auto *title = new QLabel(QStringLiteral("Inkora"), content.get()); // child
        QFont bold = title->font();
        bold.setBold(true);
        bold.setPixelSize(12);
        title->setFont(bold);
        title->setAlignment(Qt::AlignCenter);
        title->setGeometry(16, content->height() - (22 + size.height()) - 24, size.width(), 24);
        m_popover->setContentWidget(content.release());
    }
    // The popover points out from this rectangle's right edge.
    m_popover->showRelativeToRect(QRectF(0, 0, width(), height()), this, platform::RectEdge::MaxX);
}

void MRKOPointerRectView::closePopoverAnimated(bool)
{
    if (m_popover)
        m_popover->close();
}

void MRKOPointerRectView::preparePlaceholder()
{
    if (m_popover)
        return;
    QPointer<MRKOPointerRectView> self(this);
    // Opens the popover invisibly after 0.1 seconds, then closes it 0.1 seconds later and restores
    // its opacity, so the popover and its window exist before the first hover; it is skipped if
    // the view was destroyed or is off screen.
    platform::DispatchQueue::main().after(0.1, [self] {
        if (!self || !self->window() || !self->isVisible())
            return;
        self->performPopover();
        if (QWidget *window = self->m_popover->window())
            window->setWindowOpacity(0);
        platform::DispatchQueue::main().after(0.1, [self] {
            if (!self || !self->m_popover)
                return;
            self->closePopoverAnimated(false);
            if (QWidget *window = self->m_popover->window())
                window->setWindowOpacity(1);
        });
    });
}
