/*
 * Manages one canvas's whiteboard: a coloured back layer with close, options and menu button
 * layers, placed according to a layout stored per canvas index in user defaults. It also manages a
 * frozen back layer showing a capture of the display. Both layers are inserted at the bottom of
 * the canvas's back root inside transactions, and tracking areas are refreshed after the
 * whiteboard changes. Hiding a canvas's whiteboard moves it to the next window controller's
 * canvas.
 */
#include "canvas/Whiteboard.h"

#include "canvas/CanvasLayers.h"
#include "canvas/CanvasShell.h"
#include "canvas/CanvasTracking.h"
#include "canvas/MRKODraw.h"
#include "canvas/MRKOLayerTracking.h"
#include "canvas/MRKOWhiteBackController.h"
#include "canvas/MRKOWhiteBoardColorController.h"
#include "canvas/MRKOWindow.h"
#include "canvas/MRKOWindowController.h"
#include "canvas/Overlay.h"
#include "foundation/LayerCompositing.h"
#include "foundation/LiveSettings.h"
#include "foundation/MRKOInkoraState.h"
#include "foundation/MRKOUtils.h"
#include "platform/Defaults.h"
#include "platform/Geometry.h"
#include "platform/Screens.h"
#include "platform/Transaction.h"

#include <QGuiApplication>
#include <QScreen>

