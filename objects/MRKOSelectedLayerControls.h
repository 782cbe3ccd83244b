#pragma once

#include "foundation/SrgbColor.h"
#include "objects/MRKOPillHandlesView.h"
#include "platform/Layer.h"

#include <QColor>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <memory>

class MRKODraw;
class MRKOSelectedLayerColorButton;
class MRKOSmallButton;

/// The floating panel of a statically selected drawing: its box, the z-order, close and colour buttons, and the
/// recolouring of a drawing without a model, repainted from the pixels it had when it was selected. One per
/// selection; the canvas drops it when the selection ends. Canvas points, y up. Main thread only.
class MRKOSelectedLayerControls final : public QObject
{
    Q_OBJECT
public:
    MRKOSelectedLayerControls(MRKODraw *draw, const platform::LayerPtr &layer, const platform::LayerPtr &boundingBox);
    ~MRKOSelectedLayerControls() override;
    Q_DISABLE_COPY_MOVE(MRKOSelectedLayerControls)

    /// Makes the panel on the canvas, and the handles view when the drawing's model wants handles.
    void loadView();
    /// The panel; null before loadView.
    [[nodiscard]] QWidget *view() const { return m_view; }
    void viewWillAppear();
    /// The handles view's frame (canvas points); the zero rect for a drawing without a model.
    [[nodiscard]] QRectF handlesRect() const;

    [[nodiscard]] MRKODraw *parentDraw() const { return m_parentDraw; }
    [[nodiscard]] platform::LayerPtr selectedLayer() const { return m_selectedLayer.lock(); }
    [[nodiscard]] platform::LayerPtr boundingBoxLayer() const { return m_boundingBoxLayer.lock(); }
    /// The drawing's colour as its border colour records it; the default tool colour without one.
    [[nodiscard]] inkora::SrgbColor effectiveColor() const;
    [[nodiscard]] inkora::SrgbColor actualColor() const { return effectiveColor(); }
    [[nodiscard]] const inkora::SrgbColor &initialColor() const { return m_initialColor; }
    /// No colour becomes the default tool colour.
    void setInitialColor(const inkora::SrgbColor &color);
    [[nodiscard]] const platform::ImagePtr &initialCGImage() const { return m_initialImage; }
    [[nodiscard]] QRectF initialCGFrame() const { return m_initialRect; }
    /// No colour until the first recolour through the controls.
    [[nodiscard]] const inkora::SrgbColor &currentColor() const { return m_currentColor; }
    void setCurrentColor(const inkora::SrgbColor &color) { m_currentColor = color; }
    [[nodiscard]] qint64 currentColorType() const { return m_currentColorType; }
    void setCurrentColorType(qint64 type) { m_currentColorType = type; }

    [[nodiscard]] MRKOSmallButton *upButton() const { return m_upButton; }
    [[nodiscard]] MRKOSmallButton *downButton() const { return m_downButton; }
    [[nodiscard]] MRKOSmallButton *closeButton() const { return m_closeButton; }
    [[nodiscard]] MRKOSelectedLayerColorButton *colorButton() const { return m_colorButton; }
    [[nodiscard]] MRKOPillHandlesView *pillHandlesView() const { return m_pillHandlesView; }

    /// Closes the shared colour popover when it is shown for this panel's colour button.
    bool closePopoverIfNeeded();
    /// Takes the handles view off the canvas and every undo action that targets the controls off the undo manager
    /// (once the open group has closed, when one is open).
    void cleanUpAllUndoActions();

    void closeSelectedLeyer();
    void layerUp();
    void layerDown();
    /// 1 (custom) on a custom-colour canvas and for a colour button change made elsewhere than on the hue wheel;
    /// the canvas's colour type otherwise.
    [[nodiscard]] qint64 colorTypeAccordingRainbowMode() const;
    [[nodiscard]] bool actionFromColorButton() const;

    /// Recolours a drawing without a model; with `registerUndo` the colour before becomes a "Change Layer Color"
    /// step on the controls. No colour restores the drawing as it was selected.
    void undoColorInModeRegisterUndo(const inkora::SrgbColor &color, qint64 colorType, bool registerUndo);
    void updateUI();
    /// Enables the z-order buttons as the canvas allows the moves.
    void validateUI();
    void forceShowHideColorPopover();
    void prepareColorPopover();

    /// Repaints the drawing from its selected pixels: filled with the colour (custom, type not 0) or with its hues
    /// turned towards it (rainbow, type 0). A colour that is not finite changes nothing.
    void updateSelectedLayerWithColorInMode(const inkora::SrgbColor &color, qint64 colorType);
    /// Turns every painted pixel's hue by the colour's hue distance from the selected colour.
    void updateSelectedLayerByRotatingContextHue(QImage &context, const inkora::SrgbColor &color) const;

    /// A drawing without a model whose pixels are no longer those it had when it was selected.
    [[nodiscard]] bool shouldMakeContentUndo() const;
    void updateAfterMoving();
    /// A layer with the pixels, frame and colour the drawing had when it was selected.
    [[nodiscard]] platform::LayerPtr capsuleLayer() const;
    /// The box at the rectangle, the handles around it and the panel 4 points above its top edge, left-aligned.
    void setBoundingBoxFrame(const QRectF &rect);

    /// Panel size in points.
    static constexpr double kPanelWidth = 112;
    static constexpr double kPanelHeight = 30;

private:
    void setSelectedLayer(const platform::LayerPtr &layer);
    /// Places the panel's lower-left corner at a canvas point.
    void placeView(QPointF origin);

    QPointer<MRKODraw> m_parentDraw;
    std::weak_ptr<platform::Layer> m_selectedLayer;
    std::weak_ptr<platform::Layer> m_boundingBoxLayer;
    platform::ImagePtr m_initialImage;
    QRectF m_initialRect;
    inkora::SrgbColor m_initialColor;
    inkora::SrgbColor m_currentColor;
    qint64 m_currentColorType = 0;
    QPointer<QWidget> m_view;                              // child of the canvas
    MRKOSmallButton *m_upButton = nullptr;                 // child of the panel
    MRKOSmallButton *m_downButton = nullptr;               // child of the panel
    MRKOSmallButton *m_closeButton = nullptr;              // child of the panel
    MRKOSelectedLayerColorButton *m_colorButton = nullptr; // child of the panel
    QPointer<MRKOPillHandlesView> m_pillHandlesView;       // child of the canvas
};
