// What the canvas hands to the snapshot roll and what it does when a snapshot comes back.
#include "canvas/CanvasSnapshots.h"

#include "canvas/CanvasLayers.h"
#include "canvas/CanvasShell.h"
#include "canvas/CanvasText.h"
#include "canvas/CanvasUndo.h"
#include "canvas/DrawingFinisher.h"
#include "canvas/MRKODissolveMode.h"
#include "canvas/MRKODraw.h"
#include "canvas/MRKOHolder.h"
#include "canvas/MRKOLayerOrder.h"
#include "canvas/MRKOMagnifyG.h"
#include "canvas/MRKOWhiteBoardColorController.h"
#include "canvas/MRKOWindow.h"
#include "canvas/Magnifier.h"
#include "canvas/Overlay.h"
#include "canvas/StaticSelection.h"
#include "canvas/StrokeState.h"
#include "canvas/Whiteboard.h"
#include "foundation/InkoraLog.h"
#include "foundation/LayerCompositing.h"
#include "foundation/LiveSettings.h"
#include "foundation/MRKOUtils.h"
#include "foundation/SharedUndo.h"
#include "objects/CALayer+OpaqueContent.h"
#include "platform/Defaults.h"
#include "platform/UndoManager.h"
#include "snapshots/MRKOSnapshot.h"
#include "snapshots/MRKOSnapshotManager.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QWindow>

#include <optional>

