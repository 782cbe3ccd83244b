/*
 * Builds and drives the quick tour's picture: a container layer that fades in, holding a
 * translucent black veil masked by an even-odd shape layer, plus a title and a description text
 * layer, with Next and Skip buttons as child widgets. Everything is made once from the
 * constructor. showCircleAtPoint and showCircleWithRect turn a target into an ellipse and pass it
 * to setHolePath, which either sets the mask at once or starts a repeating run-loop timer whose
 * stepHoleMove eases the path toward m_currentPath. showText and snapTextToRightEdge both end in
 * layOutTexts, and painting is offered to the fading helper first.
 */
#include "app/MRKOQuickTourView.h"

#include "app/KYSocialButton.h"
#include "app/MRKOQuickTour.h"
#include "app/QuickTourFading.h"
#include "platform/Animation.h"
#include "platform/AnimationValue.h"
#include "platform/Clock.h"
#include "platform/Dispatch.h"
#include "platform/Geometry.h"
#include "platform/Services.h"
#include "platform/ShapeLayer.h"
#include "platform/TextLayer.h"
#include "platform/TimingFunction.h"
#include "platform/Transaction.h"

#include <algorithm>

namespace {

// Opacity of the veil's black; inside the hole the display is not darkened at all.
constexpr double kVeilAlpha = 0.6;
constexpr double kTitleSize = 46;           // points
constexpr double kDescriptionSize = 22;     // points
constexpr double kSmallestSize = 12;        // points a description may shrink to
constexpr double kTextsGap = 50;            // points from the display's middle up to the top of the description
constexpr double kTitleHeight = 70;         // points below the title's top line at the least
constexpr double kBottomMargin = 170;       // points kept free for the tour's buttons
constexpr double kFrameInterval = 1.0 / 60; // seconds

// Gives a text layer the tour's look: white, centred, wrapped, with a black shadow of 0.6 opacity;
// the string starts empty until showText sets one.
void styleText(platform::TextLayer &layer, double fontSize, double shadowRadius)
{
    layer.setForegroundColor(Qt::white);
    layer.setFontSize(fontSize);
    layer.setString(QString());
    layer.setAlignmentMode(platform::TextLayer::Alignment::Center);
    layer.setWrapped(true);
    layer.setShadowRadius(shadowRadius);
    layer.setShadowOpacity(0.6);
    layer.setShadowColor(Qt::black);
}

} // namespace

