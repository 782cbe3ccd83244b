/*
 * Builds the first page of the options panel and wires its pointer handling. The page holds a
 * container with the logo view, fixed labels and the tour link. The demo canvas is made only when
 * a tool bar is first handed over, and it sits in a holder stacked just under the link. The
 * container watches the canvas's mouse moves and leaves through an event filter. It forwards them
 * to the logo beneath the canvas, and hides or shows the canvas's colour ball as the pointer
 * crosses the logo's hover rectangle or the link.
 */
#include "tools/MRKOFirstViewController.h"

#include "canvas/GestureMonitors.h"
#include "foundation/MRKOBlueLinkButton.h"
#include "tools/LogoPointerTarget.h"
#include "tools/MRKODrawMan.h"
#include "tools/MRKOImageView.h"
#include "tools/MRKOTools.h"
#include "tools/ToolsShell.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace {

QLabel *makeLabel(const QString &text, int pixelSize, bool bold, QWidget *parent)
{
    // Labels ignore the mouse so pointer events reach the demo canvas or the logo under them; word
    // wrap breaks the longer lines inside the fixed widths the caller gives.
    auto *label = new QLabel(text, parent); // child
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

} // namespace

MRKOFirstContainer::MRKOFirstContainer(QWidget *parent) : QWidget(parent)
{
    setMouseTracking(true);
}

void MRKOFirstContainer::setDrawView(MRKODrawMan *drawView)
{
    // The old canvas stops feeding this filter before the new one is watched, so a swap never
    // leaves two canvases reporting.
    if (m_drawView)
        m_drawView->removeEventFilter(this);
    m_drawView = drawView;
    if (drawView)
        drawView->installEventFilter(this);
}

void MRKOFirstContainer::pointerMoved(std::optional<QPoint> point)
{
    // The logo lies beneath the canvas and gets no mouse events there, so it is told of the
    // pointer here, in its own coordinates; nothing means the pointer left.
    if (m_imageView) {
        if (point)
            m_imageView->pointerMovedTo(m_imageView->mapFrom(this, *point));
        else
            m_imageView->pointerLeft();
    }
    // The logo's hover rectangle (y up in the page) and the link button hide the ball.
    const QRectF logo = inkora::kLogoPointerRect;
    // Flips y within the 446-point container: a hover rectangle at y 100 and 50 high starts at Qt
    // y 446 - 150 = 296.
    const QRectF logoInQt(logo.x(), height() - logo.bottom(), logo.width(), logo.height());
    const bool over =
        point && (logoInQt.contains(*point) || (m_bottomButton && m_bottomButton->geometry().contains(*point)));
    // Acts only when the pointer crosses into or out of the hiding area; without a canvas the
    // stored state is not updated either.
    if (over == m_overHidingArea || !m_drawView)
        return;
    m_overHidingArea = over;
    if (over)
        m_drawView->hideBall();
    else
        (void)m_drawView->showBallIfNeeded();
}

bool MRKOFirstContainer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_drawView) {
        if (event->type() == QEvent::MouseMove)
            pointerMoved(m_drawView->mapTo(this, static_cast<QMouseEvent *>(event)->position().toPoint()));
        else if (event->type() == QEvent::Leave)
            pointerMoved(std::nullopt);
    }
    // The event is passed on unchanged, so the canvas still handles every move it reports.
    return QWidget::eventFilter(watched, event);
}

