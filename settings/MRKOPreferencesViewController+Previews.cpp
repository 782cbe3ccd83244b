/*
 * Shows short-lived previews of preference changes: a sample arrow or text on the active canvas,
 * an eraser ring that follows the pointer while the eraser slider is held, a flashlight hole on
 * the canvas under the pointer, and click highlights drawn into the pane's overlay layer. The
 * slider previews are driven by the slider's event type and expect MouseDown first, then
 * MouseDragged, then MouseUp. The members set on MouseDown carry each preview through the later
 * events. The help texts, keyed by selector name, and the export of the pane's content as PDF are
 * kept here as well.
 */
#include "canvas/ClickHighlight.h"
#include "canvas/MRKODraw.h"
#include "canvas/MRKOWindowController.h"
#include "foundation/FoundationShell.h"
#include "foundation/InkoraLog.h"
#include "foundation/NSAppearance+isDarkAppearance.h"
#include "foundation/NSColor+OnOffColor.h"
#include "foundation/PanePdf.h"
#include "platform/Animation.h"
#include "platform/SavePanel.h"
#include "platform/Services.h"
#include "platform/ShapeLayer.h"
#include "platform/Transaction.h"
#include "settings/MRKOPreferencesViewController.h"
#include "settings/PrefSlider.h"
#include "settings/SettingsShell.h"

#include <QCursor>
#include <QFile>

#include <array>
#include <limits>

using inkora::SliderEvent;

namespace {

constexpr double kHighlightHue = 0.58; // a blue

// Both click highlights share this one colour, taken from the rainbow at kHighlightHue.
QColor highlightColor()
{
    return OnOffColor::rainbowColorWithHue(kHighlightHue).toQColor();
}

/// The pointer in the pane (points, y up).
QPointF pointerIn(const QWidget &pane)
{
    // The global cursor position is mapped into the pane and y is flipped, so the origin is the
    // pane's bottom-left corner; e.g. a pointer 10 px below the top of a 720-high pane gives y
    // 710.
    const QPointF local = pane.mapFromGlobal(QCursor::pos());
    return {local.x(), pane.height() - local.y()};
}

} // namespace

// ---- Sample arrow and text on the active canvas ----

namespace {
void showSample(quint64 toolType)
{
    // With no active canvas there is nothing to draw on, and the sample is skipped without notice.
    MRKODraw *canvas = inkora::settingsShell().activeDrawView();
    if (!canvas)
        return;
    // The canvas's tool type is switched only around the showArrow call and then put back, so the
    // preview leaves the user's chosen tool unchanged.
    const quint64 previous = canvas->toolType();
    canvas->setToolType(toolType);
    canvas->showArrow();
    canvas->setToolType(previous);
}
} // namespace

void MRKOPreferencesViewController::previewArrow()
{
    showSample(1);
}

void MRKOPreferencesViewController::previewText()
{
    showSample(3);
}

// ---- Eraser ring while the eraser slider is held ----

void MRKOPreferencesViewController::previewEraser(int type)
{
    // sliderAction stores and applies the new eraser size before calling here, so this read
    // already sees the value the slider was moved to.
    const double size = MRKODraw::eraserSize();
    // Centres a size-by-size frame on the pointer and draws the ring inset by 1 point, so the
    // 2-point stroke stays inside the frame. For example, size 40 with the pointer at (100, 200)
    // gives frame (80, 180, 40, 40) and ellipse (1, 1, 38, 38).
    const auto placeRing = [this, size] {
        const QPointF centre = pointerIn(*this);
        platform::TransactionScope transaction(true);
        m_eraserPreviewLayer->setFrame(QRectF(centre.x() - size / 2, centre.y() - size / 2, size, size));
        QPainterPath ring;
        ring.addEllipse(QRectF(1, 1, size - 2, size - 2));
        m_eraserPreviewLayer->setPath(ring);
    };
    switch (SliderEvent(type)) {
    case SliderEvent::MouseDown:
        // A fresh layer is made on every press. Because MouseUp drops it, a drag with no press
        // before it finds the pointer null and does nothing.
        m_eraserPreviewLayer = platform::ShapeLayer::create();
        m_eraserPreviewLayer->setName(QStringLiteral("eraserRing"));
        m_eraserPreviewLayer->setFillColor(QColor(255, 255, 255, 40));
        m_eraserPreviewLayer->setStrokeColor(QColor(0, 0, 0, 160));
        m_eraserPreviewLayer->setLineWidth(2);
        placeRing();
        overlayLayer()->addSublayer(m_eraserPreviewLayer);
        break;
    case SliderEvent::MouseDragged:
        if (m_eraserPreviewLayer)
            placeRing();
        break;
    case SliderEvent::MouseUp:
        if (m_eraserPreviewLayer)
            m_eraserPreviewLayer->removeFromSuperlayer();
        // The layer is taken out of the overlay before the pointer is dropped, so no ring is left
        // on screen after release.
        m_eraserPreviewLayer.reset();
        break;
    case SliderEvent::None:
        break;
    }
}

// ---- Flashlight on the canvas under the pointer while a flashlight slider is held ----

