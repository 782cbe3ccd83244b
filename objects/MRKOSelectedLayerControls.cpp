/*
 * Creates, in loadView, a rounded panel of buttons and, when the model wants them, a handles view,
 * both as canvas children, and deletes them in the destructor. At selection it records the layer's
 * pixels, frame and colour; every recolour starts again from those pixels, filling through the
 * mask or rotating hues, and writes the colour into the layer's border colour so effectiveColor
 * can read it back. setBoundingBoxFrame moves the box, the handles and the panel together and
 * refreshes the recorded frame. Recolour undo steps target this object, and cleanUpAllUndoActions
 * removes them.
 */
#include "objects/MRKOSelectedLayerControls.h"

#include "canvas/CanvasText.h"
#include "canvas/CanvasUndo.h"
#include "canvas/MRKODraw.h"
#include "canvas/StaticSelection.h"
#include "foundation/InkoraLog.h"
#include "foundation/NSAppearance+isDarkAppearance.h"
#include "foundation/SharedUndo.h"
#include "objects/CALayer+OpaqueContent.h"
#include "objects/LayerRecolour.h"
#include "objects/MRKOPill.h"
#include "objects/MRKOPillHandlesView.h"
#include "objects/MRKOSelectedLayerColorButton.h"
#include "platform/Dispatch.h"
#include "platform/Geometry.h"
#include "platform/Transaction.h"
#include "platform/UndoManager.h"
#include "tools/KVPopover.h"
#include "tools/MRKOSmallButton.h"
#include "tools/MRKOToolColor.h"

#include <QPainter>
#include <QPainterPath>
#include <QRegion>

namespace {

constexpr double kCornerRadius = 12.0; // points, of the panel's mask and outline
constexpr double kPanelGap = 4.0;      // points between the box's top edge and the panel
constexpr int kButtonSide = 22;        // points
constexpr int kButtonStep = 26;        // points from one button to the next
constexpr int kFirstButtonX = 7;       // points

/// The panel's rounded, translucent background with its 1-point outline.
class ControlsPanel final : public QWidget
{
public:
    explicit ControlsPanel(QWidget *parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_TranslucentBackground);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    // The mask clips the widget to the rounded shape and is rebuilt on each resize.
    void resizeEvent(QResizeEvent *) override
    {
        QPainterPath rounded;
        rounded.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
        setMask(QRegion(rounded.toFillPolygon().toPolygon()));
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool dark = isDarkAppearance::effectiveAppearanceIsDark(palette());
        QColor back = palette().color(QPalette::Window);
        // The window colour at 0.92 alpha lets the canvas show faintly through the panel.
        back.setAlphaF(0.92);
        painter.setPen(Qt::NoPen);
        painter.setBrush(back);
        painter.drawRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
        // The quaternary label colour: the faintest outline the desktop's palette shows.
        const QColor outline = dark ? QColor(255, 255, 255, 26) : QColor(0, 0, 0, 26);
        painter.setPen(QPen(outline, 1.0));
        painter.setBrush(Qt::NoBrush);
        // The half-point inset keeps the 1-point pen, centred on its path, wholly inside the
        // widget.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kCornerRadius, kCornerRadius);
    }
};

} // namespace

// The colour type is copied from the canvas at creation.
MRKOSelectedLayerControls::MRKOSelectedLayerControls(MRKODraw *draw, const platform::LayerPtr &layer,
                                                     const platform::LayerPtr &boundingBox)
    : m_parentDraw(draw), m_boundingBoxLayer(boundingBox)
{
    setObjectName(QStringLiteral("MRKOSelectedLayerControls"));
    if (draw)
        m_currentColorType = draw->colorType();
    setSelectedLayer(layer);
}

MRKOSelectedLayerControls::~MRKOSelectedLayerControls()
{
    // The panel and the handles are the canvas's children; they go with the controls. The panel may be deleting
    // them from a click on its own close button, so it goes once that click is over.
    delete m_pillHandlesView.data();
    if (m_view) {
        m_view->hide();
        m_view->deleteLater();
    }
}

void MRKOSelectedLayerControls::setSelectedLayer(const platform::LayerPtr &layer)
{
    m_selectedLayer = layer;
    // Without contents nothing is recorded; the initial image stays null, so later recolours
    // return early.
    if (!layer || !layer->contents())
        return;
    m_initialImage = layer->contents();
    m_initialRect = layer->frame();
    setInitialColor(effectiveColor());
}

