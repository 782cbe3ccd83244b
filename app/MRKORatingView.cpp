/*
 * Draws a row of stars for a rating bounded by a minimum and a maximum, and lets a left press,
 * drag and release set it. Each star is built from a table of outline points given as shares of
 * its square, stroked with the tint colour and filled, clipped from the left, to show a whole,
 * half or partial star. A left press starts a loop that pulls drag and up events from the shared
 * event queue, turns each x position into a value through valueForLocation and sets it until the
 * button goes up; event() feeds Qt mouse events into that queue while the loop runs. Each accepted
 * change emits actionSent between valueWillChange and valueDidChange.
 */
#include "app/MRKORatingView.h"

#include "platform/Event.h"
#include "platform/EventQueue.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <array>
#include <cmath>

namespace {

constexpr quint64 kTrackingMask = 68; // left-mouse-dragged and left-mouse-up

struct StarPoint
{
    double a; // share of the width from the left edge
    double b; // share of the height down from the top edge
};

// The star's outline, closed by repeating its first point; drawAccurateHalfStarShape scales it
// into each star's frame.
constexpr std::array<StarPoint, 11> kStar = {{
    {0.62723, 0.37309},
    {0.5, 0.025},
    {0.37292, 0.37309},
    {0.025, 0.39112},
    {0.30504, 0.62908},
    {0.20642, 0.975},
    {0.5, 0.78265},
    {0.79358, 0.975},
    {0.69501, 0.62908},
    {0.975, 0.39112},
    {0.62723, 0.37309},
}};

bool differs(double a, double b)
{
    // A NaN on either side counts as a change.
    return std::isnan(a) || std::isnan(b) || a != b;
}

} // namespace

MRKORatingView::MRKORatingView(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    resize(sizeHint());
}

double MRKORatingView::minimumValue() const
{
    // Reported never below 0, while the stored minimum may be negative and value() clamps against
    // the stored one.
    return std::max(0.0, m_minimumValue);
}

void MRKORatingView::setMinimumValue(double minimumValue)
{
    if (differs(m_minimumValue, minimumValue)) {
        m_minimumValue = minimumValue;
        update();
    }
}

quint64 MRKORatingView::maximumValue() const
{
    // At least the minimum truncated to a whole number; a minimum of 2.5 with a maximum of 1
    // reports 2.
    return std::max(m_maximumValue, quint64(std::max(0.0, m_minimumValue)));
}

void MRKORatingView::setMaximumValue(quint64 maximumValue)
{
    if (m_maximumValue != maximumValue) {
        m_maximumValue = maximumValue;
        update();
        updateGeometry();
    }
}

double MRKORatingView::value() const
{
    // Clamps the stored value into the stored range; 7 with a maximum of 5 gives 5.
    return std::min(std::max(m_value, m_minimumValue), double(m_maximumValue));
}

int MRKORatingView::iValue() const
{
    return int(std::floor(value()));
}

void MRKORatingView::setValue(double value)
{
    setValueSendValueChangedAction(value, false);
}

void MRKORatingView::setValueSendValueChangedAction(double value, bool sendAction)
{
    Q_UNUSED(sendAction) // programmatic changes send the action too
    emit valueWillChange();
    // Values equal to the current one or outside the range leave it unchanged, yet both will and
    // did signals are emitted either way.
    if (differs(value, m_value) && value >= m_minimumValue && value <= double(m_maximumValue)) {
        m_value = value;
        emit actionSent(this);
        update();
    }
    emit valueDidChange();
}

void MRKORatingView::setSpacing(double spacing)
{
    // Negative spacing is clamped to 0.
    m_spacing = std::max(0.0, spacing);
    update();
}

void MRKORatingView::setAllowsHalfStars(bool allows)
{
    if (m_allowsHalfStars != allows) {
        m_allowsHalfStars = allows;
        update();
    }
}

void MRKORatingView::setAccurateHalfStars(bool accurate)
{
    if (m_accurateHalfStars != accurate) {
        m_accurateHalfStars = accurate;
        update();
    }
}

void MRKORatingView::setShouldBecomeFirstResponder(bool should)
{
    m_shouldBecomeFirstResponder = should;
    setFocusPolicy(should ? Qt::StrongFocus : Qt::NoFocus);
}

bool MRKORatingView::shouldUseImages() const
{
    // Images count only when both the empty and the filled image are set; the half image is not
    // needed.
    return !m_emptyStarImage.isNull() && !m_filledStarImage.isNull();
}

void MRKORatingView::setEmptyStarImage(const QImage &image)
{
    m_emptyStarImage = image;
    update();
}

void MRKORatingView::setHalfStarImage(const QImage &image)
{
    m_halfStarImage = image;
    update();
}

void MRKORatingView::setFilledStarImage(const QImage &image)
{
    m_filledStarImage = image;
    update();
}

QSize MRKORatingView::sizeHint() const
{
    const double n = double(maximumValue());
    // n stars of kStarSide plus n − 1 gaps; 5 stars with spacing 2 need 5 × kStarSide + 8 points.
    return QSize(int(n * kStarSide + (n - 1) * m_spacing), int(kStarSide));
}