MRKOFirstViewController::MRKOFirstViewController(QWidget *parent) : QWidget(parent)
{
    setFixedSize(kPageSize);
    auto *layout = new QVBoxLayout(this); // child
    layout->setContentsMargins(0, 0, 0, 0);
    m_viewContainer = new MRKOFirstContainer(this);
    layout->addWidget(m_viewContainer);
    m_viewContainer->setFixedSize(kPageSize);

    // The logo shares the page's origin, so its hover rectangle is the same in the page and the demo canvas.
    m_imageView = new MRKOImageView(m_viewContainer, kPageSize);
    m_imageView->move(0, 0);
    m_viewContainer->setImageView(m_imageView);

    m_label = makeLabel(QStringLiteral("Inkora"), 22, true, m_viewContainer);
    m_label->setGeometry(0, 16, kPageSize.width(), 30);
    m_labelTop = makeLabel(QStringLiteral("Try the tools right here"), 15, true, m_viewContainer);
    m_labelTop->setGeometry(20, 220, kPageSize.width() - 40, 24);
    m_labelCenter = makeLabel(QStringLiteral("Every stroke on this page draws with another tool; the next one is "
                                             "shown in the corner."),
                              13, false, m_viewContainer);
    m_labelCenter->setGeometry(40, 250, kPageSize.width() - 80, 40);
    m_labelBottom = makeLabel(QStringLiteral("Move the pointer over the logo."), 12, false, m_viewContainer);
    m_labelBottom->setGeometry(40, 300, kPageSize.width() - 80, 20);
    m_labelBottom->hide();

    m_bottomButton = new MRKOBlueLinkButton(m_viewContainer);
    QFont bold = m_bottomButton->font();
    bold.setBold(true);
    bold.setPixelSize(12);
    m_bottomButton->setFont(bold);
    m_bottomButton->setText(QStringLiteral("Take a Quick Tour"));
    // The width follows the bold text; with the y-up offset of 8 and a height of 17, the Qt top is
    // 446 - 8 - 17 = 421.
    const int width = m_bottomButton->sizeHint().width();
    // Centred at the bottom: y 8 with y up.
    m_bottomButton->setGeometry(kPageSize.width() / 2 - width / 2, kPageSize.height() - 8 - 17, width, 17);
    connect(m_bottomButton, &QPushButton::clicked, this, [this] { bottomAction(); });
    m_viewContainer->setBottomButton(m_bottomButton);
}

MRKOFirstViewController::~MRKOFirstViewController() = default;

MRKODrawMan *MRKOFirstViewController::drawView() const
{
    return m_viewContainer->drawView();
}

void MRKOFirstViewController::setToolsViewController(MRKOTools *toolBar)
{
    m_toolsViewController = toolBar;
    if (toolBar)
        toolBar->setFirstController(this);
    if (m_container)
        return; // the demo canvas keeps the tool bar it was first given
    // The canvas draws at the tool bar window's pixel ratio, or at 1 when there is no tool bar or
    // window yet.
    const double scale = toolBar && toolBar->window() ? toolBar->window()->devicePixelRatioF() : 1.0;
    auto *holder = new QWidget(m_viewContainer); // child
    holder->setGeometry(QRect(QPoint(0, 0), kPageSize));
    auto *demo = new MRKODrawMan(QRectF(QPointF(0, 0), QSizeF(kPageSize)), scale, holder); // child
    // Tool type 1 and thickness 3 are set before the tool bar is attached, which by its
    // declaration takes the tool bar's thickness at once.
    demo->setToolType(1);
    demo->setThickness(3);
    demo->setToolsViewController(toolBar);
    demo->setImageView(m_imageView);
    m_viewContainer->setDrawView(demo);
    holder->stackUnder(m_bottomButton); // directly above the labels, below the link
    holder->show();
    demo->show();
    // Set last; because this is a guarded pointer, a holder destroyed elsewhere would let the next
    // hand-over build a new canvas.
    m_container = holder;
}

void MRKOFirstViewController::bottomAction()
{
    inkora::toolsShell().startQuickTourIfNeeded();
}

void MRKOFirstViewController::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Monitors are set up on every show and removed on every hide, so they are live only while the
    // page is visible.
    if (MRKODrawMan *demo = drawView())
        demo->gestures().setUpGestureMonitorsIfNeeded();
    // The hover view's popover is prepared only on the first show.
    if (!m_hasBeenAppear) {
        m_imageView->preparePonterRectView();
        m_hasBeenAppear = true;
    }
}

void MRKOFirstViewController::hideEvent(QHideEvent *event)
{
    if (MRKODrawMan *demo = drawView())
        demo->gestures().removeGestureMonitorsIfNeeded();
    QWidget::hideEvent(event);
}