void MRKOSelectedLayerControls::setInitialColor(const inkora::SrgbColor &color)
{
    m_initialColor = color.isValid() ? color : MRKOToolColor::defaultColor();
}

inkora::SrgbColor MRKOSelectedLayerControls::effectiveColor() const
{
    const platform::LayerPtr layer = m_selectedLayer.lock();
    if (!layer || !layer->borderColor().isValid())
        return MRKOToolColor::defaultColor();
    return inkora::SrgbColor(layer->borderColor());
}

void MRKOSelectedLayerControls::loadView()
{
    // Runs once: a second call finds the panel and does nothing, and nothing is built without a
    // canvas.
    if (m_view || !m_parentDraw)
        return;
    auto *panel = new ControlsPanel(m_parentDraw);
    m_view = panel;
    panel->setObjectName(QStringLiteral("SelectedLayerControlsPanel"));
    panel->resize(int(kPanelWidth), int(kPanelHeight));
    // (30 - 22) / 2 = 4 from the top; the slots fall at x 7, 33, 59 and 85, so the last button
    // ends at 107 in a panel 112 wide.
    const int top = (int(kPanelHeight) - kButtonSide) / 2;
    auto place = [&](QWidget *button, int slot) {
        button->setGeometry(kFirstButtonX + slot * kButtonStep, top, kButtonSide, kButtonSide);
    };
    m_closeButton = new MRKOSmallButton(QStringLiteral("SelectedLayerClose"), panel);
    m_closeButton->setImageName(QStringLiteral("MRKOCloseToolbar"));
    place(m_closeButton, 0);
    m_upButton = new MRKOSmallButton(QStringLiteral("SelectedLayerUp"), panel);
    m_upButton->setImageName(QStringLiteral("MRKOLayerUp"));
    place(m_upButton, 1);
    m_downButton = new MRKOSmallButton(QStringLiteral("SelectedLayerDown"), panel);
    m_downButton->setImageName(QStringLiteral("MRKOLayerDown"));
    place(m_downButton, 2);
    m_colorButton = new MRKOSelectedLayerColorButton(this, panel);
    place(m_colorButton, 3);
    // The controls are the context object, so these connections end when the controls are deleted.
    connect(m_closeButton, &MRKOSmallButton::actionSent, this, [this] { closeSelectedLeyer(); });
    connect(m_upButton, &MRKOSmallButton::actionSent, this, [this] { layerUp(); });
    connect(m_downButton, &MRKOSmallButton::actionSent, this, [this] { layerDown(); });
    viewWillAppear();
    panel->show();

    const platform::LayerPtr layer = m_selectedLayer.lock();
    const std::shared_ptr<MRKOPill> pill = layer ? OpaqueContent::pill(*layer) : nullptr;
    // A handles view is made only when the model asks for handles, framed by handlesRect.
    if (pill && pill->wantsHandles()) {
        auto *handles = new MRKOPillHandlesView(handlesRect(), m_parentDraw, layer);
        m_pillHandlesView = handles;
        handles->setControls(this);
        handles->show();
    }
}

void MRKOSelectedLayerControls::viewWillAppear()
{
    if (m_colorButton)
        m_colorButton->updateImage();
    validateUI();
}

QRectF MRKOSelectedLayerControls::handlesRect() const
{
    const platform::LayerPtr layer = m_selectedLayer.lock();
    const std::shared_ptr<MRKOPill> pill = layer ? OpaqueContent::pill(*layer) : nullptr;
    if (!pill)
        return {};
    QRectF rect;
    // The model's own handles rect comes first, then the box's frame; with neither, the empty rect
    // is converted.
    if (pill->hasHandlesRect())
        rect = pill->handlesRect();
    else if (const platform::LayerPtr box = m_boundingBoxLayer.lock())
        rect = box->frame();
    return MRKOPill::handlesViewFrameWithRect(rect);
}

bool MRKOSelectedLayerControls::closePopoverIfNeeded()
{
    KVPopover *popover = KVPopover::existingPopover();
    // Only a shown popover that targets this panel's colour button is closed; the return says
    // whether one was.
    if (!popover || !popover->isShown() || !m_colorButton || popover->target() != m_colorButton)
        return false;
    popover->close();
    return true;
}