void MRKOPreferencesViewController::previewFlashlight(int type)
{
    // The canvas under the mouse is looked up on every event, but only the one found on MouseDown
    // is kept; later events act on m_previewDrawView.
    MRKOWindowController *controller = inkora::settingsShell().windowControllerForMouseLocation();
    MRKODraw *canvas = controller ? controller->drawView() : nullptr;
    switch (SliderEvent(type)) {
    case SliderEvent::MouseDown:
        // This is stored even when null, so a press away from any canvas makes the drag and
        // release of that press do nothing.
        m_previewDrawView = canvas;
        if (!canvas)
            return;
        // Records whether the canvas already had its dark overlay, so MouseUp removes only an
        // overlay this preview created and leaves a flashlight the user had on.
        m_hasFlashlight = canvas->hasDarkOverlay();
        if (!m_hasFlashlight)
            (void)canvas->makeDarkOverlayWithEvent(nullptr);
        updatePreviewFlashlight();
        break;
    case SliderEvent::MouseDragged:
        updatePreviewFlashlight();
        break;
    case SliderEvent::MouseUp:
        if (!m_hasFlashlight && m_previewDrawView)
            m_previewDrawView->removeDarkOverlay();
        break;
    case SliderEvent::None:
        break;
    }
}

void MRKOPreferencesViewController::updatePreviewFlashlight()
{
    if (!m_previewDrawView)
        return;
    // The hole sits at the pane window's bottom-right corner, beside the controls.
    const QRect frame = window()->frameGeometry();
    // QRect::right() and bottom() are one less than the edge, so +1 gives the point just past the
    // window's bottom-right corner. That point is mapped into the canvas, and y is then flipped to
    // the canvas's y-up points.
    const QPointF local = m_previewDrawView->mapFromGlobal(QPointF(frame.right() + 1, frame.bottom() + 1));
    constexpr double kFar = std::numeric_limits<double>::max();
    m_previewDrawView->showCircleAtPoint(QPointF(local.x(), m_previewDrawView->height() - local.y()),
                                         QPointF(kFar, kFar), false);
}

// ---- Click highlights in the pane's overlay ----

void MRKOPreferencesViewController::blinkForPoint(QPointF point)
{
    // The point is in overlay coordinates with y up, as splashSelected computes it.
    inkora::addRayBurst(*overlayLayer(), point, highlightColor());
}

void MRKOPreferencesViewController::blinkForPointCircle(QPointF point)
{
    inkora::addGrowingRing(*overlayLayer(), point, highlightColor());
}

// ---- Help texts ----

QString MRKOPreferencesViewController::prefDescriptionWithSEL(const QString &selector)
{
    // Both activation entries share this template; %1 takes the line that differs between the with
    // and without tool bar choices.
    const QString activation = QStringLiteral(
        "When option is set to \"Only Show\"\nInkora will be shown without activation that causes\nwindows "
        "reordering and brings itself on front to receive\nkeyboard actions (one key shortcuts for instance).\n "
        "\nTouch Bar is sensitive for key status of the app.\nWhen you select this option and activate Inkora\n%1\n "
        "\nIt may be useful for Keynote in Presentation mode\nor for apps with panels that hides\nafter Inkora "
        "activation.");
    if (selector == QLatin1String("simulateArrowKeysAction:"))
        return QStringLiteral("This option might be helpful when you are using\npresentation apps that couldn't be "
                              "controlled by Inkora\n but has a feature to change slides using arrow keys on "
                              "keyboard.\n \nThe keystroke will be sent directly to a previous active app.");
    if (selector == QLatin1String("forwardUnusedKeysAction:"))
        return QStringLiteral("This option allows you to route all unused keystrokes to next application.\nFor "
                              "instance you can forward Space or Arrow keys pressing to presentation app.");
    if (selector == QLatin1String("useBrushCursorAction:"))
        return QStringLiteral("This option replaces a standard arrow cursor with a brush cursor.\nThe cursor will "
                              "only appear if Inkora is a foreground app.\nDouble Click on drawing surface can bring "
                              "Inkora on foreground.\n \n However, it will not work over standard Keynote "
                              "presentation.\nBut it will work using \"Play Slideshow in Window\"");
    if (selector == QLatin1String("activationWithToolbarAction:"))
        return activation.arg(QStringLiteral("with toolbar Touch Bar will match previous app."));
    if (selector == QLatin1String("activationWithoutToolbarAction:"))
        return activation.arg(QStringLiteral("without toolbar Touch Bar will match previous app."));
    // Any selector not listed above gets this fallback text.
    return QStringLiteral("No Description");
}

// ---- The pane as PDF ----

void MRKOPreferencesViewController::saveAsPDF()
{
    // Begin and end bracket the modal save panel. Both run even when there is no panel or the user
    // cancels.
    inkora::foundationShell().beginSaveOperation();
    const QString path =
        platform::services().savePanel
            ? platform::services().savePanel->runModal(QStringLiteral("Inkora Settings"), {QStringLiteral("pdf")})
            : QString();
    // An empty path, from a missing panel or a cancel, writes nothing. The result of writePDF is
    // not used.
    if (!path.isEmpty())
        (void)writePDF(path);
    inkora::foundationShell().endSaveOperation();
}

bool MRKOPreferencesViewController::writePDF(const QString &path) const
{
    // Renders the container widget, which is the scroll view's document, in the dark or light look
    // chosen from the pane's palette.
    return inkora::writePanePdf(*m_containerView, path, isDarkAppearance::effectiveAppearanceIsDark(palette()),
                                "saveAsPDF");
}
