// What the canvas hands to the snapshot roll and what it does when a snapshot comes back.
#include "canvas/CanvasShell.h"
#include "canvas/MRKODissolveMode.h"
#include "canvas/MRKODraw.h"
#include "canvas/MRKOHolder.h"
#include "canvas/MRKOLayerOrder.h"
#include "canvas/MRKOMagnifyG.h"
#include "canvas/MRKOWhiteBoardColorController.h"
#include "canvas/MRKOWindow.h"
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

#include <optional>

namespace {

// Action name for the undo entries that prepareUndoSnapshot registers.
const QString kApplySnapshot = QStringLiteral("Apply Snapshot");

} // namespace

// Empty without a layer container.
std::vector<platform::LayerPtr> MRKODraw::activeLayersCopy() const
{
    return m_layersContainer ? OpaqueContent::subLayersCopy(*m_layersContainer) : std::vector<platform::LayerPtr>();
}

// Takes the container's sublayers directly rather than activeLayersCopy and has a null screen
// image; prepareUndoSnapshot keeps it as the state to return to.
std::shared_ptr<MRKOSnapshot> MRKODraw::semiSnapshot() const
{
    const std::vector<platform::LayerPtr> drawings =
        m_layersContainer ? m_layersContainer->sublayers() : std::vector<platform::LayerPtr>();
    return MRKOSnapshot::snapshotWithLayers(drawings, QImage(), bounds(), m_index);
}

namespace {

/// The canvas's window as the screen captures name it.
quint64 windowNumberOf(const QWidget &canvas)
{
    // Prefers the MRKOWindow's own window number; any other window falls back to its native id.
    if (const auto *window = qobject_cast<const MRKOWindow *>(canvas.window()))
        return quint64(window->windowNumber());
    return quint64(canvas.window()->winId());
}

} // namespace

// Captures the screen with the canvas window's number and the capture display, and wraps the
// capture with copies of the drawings.
std::shared_ptr<MRKOSnapshot> MRKODraw::snapshot()
{
    const QImage screen = inkora::fullScreenRepWithWindowID(windowNumberOf(*this), captureDisplay(), false);
    std::shared_ptr<MRKOSnapshot> shot =
        MRKOSnapshot::snapshotWithLayers(activeLayersCopy(), screen, bounds(), m_index);
    if (screen.isNull()) {
        // Without a screen image it is still a shot of the drawings, and is named as one.
        shot->setName(MRKOSnapshotManager::sharedSnapshotManager().snapshotName());
        shot->setDisplayScale(m_displayScale);
    }
    // Only with the white back: records the layout and the colour type, plus the controller's
    // colour when the type is 3.
    if (hasWhiteBack()) {
        const qint64 colorType = inkora::liveSettings().whiteBoardColorType;
        shot->setWhiteboard(true);
        shot->setWhiteboardColorType(colorType);
        shot->setWhiteboardLayout(quint64(whiteboardLayout()));
        if (colorType == 3)
            shot->setWhiteboardCustomColor(MRKOWhiteBoardColorController::colorController().whiteboardColor());
    }
    if (inkora::liveSettings().overallShadow)
        shot->setOverallShadow(true);
    return shot;
}

// Uses a generated bitmap of the bounds times the display scale instead of a screen capture: 800 ×
// 600 points at scale 2 give 1600 × 1200 pixels.
std::shared_ptr<MRKOSnapshot> MRKODraw::quickTourSnapshot() const
{
    const QImage bitmap = inkora::bitmapWithSize(bounds().size() * m_displayScale, QColor());
    return MRKOSnapshot::snapshotWithLayers(activeLayersCopy(), bitmap, bounds(), m_index);
}