void MRKOSelectedLayerControls::cleanUpAllUndoActions()
{
    delete m_pillHandlesView.data();
    platform::UndoManager &manager = inkora::sharedUndoManager();
    const QObject *target = this;
    // With no group open, the actions are removed at once.
    if (manager.groupingLevel() == 0) {
        manager.removeAllActionsWithTarget(target);
        return;
    }
    // Removing from a group that is still open would unbalance it.
    platform::RunLoop::main().schedule(
        0, [target] { inkora::sharedUndoManager().removeAllActionsWithTarget(target); },
        platform::RunLoop::DefaultMode);
}

void MRKOSelectedLayerControls::closeSelectedLeyer()
{
    // Kept guarded because the next call deletes the controls; after it nothing of this object is
    // used.
    QPointer<MRKODraw> canvas = m_parentDraw;
    if (!canvas)
        return;
    canvas->staticSelection().removeStaticSelectionIfNeeded(); // deletes the controls
    inkora::CanvasText::removeTextViewAndUndoActionsIfNeeded();
}

void MRKOSelectedLayerControls::layerUp()
{
    if (m_parentDraw)
        m_parentDraw->staticSelection().moveStaticSelectionLayerUp();
}

void MRKOSelectedLayerControls::layerDown()
{
    if (m_parentDraw)
        m_parentDraw->staticSelection().moveStaticSelectionLayerDown();
}

bool MRKOSelectedLayerControls::actionFromColorButton() const
{
    return m_colorButton && m_colorButton->actionFromButton();
}

qint64 MRKOSelectedLayerControls::colorTypeAccordingRainbowMode() const
{
    // With canvas type 0, a hue-wheel pick gives 0 and a pick from another source gives 1; a
    // canvas of type 1 always gives 1, and with no canvas the type read is 0.
    const qint64 canvasType = m_parentDraw ? m_parentDraw->colorType() : 0;
    if (canvasType == 1)
        return 1;
    if (actionFromColorButton())
        return m_colorButton->colorSourceIsHueWheel() ? canvasType : 1;
    return canvasType;
}

void MRKOSelectedLayerControls::undoColorInModeRegisterUndo(const inkora::SrgbColor &color, qint64 colorType,
                                                            bool registerUndo)
{
    // No colour is allowed, since it restores the drawing; a valid colour that is not finite is
    // dropped before any undo step is made.
    if (color.isValid() && !inkora::isFiniteColor(color))
        return;
    if (registerUndo) {
        platform::UndoManager &manager = inkora::sharedUndoManager();
        const inkora::SrgbColor before = m_currentColor;
        const qint64 beforeType = m_currentColorType;
        // The undo closure calls this again with the earlier colour and registerUndo true, so
        // undoing registers the matching redo.
        manager.registerUndo(static_cast<QObject *>(this),
                             [this, before, beforeType] { undoColorInModeRegisterUndo(before, beforeType, true); });
        manager.setActionName(QStringLiteral("Change Layer Color"));
        if (m_parentDraw)
            m_parentDraw->undo().updateRedoFlag();
    }
    // The state changes only after registration, so the closure holds the colour from before.
    m_currentColorType = colorType;
    m_currentColor = color;
    updateSelectedLayerWithColorInMode(color, colorType);
    updateUI();
}

void MRKOSelectedLayerControls::updateUI()
{
    if (m_colorButton)
        m_colorButton->updateImage();
    const platform::UndoManager &manager = inkora::sharedUndoManager();
    // The popover is pushed the new colour only during undo or redo; during a pick it is already
    // the source.
    if (!manager.isUndoing() && !manager.isRedoing())
        return;
    if (KVPopover *popover = KVPopover::existingPopover(); popover && popover->isShown())
        popover->setColor(actualColor());
}

void MRKOSelectedLayerControls::validateUI()
{
    const platform::LayerPtr layer = m_selectedLayer.lock();
    if (m_upButton)
        m_upButton->setEnabled(m_parentDraw && layer && m_parentDraw->undo().layerCanMoveUp(layer.get()));
    if (m_downButton)
        m_downButton->setEnabled(m_parentDraw && layer && m_parentDraw->undo().layerCanMoveDown(layer.get()));
}