double MRKORatingView::valueForLocation(double x) const
{
    const double cell = double(width()) / double(m_maximumValue); // infinite without stars: every click gives 0
    const double position = x / cell;
    if (!m_allowsHalfStars)
        return position < 0.3 ? 0 : std::ceil(float(position));
    if (m_accurateHalfStars)
        return position;
    const double up = std::ceil(position);
    // Otherwise halves round up: 2.3 has ceiling 3, more than 2.8, so it gives 2.5; 2.7 has 3, not
    // above 3.2, so it gives 3.
    return up > position + 0.5 ? std::floor(position) + 0.5 : up;
}

void MRKORatingView::handleEvent(const platform::Event &event)
{
    const QWidget *w = window();
    // The x position is taken relative to the view's own left edge by subtracting the view's
    // offset inside its window.
    const double originX = w == this ? 0 : mapTo(w, QPoint(0, 0)).x();
    setValueSendValueChangedAction(valueForLocation(event.locationInWindow.x() - originX), m_continuous);
}

void MRKORatingView::mouseDown(const platform::Event &)
{
    // The press sets nothing: a click takes the value where the button goes up.
    platform::EventQueue &queue = platform::EventQueue::shared();
    // While the scope lives, event() posts converted mouse events into the queue for this loop
    // instead of starting another mouseDown.
    platform::EventQueue::TrackingScope tracking;
    // Only drag and up events are taken, and each, the final up included, sets a value.
    while (const std::optional<platform::Event> next = queue.nextEventMatchingMask(kTrackingMask)) {
        handleEvent(*next);
        if (next->type == platform::EventType::LeftMouseUp)
            break;
    }
}

bool MRKORatingView::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove: {
        platform::EventQueue &queue = platform::EventQueue::shared();
        const auto converted = queue.eventFromQtEvent(*event, *this);
        // Events the queue cannot convert fall through to QWidget::event.
        if (!converted)
            break;
        event->accept();
        if (queue.isTracking())
            queue.postEvent(*converted);
        else if (converted->type == platform::EventType::LeftMouseDown)
            mouseDown(*converted);
        return true;
    }
    default:
        break;
    }
    return QWidget::event(event);
}

void MRKORatingView::paintEvent(QPaintEvent *)
{
    const quint64 n = m_maximumValue;
    if (n == 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Flips the painter so y grows upward, as the star table's coordinates expect.
    painter.setTransform(QTransform(1, 0, 0, -1, 0, height())); // y up
    const double w = width();
    const double h = height();
    const double s = m_spacing;
    // Cell width is the width minus the gaps and one point of margin on each side, shared by n;
    // width 100, 5 stars and spacing 2 give (100 − 8 − 2) / 5 = 18.
    const double cell = (w - double(n - 1) * s - 2) / double(n);
    // Each star is a square fitting both its cell and the height.
    const double side = std::min(cell, h);
    const double v = m_value;
    // The value rounded up: every star up to this number is at least partly filled.
    const double filled = std::ceil(float(v));
    for (quint64 i = 0; i < n; ++i) {
        // Cell i starts after i cells, i gaps and the 1-point margin; the star is centred in it.
        const double x = cell * double(i) + cell / 2 + s * double(i) + 1 - side / 2;
        const QRectF frame(x, h / 2 - side / 2, side, side);
        const double k = double(i + 1);
        if (shouldUseImages())
            continue; // image stars are declared but draw nothing
        // Only the star numbered ceil(v) for a fractional v is partial: with v = 2.4, stars 1 and
        // 2 are full, star 3 is 0.4 or 0.5 filled, and stars 4 and 5 show only their outline.
        if (m_allowsHalfStars && filled >= k && k > v)
            drawAccurateHalfStarShape(painter, frame, m_accurateHalfStars ? v - double(i) : 0.5);
        else
            drawAccurateHalfStarShape(painter, frame, filled >= k ? 1.0 : 0.0);
    }
}

void MRKORatingView::drawAccurateHalfStarShape(QPainter &painter, const QRectF &frame, double progress) const
{
    QPainterPath star;
    for (size_t i = 0; i < kStar.size(); ++i) {
        const QPointF point(frame.left() + frame.width() * kStar[i].a,
                            frame.bottom() - frame.height() * kStar[i].b); // bottom() is maxY with y up
        if (i == 0)
            star.moveTo(point);
        else
            star.lineTo(point);
    }
    star.closeSubpath();
    // Fill reaches this far from the left; progress 0 fills nothing.
    const double cut = frame.width() * progress;
    painter.save();
    // The clip is saved and restored so it limits the fill only; the outline is stroked whole
    // afterwards, which is how empty stars still show.
    painter.setClipRect(QRectF(frame.left(), frame.top(), cut, frame.height()));
    painter.fillPath(star, m_tintColor);
    painter.restore();
    QPen pen(m_tintColor, 1);
    pen.setMiterLimit(4);
    painter.strokePath(star, pen);
}