// Captures the screen for a shot with no drawings. It takes the whole screen unless the selective
// flashlight is on and the shortcut has not asked for the full screen. Otherwise it takes only the
// part of the flashlight circle inside the bounds, and the rect then starts at the origin.
std::shared_ptr<MRKOSnapshot> MRKODraw::dazadUdiz()
{
    const inkora::LiveSettings &live = inkora::liveSettings();
    // A magnifier in a window of its own is part of the shot.
    quint64 window = windowNumberOf(*this);
    if (hasMagnifyGWithWidnow()) {
        if (QWidget *magnifier = m_magnifyG->magnifyWindow())
            window = quint64(magnifier->winId());
    }
    QImage screen;
    QRectF rect = bounds();
    if (!m_selectiveFlashlightFlag || m_fullScreenDazadUdizByShortcut) {
        screen = inkora::fullScreenRepWithWindowID(window, captureDisplay(), true);
    } else {
        const QRectF portion = bounds().intersected(m_circleRect);
        // A circle mostly off the canvas leaves only a sliver; one point or less on either side
        // gives no shot.
        if (portion.width() <= 1.0 || portion.height() <= 1.0)
            return nullptr;
        screen = inkora::screenPortionWithRect(portion, window, captureDisplay(), live.cutOutFlashlightShape,
                                               live.flashLightCircleSelection, m_circleRect);
        rect = QRectF(QPointF(0, 0), portion.size());
    }
    if (screen.isNull()) {
        qCWarning(lcCanvas) << "dazadUdiz: the screen could not be captured; no DazadUdiz";
        return nullptr;
    }
    // Its size in points is its pixels over the display's scale.
    screen.setDevicePixelRatio(m_displayScale > 0 ? m_displayScale : 1.0);
    if (live.takeCopyDazadUdizToClipboard) {
        QClipboard *clipboard = QGuiApplication::clipboard();
        clipboard->clear();
        clipboard->setImage(screen);
    }
    return MRKOSnapshot::snapshotWithLayers({}, screen, rect, m_index);
}

// Ignored unless the snapshot is for this canvas's display and has drawings. In freeze mode it
// goes through undo. Otherwise the container is cleared, a copy of each drawing is added and faded
// out, and the holder gets the last drawing.
void MRKODraw::loadSnapshot(const std::shared_ptr<MRKOSnapshot> &snapshot)
{
    if (!snapshot || snapshot->screenIndex() != m_index || !snapshot->hasLayers())
        return;
    removeStaticSelectionIfNeeded();
    if (m_dissolveMode == MRKODissolveModeFreeze) {
        undoSnapshot(snapshot);
    } else {
        clearLayerContainerIfNeeded();
        for (const platform::LayerPtr &layer : snapshot->layers()) {
            platform::LayerPtr copy = OpaqueContent::layerCopyWithPill(*layer);
            addSublayerToContainerAllowAnim(copy, true);
            fadeOutLayerFullCleanUp(copy, false);
        }
        fillHolderWithLastLayer();
    }
    // The undo and redo state is refreshed on both paths.
    inkora::postUpdateUndoRedo();
}

void MRKODraw::undoSnapshot(const std::shared_ptr<MRKOSnapshot> &snapshot)
{
    // A snapshot equal to the current one does nothing, so no undo entry is registered for it.
    if (!snapshot || snapshot->isEqualToSnapshot(currentSnapshot().get()))
        return;
    prepareUndoSnapshot();
    applySnapshot(snapshot);
}

void MRKODraw::prepareUndoSnapshot()
{
    const std::shared_ptr<MRKOSnapshot> before = semiSnapshot();
    // Drawings leave the layer order before the swap; applySnapshot appends the incoming ones.
    if (m_layerOrder) {
        const std::vector<platform::LayerPtr> drawings = layers();
        for (const platform::LayerPtr &layer : drawings)
            m_layerOrder->forgetLayer(layer.get());
    }
    // Undo and redo swap whole sets of drawings: the inverse of applying one is applying what was there before.
    registerCanvasUndo(kApplySnapshot, [this, before] { undoSnapshot(before); });
}