void MRKOSelectedLayerControls::forceShowHideColorPopover()
{
    if (m_colorButton)
        m_colorButton->showHidePopover();
}

void MRKOSelectedLayerControls::prepareColorPopover()
{
    if (m_colorButton)
        m_colorButton->prepareColorPopover();
}

void MRKOSelectedLayerControls::updateSelectedLayerWithColorInMode(const inkora::SrgbColor &color, qint64 colorType)
{
    const platform::LayerPtr layer = m_selectedLayer.lock();
    // A drawing selected without pixels has nothing to repaint from.
    if (!layer || !m_initialImage)
        return;
    // No colour puts back the recorded pixels and colour.
    if (!color.isValid()) {
        platform::TransactionScope transaction(true);
        layer->setContents(m_initialImage);
        layer->setBorderColor(m_initialColor.toQColor());
        return;
    }
    if (!inkora::isFiniteColor(color))
        return;
    QImage context;
    // A non-zero type fills the recorded pixels through their mask; type 0 rotates hues on a
    // premultiplied RGBA copy of them.
    if (colorType != 0) {
        context = inkora::fillThroughMask(m_initialImage->toImage(), color);
    } else {
        context = m_initialImage->toImage().convertToFormat(QImage::Format_RGBA8888_Premultiplied);
        updateSelectedLayerByRotatingContextHue(context, color);
    }
    // A null image from either path is logged, and the layer is left unchanged.
    if (context.isNull()) {
        qCWarning(lcObjects) << "updateSelectedLayerWithColor:inMode: CGContextRef Create Failed";
        return;
    }
    platform::TransactionScope transaction(true);
    // Kept as tiles, as the drawing was: its memory follows its ink.
    layer->setContents(platform::Contents::tiledFromImage(context));
    layer->setBorderColor(color.toQColor());
}

void MRKOSelectedLayerControls::updateSelectedLayerByRotatingContextHue(QImage &context,
                                                                        const inkora::SrgbColor &color) const
{
    // The distance is measured from the recorded colour because the pixels being rotated are
    // always the recorded ones, so successive recolours don't add up.
    inkora::rotateHue(context, inkora::hueDistance(color, m_initialColor), color.alpha());
}

bool MRKOSelectedLayerControls::shouldMakeContentUndo() const
{
    const platform::LayerPtr layer = m_selectedLayer.lock();
    // Putting the recorded image back as contents makes this false again.
    return layer && !OpaqueContent::pill(*layer) && layer->contents() != m_initialImage;
}

void MRKOSelectedLayerControls::updateAfterMoving()
{
    // The recorded frame follows moves, so capsuleLayer uses the current position.
    if (const platform::LayerPtr layer = m_selectedLayer.lock())
        m_initialRect = layer->frame();
}

platform::LayerPtr MRKOSelectedLayerControls::capsuleLayer() const
{
    // A new layer built from the recorded state, separate from the live layer.
    const platform::LayerPtr capsule = platform::Layer::create();
    platform::TransactionScope transaction(true);
    capsule->setContents(m_initialImage);
    capsule->setFrame(m_initialRect);
    capsule->setBorderColor(m_initialColor.toQColor());
    return capsule;
}

void MRKOSelectedLayerControls::setBoundingBoxFrame(const QRectF &rect)
{
    {
        platform::TransactionScope transaction(true);
        if (const platform::LayerPtr box = m_boundingBoxLayer.lock())
            box->setFrame(rect);
        if (m_pillHandlesView)
            m_pillHandlesView->setFrameInCanvas(handlesRect());
        // The box rect (100, 200, 50, 40) puts the panel's lower-left corner at (100, 244); in a
        // canvas 600 high, the 30-point-tall panel's widget top is 600 - 274 = 326.
        placeView(QPointF(rect.x(), rect.y() + rect.height() + kPanelGap));
    }
    updateAfterMoving();
}

void MRKOSelectedLayerControls::placeView(QPointF origin)
{
    // Before loadView there is no panel to move.
    if (!m_view || !m_parentDraw)
        return;
    const QRectF frame(origin, QSizeF(m_view->width(), m_view->height()));
    m_view->move(platform::flipY(frame, m_parentDraw->height()).topLeft().toPoint());
}