MRKOQuickTourView::MRKOQuickTourView(const QRectF &frame, QWidget *parent)
    : platform::LayerWidget(parent), m_fading(std::make_unique<inkora::QuickTourFading>(*this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    // The frame is given y up and flipped into Qt's y-down geometry against the parent's height,
    // or against the frame's own height when there is no parent.
    const int parentHeight = parent ? parent->height() : int(frame.height());
    setGeometry(platform::flipY(frame, parentHeight).toRect());
    setUpView();
}

MRKOQuickTourView::~MRKOQuickTourView()
{
    // Cancels a hole move still scheduled, since its timer callback captures this.
    stopHoleMove();
}

void MRKOQuickTourView::setUpView()
{
    const QRectF b = bounds();
    platform::TransactionScope transaction(true);
    m_container = platform::Layer::create();
    m_container->setFrame(b);
    // The container starts invisible; the fade-in at the end of setup animates it to 1 and sets
    // the model opacity to 1 so it stays visible once the animation ends.
    m_container->setOpacity(0);

    m_darkBack = platform::Layer::create();
    m_darkBack->setFrame(b);
    m_darkBack->setBackgroundColor(QColor::fromRgbF(0, 0, 0, kVeilAlpha));
    m_container->addSublayer(m_darkBack);

    // The veil shows where the even-odd fill of the mask is set: everywhere but inside the hole.
    m_circleLayer = platform::ShapeLayer::create();
    m_circleLayer->setFrame(b);
    m_circleLayer->setFillRule(platform::ShapeLayer::FillRule::EvenOdd);
    m_circleLayer->setFillColor(Qt::black);
    m_darkBack->setMask(m_circleLayer);
    // The first hole is a circle of radius 1 at the left edge's middle; as m_currentPath is still
    // empty, it is set at once although animated is true, and later holes move from here.
    showCircleAtPoint(0, b.center().y(), 1, true);

    m_textLayer = platform::TextLayer::create();
    // An 800-point-wide frame centred horizontally; layOutTexts later keeps its x and width and
    // replaces its y and height.
    m_textLayer->setFrame(QRectF(b.center().x() - 400, b.center().y() + 20, 800, 100));
    styleText(*m_textLayer, kTitleSize, 20);
    m_container->addSublayer(m_textLayer);

    m_descriptionLayer = platform::TextLayer::create();
    m_descriptionLayer->setFrame(QRectF(b.center().x() - 400, b.center().y() - 350, 800, 400));
    styleText(*m_descriptionLayer, kDescriptionSize, 15);
    m_container->addSublayer(m_descriptionLayer);

    rootLayer()->addSublayer(m_container);

    // Each button calls a method on the shared tour when clicked, not on an object held by the
    // view.
    const auto makeButton = [this, b](double x, const QString &image, void (MRKOQuickTour::*action)()) {
        auto *button = new KYSocialButton(this); // child
        // (x, 50, 160, 100) with y up.
        button->setGeometry(platform::flipY(QRectF(x, 50, 160, 100), b.height()).toRect());
        button->setImageName(image);
        button->setDarkUI(true);
        connect(button, &QPushButton::clicked, this, [action] { (MRKOQuickTour::sharedQuickTour().*action)(); });
        button->show();
        return button;
    };
    // Next spans from 220 to 60 points left of the right edge and Skip from 410 to 250, leaving 30
    // points between them.
    m_nextButton = makeButton(b.left() + b.width() - 220, QStringLiteral("MRKONext"), &MRKOQuickTour::next);
    m_skipButton = makeButton(b.left() + b.width() - 410, QStringLiteral("MRKOSkip"), &MRKOQuickTour::skip);

    platform::BasicAnimation fadeIn(QStringLiteral("opacity"));
    fadeIn.setFromValue(0.0);
    fadeIn.setToValue(1.0);
    fadeIn.setDuration(kFadeInDuration);
    m_container->addAnimation(fadeIn, QStringLiteral("fadeIn"));
    m_container->setOpacity(1);
}

void MRKOQuickTourView::showCircleAtPoint(double x, double y, double radius, bool animated)
{
    QPainterPath hole;
    // The bounding square has side 2 × radius about the centre; for (100, 200) and radius 50 it is
    // (50, 150, 100, 100).
    hole.addEllipse(QRectF(x - radius, y - radius, 2 * radius, 2 * radius));
    setHolePath(hole, animated);
}

void MRKOQuickTourView::showCircleWithRect(const QRectF &rect, bool animated)
{
    QPainterPath hole;
    hole.addEllipse(rect);
    setHolePath(hole, animated);
}

void MRKOQuickTourView::setHolePath(const QPainterPath &hole, bool animated)
{
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    path.addRect(bounds());
    // Under the odd-even rule the hole, lying inside the outer rectangle, is covered twice and so
    // left unfilled.
    path.addPath(hole);
    // Any running move is stopped first so no two timers step the same layer; a new move starts
    // from whatever path the layer shows, even mid-move.
    stopHoleMove();
    // With no previous hole there is nothing to move from, so the path is set directly.
    if (animated && !m_currentPath.isEmpty()) {
        // The move is stepped here frame by frame instead of by a path animation: a path set without one repaints
        // only where the hole was and is, not the whole display-sized veil.
        m_holeMoveFrom = m_circleLayer->path(); // also midway through a move
        m_holeMoveBegin = platform::services().clock->now();
        // The timer fires after one frame and then repeats every frame until stepHoleMove cancels
        // it at the end of the move.
        m_holeMove = platform::RunLoop::main().schedule(
            kFrameInterval, [this] { stepHoleMove(); }, platform::RunLoop::CommonModes, kFrameInterval);
    } else {
        platform::TransactionScope transaction(true);
        m_circleLayer->setPath(path);
    }
    // m_currentPath holds the destination even while the move runs, so stepHoleMove interpolates
    // toward it and currentPath() reports the target.
    m_currentPath = path;
}

void MRKOQuickTourView::stepHoleMove()
{
    // Elapsed time over the 0.25 s move, clamped to 1; 0.1 s after the start it gives 0.4.
    const double progress = std::min(1.0, (platform::services().clock->now() - m_holeMoveBegin) / kHoleDuration);
    const double fraction = platform::TimingFunction::named(platform::TimingFunction::EaseOut).valueAt(progress);
    // The last frame sets the target path itself rather than an interpolated one, so the mask ends
    // exactly on it.
    const QPainterPath path = progress < 1 ? platform::interpolateValues(QVariant::fromValue(m_holeMoveFrom),
                                                                         QVariant::fromValue(m_currentPath), fraction)
                                                 .value<QPainterPath>()
                                           : m_currentPath;
    {
        platform::TransactionScope transaction(true);
        m_circleLayer->setPath(path);
    }
    if (progress >= 1)
        stopHoleMove();
}

void MRKOQuickTourView::stopHoleMove()
{
    if (m_holeMove)
        platform::RunLoop::main().cancel(m_holeMove);
    // Reset so a later stop or destruction does not cancel the same timer again.
    m_holeMove = 0;
}

void MRKOQuickTourView::showText(const QString &text, const QString &description)
{
    platform::TransactionScope transaction(true);
    m_textLayer->setString(text);
    m_descriptionLayer->setString(description);
    // Layout comes after the strings are set because both heights are measured from the text.
    layOutTexts();
}

void MRKOQuickTourView::layOutTexts()
{
    // y up: the description's top lies just above the display's middle, the title on it.
    const QRectF b = bounds();
    // With a display 1080 points high from y 0, the middle is 540 and top is 590: the title's
    // bottom and the description's top both sit there.
    const double top = b.center().y() + kTextsGap;
    QRectF title = m_textLayer->frame();
    // The title is at least 70 points high; a taller, two-line title raises its top edge.
    const double titleHeight = std::max(kTitleHeight, m_textLayer->preferredSizeInWidth(title.width()).height());
    title.setRect(title.x(), top, title.width(), titleHeight);
    m_textLayer->setFrame(title);

    QRectF description = m_descriptionLayer->frame();
    // Space from the shared line down to 170 points above the bottom; 590 − 0 − 170 = 420 in the
    // example above.
    const double room = top - b.y() - kBottomMargin;
    // The font is reset to 22 on each layout, so a short description after a long one returns to
    // full size.
    double size = kDescriptionSize;
    m_descriptionLayer->setFontSize(size);
    // Shrinks one point at a time down to 12; a description still taller than the room at 12 keeps
    // that size and reaches into the bottom margin.
    while (m_descriptionLayer->preferredSizeInWidth(description.width()).height() > room && size > kSmallestSize)
        m_descriptionLayer->setFontSize(--size);
    const double height = std::max(0.0, m_descriptionLayer->preferredSizeInWidth(description.width()).height());
    // The description hangs from the shared line, its bottom at top − height.
    description.setRect(description.x(), top - height, description.width(), height);
    m_descriptionLayer->setFrame(description);
}

void MRKOQuickTourView::snapTextToRightEdge()
{
    const QRectF b = bounds();
    platform::TransactionScope transaction(true);
    m_textLayer->setAlignmentMode(platform::TextLayer::Alignment::Right);
    m_descriptionLayer->setAlignmentMode(platform::TextLayer::Alignment::Right);
    // Both frames end 70 points inside the right edge; their heights are replaced by layOutTexts,
    // only x and width remain.
    m_textLayer->setFrame(QRectF(b.right() - 870, b.center().y() + 20, 800, 100));
    m_descriptionLayer->setFrame(QRectF(b.right() - 870, b.center().y() - 250, 800, 300));
    layOutTexts();
}

void MRKOQuickTourView::makeEndingPage()
{
    m_skipButton->hide();
    m_nextButton->setImageName(QStringLiteral("MRKOQuickTourOk"));
}

void MRKOQuickTourView::showEvent(QShowEvent *event)
{
    platform::LayerWidget::showEvent(event);
    // On each show the layers' contents scale is set to the widget's device pixel ratio so text
    // and the mask render at the display's density.
    const double scale = devicePixelRatioF();
    platform::TransactionScope transaction(true);
    for (const platform::LayerPtr &layer : {platform::LayerPtr(m_textLayer), platform::LayerPtr(m_circleLayer),
                                            platform::LayerPtr(m_descriptionLayer), m_container})
        layer->setContentsScale(scale);
}

void MRKOQuickTourView::paintEvent(QPaintEvent *event)
{
    // When the fading helper reports that it painted, the normal layer painting is skipped.
    if (!m_fading->paintEvent(*event))
        platform::LayerWidget::paintEvent(event);
}