void MRKODraw::applySnapshot(const std::shared_ptr<MRKOSnapshot> &snapshot)
{
    if (!snapshot)
        return;
    removeTextViewAndUndoActionsIfNeeded();
    clearLayerContainerIfNeeded();
    removeStaticSelectionIfNeeded();
    // A snapshot with a screen image gets copies of its drawings. One without hands its own layers
    // over, and each is detached from any parent first.
    const bool stored = !snapshot->screenBitmap().isNull();
    for (const platform::LayerPtr &layer : snapshot->layers()) {
        platform::LayerPtr drawing = stored ? OpaqueContent::layerCopyWithPill(*layer) : layer;
        if (!drawing)
            continue;
        drawing->removeFromSuperlayer();
        addSublayerToContainerAllowAnim(drawing, true);
        if (m_layerOrder)
            m_layerOrder->appendLayer(drawing);
    }
    // Whiteboard state is applied only from snapshots that have a screen image.
    if (stored)
        applyWhiteBoardFromSnapshotIfNeeded(snapshot);
    fillHolderWithLastLayer();
}

void MRKODraw::applyWhiteBoardFromSnapshotIfNeeded(const std::shared_ptr<MRKOSnapshot> &snapshot)
{
    inkora::CanvasShell &shell = inkora::canvasShell();
    // Needs an application delegate and the applySnapshotWithWhiteboard setting. A snapshot
    // without a whiteboard turns the whiteboard off if it is on. One with a whiteboard re-enables
    // a hidden whiteboard on this display, clears its per-display hidden key and turns it on. It
    // then applies the layout, the custom colour and the colour type.
    if (!snapshot || !shell.hasApplicationDelegate() || !inkora::liveSettings().applySnapshotWithWhiteboard)
        return;
    if (!snapshot->whiteboard()) {
        if (shell.isWhiteboardOn())
            shell.whiteboardWithEvent(nullptr);
        return;
    }
    if (whiteboardIsHidden()) {
        enableWhiteboard();
        MRKOUtils::userDefaults().removeObjectForKey(QStringLiteral("wbHidden_%1").arg(m_index));
        // Already on, the whiteboard would otherwise stay off on this display until toggled.
        if (shell.isWhiteboardOn())
            makeWhiteBack();
    }
    if (!shell.isWhiteboardOn())
        shell.whiteboardWithEvent(nullptr);
    whiteBoardLayoutSelected(qint64(snapshot->whiteboardLayout()));
    const qint64 colorType = snapshot->whiteboardColorType();
    // The custom colour is set before the colour type is selected, and only when it is valid.
    if (colorType == 3 && snapshot->whiteboardCustomColor().isValid())
        MRKOWhiteBoardColorController::colorController().setWhiteboardColor(
            snapshot->whiteboardCustomColor().toQColor());
    whiteBoardColorSelected(colorType);
}

// Points the shared holder at this canvas and its topmost drawing, or at null when there are no
// drawings.
void MRKODraw::fillHolderWithLastLayer()
{
    MRKOHolder &holder = MRKOHolder::sharedHolder();
    holder.setDraw(this);
    holder.setLayer(layers().empty() ? nullptr : layers().back());
}

// A non-positive or NaN scale counts as 1. Without a shadow, the default is radius 2 and offset
// (0, -1), both times the scale: at scale 2 that gives radius 4 and offset (0, -2).
void MRKODraw::enableShadowOnLayerScale(const std::optional<Shadow> &shadow, platform::Layer &layer, double scale)
{
    if (!(scale > 0))
        scale = 1.0;
    layer.setShadowColor(QColor(0, 0, 0));
    layer.setShadowOpacity(1.0);
    if (shadow) {
        layer.setShadowRadius(shadow->blurRadius * scale);
        layer.setShadowOffset(shadow->offset * scale);
    } else {
        layer.setShadowRadius(2 * scale);
        layer.setShadowOffset(QPointF(0, -scale));
    }
}

void MRKODraw::disableShadowOnLayer(platform::Layer &layer)
{
    // An invalid colour and zero opacity turn the shadow off; the radius and offset stay as they
    // were.
    layer.setShadowColor(QColor());
    layer.setShadowOpacity(0);
}

void MRKODraw::enableOverallShadow()
{
    if (m_layersContainer)
        enableShadowOnLayerScale(std::nullopt, *m_layersContainer, 1.0);
}

void MRKODraw::disableOverallShadow()
{
    if (m_layersContainer)
        disableShadowOnLayer(*m_layersContainer);
}
