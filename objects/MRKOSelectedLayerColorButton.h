#pragma once

#include "foundation/SrgbColor.h"

#include <QAbstractButton>
#include <QImage>

class KVPopover;
class MRKOSelectedLayerColorSwatch;
class MRKOSelectedLayerControls;

/// The selected-object panel's colour button: a 17 x 17 point swatch of the drawing's colour that opens the shared
/// colour popover and hands every picked colour to the canvas.
class MRKOSelectedLayerColorButton final : public QAbstractButton
{
    Q_OBJECT
public:
    explicit MRKOSelectedLayerColorButton(MRKOSelectedLayerControls *controls, QWidget *parent = nullptr);

    [[nodiscard]] MRKOSelectedLayerColorSwatch *swatchView() const { return m_swatchView; }
    /// Whether the last pick came from the hue ring or the opacity slider.
    [[nodiscard]] bool colorSourceIsHueWheel() const { return m_colorChangedByHueWheel; }
    /// True while a pick of the popover is being applied.
    [[nodiscard]] bool actionFromButton() const { return m_colorActionByColorButton; }

    /// Closes the popover when it is shown for this button; otherwise opens it here (after one turn of the main
    /// queue).
    void showHidePopover();
    void prepareColorPopover();
    void runColorPopoverForView(QWidget *view);
    void colorPopoverChangesAColor(KVPopover &popover);
    void popoverWillClose();
    [[nodiscard]] inkora::SrgbColor effectiveColor() const;
    void updateImage();
    [[nodiscard]] QImage colorSwatchImage() const;
    [[nodiscard]] QImage colorSwatchImageMouseOn() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void setUpButton();

    MRKOSelectedLayerControls *m_selectedLayerControls = nullptr; // not owned; owns the panel this button is on
    MRKOSelectedLayerColorSwatch *m_swatchView = nullptr;         // child
    QImage m_image;
    QImage m_alternateImage;
    bool m_colorChangedByHueWheel = false;
    bool m_colorActionByColorButton = false;
};