namespace inkora {

Whiteboard::Whiteboard(MRKODraw &canvas, CanvasLayers &layers) : m_canvas(canvas), m_layers(layers) {}

Whiteboard::~Whiteboard() = default;

namespace {

constexpr double kQuarterCornerRadius = 10; // points
constexpr double kGhostOpacity = 0.5;

// Per-canvas keys: canvas 2 reads "wbHidden_2" and "wb_2".
QString hiddenKey(qint64 index)
{
    return QStringLiteral("wbHidden_%1").arg(index);
}

QString layoutKey(qint64 index)
{
    return QStringLiteral("wb_%1").arg(index);
}

} // namespace

QRectF Whiteboard::whiteBackCloseButtonRect() const
{
    if (!m_whiteBack)
        return {};
    const QRectF b = m_whiteBack->bounds();
    // Button rects hang 21 points below the layer's top edge (y up). Worked example: with bounds 0
    // to 800 high, close spans y 779 to 796 at x 4; options sits beside it at x 23.
    return {4, platform::maxY(b) - 21, 17, 17};
}

QRectF Whiteboard::whiteBackOptionsRect() const
{
    if (!m_whiteBack)
        return {};
    const QRectF b = m_whiteBack->bounds();
    return {23, platform::maxY(b) - 21, 17, 17};
}

QRectF Whiteboard::whiteBackMenuRect() const
{
    if (!m_whiteBack)
        return {};
    const QRectF b = m_whiteBack->bounds();
    return {platform::maxX(b) - 31, platform::maxY(b) - 25, 26, 22};
}

void Whiteboard::whiteBackSemiTransparent()
{
    if (!m_whiteBack)
        return;
    platform::TransactionScope transaction(true);
    m_whiteBack->setOpacity(kGhostOpacity);
    // Every sublayer is a button; they are hidden outright while the back layer shows at half
    // opacity.
    for (const platform::LayerPtr &button : m_whiteBack->sublayers())
        button->setOpacity(0);
}

void Whiteboard::whiteBackFullOpaque()
{
    if (!m_whiteBack)
        return;
    platform::TransactionScope transaction(true);
    m_whiteBack->setOpacity(1);
    for (const platform::LayerPtr &button : m_whiteBack->sublayers())
        button->setOpacity(1);
}

void Whiteboard::updateWhiteboardSettings()
{
    const platform::Defaults &defaults = MRKOUtils::userDefaults();
    m_wbLayout = defaults.integerForKey(layoutKey(m_canvas.index()));
    m_wbHidden = defaults.boolForKey(hiddenKey(m_canvas.index()));
}

void Whiteboard::makeWhiteBack()
{
    // Does nothing while the screen is disabled, when a back already exists, or when this canvas's
    // whiteboard is hidden.
    if (m_canvas.screenDisabled() || m_whiteBack || m_wbHidden)
        return;
    {
        platform::TransactionScope transaction(true);
        m_whiteBack = platform::Layer::create();
        m_whiteBack->setFrame(m_canvas.bounds());
        m_layers.backRoot->insertSublayer(m_whiteBack, 0);
        // The buttons do not exist yet at this point, so only the back's frame, corners and colour
        // are set here. The button frames come from the rect functions below.
        updateWhiteBackFrame();
        updateWhiteBackColor();
        m_wbController = std::make_unique<MRKOWhiteBackController>();
        const auto button = [this](const QRectF &frame, const QString &image) {
            auto layer = platform::Layer::create();
            layer->setFrame(frame);
            m_whiteBack->addSublayer(layer);
            return MRKOLayerTracking::layerTracking(layer, image, m_canvas.displayScale());
        };
        m_wbController->closeWhiteBackTracking = button(whiteBackCloseButtonRect(), QStringLiteral("MRKOCloseOval"));
        m_wbController->menuWhiteBackTracking = button(whiteBackMenuRect(), QStringLiteral("MRKOStatusBar"));
        m_wbController->optionsTracking = button(whiteBackOptionsRect(), QStringLiteral("MRKOOtherOval"));
    }
    // An overlay pinned on top gets the ghosted look from the start.
    if (inkora::overlay().isPinnedOnTop())
        whiteBackSemiTransparent();
    m_canvas.tracking().updateTrackingAreas();
}

void Whiteboard::removeWhiteBack()
{
    if (m_whiteBack) {
        platform::TransactionScope transaction(true);
        m_whiteBack->removeFromSuperlayer();
    }
    m_whiteBack.reset();
    // Tracking areas are rebuilt after the layer is gone, so no area remains for the removed
    // buttons.
    m_canvas.tracking().updateTrackingAreas();
    m_wbController.reset();
}

QRectF Whiteboard::whiteBackFrame() const
{
    return MRKOInkoraStateUtils::whiteboardRectWithRect(m_canvas.bounds(), m_wbLayout);
}

void Whiteboard::updateWhiteBackFrame()
{
    if (!m_whiteBack)
        return;
    platform::TransactionScope transaction(true);
    m_whiteBack->setFrame(whiteBackFrame());
    // Layouts from MRKOWhiteboardLayoutTopLeft upward get rounded corners; earlier ones stay
    // square.
    m_whiteBack->setCornerRadius(m_wbLayout >= MRKOWhiteboardLayoutTopLeft ? kQuarterCornerRadius : 0);
    m_whiteBack->setMasksToBounds(true);
    // The buttons keep their corners: close and options at the top left, the menu at the top right.
    if (m_wbController) {
        const std::pair<const std::shared_ptr<MRKOLayerTracking> &, QRectF> buttons[] = {
            {m_wbController->closeWhiteBackTracking, whiteBackCloseButtonRect()},
            {m_wbController->optionsTracking, whiteBackOptionsRect()},
            {m_wbController->menuWhiteBackTracking, whiteBackMenuRect()},
        };
        for (const auto &[tracker, frame] : buttons) {
            if (const platform::LayerPtr layer = tracker ? tracker->layer() : nullptr)
                layer->setFrame(frame);
        }
    }
}

void Whiteboard::updateWhiteBackColor()
{
    if (!m_whiteBack)
        return;
    platform::TransactionScope transaction(true);
    m_whiteBack->setBackgroundColor(
        MRKOWhiteBoardColorController::whiteboardColor(inkora::liveSettings().whiteBoardColorType));
}

void Whiteboard::updateWhiteBackLayout()
{
    // The options button's tracking is told the pointer left before its frame moves.
    if (m_wbController && m_wbController->optionsTracking)
        m_wbController->optionsTracking->exitMouse();
    updateWhiteBackFrame();
    m_canvas.tracking().updateTrackingAreas();
}

void Whiteboard::whiteBoardLayoutSelected(qint64 tag)
{
    // The layout is saved for this canvas index only; the colour below is one setting shared by
    // all canvases.
    MRKOUtils::userDefaults().setInteger(tag, layoutKey(m_canvas.index()));
    m_wbLayout = tag;
    updateWhiteBackLayout();
}

void Whiteboard::whiteBoardColorSelected(qint64 tag)
{
    platform::Defaults &defaults = MRKOUtils::userDefaults();
    defaults.setInteger(tag, QStringLiteral("WhiteBoardColor"));
    defaults.synchronize();
    inkora::liveSettings().whiteBoardColorType = tag;
    // The colour is stored even while the whiteboard is off, and is applied to every canvas only
    // when it is on.
    if (!inkora::overlay().isWhiteboardOn())
        return;
    for (MRKODraw *canvas : inkora::overlay().drawViews())
        canvas->whiteboard().updateWhiteBackColor();
}

void Whiteboard::hideWhiteBoardSelected()
{
    disableWhiteboard();
    MRKOUtils::userDefaults().setBool(true, hiddenKey(m_canvas.index()));
    removeWhiteBack();
    // The whiteboard moves on to the next display; a canvas no controller holds (the quick tour's) has none.
    const QList<MRKOWindowController *> controllers = inkora::overlay().windowControllersArray();
    qsizetype own = -1;
    for (qsizetype i = 0; i < controllers.size(); ++i) {
        if (controllers.at(i)->drawView() == &m_canvas)
            own = i;
    }
    if (own < 0)
        return;
    // Worked example: with three controllers and this canvas at index 2, the next is index 0. With
    // a single controller the next is this canvas itself, so the hidden key just set is removed
    // again.
    MRKODraw *next = controllers.at((own + 1) % controllers.size())->drawView();
    if (!next)
        return;
    MRKOUtils::userDefaults().removeObjectForKey(hiddenKey(next->index()));
    next->whiteboard().enableWhiteboard();
    next->whiteboard().makeWhiteBack();
}

void Whiteboard::showAllWhiteBoards()
{
    inkora::canvasShell().enableAllWhiteboards();
}

bool Whiteboard::whiteboardButtonsTakePress(QPointF point)
{
    if (!m_whiteBack || !m_wbController)
        return false;
    const auto inside = [point](const platform::TrackingAreaPtr &area) { return area && area->rect().contains(point); };
    // Areas are tested in order close, options, menu; the first one that contains the point takes
    // the press.
    if (inside(m_wbController->closeWhiteBackTrackingArea)) {
        inkora::canvasShell().setWhiteboard(false);
        return true;
    }
    if (inside(m_wbController->optionsTrackingArea)) {
        m_canvas.tracking().showWhiteboardMenuWithCustomFrame(m_wbController->optionsTrackingArea->rect());
        return true;
    }
    if (inside(m_wbController->menuWhiteBackTrackingArea)) {
        m_canvas.tracking().showMenuWithCustomFrame(m_wbController->menuWhiteBackTrackingArea->rect());
        return true;
    }
    return false;
}

inkora::CaptureDisplay Whiteboard::captureDisplay() const
{
    inkora::CaptureDisplay display;
    const QWidget *overlay = m_canvas.window();
    const auto *w = qobject_cast<const MRKOWindow *>(overlay);
    if (w)
        display.frame = w->currentScreenFrame();
    else
        display.frame = platform::frameFromQt(overlay->geometry());
    const QScreen *primary = QGuiApplication::primaryScreen();
    // Without a primary screen, the first frame falls back to this canvas's own frame.
    display.firstFrame = primary ? platform::frameFromQt(primary->geometry()) : display.frame;
    display.scale = m_canvas.displayScale();
    if (const QScreen *screen = w ? w->currentScreen() : nullptr) {
        // The overlay covers its display: where it lies in pixels is where the display does.
        display.pixelOrigin = platform::pixelsFromQt(QRectF(overlay->geometry()), *screen).topLeft();
    } else {
        // Without a screen, the pixel origin is the global rectangle's corner scaled by the
        // display scale.
        const QRectF global = inkora::globalCaptureRect(QRectF(QPointF(), display.frame.size()), display);
        display.pixelOrigin = (global.topLeft() * m_canvas.displayScale()).toPoint();
    }
    return display;
}

void Whiteboard::makeFrozenBack()
{
    // A frozen back is made once; a later call keeps the existing capture.
    if (m_frozenBack)
        return;
    QImage image = inkora::fullScreenRepWithWindowID(quint64(m_canvas.window()->winId()), captureDisplay(), false);
    platform::TransactionScope transaction(true);
    m_frozenBack = platform::Layer::create();
    m_frozenBack->setFrame(m_canvas.bounds());
    m_frozenBack->setContentsScale(m_canvas.displayScale());
    // A failed capture still leaves an empty layer in place.
    if (!image.isNull())
        m_frozenBack->setContents(std::make_shared<const QImage>(std::move(image)));
    // Index 0 puts it beneath any back-root sublayers already present, including a whiteboard back
    // made earlier.
    m_layers.backRoot->insertSublayer(m_frozenBack, 0);
}

void Whiteboard::removeFrozenBack()
{
    if (!m_frozenBack)
        return;
    platform::TransactionScope transaction(true);
    m_frozenBack->removeFromSuperlayer();
    m_frozenBack.reset();
}

} // namespace inkora
