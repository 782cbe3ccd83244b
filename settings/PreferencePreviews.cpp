/*
 * Draws temporary previews while Preferences controls are being used. The sample arrow and text
 * borrow the active canvas's tool type for a single showArrow call. Eraser and flashlight previews
 * follow the slider's mouse-down, drag and mouse-up events: mouse-down creates the preview and
 * records what it needs, drags update it, and mouse-up undoes only what the preview added. Click
 * highlights are drawn into the pane's own overlay layer.
 */
#include "settings/PreferencePreviews.h"

#include "canvas/CanvasShapes.h"
#include "canvas/ClickHighlight.h"
#include "canvas/Flashlight.h"
#include "canvas/MRKODraw.h"
#include "canvas/MRKOWindowController.h"
#include "canvas/Overlay.h"
#include "foundation/NSColor+OnOffColor.h"
#include "platform/LayerWidget.h"
#include "platform/ShapeLayer.h"
#include "platform/Transaction.h"
#include "settings/PrefSlider.h"
#include "settings/SettingsShell.h"

#include <QCursor>

#include <limits>

namespace {

constexpr double kHighlightHue = 0.58; // a blue

QColor highlightColor()
{
    // One fixed hue is used for both kinds of click highlight.
    return OnOffColor::rainbowColorWithHue(kHighlightHue).toQColor();
}

/// The pointer in the pane (points, y up).
QPointF pointerIn(const QWidget &pane)
{
    // Pane-local y is flipped against the pane height: with a height of 500, local y 100 becomes
    // 400.
    const QPointF local = pane.mapFromGlobal(QCursor::pos());
    return {local.x(), pane.height() - local.y()};
}

void showSample(quint64 toolType)
{
    MRKODraw *canvas = inkora::overlay().activeDrawView();
    if (!canvas)
        return;
    // The canvas's tool type is switched only for the showArrow call and then restored, so the
    // user's tool is unchanged. With no active canvas, no sample is shown.
    const quint64 previous = canvas->toolType();
    canvas->setToolType(toolType);
    canvas->shapes().showArrow();
    canvas->setToolType(previous);
}

} // namespace

namespace inkora {

PreferencePreviews::PreferencePreviews(QWidget &pane, platform::LayerWidget &overlay) : m_pane(pane), m_overlay(overlay)
{}

PreferencePreviews::~PreferencePreviews() = default;

// ---- Sample arrow and text on the active canvas ----

void PreferencePreviews::previewArrow()
{
    showSample(1);
}

void PreferencePreviews::previewText()
{
    showSample(3);
}

// ---- Eraser ring while the eraser slider is held ----

void PreferencePreviews::previewEraser(int type)
{
    // The size is read once per slider event. The ring's frame is a square of that size centred on
    // the pointer, and the ellipse is inset 1 point so the 2-point stroke stays inside the frame.
    const double size = MRKODraw::eraserSize();
    const auto placeRing = [this, size] {
        const QPointF centre = pointerIn(m_pane);
        platform::TransactionScope transaction(true);
        m_eraserPreviewLayer->setFrame(QRectF(centre.x() - size / 2, centre.y() - size / 2, size, size));
        QPainterPath ring;
        ring.addEllipse(QRectF(1, 1, size - 2, size - 2));
        m_eraserPreviewLayer->setPath(ring);
    };
    switch (SliderEvent(type)) {
    case SliderEvent::MouseDown:
        // Each mouse-down makes a new layer. A drag or mouse-up with no layer does nothing to it.
        m_eraserPreviewLayer = platform::ShapeLayer::create();
        m_eraserPreviewLayer->setName(QStringLiteral("eraserRing"));
        m_eraserPreviewLayer->setFillColor(QColor(255, 255, 255, 40));
        m_eraserPreviewLayer->setStrokeColor(QColor(0, 0, 0, 160));
        m_eraserPreviewLayer->setLineWidth(2);
        placeRing();
        m_overlay.rootLayer()->addSublayer(m_eraserPreviewLayer);
        break;
    case SliderEvent::MouseDragged:
        if (m_eraserPreviewLayer)
            placeRing();
        break;
    case SliderEvent::MouseUp:
        if (m_eraserPreviewLayer)
            m_eraserPreviewLayer->removeFromSuperlayer();
        // The pointer is dropped even when it is already null, so the next mouse-down starts
        // fresh.
        m_eraserPreviewLayer.reset();
        break;
    case SliderEvent::None:
        break;
    }
}

// ---- Flashlight on the canvas under the pointer while a flashlight slider is held ----

void PreferencePreviews::previewFlashlight(int type)
{
    MRKOWindowController *controller = inkora::overlay().windowControllerForMouseLocation();
    MRKODraw *canvas = controller ? controller->drawView() : nullptr;
    switch (SliderEvent(type)) {
    case SliderEvent::MouseDown:
        // The canvas under the pointer at mouse-down is kept for the whole drag, and QPointer
        // clears it if that canvas is destroyed. With no canvas, later drags do nothing.
        m_previewDrawView = canvas;
        if (!canvas)
            return;
        // Remembers whether the dark overlay was already there, so mouse-up removes only an
        // overlay this preview made.
        m_hasFlashlight = canvas->flashlight().hasDarkOverlay();
        if (!m_hasFlashlight)
            (void)canvas->flashlight().makeDarkOverlayWithEvent(nullptr);
        updatePreviewFlashlight();
        break;
    case SliderEvent::MouseDragged:
        updatePreviewFlashlight();
        break;
    case SliderEvent::MouseUp:
        if (!m_hasFlashlight && m_previewDrawView)
            m_previewDrawView->flashlight().removeDarkOverlay();
        break;
    case SliderEvent::None:
        break;
    }
}

void PreferencePreviews::updatePreviewFlashlight()
{
    if (!m_previewDrawView)
        return;
    // The hole sits at the pane window's bottom-right corner, beside the controls.
    const QRect frame = m_pane.window()->frameGeometry();
    // QRect::right() and bottom() fall one short of the edge, hence the +1. The point is then
    // flipped to y-up within the canvas.
    const QPointF local = m_previewDrawView->mapFromGlobal(QPointF(frame.right() + 1, frame.bottom() + 1));
    constexpr double kFar = std::numeric_limits<double>::max();
    m_previewDrawView->flashlight().showCircleAtPoint(QPointF(local.x(), m_previewDrawView->height() - local.y()),
                                                      QPointF(kFar, kFar), false);
}

// ---- Click highlights in the pane's overlay ----

void PreferencePreviews::blinkForPoint(QPointF point)
{
    // The highlight goes on the overlay's root layer at the given point, in the pane's y-up
    // coordinates.
    addRayBurst(*m_overlay.rootLayer(), point, highlightColor());
}

void PreferencePreviews::blinkForPointCircle(QPointF point)
{
    addGrowingRing(*m_overlay.rootLayer(), point, highlightColor());
}

} // namespace inkora