namespace inkora {

namespace {

// Every undo step registered by prepareUndoSnapshot carries this name. Undoing re-enters
// undoSnapshot, which registers it again, so redo shows the same name.
const QString kApplySnapshot = QStringLiteral("Apply Snapshot");

} // namespace

CanvasSnapshots::CanvasSnapshots(MRKODraw &canvas, StrokeState &stroke, CanvasLayers &layers)
    : m_canvas(canvas), m_stroke(stroke), m_layers(layers)
{}

std::vector<platform::LayerPtr> CanvasSnapshots::activeLayersCopy() const
{
    // With no container this gives an empty list. The copies are separate from the live drawings,
    // so later edits on the canvas leave a stored snapshot unchanged.
    return m_layers.layersContainer ? OpaqueContent::subLayersCopy(*m_layers.layersContainer)
                                    : std::vector<platform::LayerPtr>();
}

std::shared_ptr<MRKOSnapshot> CanvasSnapshots::semiSnapshot() const
{
    // These are the live layer objects, not copies. The null QImage marks this snapshot as having
    // no screen image, which makes applySnapshot reuse these very layers instead of copying them.
    const std::vector<platform::LayerPtr> drawings =
        m_layers.layersContainer ? m_layers.layersContainer->sublayers() : std::vector<platform::LayerPtr>();
    return MRKOSnapshot::snapshotWithLayers(drawings, QImage(), m_canvas.bounds(), m_canvas.index());
}

namespace {

/// The canvas's window as the screen captures name it.
quint64 windowNumberOf(const QWidget &canvas)
{
    // An MRKOWindow is named by its own window number. Any other window falls back to its native
    // id.
    if (const auto *window = qobject_cast<const MRKOWindow *>(canvas.window()))
        return quint64(window->windowNumber());
    return quint64(canvas.window()->winId());
}

/// Every shown window of the program but `window`: the tool bar, a thumbnail still flying, a panel; a screen image
/// holds none of them, wherever they are stacked.
QList<quint64> ourOtherWindows(quint64 window)
{
    QList<quint64> ids;
    for (QWindow *shown : QGuiApplication::allWindows()) {
        // Only windows that already have a platform handle are read, so winId() is never asked of
        // a window that has none. The canvas's own window is left out by id.
        if (shown->isVisible() && shown->handle() && quint64(shown->winId()) != window)
            ids.append(quint64(shown->winId()));
    }
    return ids;
}

} // namespace

std::shared_ptr<MRKOSnapshot> CanvasSnapshots::snapshot()
{
    const quint64 window = windowNumberOf(m_canvas);
    // Every other shown window of the program is excluded from the capture, so the image holds the
    // screen and the canvas's window only.
    const QImage screen = inkora::fullScreenRepWithWindowID(window, m_canvas.whiteboard().captureDisplay(), false,
                                                            ourOtherWindows(window));
    // The image is paired with copies of the drawings, so the stored shot does not follow later
    // edits.
    std::shared_ptr<MRKOSnapshot> shot =
        MRKOSnapshot::snapshotWithLayers(activeLayersCopy(), screen, m_canvas.bounds(), m_canvas.index());
    // Only a shot without a screen image gets the manager's next name and the canvas's display
    // scale here.
    if (screen.isNull()) {
        // Without a screen image it is still a shot of the drawings, and is named as one.
        shot->setName(MRKOSnapshotManager::sharedSnapshotManager().snapshotName());
        shot->setDisplayScale(m_canvas.displayScale());
    }
    // The whiteboard is recorded only while a white back shows on this canvas. The type, layout
    // and custom colour written here are the ones applyWhiteBoardFromSnapshotIfNeeded reads back.
    if (m_canvas.whiteboard().hasWhiteBack()) {
        const qint64 colorType = inkora::liveSettings().whiteBoardColorType;
        shot->setWhiteboard(true);
        shot->setWhiteboardColorType(colorType);
        shot->setWhiteboardLayout(quint64(m_canvas.whiteboard().whiteboardLayout()));
        // Only colour type 3 stores a custom colour, taken from the shared colour controller. The
        // same test guards its restoring.
        if (colorType == 3)
            shot->setWhiteboardCustomColor(MRKOWhiteBoardColorController::colorController().whiteboardColor());
    }
    if (inkora::liveSettings().overallShadow)
        shot->setOverallShadow(true);
    return shot;
}

std::shared_ptr<MRKOSnapshot> CanvasSnapshots::quickTourSnapshot() const
{
    // The size is in pixels, not points. For example, bounds of 1440×900 at a display scale of 2
    // give a 2880×1800 bitmap.
    const QImage bitmap = inkora::bitmapWithSize(m_canvas.bounds().size() * m_canvas.displayScale(), QColor());
    return MRKOSnapshot::snapshotWithLayers(activeLayersCopy(), bitmap, m_canvas.bounds(), m_canvas.index());
}

std::shared_ptr<MRKOSnapshot> CanvasSnapshots::dazadUdiz()
{
    const inkora::LiveSettings &live = inkora::liveSettings();
    // A magnifier in a window of its own is part of the shot.
    quint64 window = windowNumberOf(m_canvas);
    // When the magnifier has a window of its own, that window's id replaces the canvas's as the
    // reference for the capture.
    if (m_canvas.magnifier().hasMagnifyGWithWidnow()) {
        if (QWidget *magnifier = m_canvas.magnifier().magnifyG()->magnifyWindow())
            window = quint64(magnifier->winId());
    }
    QImage screen;
    QRectF rect = m_canvas.bounds();
    // The whole screen is captured when the selective flashlight is off, or when a shortcut asked
    // for a full-screen DazadUdiz even with the flashlight on.
    if (!m_stroke.selectiveFlashlightFlag || m_stroke.fullScreenDazadUdizByShortcut) {
        screen = inkora::fullScreenRepWithWindowID(window, m_canvas.whiteboard().captureDisplay(), true);
    } else {
        // The flashlight's rectangle is clipped to the canvas. For example, a circle rect of
        // (-50,-50,100,100) on bounds starting at the origin leaves (0,0,50,50). A result of 1
        // point or less in either direction gives no snapshot.
        const QRectF portion = m_canvas.bounds().intersected(m_layers.circleRect);
        if (portion.width() <= 1.0 || portion.height() <= 1.0)
            return nullptr;
        screen = inkora::screenPortionWithRect(portion, window, m_canvas.whiteboard().captureDisplay(),
                                               live.cutOutFlashlightShape, live.flashLightCircleSelection,
                                               m_layers.circleRect);
        // The snapshot's rectangle becomes the portion's size placed at the origin, so it
        // describes the cut-out alone and not where it sat on the canvas.
        rect = QRectF(QPointF(0, 0), portion.size());
    }
    if (screen.isNull()) {
        qCWarning(lcCanvas) << "dazadUdiz: the screen could not be captured; no DazadUdiz";
        return nullptr;
    }
    // Its size in points is its pixels over the display's scale.
    screen.setDevicePixelRatio(m_canvas.displayScale() > 0 ? m_canvas.displayScale() : 1.0);
    if (live.takeCopyDazadUdizToClipboard) {
        QClipboard *clipboard = QGuiApplication::clipboard();
        // The clipboard is emptied before the image is set, so only the image is left on it.
        clipboard->clear();
        clipboard->setImage(screen);
    }
    // The snapshot carries no layers, only the captured image and its rectangle.
    return MRKOSnapshot::snapshotWithLayers({}, screen, rect, m_canvas.index());
}

void CanvasSnapshots::loadSnapshot(const std::shared_ptr<MRKOSnapshot> &snapshot)
{
    // Only non-null snapshots taken on this display's index and holding layers are loaded. Any
    // other snapshot changes nothing.
    if (!snapshot || snapshot->screenIndex() != m_canvas.index() || !snapshot->hasLayers())
        return;
    m_canvas.staticSelection().removeStaticSelectionIfNeeded();
    // In freeze mode the drawings are swapped as one undoable step. In other modes, each copy is
    // added to the container and then handed straight to the fade-out, as a fresh drawing would
    // be.
    if (m_canvas.dissolveMode() == MRKODissolveModeFreeze) {
        undoSnapshot(snapshot);
    } else {
        m_canvas.finishing().clearLayerContainerIfNeeded();
        for (const platform::LayerPtr &layer : snapshot->layers()) {
            platform::LayerPtr copy = OpaqueContent::layerCopyWithPill(*layer);
            m_canvas.finishing().addSublayerToContainerAllowAnim(copy, true);
            m_canvas.finishing().fadeOutLayerFullCleanUp(copy, false);
        }
        fillHolderWithLastLayer();
    }
    // The undo and redo state is refreshed after either branch, including a freeze-mode call that
    // changed nothing.
    inkora::postUpdateUndoRedo();
}

void CanvasSnapshots::undoSnapshot(const std::shared_ptr<MRKOSnapshot> &snapshot)
{
    // A snapshot equal to the canvas's current one would register an undo step that does nothing,
    // so it is skipped.
    if (!snapshot || snapshot->isEqualToSnapshot(m_canvas.currentSnapshot().get()))
        return;
    // The order matters: the current drawings must be captured and the undo step registered before
    // applySnapshot clears the container.
    prepareUndoSnapshot();
    applySnapshot(snapshot);
}

void CanvasSnapshots::prepareUndoSnapshot()
{
    // This semi snapshot holds the very layers now on the canvas. Undoing applies it, and since it
    // has no screen image, applySnapshot puts those same objects back rather than copies of them.
    const std::shared_ptr<MRKOSnapshot> before = semiSnapshot();
    if (m_layers.layerOrder) {
        // Each current drawing is dropped from the layer order, so that the order afterwards holds
        // only what applySnapshot appends.
        const std::vector<platform::LayerPtr> drawings = m_canvas.undo().layers();
        for (const platform::LayerPtr &layer : drawings)
            m_layers.layerOrder->forgetLayer(layer.get());
    }
    // Undo and redo swap whole sets of drawings: the inverse of applying one is applying what was there before.
    m_canvas.undo().registerCanvasUndo(kApplySnapshot, [this, before] { undoSnapshot(before); });
}

void CanvasSnapshots::applySnapshot(const std::shared_ptr<MRKOSnapshot> &snapshot)
{
    if (!snapshot)
        return;
    // Any open text editor goes first, together with its undo actions, so it does not stay on a
    // drawing that is about to leave.
    CanvasText::removeTextViewAndUndoActionsIfNeeded();
    m_canvas.finishing().clearLayerContainerIfNeeded();
    m_canvas.staticSelection().removeStaticSelectionIfNeeded();
    // A snapshot with a screen image is a stored one and is applied as copies. Without an image,
    // its own layers are reused.
    const bool stored = !snapshot->screenBitmap().isNull();
    for (const platform::LayerPtr &layer : snapshot->layers()) {
        platform::LayerPtr drawing = stored ? OpaqueContent::layerCopyWithPill(*layer) : layer;
        if (!drawing)
            continue;
        // A reused layer may still sit in another container, so it is detached before being added
        // here. Null entries are skipped.
        drawing->removeFromSuperlayer();
        m_canvas.finishing().addSublayerToContainerAllowAnim(drawing, true);
        if (m_layers.layerOrder)
            m_layers.layerOrder->appendLayer(drawing);
    }
    // The whiteboard is changed only for stored snapshots. Undo and redo of semi snapshots leave
    // it as it is.
    if (stored)
        applyWhiteBoardFromSnapshotIfNeeded(snapshot);
    fillHolderWithLastLayer();
}

void CanvasSnapshots::applyWhiteBoardFromSnapshotIfNeeded(const std::shared_ptr<MRKOSnapshot> &snapshot)
{
    inkora::CanvasShell &shell = inkora::canvasShell();
    // Nothing is done without the shell's application delegate, or while the "apply snapshot with
    // whiteboard" setting is off.
    if (!snapshot || !shell.hasApplicationDelegate() || !inkora::liveSettings().applySnapshotWithWhiteboard)
        return;
    // The snapshot had no whiteboard: the shell's whiteboard command is sent only if one is on,
    // and nothing more is set.
    if (!snapshot->whiteboard()) {
        if (inkora::overlay().isWhiteboardOn())
            shell.whiteboardWithEvent(nullptr);
        return;
    }
    // This display's whiteboard was hidden. It is enabled again, and its per-display defaults key
    // (for example "wbHidden_1" on index 1) is removed.
    if (m_canvas.whiteboard().whiteboardIsHidden()) {
        m_canvas.whiteboard().enableWhiteboard();
        MRKOUtils::userDefaults().removeObjectForKey(QStringLiteral("wbHidden_%1").arg(m_canvas.index()));
        // Already on, the whiteboard would otherwise stay off on this display until toggled.
        if (inkora::overlay().isWhiteboardOn())
            m_canvas.whiteboard().makeWhiteBack();
    }
    // The same shell command that was used above when a whiteboard showed is sent here only when
    // none is on, so the whiteboard ends up on.
    if (!inkora::overlay().isWhiteboardOn())
        shell.whiteboardWithEvent(nullptr);
    // The layout is applied first, then the colour. A custom colour is set on the controller
    // before the colour type is selected, and only for type 3 with a valid stored colour.
    m_canvas.whiteboard().whiteBoardLayoutSelected(qint64(snapshot->whiteboardLayout()));
    const qint64 colorType = snapshot->whiteboardColorType();
    if (colorType == 3 && snapshot->whiteboardCustomColor().isValid())
        MRKOWhiteBoardColorController::colorController().setWhiteboardColor(
            snapshot->whiteboardCustomColor().toQColor());
    m_canvas.whiteboard().whiteBoardColorSelected(colorType);
}

void CanvasSnapshots::fillHolderWithLastLayer()
{
    MRKOHolder &holder = MRKOHolder::sharedHolder();
    holder.setDraw(&m_canvas);
    // The top drawing is the last entry of the undo layers. With no drawings, the holder gets a
    // null layer but still this canvas.
    holder.setLayer(m_canvas.undo().layers().empty() ? nullptr : m_canvas.undo().layers().back());
}

void CanvasSnapshots::enableShadowOnLayerScale(const std::optional<Shadow> &shadow, platform::Layer &layer,
                                               double scale)
{
    // Zero, negative and NaN scales all fail this test and become 1.
    if (!(scale > 0))
        scale = 1.0;
    layer.setShadowColor(QColor(0, 0, 0));
    layer.setShadowOpacity(1.0);
    if (shadow) {
        // For example, a blur of 3 with an offset of (1,-2) at a scale of 2 gives a radius of 6
        // and an offset of (2,-4).
        layer.setShadowRadius(shadow->blurRadius * scale);
        layer.setShadowOffset(shadow->offset * scale);
    } else {
        // With no shadow given at a scale of 2, this gives a radius of 4 and an offset of (0,-2).
        layer.setShadowRadius(2 * scale);
        layer.setShadowOffset(QPointF(0, -scale));
    }
}

void CanvasSnapshots::disableShadowOnLayer(platform::Layer &layer)
{
    // The shadow is switched off through an invalid colour and an opacity of 0; the radius and
    // offset are left as they were.
    layer.setShadowColor(QColor());
    layer.setShadowOpacity(0);
}

void CanvasSnapshots::enableOverallShadow()
{
    // Without a container, nothing happens. The shadow is applied once to the container, not to
    // each drawing.
    if (m_layers.layersContainer)
        enableShadowOnLayerScale(std::nullopt, *m_layers.layersContainer, 1.0);
}

void CanvasSnapshots::disableOverallShadow()
{
    if (m_layers.layersContainer)
        disableShadowOnLayer(*m_layers.layersContainer);
}

} // namespace inkora
